// The fossil museum: its manager, the booths, the visitors' coins, the booth
// tips, the visitors and the sightseeing bus with the visitors' tree tasks,
// and the booth unlock dialog. The museum lives inside the map, so it starts
// when the map initialises.
#include <nlohmann/json.hpp>

#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilCoin.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/UI/UIFossil.h"
#include "Game/Scripts/Vehicles/Bus.h"
#include "Game/Scripts/Vehicles/Customer.h"
#include "Game/Scripts/Vehicles/Tasks/CustomerTasks.h"
#include "Game/Scripts/World/FossilBoothTips.h"
#include "platform/core/Assets.h"

namespace {

// Ties the museum to the game's start-up, storage and report. It holds no state of its own: the
// figures come from the manager, the player's data and the bus's static trip counter.
class Museum final : public GameModule {
public:
    std::string_view Name() const override { return "Museum"; }

    void RegisterComponents() override {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<FossilManager>();
        ComponentRegistry::Register<FossilBase>();
        ComponentRegistry::Register<BonePiece>();
        ComponentRegistry::Register<FossilCoin>();
        ComponentRegistry::Register<FossilBoothTips>();
        ComponentRegistry::Register<Customer>();
        ComponentRegistry::Register<Bus>();
        RegisterFossilPanelComponents();
        RegisterCustomerTasks();
    }

    void DeclareKeys(StoredKeyTable& keys) const override {
        keys.Add(FossilBase::kFossilUnLock).Add(FossilBase::kFossilUnLockType);
        keys.Add(FossilBase::kCurFossilBone).Add(FossilBase::kMaxFossilBone);
    }

    // Reacts to the map stage alone. The manager is assigned before its Init runs because coins
    // and other code find it through GameEntry::Fossil().
    void Start(StartStage stage) override {
        if (stage == StartStage::MapInit) GameEntry::Assign<FossilManager>()->Init();
    }

    // The trip counter is static, so it outlives the bus objects and has to be reset by hand.
    void NewGame() override { Bus::s_Trips = 0; }

    // Peeked services may be null, in which case their figures are reported as zero. Placed bones
    // are summed from the stored records, so they include earlier sessions, unlike the visitor and
    // income counters; booths with 30 and 12 bones give 42, and a booth without a record adds
    // nothing.
    void Report(nlohmann::json& r) const override {
        FossilManager* m = GameEntry::Peek<FossilManager>();
        int bonesPlaced = 0;
        if (m)
            for (const auto& b : m->AllFossilBase)
                if (FossilBase* booth = b.Get(); booth && booth->_data)
                    bonesPlaced += booth->_data->CurBone();
        DataManager* data = GameEntry::Peek<DataManager>();
        r["boothsUnlocked"] = m ? m->BoothsUnlocked() : 0;
        r["bones"] = data ? data->Bone() : 0.0;
        r["bonesPlaced"] = bonesPlaced;
        r["visitors"] = m ? m->VisitorsCreated() : 0;
        // Walk-ins only, whereas the total above also includes bus visitors.
        r["visitorsWalking"] = m ? m->GetActiveCustomerCount() : 0;
        r["busVisitors"] = m ? m->BusVisitorsCreated() : 0;
        r["busTrips"] = Bus::s_Trips;
        // Also counts coins still in their jump and collected ones waiting for their delayed
        // return.
        r["coinsOnGround"] = m ? static_cast<int>(m->coins.size()) : 0;
        r["museumIncome"] = m ? m->Income() : 0.0;
    }
};

}  // namespace

GameModule& MuseumModule() {
    static Museum module;
    return module;
}
