/*
 * Runs a waterway from its locked look to its income. Init gathers the parts and shows them as the
 * stored unlock flag says; later a refresh event for this group reaches ChangeOjb_Finished, which
 * stores the flag and plays the opening as a chain of delays. Cycle income is added to a stored
 * reward, which the tip made in Init reads back. Init has to come first, since the opening walks
 * the lists it fills.
 */
#include "Game/Scripts/World/WaterWay.h"

#include <cmath>

#include "Game/Scripts/Datas/Enums/StudyID.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Vehicles/AdsMultiplier.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/WaterWayTips.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

void WaterWay::Init() {
    engine::GameObject& self = GetGameObject();
    OpenInit = false;
    BoxCollider = self.GetComponent<engine::BoxCollider>();
    WaterWayObj = self.FindChild("航道解锁水路");
    Plate = self.FindChild("航道地块");
    Waters.clear();
    Gates.clear();
    Areas.clear();
    for (Water* w : self.GetComponentsInChildren<Water>(true)) Waters.emplace_back(w);
    for (Gate* g : self.GetComponentsInChildren<Gate>(true)) Gates.emplace_back(g);
    for (Area* a : self.GetComponentsInChildren<Area>(true)) Areas.emplace_back(a);

    const bool open = WaterWayIsUnlock();
    if (engine::GameObject* dry = WaterWayObj.Get()) dry->SetActive(!open);
    for (const auto& w : Waters)
        if (w) w->GetGameObject().SetActive(open);
    for (const auto& g : Gates)
        if (g) g->GetGameObject().SetActive(open);

    // The tip hangs on the fourth area, so a waterway with fewer than four areas gets none.
    if (Areas.size() >= 4 && Areas[3])
        if (WaterWayTips* tips =
                GameEntry::Pool()->CreateObj<WaterWayTips>("WaterWayTips", &Areas[3]->GetGameObject()))
            tips->Init(this, [] {});
    // OpenInit is true only for a waterway already open here; one that opens later in the run sets
    // IsOpenUp and the stored flag but leaves OpenInit false.
    OpenInit = IsOpenUp = open;
}

float WaterWay::WaterWayReward() const {
    return rewardRead_.Get([this] { return kReward.Get(ID); });
}
void WaterWay::SetWaterWayReward(float value) {
    kReward.Set(ID, value);
}
bool WaterWay::WaterWayIsUnlock() const {
    return kIsUnlock.Get(ID);
}
void WaterWay::SetWaterWayIsUnlock(bool value) {
    kIsUnlock.Set(ID, value);
}

void WaterWay::DoEvent(EventID eventID, const EventArgs& param) {
    SceneComponent_Ex::DoEvent(eventID, param);
    if (eventID != EventID::WaterWayRefresh) return;
    const int index = ArgInt(eventID, param, 0, 0);
    const int group = ArgInt(eventID, param, 1, -1);
    if (group == ID) ChangeOjb_Finished(index);
}

void WaterWay::ChangeOjb_Finished(int index) {
    if (OpenInit || WaterWayIsUnlock()) return;
    MapManager* map = GameEntry::Map();
    if (index != 4 || !map || !map->FactoryUnLock()) return;
    IsOpenUp = true;
    // The flag is stored before any of the delayed steps, so a second report returns at the first
    // test, and a later Init that reads the flag shows the waterway open without the animation.
    SetWaterWayIsUnlock(true);
    engine::Log::Info(engine::Cat("航道", ID, "开启"));

    engine::Engine& e = engine::Engine::Current();
    engine::Ref<WaterWay> self(this);
    const double start = ID == 0 ? DelayTime_Step1 : 0.01;
    e.Delay(
        start,
        [self] {
            WaterWay* w = self.Get();
            if (!w) return;
            const size_t n = w->Waters.size();
            // Waters start from the back of the list, one step apart. With four waters and the
            // default 0.825 s, Waters[3] starts after 0.825 s and Waters[0] after 3.3 s.
            for (size_t k = 1; k <= n; ++k)
                if (Water* water = w->Waters[n - k].Get())
                    water->DelayUp(static_cast<float>(k) * w->WatersDelayUpTime);
            // Five steps are 4.125 s by default. With four waters the last one has then been
            // rising for 0.825 of its 1.5 s, so the dry channel goes while water already covers
            // the change.
            engine::Engine::Current().Delay(
                5.0 * w->WatersDelayUpTime,
                [self] {
                    WaterWay* ww = self.Get();
                    if (!ww) return;
                    if (engine::GameObject* dry = ww->WaterWayObj.Get()) dry->SetActive(false);
                    const size_t gates = ww->Gates.size();
                    for (size_t k = 1; k <= gates; ++k)
                        if (Gate* g = ww->Gates[gates - k].Get())
                            g->DelayShowObj(static_cast<float>(k) * ww->GateDelayShowTime);
                    for (const auto& a : ww->Areas)
                        if (Area* area = a.Get()) area->SetIsCompletedReward(true);
                },
                self);
        },
        self);

    if (ID != 0) return;
    // The first waterway raises the sea; the lock tutorial waits for the stored flag.
    BlockManager* blocks = GameEntry::Block();
    if (blocks) blocks->SetShowSea(true);
    if (engine::GameObject* sea = blocks ? blocks->SeaObj.Get() : nullptr) {
        sea->SetActive(true);
        const float y = GameEntry::MotionEffect()->GetCustomData(CustomDataID::海面上升的y轴坐标);
        engine::TweenLocalMoveY(sea->GetTransform(), y, DelayTime_SeaObj)
            .SetEase(engine::Ease::Linear)
            .SetTarget(engine::Ref<engine::Object>(sea));
    }
    // This runs from the report itself, beside the water chain and not after it. By default the
    // flag is set after 0.65 * 6.75 = 4.3875 s, while the sea is still rising and just before the
    // first water starts at 3.75 + 0.825 = 4.575 s.
    e.Delay(
        0.65 * DelayTime_SeaObj, [] { GuideManager::kGuide_WaterValve.Set(true); }, self);
}

double WaterWay::CycleIncome() const {
    // IDs 0 to 2 share one research item and 3 to 5 the other. A buff of 50 with a multiplier of 2
    // gives 100 a cycle; a missing item gives 0.
    const StudyData* study =
        GameEntry::Data()->GetStudyData(ID < 3 ? StudyID::一到三条水闸的收益 : StudyID::三到六条水闸的收益);
    const double bonus = study ? study->CurBuff() : 0.0;
    const double income = bonus * AdsDoubleMultiple();
    // Infinite, NaN and negative results become 0, so a bad figure can never spoil the stored
    // reward or the run's total.
    return std::isfinite(income) && income > 0 ? income : 0.0;
}

void WaterWay::AddCycleIncome() {
    // Read once, so the run's total and the stored reward grow by the same amount.
    const double income = CycleIncome();
    ++s_Cycles;
    s_Income += income;
    SetWaterWayReward(static_cast<float>(WaterWayReward() + income));
}
