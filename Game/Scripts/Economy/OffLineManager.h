#pragma once
// Offline earnings.
// The service exists from start-up; its behaviour arrives with its module.

#include "Game/Scripts/Frame/StoredKey.h"
#include "platform/core/Services.h"

class OffLineManager {
    ENGINE_SERVICE(OffLineManager)
    void Init() {}

    // The last moment the game was running, a time stamp (whole local seconds,
    // StoreCodec::WriteTimeStamp), rewritten while it runs once the first
    // tutorial is complete; 0 when never written.
    static constexpr StoredKey<StoreDouble> kGetOfflineTime{"GetOfflineTime"};
};
