#include "Game/Scripts/World/WaterWay.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/WaterWayTips.h"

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

    if (Areas.size() >= 4 && Areas[3])
        if (WaterWayTips* tips =
                GameEntry::Pool()->CreateObj<WaterWayTips>("WaterWayTips", &Areas[3]->GetGameObject()))
            tips->Init(this, [] {});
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
