// The fossil museum on the real game: booths unlocked through their dialog,
// bones growing skeletons piece by piece, visitors touring the open booths
// and dropping coins, the coin cap, the sightseeing bus.
#include <gtest/gtest.h>

#include <cmath>

#include "EventRecorder.h"
#include "Game/Scripts/Datas/Tables.h"
#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilCoin.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/UI/UICoinReward.h"
#include "Game/Scripts/UI/UIFossil.h"
#include "Game/Scripts/Vehicles/Bus.h"
#include "Game/Scripts/Vehicles/Customer.h"
#include "Game/Scripts/World/BoneTag.h"
#include "Game/Scripts/World/PointManager.h"
#include "MapFixture.h"
#include "platform/core/UI.h"
#include "platform/physics/Colliders.h"

namespace {

// Boots the whole map for each test with a fixed random seed, so draws repeat from run to run. The
// helpers act through screen taps and the object pool where they can, while the tests read booth,
// coin and visitor state straight from the managers.
class MuseumTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        // The seed is set before the boot, so anything drawn while the map starts is covered too.
        // The recorder is attached after the boot and therefore counts nothing raised during it.
        SetMuseumRandomSeed(11);
        QuietStore();
        BootMap();
        recorder =
            engine::Engine::Current().GetScene().CreateObject("Recorder")->AddComponent<EventRecorder>();
    }
    static FossilManager* Museum() { return GameEntry::Fossil(); }
    static FossilBase* Booth(size_t i) { return Museum()->AllFossilBase[i].Get(); }
    static glm::vec2 CentreOf(engine::GameObject& g) {
        return g.GetComponent<engine::RectTransform>()->CanvasRect().Center();
    }
    // Opens the booth's dialog by tapping the booth, as a player does.
    UIFossil* TapBooth(FossilBase* booth) {
        auto* box = booth->GetGameObject().GetComponent<engine::BoxCollider>();
        EXPECT_TRUE(box && box->Enabled());
        // The tap goes to the screen projection of the collider's centre, so the booth has to be
        // in the camera's view for the dialog to open.
        Tap(ScreenOf(box->WorldShape().center));
        Seconds(0.5);  // the dialog's pop-in
        return Panels().Get<UIFossil>();
    }
    // Rows are counted from 0: money, diamonds, ad. A failed bounds check leaves this helper but
    // not the calling test, which carries on after it.
    void PressRow(UIFossil* panel, size_t row) {
        ASSERT_LT(row, panel->items.size());
        engine::Input::Get().InjectTap(CentreOf(panel->items[row]->Btn_Buy->GetGameObject()));
        Frames(2);
    }
    // A coin dropped by a visitor standing at `at`: it jumps, lands and is on the floor.
    FossilCoin* DropCoin(const glm::vec3& at, double revenue) {
        // The coin takes its starting place from a throwaway object put at the wanted spot. The
        // result can be null when the pool gives no coin, so callers that use it at once check it
        // first.
        engine::GameObject* holder = engine::Engine::Current().GetScene().CreateObject("Dropper");
        holder->GetTransform().SetPosition(at);
        FossilCoin* c = GameEntry::Pool()->CreateObj<FossilCoin>("FossilCoin", &holder->GetTransform());
        if (c) c->ChangeCoin(false, revenue);
        return c;
    }
    EventRecorder* recorder = nullptr;
};

// ------------------------------------------------------------ booth worth

