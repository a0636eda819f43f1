#pragma once

class StandinServer;

/// The creator's money for the withdrawal screens: withdrawal rules whose formula follows the
/// rule's "from_log" (so that every fee formula of the demo can be reached), the accounts newest
/// first, and older withdrawals and post income of the demo creator after the content's own, enough
/// to page through. Installed after the
/// payment and user operations, whose routes of the same path it replaces.
class CashRoutes {
public:
    static void install(StandinServer& server);

    /// The fee formulas by rule mode: "0" and "1" the everyday ones, "2" onwards one each.
    static const char* formulaOf(int mode);
    static int formulaCount();
};
