#include "markdown/markdown_tool_view.h"

#include "api/home_api.h"
#include "global/app_global.h"
#include "inputs/file_picker.h"
#include "inputs/xfile_progress_toast.h"
#include "markdown/editor_dialog.h"
#include "markdown/label_translator.h"
#include "overlays/alert_overlay.h"
#include "overlays/busy_request.h"
#include "overlays/local_png.h"
#include "overlays/overlay_layer.h"
#include "overlays/status_stack.h"
#include "overlays/toasts.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_platform.h"
#include "widgets/pill_button.h"
#include "widgets/rounded_box.h"
#include "widgets/tap_box.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr int kCells = 18;
constexpr QRgb kBorder = 0xFFE0E0E0;

struct Face {
    const char* name;
    const char* icon; // null: a heading face
};

constexpr std::array<Face, kMarkdownTypeCount> kFaces = {{
    {"bold_button", "ov_md_bold"},
    {"italic_button", "ov_md_italic"},
    {"strikethrough_button", "ov_md_strike"},
    {"link_button", "ov_md_link"},
    {"title1_button", nullptr},
    {"title2_button", nullptr},
    {"title3_button", nullptr},
    {"title4_button", nullptr},
    {"title5_button", nullptr},
    {"title6_button", nullptr},
    {"listnum_button", "ov_md_listnum"},
    {"list_button", "ov_md_list"},
    {"code_button", "ov_md_code"},
    {"quote_button", "ov_md_quote"},
    {"separator_button", "ov_md_separator"},
    {"image_button", "ov_md_image"},
    {"video_button", "ov_md_video"},
}};

// One row of equal square cells as wide as the view; the buttons fill the first cells.
class ToolRow : public QWidget {
public:
    explicit ToolRow(QWidget* parent = nullptr) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void add(QWidget* cell) {
        cell->setParent(this);
        m_cells.push_back(cell);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return std::max(1, width / kCells); }
    QSize sizeHint() const override { return {kCells * wi(30), wi(30)}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Square cells: the row is as high as one cell is wide.
        const int side = std::max(1, width() / kCells);
        if (minimumHeight() != side || maximumHeight() != side)
            setFixedHeight(side);
        const double cell = double(width()) / kCells;
        for (int i = 0; i < int(m_cells.size()); ++i)
            m_cells[size_t(i)]->setGeometry(int(i * cell), 0, int((i + 1) * cell) - int(i * cell),
                                            height());
    }

private:
    std::vector<QWidget*> m_cells;
};

// The field of the body: its height stays between the smallest and the largest number of lines.
class BodyField : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    int lineHeight() const { return int(std::ceil(QFontMetricsF(font()).lineSpacing())); }
    int heightFor(int lines) const {
        const QMargins m = contentsMargins();
        return lines * lineHeight() + int(2 * document()->documentMargin()) + m.top() + m.bottom();
    }
    QSize sizeHint() const override { return {wi(400), heightFor(MarkDownToolView::kMinLines)}; }
    QSize minimumSizeHint() const override {
        return {wi(100), heightFor(MarkDownToolView::kMinLines)};
    }
};

TapBox* commandButton(MarkdownType type, std::function<void()> tap) {
    const Face& face = kFaces[size_t(type)];
    auto* button = new TapBox(std::move(tap));
    button->setObjectName(QString::fromLatin1(face.name));
    button->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* inner;
    if (face.icon) {
        inner = new LocalPNG(QString::fromLatin1(face.icon), w(18), w(18));
        inner->setFixedSize(wi(18), wi(18));
    } else {
        const int level = int(type) - int(MarkdownType::title1) + 1;
        auto* label = new QLabel(QStringLiteral("H") + QString::number(level));
        label->setTextFormat(Qt::PlainText);
        // The heading faces keep their size whatever the window's scale.
        QFont font = StyleTheme::font_black_31_14->font();
        font.setPixelSize(18);
        font.setWeight(QFont::Bold);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: #333333;"));
        inner = label;
    }
    inner->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(inner, 0, Qt::AlignCenter);
    return button;
}

