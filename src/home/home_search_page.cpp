/*
 * Runs a search page that switches between a start view and the result tabs of one word. Creating
 * the state reads the stored history and asks for the hot lists; until that reply the field is
 * disabled and no search starts. The button, Enter and the words of the start view all end in
 * searchInfo(), which records the word, sends the request and makes new tabs. What is visible
 * follows from m_loading, m_searched and m_results, and showState() applies it, so it has to run
 * after they change.
 */
#include "home/home_search_page.h"

#include "api/contents_api.h"
#include "global/app_global.h"
#include "home/search_child_page.h"
#include "home/search_start_body.h"
#include "lists/pageviewmixin.h"
#include "overlays/local_png.h"
#include "overlays/status_stack.h"
#include "overlays/toasts.h"
#include "shell/gen_custom_nav.h"
#include "shell/right_module_ui.h"
#include "store/box_keys.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"
#include "util/utils_hooks.h"
#include "util/utils_platform.h"
#include "widgets/pill_button.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

using DesktopExtension::wi;

namespace {

// A missing key, a value of another type or data that is no object gives an empty array, so the
// lists kept from a reply are arrays whatever the server sent.
Json listOf(const Json& data, const char* key) {
    if (!data.is_object())
        return Json::array();
    const auto it = data.find(key);
    return it != data.end() && it->is_array() ? *it : Json::array();
}

} // namespace

HomeSearchPage::HomeSearchPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* HomeSearchPage::cState() {
    return new HomeSearchPageState;
}

// The list holds guarded pointers, so the result can also be null for a tab that has been deleted.
SearchChildPage* HomeSearchPageState::resultTab(int index) const {
    if (index < 0 || index >= m_tabs.size())
        return nullptr;
    return m_tabs.at(index);
}

// A mid of 7 with the name "a/b" gives "/homelabelpage/7/a%2Fb".
QString HomeSearchPageState::labelRoute(const Json& tag) {
    // Encoded as one argument: a "/" or "%" in the name stays part of it.
    return QStringLiteral("/homelabelpage/") + Utils::jsonText(tag, "mid") + QStringLiteral("/") +
           QString::fromLatin1(QUrl::toPercentEncoding(Utils::jsonText(tag, "name")));
}

// With nothing stored the history starts empty; without a settings box it lives only as long as
// this state.
void HomeSearchPageState::onCreate() {
    if (AppGlobal::settingsBox)
        m_history = BoxKeys::searchRecord.read(*AppGlobal::settingsBox).value_or(QStringList());
    getHotsData();
}

void HomeSearchPageState::onDestroy() {
    dropResults();
}

// A failed reply ends the loading state too, so the user can still search. The reply may come
// before or after the body is built: a field that exists is enabled here, and one made later reads
// m_loading for itself.
void HomeSearchPageState::getHotsData() {
    reqPopularSearch(this, [this](std::optional<RawResponseModel> reply) {
        if (reply && reply->status == 1) {
            m_hotList = listOf(reply->data, "toplist");
            m_banner = listOf(reply->data, "banner");
            m_hotTags = listOf(reply->data, "hot_tags");
        }
        // A failure leaves the three lists empty and says nothing.
        m_loading = false;
        if (m_field)
            m_field->setEnabled(true);
        rebuildStart();
        showState();
    });
}

