#include "Game/Scripts/World/BuildingTips.h"

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/BuildingManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/World/HeadTips.h"
#include "platform/physics/Colliders.h"

namespace {
// The ready rewards come from the boosters module; until it answers, the
// building's diamond reward is its base of 5 and no money amount is shown.
template <typename Ads = AdsManager>
double RewardOf(Ads* ads, bool diamond) {
    if (ads) {
        if (diamond) {
            if constexpr (requires { ads->BuildingReward_Diamond(); })
                return static_cast<double>(ads->BuildingReward_Diamond());
            else if constexpr (requires { ads->BuildingReward_Diamond; })
                return static_cast<double>(ads->BuildingReward_Diamond);
        } else {
            if constexpr (requires { ads->BuildingReward_Money(); })
                return static_cast<double>(ads->BuildingReward_Money());
            else if constexpr (requires { ads->BuildingReward_Money; })
                return static_cast<double>(ads->BuildingReward_Money);
        }
    }
    return diamond ? 5.0 : 0.0;
}

void Show(const engine::Ref<engine::GameObject>& g, bool on) {
    if (engine::GameObject* o = g.Get()) o->SetActive(on);
}
}  // namespace

void BuildingTips::Reflect(engine::Fields& f) {
    PoolObj::Reflect(f);
    f("_imgProgress", _imgProgress)("_txtMsg", _txtMsg)("ImgDiamond", ImgDiamond)("ImgMoney", ImgMoney);
    f("Text_DiamondReward", Text_DiamondReward)("Text_MoneyReward", Text_MoneyReward)("TypeIsDiamond",
                                                                                      TypeIsDiamond);
}

engine::GameObject* BuildingTips::Panel() const {
    engine::Image* img = _imgProgress.Get();
    if (!img) return nullptr;
    engine::GameObject* p = img->GetGameObject().Parent();
    return p ? p : &img->GetGameObject();
}

namespace {
// Building units between the roof and the tip's anchor (the badge hangs
// round it).
constexpr float kRoofGap = 0.3f;
}  // namespace

void BuildingTips::Init(::BuildingBase* data, std::function<void()> onComplete) {
    GetTransform().SetLocalScale(glm::vec3(0.05f));
    // The tip floats just above its building's roof: the building's collider
    // spans its finished model (in the building's own units, whatever scale
    // the map gives it). Without a collider, 17 units above the building's
    // foot, the height of a building at scale 1.
    float y = 17.0f;
    if (engine::BoxCollider* box = data ? data->boxCollider.Get() : nullptr)
        y = box->Center().y + 0.5f * box->Size().y + kRoofGap;
    GetTransform().SetLocalPosition(glm::vec3(0.0f, y, 0.0f));
    BuildingBase = engine::Ref<::BuildingBase>(data);
    _data = data ? data->Data : nullptr;
    GetGameObject().SetActive(true);
    _onComplete = std::move(onComplete);
    _shownRemaining = -1;
    _shownReward = -1.0;
}

void BuildingTips::Complete() {
    if (_onComplete) _onComplete();
    if (_data) _data->SetInBuilding(false);
    if (::BuildingBase* b = BuildingBase.Get()) b->SetIsCompletedReward(true);
}

void BuildingTips::LateUpdate() {
    _facing.Face(GetTransform());
    ::BuildingBase* b = BuildingBase.Get();
    engine::GameObject* panel = Panel();
    if (!b) {
        if (panel) panel->SetActive(false);
        return;
    }
    engine::BoxCollider* box = b->boxCollider.Get();
    if (!b->IsCompleted()) {
        if (box) box->SetEnabled(false);
        if (panel) panel->SetActive(false);
        return;
    }
    if (box) box->SetEnabled(true);
    if (panel) panel->SetActive(true);
    engine::Image* img = _imgProgress.Get();
    engine::Text* txt = _txtMsg.Get();
    if (_data && _data->InBuilding() && !b->IsCompletedReward()) {
        Show(ImgDiamond, false);
        Show(ImgMoney, false);
        const int remaining = _data->RemainingTime();
        if (remaining <= 0) {
            Complete();
            return;
        }
        const int total = _data->CurBuildTime();
        if (txt) {
            txt->GetGameObject().SetActive(true);
            if (remaining != _shownRemaining || txt->text.empty()) {
                txt->text = Util::Second2TimesFull00(remaining);
                _shownRemaining = remaining;
            }
        }
        if (img && total > 0)
            img->SetFillAmount(static_cast<float>(total - remaining) / static_cast<float>(total));
        return;
    }
    // A reward waits (or the layout record is missing): the ready look.
    if (img) img->SetFillAmount(1.0f);
    if (txt) txt->GetGameObject().SetActive(false);
    Show(ImgDiamond, TypeIsDiamond);
    Show(ImgMoney, !TypeIsDiamond);
    AdsManager* ads = GameEntry::Ads();
    engine::Text* t = (TypeIsDiamond ? Text_DiamondReward : Text_MoneyReward).Get();
    if (!t) return;
    const double reward = RewardOf(ads, TypeIsDiamond);
    if (reward != _shownReward || t->text.empty()) {
        t->text = Util::Num2String(reward);
        _shownReward = reward;
    }
}
