#pragma once
// Research: the list of research items and whether a research-panel item can be
// bought now. Each item's level, effect and price are answered by its record
// (StudyData in Datas/TableData.h, Economy/StudyData.cpp).
//
// Table order matters: the research-panel items come first, then the main-screen
// group "主页" (price, speed, hire, in that order) and the museum group "化石馆".
#include <functional>
#include <vector>

#include "Game/Scripts/Datas/Enums/StudyID.h"
#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/Frame/StoredKey.h"
#include "platform/core/Services.h"

class StudyManager {
    ENGINE_SERVICE(StudyManager)

    // "StudyLv" + ID: a research item's level (StudyData::Level keeps it within
    // the item's levels).
    static constexpr StoredKeys<StoreInt> kStudyLv{"StudyLv", "ID", ""};

    // The creation hook: fills the two lists from the study table.
    void OnServiceInit();
    // Start-up calls it; the lists are filled when the service is created.
    void Init() {}

    // The study table, in table order.
    std::vector<const StudyData*> CurStudyDatas;
    // The records of group "主页", in table order (price, speed, hire).
    std::vector<const StudyData*> UIMainStudyDatas;

    // A research-panel item can be bought now (the reminder mark on the main
    // screen's research button). Walks the table in order: the first main-screen
    // or museum record ends the walk; an affordable diamond item answers yes; an
    // affordable money item answers yes once a waterway is open, or when it is
    // "增加砖块的价格", and ends the walk otherwise. A maxed item never counts.
    bool HasReady2LevelUpStudy() const;

    // After a panel closed through an item's go button: nothing to do.
    void OnStudyGoAction(const StudyData* data) { (void)data; }

    // The cost factor of research-panel money items: CurPriceBuff of
    // "减少研究花费", never below 0 (1 when the table lacks the item).
    double CostFactor() const;

    // A research item's current value (CurBuff) and level; 0 when the table
    // lacks it (the table logs the miss) or before the tables exist.
    static double BuffOf(StudyID id);
    static int LevelOf(StudyID id);

    // Opening the rating prompt (the price upgrade at levels 10, 30 and 50).
    // The rating panel installs the opener; until then the request is logged.
    void SetRatingPromptOpener(std::function<void()> opener) { m_OpenRatingPrompt = std::move(opener); }
    void OpenRatingPrompt() const;

    // The last open waterway's id, -1 when none is open. The block manager
    // installs its answer once the world runs; until then the stored unlock
    // flags of the six waterways tell.
    void SetWaterWayQuery(std::function<int()> query) { m_WaterWayQuery = std::move(query); }
    int GetWaterWayIsOpen() const;

private:
    std::function<void()> m_OpenRatingPrompt;
    std::function<int()> m_WaterWayQuery;
};
