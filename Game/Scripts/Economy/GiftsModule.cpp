// Coming back: the daily and online gifts, offline earnings and their two
// panels (the gift panel and the offline income panel).
#include <nlohmann/json.hpp>

#include "Game/Scripts/Economy/OffLineManager.h"
#include "Game/Scripts/Economy/RewardManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/UI/UIOffLineIncome.h"
#include "Game/Scripts/UI/UIRewardPanel.h"
#include "platform/core/Assets.h"

namespace {

class Gifts final : public GameModule {
public:
    std::string_view Name() const override { return "Gifts"; }

    void RegisterComponents() override {
        engine::ComponentRegistry::Register<RewardManager>();
        engine::ComponentRegistry::Register<UIOffLineIncome>();
        RegisterRewardPanelComponents();
    }

    void DeclareKeys(StoredKeyTable& keys) const override {
        keys.Add(RewardManager::kDateNow).Add(RewardManager::kDateNowHasGet).Add(RewardManager::kCurDay);
        keys.Add(RewardManager::kDayLoop).Add(RewardManager::kDailyGift).Add(RewardManager::kCurOnline);
        keys.Add(RewardManager::kOnlineLoop).Add(RewardManager::kOnlineGift).Add(RewardManager::kOnlineTimes);
        keys.Add(RewardManager::kHasGetAllOnlineReward);
        keys.Add(OffLineManager::kGetOfflineTime);
    }

    void Start(StartStage stage) override {
        switch (stage) {
            case StartStage::CustomLate:
                GameEntry::Assign<OffLineManager>();
                break;
            case StartStage::LoadingClosed:
                // Offline income or the gift service (and its pop-up).
                if (OffLineManager* offLine = GameEntry::OffLine()) offLine->Init();
                break;
            default:
                break;
        }
    }

    // dailyClaimed and onlineClaimed: gifts taken in this run; offlineSeconds:
    // the time away measured at start-up; offlinePaid: the offline income paid.
    void Report(nlohmann::json& r) const override {
        const RewardManager* reward = GameEntry::Peek<RewardManager>();
        const OffLineManager* offLine = GameEntry::Peek<OffLineManager>();
        r["dailyClaimed"] = reward ? reward->DailyClaimed : 0;
        r["onlineClaimed"] = reward ? reward->OnlineClaimed : 0;
        r["offlineSeconds"] = offLine ? offLine->OffLineTime : 0;
        r["offlinePaid"] = offLine ? offLine->OffLinePaidAmount() : 0.0;
    }
};

}  // namespace

GameModule& GiftsModule() {
    static Gifts module;
    return module;
}
