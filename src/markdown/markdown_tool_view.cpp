/*
 * Edits a markdown text that lives in the host's document. Signals of the field keep the last
 * anchor and caret in remember, and a command that succeeds ends in onTap, which rewrites the
 * document around those offsets. Link words come from a dialog, while pictures and videos pass
 * through a picker and an upload whose replies arrive later. The video flow is a loop:
 * showVideoAlert is rebuilt from m_coverUrl and m_videoUrl after a pick, and m_videoDialogOpen
 * tells the shared picture code whether a result is a cover or a picture to insert.
 */
#include "markdown/markdown_tool_view.h"

#include "api/home_api.h"
#include "cards/card_fields.h"
#include "global/app_global.h"
#include "inputs/file_picker.h"
#include "inputs/xfile_progress_toast.h"
#include "markdown/markdown_body_field.h"
#include "markdown/markdown_dialogs.h"
#include "markdown/markdown_tool_row.h"
#include "markdown/upload_reply.h"
#include "overlays/alert_overlay.h"
#include "overlays/busy_request.h"
#include "overlays/overlay_layer.h"
#include "overlays/status_stack.h"
#include "overlays/toasts.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_platform.h"
#include "widgets/rounded_box.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

using DesktopExtension::w;

MarkDownToolView::MarkDownToolView(std::function<void(const QString&)> onChanged,
                                   const QString& initialText, QTextDocument* controller,
                                   const QString& hint, const TextStyle& style, QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)), m_controller(controller) {
    m_status = new StatusStack(this, {.loadingText = Utils::txt(QStringLiteral("jzz"))});

    auto* box = new RoundedBox(Qt::white, RoundedBox::Corners::all(0));
    box->setObjectName(QStringLiteral("markdownBox"));
    // The floor of 1.0 keeps the border visible when the window scale makes one unit smaller than
    // a pixel.
    box->setBorder(QColor::fromRgba(StyleTheme::gray224Color), std::max(1.0, w(1)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new MarkdownToolRow([this](MarkdownType type) { command(type); });
    row->setObjectName(QStringLiteral("markdownTools"));
    column->addWidget(row);
    // The field edits the host's own document, not a copy, so text the host puts there shows at
    // once; the destructor has to undo this sharing.
    m_field = new MarkdownBodyField(m_controller, initialText, hint, style);
    column->addWidget(m_field, 1);
    column->addStretch(0);

    m_status->setContent(box);
    m_status->view(StatusStack::Status::Loading)->setObjectName(QStringLiteral("markdownLoading"));

    // Connected after the field is built, so the initial text is not reported back to the host.
    // The three signals overlap: one typed letter changes both text and caret, so onChanged may
    // run more than once for it and should be cheap to repeat.
    connect(m_field, &QPlainTextEdit::textChanged, this, &MarkDownToolView::remember);
    connect(m_field, &QPlainTextEdit::cursorPositionChanged, this, &MarkDownToolView::remember);
    connect(m_field, &QPlainTextEdit::selectionChanged, this, &MarkDownToolView::remember);
}

MarkDownToolView::~MarkDownToolView() {
    // An open dialog holds callbacks into this view, so it is closed before the view goes.
    if (m_dialog)
        m_dialog->close();
    // The host's text stays with the host: the field lets go of it before it goes.
    if (m_controller) {
        // Cut off first, or a signal raised by the swap below would run remember and hand the host
        // the empty text of the replacement.
        disconnect(m_field, nullptr, this, nullptr);
        auto* own = new QTextDocument(m_field);
        // QPlainTextEdit refuses a document whose layout is not a QPlainTextDocumentLayout;
        // without this line the field would stay on the host's document.
        own->setDocumentLayout(new QPlainTextDocumentLayout(own));
        m_field->setDocument(own);
    }
}

QString MarkDownToolView::buttonName(MarkdownType type) {
    return MarkdownToolRow::buttonName(type);
}

// Link, image and video need more input before there is anything to insert, so they start a
// dialog, a picker or a request. The other types go straight to onTap with the selected text.
void MarkDownToolView::command(MarkdownType type) {
    switch (type) {
    case MarkdownType::link:
        showLinkAlert(type);
        break;
    case MarkdownType::image:
        imagePickerAssets();
        break;
    case MarkdownType::video:
        // A new video flow starts from nothing, whatever an earlier one left.
        m_coverUrl.clear();
        m_videoUrl.clear();
        getData(type);
        break;
    default:
        onTap(type);
        break;
    }
}

// Judges by the text after the last dot, without case: "clip.MP4" gives "mp4" and passes,
// "clip.mp4.txt" gives "txt" and fails, and a name without a dot fails.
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
        // The anchor may lie after the caret: a selection dragged from 8 back to 3 is kept as base
        // 8 and extent 3, and users of the pair sort it themselves.
        m_lastBase = cursor.anchor();
        m_lastExtent = cursor.position();
    }
    if (m_onChanged)
        m_onChanged(m_field->toPlainText());
}

