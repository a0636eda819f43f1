#include "comments/comment_likes.h"

#include "api/community_api.h"
#include "api/contents_api.h"
#include "lists/json_list_model.h"

CommentLikes& CommentLikes::instance() {
    static CommentLikes* likes = new CommentLikes;
    return *likes;
}

QString CommentLikes::key(CommentKind kind, const QString& id) {
    return (kind == CommentKind::Post ? QStringLiteral("p:") : QStringLiteral("c:")) + id;
}

bool CommentLikes::isPending(CommentKind kind, const QString& id) const {
    return m_pending.contains(key(kind, id));
}

bool CommentLikes::like(CommentKind kind, const Json& comment) {
    const QString id = CommentRules::idText(comment, kind);
    const QString k = key(kind, id);
    if (m_pending.contains(k))
        return false;
    m_pending.insert(k);
    // The server flips the like: the answer makes it the opposite of what was shown when asked.
    const bool liked = !CommentRules::isLiked(comment);
    auto done = [this, kind, id, k, liked](std::optional<RawResponseModel> reply) {
        m_pending.remove(k);
        if (reply && reply->status == 1)
            emit landed(kind, id, liked);
    };
    // The answer comes to this object, which outlives every page, and goes on from here only to
    // the lists still open.
    const qint64 number = id.toLongLong();
    if (kind == CommentKind::Post)
        reqPostLikeComment(number, this, done);
    else
        reqArticleLikeComment(number, this, done);
    return true;
}

void CommentLikes::apply(JsonListModel* model, CommentKind kind, const QString& id, bool liked) {
    if (!model)
        return;
    for (const JsonListModel::Item& item : model->items()) {
        if (CommentRules::idText(*item, kind) != id)
            continue;
        // Another view of the same map may have written it already; the row redraws anyway.
        CommentRules::setLiked(*item, liked);
        model->itemChanged(item.get());
    }
}
