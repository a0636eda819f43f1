#pragma once

class StandinServer;
class UserTable;

/// Fixed series, event timelines and buyers beside the demo content, for the series, timeline
/// and player pages and their tests.
///
/// The series 19101 has twelve episodes: free, paid at 15, 14, "20" (a text), 15.0 (a real),
/// 2.5 (not a whole price), 45 and without a price, two previews, and two already bought, one
/// with its address and one without; the whole series costs 100. 19102 is a bought, closed
/// series, 19103 has an empty episode list, 19104 none at all, 19105 is refused (status 0 with
/// data) and 19106 has no data. Unlocks check the balance with the buyer's discount, charged in
/// whole coins rounded up, and answer the address as "playUrl" with the balance left.
///
/// The timelines: 19201 with six dated article cards, 19202 with an empty list, 19203 without
/// title, description or list, 19204 refused (status 0 with data), 19205 without data.
class SeriesRoutes {
public:
    static constexpr long long kSeries = 19101;
    static constexpr long long kSeriesBought = 19102;
    static constexpr long long kSeriesEmpty = 19103;
    static constexpr long long kSeriesNoList = 19104;
    static constexpr long long kSeriesRefused = 19105;
    static constexpr long long kSeriesNoData = 19106;
    static constexpr long long kSkitsId = 1911;
    /// The first episode id; episode n (from 0) is kFirstEpisode + n.
    static constexpr long long kFirstEpisode = 191101;
    static constexpr int kEpisodes = 12;

    static constexpr long long kPlot = 19201;
    static constexpr long long kPlotEmpty = 19202;
    static constexpr long long kPlotBare = 19203;
    static constexpr long long kPlotRefused = 19204;
    static constexpr long long kPlotNoData = 19205;

    /// Buyers: 100 coins at a discount of 85, 12 coins at 85, and 20 coins without a discount.
    static constexpr long long kBuyer = 1901;
    static constexpr long long kShortBuyer = 1902;
    static constexpr long long kPlainBuyer = 1903;

    static void install(StandinServer& server);
    /// Adds the buyers to a loaded user table.
    static void addUsers(UserTable& users);
    /// Coins charged for `base` at `discount` percent (0 for none), rounded up to whole coins.
    static long long charged(long long base, long long discount);
};
