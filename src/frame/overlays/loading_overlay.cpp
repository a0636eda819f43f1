/*
 * Covers its host with a coloured backdrop and swallows mouse, wheel and key input by accepting
 * those events, which would otherwise pass to the parent widget. The content becomes a child, so
 * it is destroyed with the overlay, and is centred again at each resize. The static helper builds
 * such content separately.
 */
#include "overlays/loading_overlay.h"

#include "widgets/spinner.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

LoadingOverlay::LoadingOverlay(QWidget* content, const QColor& backdrop, QWidget* host)
    : QWidget(host), m_content(content), m_backdrop(backdrop) {
    setFocusPolicy(Qt::StrongFocus);
    if (m_content)
        m_content->setParent(this);
    if (host)
        setGeometry(host->rect());
}

QWidget* LoadingOverlay::spinnerColumn(const QColor& spinnerColor, double diameter, double stroke,
                                       double gap, const QString& text, const TextStyle& style) {
    auto* column = new QWidget;
    column->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(std::lround(gap)));
    layout->addWidget(new Spinner(spinnerColor, diameter, stroke), 0, Qt::AlignHCenter);
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    style.applyTo(label);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    column->adjustSize();
    return column;
}

void LoadingOverlay::resizeEvent(QResizeEvent*) {
    if (!m_content)
        return;
    // The content sits in no layout, so it is sized by hand. The larger of its hint and its
    // current size wins, which respects a minimum size; 200 wide in an 800 wide overlay puts it at
    // x 300.
    m_content->adjustSize();
    const QSize size = m_content->sizeHint().expandedTo(m_content->size());
    m_content->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2,
                           size.width(), size.height());
}

void LoadingOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_backdrop);
}

void LoadingOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void LoadingOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void LoadingOverlay::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void LoadingOverlay::wheelEvent(QWheelEvent* event) {
    event->accept();
}

void LoadingOverlay::keyPressEvent(QKeyEvent* event) {
    event->accept();
}
