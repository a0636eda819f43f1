/*
 * Runs a chat page that loads a conversation, shows it as rows above an input bar and sends texts
 * and pictures. The messages are kept in `m_chat`, newest first; loading and sending change that
 * list, then `rebuildRows` discards the row widgets and makes them again from it. `render` picks
 * the error, loading or content view from the flags that `getData` sets. A sent message enters the
 * list only after the server has accepted it. A picture is uploaded first, and its address with
 * its pixel size is then sent as the message.
 */
#include "mine/mine_service_page.h"

#include "mine/service_message.h"

#include "api/home_api.h"
#include "cards/card_fields.h"
#include "global/app_global.h"
#include "images/netimage_tool.h"
#include "inputs/file_picker.h"
#include "inputs/input_container.h"
#include "net/network_http.h"
#include "overlays/local_png.h"
#include "overlays/status_stack.h"
#include "overlays/toasts.h"
#include "shell/right_module_ui.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "util/utils_links.h"
#include "util/utils_platform.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// A message's text: as wide as its lines want, and wrapped only where the row leaves less room.
class MessageLabel : public QLabel {
public:
    // With word wrap on, QLabel's own hint settles for a compromise width and may break a short
    // message into several lines. A QTextDocument without a set width reports how wide the
    // unwrapped lines are, and that is used instead.
    QSize sizeHint() const override {
        // Font and text are what the width depends on, so a change in either one, such as a new
        // font size, triggers a new measurement. Otherwise the cached width serves the layout's
        // repeated questions.
        const QString key = font().key() + u'\n' + text();
        if (key != m_measured) {
            QTextDocument document;
            document.setDefaultFont(font());
            // The document's default margin would otherwise be counted into the width.
            document.setDocumentMargin(0);
            document.setHtml(text());
            // Rounded up with one pixel to spare, so that rounding does not push the last word
            // onto a new line: 120.3 becomes 122.
            m_idealWidth = int(std::ceil(document.idealWidth())) + 1;
            m_measured = key;
        }
        return {m_idealWidth, heightForWidth(m_idealWidth)};
    }

private:
    mutable QString m_measured;
    mutable int m_idealWidth = 0;
};

QString nowText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

MineServicePage::MineServicePage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineServicePage::cState() {
    return new MineServicePageState;
}

MineServicePageState::MineServicePageState() = default;

// The rules for splitting texts and reading picture addresses lie in `ServiceMessage`; this and
// the next two methods only pass on to it.
QList<MineServicePageState::Piece> MineServicePageState::characterDeal(const QString& text) const {
    return ServiceMessage::pieces(text);
}

QString MineServicePageState::pictureUrl(const QString& message) {
    return ServiceMessage::pictureUrl(message);
}

QSizeF MineServicePageState::pictureSize(const QString& message, double windowWidth,
                                         double windowHeight) {
    return ServiceMessage::pictureSize(message, windowWidth, windowHeight);
}

void MineServicePageState::onCreate() {
    auto* questions = new TapBox(
        [this] { Utils::hooks().jumpRoute(this, QStringLiteral("/minenorquestionpage")); });
    questions->setObjectName(QStringLiteral("questionsLink"));
    questions->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(questions);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Utils::scaledLabel(Utils::txt("chjwt"), StyleTheme::font_black_31_14));
    setAppTitle({.title = Utils::txt("zuxkf"), .rightW = questions});
    // `getData` does not reset `m_error` on success and `render` tests it first, so it has to be
    // cleared here or a successful retry would still show the error.
    statusStack()->setRetry([this] {
        m_error = false;
        getData();
    });
    getData();
}

// The scroll bar's handlers test this pointer, so clearing it makes them do nothing while the
// widgets are being taken down.
void MineServicePageState::onDestroy() {
    m_scroll = nullptr;
}

