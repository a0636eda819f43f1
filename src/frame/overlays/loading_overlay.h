#pragma once

#include "theme/text_style.h"

#include <QColor>
#include <QWidget>

/// A busy overlay over the whole window: a backdrop colour and centred content. It takes every
/// click and the keyboard focus, so nothing below reacts until it is closed.
class LoadingOverlay : public QWidget {
    Q_OBJECT
public:
    LoadingOverlay(QWidget* content, const QColor& backdrop, QWidget* host);

    QWidget* content() const { return m_content; }
    QColor backdrop() const { return m_backdrop; }

    /// A column as small as its content: a spinner, a gap and a text.
    static QWidget* spinnerColumn(const QColor& spinnerColor, double diameter, double stroke,
                                  double gap, const QString& text, const TextStyle& style);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_content;
    QColor m_backdrop;
};
