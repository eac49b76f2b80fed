/*
 * Runs the museum: it gathers the booths, initialises them, then starts endless routines for
 * walk-in visitors, surplus coins and bones. Coins enter and leave the list through their own
 * OnCreate and OnRecycle, so that list serves both as the count checked against the cap and as the
 * source of coins to clear. The visitor list limits spawning in the same way, and RemoveCustomer
 * makes room for the next walk-in. Booth events lead to a fresh choice of the booth that receives
 * bones.
 */
#include "Game/Scripts/Economy/FossilManager.h"

#include <algorithm>
#include <random>

#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilCoin.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Vehicles/Customer.h"
#include "Game/Scripts/World/PointManager.h"

namespace {
// One generator serves every draw, seeded at first use; reseeding it through SetMuseumRandomSeed
// makes the following draws repeatable.
std::mt19937& MuseumRng() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}
}  // namespace

// An empty or reversed range gives lo without a draw, as the distribution requires lo <= hi. For
// an empty list, 0 to -1 gives 0, which is no valid index, so callers must rule out empty lists
// first.
int MuseumRandom(int lo, int hi) {
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi)(MuseumRng());
}

void SetMuseumRandomSeed(uint32_t seed) {
    MuseumRng().seed(seed);
}

void FossilManager::Awake() {
    SceneComponent_Ex::Awake();
    AllFossilBase.clear();
    for (FossilBase* b : GetGameObject().GetComponentsInChildren<FossilBase>(false))
        AllFossilBase.emplace_back(b);
}

// The guard keeps a second call from starting a second set of loops. Booths are initialised before
// the current one is chosen, because the choice reads their unlock and bone state.
void FossilManager::Init() {
    if (m_Init) return;
    m_Init = true;
    if (AllFossilBase.empty())
        for (FossilBase* b : GetGameObject().GetComponentsInChildren<FossilBase>(false))
            AllFossilBase.emplace_back(b);
    for (const auto& b : AllFossilBase)
        if (b) b->Init();
    CurFossilBooth = engine::Ref<FossilBase>(GetUnFinishedFossilBooth());
    StartRoutine(CustomerLoop());
    StartRoutine(CoinLoop());
    StartRoutine(BoneLoop());
}

// The first match in list order wins. With booth A complete, B locked and C unlocked at 4 of 10
// bones, C is returned; with no match the result is null.
FossilBase* FossilManager::GetUnFinishedFossilBooth() const {
    for (const auto& ref : AllFossilBase)
        if (FossilBase* b = ref.Get(); b && b->IsUnLock() && !b->IsCompleted()) return b;
    return nullptr;
}

// Completed booths stay in the tour; only locked ones and empty references are left out.
std::vector<engine::Ref<FossilBase>> FossilManager::GetTourBoothByCustomer() const {
    std::vector<engine::Ref<FossilBase>> out;
    for (const auto& ref : AllFossilBase)
        if (FossilBase* b = ref.Get(); b && b->IsUnLock()) out.push_back(ref);
    return out;
}

int FossilManager::BoothsUnlocked() const {
    return static_cast<int>(GetTourBoothByCustomer().size());
}

engine::Transform* FossilManager::VisitorParent() const {
    // Visitors walk (and their coins lie) under the museum's node of the map.
    if (engine::GameObject* museum = GetGameObject().FindChild("Museum")) return &museum->GetTransform();
    return &GetTransform();
}

Customer* FossilManager::CreateCustomer() {
    Customer* c = GameEntry::Pool()->CreateObj<Customer>("Customer", VisitorParent());
    if (!c) return nullptr;
    customers.emplace_back(c);
    ++m_Visitors;
    return c;
}

