// Object pools: reuse order, hooks, naming and placement, the preload list, and
// the refusals (double return, duplicate pool, missing asset or component).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Frame/PoolObj.h"
#include "GameFixture.h"
#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/core/UI.h"

namespace {

namespace fs = std::filesystem;

// A pooled object that counts its hooks.
class ProbeObj : public PoolObj {
    ENGINE_COMPONENT(ProbeObj)
    int preloads = 0, creates = 0, recycles = 0;
    // Keeps the name handed to OnCreate, so a test can check which pool name the hook was given.
    std::string lastPool;
    // The base hook runs first, so PoolObj's own preload work still happens. The counter belongs
    // to one object, not to the pool, so after preloading three objects each probe should read 1,
    // not 3.
    void OnPreload() override {
        PoolObj::OnPreload();
        ++preloads;
    }
    void OnCreate(const std::string& poolName) override {
        PoolObj::OnCreate(poolName);
        ++creates;
        lastPool = poolName;
    }
    // Counts only. Unlike the two hooks above, this one does not call the base version.
    void OnRecycle() override { ++recycles; }
};

// Pools over a small data folder of their own, without booting the game.
class PoolTest : public ::testing::Test {
protected:
    // The engine member is already constructed when this runs. The prefab files are written before
    // the data root points at them, and the component types are registered before a test
    // instantiates a prefab.
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folders.
        // Tests within one process share the path, which works because TearDown removes the folder
        // after each of them.
        dir = fs::temp_directory_path() / ("quarry_pool_test_" + std::to_string(::getpid()));
        fs::create_directories(dir / "Prefabs");
        // The "(Clone)" suffix, the off-origin position and the scale of 3 are there to be
        // noticed: the parenting test expects the suffix gone, the world position kept and the
        // scale reset to 1.
        Write("Probe", R"j({"name": "Probe(Clone)", "position": [1, 2, 3], "scale": [3, 3, 3],
                          "components": [{"type": "ProbeObj"}]})j");
        Write("Plain", R"j({"name": "Plain", "components": [{"type": "PoolObj"}]})j");
        // Image sits beside PoolObj here, so a caller can ask the pool for the Image directly. The
        // next prefab has an Image but no PoolObj and must be refused.
        Write("Coin", R"j({"name": "Coin", "components": [{"type": "PoolObj"}, {"type": "Image"}]})j");
        Write("NoPoolObj", R"j({"name": "NoPoolObj", "components": [{"type": "Image"}]})j");
        // A pooled object carrying another pooled object (a truck with its tip).
        Write("Nested", R"j({"name": "Nested", "components": [{"type": "PoolObj"}]})j");
        engine::DataFolder::SetRoot(dir.string());
        // The cache is emptied after the root changes, so that a prefab loaded earlier under the
        // same name cannot stand in for the one just written.
        engine::Assets::ClearCache();
        engine::RegisterUIComponents();
        // The prefabs name their components by string, so PoolObj and ProbeObj have to be in the
        // registry before the first Instantiate.
        engine::ComponentRegistry::Register<PoolObj>();
        engine::ComponentRegistry::Register<ProbeObj>();
    }
    // The data root is static state shared by the whole test binary, so it has to go back to the
    // shipped content, or later tests would look in a deleted folder.
    void TearDown() override {
        engine::Assets::ClearCache();
        engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
        fs::remove_all(dir);
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller goes on to load it. An existing file of the same name is overwritten,
    // and the Prefabs folder must already exist.
    void Write(const std::string& name, const std::string& json) {
        std::ofstream(dir / "Prefabs" / (name + ".json")) << json;
    }
    // Asking for the service yields the manager already placed in the scene if there is one, as
    // the preload tests rely on, and otherwise one is made on demand.
    PoolManager& Pool() { return *engine::GetService<PoolManager>(); }

    fs::path dir;
    // Declared before the engine, so it is constructed first and destroyed last, and messages
    // logged while the engine shuts down still find the capture alive.
    engine::LogCapture log;
    engine::Engine e;
};

