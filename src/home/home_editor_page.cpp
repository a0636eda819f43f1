/*
 * Builds the page for writing an article: title and Markdown editor on the left, cover and tags in
 * a side column, preview and publish actions below. What the user enters lives in `m_title`,
 * `m_body`, `m_cover` and `m_tags`, and the widgets are filled from these, so `pageBody` can build
 * the page again without losing input. A change of cover or tags updates the member first and then
 * calls `refreshCover` or `refreshTags`, which remakes that part. `_postContent` checks the four
 * values and sends them.
 */
#include "home/home_editor_page.h"

#include "api/user_api.h"
#include "global/app_global.h"
#include "home/flow_layout.h"
#include "images/netimage_tool.h"
#include "inputs/file_picker.h"
#include "markdown/editor_dialog.h"
#include "markdown/editor_publish.h"
#include "markdown/editor_widgets.h"
#include "markdown/label_translator.h"
#include "markdown/markdown_sample.h"
#include "markdown/markdown_tool_view.h"
#include "markdown/preview_content.h"
#include "markdown/upload_reply.h"
#include "overlays/alert_overlay.h"
#include "overlays/busy_request.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_platform.h"
#include "widgets/pill_button.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr double kColumn = 320;
// The side column less its right margin of 13; `pageBody` sets the same 13 and has to change with
// it.
constexpr double kInner = kColumn - 13;
constexpr QRgb kChipGround = StyleTheme::gray244Color;

double coverHeight() {
    // Keeps the cover at 1300 by 640: a width of 307 gives a height of about 151.
    return w(kInner) / 1300 * 640;
}

} // namespace

HomeEditorPage::HomeEditorPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* HomeEditorPage::cState() {
    return new HomeEditorPageState;
}

// Made before any view of the page, so that it outlives the field that shows it.
HomeEditorPageState::HomeEditorPageState() : m_controller(new QTextDocument(this)) {}

HomeEditorPageState::~HomeEditorPageState() {
    // The body's callbacks write into members of this state and its editor shows `m_controller`,
    // so the body has to go while they still exist. The document, a child object, is deleted
    // later, in the QObject destructor.
    delete builtBody();
}

void HomeEditorPageState::onCreate() {
    auto* link = new TapBox([this] { showSample(); });
    link->setObjectName(QStringLiteral("sampleLink"));
    link->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(link);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel* text =
        Utils::scaledLabel(Utils::txt(QStringLiteral("smsdzfw")), StyleTheme::font_gray_153_12);
    // Clicks pass through the label to the `TapBox` around it. The same setting on the pictures
    // and frames further down serves the same end.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(text);
    setAppTitle({.title = Utils::txt(QStringLiteral("fbwzbjq")), .rightW = link});
}

QWidget* HomeEditorPageState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("editorBody"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* editing = new QHBoxLayout;
    editing->setContentsMargins(wi(13), 0, 0, 0);
    editing->setSpacing(wi(13));
    auto* main = new QVBoxLayout;
    main->setContentsMargins(0, wi(10), 0, 0);
    main->setSpacing(wi(10));
    main->addWidget(EditorWidgets::titleBox(
        this, [this](const QString& text) { m_title = text; }, &m_titleField));
    // The title field is new in each body, so the text typed before is put back.
    m_titleField->setText(m_title);
    // The editor is made once and kept at a new scale, with its caret, its undo history and any
    // upload under way.
    if (!m_tools)
        m_tools = new MarkDownToolView([this](const QString& text) { m_body = text; }, m_body,
                                       m_controller, Utils::txt(QStringLiteral("qtxwznr")),
                                       StyleTheme::font_black_31_14);
    main->addWidget(m_tools, 1);
    editing->addLayout(main, 1);

    auto* side = new QScrollArea;
    side->setObjectName(QStringLiteral("editorSide"));
    side->setFrameShape(QFrame::NoFrame);
    side->setWidgetResizable(true);
    side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(side);
    side->setFixedWidth(wi(kColumn));
    auto* sideContent = new QWidget;
    auto* sideColumn = new QVBoxLayout(sideContent);
    sideColumn->setContentsMargins(0, wi(10), wi(13), wi(10));
    sideColumn->setSpacing(wi(10));
    QLabel* coverHint =
        Utils::plainLabel(Utils::txt(QStringLiteral("qscsptp")), StyleTheme::font_gray_153_13);
    coverHint->setWordWrap(true);
    // Room for two lines of text with 2 pixels to spare: a line spacing of 16 allows 34.
    coverHint->setMaximumHeight(2 * coverHint->fontMetrics().lineSpacing() + 2);
    sideColumn->addWidget(coverHint);
    // Left empty here; `refreshCover` puts the box in. The tag row below is filled by
    // `refreshTags` in the same way, both through `render`.
    m_coverHolder = new QVBoxLayout;
    m_coverHolder->setContentsMargins(0, 0, 0, 0);
    sideColumn->addLayout(m_coverHolder);
    sideColumn->addWidget(
        Utils::plainLabel(Utils::txt(QStringLiteral("qtjibq")), StyleTheme::font_gray_153_13));
    m_tagBox = new QWidget;
    m_tagBox->setObjectName(QStringLiteral("tagRow"));
    m_tagFlow = new FlowLayout(wi(5), wi(5), m_tagBox);
    m_tagFlow->setContentsMargins(0, 0, 0, 0);
    sideColumn->addWidget(m_tagBox);
    sideColumn->addStretch(1);
    side->setWidget(sideContent);
    editing->addWidget(side);
    column->addLayout(editing, 1);

    QHBoxLayout* bar = EditorWidgets::actionRow(
        this, QStringLiteral("fbtz"), [this] { _previewContent(); }, [this] { _postContent(); });
    bar->setContentsMargins(wi(13), wi(13), wi(13), wi(13));
    column->addLayout(bar);

    return page;
}

