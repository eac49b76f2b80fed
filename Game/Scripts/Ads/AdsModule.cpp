// Boosters, offers and the platform facade.
#include <cmath>
#include <nlohmann/json.hpp>

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Ads/UIADBooster.h"
#include "Game/Scripts/Ads/VellSDK.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/UI/UICoinFlying.h"
#include "Game/Scripts/Vehicles/Bus.h"
#include "platform/core/Assets.h"

namespace {

// Connects the ads code to the game's module hooks: component types and stored keys are declared
// here, counters are cleared for a new game and read for the report, and Start brings up the
// facade and the manager at their stages.
class Ads final : public GameModule {
public:
    std::string_view Name() const override { return "Ads"; }

    void RegisterComponents() override {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<AdsManager>();
        ComponentRegistry::Register<UIADBooster>();
        ComponentRegistry::Register<UIADSlightseeingbus>();
        ComponentRegistry::Register<UICoinFlying>();
        ComponentRegistry::Register<UILightingFlying>();
    }

    void DeclareKeys(StoredKeyTable& keys) const override {
        keys.Add(AdsManager::kBoosterCountDownTime)
            .Add(AdsManager::kDoubleTimeDate)
            .Add(AdsManager::kInDoubleTime)
            .Add(VellSDK::kAnalyticsOn);
    }

    // Clears the manager's counters only; the facade's count of watched ads is kept separately and
    // is not touched here.
    void NewGame() override { AdsManager::ResetCounters(); }

    void Report(nlohmann::json& r) const override {
        r["boosterSeconds"] = AdsManager::BoosterSeconds();
        // Rounded to one decimal, since the sum is built from frame times: 12.34 becomes 123.4,
        // then 123, then 12.3.
        r["doubleIncomeSeconds"] = std::round(AdsManager::DoubleIncomeSeconds() * 10.0) / 10.0;
        r["offersShown"] = AdsManager::OffersShown();
        // The report may be taken when there is no facade, in which case the watched ads read 0.
        SDKManager* sdk = GameEntry::Peek<SDKManager>();
        r["adsWatched"] = sdk ? sdk->AdsWatched() : 0;
    }

    void Start(StartStage stage) override {
        switch (stage) {
            case StartStage::Custom:
                GameEntry::SDK()->Init();  // no completion callback
                break;
            case StartStage::MapLoaded:
                // Init waits for this stage because it reads the saved booster and starts the
                // offer cycles.
                GameEntry::Ads()->Init();
                // The end of the sightseeing bus's trip resumes the bus offer's cycle.
                Bus::SetTripEndHandler([] {
                    // The manager is looked up when a trip ends rather than captured, so the
                    // handler holds no pointer that could go stale.
                    if (AdsManager* ads = GameEntry::Ads()) ads->StartSLbusUICountDownCD();
                });
                break;
            default:
                break;
        }
    }
};

}  // namespace

GameModule& AdsModule() {
    // Built on the first call; later calls return the same object.
    static Ads module;
    return module;
}
