#pragma once
// The game-wide events and their payloads.
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Enum.h"

#define QUARRY_EVENT_IDS(X)          \
    X(None, 0)                       \
    X(EnableTestMode, 1)             \
    X(LanguageChanged, 2)            \
    X(RefreshDataUI, 3)              \
    X(RefreshBuildingUI, 4)          \
    X(RefreshBuildingItemUI, 5)      \
    X(RefreshStudyBuildItemUI, 6)    \
    X(RefreshStudyItemUI, 7)         \
    X(RefreshStaffUI, 8)             \
    X(RefreshTaskUI, 9)              \
    X(RefreshStudyBtnProgress, 10)   \
    X(UnlockNewEquipment, 11)        \
    X(DoStudy, 12)                   \
    X(RefreshStudyUI, 13)            \
    X(Reserved14, 14)                \
    X(AddReward, 15)                 \
    X(CompleteAllTask, 16)           \
    X(RefreshDailyItem, 17)          \
    X(RefreshOnlineItem, 18)         \
    X(AreaRefresh, 19)               \
    X(WaterWayRefresh, 20)           \
    X(BlockGetActionPos, 21)         \
    X(BlockHeapRefresh, 22)          \
    X(ReCreateDrillTruck, 23)        \
    X(TransportTruckLevelUp, 24)     \
    X(DrillTruckLevelUp, 25)         \
    X(Guide_CreatFirstCar, 26)       \
    X(Guide_WaterValve, 27)          \
    X(ArmGetBlock, 28)               \
    X(ChangeScenceUIMainRefresh, 29) \
    X(BoosterStateRefresh, 30)       \
    X(SLBusStateRefresh, 31)         \
    X(FossilUnLockRefresh, 32)       \
    X(BoneRefresh, 33)               \
    X(FossilBoothComplete, 34)       \
    X(ResetFossilAllBoothData, 35)   \
    X(RefreshBlockState, 36)

ENGINE_ENUM(EventID, int, QUARRY_EVENT_IDS)

// One payload element; payloads are read by position and type.
using EventArg = std::variant<int, double, std::string>;
using EventArgs = std::vector<EventArg>;

// Typed reads of a payload element. A missing element or one of another type
// logs an error naming the event and gives the fallback, so a sender that
// passes another shape cannot break a listener.
int ArgInt(EventID id, const EventArgs& args, size_t index, int fallback = 0);
double ArgDouble(EventID id, const EventArgs& args, size_t index, double fallback = 0.0);
std::string ArgString(EventID id, const EventArgs& args, size_t index, const std::string& fallback = {});
