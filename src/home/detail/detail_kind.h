#pragma once

#include "api/api_call.h"
#include "comments/comment_item.h"

#include <QString>

class QObject;

/// Where the detail pages (article, series, post) depart from their shared frame.
struct DetailKind {
    using Call = void (*)(const QString& id, QObject* context, RawDone done);
    using PageCall = void (*)(const QString& id, qint64 page, const QString& cursor,
                              QObject* context, RawDone done);
    Call detail;
    PageCall comments;
    Call like;
    Call favorite;
    /// The page's map is the reply's "data"."detail" (else "data").
    bool dataUnderDetail;
    /// The map under `data` that holds the counts and flags; null for `data` itself.
    const char* itemKey;
    const char* commentCountKey;
    const char* shareKey;
    CommentKind commentKind;
    /// A like moves the like count with the flag.
    bool likeMovesCount;
    /// Comments page by the "last_ix" cursor; their page is "data"."list" (else "data").
    bool cursorPaging;
    /// The hot-search strip, the "next" card and the right column's adverts.
    bool extras;

    static const DetailKind article;
    static const DetailKind series;
    static const DetailKind post;
};
