/*
 * Carries a map object from start-up to its finished model. BaseInit registers the truck stops and
 * copies the completion state; trucks then take a stop through GetCarPos and give it back through
 * CarLeave. AddOneCube does the counting and CreateByIndex handles a landing, which on a completed
 * object leads through OnComplete to RecyclePass, where _cubes is emptied over several frames.
 */
#include "Game/Scripts/Economy/RoughBase.h"

#include <random>

#include "Game/Scripts/Economy/CubeInfo.h"
#include "platform/core/Log.h"

namespace {

std::mt19937& StopRandom() {
    // The seed is fixed, so the same order of requests draws the same stops in each run.
    static std::mt19937 rng(20240611u);
    return rng;
}

}  // namespace

int RoughBase::LayerOfHeight(float y) {
    if (y < 25.0f) return 1;
    if (y < 50.0f) return 2;
    if (y < 80.0f) return 3;
    if (y < 110.0f) return 4;
    return 1;
}

void RoughBase::Init() {
    if (_isInit) {
        engine::Log::Error(
            engine::Cat(GetGameObject().Name(), "改建筑已经初始化，不需要再次调用Init,请检查代码"));
        return;
    }
    BaseInit();
}

void RoughBase::BaseInit() {
    OnCreate();
    // A repeated stop stays in CarPos but gets no second entry here. The zero stop added after
    // this loop has no entry either, so it is never marked as taken and can serve several trucks
    // at once.
    for (const glm::vec3& p : CarPos) {
        bool known = false;
        for (const auto& entry : _dicCarPos) known = known || entry.first == p;
        if (known) {
            engine::Log::Error(engine::Cat(GetGameObject().Name(), "存在相同的运输车交互点"));
            continue;
        }
        _dicCarPos.emplace_back(p, engine::Ref<engine::GameObject>());
    }
    // Without a stop of its own the truck stops at the object itself: the
    // stops are offsets from the object's position, so the offset is zero.
    if (CarPos.empty()) CarPos.push_back(glm::vec3(0.0f));
    TheLayer = LayerOfHeight(GetTransform().Position().y);
    Complete = IsCompleted();
    _isInit = true;
}

int RoughBase::AddOneCube() {
    if (IsCompleted()) return MaxCount();
    // With MaxCount 3 and Index 2, this stores 3, completes the object and returns 2, the index of
    // the cube just counted. A further call returns 3, which is no valid cube index.
    SetIndex(Index() + 1);
    if (Index() >= MaxCount()) {
        SetIsCompleted(true);
        Complete = true;
        DoCompleteAction();
    }
    return Index() - 1;
}

int RoughBase::AddOneCube(bool t) {
    if (t) return AddOneCube();
    return Index() - 1;
}

void RoughBase::CreateByIndex(int index) {
    (void)index;
    if (IsCompleted()) OnComplete();
}

glm::vec3 RoughBase::GetCubePos(int index) {
    (void)index;
    return glm::vec3(0.0f);
}

glm::vec3 RoughBase::GetCarPos(engine::GameObject* objCar) {
    if (CarPos.empty()) return GetTransform().Position();
    bool anyFree = false;
    for (const auto& entry : _dicCarPos) anyFree = anyFree || !entry.second;
    std::uniform_int_distribution<size_t> pick(0, CarPos.size() - 1);
    glm::vec3 point = CarPos[pick(StopRandom())];
    if (anyFree) {
        // Only registered stops can be free; draw among them.
        std::vector<size_t> free;
        for (size_t i = 0; i < _dicCarPos.size(); ++i)
            if (!_dicCarPos[i].second) free.push_back(i);
        std::uniform_int_distribution<size_t> pickFree(0, free.size() - 1);
        auto& entry = _dicCarPos[free[pickFree(StopRandom())]];
        entry.second = engine::Ref<engine::GameObject>(objCar);
        point = entry.first;
    }
    return point + GetTransform().Position();
}

void RoughBase::CarLeave(engine::GameObject* objCar) {
    for (auto& entry : _dicCarPos) {
        if (entry.second && entry.second.Get() == objCar) {
            entry.second = engine::Ref<engine::GameObject>();
            return;
        }
    }
}

void RoughBase::OnComplete() {
    StartRecyclePass();
}

void RoughBase::DoCompleteAction() {
    ShowCompleted();
}

void RoughBase::ShowCompleted() {
    if (engine::GameObject* g = _objComplete.Get()) g->SetActive(true);
}

void RoughBase::StartRecyclePass() {
    if (_recycling) return;
    if (_cubes.empty()) {
        _cubes.clear();
        return;  // nothing to clear: the pass ends at once, without a show
    }
    _recycling = true;
    StartRoutine(RecyclePass());
}

engine::Routine RoughBase::RecyclePass() {
    while (true) {
        // The oldest cubes go first. With 25 cubes, two frames take ten each and the last five go
        // one per frame, seven frames in all. A cube already in the pool is just dropped from the
        // list.
        size_t n = _cubes.size() > 9 ? 10 : 1;
        for (size_t i = 0; i < n && !_cubes.empty(); ++i) {
            if (CubeInfo* c = _cubes.front().Get(); c && !c->InPool()) c->RecycleSelf(false);
            _cubes.erase(_cubes.begin());
        }
        co_await engine::NextFrame{};
        // Tested after the wait, so cubes added during that frame are cleared by the same pass.
        if (_cubes.empty()) break;
    }
    _cubes.clear();
    _recycling = false;
    ShowCompleted();
}
