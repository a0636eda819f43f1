/*
 * Collects a post's topic, title, price choice and markdown body in one form and hands them to the
 * publisher. pageBody() builds the form once; the title box and the markdown view write m_title
 * and m_content through callbacks, while a topic arrives as an event. refresh() copies the topic
 * and the choice from the fields to the widgets, so code that changes either has to call it.
 * Preview and publishing read the fields, not the widgets. The document in m_controller is shared
 * by the editor and showSample() and must outlive the body.
 */
#include "community/community_post_page.h"

#include "api/community_api.h"
#include "markdown/editor_publish.h"
#include "markdown/editor_widgets.h"
#include "markdown/markdown_sample.h"
#include "markdown/markdown_tool_view.h"
#include "markdown/preview_content.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"
#include "util/utils_hooks.h"
#include "util/utils_platform.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr QRgb kTopicGround = StyleTheme::gray245Color;
constexpr QRgb kLightRed = StyleTheme::pink255_138Color;

} // namespace

CheckMark::CheckMark(QWidget* parent) : QWidget(parent) {
    setFixedSize(wi(15), wi(15));
    // Mouse events pass to the widget beneath, so a click on the mark reaches the TapBox that
    // holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CheckMark::setChecked(bool checked) {
    m_checked = checked;
    update();
}

void CheckMark::paintEvent(QPaintEvent*) {
    const QImage image =
        LocalPNG::image(m_checked ? QStringLiteral("ov_check_on") : QStringLiteral("ov_check_off"));
    // Without a picture nothing is painted, but the mark keeps its place in the row.
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(LocalPNG::fitRect(image.size(), QRectF(rect()), BoxFit::Contain), image);
}

namespace {

// A text followed by its check box, tapped as one.
TapBox* choice(const QString& name, const QString& key, CheckMark*& mark,
               std::function<void()> tap) {
    auto* box = new TapBox(std::move(tap));
    box->setObjectName(name);
    box->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(wi(6), 0, wi(6), 0);
    row->setSpacing(wi(5));
    auto* text = Utils::plainLabel(Utils::txt(key), StyleTheme::font_gray_102_14);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text);
    // Handed back through the reference, so that refresh() can tick it later; the layout makes it
    // a child of the box.
    mark = new CheckMark;
    mark->setObjectName(name + QStringLiteral("Mark"));
    row->addWidget(mark);
    return box;
}

} // namespace

CommunityPostPage::CommunityPostPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* CommunityPostPage::cState() {
    return new CommunityPostPageState;
}

// Made before any view of the page, so that it outlives the field that shows it.
CommunityPostPageState::CommunityPostPageState() : m_controller(new QTextDocument(this)) {}

CommunityPostPageState::~CommunityPostPageState() {
    // Deleted by hand because the base destructor would otherwise delete the children in its own
    // order, and the document is one of them; the editor has to go before the document it shows.
    // Deleting a null body does nothing.
    delete m_body;
}

void CommunityPostPageState::onCreate() {
    setAppTitle({.title = Utils::txt(QStringLiteral("fbtwbjq"))});
    m_subscription = UtilEventbus::instance().on(this, [this](const EventbusClass& event) {
        if (event.name() != u"selectag")
            return;
        const Json data = event.data();
        // Data that is not an object clears the topic, which publishing then refuses.
        m_topic = data.is_object() ? data : Json::object();
        refresh();
    });
}

void CommunityPostPageState::onDestroy() {
    m_subscription.cancel();
}