// The waiting objects behave as a stack: returning a, b, c gives them back as c, b, a.
// CreatedCount counts objects ever made, so it stays at 3 while they are reused and reaches 4 only
// when a take finds nothing waiting.
TEST_F(PoolTest, LastReturnedIsTakenFirst) {
    PoolManager& pool = Pool();
    ProbeObj* a = pool.CreateObj<ProbeObj>("Probe");
    ProbeObj* b = pool.CreateObj<ProbeObj>("Probe");
    ProbeObj* c = pool.CreateObj<ProbeObj>("Probe");
    ASSERT_TRUE(a && b && c);
    // A set drops duplicates, so a size of 3 shows that three takes in a row gave three different
    // objects.
    EXPECT_EQ(std::set<ProbeObj*>({a, b, c}).size(), 3u);
    pool.Recycle("Probe", a);
    pool.Recycle("Probe", b);
    pool.Recycle("Probe", c);
    EXPECT_EQ(pool.FindPool("Probe")->FreeCount(), 3u);
    EXPECT_EQ(pool.CreateObj<ProbeObj>("Probe"), c);
    EXPECT_EQ(pool.CreateObj<ProbeObj>("Probe"), b);
    EXPECT_EQ(pool.CreateObj<ProbeObj>("Probe"), a);
    EXPECT_EQ(pool.FindPool("Probe")->CreatedCount(), 3u);
    ProbeObj* d = pool.CreateObj<ProbeObj>("Probe");
    EXPECT_TRUE(d && d != a && d != b && d != c);
    EXPECT_EQ(pool.FindPool("Probe")->CreatedCount(), 4u);
}

// A take under a name without a pool sets up the pool itself. The one object made goes straight to
// the taker, hence one created and none free.
TEST_F(PoolTest, TakingFromAnUnknownPoolMakesItWithoutPreload) {
    PoolManager& pool = Pool();
    EXPECT_EQ(pool.FindPool("Probe"), nullptr);
    ProbeObj* a = pool.CreateObj<ProbeObj>("Probe");
    ASSERT_NE(a, nullptr);
    const ObjectPool* p = pool.FindPool("Probe");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CreatedCount(), 1u);
    EXPECT_EQ(p->FreeCount(), 0u);
    // The holder is a child of the manager's own object, named after the pool. Returned objects
    // are parked under it.
    engine::GameObject* holder = pool.RecycleNode("Probe");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Name(), "Probe");
    EXPECT_EQ(holder->Parent(), &pool.GetGameObject());
    // Taken without a parent, the object stays under the holder, active.
    EXPECT_EQ(a->GetGameObject().Parent(), holder);
    EXPECT_TRUE(a->GetGameObject().ActiveInHierarchy());
}

