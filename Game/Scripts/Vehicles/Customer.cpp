#include "Game/Scripts/Vehicles/Customer.h"

#include <cmath>

#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilCoin.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"

bool IsBonusCoin(double chance, int draw) {
    return static_cast<int>(std::trunc(chance * 100.0)) >= draw;
}

void Customer::PlaceAt(PointNode* point) {
    if (!point) return;  // the lookup logged the missing name
    const glm::vec3 at = point->Position();
    if (engine::NavAgent* a = Agent())
        a->Teleport(at);
    else
        GetTransform().SetPosition(at);
}

void Customer::OnCreate(const std::string& poolName) {
    AIComponent::OnCreate(poolName);
    ++m_Run;
    m_Visits = 0;
    // A visitor handed out again starts as a walk-in (its recycling cleared the
    // bus flag); the museum marks a bus visitor and moves it to the bus's
    // drop-off point right after this.
    IsBusSpecial = false;
    if (PointManager* pm = GameEntry::Point())
        PlaceAt(pm->FindNode(engine::Cat("顾客生成点", MuseumRandom(1, 2))));
    FossilBooth.clear();
    skins.clear();
    if (engine::GameObject* holder = GetGameObject().FindChild("Skins"))
        for (const auto& c : holder->Children()) skins.emplace_back(c.get());
    if (!skins.empty()) {
        const int shown = MuseumRandom(0, static_cast<int>(skins.size()) - 1);
        for (size_t i = 0; i < skins.size(); ++i)
            if (skins[i]) skins[i]->SetActive(static_cast<int>(i) == shown);
        if (engine::GameObject* s = skins[static_cast<size_t>(shown)].Get())
            if (auto* anim = s->GetComponentInChildren<engine::Animator>(true)) SetAnimator(anim);
    }
    if (!_behavior) {
        auto* runner = GetGameObject().GetComponent<engine::BehaviorTreeRunner>();
        if (!runner) runner = GetGameObject().AddComponent<engine::BehaviorTreeRunner>();
        _behavior = engine::Ref<engine::BehaviorTreeRunner>(runner);
    }
    // Fresh tasks and variables for every visitor: nothing of the last tour
    // (its "nothing to visit" state, its booth count) carries over.
    if (engine::BehaviorTreeRunner* r = _behavior.Get()) {
        r->ClearTree();
        r->SetTree("顾客");
    }
}

void Customer::OnRecycle() {
    AIComponent::OnRecycle();
    ++m_Run;
    IsBusSpecial = false;
    FossilBooth.clear();
    ta = nullptr;
    if (HeadTips* tips = Tips()) tips->StopShowProgress();
    for (const auto& s : skins)
        if (s) s->SetActive(false);
    StopAllRoutines();
}

void Customer::VisitBooth(std::function<void()> action) {
    engine::Ref<Customer> self(this);
    const unsigned run = m_Run;
    auto drop = [self, run, action = std::move(action)] {
        Customer* c = self.Get();
        if (!c || c->m_Run != run || c->InPool()) return;
        if (!c->FossilBooth.empty())
            if (FossilBase* booth = c->FossilBooth.front().Get()) {
                if (FossilCoin* coin =
                        GameEntry::Pool()->CreateObj<FossilCoin>("FossilCoin", &c->GetTransform())) {
                    const bool bonus =
                        IsBonusCoin(StudyManager::BuffOf(StudyID::双倍概率), MuseumRandom(0, 100));
                    coin->ChangeCoin(bonus, booth->TrueRevenue());
                }
            }
        ++c->m_Visits;
        if (action) action();
    };
    if (HeadTips* tips = Tips()) {
        tips->ShowProgress(2.0f, std::move(drop));
        return;
    }
    // Without a head tip the two seconds still pass.
    engine::Engine::Current().Delay(2.0, std::move(drop), self);
}
