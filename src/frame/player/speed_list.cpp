/*
 * Builds a column of tappable speeds on a rounded translucent box. A tap only reports the entry's
 * rate; the marking changes when the owner calls `setCurrent`, which recolours the labels.
 */
#include "player/speed_list.h"

#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/tap_box.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

using DesktopExtension::sp;

namespace {

bool sameRate(double a, double b) {
    return std::abs(a - b) < 1e-6;
}

} // namespace

SpeedList::SpeedList(const QList<QPair<QString, double>>& speeds, double current, QWidget* parent)
    : QWidget(parent), m_speeds(speeds), m_current(current) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    for (int i = 0; i < speeds.size(); ++i) {
        // Lines stand only between entries, each taking 5 + 1 + 5 pixels. Four entries make 4 * 30
        // + 3 * 11 + 20 of margins = 173 pixels.
        if (i > 0) {
            column->addSpacing(5);
            auto* line = new QWidget(this);
            line->setFixedSize(50, 1);
            line->setAutoFillBackground(true);
            QPalette palette = line->palette();
            QColor lineColor(Qt::white);
            lineColor.setAlphaF(0.54);
            palette.setColor(QPalette::Window, lineColor);
            line->setPalette(palette);
            column->addWidget(line);
            column->addSpacing(5);
        }
        const double rate = speeds[i].second;
        auto* entry = new TapBox([this, rate] { emit picked(rate); }, this);
        entry->setFixedSize(50, 30);
        auto* text = new QLabel(speeds[i].first + QStringLiteral(" X"), entry);
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignCenter);
        text->setGeometry(0, 0, 50, 30);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Labels are added in the order of the speeds, because `setCurrent` uses one index for
        // both lists.
        m_labels << text;
        column->addWidget(entry);
    }
    setCurrent(current);
    adjustSize();
}

// A rate that matches no entry leaves them all in the plain colour.
void SpeedList::setCurrent(double rate) {
    m_current = rate;
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRgb color =
            sameRate(m_speeds[i].second, rate) ? kCurrentColor : StyleTheme::whiteColor;
        StyleTheme::font({.size = 14, .color = QColor::fromRgba(color)}).applyTo(m_labels[i]);
    }
}

void SpeedList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor box(Qt::black);
    box.setAlphaF(0.45);
    painter.setBrush(box);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}
