#pragma once

#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"
#include "shell/gen_custom_nav.h"

#include <QList>
#include <QPointer>
#include <QString>

class CommunityTypePage;
class LazyPage;
class QScrollBar;
class RightModuleUI;

/// A topic and its posts: the topic's picture, introduction and counts over the sort tabs of
/// its feeds, beside the community form of the right-hand column.
class CommunityTopicDetailPage : public BaseWidget {
    Q_OBJECT
public:
    explicit CommunityTopicDetailPage(const QString& topicId, QWidget* parent = nullptr);

    QString topicId() const { return m_topicId; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_topicId;
};

/// Loads the topic once; a failed load shows the reply's message and then closes this page.
/// The header scrolls away as the reader scrolls a feed down, and comes back when the feed is
/// at its top and scrolled further up.
class CommunityTopicDetailPageState : public BaseWidgetState {
    Q_OBJECT
public:
    bool isLoading() const { return m_loading; }
    const Json& detail() const { return m_detail; }
    const QList<Json>& sortTabs() const { return m_sortTabs; }
    GenCustomNav* nav() const { return m_nav; }
    /// The feed of sort tab `index`; null until that tab has been selected.
    CommunityTypePage* feed(int index) const;
    /// The topic header; null until the topic has arrived.
    QWidget* header() const { return m_header; }
    /// How far the header has scrolled away, in pixels.
    int headerOffset() const { return m_offset; }
    /// Scrolls the header by `delta` pixels (down: positive) as far as it goes; answers the part
    /// of `delta` it did not take.
    int scrollHeader(int delta);

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void getData();
    QWidget* content();
    QWidget* topicHeader();
    GenCustomNav* sortNav();
    void placeHeader();
    void watchFeed(QWidget* feed);

    bool m_loading = true;
    Json m_detail = Json::object();
    QList<Json> m_sortTabs;
    QList<LazyPage*> m_pages;
    QPointer<QWidget> m_headerBox;
    QPointer<QWidget> m_header;
    QPointer<GenCustomNav> m_nav;
    QPointer<RightModuleUI> m_column;
    int m_offset = 0;
};
