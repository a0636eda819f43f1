/*
 * Uploads one picked video when the widget is first shown and turns the bytes sent into a
 * percentage label. A non-empty upload address takes the pre-signed route; an empty one builds a
 * signed multipart form. Both routes share one cancel token and one progress callback, and their
 * replies meet in finish, which lets a single result through. The cancel bar and the destructor
 * stop a running transfer through that token.
 */
#include "inputs/xfile_progress_toast.h"

#include "build_settings.h"
#include "global/app_global.h"
#include "net/cancel_token.h"
#include "net/http_client.h"
#include "net/upload_form.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/rounded_box.h"
#include "widgets/spinner.h"
#include "widgets/tap_box.h"

#include <QDateTime>
#include <QFile>
#include <QHttpMultiPart>
#include <QLabel>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// The video upload server's form, as the service client sends it, with a token that can abort
// the transfer.
void uploadVideoForm(const PickedFile& file, CancelToken* token, NetworkHttp::Progress progress,
                     QObject* context, NetworkHttp::JsonCallback done) {
    const QString endpoint = AppGlobal::mp4UploadUrl;
    auto* bytes = new QFile(file.path);
    // Without an endpoint or a readable file the callback still gets nullopt, but queued, so the
    // answer never arrives before this function has returned. No form has taken the file yet, so
    // it is deleted here.
    if (endpoint.isEmpty() || !bytes->open(QIODevice::ReadOnly)) {
        delete bytes;
        QMetaObject::invokeMethod(
            context, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // The clock is read once: the signature is computed from the same time text that the form
    // carries, and two readings could differ.
    const QString m = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString sign = UploadForm::videoSign(m, UploadForm::uploadKey(AppGlobal::uploadMp4Key));
    QHttpMultiPart* form =
        UploadForm::videoForm(m, QString::fromLatin1(BuildSettings::videoUploadId), sign, bytes);
    HttpClient::Request request;
    request.verb = "POST";
    request.url = QUrl(endpoint);
    request.headers = {{"Content-Type", UploadForm::contentType(form)}};
    request.form = form;
    request.onSendProgress = std::move(progress);
    request.cancelToken = token;
    NetworkHttp::sendUploadForm(std::move(request), context, std::move(done));
}

} // namespace

XFileProgressToast::XFileProgressToast(const PickedFile& file, const QString& uploadUrl,
                                       const QString& uploadName, ResultAction onResult,
                                       std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), m_file(file), m_uploadUrl(uploadUrl), m_uploadName(uploadName),
      m_onResult(std::move(onResult)), m_cancel(std::move(cancel)), m_token(new CancelToken(this)),
      m_label(new QLabel(Utils::txt(QStringLiteral("scz")))),
      m_cancelBar(new TapBox([this] { tapCancel(); })) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* box = new QWidget(this);
    box->setFixedSize(wi(110), wi(110));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(15, 15, 15, 15);
    inner->setSpacing(0);
    inner->addStretch(1);
    inner->addWidget(new Spinner(QColor::fromRgba(StyleTheme::red246Color), w(30), 2), 0,
                     Qt::AlignHCenter);
    inner->addSpacing(wi(12));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    TextStyle labelStyle;
    labelStyle.fontSize = 12;
    labelStyle.color = QColor::fromRgba(StyleTheme::red246Color);
    labelStyle.applyTo(m_label);
    inner->addWidget(m_label, 0, Qt::AlignHCenter);
    inner->addStretch(1);
    column->addWidget(box, 0, Qt::AlignHCenter);
    column->addSpacing(wi(20));

    QColor barColor = QColor::fromRgba(StyleTheme::gray244Color);
    barColor.setAlphaF(0.8);
    auto* bar = new RoundedBox(barColor, RoundedBox::Corners::all(w(3)), m_cancelBar);
    // The visible bar lets mouse events through to m_cancelBar beneath it, which holds the tap
    // action.
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* barText = new QLabel(Utils::txt(QStringLiteral("qxsc")), bar);
    barText->setTextFormat(Qt::PlainText);
    barText->setAlignment(Qt::AlignCenter);
    TextStyle barStyle;
    barStyle.fontSize = 12;
    barStyle.color = QColor::fromRgba(StyleTheme::black31Color);
    barStyle.applyTo(barText);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(wi(10), 0, wi(10), 0);
    barLayout->addWidget(barText);
    auto* barHolder = new QHBoxLayout(m_cancelBar);
    barHolder->setContentsMargins(0, 0, 0, 0);
    barHolder->addWidget(bar);
    m_cancelBar->setFixedHeight(wi(30));
    column->addWidget(m_cancelBar, 0, Qt::AlignHCenter);
}

// m_token is a child object, so it still exists while this body runs. After a tap during a
// multipart upload m_finished stays false, so the token is cancelled a second time here.
XFileProgressToast::~XFileProgressToast() {
    if (m_started && !m_finished)
        m_token->cancel();
}

QString XFileProgressToast::label() const {
    return m_label->text();
}

QString XFileProgressToast::progressLabel(qint64 sent, qint64 total) {
    // Integer division drops the fraction: 2 of 3 bytes gives 66. A total of zero or less shows 0
    // instead of being divided by.
    const qint64 percent = total > 0 ? sent * 100 / total : 0;
    return Utils::txt(QStringLiteral("scz")) + QLatin1Char(' ') + QString::number(percent) +
           QLatin1Char('%');
}

void XFileProgressToast::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A hidden widget can be shown again; m_started keeps that from uploading the file twice.
    if (!m_started)
        start();
}

void XFileProgressToast::start() {
    m_started = true;
    // A progress report may arrive after the widget is gone; the guarded pointer turns it into a
    // no-op.
    QPointer<XFileProgressToast> self = this;
    auto progress = [self](qint64 sent, qint64 total) {
        if (self)
            self->onProgress(sent, total);
    };
    if (!m_uploadUrl.isEmpty()) {
        NetworkHttp::r2fileUploadMp4(m_uploadUrl, m_uploadName, m_token, m_file, progress, this,
                                     [this](std::optional<int> status) {
                                         // This route has no m_cancelled check, so a status
                                         // delivered after a tap still reaches finish; a missing
                                         // one becomes a null code.
                                         finish(Json{{"code", status ? Json(*status) : Json()}});
                                     });
        return;
    }
    uploadVideoForm(m_file, m_token, progress, this, [this](std::optional<Json> reply) {
        // Once cancelled, whatever still comes back belongs to nobody.
        if (m_cancelled)
            return;
        finish(reply ? *reply : Json());
    });
}

void XFileProgressToast::onProgress(qint64 sent, qint64 total) {
    if (total <= 0 || m_finished)
        return;
    const QString text = progressLabel(sent, total);
    // Reports within one percent give the same text (500 and 509 of 1000 are both 50), so the
    // signal goes out only on a change.
    if (text == m_label->text())
        return;
    m_label->setText(text);
    emit labelChanged(text);
}

void XFileProgressToast::finish(const Json& result) {
    if (m_finished)
        return;
    m_finished = true;
    // The action may destroy this widget, so a local copy is called and no member is touched
    // afterwards. m_finished is already set, which keeps the destructor from cancelling a
    // completed upload.
    const ResultAction action = m_onResult;
    if (action)
        action(result);
}

void XFileProgressToast::tapCancel() {
    // Set before cancelling, so that a reply delivered from within cancel() is already ignored on
    // the multipart route.
    m_cancelled = true;
    m_token->cancel();
    const auto cancel = m_cancel;
    if (cancel)
        cancel();
}
