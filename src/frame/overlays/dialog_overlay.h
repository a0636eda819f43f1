#pragma once

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class AppearEffect;
class ElidedLabel;
class PillButton;
class QFrame;

/// The pills and the action of a confirm dialog.
struct DialogOptions {
    /// The cancel pill's text; no cancel pill without it.
    std::optional<QString> cancelTxt;
    /// Runs after the confirm pill has closed the dialog.
    std::function<void()> confirm;
    QString confirmTxt = QStringLiteral("确定");
};

/// The confirm dialog over the whole window: a dimmed backdrop that takes every click, and a box
/// with the title, the content and the pills that grows into place when it opens. Escape acts as
/// the cancel pill (when there is one), Enter as the confirm pill.
class DialogOverlay : public QWidget {
    Q_OBJECT
public:
    DialogOverlay(QWidget* content, DialogOptions options, QWidget* host);

    /// Starts the opening animation and takes the keyboard focus.
    void open();
    /// The cancel pill's action: closes the dialog.
    void cancel();
    /// The confirm pill's action: closes the dialog, then runs the confirm action.
    void confirm();
    /// Closes the dialog without running anything.
    void dismiss();

    QWidget* box() const;
    QWidget* content() const { return m_content; }
    PillButton* cancelPill() const { return m_cancel; }
    PillButton* confirmPill() const { return m_confirm; }
    /// The opening animation's progress, from 0 to 1.
    double progress() const { return m_progress; }
    bool isClosed() const { return m_closed; }

    static constexpr int kOpenMs = 300;

signals:
    /// Emitted once, when the dialog closes for any reason.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void layoutBox();
    void close(bool runConfirm);

    DialogOptions m_options;
    QFrame* m_box = nullptr;
    ElidedLabel* m_title = nullptr;
    QWidget* m_content = nullptr;
    PillButton* m_cancel = nullptr;
    PillButton* m_confirm = nullptr;
    QVariantAnimation m_open;
    AppearEffect* m_effect = nullptr;
    double m_progress = 0.0;
    bool m_closed = false;
};
