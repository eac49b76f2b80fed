#include "Game/Scripts/Economy/FossilBase.h"

#include <algorithm>
#include <string>

#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/UI/UIFossil.h"
#include "Game/Scripts/World/BoneTag.h"
#include "Game/Scripts/World/FossilBoothTips.h"
#include "Game/Scripts/World/PointManager.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/Log.h"
#include "platform/physics/Colliders.h"
#include "platform/tween/Tween.h"

// ------------------------------------------------------------- a piece

void BonePiece::OnEnable() {
    engine::Transform& t = GetTransform();
    engine::KillTweensOf(&t);
    t.SetLocalScale(glm::vec3(0.0f));
    engine::TweenScale(t, glm::vec3(1.15f), 0.12f).SetEase(engine::Ease::OutQuad).OnComplete([&t] {
        engine::TweenScale(t, glm::vec3(1.0f), 0.2f).SetEase(engine::Ease::InOutQuad);
    });
}

void BonePiece::OnDisable() {
    engine::Transform& t = GetTransform();
    engine::KillTweensOf(&t);
    t.SetLocalScale(glm::vec3(1.0f));
}

// ------------------------------------------------------------- the booth

namespace {

// Every descendant of `root` in hierarchy order, inactive ones included, the
// root itself excluded.
void CollectPieces(engine::GameObject& root, std::vector<engine::Ref<engine::GameObject>>& out) {
    for (const auto& child : root.Children()) {
        out.emplace_back(child.get());
        CollectPieces(*child, out);
    }
}

engine::GameObject* BoneHolder(engine::GameObject& booth) {
    BoneTag* tag = booth.GetComponentInChildren<BoneTag>(true);
    return tag ? &tag->GetGameObject() : nullptr;
}

}  // namespace

bool FossilBase::IsUnLock() const {
    return kFossilUnLock.Get(engine::EnumName(ID));
}

bool FossilBase::IsCompleted() const {
    return _data ? _data->IsCompleted() : false;
}

double FossilBase::TrueRevenue() const {
    return _data ? _data->TrueRevenue() : 500.0;
}

void FossilBase::Init() {
    m_Init = true;
    // 1. The bone holder and its variants.
    if (engine::GameObject* holder = BoneHolder(GetGameObject())) {
        _Lv1 = engine::Ref<engine::GameObject>(holder->FindChild("LV1"));
        _Lv2 = engine::Ref<engine::GameObject>(holder->FindChild("LV2"));
        _Lv3 = engine::Ref<engine::GameObject>(holder->FindChild("LV3"));
    } else {
        engine::Log::Warning(engine::Cat("展台", engine::EnumName(ID), "没有骨架(BoneTag)"));
    }
    // 2. The six viewing points.
    GetPos();
    // 3. The record and the tip.
    _data = GameEntry::Data() ? GameEntry::Data()->GetTables().GetFossilData(ID) : nullptr;
    if (!_data) engine::Log::Error(engine::Cat("展台", engine::EnumName(ID), "没有数据"));
    if (!Tips) {
        for (FossilBoothTips* t : GetGameObject().GetComponentsInChildren<FossilBoothTips>(true))
            if (t->GetGameObject().ActiveInHierarchy()) {
                Tips = engine::Ref<FossilBoothTips>(t);
                break;
            }
    }
    if (_data) _data->TypeInit();
    // 4. The progress group shows only once unlocked.
    if (FossilBoothTips* t = Tips.Get()) t->SetVisibility(IsUnLock());
    // 5. The lock marker and whether the booth can be tapped.
    RefreshLock();
    // 6. The skeleton and its variant.
    BoneInit();
    BoneRefresh();
    UnLockTypeRefresh();
    // 7. The looks.
    _LockObj = engine::Ref<engine::GameObject>(GetGameObject().FindChild("未解锁"));
    _unLockObj = engine::Ref<engine::GameObject>(GetGameObject().FindChild("已解锁"));
    ShowLooks();
    // 8. The effects.
    particles.clear();
    for (engine::ParticleEffect* p : GetGameObject().GetComponentsInChildren<engine::ParticleEffect>(true))
        if (p->GetGameObject().Name() == "P1") particles.emplace_back(p);
}

