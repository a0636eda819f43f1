/*
 * Builds the invitation screen as two layers: the scrolling page the user sees and, covered
 * beneath it, a poster of fixed size that exists to be saved as a picture. The share data must be
 * copied in onCreate before pageBody runs, because both layers are built from that copy. A tap on
 * save marks the page busy; the next turn of the event loop grabs the poster and asks a picker for
 * a path. The picker answers through a callback, which ends the busy state and writes the PNG.
 */
#include "mine/mine_share_page.h"

#include "mine/mine_qr_code.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/screen_kit.h"
#include "widgets/spinner.h"
#include "widgets/tap_box.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

/// The page's red pill: a label, or a spinner while busy (and then it takes no taps).
class ActionShareButton : public QAbstractButton {
public:
    explicit ActionShareButton(const QString& label) {
        setText(label);
        setFixedSize(wi(165), wi(38));
        setCursor(Qt::PointingHandCursor);
    }
    // Disabling the button is what stops the taps; the flag picks what paintEvent draws. The text
    // is left in place, so the label returns when busy ends.
    void setBusy(bool busy) {
        m_busy = busy;
        setEnabled(!busy);
        update();
    }
    bool busy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(StyleTheme::red246Color));
        painter.drawRoundedRect(rect(), w(19), w(19));
        if (m_busy) {
            const double r = w(23) / 2;
            QPen pen(Qt::white, w(2));
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: 90
            // * 16 starts at the top, and a span of 270 * 16 leaves the upper right quarter open.
            painter.drawArc(QRectF(width() / 2.0 - r, height() / 2.0 - r, 2 * r, 2 * r), 90 * 16,
                            270 * 16);
            return;
        }
        const TextStyle& style = StyleTheme::font_white_255_16;
        painter.setFont(style.font());
        painter.setPen(style.color);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_busy = false;
};

namespace {

// One picker for the whole program, created empty on the first call. The reference lets
// setSavePicker replace it, and an empty one makes _saveImgShare use the file dialog.
MineSharePage::SavePicker& picker() {
    static MineSharePage::SavePicker held;
    return held;
}

void dialogPicker(QWidget* parent, const QString& suggested,
                  std::function<void(std::optional<QString>)> done) {
    // Opened without a nested event loop; the answer arrives by signal.
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PNG (*.png)"));
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->selectFile(suggested);
    // Both handlers share this flag on the heap, since they run after this function has returned.
    // A choice emits fileSelected and then finished; the flag keeps the second signal from
    // reporting a refusal after the path.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [done, answered](const QString& path) {
                         *answered = true;
                         done(path);
                     });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [done, answered](int) {
        if (!*answered) {
            *answered = true;
            done(std::nullopt);
        }
    });
    dialog->open();
}

/// A box whose look is a picture stretched over it; children lie on it.
class PictureBox : public QWidget {
public:
    PictureBox(const QString& name, double width, double height) : m_name(name) {
        setFixedSize(int(width), int(height));
    }
    /// A box as large as its layout makes it, on white.
    explicit PictureBox(const QString& name) : m_name(name), m_white(true) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (m_white)
            painter.fillRect(rect(), Qt::white);
        const QSize own = LocalPNG::sourceSize(m_name);
        if (own.isEmpty())
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Cover fills the whole box and keeps the picture's proportions, so a picture of another
        // shape runs past the edges and is cut there.
        LocalPNG::draw(painter, LocalPNG::fitRect(own, rect(), BoxFit::Cover), m_name);
    }

private:
    QString m_name;
    bool m_white = false;
};

/// The QR code centred on its frame picture in a box of 183 units.
QWidget* framedCode(const QString& frame, const QString& text, MineQrCode** made,
                    const QColor& background = Qt::transparent) {
    auto* box = new PictureBox(frame, w(183), w(183));
    // Of `background` only the alpha is used, since the fill is white; the transparent default has
    // alpha 0 and skips this. The attribute has Qt paint the style sheet's fill before the paint
    // event, so the frame picture lies on top of it.
    if (background.alpha() > 0) {
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(QStringLiteral("background:rgba(255,255,255,%1);border-radius:%2px;")
                               .arg(background.alpha())
                               .arg(wi(10)));
    }
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* code = new MineQrCode(text);
    code->setFixedSize(wi(160), wi(160));
    layout->addWidget(code, 0, Qt::AlignCenter);
    // The poster passes null here, so m_qr refers to the code on the visible page.
    if (made)
        *made = code;
    return box;
}

