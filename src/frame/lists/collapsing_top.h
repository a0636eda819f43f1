#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

/// A top part over a body of lists, where the top scrolls away first: turning the wheel down
/// over a watched list (or over the top) first moves the top up out of sight, and only then
/// scrolls the list; turning it up at the list's top brings the top back before the list can be
/// pulled to refresh. The body takes the room the top gives up.
class CollapsingTop : public QWidget {
    Q_OBJECT
public:
    /// Takes `top` and `body` as its children; `spacing` stands between them.
    CollapsingTop(QWidget* top, QWidget* body, int spacing, QWidget* parent = nullptr);

    /// Lets the wheel over `list` move the top first (the tabs of the body each watch theirs).
    void watch(QAbstractScrollArea* list);
    /// How many pixels of the top (and the spacing under it) are out of sight.
    int collapsed() const { return m_collapsed; }
    /// The height of the top and the spacing.
    int topExtent() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCollapsed(int collapsed);
    void place();
    QAbstractScrollArea* shownList() const;

    QWidget* m_top;
    QWidget* m_body;
    int m_spacing;
    int m_collapsed = 0;
    QList<QPointer<QAbstractScrollArea>> m_lists;
};
