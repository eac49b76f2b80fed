#pragma once
// The tutorial's manager: which of the four sequences may start, the queue of
// those waiting, the one running on the manager's behaviour-tree runner, and
// the completion flags.
//
// The switches live in "Configs/GuideManager.json", a JSON object whose members
// are the switch fields below by their exact names (the format of a prefab's
// component fields). They are read once, when the service is made; a missing or
// malformed file is logged and both switches stay off.
//
// A sequence is the behaviour tree named after its GuideID member
// ("Trees/新手引导.json" ...), built from the guide steps of GuideTasks.h.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/Frame/StoredKey.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/core/Enum.h"

#define QUARRY_GUIDE_IDS(X) X(新手引导, 0) X(新手引导2, 1) X(水闸引导, 2) X(化石馆引导, 3)
ENGINE_ENUM(GuideID, int, QUARRY_GUIDE_IDS)

class UIMain;
class UIBase;
class UIDialog;
class UIFinger;

class GuideManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(GuideManager)

    // Reads the switches (then applies ForceGuidesOff) and builds the table.
    void OnServiceInit();
    void Reflect(engine::Fields& f) override;
    // The scan, at the fixed physics rate, once loading has ended.
    void FixedUpdate() override;

    // Tutorials that are switched off count as complete: IsOpenGuide false marks
    // 新手引导 and 新手引导2, IsOpenGuide_Water false 水闸引导. Part of the custom
    // start step.
    void ApplySwitches();

    // Switches both tutorials off for every game booted afterwards in this
    // process, whatever the file says (headless runs that skip the tutorial). Set
    // it before booting; it stays until set back to false.
    static void ForceGuidesOff(bool off) { s_ForceGuidesOff = off; }
    static bool GuidesForcedOff() { return s_ForceGuidesOff; }
    // Tests of other parts of the game: the tutorial keeps its switches, flags
    // and start-up rules, but no sequence starts (their dialogs would pause
    // the world under the test). Set it before booting; it stays until cleared.
    static void HoldSequences(bool hold) { s_HoldSequences = hold; }

    // The game speed the tutorial restores after pausing or slowing the world:
    // 1, or the speed a headless run was started at.
    static inline double NormalTimeScale = 1.0;

    bool IsOpenGuide = false;        // the first, second and museum tutorials run
    bool IsOpenGuide_Water = false;  // the waterway tutorial runs

    // ---- The table and the queue ----
    using Condition = std::function<bool()>;
    // The sequences that may still start, in the order 0, 1, 3, 2 (the order
    // the scan walks), each with its start condition.
    std::vector<std::pair<GuideID, Condition>> dicGuides;
    // Sequences waiting to run, oldest first; the first is the one starting or
    // running while IsInGuide.
    std::vector<GuideID> listGuides;
    engine::Ref<engine::BehaviorTreeRunner> behavior;
    bool IsInGuide = false;
    // Set when the loading panel closes; the scan waits for it.
    bool LoadingEnd = false;

    // Panels the steps reach directly; each sets and clears its own entry.
    engine::Ref<::UIMain> UIMain;
    engine::Ref<UIBase> UIRewardPanel;
    engine::Ref<::UIDialog> UIDialog;
    engine::Ref<::UIFinger> UIFinger;

    // The stored completion flag "GuideID" + member name.
    bool IsGuideClear(GuideID id) const;
    // Marks `id` complete, ends the running sequence and starts the next queued one.
    void CompleteGuide(GuideID id);
    // Starts the first queued sequence unless one is starting or running.
    void DoGuide();
    // The scan: queues every eligible sequence, in table order.
    void CheckGuide();
    // Closes the tutorial's dialog and finger and stops the camera following.
    void ClearGuideUI();

    // ---- Developer operations ----
    void SetGuideClear(GuideID id);
    void SetGuideAllClear();
    void ResetGuide(GuideID id);

    // The sequence whose tree runs now, or none ("" in reports).
    std::string RunningGuide() const;
    // The tree's running step, for reports: "ShowDialog" ..., or "".
    std::string RunningStep() const;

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

    // The start condition of `id` now.
    bool ConditionOf(GuideID id) const;

private:
    engine::Routine Ready2Guide();
    void BuildTable();
    bool IsQueued(GuideID id) const;
    engine::RoutineHandle _ready;
    static inline bool s_ForceGuidesOff = false;
    static inline bool s_HoldSequences = false;
};