QWidget* codeLine(int labelSize, double height, const QString& code) {
    auto* line = new QWidget;
    line->setFixedHeight(int(height));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(wi(4));
    row->addStretch(1);
    row->addWidget(
        Utils::plainLabel(Utils::txt(QStringLiteral("apwd")) + Utils::txt(QStringLiteral("tgm")),
                          Utils::styleOf(labelSize, StyleTheme::black31Color)));
    auto* value = Utils::plainLabel(code, StyleTheme::font_red_246_25);
    value->setObjectName(QStringLiteral("shareCode"));
    row->addWidget(value);
    row->addStretch(1);
    return line;
}

/// The page over the poster: the page fills the box, the poster keeps its own size beneath.
class ShareLayers : public QWidget {
public:
    // setParent makes this widget the owner of both layers, so they are deleted with it. The front
    // is raised so that it covers the poster whichever was created first.
    ShareLayers(QWidget* front, QWidget* back) : m_front(front), m_back(back) {
        m_back->setParent(this);
        m_back->move(0, 0);
        m_front->setParent(this);
        m_front->raise();
    }

protected:
    // Only the front follows the size: the poster's is fixed, and the saved picture must not
    // depend on the window.
    void resizeEvent(QResizeEvent*) override { m_front->setGeometry(rect()); }

private:
    QWidget* m_front;
    QWidget* m_back;
};

} // namespace

MineSharePage::MineSharePage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineSharePage::cState() {
    return new MineSharePageState;
}

void MineSharePage::setSavePicker(SavePicker picker_) {
    picker() = std::move(picker_);
}

const MineSharePage::SavePicker& MineSharePage::savePicker() {
    return picker();
}

void MineSharePageState::onCreate() {
    // Without a user, or with one that has no share data, a default ShareModel is used. It is a
    // copy, so later changes in the store do not reach the codes already built.
    const auto& user = BaseStore::instance().user();
    m_share = user && user->share ? *user->share : ShareModel();
}

QWidget* MineSharePageState::pageBody() {
    // A body that already exists is handed back, since building again would point m_poster, m_qr
    // and m_save at new widgets.
    if (QWidget* built = builtBody())
        return built;
    // The poster lies under the page at its top left: laid out and drawn, but covered.
    m_poster = buildPoster();
    auto* layers = new ShareLayers(visiblePage(), m_poster);
    m_body = layers;
    return m_body;
}