// Builds the new text with MarkdownFormat and replaces the whole document with it, then places the
// caret. The offsets are copied to locals first because the edit itself fires remember, which
// overwrites m_lastBase and m_lastExtent.
void MarkDownToolView::onTap(MarkdownType type, const std::optional<QString>& alt,
                             const std::optional<QString>& link) {
    const QString text = m_field->toPlainText();
    const int length = int(text.size());
    // Offsets kept from before the host replaced the text are brought back into it.
    const int base = std::clamp(m_lastBase, 0, length);
    const int extent = std::clamp(m_lastExtent, 0, length);
    const int start = std::min(base, extent);
    const int end = std::max(base, extent);
    // An alt that is given wins even when it is empty; only a missing one falls back to the
    // selection.
    const QString chosen = alt ? *alt : text.mid(start, end - start);
    const ResultMarkdown r =
        MarkdownFormat::convertToMarkdown(type, text, base, extent, chosen, link);
    // Where the formatter put the markup: the start, moved off a surrogate pair as it does.
    const bool split = start > 0 && start < length && text.at(start - 1).isHighSurrogate() &&
                       text.at(start).isLowSurrogate();
    // With an emoji at offsets 2 and 3 and a start of 3, the start falls between its halves, so
    // the markup went in at 2 and the caret is counted from there.
    const int at = split ? start - 1 : start;
    QTextCursor cursor(m_field->document());
    // The edit block makes removal and insertion one undo step. Replacing through a cursor also
    // keeps the undo history, which setPlainText would drop.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(r.data);
    cursor.endEditBlock();
    // With a selection the caret lands behind the inserted markup. Without one it steps back by
    // caretBack, to where the user goes on typing: at 6 with insertedLength 4 and caretBack 2, the
    // caret is 6 + 4 - 2 = 8.
    int caret = at + r.insertedLength;
    const bool selection = base != extent;
    if (!selection)
        caret -= r.caretBack;
    cursor.setPosition(std::clamp(caret, 0, int(r.data.size())));
    m_field->setTextCursor(cursor);
    if (!selection)
        m_field->setFocus(Qt::OtherFocusReason);
}

// The dialog is only prefilled from the selection. On confirmation onTap reads the remembered
// offsets again, so the link replaces what is selected at that moment.
void MarkDownToolView::showLinkAlert(MarkdownType type) {
    const QString text = m_field->toPlainText();
    const int length = int(text.size());
    const int base = std::clamp(m_lastBase, 0, length);
    const int extent = std::clamp(m_lastExtent, 0, length);
    const int start = std::min(base, extent);
    const QString selected = text.mid(start, std::max(base, extent) - start);
    if (m_dialog)
        m_dialog->close();
    m_dialog = MarkdownDialogs::link(this, selected,
                                     [this, type](const QString& words, const QString& address) {
                                         onTap(type, words, address);
                                     });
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
        // Kept for uploadVideo, which may run much later. Data that is not an object becomes an
        // empty one, so the fields are looked up in an object in either case.
        m_r2Info = reply->data.is_object() ? reply->data : Json::object();
        showVideoAlert(type);
    });
}

