/*
 * Sends the requests for products, orders, withdrawals and creator clubs. The functions are
 * independent and keep no state; the amounts, prices and ids they are given are not checked here.
 * Only reqJoinClub uses postPayment, which also receives the balance expected after the purchase.
 */
#include "api/payment_api.h"

using ApiCall::params;
using ApiCall::postRaw;

void reqProductOfVipOrGold(qint64 type, QObject* context, RawDone done) {
    postRaw("/api/order/goodsList", params({{"type", type}}), context, std::move(done));
}

void reqCreatePaying(const QString& pay_way, qint64 product_id, QObject* context, RawDone done) {
    postRaw("/api/order/createPaying",
            params({{"pay_way", pay_way}, {"pay_type", "online"}, {"product_id", product_id}}),
            context, std::move(done));
}

void reqOrderExchange(qint64 product_id, QObject* context, RawDone done) {
    // This goes through postRaw, so unlike reqJoinClub it hands on no new balance for the client
    // to take over.
    postRaw("/api/order/exchange", params({{"product_id", product_id}}), context, std::move(done));
}

void reqOrderList(qint64 page, const QString& type, QObject* context, RawDone done) {
    postRaw("/api/order/orderList", params({{"limit", 15}, {"page", page}, {"type", type}}),
            context, std::move(done));
}

void reqCashWithdrawList(const Json& params, QObject* context, RawDone done) {
    // `params` is the argument here and hides ApiCall::params; no key such as page or limit is
    // added, so the caller must supply the complete body.
    postRaw("/api/order/listWithdraw", params, context, std::move(done));
}

void reqIncomeApplyWithdraw(const Json& params, QObject* context, RawDone done) {
    postRaw("/api/order/withdraw", params, context, std::move(done));
}

void reqCashWithdrawRule(const QString& from_log, QObject* context, RawDone done) {
    postRaw("/api/withdraw/index", params({{"from_log", from_log}}), context, std::move(done));
}

void reqSubscriptSet(const QString& month, const QString& quarter, const QString& year,
                     QObject* context, RawDone done) {
    // The three prices travel as text, just as given, with no conversion to a number; all three
    // keys are sent on each call.
    postRaw("/api/postclub/create_club",
            params({{"month", month}, {"quarter", quarter}, {"year", year}}), context,
            std::move(done));
}

void reqJoinClub(qint64 post_aff, const Json& type, std::optional<qint64> post_id,
                 qint64 remainingBalance, QObject* context, RawDone done) {
    // `post_id` is never left out of the body: a missing value and an explicit 0 produce the same
    // request.
    ApiCall::postPayment(
        "/api/postclub/join_club",
        params({{"post_aff", post_aff}, {"type", type}, {"post_id", post_id.value_or(0)}}),
        remainingBalance, context, std::move(done));
}

void reqMineSubscribeList(qint64 page, QObject* context, RawDone done) {
    postRaw("/api/postclub/list_subscribe", params({{"page", page}}), context, std::move(done));
}
