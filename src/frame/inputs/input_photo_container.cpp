/*
 * Runs an input panel that collects a text together with uploaded pictures or videos and hands
 * both to a callback, the media as a JSON array. A file arrives from the dialog, a paste or a
 * drop, is uploaded behind a busy overlay, and enters m_medias through added() only once the
 * server has accepted it. What is visible follows from m_open, m_attachments, m_pictureMode and
 * m_medias, so methods change these first and then call rebuild(). Callbacks that can outlast the
 * container hold a QPointer and test it before touching members.
 */
#include "inputs/input_photo_container.h"

#include "cards/card_fields.h"
#include "global/app_global.h"
#include "images/netimage_tool.h"
#include "inputs/file_picker.h"
#include "inputs/focus_node.h"
#include "inputs/input_text_field.h"
#include "inputs/xfile_progress_toast.h"
#include "overlays/busy_request.h"
#include "overlays/local_png.h"
#include "overlays/overlay_layer.h"
#include "overlays/toasts.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_platform.h"
#include "widgets/divider_line.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr QRgb kDividerColor = 0xFFD8D8D8;
// Stands in for width and height when the size of an uploaded picture can't be read from its file.
constexpr int kFallbackSide = 100;
// Reported for each video whatever its real dimensions are, because the file itself is not
// inspected for them.
constexpr int kVideoWidth = 1600;
constexpr int kVideoHeight = 900;