QString CommunityPostPageState::topicId() const {
    // An unset topic gives 0 too, so the picker's route still ends in an id:
    // /communityclassselectpage/0.
    const QString text = Utils::jsonText(m_topic, "id");
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QWidget* CommunityPostPageState::pageBody() {
    // Later calls get the same widget, which keeps the typed text; building twice would also
    // overwrite the label and mark pointers refresh() uses.
    if (m_body)
        return m_body;
    auto* body = new TapBox([this] { Utils::unFocusNode(this); });
    body->setObjectName(QStringLiteral("postBody"));
    auto* page = new QVBoxLayout(body);
    page->setContentsMargins(wi(13), wi(10), wi(13), wi(13));
    page->setSpacing(wi(13));

    auto* main = new QHBoxLayout;
    main->setSpacing(wi(13));
    auto* form = new QVBoxLayout;
    form->setSpacing(wi(10));

    // The topic row.
    auto* topicRow = new TapBox([this] { openTopicPicker(); });
    topicRow->setObjectName(QStringLiteral("topicRow"));
    topicRow->setCursor(Qt::PointingHandCursor);
    topicRow->setFixedHeight(wi(40));
    auto* topicGround =
        new RoundedBox(QColor::fromRgba(kTopicGround), RoundedBox::Corners::all(w(3)));
    // The ground covers the whole row, so without this it could take the clicks meant for the row.
    topicGround->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* topicFill = new QHBoxLayout(topicRow);
    topicFill->setContentsMargins(0, 0, 0, 0);
    topicFill->addWidget(topicGround);
    auto* topicLine = new QHBoxLayout(topicGround);
    topicLine->setContentsMargins(wi(12), 0, wi(12), 0);
    m_topicLabel = Utils::plainLabel(QString(), StyleTheme::font_gray_102_14);
    m_topicLabel->setObjectName(QStringLiteral("topicName"));
    topicLine->addWidget(m_topicLabel, 1);
    auto* arrow = new LocalPNG(QStringLiteral("ov_mine_arrow"), w(9), w(12));
    arrow->setFixedSize(wi(9), wi(12));
    topicLine->addWidget(arrow);
    form->addWidget(topicRow);

    form->addWidget(EditorWidgets::titleBox(
        this, [this](const QString& text) { m_title = text; }, &m_titleField));

    // Free or paid.
    RoundedBox* payBox = EditorWidgets::borderedBox(QStringLiteral("subscribeBox"));
    auto* payLine = new QHBoxLayout(payBox);
    payLine->setContentsMargins(wi(10), 0, wi(4), 0);
    payLine->addWidget(
        Utils::plainLabel(Utils::txt(QStringLiteral("sfszdyt")), StyleTheme::font_black_31_14));
    payLine->addStretch(1);
    payLine->addWidget(choice(QStringLiteral("freeChoice"), QStringLiteral("manfei"), m_freeMark,
                              [this] { selectSubscribe(0); }));
    payLine->addWidget(choice(QStringLiteral("paidChoice"), QStringLiteral("sofei"), m_paidMark,
                              [this] { selectSubscribe(1); }));
    form->addWidget(payBox);

    // The body.
    m_tools = new MarkDownToolView([this](const QString& text) { m_content = text; }, m_content,
                                   m_controller, Utils::txt(QStringLiteral("qsrnr")),
                                   StyleTheme::font_black_31_14);
    form->addWidget(m_tools, 1);
    main->addLayout(form, 1);

    // The hints.
    auto* hints = new QWidget;
    hints->setObjectName(QStringLiteral("postHints"));
    hints->setFixedWidth(wi(320));
    auto* hintColumn = new QVBoxLayout(hints);
    hintColumn->setContentsMargins(0, 0, 0, 0);
    hintColumn->setSpacing(wi(10));
    hintColumn->addWidget(
        Utils::plainLabel(Utils::txt(QStringLiteral("qsrcup")), StyleTheme::font_red_246_14));
    QLabel* rules =
        Utils::plainLabel(Utils::txt(QStringLiteral("qtxwznrtz")), StyleTheme::font_gray_153_13);
    rules->setObjectName(QStringLiteral("postRules"));
    rules->setWordWrap(true);
    // Caps the rules at ten lines: with a line spacing of 17 pixels the label ends at 170 and
    // longer text is cut off.
    rules->setMaximumHeight(10 * rules->fontMetrics().lineSpacing());
    hintColumn->addWidget(rules);
    auto* help = new TapBox([this] { showSample(); });
    help->setObjectName(QStringLiteral("sampleLink"));
    help->setCursor(Qt::PointingHandCursor);
    auto* helpLine = new QHBoxLayout(help);
    helpLine->setContentsMargins(0, 0, 0, 0);
    QLabel* helpText =
        Utils::plainLabel(Utils::txt(QStringLiteral("smsdzfw")),
                          StyleTheme::font({.size = 13, .color = QColor::fromRgba(kLightRed)}));
    helpText->setWordWrap(true);
    helpText->setAttribute(Qt::WA_TransparentForMouseEvents);
    helpLine->addWidget(helpText);
    hintColumn->addWidget(help);
    hintColumn->addStretch(1);
    main->addWidget(hints);
    page->addLayout(main, 1);

    page->addLayout(EditorWidgets::actionRow(
        this, QStringLiteral("fbtw"), [this] { _previewContent(); }, [this] { _postTopicData(); }));

    // Set before refresh(), which returns at once while m_body is null and would leave the topic
    // label empty and both marks unticked.
    m_body = body;
    refresh();
    return m_body;
}

void CommunityPostPageState::refresh() {
    // A topic may arrive before the form is built; the field holds it and pageBody() calls again.
    if (!m_body)
        return;
    // A topic named Travel reads #Travel; with none chosen a prompt follows the # instead.
    m_topicLabel->setText(QStringLiteral("#") + (m_topic.empty()
                                                     ? Utils::txt(QStringLiteral("xzht"))
                                                     : Utils::jsonText(m_topic, "name")));
    // Both marks are drawn from one number, so at most one is ticked; a value other than 0 or 1
    // would tick neither.
    m_freeMark->setChecked(m_isSubscribe == 0);
    m_paidMark->setChecked(m_isSubscribe == 1);
}

void CommunityPostPageState::openTopicPicker() {
    // When unFocusNode() returns false the tap ends here and no picker opens.
    if (!Utils::unFocusNode(this))
        return;
    Utils::hooks().jumpRoute(this, QStringLiteral("/communityclassselectpage/") + topicId());
}

void CommunityPostPageState::selectSubscribe(int value) {
    const auto& user = BaseStore::instance().user();
    // Only a known user with auth_status 0 is turned away, from the free choice as well as the
    // paid one, and the choice made earlier stays. Without a user record the value is taken.
    if (!user || user->auth_status != 0) {
        m_isSubscribe = value;
        refresh();
        return;
    }
    Utils::hooks().jumpRoute(this, QStringLiteral("/minebloggerpage"));
}

void CommunityPostPageState::showSample() {
    MarkdownSample::putInto(m_controller);
}

void CommunityPostPageState::_previewContent() {
    PreviewContent::previewContent(this, {.body = m_content,
                                          .title = m_title,
                                          .tags = std::nullopt,
                                          .emptyKey = QStringLiteral("qsrnr"),
                                          .titleKey = QStringLiteral("twyl")});
}

void CommunityPostPageState::_postTopicData() {
    // Each failed check ends the call, so one message shows at a time: with neither topic nor
    // title only the topic is asked for.
    if (m_topic.empty()) {
        Utils::showText(Utils::txt(QStringLiteral("xzht")));
        return;
    }
    if (m_title.isEmpty()) {
        Utils::showText(Utils::txt(QStringLiteral("qsrwzbt")));
        return;
    }
    if (m_content.isEmpty()) {
        Utils::showText(Utils::txt(QStringLiteral("qsrnr")));
        return;
    }
    // Copies taken at the tap: the request sends these, so edits made while it is on its way
    // change nothing, and its lambda needs no pointer to the form.
    const QString topic = topicId();
    const Json title(m_title.toStdString());
    const QString content = m_content;
    const int subscribe = m_isSubscribe;
    EditorPublish::publish(
        this,
        [topic, title, content, subscribe](QObject* context, RawDone done) {
            reqPostUserContent(topic, title, content, subscribe, context, std::move(done));
        },
        [](const RawResponseModel&) {
            return EditorPublish::Success{.text = Utils::txt(QStringLiteral("qztjcg")),
                                          .style = StyleTheme::font_gray_153_14};
        });
}
