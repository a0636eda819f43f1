/*
 * Carries a club join from the click to the changed item. `start` turns away cases with nothing to
 * join, prepares the post and shows the chooser; its answer goes to `pick`, which sends the
 * request and marks the post on success. Across both waits the item is held only weakly, so
 * neither step keeps it alive.
 */
#include "cards/club_join.h"

#include "api/payment_api.h"
#include "cards/utils_subscript.h"
#include "overlays/busy_request.h"
#include "overlays/toasts.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "util/utils_hooks.h"

#include "cards/card_fields.h"

#include <QPointer>
#include <QWidget>

// Returns a reference to the one stored call, so assigning to it replaces the request for every
// later join.
ClubJoin::JoinCall& ClubJoin::joinCall() {
    static JoinCall call = [](qint64 aff, const QString& type, qint64 balanceAfter,
                              QObject* context, RawDone done) {
        reqJoinClub(aff, Json(type.toStdString()), 0, balanceAfter, context, std::move(done));
    };
    return call;
}

void ClubJoin::start(QWidget* context, const std::shared_ptr<Json>& item,
                     std::function<void()> onJoined) {
    if (!item)
        return;
    Json& post = *item;
    const Json& author = CardFields::at(post, "user");
    const auto& user = BaseStore::instance().user();
    // One's own club cannot be joined. With no user in the store this check is passed over.
    if (user && CardFields::integer(author, "aff") == user->aff) {
        Utils::hooks().showText(Utils::txt(QStringLiteral("bdyuezj")));
        return;
    }
    if (CardFields::integer(post, "is_fans") == 1)
        return;
    // Indexing a text or number by key throws in the JSON library, so any other kind is replaced
    // by an empty map first.
    if (!post["user"].is_object())
        post["user"] = Json::object();
    const Json& clubs = CardFields::at(post, "clubs");
    // The chooser is given the post, with these values copied under its user; a missing one is
    // written as 0.
    for (const char* key : {"post_club_month", "post_club_quarter", "post_club_year"})
        post["user"][key] = CardFields::integer(clubs, key);
    std::weak_ptr<Json> weak = item;
    Utils::showAlertSubscript(context, post,
                              [context = QPointer<QWidget>(context), weak,
                               onJoined](qint64 aff, const QString& type, qint64 balanceAfter) {
                                  // If the widget has gone before a choice is made, no request is
                                  // sent.
                                  if (context)
                                      pick(context, weak, aff, type, balanceAfter, onJoined);
                              });
}

void ClubJoin::pick(QWidget* context, const std::weak_ptr<Json>& item, qint64 aff,
                    const QString& type, qint64 balanceAfter, std::function<void()> onJoined) {
    Q_UNUSED(context);
    // The reply belongs to the busy overlay, not to the card: it closes the overlay and writes
    // the item even when the card has gone meanwhile.
    auto* busy = new BusyRequest(Utils::txt(QStringLiteral("jzz")));
    joinCall()(aff, type, balanceAfter, busy,
               [busy, item, onJoined](std::optional<RawResponseModel> reply) {
                   busy->finish();
                   // Only status 1 counts as joined. A missing reply shows the empty text, a
                   // refusal shows its own message.
                   if (!reply || reply->status != 1) {
                       Utils::hooks().showText(reply ? reply->msg : QString());
                       return;
                   }
                   // If nobody holds the item any more there is nothing to mark, and `onJoined` is
                   // not called.
                   const std::shared_ptr<Json> held = item.lock();
                   if (!held)
                       return;
                   (*held)["is_fans"] = 1;
                   // Called after the mark is written, so a card that lays itself out again here
                   // already sees it.
                   if (onJoined)
                       onJoined();
               });
}
