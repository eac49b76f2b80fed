#pragma once
// `quarry --validate`: checks everything under content/ that the game relies
// on and returns one line per problem (empty when the content is sound).
//
// The checks load content with the game's own loaders: trees through the
// behaviour-tree loader with the game's tasks registered, prefabs through the
// prefab builder with the game's components registered, built asleep (no Awake)
// into a scratch scene, pool templates the way the pool hands them out. What a
// loader logs while it loads becomes a problem line naming the file.
//
// Each feature folder owns one check function (declared at the end of this
// file, listed in ContentChecks()): a new feature adds its function and one line
// to the list.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Scripts/Frame/PoolManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace engine {
class Animator;
class Engine;
}  // namespace engine
class SpriteAtlas;
class Tables;

class ContentValidation {
public:
    // Registers the game's components and tasks and opens a scratch scene (a
    // scratch engine when none is running).
    ContentValidation();
    ~ContentValidation();
    ContentValidation(const ContentValidation&) = delete;
    ContentValidation& operator=(const ContentValidation&) = delete;

    // ---- problems --------------------------------------------------------------
    void Problem(std::string line);
    template <typename... Args>
    void Problem(const Args&... args) {
        Problem(engine::Cat(args...));
    }
    void Problems(std::vector<std::string> lines);
    const std::vector<std::string>& Lines() const { return lines_; }
    std::vector<std::string> TakeLines() { return std::move(lines_); }

    // Runs `load` and returns the warnings and errors it logged (nested calls
    // keep their own lines).
    static std::vector<std::string> Collect(const std::function<void()>& load);
    // Runs `load`; every warning and error it logs becomes the problem
    // "<where>: <line>". Returns how many it logged.
    size_t Capture(std::string_view where, const std::function<void()>& load);

    // ---- content as the game loads it --------------------------------------------
    // The tables of the data folder, loaded once (their own problems are the table
    // check's to report).
    const Tables& GetTables();

    // The file an asset name resolves to ("Block" -> "Prefabs/Block.json"); the
    // name with ".json" when nothing resolves.
    static std::string FileOf(std::string_view asset);

    // Loads the tree `name` the way a runner's SetTree does; each problem of a
    // refused tree is a line. `user` says who sets it. True when the tree loads.
    // Checked once per name.
    bool Tree(std::string_view name, std::string_view user);

    // An instance of the prefab `name`, built by the prefab loader under an
    // inactive holder of the scratch scene. Its build messages, a field its JSON
    // sets that no component declares, the controllers of its animators and the
    // atlas sprites of its images are checked. None when it cannot be built.
    // Built once per name.
    engine::GameObject* Prefab(std::string_view name, std::string_view user);

    // The object the pool `pool` hands out through PoolManager::CreateObj<T>: its
    // template must carry a PoolObj (else the pool gives nothing) and a T. None,
    // with the problem, when it does not.
    template <typename T>
    T* Pooled(std::string_view pool, std::string_view user) {
        PoolObj* obj = PoolTemplate(pool, user);
        if (!obj) return nullptr;
        if (T* t = PoolManager::ComponentOf<T>(*obj)) return t;
        Problem(FileOf(pool), ": the pool \"", pool, "\" gives no ", T::StaticTypeName(), " (", user,
                " takes one)");
        return nullptr;
    }

    // ---- checks for feature functions -------------------------------------------
    // `anim` must exist, have a controller and hold each of `states`; `where`
    // names the object that plays them.
    void NeedStates(const engine::Animator* anim, std::string_view where,
                    std::initializer_list<std::string_view> states);
    // `state` of `anim` must fire each of `events` (its clip events).
    void NeedEvents(const engine::Animator* anim, std::string_view where, std::string_view state,
                    std::initializer_list<std::string_view> events);
    // `value` must be a finite number above 0 (`orZero`: 0 or above).
    void Positive(double value, std::string_view where, std::string_view what, std::string_view why,
                  bool orZero = false);

private:
    PoolObj* PoolTemplate(std::string_view pool, std::string_view user);
    void CheckDeclaredFields(const nlohmann::json& node, engine::GameObject& built, const std::string& where);
    void CheckBuilt(engine::GameObject& root, const std::string& where);
    const SpriteAtlas* Atlas(std::string_view name);

    std::vector<std::string> lines_;
    std::unique_ptr<engine::Engine> engine_;  // when no engine was running
    engine::Ref<engine::GameObject> holder_;
    std::unique_ptr<Tables> tables_;
    std::map<std::string, bool, std::less<>> trees_;
    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> prefabs_;
    std::map<std::string, std::shared_ptr<const SpriteAtlas>, std::less<>> atlases_;
};

// One check of the content; `name` tells what it covers.
struct ContentCheck {
    std::string_view name;
    void (*run)(ContentValidation&);
};

// Every check, in the order they run.
std::span<const ContentCheck> ContentChecks();

// Runs every check on the current data folder.
std::vector<std::string> ValidateContent();

// ---- the checks of each feature folder ---------------------------------------------
void ValidateTableContent(ContentValidation& v);    // Datas: tables, tuning, texts
void ValidateAtlasContent(ContentValidation& v);    // Frame: atlases and the icons the tables name
void ValidatePanelContent(ContentValidation& v);    // Frame: the panels the game opens
void ValidateLayoutContent(ContentValidation& v);   // Frame: layouts against their views' code
void ValidateWorldContent(ContentValidation& v);    // World: the map, blocks, heaps, tips
void ValidateVehicleContent(ContentValidation& v);  // Vehicles: trees, trucks, the arm
void ValidateCanalContent(ContentValidation& v);    // Canal: chamber and ship trees, ship models
void ValidateEconomyContent(ContentValidation& v);  // Economy: layouts and their cubes, tips
void ValidateMuseumContent(ContentValidation& v);   // Economy: the visitors, coins, bus and booths
void ValidateGuideContent(ContentValidation& v);    // Guide: the sequences and every step's target
void ValidateEveryFile(ContentValidation& v);       // Frame: every prefab, tree and animator file