TapBox* iconButton(const QString& name, double width, double height, std::function<void()> tap,
                   QWidget* parent = nullptr) {
    auto* button = new TapBox(std::move(tap), parent);
    button->setFixedSize(wi(width), wi(height));
    auto* icon = new LocalPNG(name, w(width), w(height), BoxFit::Contain, button);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

// Only an object whose "code" is the integer 1 counts; a missing reply, a missing code, the string
// "1" or the float 1.0 all mean failure.
bool succeeded(const std::optional<Json>& reply) {
    if (!reply || !reply->is_object())
        return false;
    const auto code = reply->find("code");
    return code != reply->end() && code->is_number_integer() && code->get<long long>() == 1;
}

// A missing reply, a missing key and a value of another type all give an empty string, so callers
// can't tell these from a text that is really empty.
QString stringOf(const std::optional<Json>& reply, const char* key) {
    if (!reply || !reply->is_object())
        return {};
    const auto it = reply->find(key);
    if (it == reply->end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// Every upload that did not succeed says so, with the server's reason when it gave one.
void showFailure(const std::optional<Json>& reply) {
    const QString msg = stringOf(reply, "msg");
    Utils::showText(msg.isEmpty() ? QStringLiteral("failed") : msg);
}

// Judges by the last suffix alone, in any letter case: "trip.final.JPG" passes as jpg. The file is
// not opened.
bool isPictureName(const QString& name) {
    static const QStringList suffixes = {QStringLiteral("png"),  QStringLiteral("jpg"),
                                         QStringLiteral("jpeg"), QStringLiteral("gif"),
                                         QStringLiteral("webp"), QStringLiteral("bmp")};
    return suffixes.contains(QFileInfo(name).suffix().toLower());
}

} // namespace

// The media area and the two mode rows are created only when attachments are allowed here. Other
// methods therefore test m_mediaArea, m_grid and the rows for null before using them.
InputPhotoContainer::InputPhotoContainer(QWidget* header, QWidget* content, FocusNode* focusNode,
                                         bool attachmentsAllowed, const QString& hint,
                                         SendAction onSend,
                                         std::function<void(InputToggle toggle)> toggleReceiver,
                                         std::function<void()> onOutside, QWidget* parent)
    : QWidget(parent), m_content(content), m_focusNode(focusNode ? focusNode : new FocusNode(this)),
      m_attachments(attachmentsAllowed), m_onSend(std::move(onSend)),
      m_onOutside(std::move(onOutside)), m_headerRow(new RoundedBox(Qt::white, {}, this)),
      m_panel(new RoundedBox(Qt::white, {}, this)),
      m_fieldBox(new RoundedBox(QColor::fromRgba(StyleTheme::gray244Color),
                                RoundedBox::Corners::all(w(10)))),
      m_field(new InputTextField(3, StyleTheme::black31Color, StyleTheme::gray153Color)),
      m_send(iconButton(QStringLiteral("ov_mine_send"), 23, 22, [this] { send(); })) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Qt sends drag and drop events only to widgets that ask for them; dragEnterEvent() and
    // dropEvent() depend on this.
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (content) {
        content->setParent(this);
        column->addWidget(content, 1);
    } else {
        column->addStretch(1);
    }
    column->addWidget(new DividerLine(QColor::fromRgba(kDividerColor), w(0.5), 0, this));

    auto* headerLayout = new QHBoxLayout(m_headerRow);
    headerLayout->setContentsMargins(wi(13), wi(10), 0, wi(10));
    if (header)
        headerLayout->addWidget(header, 1);
    column->addWidget(m_headerRow);

    auto* panel = new QHBoxLayout(m_panel);
    panel->setContentsMargins(wi(13), wi(10), wi(13), wi(10));
    panel->setSpacing(wi(13));
    auto* inputColumn = new QVBoxLayout;
    inputColumn->setSpacing(0);
    auto* fieldLayout = new QHBoxLayout(m_fieldBox);
    fieldLayout->setContentsMargins(wi(13), wi(13), wi(13), wi(13));
    m_field->setHint(hint);
    fieldLayout->addWidget(m_field);
    inputColumn->addWidget(m_fieldBox);
    if (m_attachments) {
        m_mediaArea = new RoundedBox(QColor::fromRgba(StyleTheme::gray244Color),
                                     RoundedBox::Corners::bottom(w(5)));
        // The height is one cell plus the bottom margin, fixed so that the panel keeps its size
        // whether the grid holds one tile or a full row.
        m_mediaArea->setFixedHeight(int(std::lround(cellSize() + w(13))));
        m_grid = new QGridLayout(m_mediaArea);
        m_grid->setContentsMargins(wi(13), 0, 0, wi(13));
        m_grid->setSpacing(wi(10));
        // Keeps the tiles packed at the left; otherwise the grid would spread a few of them over
        // the whole width.
        m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        inputColumn->addWidget(m_mediaArea);
    }
    panel->addLayout(inputColumn, 1);

    auto* side = new QVBoxLayout;
    side->setSpacing(0);
    if (m_attachments) {
        m_pictureRow = modeRow(true, QStringLiteral("tppl"));
        m_videoRow = modeRow(false, QStringLiteral("sppl"));
        side->addWidget(m_pictureRow);
        side->addSpacing(wi(5));
        side->addWidget(m_videoRow);
        side->addSpacing(wi(15));
    }
    side->addStretch(1);
    side->addWidget(m_send, 0, Qt::AlignHCenter);
    side->addStretch(1);
    panel->addLayout(side);
    column->addWidget(m_panel);

    m_focusNode->attach(m_field);
    connect(m_field, &InputTextField::submitRequested, this, &InputPhotoContainer::send);
    connect(m_field, &InputTextField::pressed, this, [this] {
        m_open = true;
        m_focusNode->requestFocus();
        rebuild();
    });
    m_field->setMediaHandler([this](const QMimeData* data) {
        if (!offersPicture(data))
            return false;
        // A picture is never pasted as text, also when the bar cannot take it now.
        if (acceptsPictures()) {
            // Reached only when there is room, because pictureFrom() may write a temporary file
            // that would otherwise serve nothing.
            if (const std::optional<PickedFile> picture = pictureFrom(data))
                takePicture(*picture);
        }
        return true;
    });
    rebuild();
    // Runs after the first rebuild(), so a host that toggles the bar straight away works on a
    // complete layout. The constructor has not returned yet at that point.
    if (toggleReceiver)
        toggleReceiver(toggle());
}

// Builds the checked and the unchecked mark side by side; rebuild() then shows one of them
// according to m_pictureMode.
TapBox* InputPhotoContainer::modeRow(bool pictures, const QString& key) {
    auto* row = new TapBox([this, pictures] { setPictureMode(pictures); });
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(wi(2));
    for (const char* state : {"on", "off"}) {
        auto* box = new LocalPNG(QStringLiteral("ov_check_") + QLatin1String(state), w(15), w(15),
                                 BoxFit::Contain, row);
        // rebuild() finds the marks by these object names and uses the result without a null
        // check, so the names must stay the same in both places.
        box->setObjectName(QLatin1String(state));
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(box);
    }
    auto* text = new QLabel(Utils::txt(key), row);
    text->setTextFormat(Qt::PlainText);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    TextStyle style;
    style.fontSize = 13;
    style.color = QColor::fromRgba(StyleTheme::gray153Color);
    style.applyTo(text);
    layout->addWidget(text);
    return row;
}

// Divides what is left of the content width by six and never goes below w(20). If one design unit
// were one pixel, a width of 700 would give (700 - 70 - 39 - 50) / 6, about 90.2, while a width of
// 200 would give 6.8 and so be raised to 20.
double InputPhotoContainer::cellSize() {
    return std::max(w(20), (StyleTheme::contentWidth() - w(70) - 3 * w(13) - w(50)) / 6);
}

InputToggle InputPhotoContainer::toggle() {
    QPointer<InputPhotoContainer> self = this;
    // The closure holds a guarded pointer, so a host may keep it: once the container is gone, a
    // call does nothing and returns false.
    return [self](bool open) { return self ? self->inputToggle(open) : false; };
}

// Returns the state before the call. The panel is swapped at once, but the focus follows after the
// delay and obeys whatever m_open says by then.
bool InputPhotoContainer::inputToggle(bool open) {
    const bool before = m_open;
    m_open = open;
    rebuild();
    QTimer::singleShot(InputContainer::kFocusDelayMs, this, [this] {
        if (m_open)
            m_focusNode->requestFocus();
        else
            Utils::unFocusNode(this);
    });
    return before;
}

QString InputPhotoContainer::mediaJson() const {
    // Media may still be stored while attachments are switched off; they are left out here, so a
    // send in that state carries an empty array.
    if (!m_attachments)
        return QStringLiteral("[]");
    // The replace handler substitutes invalid UTF-8, where the default handler would throw. The
    // indent of -1 gives compact JSON on one line.
    return QString::fromStdString(m_medias.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Hides the media without dropping them: m_medias is untouched, so the same tiles return when
// attachments are allowed again.
void InputPhotoContainer::setAttachmentsAllowed(bool allowed) {
    // A bar built without attachments has no media area to offer again.
    allowed = allowed && m_mediaArea;
    if (m_attachments == allowed)
        return;
    m_attachments = allowed;
    rebuild();
}

// Emptying the list keeps it to one kind of media, which added() relies on. This also happens when
// the mode already in force is chosen again.
void InputPhotoContainer::setPictureMode(bool pictures) {
    m_pictureMode = pictures;
    m_medias = Json::array();
    rebuild();
}

void InputPhotoContainer::removeMedia(int index) {
    if (index < 0 || index >= int(m_medias.size()))
        return;
    m_medias.erase(m_medias.begin() + index);
    // The delete marks captured their positions when they were built, so the tiles must be made
    // anew: after removing entry 0 of three, the former entry 1 has to answer to 0.
    rebuild();
}

// Nothing reopens the panel when the dialog is dismissed or the upload fails; only added() does so
// after a success.
void InputPhotoContainer::pickMedia() {
    // The panel stays closed while the dialog and the upload run.
    m_open = false;
    m_focusNode->unfocus();
    rebuild();
    if (m_pictureMode)
        pickPicture();
    else
        pickVideo();
}

void InputPhotoContainer::pickPicture() {
    QPointer<InputPhotoContainer> self = this;
    FilePicker::pick(this, FilePicker::Kind::Picture, [self](std::optional<PickedFile> file) {
        // The dialog answers later, so the container may be gone by then, and the file is empty
        // when the user dismissed the dialog.
        if (self && file)
            self->uploadPicture(*file);
    });
}

void InputPhotoContainer::pickVideo() {
    QPointer<InputPhotoContainer> self = this;
    FilePicker::pick(this, FilePicker::Kind::Video, [self](std::optional<PickedFile> file) {
        if (self && file)
            self->uploadVideo(*file);
    });
}

void InputPhotoContainer::uploadPicture(const PickedFile& file) {
    // A true result stops here, before any overlay exists that would need closing.
    if (Utils::pngLimitSize(file.path))
        return;
    // The reply belongs to the busy overlay: it closes the overlay even when the container has
    // gone before the upload ended.
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("scz")));
    QPointer<InputPhotoContainer> self = this;
    NetworkHttp::xfileUploadImage(file, busy, [busy, self, file](std::optional<Json> reply) {
        // Comes before every early return, so the overlay also closes on failure and when the
        // container is gone.
        busy->finish();
        if (!succeeded(reply)) {
            showFailure(reply);
            return;
        }
        // Tested only after the failure branch, so an error message still appears when the
        // container no longer exists.
        if (!self)
            return;
        // The same "msg" field carries the path on success and the reason on failure.
        const QString path = stringOf(reply, "msg");
        QImageReader reader(file.path);
        // Asks the reader for the dimensions without decoding the picture here. A file of 1200 by
        // 800 reports just that; one whose size can't be read reports 100 by 100.
        QSize size = reader.size();
        if (!size.isValid() || size.isEmpty())
            size = QSize(kFallbackSide, kFallbackSide);
        Json media = Json::object();
        media["media_url"] = path.toStdString();
        // The cover is a full address that the tile can load, while media_url keeps the path as
        // the server returned it.
        media["cover"] = (AppGlobal::imgBase + path).toStdString();
        media["thumb_width"] = size.width();
        media["thumb_height"] = size.height();
        media["type"] = 1;
        self->added(std::move(media));
    });
}

void InputPhotoContainer::uploadVideo(const PickedFile& file) {
    if (Utils::videoLimitSize(file.path))
        return;
    // Takes the part after the last dot in lower case, so "Clip.final.MP4" gives "mp4". A name
    // without a dot is compared as a whole.
    const QString kind = file.name.section(QLatin1Char('.'), -1).toLower();
    if (kind != u"mp4" && kind != u"quicktime") {
        Utils::showText(Utils::txt(QStringLiteral("qxzmpf")));
        return;
    }
    QPointer<InputPhotoContainer> self = this;
    // The overlay that holds the progress closes itself, and no other.
    auto busy = std::make_shared<BusyView>();
    // The toast must exist before an overlay can show it, yet its callbacks have to close that
    // overlay. They therefore share one BusyView holder, which is empty now and filled by the last
    // statement of this method.
    auto* toast = new XFileProgressToast(
        file, QString(), QString(),
        [self, busy](const Json& result) {
            busy->close();
            // A null result becomes an absent reply, for which showFailure() has no reason to
            // quote and shows its fixed word.
            const std::optional<Json> reply =
                result.is_null() ? std::nullopt : std::optional<Json>(result);
            if (!succeeded(reply)) {
                showFailure(reply);
                return;
            }
            if (!self)
                return;
            Json media = Json::object();
            media["media_url"] = stringOf(reply, "msg").toStdString();
            // Video tiles are drawn from local images in rebuildMedia(), so no cover is needed.
            media["cover"] = "";
            media["thumb_width"] = kVideoWidth;
            media["thumb_height"] = kVideoHeight;
            media["type"] = 2;
            self->added(std::move(media));
        },
        [busy] { busy->close(); });
    QColor backdrop(Qt::black);
    backdrop.setAlphaF(0.7);
    *busy = BusyView(OverlayLayer::instance().showLoading(toast, backdrop));
}

void InputPhotoContainer::added(Json media) {
    // A mode switch or a full list since the pick leaves the file out.
    const bool picture = media["type"] == 1;
    // The limit is tested again because uploads can overlap: if two are running and one place is
    // free, the first to finish takes it and the second is left out.
    if (picture != m_pictureMode || int(m_medias.size()) >= mediaLimit())
        return;
    m_medias.push_back(std::move(media));
    // Reopens the panel that pickMedia() closed, so that the new tile can be seen and typing can
    // go on.
    m_open = true;
    rebuild();
    m_focusNode->requestFocus();
}

bool InputPhotoContainer::acceptsPictures() const {
    return m_attachments && m_pictureMode && int(m_medias.size()) < mediaLimit();
}

// True means that the container took charge of the file, not that it was uploaded: a picture
// stopped by the size check in uploadPicture() also returns true.
bool InputPhotoContainer::takePicture(const PickedFile& file) {
    if (!acceptsPictures())
        return false;
    uploadPicture(file);
    return true;
}

// Only looks at the formats and names on offer, without decoding or saving, so it is cheap enough
// for a drag that has just entered.
bool InputPhotoContainer::offersPicture(const QMimeData* data) {
    if (!data)
        return false;
    const QList<QUrl> urls = data->urls();
    return data->hasImage() || std::any_of(urls.begin(), urls.end(), [](const QUrl& url) {
               return url.isLocalFile() && isPictureName(url.fileName());
           });
}

// Prefers a local file over raw image data, which keeps the file's own name and bytes. Only the
// first match counts: from notes.txt, a.png and b.jpg it returns a.png. Raw image data is saved as
// a PNG, since the upload needs a path.
std::optional<PickedFile> InputPhotoContainer::pictureFrom(const QMimeData* data) {
    if (!data)
        return std::nullopt;
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile() && isPictureName(url.fileName()))
                return PickedFile{url.fileName(), url.toLocalFile()};
        }
    }
    if (!data->hasImage())
        return std::nullopt;
    // The data may announce an image and still fail to convert, which leaves a null image.
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return std::nullopt;
    // Created with the first pasted image and kept as a member, because QTemporaryDir deletes its
    // files when destroyed and the upload reads the path after this method has returned.
    if (!m_pasteDir)
        m_pasteDir = std::make_unique<QTemporaryDir>();
    // The counter rises before use, giving paste-1.png and then paste-2.png, so a new paste can't
    // overwrite a file whose upload is still running.
    const QString name = QStringLiteral("paste-%1.png").arg(++m_pastes);
    const QString path = m_pasteDir->filePath(name);
    if (!m_pasteDir->isValid() || !image.save(path, "PNG"))
        return std::nullopt;
    return PickedFile{name, path};
}