// Asks for page `m_page`, which moves on only after a success: a retry asks for the same page
// again, and a call after a success asks for the next one. Page 1 replaces the list. Later pages
// go behind it, which places their messages above the earlier ones on screen.
void MineServicePageState::getData() {
    reqChatList(m_page, this, [this](std::optional<RawResponseModel> reply) {
        // An answer whose data is null counts as a failure. Data that is neither null nor an array
        // counts as a page without messages, so the conversation shows as empty rather than as an
        // error.
        if (reply && !reply->data.is_null()) {
            Json list = reply->data.is_array() ? reply->data : Json::array();
            if (m_page == 1) {
                m_chat = std::move(list);
            } else {
                for (Json& message : list)
                    m_chat.push_back(std::move(message));
            }
            m_loading = false;
            ++m_page;
        } else {
            m_error = true;
        }
        rebuildRows();
        setState();
    });
}

QWidget* MineServicePageState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    // The conversation and its input bar are made once and kept at a new scale, with what the
    // user typed; their rows are made anew at the new size.
    if (!m_input)
        m_input = chatArea();
    // This also covers an answer that came before the body was built: `rebuildRows` then found no
    // `m_rows` and returned, and the messages waited in `m_chat` until now.
    rebuildRows();
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_input, 1);
    // Like the input, this column is made once. Adding both to the new layout gives them the new
    // body as parent, so they do not go down with the old one.
    if (!m_column)
        m_column = new RightModuleUI(Qt::white, false);
    row->addWidget(m_column);
    return body;
}

// Builds the part that outlives a change of scale: the notice strip and the scrolled rows inside
// an inner status stack, all wrapped by the input container. Called once, from `pageBody`, and it
// sets `m_rows`, which `rebuildRows` needs.
InputContainer* MineServicePageState::chatArea() {
    auto* area = new QWidget;
    m_areaStatus = new StatusStack(area);
    m_talk = new QWidget;
    auto* talk = new QVBoxLayout(m_talk);
    talk->setContentsMargins(0, 0, 0, 0);
    talk->setSpacing(0);
    auto* strip = Utils::plainLabel(Utils::txt("zxkfts"), StyleTheme::font_black_31_12);
    strip->setObjectName(QStringLiteral("noticeStrip"));
    strip->setAlignment(Qt::AlignCenter);
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(StyleTheme::gray238Color));
    strip->setPalette(palette);
    talk->addWidget(strip);
    // Adds an empty spacer as a placeholder and fetches it right away, while it is still the last
    // item, so that its height can be set below.
    talk->addSpacing(0);
    QSpacerItem* gap = talk->itemAt(talk->count() - 1)->spacerItem();
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(m_scroll);
    auto* rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_scroll->setWidget(rows);
    // These widgets are not rebuilt at a new scale, so their scaled sizes are set in this
    // callback. A layout notices `changeSize` on a spacer only after `invalidate()`.
    ScreenScaler::follow(m_talk, [this, strip, gap, talk] {
        strip->setFixedHeight(wi(30));
        gap->changeSize(0, wi(10), QSizePolicy::Minimum, QSizePolicy::Fixed);
        talk->invalidate();
        m_rows->setContentsMargins(wi(13), 0, wi(13), wi(10));
        m_rows->setSpacing(wi(20));
    });
    // New rows get their heights only when the layout runs, after `rebuildRows` has returned. The
    // true maximum is known at this signal, so the jump to the end is repeated here.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        // The list opens at its newest message and stays there while the reader is there; a
        // reader who has scrolled up keeps their place.
        if (m_toBottom && m_scroll)
            m_scroll->verticalScrollBar()->setValue(max);
    });
    // With a maximum of 800, a reader at 650 turns `m_toBottom` off, and a range that grows to 900
    // leaves them at 650. Scrolling back to the end turns it on again.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_scroll)
            m_toBottom = value >= m_scroll->verticalScrollBar()->maximum();
    });
    talk->addWidget(m_scroll, 1);
    m_areaStatus->setContent(m_talk);

    InputContainerOptions options;
    options.onSelectPicComplete = [this] { imagePickerAssets(); };
    return new InputContainer(
        area, Utils::txt("qsrxx"), [this](const QString& text) { sendContent(text.trimmed()); },
        std::move(options));
}

