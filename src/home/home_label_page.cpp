/*
 * Fetches the articles of one tag page by page and shows them beside a side column. `onCreate`
 * sets the title and makes the list, whose fetch function turns each reply into a page through
 * `listPageOf`. `pageBody` then stacks a loading view, an error view and the list row, so it needs
 * the list to exist already. From there the list's `changed` signal drives `showState`, which
 * picks the view to show.
 */
#include "home/home_label_page.h"

#include "api/contents_api.h"
#include "cards/utils_cards.h"
#include "lists/list_reply.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "overlays/load_status.h"
#include "shell/right_module_ui.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QHBoxLayout>
#include <QStackedLayout>

using DesktopExtension::wi;

HomeLabelPage::HomeLabelPage(const QString& tagId, const QString& encodedName, QWidget* parent)
    : BaseWidget(parent), m_tagId(tagId), m_encodedName(encodedName) {}

// Unescapes byte by byte, so "a%2Fb%zz" gives "a/b%zz"; a "+" stays a plus sign.
QString HomeLabelPage::decodeName(const QString& encoded) {
    // A "%" that starts no valid escape stays as it is, and bytes that are not UTF-8 become
    // replacement characters: a name never fails to decode.
    const QByteArray in = encoded.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    // Checked by hand because `toInt` also accepts a sign: without this, "%+5" would be read as
    // the number 5.
    const auto hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Both digits must lie inside the input: in "100%" the sign is at 3 and 3 + 2 is not below
        // 4, so it is copied as it is.
        if (in[i] == '%' && i + 2 < in.size() && hex(in[i + 1]) && hex(in[i + 2])) {
            out.append(char(QByteArray(in.constData() + i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            out.append(in[i]);
        }
    }
    // Read as UTF-8 only once all bytes are joined, since one character may span several escapes:
    // "%C3%A9" is a single "é".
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
    // Connected before `load`, so that no change the first request signals is missed.
    connect(m_list, &PagedList::changed, this, &HomeLabelPageState::showState);
    m_list->load();
}

QWidget* HomeLabelPageState::pageBody() {
    if (m_body)
        return m_body;
    m_body = new QWidget;
    m_stack = new QStackedLayout(m_body);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_loading = LoadStatus::showLoading(true);
    m_error = LoadStatus::netErrorWork([this] { m_list->retry(); });

    m_row = new QWidget;
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* area = new QWidget;
    auto* areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(wi(13), wi(10), wi(13), wi(10));
    PagedListWidget::Options white;
    white.background = QColor::fromRgba(StyleTheme::whiteColor);
    m_listWidget = new PagedListWidget(
        m_list,
        [](RefreshListView* view) {
            ContentCardDelegate* delegate = Utils::newsModuleUI(view);
            return delegate;
        },
        white);
    areaLayout->addWidget(m_listWidget);
    row->addWidget(area, 1);
    m_column = new RightModuleUI(Qt::white, false);
    row->addWidget(m_column);

    // The loading view goes in first: a stacked layout makes its first widget the current one.
    for (QWidget* w : {m_loading.data(), m_error.data(), m_row.data()})
        m_stack->addWidget(w);
    showState();
    return m_body;
}

// Answers from the view on top of the stack, not from the list, and counts a body not yet built as
// loading.
HomeLabelPageState::Shown HomeLabelPageState::shown() const {
    if (!m_stack || m_stack->currentWidget() == m_loading)
        return Shown::Loading;
    if (m_stack->currentWidget() == m_error)
        return Shown::Error;
    return Shown::Row;
}

QWidget* HomeLabelPageState::current() const {
    return m_stack ? m_stack->currentWidget() : nullptr;
}

// Signals that come before `pageBody` has built the stack are dropped here; the call at the end of
// `pageBody` catches up with the state the list has reached by then.
void HomeLabelPageState::showState() {
    if (!m_stack)
        return;
    // The loading and error views stand in for the whole body, the column included; a failed
    // later page keeps the rows, and asks for the same page again.
    if (m_list->isLoading())
        m_stack->setCurrentWidget(m_loading);
    else if (m_list->hasNetError() && m_list->model()->size() == 0)
        m_stack->setCurrentWidget(m_error);
    else
        m_stack->setCurrentWidget(m_row);
}