// The parent stands at x = 10 with scale 2. Keeping the prefab's local position would put the
// object at (12, 4, 6) in the world. Keeping its world position (1, 2, 3) instead means a local
// position of (-4.5, 1, 1.5).
TEST_F(PoolTest, TakeUnderAParentKeepsWorldPositionWithScaleOneAndNoCloneSuffix) {
    PoolManager& pool = Pool();
    engine::GameObject* parent = e.GetScene().CreateObject("Parent");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    ProbeObj* a = pool.CreateObj<ProbeObj>("Probe", &parent->GetTransform());
    ASSERT_NE(a, nullptr);
    engine::GameObject& g = a->GetGameObject();
    EXPECT_EQ(g.Parent(), parent);
    const glm::vec3 world = g.GetTransform().Position();
    EXPECT_NEAR(world.x, 1.0f, 1e-4f);
    EXPECT_NEAR(world.y, 2.0f, 1e-4f);
    EXPECT_NEAR(world.z, 3.0f, 1e-4f);
    // The local scale is 1, neither the prefab's 3 nor a value that cancels the parent's 2, so the
    // object appears at twice its size in the world.
    EXPECT_EQ(g.GetTransform().LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(g.Name(), "Probe");
    EXPECT_EQ(a->PoolName, "Probe");
}

TEST_F(PoolTest, HooksAndStatesThroughPreloadTakeAndReturn) {
    PoolManager& pool = Pool();
    ObjectPool* p = pool.CreateNewPool("Probe", 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FreeCount(), 3u);
    EXPECT_EQ(p->CreatedCount(), 3u);
    engine::GameObject* holder = pool.RecycleNode("Probe");
    ASSERT_EQ(holder->ChildCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        auto* probe = holder->Child(i)->GetComponent<ProbeObj>();
        EXPECT_EQ(probe->preloads, 1);
        // ActiveSelf reads the object's own flag, so this shows that the object itself was
        // switched off, not merely hidden by an inactive holder.
        EXPECT_FALSE(holder->Child(i)->ActiveSelf());
        EXPECT_TRUE(probe->InPool());
    }

    ProbeObj* a = pool.CreateObj<ProbeObj>("Probe");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(p->CreatedCount(), 3u) << "a preloaded object is used before a new one is made";
    EXPECT_EQ(a->creates, 1);
    EXPECT_EQ(a->lastPool, "Probe");
    EXPECT_FALSE(a->InPool());
    EXPECT_TRUE(a->GetGameObject().ActiveSelf());

    // Moved away from the holder first, so that the parent check at the end shows the return
    // brought it back.
    engine::GameObject* elsewhere = e.GetScene().CreateObject("Elsewhere");
    a->GetGameObject().SetParent(elsewhere);
    // No pool name is passed: the object goes back to the pool it was taken from. The argument
    // decides whether pooled objects among its children are returned as well, and here there are
    // none.
    a->RecycleSelf(false);
    EXPECT_EQ(a->recycles, 1);
    EXPECT_TRUE(a->InPool());
    EXPECT_FALSE(a->GetGameObject().ActiveSelf());
    EXPECT_EQ(a->GetGameObject().Parent(), holder);
}

// If the second return were accepted, the same pointer would wait twice in the pool, and the two
// takes at the end would both receive a. With the refusal, the second take has to make a new
// object.
TEST_F(PoolTest, ADoubleReturnIsIgnoredSoTwoTakersNeverShareAnObject) {
    PoolManager& pool = Pool();
    ProbeObj* a = pool.CreateObj<ProbeObj>("Probe");
    pool.Recycle("Probe", a);
    // Cleared after the valid return, so the warning can only come from the repeated one.
    log.Clear();
    pool.Recycle("Probe", a);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "忽略重复回收"));
    EXPECT_EQ(pool.FindPool("Probe")->FreeCount(), 1u);
    EXPECT_EQ(a->recycles, 1) << "the second return runs no hook";
    ProbeObj* first = pool.CreateObj<ProbeObj>("Probe");
    ProbeObj* second = pool.CreateObj<ProbeObj>("Probe");
    EXPECT_EQ(first, a);
    EXPECT_NE(second, a);
}

// The counts add up step by step: 2 preloaded, minus 1 taken, leaves 1 waiting. Registering again
// adds 2, which makes 3, and returning the taken object makes 4.
TEST_F(PoolTest, RegisteringANameTwiceReusesThePool) {
    PoolManager& pool = Pool();
    ObjectPool* first = pool.CreateNewPool("Probe", 2);
    ProbeObj* taken = pool.CreateObj<ProbeObj>("Probe");
    log.Clear();
    ObjectPool* again = pool.CreateNewPool("Probe", 2);
    EXPECT_EQ(first, again);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "对象池已存在"));
    // Still one pool, so the second registration did not add another entry under the same name.
    EXPECT_EQ(pool.PoolCount(), 1u);
    EXPECT_EQ(again->FreeCount(), 3u) << "the waiting object stays and the new preload is added";
    EXPECT_EQ(pool.RecycleNode("Probe")->Parent(), &pool.GetGameObject());
    pool.Recycle("Probe", taken);
    EXPECT_EQ(again->FreeCount(), 4u);
}

// The failed take still leaves a pool behind, one without a template. The second take therefore
// meets a known pool and must give null again instead of using the missing template.
TEST_F(PoolTest, AMissingAssetGivesNoneEveryTime) {
    PoolManager& pool = Pool();
    log.Clear();
    EXPECT_EQ(pool.CreateObj<PoolObj>("NoSuchAsset"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "对象池资源不存在"));
    ASSERT_NE(pool.FindPool("NoSuchAsset"), nullptr);
    EXPECT_FALSE(pool.FindPool("NoSuchAsset")->HasTemplate());
    EXPECT_EQ(pool.CreateObj<PoolObj>("NoSuchAsset"), nullptr);
    // A preload of a missing asset makes nothing and does not fail.
    EXPECT_EQ(pool.CreateNewPool("AlsoMissing", 5)->FreeCount(), 0u);
}

