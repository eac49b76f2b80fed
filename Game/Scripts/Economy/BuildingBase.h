#pragma once
// A building site: rises cube by cube from its layout "BuildingData/" + Name;
// its first child is the finished model. Index, IsCompleted and the reward
// flag live in the store under Name ("_Index", "_Complete", "_CompleteReward");
// MaxCount is the number of cubes in the layout.
//
// A completed building makes a diamond reward ready at once and then every
// five minutes of wall-clock time after each claim (the countdown survives a
// restart: the start-up sets the reward ready unless a countdown is running).
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "Game/Scripts/Economy/BuildingManager.h"
#include "Game/Scripts/Economy/RoughBase.h"
#include "platform/core/Preferences.h"

namespace engine {
class BoxCollider;
}
class BuildingTips;

class BuildingBase : public RoughBase {
    ENGINE_COMPONENT(BuildingBase)

    std::string Name;
    std::shared_ptr<const BuildingData> Data;
    engine::Ref<engine::GameObject> _objRootNode;
    // The floating tip above the building (a pooled "BuildingTips").
    engine::Ref<BuildingTips> tips;
    engine::Ref<engine::BoxCollider> boxCollider;
    glm::vec3 RootNodeRotate{-90.0f, 0.0f, 0.0f};
    glm::vec3 RootNodePostion{0.0f, 0.48f, 0.0f};
    float BuildingHight = 0;
    glm::vec3 RotationZ{0.0f};
    float v3PosTestX = 0;
    float v3PosTestY = 0;
    float v3PosTestZ = 0;

    void Reflect(engine::Fields& f) override {
        RoughBase::Reflect(f);
        f("Name", Name)("RootNodeRotate", RootNodeRotate)("RootNodePostion", RootNodePostion)(
            "BuildingHight", BuildingHight)("v3PosTestX", v3PosTestX)("v3PosTestY", v3PosTestY)("v3PosTestZ",
                                                                                                v3PosTestZ);
    }

    // --- Stored keys, by the building's name ----------------------------------------
    // Name + "_Index": cubes placed, within 0 .. MaxCount.
    static constexpr StoredKeys<StoreInt> kIndex{"", "Name", "_Index", {0, 0, kStoredCountMax}};
    static constexpr StoredKeys<StoreBool> kComplete{"", "Name", "_Complete"};
    // Name + "_CompleteReward": a diamond reward waits to be collected.
    static constexpr StoredKeys<StoreBool> kCompleteReward{"", "Name", "_CompleteReward"};
    // The second-stage building (建筑11) is complete; it gates the museum
    // button and the sightseeing-bus offer.
    static constexpr StoredKey<StoreBool> kBuild2Completed{"Build2Completed"};

    // --- Stored properties ---------------------------------------------------------
    int Index() const override;
    void SetIndex(int value) override;
    int MaxCount() const override;
    bool IsCompleted() const override;
    void SetIsCompleted(bool value) override;
    // Name + "_CompleteReward": a diamond reward waits to be collected.
    bool IsCompletedReward() const;
    void SetIsCompletedReward(bool value);

    // --- Operations ------------------------------------------------------------------
    void Init() override;
    void CreateByIndex(int index) override;
    glm::vec3 GetCubePos(int index) override;
    void OnComplete() override;
    void DoCompleteAction() override;
    void OnCreate() override;

    // The reward was paid: the next countdown starts now.
    void DoStartReward();
    // Ends a countdown that has run out: the reward is ready again. True when
    // the reward is ready now. (The building's tip calls it every frame.)
    bool RefreshRewardCountdown();
    // Developer completion: completed at once, shown cubes hidden, the
    // completion runs, and 2 s later a recycling pass clears the cubes.
    void TestComplete();

protected:
    void ShowCompleted() override;

private:
    // The visible part of the completion: finished model, effect and sound.
    void PlayCompleteShow();
    // The highest stored count: MaxCount, or the counters' bound without a layout.
    int IndexBound() const;

    // The stored flags as last read; read again after any change to the store
    // (the building's tip asks every frame).
    engine::CachedRead<bool> completeRead_, rewardRead_;
};