void FossilBase::GetPos() {
    BoothPos.clear();
    pointStatus.clear();
    PointManager* pm = GameEntry::Point();
    for (int i = 0; i < 6; ++i) {
        PointNode* p = pm ? pm->FindNode(engine::Cat(engine::EnumName(ID), "观看点", i)) : nullptr;
        if (!p) continue;  // logged by the lookup; visitors use the others
        BoothPos.emplace_back(p);
        pointStatus[p] = false;
    }
}

bool FossilBase::LinkOpen() const {
    if (!_data) return false;
    if (_data->LinkBooth.empty()) return true;
    const FossilData* link = GameEntry::Data()->GetTables().GetFossilData(_data->LinkBooth);
    return link && link->IsUnLock();
}

void FossilBase::RefreshLock() {
    FossilBoothTips* tips = Tips.Get();
    const bool locked = !IsUnLock();
    const double price = _data ? _data->Price_money : 0.0;
    if (ID == FossilID::恐龙1) {
        engine::Log::Info(engine::Cat("展台", engine::EnumName(ID), locked ? "未解锁" : "已解锁"));
        if (tips) tips->SetLockObjState(locked, price);
        return;
    }
    // A predecessor the table does not know keeps this booth closed: it could
    // never be opened in order.
    if (_data && !_data->LinkBooth.empty() && !GameEntry::Data()->GetTables().GetFossilData(_data->LinkBooth))
        engine::Log::Error(
            engine::Cat("展台", engine::EnumName(ID), "的前置展台", _data->LinkBooth, "不存在"));
    const bool offered = _data && LinkOpen() && locked;
    if (tips) tips->SetLockObjState(offered, price);
    if (auto* box = GetGameObject().GetComponent<engine::BoxCollider>()) box->SetEnabled(offered);
}

void FossilBase::ShowLooks() {
    const bool unlocked = IsUnLock();
    if (engine::GameObject* g = _LockObj.Get()) g->SetActive(!unlocked);
    if (engine::GameObject* g = _unLockObj.Get()) g->SetActive(unlocked);
}

const std::vector<engine::Ref<engine::GameObject>>& FossilBase::Pieces(UnLockType type) const {
    switch (type) {
        case UnLockType::DIAMOND:
            return _Lv2_Objs;
        case UnLockType::AD:
            return _Lv3_Objs;
        default:
            return _Lv1_Objs;
    }
}

int FossilBase::ShownPieces(UnLockType type) const {
    int n = 0;
    for (const auto& p : Pieces(type))
        if (p && p->ActiveSelf()) ++n;
    return n;
}

void FossilBase::BoneInit() {
    _Lv1_Objs.clear();
    _Lv2_Objs.clear();
    _Lv3_Objs.clear();
    if (engine::GameObject* g = _Lv1.Get()) CollectPieces(*g, _Lv1_Objs);
    if (engine::GameObject* g = _Lv2.Get()) CollectPieces(*g, _Lv2_Objs);
    if (engine::GameObject* g = _Lv3.Get()) CollectPieces(*g, _Lv3_Objs);
    if (_data) _data->InitSetMaxBone(10 * static_cast<int>(_Lv1_Objs.size()));
    const bool completed = IsCompleted();
    for (auto* list : {&_Lv1_Objs, &_Lv2_Objs, &_Lv3_Objs})
        for (const auto& p : *list) {
            if (!p) continue;
            if (!p->GetComponent<BonePiece>()) p->AddComponent<BonePiece>();
            if (!completed) p->SetActive(false);
        }
}

void FossilBase::BoneRefresh() {
    if (!_data) return;
    if (FossilBoothTips* t = Tips.Get()) {
        t->UpdateProgress(_data->CurBone(), _data->MaxBone());
        t->UpdateRevenue(_data->TrueRevenue());
    }
    if (IsCompleted()) {
        engine::Log::Info(_data->ID + "已经完成");
        for (auto* list : {&_Lv1_Objs, &_Lv2_Objs, &_Lv3_Objs})
            for (const auto& p : *list)
                if (p) p->SetActive(true);
        return;
    }
    // A variant with fewer pieces than "LV1" shows all it has.
    const auto& pieces = Pieces(_data->EnumUnLockType);
    const size_t n = std::min(pieces.size(), static_cast<size_t>(_data->CurBone() / 10));
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i]) pieces[i]->SetActive(i < n);
}