void HomeEditorPageState::render() {
    refreshCover();
    refreshTags();
}

// Replaces the whole cover box: with a cover it holds the picture and a delete mark, without one
// the picker. Does nothing before `pageBody` has made the holder.
void HomeEditorPageState::refreshCover() {
    if (!m_coverHolder)
        return;
    delete m_coverBox;
    const double width = w(kInner);
    const double height = coverHeight();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("coverBox"));
    box->setFixedSize(wi(kInner), int(std::lround(height)));
    if (!m_cover.isEmpty()) {
        // The picture gives up 9 at the top and at the right, so that the delete mark, 18 square,
        // sits centred on its corner. With a box 307 wide and the sizes taken as written, the
        // picture ends at 298 and the mark spans 289 to 307.
        auto* picture = new NetImageTool(AppGlobal::imgBase + m_cover, width - w(9), height - w(9),
                                         BoxFit::Cover, w(3), box);
        picture->setObjectName(QStringLiteral("coverPicture"));
        picture->setGeometry(0, wi(9), int(std::lround(width - w(9))),
                             int(std::lround(height - w(9))));
        auto* remove = new TapBox([this] { removeCover(); }, box);
        remove->setObjectName(QStringLiteral("coverDelete"));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setGeometry(wi(kInner) - wi(18), 0, wi(18), wi(18));
        auto* mark =
            new LocalPNG(QStringLiteral("ov_photo_delete"), w(18), w(18), BoxFit::Contain, remove);
        mark->setGeometry(0, 0, wi(18), wi(18));
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else {
        const int side = int(std::lround(height - w(20)));
        auto* picker = new TapBox([this] { imagePickerAssets(); }, box);
        picker->setObjectName(QStringLiteral("coverPicker"));
        picker->setCursor(Qt::PointingHandCursor);
        picker->setGeometry(0, 0, side, side);
        auto* frame = new RoundedBox(Qt::white, RoundedBox::Corners::all(w(3)), picker);
        // At least 1 pixel, or the frame could fade when `w(1)` falls below that.
        frame->setBorder(QColor::fromRgba(StyleTheme::gray186Color), std::max(1.0, w(1)));
        frame->setGeometry(0, 0, side, side);
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* icon = new LocalPNG(QStringLiteral("ov_mine_imgpicker"), w(28.5), w(24),
                                  BoxFit::Contain, picker);
        icon->setGeometry((side - wi(28.5)) / 2, (side - wi(24)) / 2, wi(28.5), wi(24));
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_coverBox = box;
    m_coverHolder->addWidget(box);
}

// Makes all chips anew from `m_tags`, in their order, and puts the add button after the last one,
// so with no tags the button stands alone.
void HomeEditorPageState::refreshTags() {
    if (!m_tagFlow)
        return;
    Utils::clearLayout(m_tagFlow);
    for (const QString& tag : m_tags) {
        auto* chip = new RoundedBox(QColor::fromRgba(kChipGround), RoundedBox::Corners::all(w(3)));
        chip->setObjectName(QStringLiteral("tagChip"));
        chip->setProperty("tag", tag);
        chip->setFixedHeight(wi(32));
        auto* line = new QHBoxLayout(chip);
        line->setContentsMargins(wi(10), 0, wi(6), 0);
        line->setSpacing(wi(6));
        QLabel* tagText = Utils::plainLabel(tag, StyleTheme::font_black_31_13);
        tagText->setObjectName(QStringLiteral("tagText"));
        line->addWidget(tagText);
        auto* rule = new QWidget;
        rule->setFixedSize(std::max(1, wi(1)), wi(14));
        rule->setStyleSheet(
            QStringLiteral("background: %1;").arg(StyleTheme::css(StyleTheme::gray204Color)));
        line->addWidget(rule);
        // `tag` is captured by value: the loop variable refers into `m_tags`, which `removeTag`
        // changes.
        auto* close = new TapBox([this, tag] { removeTag(tag); });
        close->setObjectName(QStringLiteral("tagClose"));
        close->setCursor(Qt::PointingHandCursor);
        close->setFixedSize(wi(16), wi(16));
        auto* mark =
            new LocalPNG(QStringLiteral("ov_close_gray_n"), w(12), w(12), BoxFit::Contain, close);
        mark->setGeometry(wi(2), wi(2), wi(12), wi(12));
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(close);
        m_tagFlow->addWidget(chip);
    }
    auto* add = new TapBox([this] { showLabelAlert(); });
    add->setObjectName(QStringLiteral("tagAdd"));
    add->setCursor(Qt::PointingHandCursor);
    add->setFixedSize(wi(100), wi(32));
    QColor ground = QColor::fromRgba(StyleTheme::gray204Color);
    ground.setAlphaF(0.5);
    auto* face = new RoundedBox(ground, RoundedBox::Corners::all(w(3)), add);
    face->setGeometry(0, 0, wi(100), wi(32));
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* line = new QHBoxLayout(face);
    line->setContentsMargins(wi(8), 0, wi(8), 0);
    line->setSpacing(wi(4));
    line->addStretch(1);
    auto* icon = new LocalPNG(QStringLiteral("ov_label_add"), w(14), w(14));
    icon->setFixedSize(wi(14), wi(14));
    line->addWidget(icon);
    line->addWidget(
        Utils::plainLabel(Utils::txt(QStringLiteral("tjibq")), StyleTheme::font_gray_102_13));
    line->addStretch(1);
    m_tagFlow->addWidget(add);
    // The number of chips can change the number of lines, and so the height needed at the same
    // width; this has the side column ask the box again.
    m_tagBox->updateGeometry();
}

// Goes through the JSON library so that quotes and other special characters in a tag are escaped.
// Tags a and b give ["a","b"], no tags give [].
QString HomeEditorPageState::tagsJson() const {
    Json list = Json::array();
    for (const QString& tag : m_tags)
        list.push_back(tag.toStdString());
    return QString::fromStdString(list.dump());
}

void HomeEditorPageState::showSample() {
    MarkdownSample::putInto(m_controller);
}

void HomeEditorPageState::imagePickerAssets() {
    QPointer<HomeEditorPageState> self = this;
    FilePicker::pick(this, FilePicker::Kind::Picture, [self](std::optional<PickedFile> file) {
        // The picker may answer after the page has gone, so `self` is tested before anything else.
        // No file, or one for which `pngLimitSize` returns true, leaves the cover as it was.
        if (!self || !file || Utils::pngLimitSize(file->path))
            return;
        self->uploadFileImg(file->name, file->path);
    });
}

void HomeEditorPageState::uploadFileImg(const QString& name, const QString& path) {
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("scz")));
    QPointer<HomeEditorPageState> self = this;
    NetworkHttp::xfileUploadImage(PickedFile{name, path}, busy,
                                  [busy, self](std::optional<Json> reply) {
                                      // Finished before the reply is looked at, so the busy
                                      // display ends on success, on failure and when the page has
                                      // gone. `self` is tested after the failure text, which needs
                                      // no page.
                                      busy->finish();
                                      if (!UploadReply::hasCode(reply, 1)) {
                                          Utils::showText(UploadReply::failureText(reply));
                                          return;
                                      }
                                      if (!self)
                                          return;
                                      // The message of a successful reply is the picture's path.
                                      // It is kept without `imgBase`, which is put in front for
                                      // display; `_postContent` sends it as kept.
                                      self->m_cover = UploadReply::message(reply);
                                      self->refreshCover();
                                  });
}

