#pragma once
// Offline earnings.
//
// While the game runs, a heartbeat stores the current moment every real second
// (only once the first tutorial is complete). When the loading screen closes,
// Init() measures the time away from the stored moment, once: at least 601
// seconds opens the offline income panel, which is handed that time; otherwise
// the gift service starts at once. The gift service always starts after the
// panel has closed, so its own pop-up never covers the panel.
//
// The time away is worked out in double and held to [0, maxTime] before it
// becomes an integer: a clock set back (or a daylight-saving change) gives 0 or
// a little, never a negative or a huge time. The income is paid once per launch,
// however the panel is closed.
//
// The offline amount: one money base of gifts (the money one dig pays) for each
// whole minute away, so ten hours away pay 600 x the base. The panel shows the
// time away and its share of the ten-hour cap next to the amount.
#include "Game/Scripts/Frame/StoredKey.h"
#include "platform/core/Services.h"

class OffLineManager {
    ENGINE_SERVICE(OffLineManager)

    // Called once when the loading screen closes (later calls do nothing).
    void Init();

    // The last moment the game was running, a time stamp (whole local seconds,
    // StoreCodec::WriteTimeStamp), rewritten while it runs once the first
    // tutorial is complete; 0 when never written.
    static constexpr StoredKey<StoreDouble> kGetOfflineTime{"GetOfflineTime"};

    static constexpr int maxTime = 36000;   // the cap of the time away: ten hours
    static constexpr int kPanelFrom = 601;  // the least time away that opens the panel

    // The time away measured by Init (0 before it, and when no heartbeat was stored).
    int OffLineTime = 0;
    // Seconds from the stored heartbeat to now, in [0, maxTime]; 0 without one.
    static int MeasureTimeAway();
    // Stores the heartbeat (the current moment) if the first tutorial is complete.
    static void WriteHeartbeat();

    // The money base of gifts: the ads manager's OffLineReward (the pay of one dig
    // when the map loaded, fixed for the run).
    double MoneyBase() const;
    // The offline amount for `seconds` away (see the top of this file).
    double OffLineIncome(int seconds) const;

    // Pays the offline income (AddReward, money) unless it was paid in this launch.
    // False, with nothing sent, for a second payment.
    bool PayOffLineIncome(double amount);
    bool OffLinePaid() const { return _paid; }
    double OffLinePaidAmount() const { return _paidAmount; }

    // Makes the gift service (once; later calls do nothing).
    void CreateRewardService();

private:
    void ScheduleHeartbeat();

    bool _initDone = false;
    bool _paid = false;
    double _paidAmount = 0;
};
