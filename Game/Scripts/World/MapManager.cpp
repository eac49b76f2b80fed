#include "Game/Scripts/World/MapManager.h"

#include <algorithm>
#include <charconv>

#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilCoin.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Economy/RoughBase.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/UI/UIBuildingReward.h"
#include "Game/Scripts/UI/UIFossil.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/Factory.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/WaterWay.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/tween/Tween.h"

namespace {

// The component of class T on the collider's object or the nearest parent
// that has one: a tap target may carry its collider on a child object.
template <typename T>
T* PickedComponent(const engine::RaycastHit& hit) {
    engine::Collider* c = hit.collider.Get();
    return c ? c->GetGameObject().GetComponentInParent<T>() : nullptr;
}

}  // namespace

void MapManager::OnServiceInit() {
    InitFinished = false;
    CollectBuildings();
    if (engine::GameObject* f = FactoryObj.Get()) f->SetActive(FactoryUnLock());
}

void MapManager::Awake() {
    SceneComponent_Ex::Awake();
}

void MapManager::CollectBuildings() {
    AllBuildingBase.clear();
    std::vector<RoughBase*> found = GetGameObject().GetComponentsInChildren<RoughBase>(true);
    // Equal ids keep their hierarchy order.
    std::stable_sort(found.begin(), found.end(),
                     [](RoughBase* a, RoughBase* b) { return a->ID() < b->ID(); });
    AllBuildingBase.reserve(found.size());
    for (RoughBase* r : found) AllBuildingBase.emplace_back(r);
}

void MapManager::Init() {
    for (const auto& ref : AllBuildingBase)
        if (RoughBase* r = ref.Get()) r->Init();
    engine::Log::Info("Delay");
    // A one-second pause whose callback does nothing: kept so the start-up
    // keeps its timer, which tests and the log follow.
    engine::Engine::Current().Delay(
        1.0, [] {}, engine::Ref<engine::Object>(this));
    engine::Log::Info("Delay2");
    GameEntry::Assign<BlockManager>()->Init();
    GameModules::Start(StartStage::MapInit);
}

void MapManager::Update() {
    if (!InitFinished) return;
    CheckAllBuilt();
    engine::Input& in = engine::Input::Get();
    if (in.KeyDownThisFrame(engine::Key::Backspace))
        engine::Engine::Current().SetTimeScale(engine::Time::Scale() >= 29.9 ? 1.0 : 30.0);
    if (in.PointerDownThisFrame())
        Press();
    else if (in.PointerUpThisFrame())
        Release();
}

void MapManager::CheckAllBuilt() {
    // Everything is built when the last object of the sorted list is: the
    // trucks build the list strictly in order. An empty list is never "all
    // built" (it is reported once instead of being read).
    if (AllBuildingBase.empty()) {
        if (!warnedShortList_) {
            warnedShortList_ = true;
            engine::Log::Warning("the map holds no buildable objects; the all-built check is off");
        }
        AllBuildingFinished = false;
        return;
    }
    RoughBase* last = AllBuildingBase.back().Get();
    if (last && last->IsCompleted()) {
        AllBuildingFinished = true;
        if (GameEntry::Block()) GameEntry::Block()->HideArm();
    } else {
        AllBuildingFinished = false;
    }
}

glm::vec3 MapManager::TapReference(glm::vec2 pointer) {
    // The pointer's pixels go through the camera's world-to-screen projection as
    // if they were a world position; only distances between two such values are
    // ever compared.
    const glm::vec3 p(pointer.x, pointer.y, 0.0f);
    if (engine::Camera* cam = engine::Camera::Main()) return cam->WorldToScreenPoint(p);
    return p;
}

bool MapManager::TapTest() const {
    const glm::vec3 now = TapReference(engine::Input::Get().PointerPosition());
    return glm::distance(now, _clickPos) < kTapDistance;
}

