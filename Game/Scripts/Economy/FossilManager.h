#pragma once
// The fossil museum's manager, on the map root (service Fossil, assigned when
// the map initialises). It owns the booths (every active FossilBase below it,
// in hierarchy order), the current booth that receives bones, the walking-in
// visitors and the coins lying on the floor, and runs three loops from Init
// on:
//   visitors  every 2 s: one more walk-in while a booth is open and the
//             research value "增加顾客数量" exceeds the visitors walking;
//   coins     every 2 s: with more than 100 coins down, ten of them are
//             returned to the pool (paying themselves), one every 0.5 s;
//   bones     every 30 s: one bone for the player, the first one at once.
#include <cstdint>
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Fields.h"
#include "platform/core/Routine.h"

class FossilBase;
class FossilCoin;
class Customer;

// A whole number from lo to hi inclusive, from the museum's own random
// source (visitors' looks and spawn points, coin draws and landing points).
int MuseumRandom(int lo, int hi);
void SetMuseumRandomSeed(uint32_t seed);

class FossilManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(FossilManager)

    std::vector<engine::Ref<FossilBase>> AllFossilBase;
    engine::Ref<FossilBase> CurFossilBooth;
    std::vector<engine::Ref<Customer>> customers;
    std::vector<engine::Ref<FossilCoin>> coins;

    // Coins on the floor above which the coin loop clears some, and how many.
    int CoinCap = 100;
    int CoinBatch = 10;

    void Reflect(engine::Fields& f) override { f("CoinCap", CoinCap)("CoinBatch", CoinBatch); }
    void Awake() override;
    void DoEvent(EventID eventID, const EventArgs& param) override;

    void Init();
    FossilBase* GetUnFinishedFossilBooth() const;
    std::vector<engine::Ref<FossilBase>> GetTourBoothByCustomer() const;
    Customer* CreateCustomer();
    Customer* CreateCustomerByBus();
    void RemoveCustomer(Customer* customer);
    int GetActiveCustomerCount() const { return static_cast<int>(customers.size()); }

    // The coins' bookkeeping (FossilCoin).
    void AddCoin(FossilCoin* coin);
    void RemoveCoin(FossilCoin* coin);
    void CountIncome(double value) { m_Income += value; }
    // The coin loop's pick: the collectable coins among the first 70 of the list.
    std::vector<FossilCoin*> CoinsToClear() const;

    // Figures for the report.
    int BoothsUnlocked() const;
    int VisitorsCreated() const { return m_Visitors; }
    int BusVisitorsCreated() const { return m_BusVisitors; }
    double Income() const { return m_Income; }
    int CoinsCleared() const { return m_CoinsCleared; }

private:
    engine::Transform* VisitorParent() const;
    engine::Routine CustomerLoop();
    engine::Routine CoinLoop();
    engine::Routine BoneLoop();
    void PickCurrentBooth();

    bool m_Init = false;
    int m_Visitors = 0;
    int m_BusVisitors = 0;
    int m_CoinsCleared = 0;
    double m_Income = 0;
};
