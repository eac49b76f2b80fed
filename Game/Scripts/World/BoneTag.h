#pragma once
// Marker of a fossil booth's bone holder: the node whose children "LV1", "LV2"
// and "LV3" are the skeleton variants.
#include "platform/core/Scene.h"

class BoneTag : public engine::Component {
    ENGINE_COMPONENT(BoneTag)
};
