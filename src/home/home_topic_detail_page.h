#pragma once

#include "home/detail/content_detail_state.h"
#include "page/base_widget.h"

#include <QString>

/// One community post: its author bar with the club button, the title and date, the HTML body
/// with its members-only videos, the advert row, and its comments with pictures or a video.
class HomeTopicDetailPage : public BaseWidget {
    Q_OBJECT
public:
    /// `id` is the post id; "0" when the route carries none.
    explicit HomeTopicDetailPage(const QString& id, QWidget* parent = nullptr);

    QString postId() const { return m_id; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_id;
};

/// The state of `HomeTopicDetailPage`.
class HomeTopicDetailState : public ContentDetailState {
    Q_OBJECT
public:
    explicit HomeTopicDetailState(const QString& id);

    /// Sends a comment (post id, "0") or a reply ("0", comment id) with its media list.
    void inputTxt(const QString& postId, const QString& commentId, const QString& text,
                  const QString& medias = QStringLiteral("[]"));
    /// Joins the author's club, from the club button or a members-only video.
    void getSubscrip(qint64 postId, const Json& author);
    /// The club button, or null when the author has no club.
    QWidget* clubButton() const { return m_club; }
    /// The publish line's date: "yyyy/MM/dd" of a date-time text; "" when there is none.
    static QString dateText(const QString& created);

protected:
    QWidget* appbar() override;
    void onDestroy() override;
    void fillBody(QVBoxLayout* into) override;
    QString bodyHtml() const override;
    void sendFromBar(const QString& text, const QString& medias) override;

private:
    void lockedVideo();

    QPointer<QWidget> m_bar;
    int m_barVersion = -1;
    QWidget* m_club = nullptr;
    bool m_loaded = false;
};