void FossilBase::UnLockTypeRefresh() {
    if (_data) _data->TypeInit();
    for (auto* lv : {&_Lv1, &_Lv2, &_Lv3})
        if (engine::GameObject* g = lv->Get()) g->SetActive(false);
    if (!_data || !IsUnLock()) return;
    engine::GameObject* shown = _data->EnumUnLockType == UnLockType::DIAMOND ? _Lv2.Get()
                                : _data->EnumUnLockType == UnLockType::AD    ? _Lv3.Get()
                                                                             : _Lv1.Get();
    if (shown) shown->SetActive(true);
}

PointNode* FossilBase::AssignPointToVisitor() {
    for (const auto& ref : BoothPos) {
        PointNode* p = ref.Get();
        if (p && !pointStatus[p]) {
            pointStatus[p] = true;
            return p;
        }
    }
    // Every point is taken: start over with all of them free.
    GetPos();
    if (BoothPos.empty() || !BoothPos.front()) return nullptr;
    PointNode* first = BoothPos.front().Get();
    pointStatus[first] = true;
    return first;
}

void FossilBase::ReleasePoint(PointNode* point) {
    auto it = pointStatus.find(point);
    if (it != pointStatus.end()) it->second = false;
}

void FossilBase::BuyUnLock(UnLockType unLock) {
    if (!_data) {
        engine::Log::Error(engine::Cat("展台", engine::EnumName(ID), "没有数据, 不能解锁"));
        return;
    }
    // A second purchase would change the kind of an open booth.
    if (IsUnLock()) return;
    _data->UnLockFossil(unLock);
    engine::Log::Info(engine::Cat(engine::EnumName(ID), "解锁成功"));
    GameEntry::Event()->Send(EventID::FossilUnLockRefresh, {std::string(engine::EnumName(ID))});
}

void FossilBase::AddBone() {
    if (!_data || IsCompleted() || !IsUnLock()) return;
    DataManager* data = GameEntry::Data();
    if (data->Bone() < 1) return;  // no bone in the wallet to place
    _data->SetCurBone(_data->CurBone() + 1);
    data->SetBone(data->Bone() - 1);
    // The second "P1" effect marks the bone landing; a booth with fewer plays none.
    if (particles.size() > 1)
        if (engine::ParticleEffect* p = particles[1].Get()) p->Play();
    engine::Log::Info("添加骨头");
    if (IsCompleted()) GameEntry::Event()->Send(EventID::FossilBoothComplete);
    GameEntry::Event()->Send(EventID::BoneRefresh, {std::string(engine::EnumName(ID))});
}

void FossilBase::Guide_OpenUI() {
    auto data = std::make_shared<UIFossilData>();
    data->fossilBase = engine::Ref<FossilBase>(this);
    GameEntry::UI()->OpenUI<UIFossil>(PanelLayer::Popup, data);
}

void FossilBase::DoEvent(EventID eventID, const EventArgs& param) {
    SceneComponent_Ex::DoEvent(eventID, param);
    if (!m_Init) return;
    const std::string me(engine::EnumName(ID));
    switch (eventID) {
        case EventID::RefreshBuildingUI:
            if (FossilBoothTips* t = Tips.Get(); t && _data) {
                t->UpdateProgress(_data->CurBone(), _data->MaxBone());
                t->UpdateRevenue(_data->TrueRevenue());
            }
            break;
        case EventID::FossilUnLockRefresh:
            RefreshLock();
            if (ArgString(eventID, param, 0) == me) {
                if (FossilBoothTips* t = Tips.Get()) t->SetVisibility(IsUnLock());
                UnLockTypeRefresh();
                ShowLooks();
                BoneRefresh();
            }
            if (IsCompleted())
                if (FossilBoothTips* t = Tips.Get()) t->StopHoldAnimation();
            break;
        case EventID::BoneRefresh:
            if (ArgString(eventID, param, 0) == me) BoneRefresh();
            break;
        case EventID::FossilBoothComplete:
            if (IsCompleted())
                if (FossilBoothTips* t = Tips.Get()) t->StopHoldAnimation();
            break;
        case EventID::ResetFossilAllBoothData:
            if (_data) _data->ResetToInitialState();
            break;
        default:
            break;
    }
}