TEST_F(MuseumTest, BoothWorthFollowsBonesUnlockKindAndResearch) {
    // A booth of 12 pieces per variant: MaxBone 120; its record is the first
    // booth's, given the revenue of the cases.
    engine::Scene& scene = engine::Engine::Current().GetScene();
    // This is the table's own record, shared by all the cases below, not a copy. That is why each
    // round has to reset it before writing its own values.
    FossilData* data = GameEntry::Data()->GetTables().GetFossilData(FossilID::恐龙1);
    ASSERT_NE(data, nullptr);
    struct Case {
        UnLockType kind;
        double revenue;
        int pieces, bones, researchLevel;
        // Expected worth is kind factor * revenue * share of bones * (1 + 0.1 * research level) +
        // 500, with 1.5 as the factor for DIAMOND and AD and 1 for MONEY. The 25-bone case casts a
        // float quotient on purpose: a share worked out in double would differ by more than
        // EXPECT_DOUBLE_EQ allows.
        double worth;
        // One piece shows per ten full bones, capped at what the variant has: 25 bones give 2
        // pieces, 60 give 6, and 300 still give 12.
        int shown;
    } cases[] = {
        {UnLockType::DIAMOND, 1000, 12, 60, 2, 1.5 * 1000 * 0.5 * 1.2 + 500, 6},  // 1400
        {UnLockType::MONEY, 1000, 12, 0, 2, 500, 0},
        {UnLockType::MONEY, 1000, 12, 25, 0, 1000 * static_cast<double>(25.0f / 120.0f) + 500, 2},
        {UnLockType::AD, 800, 12, 120, 0, 1.5 * 800 + 500, 12},
        {UnLockType::MONEY, 800, 0, 0, 0, 800 + 500, 0},      // no pieces: complete, counted whole
        {UnLockType::MONEY, 800, 12, 300, 0, 800 + 500, 12},  // more bones than needed: never above whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << engine::EnumName(c.kind) << " " << c.bones << " bones, " << c.pieces << " pieces");
        // Without the reset, the unlock kind and bones of the previous case would carry over into
        // this one.
        data->ResetToInitialState();
        data->Revenue = c.revenue;
        StudyManager::kStudyLv.Set("展台收益", c.researchLevel);
        engine::GameObject* g = scene.CreateObject("TestBooth");
        engine::GameObject* holder = scene.CreateObject("Bones", g);
        // The tag marks the object that holds the three variants. The whole tree is built before
        // Init, which needs the pieces in place to find them.
        holder->AddComponent<BoneTag>();
        for (const char* lv : {"LV1", "LV2", "LV3"}) {
            engine::GameObject* v = scene.CreateObject(lv, holder);
            for (int i = 0; i < c.pieces; ++i) scene.CreateObject("Piece", v);
        }
        auto* booth = g->AddComponent<FossilBase>();
        booth->ID = FossilID::恐龙1;
        // Kind and bones go into the record before Init, so the booth starts up already open and
        // partly built instead of being bought and filled step by step.
        data->UnLockFossil(c.kind);
        data->SetCurBone(c.bones);
        booth->Init();
        EXPECT_EQ(data->MaxBone(), 10 * c.pieces);
        EXPECT_DOUBLE_EQ(booth->TrueRevenue(), c.worth);
        // Guards the case without pieces, where MaxBone is 0 and a plain bones / MaxBone would be
        // 0 / 0.
        EXPECT_TRUE(std::isfinite(booth->TrueRevenue()));
        EXPECT_EQ(booth->ShownPieces(c.kind), c.shown);
        // The extra frame lets the destroyed booth go before the next case builds another one with
        // the same ID.
        engine::Destroy(g);
        Frames(1);
    }
}

TEST_F(MuseumTest, AVariantWithFewerPiecesShowsAllItHasAndTheBoneEffectIsOptional) {
    engine::Scene& scene = engine::Engine::Current().GetScene();
    engine::GameObject* g = scene.CreateObject("ShortBooth");
    engine::GameObject* holder = scene.CreateObject("Bones", g);
    holder->AddComponent<BoneTag>();
    // The short middle variant, LV2, is the one a DIAMOND unlock shows, so the purchase below has
    // to be of that kind to reach it.
    const int pieces[3] = {12, 3, 12};
    const char* names[3] = {"LV1", "LV2", "LV3"};
    for (int k = 0; k < 3; ++k) {
        engine::GameObject* v = scene.CreateObject(names[k], holder);
        for (int i = 0; i < pieces[k]; ++i) scene.CreateObject("Piece", v);
    }
    // One "P1" effect only: a placed bone plays none, and nothing breaks.
    scene.CreateObject("P1", g)->AddComponent<engine::ParticleEffect>();
    auto* booth = g->AddComponent<FossilBase>();
    booth->ID = FossilID::恐龙2;
    // Emptied here and read again further down, so the booth has to fetch the record that belongs
    // to its ID by itself.
    booth->_data = nullptr;
    booth->Init();
    booth->BuyUnLock(UnLockType::DIAMOND);
    GameEntry::Data()->SetBone(200);
    for (int i = 0; i < 90; ++i) booth->AddBone();
    // All 90 bones are accepted although the diamond variant has 3 pieces. At ten bones a piece it
    // would be full at 30, so the limit does not come from the variant on show.
    EXPECT_EQ(booth->_data->CurBone(), 90);
    EXPECT_EQ(booth->ShownPieces(UnLockType::DIAMOND), 3) << "9 pieces earned, the variant has 3";
    // Each bone placed costs one from the player's stock: 200 - 90 = 110.
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Bone(), 110);
}