QString textOf(const std::optional<Json>& reply, const char* key) {
    if (!reply || !reply->is_object())
        return {};
    const auto it = reply->find(key);
    return it != reply->end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

bool codeIs(const std::optional<Json>& reply, long long code) {
    if (!reply || !reply->is_object())
        return false;
    const auto it = reply->find("code");
    return it != reply->end() && it->is_number_integer() && it->get<long long>() == code;
}

// A row of the video dialog: the address (or its hint in grey) and an outlined pill.
TapBox* uploadRow(const QString& name, const QString& value, const QString& hint,
                  const QString& pill, std::function<void()> tap) {
    auto* row = new TapBox(std::move(tap));
    row->setObjectName(name);
    row->setFixedHeight(wi(36));
    row->setCursor(value.isEmpty() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto* frame = new RoundedBox(Qt::white, RoundedBox::Corners::all(w(4)), row);
    frame->setBorder(QColor::fromRgba(StyleTheme::gray204Color), std::max(1.0, w(1)));
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* fill = new QHBoxLayout(row);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(frame);
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(wi(10), 0, wi(6), 0);
    auto* text = new QLabel(value.isEmpty() ? hint : value);
    text->setObjectName(name + QStringLiteral("Text"));
    text->setTextFormat(Qt::PlainText);
    text->setMinimumWidth(0);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StyleTheme::font_gray_153_12->applyTo(text);
    line->addWidget(text, 1);
    auto* button = new RoundedBox(Qt::white, RoundedBox::Corners::all(w(12)));
    button->setBorder(QColor::fromRgba(StyleTheme::gray153Color), std::max(1.0, w(1)));
    auto* pillLayout = new QHBoxLayout(button);
    pillLayout->setContentsMargins(wi(10), wi(3), wi(10), wi(3));
    auto* pillText = new QLabel(pill);
    pillText->setTextFormat(Qt::PlainText);
    StyleTheme::font_gray_102_12->applyTo(pillText);
    pillLayout->addWidget(pillText);
    line->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

MarkDownToolView::MarkDownToolView(std::function<void(const QString&)> onChanged,
                                   const QString& initialText, QTextDocument* controller,
                                   const QString& hint, const TextStyle& style, QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)), m_controller(controller) {
    m_status = new StatusStack(this, {.loadingText = Utils::txt(QStringLiteral("jzz"))});

    auto* box = new RoundedBox(Qt::white, RoundedBox::Corners::all(0));
    box->setObjectName(QStringLiteral("markdownBox"));
    box->setBorder(QColor::fromRgba(kBorder), std::max(1.0, w(1)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new ToolRow;
    row->setObjectName(QStringLiteral("markdownTools"));
    for (int i = 0; i < kMarkdownTypeCount; ++i) {
        const auto type = MarkdownType(i);
        std::function<void()> tap;
        if (type == MarkdownType::link)
            tap = [this, type] { showLinkAlert(type); };
        else if (type == MarkdownType::image)
            tap = [this] { imagePickerAssets(); };
        else if (type == MarkdownType::video)
            tap = [this, type] {
                m_coverUrl.clear();
                m_videoUrl.clear();
                getData(type);
            };
        else
            tap = [this, type] { onTap(type); };
        row->add(commandButton(type, std::move(tap)));
    }
    column->addWidget(row);

    auto* field = new BodyField;
    m_field = field;
    m_field->setObjectName(QStringLiteral("markdownField"));
    if (m_controller) {
        if (!m_controller->documentLayout() ||
            !qobject_cast<QPlainTextDocumentLayout*>(m_controller->documentLayout()))
            m_controller->setDocumentLayout(new QPlainTextDocumentLayout(m_controller));
        m_field->setDocument(m_controller);
    }
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setLayoutDirection(Qt::LeftToRight);
    m_field->setPlaceholderText(hint);
    m_field->setFont(style.font());
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, style.color);
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgba(StyleTheme::gray153Color));
    palette.setColor(QPalette::Base, Qt::white);
    m_field->setPalette(palette);
    m_field->document()->setDocumentMargin(w(10));
    m_field->setMaximumHeight(field->heightFor(kMaxLines));
    m_field->setPlainText(initialText);
    column->addWidget(m_field, 1);
    column->addStretch(0);

    m_status->setContent(box);
    m_status->view(StatusStack::Status::Loading)->setObjectName(QStringLiteral("markdownLoading"));

    connect(m_field, &QPlainTextEdit::textChanged, this, &MarkDownToolView::remember);
    connect(m_field, &QPlainTextEdit::cursorPositionChanged, this, &MarkDownToolView::remember);
    connect(m_field, &QPlainTextEdit::selectionChanged, this, &MarkDownToolView::remember);
}

MarkDownToolView::~MarkDownToolView() {
    if (m_dialog)
        m_dialog->close();
    // The host's text stays with the host: the field lets go of it before it goes.
    if (m_controller) {
        disconnect(m_field, nullptr, this, nullptr);
        auto* own = new QTextDocument(m_field);
        own->setDocumentLayout(new QPlainTextDocumentLayout(own));
        m_field->setDocument(own);
    }
}

QString MarkDownToolView::buttonName(MarkdownType type) {
    return QString::fromLatin1(kFaces[size_t(type)].name);
}

bool MarkDownToolView::acceptedVideoName(const QString& name) {
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        return false;
    const QString ext = name.mid(dot + 1).toLower();
    return ext == u"mp4" || ext == u"quicktime";
}

void MarkDownToolView::remember() {
    const QTextCursor cursor = m_field->textCursor();
    if (!cursor.isNull()) {
        m_lastBase = cursor.anchor();
        m_lastExtent = cursor.position();
    }
    if (m_onChanged)
        m_onChanged(m_field->toPlainText());
}

void MarkDownToolView::onTap(MarkdownType type, const std::optional<QString>& alt,
                             const std::optional<QString>& link) {
    const QString text = m_field->toPlainText();
    const int length = int(text.size());
    // Offsets kept from before the host replaced the text are brought back into it.
    const int base = std::clamp(m_lastBase, 0, length);
    const int extent = std::clamp(m_lastExtent, 0, length);
    const int start = std::min(base, extent);
    const int end = std::max(base, extent);
    const QString chosen = alt ? *alt : text.mid(start, end - start);
    const ResultMarkdown r =
        MarkdownFormat::convertToMarkdown(type, text, base, extent, chosen, link);
    // Where the formatter put the markup: the start, moved off a surrogate pair as it does.
    const bool split = start > 0 && start < length && text.at(start - 1).isHighSurrogate() &&
                       text.at(start).isLowSurrogate();
    const int at = split ? start - 1 : start;
    QTextCursor cursor(m_field->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(r.data);
    cursor.endEditBlock();
    int caret = at + r.insertedLength;
    const bool selection = base != extent;
    if (!selection)
        caret -= r.caretBack;
    cursor.setPosition(std::clamp(caret, 0, int(r.data.size())));
    m_field->setTextCursor(cursor);
    if (!selection)
        m_field->setFocus(Qt::OtherFocusReason);
}

void MarkDownToolView::showLinkAlert(MarkdownType type) {
    const QString text = m_field->toPlainText();
    const int length = int(text.size());
    const int base = std::clamp(m_lastBase, 0, length);
    const int extent = std::clamp(m_lastExtent, 0, length);
    const int start = std::min(base, extent);
    const QString selected = text.mid(start, std::max(base, extent) - start);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wi(10));
    QLineEdit* textField =
        EditorDialog::field(QStringLiteral("linkText"), Utils::txt(QStringLiteral("qsrnr")));
    textField->setText(selected);
    QLineEdit* addressField =
        EditorDialog::field(QStringLiteral("linkAddress"), Utils::txt(QStringLiteral("qsrlj")));
    column->addWidget(
        EditorDialog::labelledField(LabelTranslator::translate(QStringLiteral("Text")), textField));
    column->addWidget(EditorDialog::labelledField(
        LabelTranslator::translate(QStringLiteral("Link")), addressField));
    column->addSpacing(wi(6));
    PillButton* confirm = EditorDialog::confirmButton(QStringLiteral("linkConfirm"));
    column->addWidget(confirm);
    connect(textField, &QLineEdit::returnPressed, addressField,
            [addressField] { addressField->setFocus(Qt::OtherFocusReason); });

    if (m_dialog)
        m_dialog->close();
    m_dialog = EditorDialog::open(body, QStringLiteral("linkDialog"), 400);
    if (!m_dialog)
        return;
    QPointer<AlertOverlay> dialog = m_dialog;
    connect(confirm, &QAbstractButton::clicked, this,
            [this, dialog, type, textField, addressField] {
                const QString address = addressField->text();
                const QString words = textField->text();
                if (address.isEmpty() || words.isEmpty())
                    return;
                onTap(type, words, address);
                if (dialog)
                    dialog->close();
            });
    (selected.isEmpty() ? textField : addressField)->setFocus(Qt::OtherFocusReason);
}

void MarkDownToolView::setLoading(bool loading) {
    m_isLoading = loading;
    m_status->setStatus(loading ? StatusStack::Status::Loading : StatusStack::Status::Content);
}

void MarkDownToolView::getData(MarkdownType type) {
    setLoading(true);
    reqR2Info(this, [this, type](std::optional<RawResponseModel> reply) {
        setLoading(false);
        if (!reply || reply->status != 1) {
            Utils::showText(reply ? reply->msg : QString());
            return;
        }
        m_r2Info = reply->data.is_object() ? reply->data : Json::object();
        showVideoAlert(type);
    });
}

void MarkDownToolView::showVideoAlert(MarkdownType type) {
    m_videoDialogOpen = true;
    if (m_dialog)
        m_dialog->close();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wi(10));
    QString videoHint = Utils::txt(QStringLiteral("qxzbmbv"));
    videoHint.replace(QStringLiteral("100"), QStringLiteral("500"));
    QPointer<MarkDownToolView> self = this;
    const auto closeDialog = [self] {
        if (self && self->m_dialog)
            self->m_dialog->close();
    };
    column->addWidget(uploadRow(QStringLiteral("coverRow"), m_coverUrl,
                                Utils::txt(QStringLiteral("scfm")),
                                Utils::txt(QStringLiteral("sctp")), [self, closeDialog] {
                                    if (!self || !self->m_coverUrl.isEmpty())
                                        return;
                                    closeDialog();
                                    self->imagePickerAssets();
                                }));
    column->addWidget(uploadRow(QStringLiteral("videoRow"), m_videoUrl, videoHint,
                                Utils::txt(QStringLiteral("scsp")), [self, closeDialog] {
                                    if (!self || !self->m_videoUrl.isEmpty())
                                        return;
                                    closeDialog();
                                    self->imagePickerVideoAssets();
                                }));
    column->addSpacing(wi(6));
    PillButton* confirm = EditorDialog::confirmButton(QStringLiteral("videoConfirm"));
    column->addWidget(confirm);
    connect(confirm, &QAbstractButton::clicked, this, [this, type] {
        if (m_coverUrl.isEmpty() || m_videoUrl.isEmpty())
            return;
        onTap(type, m_coverUrl, m_videoUrl);
        m_videoDialogOpen = false;
        if (m_dialog)
            m_dialog->close();
    });
    m_dialog = EditorDialog::open(body, QStringLiteral("videoDialog"), 400, false);
    if (!m_dialog)
        return;
    // The close mark also ends the flow.
    if (auto* close = m_dialog->findChild<TapBox*>(QStringLiteral("dialogClose")))
        close->setOnTap([self] {
            if (!self)
                return;
            self->m_videoDialogOpen = false;
            if (self->m_dialog)
                self->m_dialog->close();
        });
}

void MarkDownToolView::endVideoFlow() {
    m_videoDialogOpen = false;
}

void MarkDownToolView::imagePickerAssets() {
    QPointer<MarkDownToolView> self = this;
    FilePicker::pick(this, FilePicker::Kind::Picture, [self](std::optional<PickedFile> file) {
        if (!self)
            return;
        if (!file) {
            if (self->m_videoDialogOpen)
                self->showVideoAlert(MarkdownType::video);
            return;
        }
        if (Utils::pngLimitSize(file->path)) {
            self->endVideoFlow();
            return;
        }
        self->uploadFileImg(*file);
    });
}

void MarkDownToolView::uploadFailed(const std::optional<Json>& reply) {
    const QString msg = textOf(reply, "msg");
    Utils::showText(msg.isEmpty() ? QStringLiteral("failed") : msg);
    endVideoFlow();
}

void MarkDownToolView::uploadFileImg(const PickedFile& file) {
    // The overlay belongs to the upload: it closes when the reply comes, whoever is left.
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("scz")));
    QPointer<MarkDownToolView> self = this;
    NetworkHttp::xfileUploadImage(file, busy, [busy, self, file](std::optional<Json> reply) {
        busy->finish();
        if (!self)
            return;
        if (!codeIs(reply, 1)) {
            self->uploadFailed(reply);
            return;
        }
        const QString address = AppGlobal::imgBase + textOf(reply, "msg");
        self->m_coverUrl = address;
        if (self->m_videoDialogOpen)
            self->showVideoAlert(MarkdownType::video);
        else
            self->onTap(MarkdownType::image, file.name, address);
    });
}

