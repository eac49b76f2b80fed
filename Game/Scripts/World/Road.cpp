/*
 * Shows a road either as loose pooled cubes or as its finished model, depending on the stored
 * completion flag. Init works out the cube offsets that GetCubePos later turns into world
 * positions for CreateByIndex. Progress is kept in the store rather than in the object, so
 * OnCreate can lay the same cubes again. Completion returns the cubes to the pool and scales the
 * model back up.
 */
#include "Game/Scripts/World/Road.h"

#include <algorithm>

#include "Game/Scripts/Economy/CubeInfo.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "platform/core/Log.h"

// A stored count beyond the road's cubes (a damaged save) reads as complete-to-be
// rather than counting on past the end; the count is never stored beyond it.
int Road::Index() const {
    return kIndex.Get(_id, {0, 0, IndexBound()});
}
void Road::SetIndex(int value) {
    kIndex.Set(_id, std::min(value, IndexBound()));
}
int Road::IndexBound() const {
    // Without a usable Size the bound cannot be 0, as that would pin the stored count at 0.
    return MaxCount() > 0 ? MaxCount() : kStoredCountMax;
}
int Road::MaxCount() const {
    return static_cast<int>(Size.x * Size.y);
}
bool Road::IsCompleted() const {
    return kComplete.Get(_id);
}
void Road::SetIsCompleted(bool value) {
    kComplete.Set(_id, value);
}

void Road::Init() {
    if (_isInit) {
        RoughBase::Init();  // logs the second call and changes nothing
        return;
    }
    _objComplete = engine::Ref<engine::GameObject>(&GetGameObject());
    Pos.clear();
    // The column runs fastest, so cubes fill one row before the next. With Size.y = 15, index 16
    // is row 1, column 1: (-1, 0, 1), placed at (-1.25, 0, 1.25) from the road.
    for (int i = 0; i < static_cast<int>(Size.x); ++i)
        for (int j = 0; j < static_cast<int>(Size.y); ++j) Pos.emplace_back(-j, 0, i);
    BaseInit();
}

void Road::OnCreate() {
    if (IsCompleted()) {
        OnComplete();
        return;
    }
    // Zero scale hides the finished model while the cubes stand in for it.
    GetTransform().SetLocalScale(glm::vec3(0.0f));
    for (int k = 0; k < Index() && k < MaxCount(); ++k) CreateByIndex(k);
}

glm::vec3 Road::GetCubePos(int index) {
    if (Pos.empty()) return GetTransform().Position();
    if (index >= static_cast<int>(Pos.size())) index = static_cast<int>(Pos.size()) - 1;
    if (index < 0) index = 0;
    return GetTransform().Position() + 1.25f * Pos[static_cast<size_t>(index)];
}

void Road::CreateByIndex(int index) {
    if (IsCompleted()) {
        OnComplete();
        return;
    }
    // The cubes hang beside the road, not under it, or its zero scale would hide them too.
    engine::GameObject* parent = GetGameObject().Parent();
    CubeInfo* cube =
        GameEntry::Pool()->CreateObj<CubeInfo>("Road_Cube", parent ? &parent->GetTransform() : nullptr);
    if (!cube) return;
    if (!cube->Materials.empty()) cube->SetMaterial(cube->Materials.front());
    cube->GetTransform().SetPosition(GetCubePos(index));
    cube->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f));
    _cubes.emplace_back(cube);
}

void Road::OnComplete() {
    // A cube already back in the pool is skipped so that it is not recycled twice.
    for (const auto& c : _cubes)
        if (CubeInfo* cube = c.Get(); cube && !cube->InPool()) cube->RecycleSelf(false);
    _cubes.clear();
    DoCompleteAction();
}

void Road::DoCompleteAction() {
    Complete = true;
    GetTransform().SetLocalScale(glm::vec3(1.0f));
}
