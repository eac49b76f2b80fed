#pragma once
// The rewarded-ad income multiplier: 2 while double income runs, else 1.
#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Frame/GameEntry.h"

inline double AdsDoubleMultiple() {
    AdsManager* ads = GameEntry::Ads();
    return ads ? static_cast<double>(ads->DoubleMultiple) : 1.0;
}
