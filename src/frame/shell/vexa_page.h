#pragma once

#include <QPointer>
#include <QWidget>

/// The program's window and root page: it scales design units to its size, holds the overlay
/// layer above every screen and shows the first screen.
class VEXAPage : public QWidget {
    Q_OBJECT
public:
    explicit VEXAPage(QWidget* parent = nullptr);

    /// The desktop's first screen.
    static QWidget* firstScreen();

    /// The application view, once the page has been built.
    QWidget* view() const { return m_view; }
    /// Builds done so far (the first, when the window is first shown, and the one 200 ms after
    /// the page was made).
    int builds() const { return m_builds; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QWidget* pcWidget();
    QWidget* clientWidget();

    QPointer<QWidget> m_view;
    int m_builds = 0;
};
