/*
 * Binds a pooled tip to a waterway and then polls it: LateUpdate turns the tip to the camera,
 * reads the stored reward and switches the panel and the waterway's collider together, so what can
 * be tapped matches what is shown.
 */
#include "Game/Scripts/World/WaterWayTips.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/World/HeadTips.h"

void WaterWayTips::Init(::WaterWay* data, std::function<void()> onComplete) {
    GetTransform().SetLocalScale(glm::vec3(0.05f));
    GetTransform().SetLocalPosition(glm::vec3(0.0f, 17.0f, 0.0f));
    WaterWay = engine::Ref<::WaterWay>(data);
    _onComplete = std::move(onComplete);
    // No reward above 0 equals -1, so a tip bound again formats its text anew and does not keep
    // the last waterway's amount.
    _shownReward = -1.0;
}

engine::GameObject* WaterWayTips::Panel() const {
    engine::Image* img = _imgProgress.Get();
    if (!img) return nullptr;
    engine::GameObject* p = img->GetGameObject().Parent();
    // An image without a parent serves as its own panel.
    return p ? p : &img->GetGameObject();
}

double WaterWayTips::Reward() const {
    ::WaterWay* w = WaterWay.Get();
    return w ? w->WaterWayReward() : 0.0;
}

void WaterWayTips::LateUpdate() {
    _facing.Face(GetTransform());
    ::WaterWay* w = WaterWay.Get();
    engine::GameObject* panel = Panel();
    const double reward = Reward();
    engine::BoxCollider* box = w ? w->BoxCollider.Get() : nullptr;
    if (reward > 0) {
        if (box) box->SetEnabled(true);
        if (panel) panel->SetActive(true);
        engine::Text* t = Text_MoneyReward.Get();
        if (t && (reward != _shownReward || t->text.empty())) {
            t->text = Util::Num2String(reward);
            _shownReward = reward;
        }
    } else {
        if (box) box->SetEnabled(false);
        if (panel) panel->SetActive(false);
    }
}
