#pragma once
// Ids of the "Study" table: the research items. The table's row order differs from
// this numbering (the research-cost item comes first there).
// Member names are the record ids of the table; values start at base + 1.
#include "platform/core/Enum.h"

// clang-format off
#define STUDY_ID_LIST(X) \
    X(None, 70000) \
    X(增加砖块的价格, 70001) \
    X(减少研究花费, 70002) \
    X(一到三条水闸的收益, 70003) \
    X(一到三条水闸的过闸速度, 70004) \
    X(三到六条水闸的收益, 70005) \
    X(三到六条水闸的过闸速度, 70006) \
    X(增加高级船的概率, 70007) \
    X(钞票弹窗收益提升, 70008) \
    X(双倍收益时间提升, 70009) \
    X(减少闸门损坏概率, 70010) \
    X(钻石弹窗收益提升, 70011) \
    X(价格, 70012) \
    X(速度, 70013) \
    X(雇佣, 70014) \
    X(展台收益, 70015) \
    X(增加顾客数量, 70016) \
    X(双倍概率, 70017)
// clang-format on

ENGINE_ENUM(StudyID, int, STUDY_ID_LIST)
