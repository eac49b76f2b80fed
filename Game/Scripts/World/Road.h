#pragma once
// A buildable road strip: Size.x rows along +z by Size.y columns along -x of
// cubes 1.25 apart; the finished model is the road object itself. Index and
// IsCompleted live in the store under the id (id + "Road_Index", id +
// "Road_Complete"); MaxCount is Size.x x Size.y.
#include <glm/glm.hpp>
#include <vector>

#include "Game/Scripts/Economy/RoughBase.h"
#include "Game/Scripts/Frame/PoolObj.h"
#include "Game/Scripts/Frame/StoredKey.h"

class Road : public RoughBase {
    ENGINE_COMPONENT(Road)

    // Stored by the road's id: id + "Road_Index" (cubes laid, within 0 .. MaxCount)
    // and id + "Road_Complete".
    static constexpr StoredKeys<StoreInt, int> kIndex{"", "id", "Road_Index", {0, 0, kStoredCountMax}};
    static constexpr StoredKeys<StoreBool, int> kComplete{"", "id", "Road_Complete"};

    glm::vec2 Size{10.0f, 15.0f};
    std::vector<glm::vec3> Pos;

    void Reflect(engine::Fields& f) override {
        RoughBase::Reflect(f);
        f("Size", Size);
    }

    int Index() const override;
    void SetIndex(int value) override;
    int MaxCount() const override;
    bool IsCompleted() const override;
    void SetIsCompleted(bool value) override;
    void Init() override;
    void CreateByIndex(int index) override;
    glm::vec3 GetCubePos(int index) override;
    void OnComplete() override;
    void DoCompleteAction() override;
    void OnCreate() override;

    // Cubes laid and shown now.
    size_t CubeCount() const { return _cubes.size(); }

private:
    // The highest stored count: MaxCount, or the counters' bound without a size.
    int IndexBound() const;
};
