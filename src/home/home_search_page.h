#pragma once

#include "home/search_child_page.h"
#include "shell/gen_custom_nav.h"
#include <QLineEdit>
#include <QScrollArea>

#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>
#include <QStringList>

class QStackedLayout;
class RightModuleUI;
class StatusStack;

/// The search page: the search bar over the history, hot tags, banner and hot list, or, once
/// a word is searched, the article and post results of that word.
class HomeSearchPage : public BaseWidget {
    Q_OBJECT
public:
    explicit HomeSearchPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

class HomeSearchPageState : public BaseWidgetState {
    Q_OBJECT
public:
    bool isLoading() const { return m_loading; }
    bool isSearched() const { return m_searched; }
    const QStringList& searchHistory() const { return m_history; }
    const QString& lastWord() const { return m_lastWord; }
    const Json& hotList() const { return m_hotList; }
    const Json& hotTags() const { return m_hotTags; }
    const Json& banner() const { return m_banner; }
    QLineEdit* field() const { return m_field; }
    QWidget* clearIcon() const { return m_clear; }
    QWidget* searchButton() const { return m_button; }
    /// The start body's content; rebuilt after every change of its data.
    QWidget* startBody() const { return m_start; }
    /// The result tabs while they are shown.
    GenCustomNav* results() const { return m_results; }
    SearchChildPage* resultTab(int index) const;

    /// Starts a search of the field's text (the button, Enter, a chip or a hot row).
    void searchInfo();
    /// Puts `word` into the field and searches it.
    void searchWord(const QString& word);
    /// Empties the history (the clear link).
    void clearHistory();
    /// Removes one word of the history (a chip's close icon).
    void removeWord(const QString& word);
    /// The route of a hot tag: its id and its encoded name.
    static QString labelRoute(const Json& tag);

protected:
    void onCreate() override;
    /// None: the page's own search row, with its back arrow, stands in the template's bar.
    QWidget* appbar() override;
    QWidget* pageBody() override;
    void render() override;
    void onDestroy() override;

private:
    void getHotsData();
    void searchData(const QString& word);
    void writeHistory();
    void textChanged(const QString& text);
    void showState();
    void rebuildStart();
    void dropResults();
    void makeResults(const QString& word);

    bool m_loading = true;
    bool m_searched = false;
    QStringList m_history;
    QString m_lastWord;
    /// The latest search request: only its answer closes the busy view it opened.
    int m_searchRun = 0;
    Json m_hotList = Json::array();
    Json m_banner = Json::array();
    Json m_hotTags = Json::array();

    QPointer<QLineEdit> m_field;
    QPointer<QWidget> m_clear;
    QPointer<QWidget> m_button;
    QPointer<QStackedLayout> m_stack;
    QPointer<StatusStack> m_belowStatus;
    QPointer<RightModuleUI> m_column;
    QPointer<QScrollArea> m_startScroll;
    QPointer<QWidget> m_start;
    QPointer<QWidget> m_resultArea;
    QPointer<GenCustomNav> m_results;
    QList<QPointer<SearchChildPage>> m_tabs;
};
