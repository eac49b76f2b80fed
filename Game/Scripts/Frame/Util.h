#pragma once
// Number and time texts, vibration and helpers. Grows with the utilities.
// The service exists from start-up; its behaviour arrives with its module.

#include "platform/core/Services.h"

// ---- Vibration (UtilVibrate.cpp) ----
#include "Game/Scripts/Frame/UtilVibrate.h"
// ---- end of vibration ----

class Util {
    ENGINE_SERVICE(Util)

    // ---- Vibration (UtilVibrate.cpp) ----
    // The player's switch, the stored bool "Vibrate" (default on), read and written
    // on every access.
    bool IsEnableVibrate();
    void SetIsEnableVibrate(bool value);
    // Vibrates the device for vibrateType milliseconds when the switch is on.
    void Vibrate(VibrateType vibrateType);
    // ---- end of vibration ----
};