// Runs again after each finished or cancelled pick, replacing the old dialog by one that shows the
// addresses gathered so far.
void MarkDownToolView::showVideoAlert(MarkdownType type) {
    m_videoDialogOpen = true;
    if (m_dialog)
        m_dialog->close();
    QPointer<MarkDownToolView> self = this;
    // Leaves m_videoDialogOpen alone: the flag has to stay set while a picker or an upload runs,
    // since their callbacks use it to find the way back to this dialog.
    const auto closeDialog = [self] {
        if (self && self->m_dialog)
            self->m_dialog->close();
    };
    MarkdownDialogs::VideoRows rows;
    rows.cover = m_coverUrl;
    rows.video = m_videoUrl;
    // A picker runs without the dialog; the dialog comes back when it is done.
    rows.pickCover = [self, closeDialog] {
        if (!self || !self->m_coverUrl.isEmpty())
            return;
        closeDialog();
        self->imagePickerAssets();
    };
    rows.pickVideo = [self, closeDialog] {
        if (!self || !self->m_videoUrl.isEmpty())
            return;
        closeDialog();
        self->imagePickerVideoAssets();
    };
    // Both addresses are needed, and an incomplete dialog simply stays open. The cover travels as
    // onTap's alt and the video as its link.
    rows.confirm = [self, type] {
        if (!self || self->m_coverUrl.isEmpty() || self->m_videoUrl.isEmpty())
            return;
        self->onTap(type, self->m_coverUrl, self->m_videoUrl);
        self->m_videoDialogOpen = false;
        if (self->m_dialog)
            self->m_dialog->close();
    };
    rows.close = [self] {
        if (!self)
            return;
        self->m_videoDialogOpen = false;
        if (self->m_dialog)
            self->m_dialog->close();
    };
    m_dialog = MarkdownDialogs::video(this, std::move(rows));
}

// Clears only the flag. The addresses may stay, as command empties them before the next video
// flow.
void MarkDownToolView::endVideoFlow() {
    m_videoDialogOpen = false;
}

// Serves the image button and the cover row alike. A cancelled pick returns to the video dialog if
// its flow is running, while a picture stopped by the size check ends that flow.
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
    Utils::showText(UploadReply::failureText(reply));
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
        if (!UploadReply::hasCode(reply, 1)) {
            self->uploadFailed(reply);
            return;
        }
        const QString address = AppGlobal::imgBase + UploadReply::message(reply);
        // Also set for a plain picture, which does no harm because command clears it when a video
        // flow starts.
        self->m_coverUrl = address;
        // The flag is read when the reply comes, not when the upload starts, so the state of the
        // flow at that moment decides between cover and insertion.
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
        // Checked before uploading, so a refused name costs no transfer; it ends the flow instead
        // of returning to the dialog.
        if (!acceptedVideoName(file->name)) {
            Utils::showText(Utils::txt(QStringLiteral("qxzmpf")));
            self->endVideoFlow();
            return;
        }
        self->uploadVideo(*file);
    });
}

// Has two ways to finish, chosen by whether m_r2Info holds an uploadUrl. With one, a store status
// such as 204 is a success and the address is the publicUrl known beforehand. Without one, only
// code 1 counts and the address is the reply's message.
void MarkDownToolView::uploadVideo(const PickedFile& file) {
    const auto text = [this](const char* key) { return CardFields::string(m_r2Info, key); };
    const QString uploadUrl = text("uploadUrl");
    const QString publicUrl = text("publicUrl");
    const bool presigned = !uploadUrl.isEmpty();
    QPointer<MarkDownToolView> self = this;
    // The overlay that holds the progress closes itself, and no other.
    auto busy = std::make_shared<BusyView>();
    auto* toast = new XFileProgressToast(
        file, uploadUrl, text("UploadName"),
        [self, presigned, publicUrl, busy](const Json& result) {
            // Closed before the check of self, so the overlay also goes when the view is already
            // gone.
            busy->close();
            // A result that is not an object counts as no reply, which fails both success tests
            // and gives the general failure text.
            const std::optional<Json> reply =
                result.is_object() ? std::optional<Json>(result) : std::nullopt;
            bool ok = false;
            QString address;
            if (presigned) {
                // Any 2xx answer of the store is a success.
                ok = UploadReply::isStoreSuccess(reply);
                address = publicUrl;
            } else {
                ok = UploadReply::hasCode(reply, 1);
                address = UploadReply::message(reply);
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
        [self, busy] {
            // Without an answer the overlay would stand for good: the cancel bar always frees
            // the window and ends the flow.
            busy->close();
            if (self)
                self->endVideoFlow();
        });
    *busy = BusyView(
        OverlayLayer::instance().showLoading(toast, QColor::fromRgba(StyleTheme::shade179Color)));
}
