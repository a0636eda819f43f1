/*
 * Shows a list of pictures over a black page, taken from one enciphered string. Creating the state
 * turns the payload into a kind, a list and a start index, and the first call for the body builds
 * the widgets to suit that kind. An empty payload leaves the page bare, an invalid one shows the
 * no-data view below the header, and a valid one stacks the gallery, the shade and the header.
 * After that the gallery's signals drive the counter and the closing.
 */
#include "home/home_preview_view_page.h"

#include "home/gallery_view.h"
#include "model/json_text.h"
#include "net/enc_decrypt.h"
#include "overlays/load_status.h"
#include "overlays/local_png.h"
#include "routing/go_split_routers.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_platform.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// The shade across the top, which lets every touch through.
class TopShade : public QWidget {
public:
    explicit TopShade(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor::fromRgba(StyleTheme::shade153Color));
        g.setColorAt(1, Qt::transparent);
        p.fillRect(rect(), g);
    }
};

// The layers of the page, each over the whole page (the shade and the header at its top).
class Layers : public QWidget {
public:
    QList<QWidget*> full;
    QWidget* shade = nullptr;
    QWidget* header = nullptr;

protected:
    // There is no layout here, so a resize is what places the layers. The shade is null for an
    // invalid payload, and both it and the header are null for an empty one. The header gets only
    // the height it asks for, so the gallery below it stays reachable.
    void resizeEvent(QResizeEvent*) override {
        for (QWidget* w : full)
            w->setGeometry(rect());
        if (shade)
            shade->setGeometry(0, 0, width(), wi(80));
        if (header)
            header->setGeometry(0, 0, width(), header->sizeHint().height());
    }
};

} // namespace

HomePreviewViewPage::HomePreviewViewPage(const QString& payload, QWidget* parent)
    : BaseWidget(parent), m_payload(payload) {}

BaseWidgetState* HomePreviewViewPage::cState() {
    return new HomePreviewViewState;
}

// The two outputs are written only on the way to Valid; on Empty or Invalid the caller's values
// stay as they were. A single entry that is not a string rejects the whole list.
HomePreviewViewState::Payload HomePreviewViewState::read(const QString& payload,
                                                         QStringList* resources, int* index) {
    if (payload.isEmpty())
        return Payload::Empty;
    const auto json = JsonText::parse(EncDecrypt::decry(payload).toUtf8());
    if (!json || !json->is_object())
        return Payload::Invalid;
    const auto list = json->find("resources");
    const auto at = json->find("index");
    if (list == json->end() || !list->is_array() || at == json->end() || !at->is_number_integer())
        return Payload::Invalid;
    QStringList urls;
    for (const Json& r : *list) {
        if (!r.is_string())
            return Payload::Invalid;
        urls << QString::fromStdString(r.get<std::string>());
    }
    *resources = urls;
    // The clamp runs in 64 bits before the cast to int, so a huge number cannot wrap. With three
    // pictures 7 becomes 2 and -1 becomes 0; with none, -1 is kept and the counter starts at "0 /
    // 0".
    const qint64 i = at->get<qint64>();
    // Writers give -1 for a picture they did not find; any index lands inside the list.
    *index = urls.isEmpty() ? int(std::clamp<qint64>(i, -1, 0))
                            : int(std::clamp<qint64>(i, 0, urls.size() - 1));
    return Payload::Valid;
}

void HomePreviewViewState::onCreate() {
    setupData();
}

void HomePreviewViewState::setupData() {
    m_kind = read(page<HomePreviewViewPage>()->payload(), &m_resources, &m_index);
    // The counter is right from the start, before the gallery has reported a position.
    m_current = m_index;
    Utils::setStatusBar(true);
}

QString HomePreviewViewState::counterText() const {
    if (m_kind != Payload::Valid)
        return {};
    return QString::number(m_current + 1) + QStringLiteral(" / ") +
           QString::number(m_resources.size());
}

void HomePreviewViewState::close() {
    Utils::splitPopView(this);
}

QWidget* HomePreviewViewState::pageBody() {
    if (!m_body)
        build();
    return m_body;
}

void HomePreviewViewState::build() {
    auto* layers = new Layers;
    m_body = layers;
    layers->setObjectName(QStringLiteral("galleryPage"));
    layers->setAttribute(Qt::WA_StyledBackground);
    layers->setStyleSheet(QStringLiteral("#galleryPage { background: black; }"));
    if (m_kind == Payload::Empty)
        return;
    QPointer<HomePreviewViewState> self(this);
    if (m_kind == Payload::Invalid) {
        QWidget* none = LoadStatus::noData();
        none->setParent(layers);
        layers->full << none;
    } else {
        m_gallery = new GalleryView(m_resources, m_index, layers);
        layers->full << m_gallery;
        // The position is a fraction during a swipe, and floor() keeps the lower picture: 1.7
        // gives index 1, shown as "2 / n", until 2.0 is reached. The clamp absorbs a pull past
        // either end. The counter label is made further down, so no position may arrive before
        // build() has finished.
        connect(m_gallery, &GalleryView::positionChanged, this, [this](double position) {
            const int last = std::max(0, int(m_resources.size()) - 1);
            m_current = std::clamp(int(std::floor(position)), 0, last);
            m_counter->setText(counterText());
        });
        // A tap on a zoomed picture does not close the page.
        connect(m_gallery, &GalleryView::tapped, this, [this] {
            if (m_gallery->isInitialScale())
                close();
        });
        // The latch lets one drag close the page once, however many further moves it reports
        // beyond the limit.
        connect(m_gallery, &GalleryView::dragMovedDown, this, [this](double dy) {
            if (dy > GalleryView::kCloseDrag && m_gallery->isInitialScale() && !m_closing) {
                m_closing = true;
                close();
            }
        });
        layers->shade = new TopShade(layers);
    }

    // Made after the shade, so it is stacked above it and the icon and counter are not darkened.
    auto* header = new QWidget(layers);
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(0, 0, 0, 0);
    hv->setSpacing(0);
    hv->addSpacing(int(std::lround(StyleTheme::topHeight())));
    auto* bar = new QWidget;
    bar->setFixedHeight(int(std::lround(StyleTheme::navHegiht())));
    auto* row = new QHBoxLayout(bar);
    const int margin = int(std::lround(StyleTheme::margin()));
    row->setContentsMargins(margin, 0, margin, 0);
    auto* closeTap = new TapBox([self] {
        if (self)
            self->close();
    });
    closeTap->setObjectName(QStringLiteral("galleryClose"));
    // The tap area is 30 wide and as high as the bar, larger than the icon of 14, which sits at
    // its left edge and is centred in height.
    closeTap->setFixedSize(wi(30), int(std::lround(StyleTheme::navHegiht())));
    (new LocalPNG(QStringLiteral("ov_close_n"), w(14), w(14), BoxFit::Contain, closeTap))
        ->setGeometry(0, (closeTap->height() - wi(14)) / 2, wi(14), wi(14));
    row->addWidget(closeTap);
    row->addStretch(1);
    m_counter = new QLabel(counterText());
    m_counter->setObjectName(QStringLiteral("galleryCounter"));
    m_counter->setTextFormat(Qt::PlainText);
    StyleTheme::font({.size = 16}).applyTo(m_counter);
    row->addWidget(m_counter);
    hv->addWidget(bar);
    layers->header = header;
    if (m_gallery)
        m_gallery->setFocus();
}
