/*
 * Starts the tutorial sequences one at a time. Once loading has ended, each physics tick walks the
 * table and appends every sequence whose condition holds to a queue. Ready2Guide then waits for a
 * quiet moment and gives the front entry's tree to the behaviour runner. The entry stays at the
 * front while its tree runs, until CompleteGuide stores the flag, removes it and starts the next.
 * IsInGuide, set from the start of the wait, keeps a second sequence from starting beside the
 * first.
 */
#include "Game/Scripts/Guide/GuideManager.h"

#include <algorithm>

#include "Game/Scripts/Datas/Enums/StudyID.h"
#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/ConfigManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Guide/GuideSeams.h"
#include "Game/Scripts/Guide/UIDialog.h"
#include "Game/Scripts/Guide/UIFinger.h"
#include "Game/Scripts/Guide/UIGuideMask.h"
#include "Game/Scripts/World/MapManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"

// The quoted strings are the member names looked up in the config file, so renaming one cuts it
// off from its stored value.
void GuideManager::Reflect(engine::Fields& f) {
    SceneComponent_Ex::Reflect(f);
    f("IsOpenGuide", IsOpenGuide)("IsOpenGuide_Water", IsOpenGuide_Water);
}

void GuideManager::OnServiceInit() {
    if (auto doc = ConfigManager::ReadConfigFile(StaticTypeName())) {
        const nlohmann::json values(*doc);
        engine::Fields::Deferred deferred;  // the fields hold no references
        auto reader = engine::Fields::Reader(values, deferred, "Configs/GuideManager.json");
        Reflect(reader);
    }
    // Comes after the read so that the forced setting wins over the file.
    if (s_ForceGuidesOff) {
        IsOpenGuide = false;
        IsOpenGuide_Water = false;
        engine::Log::Info("tutorials switched off for this run");
    }
    BuildTable();
}

bool GuideManager::ConditionOf(GuideID id) const {
    switch (id) {
        case GuideID::水闸引导: {
            MapManager* map = GameEntry::Map();
            if (!map || !IsOpenGuide_Water) return false;
            // Recomputed before each read, so digging finished since the last scan counts at once.
            map->RefreshArea4IsFinished();
            return map->Area4IsFinished;
        }
        default:
            return IsOpenGuide;
    }
}

// A sequence already complete at this moment gets no entry, so the scan does not look at it again.
// The lambda keeps `this`, which is sound because the table is a member of the same object.
void GuideManager::BuildTable() {
    dicGuides.clear();
    for (GuideID id : {GuideID::新手引导, GuideID::新手引导2, GuideID::化石馆引导, GuideID::水闸引导})
        if (!IsGuideClear(id)) dicGuides.emplace_back(id, [this, id] { return ConditionOf(id); });
    listGuides.clear();
    IsInGuide = false;
}

// The museum tutorial's flag is left unset: with IsOpenGuide false its condition stays false, so
// it is not queued anyway.
void GuideManager::ApplySwitches() {
    if (!IsOpenGuide) {
        CompleteGuide(GuideID::新手引导);
        CompleteGuide(GuideID::新手引导2);
    }
    if (!IsOpenGuide_Water) CompleteGuide(GuideID::水闸引导);
}

bool GuideManager::IsGuideClear(GuideID id) const {
    return kGuideID.Get(id);
}

bool GuideManager::IsQueued(GuideID id) const {
    return std::find(listGuides.begin(), listGuides.end(), id) != listGuides.end();
}

void GuideManager::CompleteGuide(GuideID id) {
    kGuideID.Set(id, true);
    IsInGuide = false;
    auto it = std::find(listGuides.begin(), listGuides.end(), id);
    // An id that is not queued only gets its flag, as happens when ApplySwitches runs before any
    // scan.
    if (it != listGuides.end()) {
        listGuides.erase(it);
        DoGuide();
    }
}

void GuideManager::DoGuide() {
    if (listGuides.empty() || IsInGuide) return;
    IsInGuide = true;
    _ready = StartRoutine(Ready2Guide());
}

void GuideManager::FixedUpdate() {
    if (LoadingEnd && !s_HoldSequences) CheckGuide();
}

void GuideManager::CheckGuide() {
    for (const auto& [id, condition] : dicGuides) {
        // The cheap tests come first, so the map is refreshed only for a sequence that is neither
        // complete nor queued. With no flag stored, IsOpenGuide on and the waterway not ready, one
        // scan queues 0, 1 and 3; the first DoGuide starts 0 and the other two calls return early.
        if (IsGuideClear(id) || IsQueued(id) || !condition()) continue;
        listGuides.push_back(id);
        DoGuide();
    }
}

