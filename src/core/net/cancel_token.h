#pragma once

#include <QObject>

/// Lets the caller of a transfer stop it; a cancelled transfer reports a failure and nothing else.
class CancelToken : public QObject {
    Q_OBJECT
public:
    explicit CancelToken(QObject* parent = nullptr);

    /// Stops every transfer started with this token; later calls do nothing.
    void cancel();
    /// True once `cancel` has been called.
    bool isCancelled() const { return m_cancelled; }

signals:
    /// Emitted once, by the first `cancel`.
    void cancelled();

private:
    bool m_cancelled = false;
};