void MapManager::Press() {
    engine::Input& in = engine::Input::Get();
    if (in.IsPointerOverUI()) return;
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    const glm::vec2 pointer = in.PointerPosition();
    const engine::Ray ray = cam->ScreenPointToRay(pointer);
    auto& physics = engine::Engine::Current().Get<engine::PhysicsSystem>();
    constexpr float inf = engine::PhysicsSystem::kInfinity;

    if (physics.Raycast(ray, _hitInfo, inf, engine::LayerBit(8))) {
        CurSelectBuilding = PickedComponent<BuildingBase>(_hitInfo);
        if (CurSelectBuilding) {
            _isHitBuilding = true;
            _clickPos = TapReference(pointer);
        }
        CurSelectFactory = PickedComponent<Factory>(_hitInfo);
        if (CurSelectFactory && !FactoryUnLock()) {
            engine::Log::Info("ClickFactory");
            _isHitBuilding = true;
            _clickPos = TapReference(pointer);
        }
    }
    if (physics.Raycast(ray, _hitInfo, inf, engine::LayerBit(16))) {
        CurSelectArea = PickedComponent<WaterWay>(_hitInfo);
        if (CurSelectArea) {
            _isHitArea = true;
            _clickPos = TapReference(pointer);
        }
    }
    if (physics.Raycast(ray, _hitInfo, inf, engine::LayerBit(18))) {
        CurSelectCoin = PickedComponent<FossilCoin>(_hitInfo);
        if (CurSelectCoin) {
            _isHitCoin = true;
            // The coin's hit point is the centre of the pick-up sphere; it is kept
            // apart from the tap reference, which the other kinds still test.
            _coinHitPos = _hitInfo.point;
            GatherCoins(_coinHitPos);
        }
    }
    if (physics.Raycast(ray, _hitInfo, inf, engine::LayerBit(19))) {
        CurSelectBooth = PickedComponent<FossilBase>(_hitInfo);
        if (CurSelectBooth) {
            _isHitBooth = true;
            _clickPos = TapReference(pointer);
        }
    }
}

void MapManager::GatherCoins(const glm::vec3& centre) {
    nearbyCoins.clear();
    auto& physics = engine::Engine::Current().Get<engine::PhysicsSystem>();
    for (engine::Collider* c : physics.OverlapSphere(centre, detectionRadius, coinLayer)) {
        FossilCoin* coin = c->GetGameObject().GetComponentInParent<FossilCoin>();
        if (!coin || !coin->CanGet) continue;
        // A coin with several colliders is gathered once.
        if (std::find(nearbyCoins.begin(), nearbyCoins.end(), coin) != nearbyCoins.end()) continue;
        nearbyCoins.emplace_back(coin);
    }
}

void MapManager::CollectCoins() {
    double total = 0.0;
    int collected = 0;
    for (const auto& ref : nearbyCoins) {
        FossilCoin* coin = ref.Get();
        // A coin taken by something else since the press (or recycled) is
        // skipped; the others are still collected and paid.
        if (!coin || !coin->CanGet) continue;
        total += coin->Revenue;
        ++collected;
        if (engine::BoxCollider* box = coin->GetGameObject().GetComponent<engine::BoxCollider>())
            box->SetEnabled(false);
        coin->CanGet = false;
        engine::GameObject& g = coin->GetGameObject();
        if (g.ChildCount() == 0) {
            coin->DelayRecycle();
            continue;
        }
        engine::Transform& child = g.Child(0)->GetTransform();
        engine::Ref<FossilCoin> keep(coin);
        engine::Ref<engine::GameObject> childRef(g.Child(0));
        engine::TweenScale(child, glm::vec3(1.2f), 0.3f).OnComplete([keep, childRef] {
            engine::GameObject* c = childRef.Get();
            if (!keep || !c) return;
            engine::TweenScale(c->GetTransform(), glm::vec3(0.0f), 0.45f).OnComplete([keep] {
                if (FossilCoin* k = keep.Get()) k->DelayRecycle();
            });
        });
    }
    if (collected == 0) return;
    // The pay-out floats over the tapped coin; if that one is gone, over the
    // first coin collected.
    FossilCoin* payer = CurSelectCoin.Get();
    if (!payer) {
        for (const auto& ref : nearbyCoins)
            if ((payer = ref.Get())) break;
    }
    if (payer) payer->ShowPay(total);
}