// The component can only be looked for once an instance exists, so a refusal has to get rid of
// that instance too.
TEST_F(PoolTest, AnAssetWithoutPoolObjGivesNoneAndLeavesNothingBehind) {
    PoolManager& pool = Pool();
    log.Clear();
    EXPECT_EQ(pool.CreateObj<PoolObj>("NoPoolObj"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "没有PoolObj组件"));
    // Destruction is deferred, so one step must run before the holder's children are counted.
    e.Step(1.0 / 60);
    EXPECT_EQ(pool.RecycleNode("NoPoolObj")->ChildCount(), 0u) << "the stray instance is destroyed";
    // An instance that was refused does not count as created.
    EXPECT_EQ(pool.FindPool("NoPoolObj")->CreatedCount(), 0u);
}

// The object is taken first and then searched for the requested component. When that fails, it
// goes back to the pool, so the next valid take reuses it and CreatedCount stays at 1.
TEST_F(PoolTest, AskingForAComponentTheObjectLacksGivesNoneAndReturnsIt) {
    PoolManager& pool = Pool();
    log.Clear();
    EXPECT_EQ(pool.CreateObj<engine::Image>("Probe"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "没有组件Image"));
    const ObjectPool* p = pool.FindPool("Probe");
    EXPECT_EQ(p->FreeCount(), 1u) << "the object went back to its pool";
    ProbeObj* again = pool.CreateObj<ProbeObj>("Probe");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(p->CreatedCount(), 1u);
    // The component asked for may sit beside the PoolObj.
    engine::Image* image = pool.CreateObj<engine::Image>("Coin");
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->GetComponent<PoolObj>(), nullptr);
}

// The pool name is checked before the object is touched. After the refusal it is still active,
// under the same parent and marked as in use, and its recycle hook has not run.
TEST_F(PoolTest, ReturningToAnUnknownPoolLeavesTheObjectInTheWorld) {
    PoolManager& pool = Pool();
    ProbeObj* a = pool.CreateObj<ProbeObj>("Probe");
    engine::GameObject* parent = a->GetGameObject().Parent();
    log.Clear();
    pool.Recycle("Nowhere", a);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "不存在对象池:Nowhere"));
    EXPECT_TRUE(a->GetGameObject().ActiveSelf());
    EXPECT_EQ(a->GetGameObject().Parent(), parent);
    EXPECT_FALSE(a->InPool());
    EXPECT_EQ(a->recycles, 0);
}

// The outer object carries two pooled children, one in use and one already returned. Returning the
// outer one with its children must send the first to its own pool and pass over the second.
TEST_F(PoolTest, RecycleSelfWithChildrenReturnsEachToItsOwnPool) {
    PoolManager& pool = Pool();
    PoolObj* outer = pool.CreateObj<PoolObj>("Nested");
    ProbeObj* inner = pool.CreateObj<ProbeObj>("Probe", &outer->GetTransform());
    ProbeObj* waiting = pool.CreateObj<ProbeObj>("Probe", &outer->GetTransform());
    pool.Recycle("Probe", waiting);  // already back: must not be returned twice
    // Moved by hand from the holder back under the outer object. The pool still counts it as
    // waiting, so the walk over the children will come across an object that is already in its
    // pool.
    waiting->GetGameObject().SetParent(&outer->GetGameObject());
    ASSERT_TRUE(outer && inner);
    log.Clear();
    outer->RecycleSelf(true);
    EXPECT_FALSE(log.Contains("忽略重复回收"));
    EXPECT_TRUE(outer->InPool());
    EXPECT_TRUE(inner->InPool());
    // The inner object leaves the outer one and goes to the holder of its own pool, so a later
    // take of the outer object does not bring it along.
    EXPECT_EQ(inner->GetGameObject().Parent(), pool.RecycleNode("Probe"));
    EXPECT_EQ(outer->GetGameObject().Parent(), pool.RecycleNode("Nested"));
    // Two free: the one returned by hand and the inner one returned by the walk. A third would
    // mean that the waiting object was added twice.
    EXPECT_EQ(pool.FindPool("Probe")->FreeCount(), 2u);
    EXPECT_EQ(pool.FindPool("Nested")->FreeCount(), 1u);
}

