#pragma once

#include "lists/paged_list_widget.h"
#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>
#include <QString>

#include <vector>

class PagedList;
class QHBoxLayout;
class QVBoxLayout;

/// The topic picker of the post composer.
class CommunityClassSelectPage : public BaseWidget {
    Q_OBJECT
public:
    explicit CommunityClassSelectPage(const QString& topicId, QWidget* parent = nullptr);

    QString topicId() const { return m_topicId; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_topicId;
};

/// Categories on the left, the paged topics of the selected one on the right, the chosen topic
/// marked. A tap on a topic hands it to the composer through the "selectag" event and, 100 ms
/// later, closes this page; further taps meanwhile are ignored.
class CommunityClassSelectPageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// Loads the categories, then the topics of the selected one.
    void getLeftData();
    /// Loads the current page of the selected category's topics.
    void getRightData(bool isShow = false);
    /// A tap on the category at `index`.
    void selectCategory(int index);
    /// A tap on a topic.
    void pick(const Json& topic);

    int selectedIndex() const { return m_selected; }
    bool isLoading() const { return m_isLoading; }
    bool isNetError() const { return m_isNetError; }
    const std::vector<Json>& categories() const { return m_cates; }
    PagedList* topics() const { return m_list; }
    PagedListWidget* topicArea() const { return m_area; }
    bool picked() const { return m_picked; }

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;

private:
    void rebuildCategories();
    void makeTopicList();
    /// The topic list in place of the no-data placeholder that stood there while its first
    /// page was on its way.
    void revealTopics();
    qint64 selectedCateId() const;

    int m_selected = 0;
    bool m_isLoading = true;
    bool m_isNetError = false;
    std::vector<Json> m_cates;
    PagedList* m_list = nullptr;
    bool m_busy = false;
    bool m_picked = false;

    QPointer<QVBoxLayout> m_cateColumn;
    QPointer<QVBoxLayout> m_areaHolder;
    QPointer<PagedListWidget> m_area;
    QPointer<QWidget> m_switchEmpty;
};