void MapManager::Release() {
    if (_isHitBuilding && TapTest() && CurSelectBuilding && CurSelectBuilding->IsCompletedReward()) {
        auto data = std::make_shared<UIBuildingRewardData>();
        data->IsDiamond = true;
        data->Building = CurSelectBuilding;
        GameEntry::UI()->OpenUI<UIBuildingReward>(PanelLayer::Popup, data);
    }
    if (_isHitArea && TapTest() && CurSelectArea && CurSelectArea->WaterWayReward() > 0) {
        auto data = std::make_shared<UIBuildingRewardData>();
        data->IsDiamond = false;
        data->Area = CurSelectArea;
        GameEntry::UI()->OpenUI<UIBuildingReward>(PanelLayer::Popup, data);
    }
    // A tap on the locked factory does nothing more.
    if (_isHitCoin) CollectCoins();
    if (_isHitBooth && TapTest() && CurSelectBooth && !CurSelectBooth->IsUnLock()) {
        auto data = std::make_shared<UIFossilData>();
        data->fossilBase = CurSelectBooth;
        GameEntry::UI()->OpenUI<UIFossil>(PanelLayer::Popup, data);
    }
    ClearSelection();
}

void MapManager::ClearSelection() {
    CurSelectCoin = nullptr;
    CurSelectFactory = nullptr;
    _isHitBuilding = _isHitArea = _isHitCoin = _isHitBooth = false;
    _clickPos = glm::vec3(0.0f);
    _coinHitPos = glm::vec3(0.0f);
    nearbyCoins.clear();
}

void MapManager::DoEvent(EventID eventID, const EventArgs& param) {
    SceneComponent_Ex::DoEvent(eventID, param);
    if (eventID == EventID::Guide_WaterValve) {
        if (Factory* f = GetFactory())
            f->PlayValveSequence();
        else
            engine::Log::Warning("the valve sequence has no factory to run on");
    }
}

RoughBase* MapManager::GetBuilding(BuildingID ID) {
    // The enumeration's value is the building's id.
    return GetBuilding(std::to_string(static_cast<int>(ID)));
}

RoughBase* MapManager::GetBuilding(std::string_view ID) {
    for (const auto& ref : AllBuildingBase)
        if (RoughBase* r = ref.Get(); r && std::to_string(r->ID()) == ID) return r;
    engine::Log::Error(engine::Cat("找不到ID为<color=green>", ID, "</color>的建筑"));
    return nullptr;
}

int MapManager::GetCompleteBuildingNum() const {
    int n = 0;
    for (const auto& ref : AllBuildingBase)
        if (RoughBase* r = ref.Get();
            r && r->IsCompleted() && r->GetGameObject().GetComponent<BuildingBase>())
            ++n;
    return n;
}

RoughBase* MapManager::GetNotCompleteBuilding() {
    for (const auto& ref : AllBuildingBase)
        if (RoughBase* r = ref.Get(); r && !r->IsCompleted()) return r;
    // Expected once the map is complete (the trucks ask on their way out).
    engine::Log::Warning("找不到未完成的建筑");
    return nullptr;
}

void MapManager::RefreshArea4IsFinished() {
    if (Area4IsFinished) return;
    BlockManager* blocks = GameEntry::Block();
    if (!blocks) return;
    // The first waterway's areas are the first four; its fourth is the last dug.
    Area* fourth = nullptr;
    for (const auto& ref : blocks->Areas)
        if (Area* a = ref.Get(); a && a->WaterWayGroup == 0 && (!fourth || a->AreaNo > fourth->AreaNo))
            fourth = a;
    if (fourth && fourth->AreaState == AREASTATE::完工) {
        Area4IsFinished = true;
        engine::Log::Info(engine::Cat("区域", fourth->AreaNo, "已挖完: 水闸引导可以开始"));
    }
}

bool MapManager::FactoryUnLock() const {
    return kFatory.Get();
}

void MapManager::SetFactoryUnLock(bool value) {
    kFatory.Set(value);
}

void MapManager::ClickOpenFactory() {
    SetFactoryUnLock(true);
    if (engine::GameObject* f = FactoryObj.Get()) f->SetActive(true);
}

Factory* MapManager::GetFactory() const {
    engine::GameObject* f = FactoryObj.Get();
    if (!f) return nullptr;
    engine::GameObject* parent = f->Parent();
    return parent ? parent->GetComponent<Factory>() : nullptr;
}

void MapObj::OnCreate(const std::string& poolName) {
    PoolObj::OnCreate(poolName);
    GetTransform().SetLocalScale(glm::vec3(5.0f));
    GameEntry::Point()->RescanGraphs();
    engine::Engine::Current().Delay(
        0.5, [] {}, engine::Ref<engine::Object>(this));
    engine::Log::Info("Create");
    GameEntry::Assign<MapManager>()->Init();
}
