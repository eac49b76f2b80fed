#pragma once
// A looping pulse on a tip decoration: scale 0.8, then 1.2, 0.15 s each, over
// and over from the start.
#include "platform/core/Scene.h"
#include "platform/tween/Tween.h"

class TipAnimation1 : public engine::Component {
    ENGINE_COMPONENT(TipAnimation1)

    void Awake() override;
    void OnDestroy() override { m_Pulse.Kill(); }

    const engine::Tween& Pulse() const { return m_Pulse; }

private:
    engine::Tween m_Pulse;
};
