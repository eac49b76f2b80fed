// Util's vibration: the player's switch (stored "Vibrate") and the device request.
#include "Game/Scripts/Frame/Util.h"
#include "platform/core/Audio.h"

bool Util::IsEnableVibrate() {
    return kVibrate.Get();
}

void Util::SetIsEnableVibrate(bool value) {
    kVibrate.Set(value);
}

void Util::Vibrate(VibrateType vibrateType) {
    if (!IsEnableVibrate()) return;
    // The device is asked each time rather than kept: the front end may install its
    // own device after the services were created.
    engine::GetDevice().Vibrate(static_cast<int>(vibrateType));
}
