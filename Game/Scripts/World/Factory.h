#pragma once
// The factory decoration of the tutorial: two fans, the valve wheel, the
// running water and its jet effect; the fans spin and the valve sequence
// plays when the lock tutorial opens the factory.
#include <functional>
#include <glm/glm.hpp>

#include "platform/core/Fields.h"
#include "platform/core/Scene.h"

class Factory : public engine::Component {
    ENGINE_COMPONENT(Factory)

    engine::Ref<engine::GameObject> Fan1;
    engine::Ref<engine::GameObject> Fan2;
    engine::Ref<engine::GameObject> Water;
    engine::Ref<engine::GameObject> WaterValve;
    engine::Ref<engine::GameObject> WaterVFX;
    glm::vec3 WaterValveRotate{0.0f};
    float WaterValveRotateTime = 0.5f;

    void Reflect(engine::Fields& f) override {
        f("Fan1", Fan1)("Fan2", Fan2)("Water", Water)("WaterValve", WaterValve)("WaterVFX", WaterVFX)(
            "WaterValveRotate", WaterValveRotate)("WaterValveRotateTime", WaterValveRotateTime);
    }

    // --- Behaviour (Factory.cpp) -------------------------------------------------------
    // The fans spin for ever.
    void Start() override;
    // Three turns of the valve; the water effect starts after the first, the
    // water shows after the last.
    void PlayValveSequence();
    void WaterEffect();

private:
    void TurnValve(std::function<void()> then);
};
