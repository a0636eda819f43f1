#pragma once

class StandinServer;

/// The purchase and service variants of the personal centre on top of the payment and message
/// operations: other answers of "/api/order/exchange" and "/api/order/createPaying" that tests
/// switch on, longer order and coin records for chen_mo, and a service conversation that mixes both
/// senders, both message kinds, picture sizes that cannot be used and texts with none, one and two
/// addresses.
class CentreRoutes {
public:
    /// How "/api/order/exchange" answers.
    enum class Exchange {
        Normal,      ///< charges the balance (or refuses with data {} when it is too low)
        OkNullData,  ///< charges as normal but answers status 1 with data null
        RefusedNull, ///< status 0, a message and data null, nothing charged
    };
    /// How "/api/order/createPaying" answers.
    enum class Paying {
        Normal,   ///< an order and the address of the stand-in's cashier page
        EmptyUrl, ///< an order, status 1, "payUrl" empty
        NoUrl,    ///< an order, status 1, data {} without "payUrl"
        Refused,  ///< status 0 with a message, data null
    };

    /// Wraps the payment routes and adds the conversation; after `PaymentRoutes::install`.
    static void install(StandinServer& server);
    static void setExchange(StandinServer& server, Exchange mode);
    static void setPaying(StandinServer& server, Paying mode);
    /// Both back to normal.
    static void reset(StandinServer& server);
};