void MarkDownToolView::imagePickerVideoAssets() {
    QPointer<MarkDownToolView> self = this;
    FilePicker::pick(this, FilePicker::Kind::Video, [self](std::optional<PickedFile> file) {
        if (!self)
            return;
        if (!file) {
            if (self->m_videoDialogOpen)
                self->showVideoAlert(MarkdownType::video);
            return;
        }
        if (Utils::videoLimitSize(file->path, 500)) {
            self->endVideoFlow();
            return;
        }
        if (!acceptedVideoName(file->name)) {
            Utils::showText(Utils::txt(QStringLiteral("qxzmpf")));
            self->endVideoFlow();
            return;
        }
        self->uploadVideo(*file);
    });
}

void MarkDownToolView::uploadVideo(const PickedFile& file) {
    const auto text = [this](const char* key) {
        const auto it = m_r2Info.find(key);
        return it != m_r2Info.end() && it->is_string()
                   ? QString::fromStdString(it->get<std::string>())
                   : QString();
    };
    const QString uploadUrl = text("uploadUrl");
    const QString publicUrl = text("publicUrl");
    const bool presigned = !uploadUrl.isEmpty();
    QPointer<MarkDownToolView> self = this;
    auto* toast = new XFileProgressToast(
        file, uploadUrl, text("UploadName"),
        [self, presigned, publicUrl](const Json& result) {
            Utils::closeAllLoading();
            const std::optional<Json> reply =
                result.is_object() ? std::optional<Json>(result) : std::nullopt;
            bool ok = false;
            QString address;
            if (presigned) {
                // Any 2xx answer of the store is a success.
                const auto code = reply ? reply->find("code") : Json::const_iterator();
                ok = reply && code != reply->end() && code->is_number_integer() &&
                     code->get<long long>() >= 200 && code->get<long long>() < 300;
                address = publicUrl;
            } else {
                ok = codeIs(reply, 1);
                address = textOf(reply, "msg");
            }
            if (!self)
                return;
            if (!ok) {
                self->uploadFailed(reply);
                return;
            }
            self->m_videoUrl = address;
            if (self->m_videoDialogOpen)
                self->showVideoAlert(MarkdownType::video);
        },
        [self] {
            // Without an answer the overlay would stand for good: the cancel bar always frees
            // the window and ends the flow.
            Utils::closeAllLoading();
            if (self)
                self->endVideoFlow();
        });
    QColor backdrop(Qt::black);
    backdrop.setAlphaF(0.7);
    OverlayLayer::instance().showLoading(toast, backdrop);
}