// ----------------------------------------------------------- unlocking

TEST_F(MuseumTest, TheMoneyRowUnlocksTheFirstBoothAndOpensTheNext) {
    DataManager* data = GameEntry::Data();
    FossilBase* first = Booth(0);
    FossilBase* second = Booth(1);
    EXPECT_FALSE(second->GetGameObject().GetComponent<engine::BoxCollider>()->Enabled())
        << "locked behind a closed booth: not tappable";
    EXPECT_EQ(Museum()->CurFossilBooth.Get(), nullptr);

    // Too little money: the dialog stays, nothing is charged, and the money
    // gift is offered over it.
    data->SetMoney(first->_data->Price_money - 1);
    UIFossil* panel = TapBooth(first);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Data().fossilBase.Get(), first);
    EXPECT_EQ(panel->items.size(), 3u);
    EXPECT_TRUE(panel->items[0]->Greyed());
    EXPECT_FALSE(panel->items[2]->Greyed()) << "the ad row is never greyed";
    // A greyed row still reacts to a press: instead of buying, it brings up the money gift checked
    // below.
    PressRow(panel, 0);
    EXPECT_FALSE(first->IsUnLock());
    EXPECT_NE(Panels().Get<UIFossil>(), nullptr);
    UICoinReward* gift = Panels().Get<UICoinReward>();
    ASSERT_NE(gift, nullptr) << "a buy the wallet cannot pay offers the money gift";
    // The gift lies over the dialog, so it is closed and given a second to disappear before the
    // next row is tapped.
    GameEntry::UI()->CloseUI(gift);
    Frames(60);
    // Too few diamonds: nothing happens either.
    PressRow(panel, 1);
    EXPECT_FALSE(first->IsUnLock());

    // Five more than the price, so the balance checked afterwards shows that exactly the price was
    // taken.
    data->SetMoney(first->_data->Price_money + 5);
    Frames(1);
    // Cleared right before the press so that the count of 1 belongs to this purchase alone.
    recorder->Clear();
    PressRow(panel, 0);
    EXPECT_TRUE(first->IsUnLock());
    // The unlock kind is stored as the enum's name under the booth's name, so renaming either one
    // changes what the stored entries mean.
    EXPECT_EQ(FossilBase::kFossilUnLockType.Get("恐龙1"), "MONEY");
    EXPECT_DOUBLE_EQ(data->Money(), 5);
    EXPECT_EQ(recorder->Count(EventID::FossilUnLockRefresh), 1u);
    Seconds(0.5);
    EXPECT_EQ(Panels().Get<UIFossil>(), nullptr) << "closed after the unlock";
    // The current booth is one that is open and still unfinished, which is why it was null before
    // the first unlock.
    EXPECT_EQ(Museum()->CurFossilBooth.Get(), first);
    EXPECT_TRUE(second->GetGameObject().GetComponent<engine::BoxCollider>()->Enabled());
    EXPECT_TRUE(first->_unLockObj->ActiveSelf());
    EXPECT_FALSE(first->_LockObj->ActiveSelf());

    // A second purchase changes nothing: not the kind, not the events.
    recorder->Clear();
    first->BuyUnLock(UnLockType::DIAMOND);
    EXPECT_EQ(FossilBase::kFossilUnLockType.Get("恐龙1"), "MONEY");
    EXPECT_EQ(recorder->Count(EventID::FossilUnLockRefresh), 0u);

    // The ad row of the second booth unlocks its gold variant.
    panel = TapBooth(second);
    ASSERT_NE(panel, nullptr);
    PressRow(panel, 2);
    EXPECT_EQ(FossilBase::kFossilUnLockType.Get("恐龙2"), "AD");
    EXPECT_TRUE(second->_Lv3->ActiveSelf());
    EXPECT_FALSE(second->_Lv1->ActiveSelf());
}

