#pragma once

#include <QWidget>

/// A page of a swipeable page view that is kept alive while swiped out of sight: it shows its
/// child unchanged, and a page view keeps such a page (its state, scroll position and loaded
/// rows) instead of building it anew.
class PageViewMixin : public QWidget {
    Q_OBJECT
public:
    explicit PageViewMixin(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    /// True for a page that asks to be kept alive (a `PageViewMixin` or a `PageCacheMixin`).
    static bool keepsAlive(const QWidget* page);
    /// Marks `wrapper` as a page to keep alive, with `child` filling it.
    static void wrap(QWidget* wrapper, QWidget* child);

private:
    QWidget* m_child;
};