void InputPhotoContainer::send() {
    // Set before the action runs, so an action that opens the bar again has the last word when
    // rebuild() reads the flag.
    m_open = false;
    Utils::unFocusNode(this);
    const QString text = m_field->toPlainText();
    const QString media = mediaJson();
    // Remembered before the action, which may itself switch attachments on or off; what counts is
    // whether this send included the media.
    const bool carried = m_attachments;
    QPointer<InputPhotoContainer> self = this;
    // The copy keeps the function alive if the action replaces m_onSend or destroys the container.
    const SendAction action = m_onSend;
    if (action)
        action(text, media);
    // After the action the container may be gone, and no member may be touched in that case.
    if (!self)
        return;
    m_field->clear();
    // Media picked before the bar stopped offering them (a reply) wait for the next send that
    // takes them.
    if (carried)
        m_medias = Json::array();
    rebuild();
}

// Derives the visible state from the fields alone, so it can be called after any change and
// repeated without harm. Header row and panel exclude each other: one shows while m_open is false,
// the other while it is true.
void InputPhotoContainer::rebuild() {
    m_headerRow->setVisible(!m_open);
    m_panel->setVisible(m_open);
    const bool media = m_open && m_attachments;
    if (m_mediaArea)
        m_mediaArea->setVisible(media);
    for (TapBox* row : {m_pictureRow, m_videoRow})
        if (row)
            row->setVisible(m_attachments);
    // With the media area below, the field rounds only its top corners and the area its bottom
    // ones, so the two look like one box. Without it the field rounds all four.
    m_fieldBox->setCorners(media ? RoundedBox::Corners::top(w(10))
                                 : RoundedBox::Corners::all(w(10)));
    for (const auto& [row, pictures] : {std::pair{m_pictureRow, true}, {m_videoRow, false}}) {
        if (!row)
            continue;
        const bool current = m_pictureMode == pictures;
        row->findChild<LocalPNG*>(QStringLiteral("on"))->setVisible(current);
        row->findChild<LocalPNG*>(QStringLiteral("off"))->setVisible(!current);
    }
    rebuildMedia();
}

