#include "home/home_label_page.h"

#include "api/contents_api.h"
#include "cards/utils_cards.h"
#include "lists/list_reply.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "shell/right_module_ui.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QHBoxLayout>

using DesktopExtension::wi;

HomeLabelPage::HomeLabelPage(const QString& tagId, const QString& encodedName, QWidget* parent)
    : BaseWidget(parent), m_tagId(tagId), m_encodedName(encodedName) {}

QString HomeLabelPage::decodeName(const QString& encoded) {
    // A "%" that starts no valid escape stays as it is, and bytes that are not UTF-8 become
    // replacement characters: a name never fails to decode.
    const QByteArray in = encoded.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    const auto hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size() && hex(in[i + 1]) && hex(in[i + 2])) {
            out.append(char(QByteArray(in.constData() + i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            out.append(in[i]);
        }
    }
    return QString::fromUtf8(out);
}

BaseWidgetState* HomeLabelPage::cState() {
    return new HomeLabelPageState;
}

void HomeLabelPageState::onCreate() {
    auto* page = this->page<HomeLabelPage>();
    setAppTitle({HomeLabelPage::decodeName(page->encodedName())});
    // The tag id is sent as the text it came as.
    const Json mid = page->tagId().toStdString();
    m_list = new PagedList(
        [mid](int n, QObject* context, std::function<void(PagedList::Page)> done) {
            reqLabelContent(mid, n, context,
                            [done = std::move(done)](std::optional<RawResponseModel> reply) {
                                done(listPageOf(std::move(reply)));
                            });
        },
        this);
    connect(m_list, &PagedList::changed, this, &HomeLabelPageState::render);
    statusStack()->setRetry([this] { m_list->retry(); });
    m_list->load();
}

QWidget* HomeLabelPageState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* area = new QWidget;
    auto* areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(wi(13), wi(10), wi(13), wi(10));
    // The list and the column are made once and kept at a new scale: they hold the rows and
    // the contacts the server sent.
    if (!m_listWidget) {
        PagedListWidget::Options white;
        white.background = QColor::fromRgba(StyleTheme::whiteColor);
        m_listWidget = new PagedListWidget(
            m_list,
            [](RefreshListView* view) {
                ContentCardDelegate* delegate = Utils::newsModuleUI(view);
                return delegate;
            },
            white);
        m_column = new RightModuleUI(Qt::white, false);
    }
    areaLayout->addWidget(m_listWidget);
    row->addWidget(area, 1);
    row->addWidget(m_column);
    return body;
}

HomeLabelPageState::Shown HomeLabelPageState::shown() const {
    switch (status()) {
    case Status::Loading:
        return Shown::Loading;
    case Status::Error:
        return Shown::Error;
    default:
        return Shown::Row;
    }
}

QWidget* HomeLabelPageState::current() const {
    return statusStack()->current();
}

void HomeLabelPageState::render() {
    // The loading and error views stand in for the whole body, the column included; a failed
    // later page keeps the rows, and asks for the same page again.
    if (m_list->isLoading())
        setStatus(Status::Loading);
    else if (m_list->hasNetError() && m_list->model()->size() == 0)
        setStatus(Status::Error);
    else
        setStatus(Status::Content);
}