// Forgets the path in this page and sends no request; the refresh then shows the picker again.
void HomeEditorPageState::removeCover() {
    m_cover.clear();
    refreshCover();
}

// Stops when `unFocusNode` returns false. Takes out one entry, the first that equals `tag`; a tag
// no longer in the list changes nothing.
void HomeEditorPageState::removeTag(const QString& tag) {
    if (!Utils::unFocusNode(this))
        return;
    const int at = int(m_tags.indexOf(tag));
    if (at < 0)
        return;
    m_tags.removeAt(at);
    refreshTags();
}

void HomeEditorPageState::showLabelAlert() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wi(16));
    QLineEdit* field =
        EditorDialog::field(QStringLiteral("tagField"), Utils::txt(QStringLiteral("tjibq")), 15, 2);
    column->addWidget(
        EditorDialog::labelledField(LabelTranslator::translate(QStringLiteral("Text")), field));
    PillButton* confirm = EditorDialog::confirmButton(QStringLiteral("tagConfirm"));
    // Full red while held down, lighter otherwise.
    confirm->setRestingOpacity(0.8);
    column->addWidget(confirm);
    AlertOverlay* dialog = EditorDialog::open(body, QStringLiteral("tagDialog"), 360);
    if (!dialog)
        return;
    QPointer<AlertOverlay> guard = dialog;
    // Enter keeps the focus in the field and adds nothing.
    connect(field, &QLineEdit::returnPressed, field,
            [field] { field->setFocus(Qt::OtherFocusReason); });
    // The button and `field` sit in the same dialog body, so the plain pointer holds while the
    // button can be clicked; the dialog itself is reached through a guarded pointer. An empty text
    // adds no tag but still closes the dialog.
    connect(confirm, &QAbstractButton::clicked, this, [this, guard, field] {
        const QString tag = field->text();
        if (!tag.isEmpty()) {
            m_tags.append(tag);
            refreshTags();
        }
        if (guard)
            guard->close();
    });
    field->setFocus(Qt::OtherFocusReason);
}

