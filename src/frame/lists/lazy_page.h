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

    /// Makes the content the first time; later calls do nothing.
    void activate();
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
