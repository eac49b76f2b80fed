#pragma once
// Names of the tuning numbers held by MotionEffectManager ("Configs/MotionEffectManager.json",
// list "customDatas"). Not a table id: entries are matched by DataName.
// Values start at base + 1.
#include "platform/core/Enum.h"

// clang-format off
#define CUSTOM_DATA_ID_LIST(X) \
    X(None, 90000) \
    X(DoorTime, 90001) \
    X(钻机单次挖掘耐久度, 90002) \
    X(机械臂一次运送的土块堆容量, 90003) \
    X(建筑领取钻石的等待间隔, 90004) \
    X(钻机工作次数, 90005) \
    X(钻机工作时间, 90006) \
    X(海面上升的y轴坐标, 90007) \
    X(海面初始的y轴坐标, 90008) \
    X(船只生成间隔时间, 90009) \
    X(建筑解锁数量, 90010) \
    X(运输车与方块的倍率, 90011)
// clang-format on

ENGINE_ENUM(CustomDataID, int, CUSTOM_DATA_ID_LIST)