TEST_F(MuseumTest, ABoothWhosePredecessorIsUnknownStaysClosed) {
    FossilBase* third = Booth(2);
    // The lock follows the name in LinkBooth, not the order of the list. With a name that no booth
    // has, opening the booth just before it does not help.
    third->_data->LinkBooth = "恐龙99";
    Booth(1)->BuyUnLock(UnLockType::MONEY);
    // Init runs again so that the booth works out its lock from the changed link.
    third->Init();
    EXPECT_FALSE(third->GetGameObject().GetComponent<engine::BoxCollider>()->Enabled());
    EXPECT_FALSE(third->IsUnLock());
}

// ------------------------------------------------------------------ bones

TEST_F(MuseumTest, BonesGrowTheSkeletonPieceByPieceAndCompleteItOnce) {
    DataManager* data = GameEntry::Data();
    FossilBase* booth = Booth(0);
    // More bones than the skeleton needs, so the stock never limits the test and the final balance
    // shows what was really spent.
    data->SetBone(1000);
    booth->AddBone();
    EXPECT_EQ(booth->_data->CurBone(), 0) << "a locked booth takes no bones";
    booth->BuyUnLock(UnLockType::MONEY);
    const int max = booth->_data->MaxBone();
    const int pieces = static_cast<int>(booth->Pieces(UnLockType::MONEY).size());
    ASSERT_EQ(max, 10 * pieces);
    recorder->Clear();
    for (int i = 0; i < 25; ++i) booth->AddBone();
    Frames(1);
    // 25 bones make two full pieces; the five left over show nothing until the third piece has its
    // ten.
    EXPECT_EQ(booth->ShownPieces(UnLockType::MONEY), 2);
    EXPECT_EQ(recorder->Count(EventID::BoneRefresh), 25u);
    EXPECT_DOUBLE_EQ(data->Bone(), 975);
    // Offers five bones more than fit. They are neither counted nor charged, and they do not raise
    // the completion event again, so the stock ends at 1000 - max.
    for (int i = 25; i < max + 5; ++i) booth->AddBone();
    EXPECT_EQ(booth->_data->CurBone(), max);
    EXPECT_TRUE(booth->IsCompleted());
    EXPECT_EQ(recorder->Count(EventID::FossilBoothComplete), 1u);
    EXPECT_EQ(booth->ShownPieces(UnLockType::MONEY), pieces);
    EXPECT_EQ(booth->ShownPieces(UnLockType::DIAMOND), pieces) << "a complete booth shows every piece";
    EXPECT_EQ(Museum()->CurFossilBooth.Get(), nullptr) << "no unfinished open booth left";
    EXPECT_DOUBLE_EQ(data->Bone(), 1000 - max);
}

TEST_F(MuseumTest, ABoneComesAtOnceAndThenEveryThirtySeconds) {
    // Read after the boot, when the first bone is already in. The later checks compare against
    // this value, so a starting stock does not matter.
    const double now = GameEntry::Data()->Bone();
    EXPECT_GE(now, 1);
    // The half second puts the check safely past the 30 second mark. The next 30 seconds then end
    // at 60.5, again just past a mark.
    Seconds(30.5);
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Bone(), now + 1);
    Seconds(30.0);
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Bone(), now + 2);
}

TEST_F(MuseumTest, TheSeventhVisitorOfABoothStartsTheViewingPointsOver) {
    FossilBase* booth = Booth(0);
    ASSERT_EQ(booth->BoothPos.size(), 6u);
    // Points are handed out in list order, each to one visitor, until all six are taken.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(booth->AssignPointToVisitor(), booth->BoothPos[i].Get());
    EXPECT_EQ(booth->AssignPointToVisitor(), booth->BoothPos[0].Get());
    EXPECT_EQ(booth->AssignPointToVisitor(), booth->BoothPos[1].Get()) << "the others are free again";
    // After the restart, points 0 and 1 are taken and 2 to 5 are free. Releasing 0 makes it the
    // next one given, so the search takes the first free point in the list and does not go on from
    // the last one used.
    booth->ReleasePoint(booth->BoothPos[0].Get());
    EXPECT_EQ(booth->AssignPointToVisitor(), booth->BoothPos[0].Get());
}

// ------------------------------------------------------------------ coins

