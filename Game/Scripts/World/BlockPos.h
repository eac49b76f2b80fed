#pragma once
// Marker of one block slot of an area. An area holds 66 of them in slot order
// (row x 6 + column); a pooled block is placed on each at start-up.
#include "platform/core/Scene.h"

class BlockPos : public engine::Component {
    ENGINE_COMPONENT(BlockPos)
};
