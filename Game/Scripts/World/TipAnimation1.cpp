/*
 * Starts the endless pulse on waking and keeps its handle, so that OnDestroy can stop it.
 */
#include "Game/Scripts/World/TipAnimation1.h"

void TipAnimation1::Awake() {
    engine::Transform& t = GetTransform();
    engine::Sequence seq = engine::NewSequence();
    seq.Append(engine::TweenScale(t, 0.8f, 0.15f).SetEase(engine::Ease::Linear));
    seq.Append(engine::TweenScale(t, 1.2f, 0.15f).SetEase(engine::Ease::Linear));
    seq.SetLoops(-1, engine::LoopType::Restart);
    m_Pulse = seq;
}
