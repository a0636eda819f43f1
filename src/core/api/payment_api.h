#pragma once

#include "api/api_call.h"

#include <QObject>
#include <QString>

#include <optional>

/// The VIP (`type` 1) or coin (`type` 2) products.
void reqProductOfVipOrGold(qint64 type, QObject* context, RawDone done);
/// Starts an online payment through the channel `pay_way`; on success "data" holds "payUrl".
void reqCreatePaying(const QString& pay_way, qint64 product_id, QObject* context, RawDone done);
/// Buys a product with the user's balance, which the server charges.
void reqOrderExchange(qint64 product_id, QObject* context, RawDone done);
/// One page of the orders of a kind.
void reqOrderList(qint64 page, const QString& type, QObject* context, RawDone done);
/// One page of the withdrawals; `params` is sent as it is.
void reqCashWithdrawList(const Json& params, QObject* context, RawDone done);
/// Applies for a withdrawal; `params` is sent as it is.
void reqIncomeApplyWithdraw(const Json& params, QObject* context, RawDone done);
/// The withdrawal rules and fees of an income source.
void reqCashWithdrawRule(const QString& from_log, QObject* context, RawDone done);

/// Sets the prices of the user's club.
void reqSubscriptSet(const QString& month, const QString& quarter, const QString& year,
                     QObject* context, RawDone done);
/// Joins a creator's club (`post_id` 0 when not given); on success the balance becomes
/// `remainingBalance` when it is 0 or more.
void reqJoinClub(qint64 post_aff, const Json& type, std::optional<qint64> post_id,
                 qint64 remainingBalance, QObject* context, RawDone done);
/// One page of the clubs the user has joined.
void reqMineSubscribeList(qint64 page, QObject* context, RawDone done);
