/*
 * Raises a building cube by cube from its stored progress, replaces the cubes with the finished
 * model and then runs the repeating reward. Init has to come first: it loads the layout and,
 * through BaseInit, reaches OnCreate, which makes the root node that CreateByIndex hangs the cubes
 * under. On completion DoCompleteAction sets the reward and plays the show, while OnComplete only
 * hides the root and starts the recycling pass. Progress and flags are stored under Name, so two
 * buildings with the same Name would share them.
 */
#include "Game/Scripts/Economy/BuildingBase.h"

#include <algorithm>
#include <cmath>

#include "Game/Scripts/Economy/CubeInfo.h"
#include "Game/Scripts/Economy/TaskManager.h"
#include "Game/Scripts/Frame/AudioManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/World/BuildingTips.h"
#include "Game/Scripts/World/MapManager.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Colliders.h"

namespace {

// Seconds the completion effect stays before it goes back to its pool.
constexpr double kEffectSeconds = 3.0;

// A turn by `degrees` about the vertical axis (left-handed, y up).
glm::vec3 TurnY(const glm::vec3& v, float degrees) {
    // A turn of 90 degrees takes (1, 0, 0) to (0, 0, -1); y is left as it is.
    const float t = glm::radians(degrees);
    const float c = std::cos(t), s = std::sin(t);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

}  // namespace

// --- Stored properties --------------------------------------------------------------

// A stored count beyond the layout's cubes (a damaged save) reads as the last
// cube rather than counting on past the end; the count is never stored beyond it.
int BuildingBase::Index() const {
    return kIndex.Get(Name, {0, 0, IndexBound()});
}
void BuildingBase::SetIndex(int value) {
    kIndex.Set(Name, std::min(value, IndexBound()));
}
int BuildingBase::IndexBound() const {
    // Without a layout MaxCount is 0, and using that as the bound would make SetIndex overwrite
    // the stored progress with 0. The wide bound keeps the count until a layout is available.
    return MaxCount() > 0 ? MaxCount() : kStoredCountMax;
}
int BuildingBase::MaxCount() const {
    return Data ? static_cast<int>(Data->Cubes.size()) : 0;
}
bool BuildingBase::IsCompleted() const {
    return completeRead_.Get([this] { return kComplete.Get(Name); });
}
void BuildingBase::SetIsCompleted(bool value) {
    kComplete.Set(Name, value);
}
bool BuildingBase::IsCompletedReward() const {
    return rewardRead_.Get([this] { return kCompleteReward.Get(Name); });
}
void BuildingBase::SetIsCompletedReward(bool value) {
    kCompleteReward.Set(Name, value);
}

// --- Start-up --------------------------------------------------------------------------

void BuildingBase::Init() {
    // Checked before anything else: a second call must not rebuild the root
    // node, re-register the stops or make a second tip.
    if (_isInit) {
        engine::Log::Error(
            engine::Cat(GetGameObject().Name(), "改建筑已经初始化，不需要再次调用Init,请检查代码"));
        return;
    }
    boxCollider = engine::Ref<engine::BoxCollider>(GetGameObject().GetComponent<engine::BoxCollider>());
    // Taken before BaseInit, because OnCreate adds the cube root as a further child. On a site
    // without a finished model, Child(0) would then return that root.
    if (GetGameObject().ChildCount() > 0)
        _objComplete = engine::Ref<engine::GameObject>(GetGameObject().Child(0));
    // Must precede BaseInit, since OnCreate returns at once when Data is null and no root would be
    // made.
    Data = GameEntry::Building()->GetBuildingData(Name);

    BaseInit();  // OnCreate, truck stops, layer
    // Only a completed building can be tapped (its tip keeps this up to date).
    if (engine::BoxCollider* box = boxCollider.Get()) box->SetEnabled(IsCompleted());

    // This also sets the flag on unfinished sites, so it does not prove completion;
    // RefreshRewardCountdown tests IsCompleted before it looks at the flag.
    if (Data) SetIsCompletedReward(!Data->InBuilding());
    if (PoolManager* pool = GameEntry::Pool()) {
        if (BuildingTips* tip = pool->CreateObj<BuildingTips>("BuildingTips", &GetTransform())) {
            tips = engine::Ref<BuildingTips>(tip);
            if (RootNodePostion.x > 0) {
                glm::vec3 p = tip->GetTransform().LocalPosition();
                p.x = RootNodePostion.x;
                tip->GetTransform().SetLocalPosition(p);
            }
            tip->Init(this, [] {});
        }
    }
}

void BuildingBase::OnCreate() {
    if (!Data) return;
    engine::GameObject* root =
        engine::Engine::Current().GetScene().CreateObject(Data->Name, &GetGameObject());
    _objRootNode = engine::Ref<engine::GameObject>(root);
    engine::Transform& t = root->GetTransform();
    t.SetLocalPosition(RootNodePostion);
    t.SetLocalScale(glm::vec3(0.3f));
    t.SetLocalEulerAngles(RootNodeRotate);
    if (IsCompleted()) {
        OnComplete();
        return;
    }
    // Hidden by scale and not by deactivation; PlayCompleteShow sets the scale back to 1.
    if (engine::GameObject* done = _objComplete.Get()) done->GetTransform().SetLocalScale(glm::vec3(0.0f));
    // Index is the number of cubes placed, so 12 rebuilds cubes 0 to 11. The min matters for a
    // layout with no cubes, where Index is bounded only by kStoredCountMax.
    const int shown = std::min(Index(), MaxCount());
    for (int i = 0; i < shown; ++i) CreateByIndex(i);
}

// --- Cubes ------------------------------------------------------------------------------

void BuildingBase::CreateByIndex(int index) {
    if (IsCompleted()) {
        OnComplete();
        return;
    }
    if (!Data) return;  // the missing layout was logged when it was read
    if (index < 0 || index >= MaxCount()) {
        engine::Log::Error(engine::Cat(GetGameObject().Name(), " has no cube ", index));
        return;
    }
    engine::GameObject* root = _objRootNode.Get();
    if (!root) return;
    const CubeData& cube = Data->Cubes[static_cast<size_t>(index)];
    // Layers are made on first use and shared by name. The depth comes from the cube that creates
    // the layer, so cubes with the same LayerName need the same ZPos.
    engine::GameObject* layer = root->FindChild(cube.LayerName);
    if (!layer) {
        layer = engine::Engine::Current().GetScene().CreateObject(cube.LayerName, root);
        engine::Transform& lt = layer->GetTransform();
        lt.SetLocalEulerAngles(glm::vec3(0.0f));
        lt.SetLocalPosition(glm::vec3(0.0f, 0.0f, cube.ZPos));
        lt.SetLocalScale(glm::vec3(1.0f));
    }
    CubeInfo* info = GameEntry::Pool()->CreateObj<CubeInfo>(cube.AssetName, &layer->GetTransform());
    if (!info) return;  // the pool has logged why
    info->Init(cube);
    _cubes.emplace_back(info);
}

glm::vec3 BuildingBase::GetCubePos(int index) {
    const glm::vec3 p = GetTransform().Position();
    if (!Data || Data->Cubes.empty()) return p;
    // An index outside the layout is clamped instead of refused: with 10 cubes, 10 gives cube 9
    // and -1 gives cube 0. CreateByIndex, by contrast, logs an error for both.
    if (index >= MaxCount()) index = MaxCount() - 1;
    if (index < 0) index = 0;
    const CubeData& cube = Data->Cubes[static_cast<size_t>(index)];
    // One layout unit is 1.5 world units. ZPos becomes height and Pos.y becomes depth, which the
    // return below subtracts. With no turn, Pos (2, 1) and ZPos 3 give d = (3, 4.5, 1.5), so the
    // depth moves the point by -1.5 in z.
    glm::vec3 d = TurnY(glm::vec3(1.5f * cube.Pos.x, 1.5f * cube.ZPos, 1.5f * cube.Pos.y), -RootNodeRotate.y);
    // Only the sign of the z turn counts here: 10 and 90 degrees both add the same quarter turn.
    if (RootNodeRotate.z > 0) {
        RotationZ = glm::vec3(0.0f, -90.0f, 0.0f);
        d = TurnY(d, -90.0f);
    }
    return {p.x + v3PosTestX + d.x + RootNodePostion.x, p.y + BuildingHight + d.y + v3PosTestY,
            p.z - d.z + v3PosTestZ};
}

// --- Completion ---------------------------------------------------------------------------

void BuildingBase::OnComplete() {
    if (engine::GameObject* root = _objRootNode.Get()) root->SetActive(false);
    StartRecyclePass();
}

void BuildingBase::DoCompleteAction() {
    Complete = true;
    // Init left the collider off for an unfinished building, so one completed during play has to
    // be made tappable here.
    if (engine::BoxCollider* box = boxCollider.Get()) box->SetEnabled(true);
    SetIsCompletedReward(true);
    if (TaskManager* task = GameEntry::Task(); task && GameEntry::Map())
        task->SetBuildingCompleteNum(GameEntry::Map()->GetCompleteBuildingNum());
    if (Data && Data->Name == "建筑11") kBuild2Completed.Set(true);
    PlayCompleteShow();
}

void BuildingBase::ShowCompleted() {
    // The end of a recycling pass replays only the show: the reward, the task
    // count and the stage flag belong to the completion itself, so a reward
    // claimed while the last cubes were still landing is not made ready again.
    PlayCompleteShow();
}

void BuildingBase::PlayCompleteShow() {
    if (engine::GameObject* done = _objComplete.Get()) {
        done->SetActive(true);
        done->GetTransform().SetLocalScale(glm::vec3(1.0f));
    }
    if (PoolManager* pool = GameEntry::Pool()) {
        if (PoolObj* fx = pool->CreateObj<PoolObj>("TX_Pr_Build", &GetTransform())) {
            fx->GetTransform().SetLocalPosition(glm::vec3(0.0f));
            if (auto* p = fx->GetGameObject().GetComponentInChildren<engine::ParticleEffect>(true)) p->Play();
            engine::Ref<PoolObj> ref(fx);
            // The effect may be destroyed or already back in its pool when the delay ends, so the
            // reference is looked up again and InPool keeps it from being recycled twice.
            engine::Engine::Current().Delay(kEffectSeconds, [ref] {
                if (PoolObj* f = ref.Get(); f && !f->InPool()) f->RecycleSelf(false);
            });
        }
    }
    if (AudioManager* audio = GameEntry::Audio()) audio->PlaySound("YX_Builded");
}

// --- Rewards ---------------------------------------------------------------------------------

void BuildingBase::DoStartReward() {
    if (!Data) return;
    // InBuilding marks a running reward countdown here, not construction. Init reads it at the
    // next start to decide whether the reward is ready.
    Data->SetInBuilding(true);
    SetIsCompletedReward(false);
    Data->SetBuildDateNow();
}

bool BuildingBase::RefreshRewardCountdown() {
    if (!IsCompleted()) return false;
    if (IsCompletedReward()) return true;
    // Clearing InBuilding together with setting the flag ends the countdown once; later calls
    // return at the test above without asking for the remaining time.
    if (Data && Data->InBuilding() && Data->RemainingTime() <= 0) {
        Data->SetInBuilding(false);
        SetIsCompletedReward(true);
        return true;
    }
    return false;
}

void BuildingBase::TestComplete() {
    // DoCompleteAction does not write the stored flag itself, so it is set before that call.
    SetIsCompleted(true);
    for (const auto& c : _cubes)
        if (CubeInfo* cube = c.Get()) cube->GetGameObject().SetActive(false);
    DoCompleteAction();
    // The building may be gone when the two seconds are over, so the callback holds a Ref and
    // tests it instead of capturing this.
    engine::Ref<BuildingBase> self(this);
    engine::Engine::Current().Delay(2.0, [self] {
        if (BuildingBase* b = self.Get()) b->StartRecyclePass();
    });
}