QWidget* MineSharePageState::visiblePage() {
    // The page's picture stands still at the page's size; the column scrolls over it.
    auto* page = new PictureBox(QStringLiteral("ov_mine_share_up_bg"));
    page->setObjectName(QStringLiteral("sharePage"));
    auto* layers = new QVBoxLayout(page);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->setSpacing(0);

    // The bar goes into the outer layout rather than the scrolled column, so the way back stays in
    // reach at any scroll position.
    auto* bar = new QWidget;
    bar->setFixedHeight(wi(44));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(wi(13), 0, wi(13), 0);
    auto* back = new TapBox([this] { finish(); });
    back->setObjectName(QStringLiteral("shareBack"));
    auto* backRow = new QHBoxLayout(back);
    backRow->setContentsMargins(0, 0, 0, 0);
    backRow->addWidget(new LocalPNG(QStringLiteral("ov_nav_back"), w(17), w(17)));
    barRow->addWidget(back);
    barRow->addStretch(1);
    layers->addSpacing(int(StyleTheme::topHeight()));
    layers->addWidget(bar);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    // See-through over the page, which is opaque: the poster beneath the page stays covered.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const int side = int(StyleTheme::singleMargin());
    column->setContentsMargins(side, wi(27), side, wi(30));
    column->setSpacing(0);
    column->addWidget(new LocalPNG(QStringLiteral("ov_mine_share_up_title"), w(259), w(39)), 0,
                      Qt::AlignHCenter);
    column->addSpacing(wi(14));
    column->addWidget(
        Utils::plainLabel(Utils::txt(QStringLiteral("jzcg")), StyleTheme::font_black_31_15), 0,
        Qt::AlignHCenter);
    column->addSpacing(wi(20));

    auto* card = new PictureBox(QStringLiteral("ov_mine_share_code_background"), w(315), w(350));
    card->setObjectName(QStringLiteral("shareCard"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    cardColumn->addWidget(codeLine(16, w(80), m_share.aff_code));
    // Equal stretches above and below the code centre it in what the line of 80 leaves of the
    // card: 350 - 80 - 183 = 87, so 43.5 on each side.
    cardColumn->addStretch(1);
    cardColumn->addWidget(
        framedCode(QStringLiteral("ov_mine_share_code_frame"), m_share.share_url, &m_qr), 0,
        Qt::AlignHCenter);
    cardColumn->addStretch(1);
    column->addWidget(card, 0, Qt::AlignHCenter);
    column->addSpacing(wi(34));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(wi(15), 0, wi(15), 0);
    buttons->setSpacing(wi(10));
    buttons->addStretch(1);
    m_save = new ActionShareButton(Utils::txt(QStringLiteral("bctp")));
    m_save->setObjectName(QStringLiteral("shareSave"));
    connect(m_save, &QAbstractButton::clicked, this, [this] { saveTap(); });
    buttons->addWidget(m_save);
    auto* copy = new ActionShareButton(Utils::txt(QStringLiteral("fzlj")));
    copy->setObjectName(QStringLiteral("shareCopy"));
    connect(copy, &QAbstractButton::clicked, this, [this] { _copyLinkShare(); });
    buttons->addWidget(copy);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addSpacing(wi(30));
    column->addWidget(
        Utils::plainLabel(Utils::txt(QStringLiteral("yqbz")), StyleTheme::font_black_31_24), 0,
        Qt::AlignHCenter);
    column->addSpacing(wi(10));
    column->addWidget(new LocalPNG(QStringLiteral("ov_mine_share_arrow_down"), w(34), w(21)), 0,
                      Qt::AlignHCenter);
    column->addSpacing(wi(10));
    column->addWidget(new LocalPNG(QStringLiteral("ov_mine_share_progress"), w(292.5), w(357)), 0,
                      Qt::AlignHCenter);
    scroll->setWidget(content);
    // Setting the widget makes it fill its background: it stays see-through.
    content->setAutoFillBackground(false);
    layers->addWidget(scroll, 1);
    return page;
}

// The parts add up to the poster's height: 190 above the card, 369 for the card and 104 for the
// text block make 663 of 667, and the last stretch takes the remaining 4. A taller part needs room
// taken from another.
QWidget* MineSharePageState::buildPoster() {
    auto* poster = new PictureBox(QStringLiteral("ov_mine_share_pic_bg"), w(375), w(667));
    poster->setObjectName(QStringLiteral("sharePoster"));
    auto* logo = new LocalPNG(QStringLiteral("ov_mine_share_logo"), w(170), w(54));
    logo->setParent(poster);
    logo->move(wi(20), wi(13));
    auto* column = new QVBoxLayout(poster);
    column->setContentsMargins(wi(10), wi(190), wi(10), 0);
    column->setSpacing(0);
    auto* card = new PictureBox(QStringLiteral("ov_mine_share_code_bg_1"), w(315), w(369));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, wi(106), 0, 0);
    cardColumn->setSpacing(0);
    cardColumn->addWidget(framedCode(QStringLiteral("ov_mine_share_pic_code_frame"),
                                     m_share.share_url, nullptr,
                                     QColor::fromRgba(StyleTheme::veil51Color)),
                          0, Qt::AlignHCenter);
    cardColumn->addWidget(codeLine(20, w(60), m_share.aff_code));
    cardColumn->addStretch(1);
    column->addWidget(card, 0, Qt::AlignHCenter);

    const auto& config = BaseStore::instance().config();
    // The site stays empty while there is no configuration, and its line then ends at the colon.
    const QString site = config && config->config ? config->config->office_site : QString();
    auto* block = new QWidget;
    block->setFixedHeight(wi(104));
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, wi(2), 0, 0);
    blockColumn->setSpacing(wi(11));
    auto* siteLine =
        Utils::plainLabel(Utils::txt(QStringLiteral("gwdz")) + QStringLiteral("：") + site,
                          StyleTheme::font_black_31_20);
    siteLine->setObjectName(QStringLiteral("shareSite"));
    siteLine->setAlignment(Qt::AlignCenter);
    blockColumn->addWidget(siteLine);
    QString run;
    for (int i = 1; i <= 6; ++i) {
        // The label below reads rich text, so each text is escaped: a "<" or "&" in it would
        // otherwise be taken as markup.
        const QString text = Utils::txt(QStringLiteral("qwsy%1").arg(i)).toHtmlEscaped();
        // Odd numbers are red and even ones black: 1 % 2 is 1 and gives red, 2 % 2 is 0 and gives
        // black. Passing both values to one arg() call keeps a "%1" inside a text from being
        // replaced.
        run += QStringLiteral("<span style=\"color:%1\">%2</span>")
                   .arg(StyleTheme::css(i % 2 ? StyleTheme::red246Color : StyleTheme::black31Color),
                        text);
    }
    auto* slogan = new QLabel(run);
    slogan->setObjectName(QStringLiteral("shareSlogan"));
    slogan->setTextFormat(Qt::RichText);
    slogan->setWordWrap(true);
    slogan->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StyleTheme::font_black_31_13.now().applyTo(slogan);
    blockColumn->addWidget(slogan);
    blockColumn->addStretch(1);
    column->addWidget(block);
    column->addStretch(1);
    return poster;
}