// A bus visitor is not put in the customers list, so it takes no place under the walk-in limit,
// though it does count in both visitor totals.
Customer* FossilManager::CreateCustomerByBus() {
    Customer* c = GameEntry::Pool()->CreateObj<Customer>("Customer", VisitorParent());
    if (!c) return nullptr;
    c->IsBusSpecial = true;
    if (PointManager* pm = GameEntry::Point()) c->PlaceAt(pm->FindNode("观光巴士下车点"));
    ++m_Visitors;
    ++m_BusVisitors;
    return c;
}

// Empty references are swept out as well, since they would otherwise keep counting against the
// walk-in limit.
void FossilManager::RemoveCustomer(Customer* customer) {
    std::erase_if(customers,
                  [customer](const engine::Ref<Customer>& r) { return !r || r.Get() == customer; });
}

// A coin is listed once, and new ones go to the end. CoinsToClear relies on that order to find the
// oldest.
void FossilManager::AddCoin(FossilCoin* coin) {
    if (std::find(coins.begin(), coins.end(), coin) == coins.end()) coins.emplace_back(coin);
}

void FossilManager::RemoveCoin(FossilCoin* coin) {
    std::erase_if(coins, [coin](const engine::Ref<FossilCoin>& r) { return !r || r.Get() == coin; });
}

std::vector<FossilCoin*> FossilManager::CoinsToClear() const {
    // Positions 0 to 69 of the list, as the floor's oldest coins; a coin the
    // player is already collecting is left to its own return.
    std::vector<FossilCoin*> out;
    const size_t n = std::min<size_t>(coins.size(), 70);
    for (size_t i = 0; i < n; ++i)
        if (FossilCoin* c = coins[i].Get(); c && c->CanGet && !c->InPool()) out.push_back(c);
    return out;
}

// Adds at most one visitor per pass. With a research value of 5, four walking visitors allow one
// more and five allow none.
engine::Routine FossilManager::CustomerLoop() {
    for (;;) {
        if (BoothsUnlocked() > 0 && StudyManager::BuffOf(StudyID::增加顾客数量) > GetActiveCustomerCount())
            CreateCustomer();
        co_await engine::WaitSeconds(2.0f);
    }
}

// The cap is tested once per batch, not per coin: 101 coins start a full batch of ten steps, 5 s
// in all, even if the count drops below the cap on the way. A step with nothing to pick is used
// up.
engine::Routine FossilManager::CoinLoop() {
    for (;;) {
        if (static_cast<int>(coins.size()) > CoinCap) {
            for (int i = 0; i < CoinBatch; ++i) {
                co_await engine::WaitSeconds(0.5f);
                // Built anew after each wait, because coins may have been collected meanwhile and
                // raw pointers must not be kept across it. Being a copy, it is unaffected when the
                // recycled coin removes itself from the list.
                std::vector<FossilCoin*> pick = CoinsToClear();
                if (pick.empty()) continue;
                FossilCoin* c = pick[static_cast<size_t>(MuseumRandom(0, static_cast<int>(pick.size()) - 1))];
                ++m_CoinsCleared;
                c->RecycleSelf(false);  // an uncollected coin pays as it goes
            }
        }
        co_await engine::WaitSeconds(2.0f);
    }
}

engine::Routine FossilManager::BoneLoop() {
    // The first bone comes at once, so every launch gives one bone, however
    // short the last session was; kept as the game has always given it.
    for (;;) {
        if (DataManager* data = GameEntry::Data()) data->AddBone(1);
        co_await engine::WaitSeconds(30.0f);
    }
}

void FossilManager::PickCurrentBooth() {
    CurFossilBooth = engine::Ref<FossilBase>(GetUnFinishedFossilBooth());
}

// Events before Init are ignored, as Init makes the first choice itself once the booths are ready.
void FossilManager::DoEvent(EventID eventID, const EventArgs& param) {
    SceneComponent_Ex::DoEvent(eventID, param);
    if (!m_Init) return;
    if (eventID == EventID::FossilUnLockRefresh || eventID == EventID::FossilBoothComplete)
        PickCurrentBooth();
}