// Discards the tiles and builds them again from m_medias, which keeps each delete mark in step
// with its position in the list.
void InputPhotoContainer::rebuildMedia() {
    if (!m_grid)
        return;
    Utils::clearLayout(m_grid);
    // These pointers refer to tiles of the previous build, so they are dropped together with them.
    m_deleteMarks.clear();
    m_addTile = nullptr;
    const double cell = cellSize();
    const int side = int(std::lround(cell));
    // The picture is w(10) smaller than its cell and sits at the bottom left, leaving a strip
    // above and to the right for the delete mark. With one pixel per unit and a cell of 90.2, the
    // side is 90, the square 80 and its top offset 10.
    const int square = int(std::lround(cell - w(10)));
    int index = 0;
    for (const Json& media : m_medias) {
        auto* tile = new QWidget(m_mediaArea);
        tile->setFixedSize(side, side);
        if (CardFields::integer(media, "type") == 2) {
            // A dark tile of its own: the share page's light picture would hide the white mark.
            auto* back = new LocalPNG(QStringLiteral("ov_video_tile_bg"), square, square,
                                      BoxFit::Cover, tile);
            back->move(0, side - square);
            auto* play =
                new LocalPNG(QStringLiteral("ov_play_n"), w(30), w(30), BoxFit::Contain, tile);
            // Centres the mark on the square, not on the cell: with a side of 90, a square of 80
            // and a mark of 30 it lands at x 25 and y 10 + 25 = 35.
            play->move((square - play->width()) / 2, side - square + (square - play->height()) / 2);
        } else {
            auto* cover = new NetImageTool(QString::fromStdString(media.value("cover", "")), square,
                                           square, BoxFit::Cover, 0, tile);
            cover->move(0, side - square);
        }
        auto* remove = iconButton(
            QStringLiteral("ov_post_delete"), 15, 15, [this, index] { removeMedia(index); }, tile);
        // The top right corner of the cell lets the mark overlap the picture's corner: at 15 wide
        // in a cell of 90 it starts at x 75, while the picture ends at 80.
        remove->move(side - remove->width(), 0);
        m_deleteMarks << remove;
        m_grid->addWidget(tile, 0, index);
        // Qt leaves a child hidden when it is created after its parent is already on screen, so
        // each tile is shown explicitly.
        tile->show();
        ++index;
    }
    // The add tile follows the last medium and disappears when the list is full, which leaves
    // m_addTile null.
    if (int(m_medias.size()) < mediaLimit()) {
        auto* cellBox = new QWidget(m_mediaArea);
        cellBox->setFixedSize(side, side);
        m_addTile = new TapBox([this] { pickMedia(); }, cellBox);
        m_addTile->setGeometry(0, side - square, square, square);
        auto* frame = new RoundedBox(Qt::transparent, RoundedBox::Corners::all(w(3)), m_addTile);
        frame->setBorder(QColor::fromRgba(StyleTheme::gray153Color), w(1));
        frame->setGeometry(m_addTile->rect());
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* camera =
            new LocalPNG(QStringLiteral("ov_camera_add"), w(30), w(30), BoxFit::Contain, m_addTile);
        camera->move((square - camera->width()) / 2, (square - camera->height()) / 2);
        camera->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_grid->addWidget(cellBox, 0, index);
        cellBox->show();
    }
}

