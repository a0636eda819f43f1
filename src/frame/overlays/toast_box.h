#pragma once

#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

/// The toast: a red box in the middle of the whole window with up to 100 lines of white text. It
/// lets every click through and never takes the keyboard focus.
class ToastBox : public QWidget {
    Q_OBJECT
public:
    ToastBox(const QString& text, QWidget* host);

    QString text() const { return m_text; }
    /// The lines drawn, after wrapping and cutting.
    QStringList lines() const { return m_lines; }
    /// Where the red box stands, in this widget's coordinates.
    QRect boxRect() const { return m_box; }
    /// Moves the box down by `dy` from the middle of the window (up when negative), so that
    /// toasts standing at once lie one above the other.
    void setStackOffset(int dy);
    /// Lays the text out again for the current size of design units.
    void relayout();

    /// Fades in, over the overlay layer's text animation time.
    void appear();
    /// Fades out, then emits `gone`.
    void disappear();

    static constexpr int kFadeMs = 256;
    static constexpr int kMaxLines = 100;

signals:
    void gone();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_text;
    QStringList m_lines;
    QRect m_box;
    int m_offset = 0;
    double m_opacity = 0.0;
    QVariantAnimation m_fade;
};
