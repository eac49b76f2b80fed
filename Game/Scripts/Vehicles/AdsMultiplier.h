#pragma once
// The rewarded-ad income multiplier (2 while double income runs, else 1), read
// from the ads manager. The boosters arrive with their own module; until the
// manager answers DoubleMultiple, income is not multiplied.
#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Frame/GameEntry.h"

template <typename Ads = AdsManager>
double AdsDoubleMultipleOf(Ads* ads) {
    if (!ads) return 1.0;
    if constexpr (requires { ads->DoubleMultiple(); })
        return static_cast<double>(ads->DoubleMultiple());
    else if constexpr (requires { ads->DoubleMultiple; })
        return static_cast<double>(ads->DoubleMultiple);
    else
        return 1.0;
}

inline double AdsDoubleMultiple() {
    return AdsDoubleMultipleOf(GameEntry::Ads());
}