TEST(MuseumCoinDraw, TheBonusCoinComesWhenTheChanceCoversTheDraw) {
    // The draw is a whole percentage compared with chance * 100, and the limit itself counts: at
    // 0.25 a draw of 25 wins and 26 does not. A draw of 0 therefore wins even at a chance of 0.
    struct Case {
        double chance;
        int draw;
        bool bonus;
    } cases[] = {{0.25, 25, true}, {0.25, 26, false}, {0.0, 0, true}, {0.0, 1, false}, {1.0, 100, true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsBonusCoin(c.chance, c.draw), c.bonus) << c.chance << " " << c.draw;
}

TEST_F(MuseumTest, TappingAGroupOfThreeCoinsPaysOnceAndTheirReturnPaysNothing) {
    engine::Camera* cam = engine::Camera::Main();
    const glm::vec2 centre{engine::Screen::Width() / 2, engine::Screen::Height() / 2};
    // A point 30 units beyond the near plane on the ray through the screen centre, so the coins
    // are in view and can be tapped. All three are dropped there, which makes them one group.
    const glm::vec3 spot = cam->ScreenPointToRay(centre).GetPoint(cam->nearClip + 30.0f);
    FossilCoin* coins[3];
    for (auto*& c : coins) {
        c = DropCoin(spot, 1400);
        ASSERT_NE(c, nullptr);
    }
    Seconds(1.2);  // landed
    ASSERT_EQ(Museum()->coins.size(), 3u);
    for (FossilCoin* c : coins) EXPECT_TRUE(c->Landed());
    DataManager* data = GameEntry::Data();
    const double before = data->Money();
    const double income = Museum()->Income();
    // Aims half a unit above the coin's origin. One tap collects the whole group: 3 * 1400 = 4200.
    Tap(ScreenOf(coins[0]->GetTransform().Position() + glm::vec3(0, 0.5f, 0)));
    EXPECT_DOUBLE_EQ(data->Money(), before + 4200);
    // CanGet drops at the moment of the tap, while the coins are still on their way back to the
    // pool. That is what keeps a second collection from paying again.
    for (FossilCoin* c : coins) EXPECT_FALSE(c->CanGet);
    Seconds(6.0);
    for (FossilCoin* c : coins) EXPECT_TRUE(c->InPool());
    EXPECT_TRUE(Museum()->coins.empty());
    EXPECT_DOUBLE_EQ(data->Money(), before + 4200) << "a collected coin pays once";
    EXPECT_DOUBLE_EQ(Museum()->Income(), income + 4200);
}

TEST_F(MuseumTest, AboveAHundredCoinsTheFloorLosesTenInFiveSecondsEachPaid) {
    const glm::vec3 at = GameEntry::Point()->NodePosition("恐龙1观看点0");
    std::vector<FossilCoin*> all;
    // Five above the limit of 100, each worth 10, so the money gained tells how many coins were
    // cleared and paid.
    for (int i = 0; i < 105; ++i) all.push_back(DropCoin(at, 10));
    // Two coins already being collected lie among the first seventy: never
    // picked, never paid by the loop.
    all[3]->CanGet = false;
    all[40]->CanGet = false;
    DataManager* data = GameEntry::Data();
    const double before = data->Money();
    // Waits for the first removal and takes it as the start, since the point at which the clearing
    // loop wakes up is not known here.
    ASSERT_TRUE(session->RunUntil([] { return Museum()->coins.size() < 105; }, 3.0));
    EXPECT_EQ(Museum()->coins.size(), 104u);
    // The other nine coins follow about half a second apart, 4.5 seconds in all. The batch runs
    // its full ten down to 95 and does not stop on reaching 100.
    Seconds(4.6);
    EXPECT_EQ(Museum()->coins.size(), 95u);
    EXPECT_NEAR(data->Money(), before + 100, 1e-6);
    EXPECT_FALSE(all[3]->InPool());
    EXPECT_FALSE(all[40]->InPool());
    Seconds(1.0);
    EXPECT_EQ(Museum()->coins.size(), 95u) << "two seconds' pause after a batch";
    EXPECT_EQ(Museum()->CoinsCleared(), 10);
}

// --------------------------------------------------------------- visitors

TEST_F(MuseumTest, AVisitorWithNoBoothOpenWalksStraightOut) {
    Customer* c = Museum()->CreateCustomer();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->IsBusSpecial);
    EXPECT_EQ(Museum()->GetActiveCustomerCount(), 1);
    // RunUntil steps the game until the condition holds or the given seconds have passed, and
    // returns whether it held.
    ASSERT_TRUE(session->RunUntil([c] { return c->InPool(); }, 60.0)) << "it never left";
    EXPECT_EQ(c->Visits(), 0);
    EXPECT_EQ(Museum()->GetActiveCustomerCount(), 0);
    EXPECT_TRUE(Museum()->coins.empty());
}

