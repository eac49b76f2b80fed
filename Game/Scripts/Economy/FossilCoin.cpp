/*
 * Carries one coin through a cycle of pool use: OnCreate resets it, registers it with the museum
 * manager, picks its landing points and starts the jump, and OnRecycle settles and deregisters it.
 * CanGet and Revenue are the state that decides payment. OnRecycle credits Revenue while CanGet is
 * still set, so whoever pays through ShowPay has to clear CanGet before the coin goes back. Both
 * paths add to the wallet and to the manager's income figure.
 */
#include "Game/Scripts/Economy/FossilCoin.h"

#include <cmath>

#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Frame/AudioManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/Util.h"
#include "platform/core/Engine.h"
#include "platform/physics/Colliders.h"

void FossilCoin::OnCreate(const std::string& poolName) {
    PoolObj::OnCreate(poolName);
    engine::GameObject& g = GetGameObject();
    if (g.ChildCount() > 0) {
        g.Child(0)->SetActive(true);
        engine::KillTweensOf(&g.Child(0)->GetTransform());
        g.Child(0)->GetTransform().SetLocalScale(glm::vec3(1.0f));
    }
    if (auto* box = g.GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
    if (engine::GameObject* c = CoinObj.Get()) c->SetActive(true);
    if (engine::GameObject* c = CoinProObj.Get()) c->SetActive(false);
    // A reused coin may still carry tweens from its last use, which would keep moving it after the
    // reset below.
    m_Jump.Kill();
    engine::KillTweensOf(&GetTransform());
    GetTransform().SetLocalScale(glm::vec3(5.0f));
    // The offset is local to the visitor, so it has to be set, and the world position read, before
    // the coin changes parent further down.
    GetTransform().SetLocalPosition(glm::vec3(0.0f, 2.5f, 0.0f));
    initialPosition = GetTransform().Position();
    if (FossilManager* m = GameEntry::Fossil()) m->AddCoin(this);
    CanGet = true;
    // The worth starts at zero and is set by ChangeCoin; a coin returned before that pays nothing.
    Revenue = 0;
    GetPoints();
    // The coin stays where it lands while the visitor walks on.
    if (engine::GameObject* visitor = g.Parent()) g.SetParent(visitor->Parent(), true);
    Jump();
}

// Spreads the points evenly around the coin's present position at its present height. With 20
// points and radius 10 the step is 18 degrees, so point 0 is at x + 10 and point 5, at 90 degrees,
// is at z + 10.
void FossilCoin::GetPoints() {
    pointsPositions.clear();
    const glm::vec3 c = GetTransform().Position();
    // At least one point is made even for a zero or negative count, because Jump indexes the list
    // without checking for empty.
    const int n = pointsCount > 0 ? pointsCount : 1;
    for (int i = 0; i < n; ++i) {
        const float a = glm::radians(360.0f * static_cast<float>(i) / static_cast<float>(n));
        pointsPositions.emplace_back(c.x + std::cos(a) * radius, c.y, c.z + std::sin(a) * radius);
    }
    if (engine::GameObject* marker = PointMarker.Get())
        for (const glm::vec3& p : pointsPositions) marker->GetTransform().SetPosition(p);
}

void FossilCoin::Jump() {
    GetTransform().SetPosition(initialPosition);
    m_Landed = false;
    if (engine::GameObject* pro = CoinProObj.Get(); pro && pro->ActiveSelf()) {
        if (engine::Animator* a = animator_CoinPro.Get()) a->Play("CoinProAnim", 0.0f);
    } else if (engine::Animator* a = animator_Coin.Get()) {
        a->Play("CoinAnim", 0.0f);
    }
    const glm::vec3 to =
        pointsPositions[static_cast<size_t>(MuseumRandom(0, static_cast<int>(pointsPositions.size()) - 1))];
    engine::Ref<FossilCoin> self(this);
    m_Jump = engine::TweenJump(GetTransform(), to, jumpHeight, 1, duration)
                 .SetEase(engine::Ease::InOutQuad)
                 .OnComplete([self] {
                     if (FossilCoin* c = self.Get()) c->m_Landed = true;
                 });
}

void FossilCoin::ChangeCoin(bool t, double revenue) {
    if (engine::GameObject* c = CoinObj.Get()) c->SetActive(!t);
    if (engine::GameObject* c = CoinProObj.Get()) c->SetActive(t);
    Revenue = revenue;
}

void FossilCoin::OnRecycle() {
    PoolObj::OnRecycle();
    m_Jump.Kill();
    // A coin nobody collected pays as it goes; a collected one was paid once.
    if (CanGet && Revenue != 0) {
        // Cleared before the credit, so a nested return during AddMoney would not pay again.
        CanGet = false;
        if (DataManager* data = GameEntry::Data()) data->AddMoney(Revenue, true, true, true);
        if (FossilManager* m = GameEntry::Fossil()) m->CountIncome(Revenue);
    }
    CanGet = false;
    Revenue = 0;
    if (FossilManager* m = GameEntry::Fossil()) m->RemoveCoin(this);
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

// Takes the amount from the caller and leaves Revenue and CanGet alone, since the sum may cover
// several coins. The credit comes before the label check, so a coin without a label still pays.
void FossilCoin::ShowPay(double value) {
    if (DataManager* data = GameEntry::Data()) data->AddMoney(value, true, true, true);
    if (FossilManager* m = GameEntry::Fossil()) m->CountIncome(value);
    if (AudioManager* audio = GameEntry::Audio()) audio->PlaySound("YX_GetCoin");
    engine::Text* txt = _txtMsg.Get();
    if (!txt) return;
    engine::GameObject& g = txt->GetGameObject();
    engine::Transform& t = g.GetTransform();
    // An earlier float still running would fight over height and alpha, and its end would hide the
    // new amount.
    engine::KillTweensOf(&t);
    engine::KillTweensOf(txt);
    g.SetActive(true);
    txt->text = "+" + Util::Num2String(value);
    txt->color.a = 1.0f;
    t.SetLocalPosition(glm::vec3(t.LocalPosition().x, -15.0f, t.LocalPosition().z));
    engine::Ref<engine::GameObject> ref(&g);
    engine::TweenFade(*txt, 0.0f, 2.0f).SetEase(engine::Ease::Linear).SetUpdate(true);
    // Rises 60 units, from -15 to 45, in the same 2 s as the fade, then hides the label and puts
    // it back at its start height.
    engine::TweenLocalMoveY(t, 45.0f, 2.0f).SetEase(engine::Ease::Linear).SetUpdate(true).OnComplete([ref] {
        engine::GameObject* o = ref.Get();
        if (!o) return;
        o->SetActive(false);
        engine::Transform& tt = o->GetTransform();
        tt.SetLocalPosition(glm::vec3(tt.LocalPosition().x, -15.0f, tt.LocalPosition().z));
    });
}
