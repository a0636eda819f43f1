#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

/// A page of a tab bar that does its work only when it is first shown: the tab bar builds all
/// its pages at once, but a page loads nothing until the user selects it. Every lazy tab page is
/// one: made with a factory, it makes its content at its first activation; a page class of its
/// own derives from it and does its first load in `onActivate`.
class LazyPage : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*()>;

    explicit LazyPage(Factory factory = {}, QWidget* parent = nullptr);

    /// Makes the content and runs `onActivate` the first time, and again after `release`; other
    /// calls do nothing.
    void activate();
    /// Whether the page has been activated (and not let go since).
    bool activated() const { return m_made; }
    /// Lets the content go, for a page that is not kept while out of sight: the next `activate`
    /// makes it anew, with a state of its own.
    void release();
    /// For pages not kept while out of sight: the page of `index` made, every other one let go.
    static void showOnly(const QList<LazyPage*>& pages, int index);
    /// For pages kept while out of sight: the page of `index` activated, the others as they are.
    static void activateAt(const QList<LazyPage*>& pages, int index);
    /// The content, null until it has been made (and for a page without a factory).
    QWidget* content() const { return m_content; }

signals:
    /// The content has just been made.
    void contentMade(QWidget* content);

protected:
    /// The page's first load, at its activation.
    virtual void onActivate() {}

private:
    Factory m_factory;
    QPointer<QWidget> m_content;
    bool m_made = false;
};
