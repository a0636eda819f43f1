#pragma once

#include "comments/comment_item.h"
#include "model/json.h"

#include <QObject>
#include <QSet>
#include <QString>

class JsonListModel;

/// The likes of comments, sent and answered apart from any view: an answer may land after the
/// item that asked was rebuilt (a later page, a refresh) or its sheet closed, so it is told to
/// every list still open, which finds the comment again by its id.
class CommentLikes : public QObject {
    Q_OBJECT
public:
    static CommentLikes& instance();

    /// Sends the like of `comment`; false (nothing sent) while a like of the same comment is on
    /// its way, so that a double click is one like.
    bool like(CommentKind kind, const Json& comment);
    /// True while the like of comment `id` is on its way.
    bool isPending(CommentKind kind, const QString& id) const;

    /// Writes a like answer into every comment of `model` with `id`; the changed rows redraw.
    static void apply(JsonListModel* model, CommentKind kind, const QString& id, bool liked);

signals:
    /// The server took the like of comment `id`: it is now `liked`.
    void landed(CommentKind kind, const QString& id, bool liked);

private:
    CommentLikes() = default;
    static QString key(CommentKind kind, const QString& id);

    QSet<QString> m_pending;
};
