#include "Game/Scripts/Economy/FossilCoin.h"

#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/World/HeadTips.h"
#include "platform/core/Engine.h"
#include "platform/physics/Colliders.h"

void FossilCoin::OnCreate(const std::string& poolName) {
    PoolObj::OnCreate(poolName);
    CanGet = true;
    if (auto* box = GetGameObject().GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
    if (GetGameObject().ChildCount() > 0)
        GetGameObject().Child(0)->GetTransform().SetLocalScale(glm::vec3(1.0f));
}

void FossilCoin::DelayRecycle() {
    engine::Ref<FossilCoin> self(this);
    engine::Engine::Current().Delay(
        RecycleDelay,
        [self] {
            if (FossilCoin* c = self.Get(); c && !c->InPool()) c->RecycleSelf(false);
        },
        self);
}

void FossilCoin::ShowPay(double value) {
    if (HeadTips* tips = GetGameObject().GetComponentInChildren<HeadTips>(true)) {
        tips->ShowPay(value);
        return;
    }
    if (DataManager* data = GameEntry::Data()) data->AddMoney(value, true, true, true);
}
