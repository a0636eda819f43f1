#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class NetImageTool;

/// A player's still state: the cover fitted into the whole area, a veil of black at 45 % over
/// it, and a view in the middle (a spinner, the replay button, the error sign).
class PlayerVeil : public QWidget {
    Q_OBJECT
public:
    /// Takes ownership of `centre`.
    PlayerVeil(const QString& cover, QWidget* centre, QWidget* parent = nullptr);

    QWidget* centre() const { return m_centre; }
    NetImageTool* cover() const { return m_cover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    NetImageTool* m_cover;
    QWidget* m_veil;
    QPointer<QWidget> m_centre;
};
