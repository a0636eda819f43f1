/*
 * Encodes a text with libqrencode and paints the resulting grid. The widget encodes once, in its
 * constructor, and reuses the grid at each paint, while image() encodes at each call. Both draw
 * through the same helper.
 */
#include "mine/mine_qr_code.h"

#include <QPainter>

#include <qrencode.h>

namespace {

// Modules of white around the code, so that readers find its edges on any background.
constexpr int kQuietZone = 2;

// Fits the grid and its quiet zone into the box. A code of 21 modules in a box of 250 gives a
// count of 25 and a unit of 10, so the first module starts at 20.
void draw(QPainter& painter, const QRectF& box, const std::vector<std::vector<bool>>& modules) {
    painter.fillRect(box, Qt::white);
    if (modules.empty())
        return;
    const double count = double(modules.size()) + 2 * kQuietZone;
    const double unit = std::min(box.width(), box.height()) / count;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (std::size_t y = 0; y < modules.size(); ++y)
        for (std::size_t x = 0; x < modules[y].size(); ++x)
            if (modules[y][x])
                // A hair of overlap keeps neighbouring modules from showing seams.
                painter.drawRect(QRectF(box.left() + (x + kQuietZone) * unit,
                                        box.top() + (y + kQuietZone) * unit, unit + 0.02,
                                        unit + 0.02));
}

} // namespace

MineQrCode::MineQrCode(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text), m_modules(modules(text)) {}

std::vector<std::vector<bool>> MineQrCode::modules(const QString& text) {
    std::vector<std::vector<bool>> rows;
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return rows;
    // Version 0 lets the library pick the smallest symbol that holds the bytes; null comes back
    // when it fails, as with too much data.
    QRcode* code = QRcode_encodeData(int(bytes.size()),
                                     reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code)
        return rows;
    rows.assign(code->width, std::vector<bool>(code->width, false));
    // Each byte of data is one module and only its lowest bit tells dark from light; the other
    // bits are masked off.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            rows[y][x] = code->data[y * code->width + x] & 1;
    QRcode_free(code);
    return rows;
}

QImage MineQrCode::image(const QString& text, int side) {
    // A new QImage holds undefined pixels; draw() fills the whole square with white first, even
    // without a code.
    QImage out(side, side, QImage::Format_RGB32);
    QPainter painter(&out);
    draw(painter, QRectF(0, 0, side, side), modules(text));
    return out;
}

void MineQrCode::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The largest centred square: a widget of 300 by 200 gives a side of 200, starting 50 from the
    // left.
    const double side = std::min(width(), height());
    draw(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_modules);
}