// Passes on title, body and tags as they stand; unlike `_postContent` it checks nothing first. The
// cover is not passed.
void HomeEditorPageState::_previewContent() {
    PreviewContent::previewContent(this, {.body = m_body,
                                          .title = m_title,
                                          .tags = tagsJson(),
                                          .emptyKey = QStringLiteral("qtxwznr"),
                                          .titleKey = QStringLiteral("wzyl")});
}

void HomeEditorPageState::_postContent() {
    // Finds the first gap in the order title, body, cover, tags and shows that one text. With a
    // title and a body but neither cover nor tags, the key is `srhffm`; `qtjibq` follows at the
    // next try, once a cover is set.
    const char* missing = m_title.isEmpty()   ? "qtxxbt"
                          : m_body.isEmpty()  ? "qtxwznr"
                          : m_cover.isEmpty() ? "srhffm"
                          : m_tags.isEmpty()  ? "qtjibq"
                                              : nullptr;
    if (missing) {
        Utils::showText(Utils::txt(QString::fromLatin1(missing)));
        return;
    }
    // Copies, so that the request, which runs from a callback, sends what was entered at this
    // moment and needs nothing from the page.
    const QString tags = tagsJson();
    const QString body = m_body;
    const Json title(m_title.toStdString());
    const QString cover = m_cover;
    EditorPublish::publish(
        this,
        [tags, body, title, cover](QObject* context, RawDone done) {
            reqPostContent(tags, body, title, cover, context, std::move(done));
        },
        [](const RawResponseModel& reply) {
            // The text shown on success is the message of the reply itself; the style and the
            // button text are set here.
            return EditorPublish::Success{.text = reply.msg,
                                          .style = StyleTheme::font_gray_153_12,
                                          .confirmTxt = Utils::txt(QStringLiteral("quren"))};
        });
}
