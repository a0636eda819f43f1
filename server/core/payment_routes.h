#pragma once

#include <string>

class DemoContent;
class StandinServer;

/// "/api/order/...", "/api/postclub/..." and "/api/withdraw/index": products, orders and
/// balance payments, withdrawals, creator clubs and their members.
class PaymentRoutes {
public:
    static void install(StandinServer& server);
    /// Completes an online payment as the cashier page does: grants the product of the pending
    /// order `orderNo`. False when there is no such pending order. The caller holds the lock.
    static bool completePayment(DemoContent& content, const std::string& orderNo,
                                std::string* what);
};
