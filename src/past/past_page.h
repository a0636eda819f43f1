#pragma once

#include <QWidget>

/// The archive tab page. Names its tab until the screen is built.
class PastPage : public QWidget {
    Q_OBJECT
public:
    explicit PastPage(bool isCurrent, QWidget* parent = nullptr);

    bool isCurrent() const { return m_isCurrent; }

private:
    bool m_isCurrent = false;
};