void InputPhotoContainer::mousePressEvent(QMouseEvent* event) {
    // Remembers whether a left press began on the content, so that the release can tell a tap from
    // a press that started elsewhere.
    m_contentPressed = event->button() == Qt::LeftButton && m_content &&
                       m_content->geometry().contains(event->position().toPoint());
    if (!m_contentPressed)
        event->ignore();
}

void InputPhotoContainer::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_contentPressed) {
        event->ignore();
        return;
    }
    m_contentPressed = false;
    // Releasing outside the content cancels the tap and leaves the panel as it is.
    if (!m_content->geometry().contains(event->position().toPoint()))
        return;
    // Closed before the callback runs, so a callback that opens the bar again is respected by the
    // rebuild() below.
    m_open = false;
    const auto outside = m_onOutside;
    QPointer<InputPhotoContainer> self = this;
    if (outside)
        outside();
    // The callback may have destroyed the container, so the focus and the layout are touched only
    // if it is still there.
    if (!self)
        return;
    Utils::unFocusNode(this);
    rebuild();
}

void InputPhotoContainer::dragEnterEvent(QDragEnterEvent* event) {
    // An unaccepted drag brings no drop, so the cursor already shows that a full list, video mode
    // or a file of another kind is refused.
    if (acceptsPictures() && offersPicture(event->mimeData()))
        event->acceptProposedAction();
}

void InputPhotoContainer::dropEvent(QDropEvent* event) {
    const std::optional<PickedFile> picture = pictureFrom(event->mimeData());
    // takePicture() tests the room again, because an upload may have filled the list while the
    // drag was under way.
    if (picture && takePicture(*picture))
        event->acceptProposedAction();
}