TEST_F(MuseumTest, VisitorsComeUpToTheResearchLimitAndTourTheBoothsOpenWhenTheyCame) {
    Booth(0)->BuyUnLock(UnLockType::MONEY);
    const int limit = static_cast<int>(StudyManager::BuffOf(StudyID::增加顾客数量));
    ASSERT_GT(limit, 0);
    // One visitor arrives every two seconds, so a limit of 5, for example, would be reached after
    // 10 seconds; the half second is slack.
    Seconds(2.0 * limit + 0.5);
    EXPECT_EQ(Museum()->GetActiveCustomerCount(), limit);
    Customer* first = Museum()->customers.front().Get();
    // The tour is a list fixed when the visitor is created, which is why the booth opened next
    // does not join it.
    ASSERT_EQ(first->FossilBooth.size(), 1u);
    // A booth opened now is not on the tour of those already inside.
    Booth(1)->BuyUnLock(UnLockType::MONEY);
    EXPECT_EQ(first->FossilBooth.size(), 1u);
    // Five more arrival intervals pass, enough to show that the limit holds once it has been
    // reached.
    Seconds(10.0);
    EXPECT_LE(Museum()->GetActiveCustomerCount(), limit);
    ASSERT_TRUE(session->RunUntil([first] { return first->Visits() == 1; }, 60.0));
    ASSERT_FALSE(Museum()->coins.empty());
    // A coin is worth the booth's revenue at the visit: 500 without bones.
    EXPECT_DOUBLE_EQ(Museum()->coins.front()->Revenue, Booth(0)->TrueRevenue());
}

// -------------------------------------------------------------------- bus

TEST_F(MuseumTest, TheBusLetsOutTwentyVisitorsTwoSecondsApartAndLeaves) {
    Booth(0)->BuyUnLock(UnLockType::MONEY);
    Bus* bus = GameEntry::Pool()->CreateObj<Bus>("SlightseeingBus");
    ASSERT_NE(bus, nullptr);
    // The bus is destroyed at the end of its trip. The Ref turns false then, while the raw pointer
    // would dangle, so the loop works through the Ref.
    engine::Ref<Bus> ref(bus);
    const glm::vec3 stop = GameEntry::Point()->NodePosition("观光巴士停靠点");
    std::vector<double> times;
    double t = 0, arrived = -1;
    int seen = 0;
    while (t < 120 && ref) {
        Frames(1);
        t += 1.0 / 60.0;
        // The first frame with spawning switched on is taken as the arrival, and the bus must be
        // standing at its stop by then.
        if (arrived < 0 && ref && ref->isSpawningCustomers) {
            arrived = t;
            EXPECT_LT(glm::distance(ref->GetTransform().Position(), stop), 2.0f);
        }
        // Notes the time whenever the running total has grown. Two visitors in one frame would
        // leave a single entry, and the size check for 20 would fail.
        if (Museum()->BusVisitorsCreated() > seen) {
            seen = Museum()->BusVisitorsCreated();
            times.push_back(t);
        }
    }
    EXPECT_FALSE(ref) << "the bus is gone after its trip";
    ASSERT_GE(arrived, 0) << "the bus never reached its stop";
    ASSERT_EQ(times.size(), 20u);
    EXPECT_LE(times.front() - arrived, 2.05);
    // The tolerance of 0.05 is three frames at 60 per second, since times are known only to the
    // frame.
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 2.0, 0.05);
    EXPECT_EQ(Bus::s_Trips, 1);
    // Bus visitors do not count against the walk-in limit.
    EXPECT_LE(Museum()->GetActiveCustomerCount(),
              static_cast<int>(StudyManager::BuffOf(StudyID::增加顾客数量)));
}