// The error is tested before loading because a failed first request leaves `m_loading` true.
void MineServicePageState::render() {
    if (m_error)
        setStatus(Status::Error);
    else if (m_loading)
        setStatus(Status::Loading);
    else
        setStatus(Status::Content);
    // Emptiness is shown only in the inner stack, so the input bar stays usable for a first
    // message. The stack does not exist until `chatArea` has run.
    if (m_areaStatus)
        m_areaStatus->setStatus(m_chat.empty() ? StatusStack::Status::Empty
                                               : StatusStack::Status::Content);
}

QList<QWidget*> MineServicePageState::rows() const {
    QList<QWidget*> out;
    // The stretch at the head of the layout has no widget and is skipped.
    for (int i = 0; m_rows && i < m_rows->count(); ++i)
        if (QWidget* row = m_rows->itemAt(i)->widget())
            out << row;
    return out;
}

void MineServicePageState::rebuildRows() {
    if (!m_rows)
        return;
    Utils::clearLayout(m_rows);
    // The stretch takes up the free height, so a few messages stand at the bottom, next to the
    // input.
    m_rows->addStretch(1);
    // Message 0 is the newest and stands lowest.
    for (auto it = m_chat.rbegin(); it != m_chat.rend(); ++it) {
        const Json& message = *it;
        // Status 1 marks the user's own messages; `insertSent` writes the same value.
        m_rows->addWidget(CardFields::integer(message, "status") == 1 ? userDialogue(message)
                                                                      : serviceDialogue(message));
    }
    // A rebuild moves the reader to the newest message, even one who had scrolled up. The maximum
    // used here may still be that of the old rows; the range handler corrects it later.
    m_toBottom = true;
    if (m_scroll)
        m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
}

QWidget* MineServicePageState::userDialogue(const Json& message) {
    return dialogue(message, true);
}

QWidget* MineServicePageState::serviceDialogue(const Json& message) {
    return dialogue(message, false);
}