engine::Routine GuideManager::Ready2Guide() {
    // Checked from the next frame on, never in the middle of a tick: the
    // sequence that just completed is still on the runner, inside its last step.
    // The sequences talk to the world's managers (the first truck comes from
    // an event): they start once the map's deferred start-up has run and no
    // pop-up is open.
    co_await engine::WaitUntil([] {
        GameManager* gm = GameEntry::GM();
        UIManager* ui = GameEntry::UI();
        // The wait lasts while IsMapLoading is false, so true means ready here. A manager that
        // does not exist does not hold the wait up.
        return (!gm || gm->IsMapLoading) && (!ui || ui->GetAllTopUICount() == 0);
    });
    if (listGuides.empty()) {
        IsInGuide = false;
        co_return;
    }
    const GuideID id = listGuides.front();
    // The wait may have been long, so the condition and flag are tested again. IsInGuide must be
    // cleared before DoGuide, which otherwise returns at once. A dropped sequence can be queued
    // again by a later scan if its condition holds then.
    if (!ConditionOf(id) || IsGuideClear(id)) {
        IsInGuide = false;
        listGuides.erase(listGuides.begin());
        DoGuide();
        co_return;
    }
    if (!behavior) behavior = GetGameObject().AddComponent<engine::BehaviorTreeRunner>();
    const std::string name(engine::EnumName(id));
    if (!behavior->SetTree(name))
        engine::Log::Error(engine::Cat("tutorial sequence \"", name, "\" has no tree"));
}

void GuideManager::ClearGuideUI() {
    if (UIManager* ui = GameEntry::UI()) {
        // The leading :: is needed because the members UIDialog and UIFinger hide the classes of
        // the same names.
        ui->CloseUI<::UIDialog>();
        ui->CloseUI<::UIFinger>();
    }
    GuideSeams::StopFollow();
}

std::string GuideManager::RunningGuide() const {
    // IsInGuide is already true during the wait, so the runner is asked too: with no tree, or a
    // finished one, the answer is empty.
    if (!IsInGuide || listGuides.empty() || !behavior || !behavior->HasTree()) return "";
    return behavior->IsFinished() ? "" : behavior->TreeName();
}

std::string GuideManager::RunningStep() const {
    if (RunningGuide().empty()) return "";
    for (engine::Task* t : behavior->Tasks())
        if (t->IsRunning()) return engine::Cat(t->TypeName(), " (", t->NodeName(), ")");
    return "";
}

// ---- Developer operations ----

namespace {
void LevelHireIfNew() {
    // Acts only at level 0, so repeating a developer operation does not buy a further level.
    if (StudyManager::LevelOf(StudyID::雇佣) != 0) return;
    if (DataManager* data = GameEntry::Data())
        if (const StudyData* hire = data->GetStudyData(StudyID::雇佣)) hire->DoLevelUp();
}
}  // namespace

void GuideManager::SetGuideClear(GuideID id) {
    CompleteGuide(id);
    switch (id) {
        case GuideID::新手引导:
            LevelHireIfNew();
            break;
        case GuideID::化石馆引导:
            GuideSeams::ShowFossilButton(false);
            BuildingBase::kBuild2Completed.Set(true);
            break;
        case GuideID::水闸引导:
            if (MapManager* map = GameEntry::Map()) map->ClickOpenFactory();
            GameEntry::Event()->Send(EventID::Guide_WaterValve);
            break;
        default:
            break;
    }
}

void GuideManager::SetGuideAllClear() {
    // The queue is emptied and the waiting routine stopped first; otherwise the CompleteGuide
    // calls below would start the next queued sequence.
    listGuides.clear();
    if (_ready) StopRoutine(_ready);
    _ready = {};
    ClearGuideUI();
    if (UIManager* ui = GameEntry::UI()) ui->CloseUI<UIGuideMask>();
    if (behavior) behavior->ClearTree();
    for (GuideID id : {GuideID::新手引导, GuideID::新手引导2, GuideID::化石馆引导, GuideID::水闸引导})
        CompleteGuide(id);
    if (MapManager* map = GameEntry::Map()) map->ClickOpenFactory();
    GuideSeams::ShowFossilButton(true);
    BuildingBase::kBuild2Completed.Set(true);
    LevelHireIfNew();
    // Sent last, so that listeners refresh from the final flags and upgrade level.
    GameEntry::Event()->Send(EventID::RefreshDataUI);
    GameEntry::Event()->Send(EventID::ChangeScenceUIMainRefresh);
    GameEntry::Event()->Send(EventID::Guide_WaterValve);
}

void GuideManager::ResetGuide(GuideID id) {
    kGuideID.Set(id, false);
    IsInGuide = true;
}
