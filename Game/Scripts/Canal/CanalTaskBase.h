#pragma once
// The shared part of the canal's behaviour-tree tasks (chambers and ships).
#include "Game/Scripts/Frame/RunScopedTask.h"

template <typename Base>
using CanalTaskBase = RunScopedTask<Base>;