TEST_F(MuseumTest, AVisitorBackFromTheBusStartsCleanAsAWalkIn) {
    Customer* bus = Museum()->CreateCustomerByBus();
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(bus->IsBusSpecial);
    EXPECT_EQ(Museum()->GetActiveCustomerCount(), 0) << "not on the walk-in list";
    EXPECT_LT(
        glm::distance(bus->GetTransform().Position(), GameEntry::Point()->NodePosition("观光巴士下车点")),
        0.5f);
    // The visitor has to be back in the pool before the next one is requested, or the pool could
    // not hand out the same object.
    ASSERT_TRUE(session->RunUntil([bus] { return bus->InPool(); }, 60.0));
    Customer* again = Museum()->CreateCustomer();
    ASSERT_EQ(again, bus) << "the pool hands the same visitor out again";
    EXPECT_FALSE(again->IsBusSpecial);
    const glm::vec3 p = again->GetTransform().Position();
    // A walk-in may start at either of two points, so the nearer one is what counts. Standing near
    // one of them also shows that the bus stop position was not kept.
    const float d = std::min(glm::distance(p, GameEntry::Point()->NodePosition("顾客生成点1")),
                             glm::distance(p, GameEntry::Point()->NodePosition("顾客生成点2")));
    EXPECT_LT(d, 0.5f);
}

// ------------------------------------------------------------- an hour

class MuseumHourTest : public MapFixture {};

// Plays a full hour from a single unlock and compares the session report at 30 and 60 minutes. The
// map is booted here because this fixture has no setup of its own.
TEST_F(MuseumHourTest, AnHourWithTheFirstBoothOpenBringsVisitorsAndIncome) {
    SetMuseumRandomSeed(3);
    // A returning player whose quarry is quiet: the hour is the museum's (and
    // runs in a fraction of the time a digging quarry takes under sanitizers).
    QuietStore();
    BootMap();
    FossilManager* museum = GameEntry::Fossil();
    FossilBase* first = museum->AllFossilBase.front().Get();
    // Exactly the price, with nothing to spare: a balance equal to the price must be enough.
    GameEntry::Data()->SetMoney(first->_data->Price_money);
    // Unlocked as a player does it: tap the booth, press the money row.
    auto* box = first->GetGameObject().GetComponent<engine::BoxCollider>();
    Tap(ScreenOf(box->WorldShape().center));
    Seconds(0.5);
    UIFossil* panel = Panels().Get<UIFossil>();
    ASSERT_NE(panel, nullptr);
    engine::Input::Get().InjectTap(panel->items[0]
                                       ->Btn_Buy->GetGameObject()
                                       .GetComponent<engine::RectTransform>()
                                       ->CanvasRect()
                                       .Center());
    Frames(2);
    ASSERT_TRUE(first->IsUnLock());
    nlohmann::json half;
    for (int minute = 1; minute <= 60; ++minute) {
        // Bones are placed once a minute. The loop below also stops on completion, because a
        // finished booth takes no bones and the stock would never run down. With no unfinished
        // booth open, the bones are kept.
        Seconds(60.0);
        // The bone button: every bone the player has goes to the current booth.
        if (FossilBase* cur = museum->CurFossilBooth.Get())
            while (GameEntry::Data()->Bone() >= 1 && !cur->IsCompleted()) cur->AddBone();
        if (minute == 30) half = session->Report();
    }
    const nlohmann::json hour = session->Report();
    EXPECT_EQ(hour["boothsUnlocked"], 1);
    // At one bone every 30 seconds an hour yields about 120, so more than 100 must have been
    // placed.
    EXPECT_GT(hour["bonesPlaced"].get<int>(), 100);
    // Visitors and income must be higher than at the half hour, which catches a museum that starts
    // well and then stalls.
    EXPECT_GT(hour["visitors"].get<int>(), half["visitors"].get<int>());
    EXPECT_GT(hour["museumIncome"].get<double>(), half["museumIncome"].get<double>());
    EXPECT_GT(half["visitors"].get<int>(), 10);
    EXPECT_TRUE(hour.contains("coinsOnGround"));
    EXPECT_TRUE(hour.contains("bones"));
    std::printf("museum after an hour: %s\n", hour.dump().c_str());
}

}  // namespace
