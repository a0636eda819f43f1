#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

/// A page of a tab bar whose content is made only when it is first shown: `activate` makes it
/// once (the tab bar builds all its pages at once, but a page loads nothing until the user
/// selects it).
class LazyPage : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*()>;

    explicit LazyPage(Factory factory, QWidget* parent = nullptr);

    /// Makes the content the first time, and again after `release`; other calls do nothing.
    void activate();
    /// Lets the content go, for a page that is not kept while out of sight: the next `activate`
    /// makes it anew, with a state of its own.
    void release();
    /// For pages not kept while out of sight: the page of `index` made, every other one let go.
    static void showOnly(const QList<LazyPage*>& pages, int index);
    /// The content, null until it has been made.
    QWidget* content() const { return m_content; }

signals:
    /// The content has just been made.
    void activated(QWidget* content);

private:
    Factory m_factory;
    QPointer<QWidget> m_content;
    bool m_made = false;
};
