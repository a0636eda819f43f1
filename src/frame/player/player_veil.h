#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class NetImageTool;

/// A player's still state: the cover contained in the area and centred in it, whatever its
/// proportions, on black, a veil of black at 45 % over it, and a view in the middle (a spinner,
/// the replay button, the error sign).
class PlayerVeil : public QWidget {
    Q_OBJECT
public:
    /// Takes ownership of `centre`.
    PlayerVeil(const QString& cover, QWidget* centre, QWidget* parent = nullptr);

    QWidget* centre() const { return m_centre; }
    NetImageTool* cover() const { return m_cover; }

    /// Where a picture of `picture` pixels is drawn in an area of `area`: as large as fits with
    /// its proportions kept, centred. The whole area while the picture's size is unknown.
    static QRect coverBox(QSize picture, QSize area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    NetImageTool* m_cover;
    QWidget* m_veil;
    QPointer<QWidget> m_centre;
};
