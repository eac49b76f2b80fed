#pragma once
// Stored keys of the settings and shop dialogs. They are declared here, with the
// interface module, until the dialogs that use them arrive and take them over.
#include "Game/Scripts/Frame/StoredKey.h"

struct UIKeys {
    // The player has accepted the rating prompt.
    static constexpr StoredKey<StoreBool> kFiveStar{"FiveStar"};
    // date + "ChestAdsTimes": ad chests left on that day in the shop; the date is
    // the short local date (StoreCodec::ShortDate), so each day starts at 5.
    static constexpr StoredKeys<StoreInt> kChestAdsTimes{
        "", "date", "ChestAdsTimes", {5, 0, kStoredCountMax}};
};