QWidget* HomeSearchPageState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* searchColumn = new QWidget;
    auto* column = new QVBoxLayout(searchColumn);
    column->setContentsMargins(0, wi(10), 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget;
    bar->setFixedHeight(wi(44));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(wi(13), 0, wi(13), 0);
    barRow->setSpacing(wi(10));
    auto* back = new TapBox([this] { finish(); });
    back->setObjectName(QStringLiteral("searchBack"));
    back->setCursor(Qt::PointingHandCursor);
    auto* backRow = new QHBoxLayout(back);
    backRow->setContentsMargins(0, 0, 0, 0);
    backRow->addWidget(new LocalPNG(QStringLiteral("ov_nav_back"), wi(20), wi(20)));
    barRow->addWidget(back);

    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("searchBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setFixedHeight(wi(34));
    box->setStyleSheet(QStringLiteral("#searchBox{background:%1;border-radius:%2px;}")
                           .arg(QColor::fromRgba(StyleTheme::gray242Color).name())
                           .arg(wi(17)));
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(wi(12), 0, wi(10), 0);
    boxRow->setSpacing(wi(6));
    boxRow->addWidget(new LocalPNG(QStringLiteral("ov_label_search"), wi(16), wi(16)));
    // The field is made once and kept at a new scale, with what the user typed.
    if (!m_field) {
        m_field = new QLineEdit;
        m_field->setObjectName(QStringLiteral("searchField"));
        m_field->setPlaceholderText(Utils::txt(QStringLiteral("srsgjz")));
        m_field->setFrame(false);
        m_field->setStyleSheet(QStringLiteral("background:transparent;"));
        m_field->setEnabled(!m_loading);
        connect(m_field, &QLineEdit::textChanged, this, &HomeSearchPageState::textChanged);
        connect(m_field, &QLineEdit::returnPressed, this, &HomeSearchPageState::searchInfo);
    }
    // Set outside the block above because a kept field still has the font of the old scale.
    m_field->setFont(StyleTheme::font_black_31_14.now().font());
    boxRow->addWidget(m_field, 1);
    // With its signals blocked the field does not run textChanged(), so the reset is written out
    // here and happens once. Forgetting the last word lets the same word be searched again.
    auto* clear = new TapBox([this] {
        m_field->blockSignals(true);
        m_field->clear();
        m_field->blockSignals(false);
        m_searched = false;
        m_lastWord.clear();
        dropResults();
        showState();
    });
    clear->setObjectName(QStringLiteral("searchClearField"));
    clear->setCursor(Qt::PointingHandCursor);
    auto* clearRow = new QHBoxLayout(clear);
    clearRow->setContentsMargins(0, 0, 0, 0);
    auto* cross = new QLabel(QStringLiteral("×"));
    cross->setTextFormat(Qt::PlainText);
    StyleTheme::font_gray_153_15.now().applyTo(cross);
    clearRow->addWidget(cross);
    m_clear = clear;
    boxRow->addWidget(clear);
    barRow->addWidget(box, 1);

    auto* button = new PillButton(Utils::txt(QStringLiteral("sosuo")),
                                  QColor::fromRgba(StyleTheme::red246Color),
                                  StyleTheme::font_white_255_14.now());
    button->setObjectName(QStringLiteral("searchButton"));
    button->setMetrics(wi(30), wi(10), wi(15));
    button->setFixedSize(wi(70), wi(30));
    connect(button, &QAbstractButton::clicked, this, &HomeSearchPageState::searchInfo);
    m_button = button;
    barRow->addWidget(button);
    column->addWidget(bar);

    // The bar stays while the hot lists load: the status stands in for what is below it.
    auto* below = new TapBox([this] { Utils::unFocusNode(this); });
    below->setCursor(Qt::ArrowCursor);
    m_belowStatus = new StatusStack(below);
    auto* views = new QWidget;
    m_stack = new QStackedLayout(views);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_belowStatus->setContent(views);
    m_startScroll = new QScrollArea;
    m_startScroll->setWidgetResizable(true);
    m_startScroll->setFrameShape(QFrame::NoFrame);
    m_startScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(m_startScroll);
    m_stack->addWidget(m_startScroll);
    m_resultArea = new QWidget;
    auto* resultColumn = new QVBoxLayout(m_resultArea);
    resultColumn->setContentsMargins(wi(13), 0, wi(13), 0);
    // The result tabs are kept at a new scale, with their lists.
    if (m_results)
        resultColumn->addWidget(m_results);
    m_stack->addWidget(m_resultArea);
    column->addWidget(below, 1);

    row->addWidget(searchColumn, 1);
    // The right-hand column is also made once; adding it to the new row moves it over from the old
    // body.
    if (!m_column)
        m_column = new RightModuleUI(Qt::white, false);
    row->addWidget(m_column);
    // The scroll area is new and still empty at this point, so the start view has to be made again
    // for it.
    rebuildStart();
    return body;
}

void HomeSearchPageState::render() {
    showState();
}

// The hot list reply can arrive before the body exists; there is nothing to update then, and
// render() calls this again later.
void HomeSearchPageState::showState() {
    if (!m_stack)
        return;
    if (m_clear)
        m_clear->setVisible(m_field && !m_field->text().isEmpty());
    m_belowStatus->setStatus(m_loading ? StatusStack::Status::Loading
                                       : StatusStack::Status::Content);
    // Both conditions are needed: m_searched says that results are wanted, and m_results that
    // there are tabs to show.
    if (m_searched && m_results)
        m_stack->setCurrentWidget(m_resultArea);
    else
        m_stack->setCurrentWidget(m_startScroll);
}

// The start view gets its data when it is made, so a change in the history or the hot lists shows
// only through a new one. Its actions lead back into this state, and removing or clearing words
// calls this again from within a tap.
void HomeSearchPageState::rebuildStart() {
    if (!m_startScroll)
        return;
    SearchStartBody::Actions actions;
    actions.search = [this](const QString& word) { searchWord(word); };
    actions.remove = [this](const QString& word) { removeWord(word); };
    actions.clear = [this] { clearHistory(); };
    actions.openTag = [this](const Json& tag) { Utils::hooks().jumpRoute(this, labelRoute(tag)); };
    // The old body may be running the tap that changed the data: it goes once that returns.
    if (QWidget* old = m_startScroll->takeWidget())
        old->deleteLater();
    m_start = new SearchStartBody(m_history, m_hotTags, m_banner, m_hotList, std::move(actions));
    // setWidget() deletes at once a widget the area still holds, which is why the old one was
    // taken out first.
    m_startScroll->setWidget(m_start);
}

void HomeSearchPageState::writeHistory() {
    if (AppGlobal::settingsBox)
        BoxKeys::searchRecord.write(*AppGlobal::settingsBox, m_history);
}

void HomeSearchPageState::clearHistory() {
    m_history.clear();
    writeHistory();
    rebuildStart();
}

// Only the history changes. Results on screen stay, and m_lastWord is kept, so removing the word
// just searched does not make it searchable again by itself.
void HomeSearchPageState::removeWord(const QString& word) {
    m_history.removeAll(word);
    writeHistory();
    rebuildStart();
}

// setText() runs textChanged() first, which for a word that is not empty only refreshes the view;
// the search itself then reads the word back from the field.
void HomeSearchPageState::searchWord(const QString& word) {
    if (!m_field || m_loading)
        return;
    m_field->setText(word);
    searchInfo();
}

QWidget* HomeSearchPageState::appbar() {
    return nullptr;
}

void HomeSearchPageState::searchInfo() {
    Utils::unFocusNode(this);
    if (!m_field || m_loading)
        return;
    // The word exactly as typed: spaces are searched and recorded too.
    const QString word = m_field->text();
    // Searching the shown word again keeps its tabs and their loaded lists. To repeat a search the
    // field has to be emptied, or another word searched, in between.
    if (word.isEmpty() || word == m_lastWord)
        return;
    // The answer's handler compares its word with m_lastWord, which is set only after this call,
    // so it counts on the answer coming later and not from within the request.
    searchData(word);
    m_lastWord = word;
    // A known word keeps its place and a new one goes to the end: with "a", "b" stored, searching
    // "a" changes nothing and "c" gives "a", "b", "c".
    if (!m_history.contains(word)) {
        m_history.append(word);
        writeHistory();
        rebuildStart();
    }
    m_searched = true;
    // Result tabs keep the word they were made with: a new word makes new tabs.
    makeResults(word);
    showState();
}

// The data of the reply is not used here, since the tabs are loaded through activate(); this
// request only shows the message of a failure.
void HomeSearchPageState::searchData(const QString& word) {
    // Each search's busy view is its own: its answer closes it and nothing else, and it goes
    // with the page when the answer never comes.
    BusyView busy = Utils::startGif(Utils::txt(QStringLiteral("jzz")));
    // If the first word is run 1 and the second run 2, the answer to run 1 closes its own busy
    // view and then stops, because 1 is no longer the latest. The run alone does not cover a field
    // emptied meanwhile: the number still matches then, but m_lastWord is empty, so the word is
    // compared as well.
    const int run = ++m_searchRun;
    reqSearchList(word, 1, this, [this, word, run, busy](std::optional<RawResponseModel> reply) {
        busy.close();
        // An earlier search's late answer says nothing over the newer one.
        if (run != m_searchRun)
            return;
        // The answer for a word that is no longer the current one says nothing.
        if (word != m_lastWord)
            return;
        if (!reply || reply->status != 1) {
            Utils::hooks().showText(reply ? reply->msg : QString());
        }
    });
}

// Typing leaves the tabs of the last search in place until a new search starts; only an empty
// field brings the start view back.
void HomeSearchPageState::textChanged(const QString& text) {
    if (text.isEmpty()) {
        m_searched = false;
        m_lastWord.clear();
        dropResults();
    }
    showState();
}

void HomeSearchPageState::dropResults() {
    // Nothing inside the tabs calls this, so they can go at once, and with them every answer
    // still on its way to them.
    m_tabs.clear();
    // The guarded pointer becomes null by itself, so a second call deletes nothing and showState()
    // falls back to the start view.
    delete m_results;
}

void HomeSearchPageState::makeResults(const QString& word) {
    dropResults();
    auto* articles = new SearchChildPage(word, true);
    auto* posts = new SearchChildPage(word, false);
    // The order has to match the pages given to the tab bar below, because currentChanged passes
    // an index that resultTab() looks up here: 0 is the articles, 1 the posts.
    m_tabs = {articles, posts};
    GenCustomNavOptions options;
    options.type = GenCustomNavType::line;
    options.labelPadding = 30;
    options.selectStyle = StyleTheme::font_red_246_14.now();
    options.defaultStyle = StyleTheme::font_black_31_14.now();
    m_results = new GenCustomNav(
        {new PageViewMixin(articles), new PageViewMixin(posts)},
        {Utils::txt(QStringLiteral("wenzhan")), Utils::txt(QStringLiteral("tiez"))}, options);
    // The result area exists by now: searchInfo() goes on only with a field, and pageBody() makes
    // both.
    m_resultArea->layout()->addWidget(m_results);
    // A tab loads when it is first shown: the articles now, the posts at the first switch.
    connect(m_results, &GenCustomNav::currentChanged, this, [this](int index) {
        if (SearchChildPage* tab = resultTab(index))
            tab->activate();
    });
    // The first tab is started by hand, as the connection is made only after the tab bar has been
    // built.
    articles->activate();
}