TEST_F(PoolTest, AWaitingObjectDestroyedBySomeoneElseIsSkipped) {
    PoolManager& pool = Pool();
    ProbeObj* a = pool.CreateObj<ProbeObj>("Probe");
    ProbeObj* b = pool.CreateObj<ProbeObj>("Probe");
    pool.Recycle("Probe", a);
    pool.Recycle("Probe", b);
    // Destroy only marks the object until the next step. At this point b is still on top of the
    // stack and its pointer still works, so the pool has to notice the mark by itself.
    engine::Destroy(&b->GetGameObject());
    EXPECT_EQ(pool.CreateObj<ProbeObj>("Probe"), a) << "a destroy pending at the top of the stack is skipped";
    e.Step(1.0 / 60);
    // With a taken and b gone, nothing usable is waiting, so the pool has to make a live object
    // rather than hand out the destroyed one.
    ProbeObj* c = pool.CreateObj<ProbeObj>("Probe");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->GetGameObject().ActiveSelf());
}

TEST_F(PoolTest, ThePreloadListOfTheSceneFillsPoolsInTheCreationHook) {
    // The manager is in the scene before the service is asked for, with its list set.
    auto* placed = e.GetScene().CreateObject("PoolManager")->AddComponent<PoolManager>();
    // Probe is listed twice and its counts add up, 2 + 1 = 3. Missing has no asset and stays empty
    // but still counts as a pool. That makes 3 pools and 3 + 1 + 0 = 4 free objects.
    placed->m_PoolDatas = {{"Probe", 2}, {"Plain", 1}, {"Missing", 3}, {"Probe", 1}};
    PoolManager& pool = Pool();
    EXPECT_EQ(&pool, placed);
    EXPECT_EQ(pool.FindPool("Probe")->FreeCount(), 3u);
    EXPECT_EQ(pool.FindPool("Plain")->FreeCount(), 1u);
    EXPECT_EQ(pool.FindPool("Missing")->FreeCount(), 0u);
    EXPECT_EQ(pool.PoolCount(), 3u);
    EXPECT_EQ(pool.TotalFree(), 4u);
}

// The JSON keys have to match the names the component reads, including the spelling DefauleCount,
// for the count of 2 to arrive.
TEST_F(PoolTest, PreloadEntriesReadFromAPrefab) {
    Write("Managers", R"j({"name": "Managers", "components": [
        {"type": "PoolManager", "m_PoolDatas": [{"PoolName": "Plain", "DefauleCount": 2}]}]})j");
    engine::ComponentRegistry::Register<PoolManager>();
    // This puts a manager into the scene with its list already filled in, so the Pool() call that
    // follows finds it instead of making an empty one.
    engine::Assets::Instantiate("Managers");
    PoolManager& pool = Pool();
    ASSERT_NE(pool.FindPool("Plain"), nullptr);
    EXPECT_EQ(pool.FindPool("Plain")->FreeCount(), 2u);
}

// The shipped fly-effect prefab, through the booted game's manager.
using PoolGameTest = GameFixture;

// Covers the whole path on the booted game: take under the interface root, find the Image beside
// the PoolObj, return, and get the same object again.
TEST_F(PoolGameTest, TheShippedCoinEffectIsPooledUnderTheInterface) {
    Boot();
    Frames(2);
    PoolManager* pool = GameEntry::Pool();
    ASSERT_NE(pool, nullptr);
    engine::GameObject* ui = &engine::UIRoot::Get().GetGameObject();
    PoolObj* coin = pool->CreateObj<PoolObj>("TX_Pr_JB01", &ui->GetTransform());
    ASSERT_NE(coin, nullptr);
    EXPECT_NE(coin->GetComponent<engine::Image>(), nullptr);
    EXPECT_EQ(coin->GetGameObject().Parent(), ui);
    coin->RecycleSelf(false);
    EXPECT_EQ(pool->CreateObj<PoolObj>("TX_Pr_JB01"), coin);
    const nlohmann::json report = session->Report();
    ASSERT_TRUE(report.contains("pools"));
    // Lower bounds, because the running game may have made pools and objects of its own.
    EXPECT_GE(report["pools"]["count"].get<int>(), 1);
    EXPECT_GE(report["pools"]["created"].get<int>(), 1);
}

}  // namespace