// Builds a row of either side: the time on top, then avatar and bubble. `mine` chooses the avatar,
// the order of the two and the side that gets the stretch, which lets the bubble stay as narrow as
// its content.
QWidget* MineServicePageState::dialogue(const Json& message, bool mine) {
    auto* row = new QWidget;
    row->setObjectName(mine ? QStringLiteral("userMessage") : QStringLiteral("serviceMessage"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wi(20));
    auto* time = Utils::plainLabel(CardFields::string(message, "createdAt"),
                                   StyleTheme::font({.size = 13, .color = Qt::white}));
    time->setContentsMargins(wi(5), wi(5), wi(5), wi(5));
    time->setStyleSheet(
        QStringLiteral("background:%1;").arg(StyleTheme::css(StyleTheme::gray195Color)));
    column->addWidget(time, 0, Qt::AlignHCenter);

    auto* line = new QHBoxLayout;
    line->setSpacing(wi(10));
    auto* avatar =
        new LocalPNG(mine ? QStringLiteral("ov_mine_me") : QStringLiteral("ov_mine_server"), w(36),
                     w(36), BoxFit::Cover);
    avatar->setObjectName(QStringLiteral("avatar"));
    auto* bubble = new QWidget;
    bubble->setObjectName(QStringLiteral("bubble"));
    bubble->setAttribute(Qt::WA_StyledBackground);
    const QString white = StyleTheme::css(StyleTheme::whiteColor);
    // The `#bubble` selector keeps background and border from passing to the label or picture
    // inside.
    bubble->setStyleSheet(
        mine ? QStringLiteral("#bubble{background:%1;border-radius:%2px;}").arg(white).arg(wi(5))
             : QStringLiteral("#bubble{background:%1;border-radius:%2px;"
                              "border:1px solid %1;}")
                   .arg(white)
                   .arg(wi(5)));
    auto* inside = new QVBoxLayout(bubble);
    inside->setContentsMargins(wi(13), wi(13), wi(13), wi(13));
    inside->addWidget(bubbleContent(message));
    if (mine) {
        line->addStretch(1);
        line->addWidget(bubble, 0, Qt::AlignTop);
        line->addWidget(avatar, 0, Qt::AlignTop);
    } else {
        line->addWidget(avatar, 0, Qt::AlignTop);
        line->addWidget(bubble, 0, Qt::AlignTop);
        line->addStretch(1);
    }
    column->addLayout(line);
    return row;
}

// Type 1 is a text, and any other type is shown as a picture; `insertSent` is called with 2 for
// those.
QWidget* MineServicePageState::bubbleContent(const Json& message) {
    const QString text = CardFields::asText(CardFields::at(message, "message"));
    if (CardFields::integer(message, "messageType") != 1) {
        // The conversation lies between the left column and the right-hand column, so a
        // picture is fitted to that part of the window rather than to all of it.
        const double areaUnits = StyleTheme::contentWidth() / std::max(0.01, w(1)) + 26;
        // Pixels are divided by `w(1)` to get design units, with a floor against division by zero.
        // With a content width of 900 and a scale of 1.5 the area is 900 / 1.5 + 26 = 626 units.
        // `w()` turns the resulting size back into pixels.
        const double windowUnits = DesktopExtension::ScreenHeight() / std::max(0.01, w(1));
        const QSizeF size = pictureSize(text, areaUnits, windowUnits);
        auto* picture =
            new NetImageTool(pictureUrl(text), w(size.width()), w(size.height()), BoxFit::Cover, 0);
        picture->setObjectName(QStringLiteral("picture"));
        return picture;
    }
    const QList<Piece> pieces = characterDeal(text);
    const TextStyle plain =
        StyleTheme::font({.size = 15, .color = QColor::fromRgba(StyleTheme::black31Color)});
    // Lines 1.7 times the font's size apart (a percentage would be of the font's own height).
    QString markup = QStringLiteral("<div style=\"line-height:%1px;\">").arg(w(15 * 1.7));
    for (int i = 0; i < pieces.size(); ++i) {
        // The text goes into rich text, so a message with `<b>` in it must show those characters
        // instead of being read as markup.
        const QString escaped = pieces[i].text.toHtmlEscaped();
        // The link carries the piece's index, not the address, so the address needs no encoding.
        // Both strings go to one `arg` call, which replaces them in a single pass, so a "%1"
        // within the message is not taken for a marker.
        if (pieces[i].link)
            markup += QStringLiteral("<a href=\"piece:%1\" style=\"color:%2;"
                                     "text-decoration:underline;\">%3</a>")
                          .arg(i)
                          .arg(StyleTheme::css(StyleTheme::blue25Color), escaped);
        else
            markup += QStringLiteral("<span style=\"color:%1;\">%2</span>")
                          .arg(StyleTheme::css(StyleTheme::black31Color), escaped);
    }
    markup += QStringLiteral("</div>");
    auto* label = new MessageLabel;
    label->setObjectName(QStringLiteral("messageText"));
    label->setTextFormat(Qt::RichText);
    label->setText(markup);
    label->setWordWrap(true);
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    plain.applyTo(label);
    // `pieces` is captured by value because the label outlives this function. Cutting six
    // characters turns "piece:2" into 2; since `toInt` gives 0 for anything that is not a number,
    // the prefix, the range and the link flag are checked before opening.
    connect(label, &QLabel::linkActivated, label, [pieces](const QString& href) {
        const int index = href.mid(6).toInt();
        if (href.startsWith(QLatin1String("piece:")) && index >= 0 && index < pieces.size() &&
            pieces[index].link)
            Utils::openURL(pieces[index].text);
    });
    return label;
}

// Puts the message at the front, the place of the newest, with the fields that `dialogue` and
// `bubbleContent` read. The time is that of the local clock, not one from the server.
void MineServicePageState::insertSent(int type, const QString& message) {
    m_chat.insert(m_chat.begin(), Json{{"messageType", type},
                                       {"status", 1},
                                       {"createdAt", nowText().toStdString()},
                                       {"message", message.toStdString()}});
    rebuildRows();
    setState();
}

void MineServicePageState::sendContent(const QString& text) {
    const QString content = text.trimmed();
    if (content.isEmpty())
        return;
    // The busy view goes with the answer whatever becomes of the page; the page itself is asked
    // only while it is open.
    QPointer<MineServicePageState> self(this);
    // The application object is passed instead of the page. No answer or a status other than 1
    // shows a notice and leaves the conversation as it was.
    reqSendContent(content, 1, QCoreApplication::instance(),
                   [self, content, busy = Utils::startGif(Utils::txt("fasz"))](
                       std::optional<RawResponseModel> reply) {
                       busy.close();
                       if (!reply || reply->status != 1) {
                           Utils::showText(Utils::txt("wlbjcs"));
                           return;
                       }
                       if (self)
                           self->insertSent(1, content);
                   });
}

void MineServicePageState::imagePickerAssets() {
    QPointer<MineServicePageState> self(this);
    FilePicker::pick(this, FilePicker::Kind::Picture, [self](std::optional<PickedFile> file) {
        // The page may have closed while the picker was open, and no file comes when nothing was
        // picked.
        if (!self || !file)
            return;
        if (Utils::pngLimitSize(file->path))
            return;
        self->uploadFileImg(file->path, file->name);
    });
}

// Works in two requests, upload then send, under one busy view: the inner callback holds a copy of
// `busy` and closes it, and the early exits close it themselves.
void MineServicePageState::uploadFileImg(const QString& path, const QString& name) {
    QPointer<MineServicePageState> self(this);
    NetworkHttp::xfileUploadImage(
        {name, path}, QCoreApplication::instance(),
        [self, path, busy = Utils::startGif(Utils::txt("scz"))](std::optional<Json> reply) {
            const bool ok = reply && reply->is_object() && CardFields::integer(*reply, "code") == 1;
            if (!ok) {
                busy.close();
                // "msg" has two uses: the reason after a failure, and the stored path of the
                // picture after a success.
                const QString msg = reply && reply->is_object()
                                        ? CardFields::asText(CardFields::at(*reply, "msg"))
                                        : QString();
                Utils::showText(msg.isEmpty() ? QStringLiteral("failed") : msg);
                return;
            }
            QImageReader reader(path);
            // The size is asked of the reader first, which many formats answer from the header;
            // only when that fails is the whole picture decoded. A failed decode gives 0 by 0 and
            // is turned away below.
            const QSize size = reader.size().isValid() ? reader.size() : reader.read().size();
            if (size.width() <= 0 || size.height() <= 0) {
                // A file that does not decode as a picture has no size to send.
                busy.close();
                Utils::showText(Utils::txt("tpsbcs"));
                return;
            }
            const QString content = CardFields::asText(CardFields::at(*reply, "msg")) +
                                    QStringLiteral("??%1_%2").arg(size.width()).arg(size.height());
            reqSendContent(content, 2, QCoreApplication::instance(),
                           [self, content, busy](std::optional<RawResponseModel> sent) {
                               busy.close();
                               if (!sent || sent->status != 1) {
                                   Utils::showText(Utils::txt("tpsbcs"));
                                   return;
                               }
                               // The server was sent the bare path; the local row gets the image
                               // base in front, so that it holds a full address.
                               if (self)
                                   self->insertSent(2, AppGlobal::imgBase + content);
                           });
        });
}
