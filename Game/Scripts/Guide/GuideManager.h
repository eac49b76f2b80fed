#pragma once
// The tutorial's manager. Start-up needs its completion flags, its switches and
// the loading-end switch; the sequences themselves arrive with the tutorial.
//
// The switches live in "Configs/GuideManager.json", a JSON object whose members
// are the switch fields below by their exact names (the format of a prefab's
// component fields). They are read once, when the service is made; a missing or
// malformed file is logged and both switches stay off.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/Frame/StoredKey.h"
#include "platform/core/Enum.h"

#define QUARRY_GUIDE_IDS(X) X(新手引导, 0) X(新手引导2, 1) X(水闸引导, 2) X(化石馆引导, 3)
ENGINE_ENUM(GuideID, int, QUARRY_GUIDE_IDS)

class GuideManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(GuideManager)

    // Reads the switches (then applies ForceGuidesOff).
    void OnServiceInit();
    void Reflect(engine::Fields& f) override;

    // Tutorials that are switched off count as complete: IsOpenGuide false marks
    // 新手引导 and 新手引导2, IsOpenGuide_Water false 水闸引导. Part of the custom
    // start step.
    void ApplySwitches();

    // Switches both tutorials off for every game booted afterwards in this
    // process, whatever the file says (headless runs that skip the tutorial). Set
    // it before booting; it stays until set back to false.
    static void ForceGuidesOff(bool off) { s_ForceGuidesOff = off; }
    static bool GuidesForcedOff() { return s_ForceGuidesOff; }

    bool IsOpenGuide = false;        // the first, second and museum tutorials run
    bool IsOpenGuide_Water = false;  // the waterway tutorial runs

    // Set when the loading panel closes; the tutorial waits for it.
    bool LoadingEnd = false;

    // The stored completion flag "GuideID" + member name.
    bool IsGuideClear(GuideID id) const;
    void CompleteGuide(GuideID id);

    // ---- Stored keys of the tutorial ----
    // "GuideID" + member name of GuideID: that tutorial is complete. The first,
    // "GuideID新手引导", also decides the start-up wipe (GameEntry).
    static constexpr StoredKeys<StoreBool, GuideID> kGuideID{"GuideID", "member name of GuideID", ""};
    // Moments of the first minutes that the tutorial waits for; the parts of the
    // game where they happen set them.
    static constexpr StoredKey<StoreBool> kGuide_CarCreate{
        "Guide_CarCreate"};  // the first transport truck was made
    static constexpr StoredKey<StoreBool> kGuide_WaterValve{
        "Guide_WaterValve"};  // the first valve sequence ended
    static constexpr StoredKey<StoreBool> kGuide_ArmAnim{
        "Guide_ArmAnim"};                                             // the arm's first work action ended
    static constexpr StoredKey<StoreBool> kCarDoBuild{"CarDoBuild"};  // a transport truck started building
    static constexpr StoredKey<StoreBool> kGuide_FinishedBuild{"Guide_FinishedBuild"};  // first delivery made
    static constexpr StoredKey<StoreBool> kGuide_CanClickLevelUp{
        "Guide_CanClickLevelUp"};                                                     // level-up buttons on
    static constexpr StoredKey<StoreBool> kGuide_ChangeFossil{"Guide_ChangeFossil"};  // views changed early

private:
    static inline bool s_ForceGuidesOff = false;
};
