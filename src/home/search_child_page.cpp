/*
 * Fills one search tab with a paged list of articles or posts for a fixed word. The same flag
 * picks both the request and the delegate that draws the rows. Activation raises a second flag and
 * starts the load; the loader uses that flag up, so later requests run without the busy overlay.
 */
#include "home/search_child_page.h"

#include "api/community_api.h"
#include "api/contents_api.h"
#include "cards/utils_cards.h"
#include "lists/list_reply.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "overlays/toasts.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "util/utils_hooks.h"

#include <QLayout>

namespace {

// The post card draws no space of its own under it; the search results keep 10 units between
// posts, as between articles.
class SpacedPostDelegate : public ContentCardDelegate {
public:
    explicit SpacedPostDelegate(QListView* view) : ContentCardDelegate(Kind::Post, view) {}

    // Adds the gap to the row height: a card of 200 pixels with a gap of 10 takes a row of 210.
    int cardHeight(const Json& item, int width) const override {
        return ContentCardDelegate::cardHeight(item, width) + DesktopExtension::wi(10);
    }
};

} // namespace

SearchChildPage::SearchChildPage(const QString& word, bool articles, QWidget* parent)
    : LazyPage({}, parent), m_word(word), m_articles(articles) {
    m_list = new PagedList(
        [this](int page, QObject* context, std::function<void(PagedList::Page)> done) {
            BusyView busy;
            // Reads and clears the flag in one step. Without the overlay, busy stays in its
            // default state and the reply handler still calls close() on it.
            if (std::exchange(m_withOverlay, false))
                busy = Utils::startGif(Utils::txt(QStringLiteral("jzz")));
            auto answer = [busy, done = std::move(done)](std::optional<RawResponseModel> reply) {
                busy.close();
                if (!reply || reply->status != 1) {
                    const QString msg = reply ? reply->msg : QString();
                    Utils::hooks().showText(msg);
                }
                // The reply's "last_ix" is not used: every request sends "0".
                done(listPageOf(std::move(reply), {.accept = [](const RawResponseModel& r) {
                                    // Only status 1 is accepted. done is called for failed replies
                                    // too, so the list learns the outcome of each answered
                                    // request.
                                    return r.status == 1;
                                }}));
            };
            if (m_articles)
                reqSearchList(m_word, page, context, std::move(answer));
            else
                reqSearchPosts(m_word, page, context, std::move(answer));
        },
        this);
    m_listWidget = new PagedListWidget(m_list,
                                       [this](RefreshListView* view) {
                                           ContentCardDelegate* delegate =
                                               m_articles
                                                   ? Utils::newsModuleUI(view, {.bottom = 10})
                                                   : new SpacedPostDelegate(view);
                                           return delegate;
                                       },
                                       {});
    layout()->addWidget(m_listWidget);
    // A tab whose first page is on its way is blank: the page's busy overlay says it is coming.
    const auto blankWhileLoading = [this] { m_listWidget->setVisible(!m_list->isLoading()); };
    connect(m_list, &PagedList::changed, this, blankWhileLoading);
    // Run once by hand, because the signal reports only later changes.
    blankWhileLoading();
}

void SearchChildPage::onActivate() {
    // An empty word asks for nothing.
    if (m_word.isEmpty())
        return;
    // Must be set before load, since the loader reads it when it makes the request.
    m_withOverlay = true;
    m_list->load();
}