void MineSharePageState::_copyLinkShare() {
    QGuiApplication::clipboard()->setText(m_share.share_text);
    Utils::showText(Utils::txt(QStringLiteral("fzcg")));
}

void MineSharePageState::setSaving(bool saving) {
    m_saving = saving;
    if (m_save)
        m_save->setBusy(saving);
}

void MineSharePageState::saveTap() {
    // The button is disabled while busy, but saveTap is public and can be called directly, so the
    // flag has to stop a second save.
    if (m_saving)
        return;
    setSaving(true);
    // The spinner is drawn before the poster is captured.
    QTimer::singleShot(0, this, [this] { _saveImgShare(); });
}

void MineSharePageState::_saveImgShare() {
    // grab() renders the poster itself, so the page lying over it does not appear in the picture.
    // It is taken before the picker opens, and the callback carries its own copy.
    const QImage poster = m_poster->grab().toImage();
    // A code "AB12" gives a file name ending in "_AB12.png"; an empty code gives one ending in
    // "_poster.png".
    const QString suggested =
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) +
        QStringLiteral("/orvane_invite_%1.png")
            .arg(m_share.aff_code.isEmpty() ? QStringLiteral("poster") : m_share.aff_code);
    // The answer can come long after this function returns, when the page may be gone; the guarded
    // pointer is null then and nothing is written.
    QPointer<MineSharePageState> self(this);
    const auto done = [self, poster](std::optional<QString> path) {
        if (!self)
            return;
        // Cleared before the path is looked at, so that declining also gives the button back,
        // without a message.
        self->setSaving(false);
        if (!path || path->isEmpty())
            return;
        // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed save
        // leaves an existing file as it was. The && chain stops at the first failure, and each
        // failure leads to the same message.
        QSaveFile file(*path);
        const bool written =
            file.open(QIODevice::WriteOnly) && poster.save(&file, "PNG") && file.commit();
        Utils::showText(Utils::txt(written ? QStringLiteral("tpybc") : QStringLiteral("bcsbcs")));
    };
    // A picker has to call `done` in the end: until then m_saving stays true and further taps on
    // save are ignored.
    if (MineSharePage::savePicker())
        MineSharePage::savePicker()(this, suggested, done);
    else
        dialogPicker(this, suggested, done);
}
