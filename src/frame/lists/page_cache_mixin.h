#pragma once

#include <QWidget>

/// The keep-alive page of the welfare tab's page view: like `PageViewMixin`, it shows its child
/// unchanged and asks the page view to keep the page alive.
class PageCacheMixin : public QWidget {
    Q_OBJECT
public:
    explicit PageCacheMixin(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

private:
    QWidget* m_child;
};
