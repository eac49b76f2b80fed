#pragma once
// Stored keys of the rating prompt (UIFiveStar) and the shop (UIShop), kept in
// one small header because the research (the rating prompt at price levels 10,
// 30 and 50) and the main screen's rating button read "FiveStar" too.
#include "Game/Scripts/Frame/StoredKey.h"

struct UIKeys {
    // The player has accepted the rating prompt.
    static constexpr StoredKey<StoreBool> kFiveStar{"FiveStar"};
    // date + "ChestAdsTimes": ad chests left on that day in the shop; the date is
    // the short local date (StoreCodec::ShortDate), so each day starts at 5.
    static constexpr StoredKeys<StoreInt> kChestAdsTimes{
        "", "date", "ChestAdsTimes", {5, 0, kStoredCountMax}};
};
