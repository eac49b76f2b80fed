/*
 * Loads the content folder with the game's own loaders and turns whatever they log, plus the
 * faults found by comparing loaded objects with their JSON, into a list of text lines.
 * ValidateContent drives it: one ContentValidation passes through the functions of kChecks in
 * order, and its lines are taken at the end. Those functions share its caches of trees, prefabs
 * and atlases, so a name is loaded once and its messages quote whichever check asked first. Log
 * messages reach the list through Collect, which listens to the log while a load runs. The sweep
 * over all files comes last and picks up the names no earlier check reached.
 */
#include "Game/Scripts/Frame/Validate.h"

#include <algorithm>
#include <cmath>

#include "Game/Scripts/Datas/Tables.h"
#include "Game/Scripts/Datas/ValidateTables.h"
#include "Game/Scripts/Frame/AtlasManager.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/UI.h"

using engine::Cat;
using engine::GameObject;

namespace {

// The running collections, innermost last: only that one records a line.
std::vector<std::vector<std::string>*>& Captures() {
    // Holds pointers to local vectors of the Collect calls in progress, so each push must be
    // matched by a pop before that call returns.
    static std::vector<std::vector<std::string>*> stack;
    return stack;
}

// Removes every "(Clone)", which is 7 characters long, so a copy of a copy also reads as its file
// does: "Block(Clone)(Clone)" becomes "Block".
std::string WithoutClone(std::string name) {
    for (size_t at; (at = name.find("(Clone)")) != std::string::npos;) name.erase(at, 7);
    return name;
}

// "Root/Child" for an object of a built prefab, named as in the prefab file.
std::string PathIn(const GameObject& root, const GameObject& object) {
    // The flag is not read: an empty relative path is taken to mean the root itself, and the
    // result is then the root's name alone.
    bool ok = false;
    std::string rel = engine::RelativePath(root, object, ok);
    std::string base = WithoutClone(root.Name());
    return rel.empty() ? base : base + "/" + rel;
}

// "Trees/Truck.json" gives "Truck". Without a slash, find_last_of returns npos, and npos + 1 wraps
// to 0, so the whole name is kept.
std::string StemOf(const std::string& file) {
    std::string name = file.substr(file.find_last_of('/') + 1);
    if (name.size() > 5 && name.ends_with(".json")) name.resize(name.size() - 5);
    return name;
}

}  // namespace

// ------------------------------------------------------------ ContentValidation

ContentValidation::ContentValidation() {
    // Starts from an empty cache, so that assets loaded before this point are loaded again and
    // their messages are logged where Collect can hear them.
    engine::Assets::ClearCache();
    GameSession::RegisterComponents();
    // engine_ stays null when an engine is already running; the destructor reads that to decide
    // whether to remove only the holder or the whole engine. It must be set before Current() is
    // used below.
    if (!engine::Engine::HasCurrent()) engine_ = std::make_unique<engine::Engine>();
    GameObject* holder = engine::Engine::Current().GetScene().CreateObject("ContentValidation");
    // Built prefabs stay asleep under an inactive holder: no Awake, no service lookups.
    holder->SetActive(false);
    holder_ = engine::Ref<GameObject>(holder);
}

// In a borrowed engine the holder is destroyed explicitly, so the built prefabs do not stay in the
// running scene. An engine of our own takes its scene along. The cache is cleared last, so nothing
// loaded here is left over for later users.
ContentValidation::~ContentValidation() {
    if (!engine_) {
        if (GameObject* h = holder_.Get()) engine::Destroy(h);
    }
    engine_.reset();
    engine::Assets::ClearCache();
}

// Lines keep the order in which they were first found. Only identical text counts as a duplicate:
// the same fault reported under another place or user stays a separate line.
void ContentValidation::Problem(std::string line) {
    // Several checks may reach one fault (a template used by two pools); it is one line.
    if (std::find(lines_.begin(), lines_.end(), line) == lines_.end()) lines_.push_back(std::move(line));
}

void ContentValidation::Problems(std::vector<std::string> lines) {
    for (auto& l : lines) Problem(std::move(l));
}

// Every active sink hears each entry, so in nested calls the outer one would record the inner
// one's lines too; comparing the top of the stack with its own vector prevents that. Info entries
// are skipped. The sink refers to a local vector and is therefore removed before the return.
std::vector<std::string> ContentValidation::Collect(const std::function<void()>& load) {
    std::vector<std::string> logged;
    Captures().push_back(&logged);
    int sink = engine::Log::AddSink([&logged](const engine::LogEntry& e) {
        if (e.level == engine::LogLevel::Info) return;
        if (!Captures().empty() && Captures().back() == &logged) logged.push_back(e.text);
    });
    load();
    engine::Log::RemoveSink(sink);
    Captures().pop_back();
    return logged;
}

// The count includes lines that Problem then drops as duplicates, so it can exceed the number of
// lines added.
size_t ContentValidation::Capture(std::string_view where, const std::function<void()>& load) {
    std::vector<std::string> logged = Collect(load);
    for (const auto& l : logged) Problem(Cat(where, ": ", l));
    return logged.size();
}

// Load runs outside Capture, so what it logs adds no line here. The reference stays valid for the
// life of this object, because tables_ is never replaced.
const Tables& ContentValidation::GetTables() {
    if (!tables_) {
        tables_ = std::make_unique<Tables>();
        tables_->Load();
    }
    return *tables_;
}

// The asset loader's answer wins; the folders are tried only when it has none, and the first
// folder holding the file is returned. Tree and ValidateEveryFile compare the result with the path
// they expect, to notice that another file of the same name is loaded instead.
std::string ContentValidation::FileOf(std::string_view asset) {
    if (engine::AssetPtr a = engine::Assets::Exists(asset) ? engine::Assets::Load(asset) : nullptr)
        return a->path;
    for (const char* folder : {"Prefabs/", "UI/", "Trees/", "Animators/"}) {
        std::string p = Cat(folder, asset, ".json");
        if (engine::DataFolder::Exists(p)) return p;
    }
    return Cat(asset, ".json");
}

// The result is stored for failures too, so a missing tree is reported once, with its first user.
// Warnings of a tree that does load also become lines, while the result stays true.
bool ContentValidation::Tree(std::string_view name, std::string_view user) {
    if (auto it = trees_.find(name); it != trees_.end()) return it->second;
    const std::string file = Cat("Trees/", name, ".json");
    bool ok = false;
    if (!engine::DataFolder::Exists(file)) {
        Problem(file, " is missing (", user, " sets the tree \"", name, "\")");
    } else if (std::string resolved = FileOf(name); resolved != file) {
        Problem(file, " is hidden by ", resolved, ": the tree \"", name, "\" loads that file instead");
    } else {
        // Both texts must match the loader's wording exactly. If that wording changes, the closing
        // count appears as a problem of its own and each line repeats the tree's name.
        const std::string prefix = Cat("behaviour tree \"", name, "\": ");
        const std::string summary = Cat("behaviour tree \"", name, "\" refused (");
        size_t reported = 0;
        for (std::string l : Collect([&] { ok = engine::BehaviorTreeAsset::Load(name) != nullptr; })) {
            // One line per problem: the loader's closing count and its own prefix go.
            if (l.find(summary) != std::string::npos) continue;
            if (size_t at = l.find(prefix); at != std::string::npos) l.erase(at, prefix.size());
            Problem(file, ": ", l);
            ++reported;
        }
        // Covers a refusal that logged nothing, or nothing but the closing count, which would
        // otherwise leave no trace.
        if (!ok && reported == 0) Problem(file, ": the tree is refused (", user, ")");
    }
    trees_.emplace(std::string(name), ok);
    return ok;
}

GameObject* ContentValidation::Prefab(std::string_view name, std::string_view user) {
    if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second.Get();
    // The empty reference is stored before anything can fail, so each early return below leaves
    // the name marked as tried. Later calls then get null without a second report.
    prefabs_.emplace(std::string(name), engine::Ref<GameObject>());
    if (!engine::Assets::Exists(name)) {
        Problem("asset \"", name, "\" is missing: no ", name, ".json in Prefabs/ or UI/ (", user,
                " needs it)");
        return nullptr;
    }
    const std::string file = FileOf(name);
    // Kept outside the lambda because the parsed document is needed again below, to compare its
    // members with the built object.
    engine::AssetPtr asset;
    GameObject* built = nullptr;
    Capture(file, [&] {
        asset = engine::Assets::Load(name);
        if (asset) built = engine::Assets::Instantiate(*asset, holder_.Get());
    });
    // With no asset, only the messages captured from the load tell of the failure; the extra line
    // is for an asset that loaded but gave no object.
    if (!built) {
        if (asset) Problem(file, ": cannot be built (", user, ")");
        return nullptr;
    }
    prefabs_[std::string(name)] = engine::Ref<GameObject>(built);
    CheckDeclaredFields(asset->doc, *built, Cat(file, ": ", WithoutClone(built->Name())));
    CheckBuilt(*built, file);
    return built;
}

// Only the PoolObj is checked here; Pooled goes on to ask for the component type its caller wants.
PoolObj* ContentValidation::PoolTemplate(std::string_view pool, std::string_view user) {
    GameObject* g = Prefab(pool, Cat("the pool \"", pool, "\" of ", user));
    if (!g) return nullptr;
    // What PoolManager::Make asks of a template.
    PoolObj* obj = g->GetComponent<PoolObj>();
    if (!obj)
        Problem(FileOf(pool), ": no PoolObj on its root, so the pool \"", pool, "\" gives nothing (", user,
                ")");
    return obj;
}

// A member of a component's JSON that none of its declared fields reads is a
// value the designer set and the game never sees (a misspelt name, most often).
void ContentValidation::CheckDeclaredFields(const nlohmann::json& node, GameObject& built,
                                            const std::string& where) {
    if (!node.is_object() || node.contains("prefab")) return;  // an inner prefab is checked as itself
    if (auto it = node.find("components"); it != node.end() && it->is_array()) {
        // Pairs the JSON entries with the built components by type and position, so that two
        // components of one type are each compared with their own entry. For the second entry nth
        // is 1: the first component of that type lowers it to 0 and the next one matches.
        std::map<std::string, size_t> seen;
        for (const auto& cj : *it) {
            if (!cj.is_object()) continue;
            const std::string type = cj.value("type", std::string());
            size_t nth = seen[type]++;
            engine::Component* c = nullptr;
            for (const auto& owned : built.Components())
                if (owned->TypeName() == type && nth-- == 0) {
                    c = owned.get();
                    break;
                }
            if (!c) continue;  // an unknown component is the builder's message
            // Reflect run with a writer fills the empty object with the component's fields; its
            // keys are then the names the component knows.
            nlohmann::json declared = nlohmann::json::object();
            engine::Fields writer = engine::Fields::Writer(declared, &built);
            c->Reflect(writer);
            for (const auto& [key, value] : cj.items()) {
                (void)value;
                // The first three keys are accepted on any component, even though its Reflect does
                // not write them.
                if (key == "type" || key == "enabled" || key == "comment" || declared.contains(key)) continue;
                Problem(where, ": ", type, " has no field \"", key, "\" (its value is never read)");
            }
        }
    }
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
        // k advances only for entries that are objects, which keeps it in step with the built
        // children: in a list of object, number, object, the last one is compared with built child
        // 1.
        size_t k = 0;
        for (const auto& child : *it) {
            if (!child.is_object()) continue;  // the builder skipped it, and said so
            if (k >= built.ChildCount()) break;
            GameObject* c = built.Child(k++);
            CheckDeclaredFields(child, *c, Cat(where, "/", c->Name()));
        }
    }
}

// The searches pass true to include inactive objects, which is needed because everything here
// hangs under the inactive holder.
void ContentValidation::CheckBuilt(GameObject& root, const std::string& where) {
    // Grouped so that a missing controller gives one line per prefab: three Animators naming it
    // read as the first one's path "(and 2 more Animators)".
    std::map<std::string, std::vector<std::string>> missing;  // controller file -> animators naming it
    for (engine::Animator* anim : root.GetComponentsInChildren<engine::Animator>(true)) {
        const std::string path = PathIn(root, anim->GetGameObject());
        const std::string& controller = anim->ControllerName();
        if (controller.empty()) {
            Problem(where, ": ", path, ": the Animator names no Controller (it plays nothing)");
            continue;
        }
        const std::string file = Cat("Animators/", controller, ".json");
        if (!engine::DataFolder::Exists(file)) {
            missing[file].push_back(path);
            continue;
        }
        // Parsed once and shared, as the animators share it; its messages name its file.
        Capture(file, [&] { engine::AnimatorController::Load(controller); });
        // What this logs is discarded, since the Capture above has already reported the file.
        // NeedStates and NeedEvents later read the controller from the animator.
        Collect([&] { anim->HasState(""); });  // binds the animator to it, as its Awake does
    }
    for (const auto& [file, users] : missing)
        Problem(where, ": ", users[0],
                users.size() > 1 ? Cat(" (and ", users.size() - 1, " more Animators)") : std::string(),
                " names the controller ", file, ", which is missing (it plays nothing)");
    // A runner with a tree set in the prefab loads it when it wakes.
    for (engine::BehaviorTreeRunner* runner : root.GetComponentsInChildren<engine::BehaviorTreeRunner>(true))
        if (!runner->TreeName().empty())
            Tree(runner->TreeName(),
                 Cat(where, ": ", PathIn(root, runner->GetGameObject()), "'s BehaviorTreeRunner"));
    for (engine::Image* image : root.GetComponentsInChildren<engine::Image>(true)) {
        const std::string& sprite = image->sprite;
        // The part before the first slash is the atlas and all the rest is the sprite's name in
        // it. The atlas name is tested against AtlasType before any load, and an atlas that fails
        // to load adds no line here.
        size_t slash = sprite.find('/');
        if (slash == std::string::npos) continue;  // a plain name, not from an atlas
        const std::string atlasName = sprite.substr(0, slash);
        const std::string at = Cat(where, ": ", PathIn(root, image->GetGameObject()));
        if (!engine::EnumParse<AtlasType>(atlasName)) {
            Problem(at, ": sprite \"", sprite, "\" names no atlas");
        } else if (const SpriteAtlas* atlas = Atlas(atlasName);
                   atlas && !atlas->GetSprite(sprite.substr(slash + 1))) {
            Problem(at, ": sprite \"", sprite, "\" is not in ", SpriteAtlas::PathOf(atlasName));
        }
    }
}

// A failed load is stored as null, so it is not tried again for each image. The pointer belongs to
// atlases_, which never drops an entry.
const SpriteAtlas* ContentValidation::Atlas(std::string_view name) {
    auto it = atlases_.find(name);
    if (it == atlases_.end()) {
        std::shared_ptr<const SpriteAtlas> atlas;
        std::vector<std::string> problems;  // the atlas check reports them
        Collect([&] { atlas = SpriteAtlas::Load(name, problems); });
        it = atlases_.emplace(std::string(name), std::move(atlas)).first;
    }
    return it->second.get();
}

// A null animator is a problem in itself, but one without a controller returns silently, because
// CheckBuilt has already reported it.
void ContentValidation::NeedStates(const engine::Animator* anim, std::string_view where,
                                   std::initializer_list<std::string_view> states) {
    if (!anim) {
        Problem(where, ": no Animator (every clip it plays, and what waits for one, never happens)");
        return;
    }
    if (anim->ControllerName().empty() || !anim->Controller()) return;  // reported with the prefab
    for (std::string_view s : states)
        if (anim->Controller()->FindState(s) < 0)
            Problem(where, ": the controller \"", anim->ControllerName(), "\" has no state \"", s,
                    "\", which the game plays");
}

// Silent when the animator, its controller or the state is absent, so a caller should also pass
// the same state to NeedStates.
void ContentValidation::NeedEvents(const engine::Animator* anim, std::string_view where,
                                   std::string_view state, std::initializer_list<std::string_view> events) {
    const engine::AnimatorController* c = anim ? anim->Controller() : nullptr;
    if (!c) return;
    int s = c->FindState(state);
    if (s < 0) return;  // NeedStates says so
    const auto& fired = c->States()[static_cast<size_t>(s)].events;
    for (std::string_view e : events)
        if (std::none_of(fired.begin(), fired.end(),
                         [&](const engine::AnimationEvent& f) { return f.name == e; }))
            Problem(where, ": state \"", state, "\" of the controller \"", anim->ControllerName(),
                    "\" fires no event \"", e, "\", which the game waits for");
}

void ContentValidation::Positive(double value, std::string_view where, std::string_view what,
                                 std::string_view why, bool orZero) {
    // The finite test is needed for positive infinity, which would pass the comparison. A value of
    // 0 passes only with orZero.
    if (std::isfinite(value) && (orZero ? value >= 0 : value > 0)) return;
    Problem(where, ": ", what, " is ", value, "; it must be ", orZero ? "0 or more" : "above 0", " (", why,
            ")");
}

// ------------------------------------------------------------------- checks

namespace {

// The table checks name a record ("Area Area3: ..."); the line gets the file the
// record lives in. Lines that name their file already stay as they are.
std::string WithTableFile(std::string line) {
    // "Area Area3: ..." becomes "JsonData/Area.json: Area Area3: ...". The character after the
    // table's name must be a space or a colon, so a longer word that merely begins with "Level" is
    // not taken for that table. A line matching no rule is returned unchanged.
    if (line.find(".json") != std::string::npos) return line;
    for (const char* table :
         {"Area", "Level", "Fossil", "Study", "Task", "DailyReward", "OnlineReward", "Localization"}) {
        const std::string_view t(table);
        if (line.starts_with(t) && line.size() > t.size() && (line[t.size()] == ' ' || line[t.size()] == ':'))
            return Cat("JsonData/", t, ".json: ", line);
    }
    for (const char* config : {"MotionEffectManager", "TestConfig", "GameConfig"})
        if (line.starts_with(Cat("config ", config))) return Cat("Configs/", config, ".json: ", line);
    if (line.starts_with("tuning value")) return Cat("Configs/MotionEffectManager.json: ", line);
    return line;
}

}  // namespace

void ValidateTableContent(ContentValidation& v) {
    for (std::string& line : ValidateTables()) v.Problem(WithTableFile(std::move(line)));
}

void ValidateAtlasContent(ContentValidation& v) {
    for (std::string& line : AtlasManager::CheckContent(v.GetTables()))
        v.Problem(WithTableFile(std::move(line)));
}

void ValidatePanelContent(ContentValidation& v) {
    // A panel opens the asset named after its class.
    for (const char* panel : {"Page_Loading", "UIMain", "UIBuildingReward", "UIFossil"})
        v.Prefab(panel, Cat("the panel ", panel));
}

// Runs after the other checks, so for a tree or prefab they already asked for, the cached result
// is used and the message names the real user.
void ValidateEveryFile(ContentValidation& v) {
    // What no code path above asks for by name still loads, as a designer expects.
    for (const std::string& file : engine::DataFolder::List("Animators")) {
        if (!file.ends_with(".json")) continue;
        const std::string name = StemOf(file);
        // Lines that CheckBuilt already captured for the same controller file have the same text,
        // and Problem drops them.
        v.Capture(file, [&] { engine::AnimatorController::Load(name); });
    }
    for (const std::string& file : engine::DataFolder::List("Trees"))
        if (file.ends_with(".json")) v.Tree(StemOf(file), "no code path yet");
    for (const char* folder : {"Prefabs", "UI"}) {
        for (const std::string& file : engine::DataFolder::List(folder)) {
            if (!file.ends_with(".json")) continue;
            const std::string name = StemOf(file);
            // Two files can share a name, one in each folder, and only one of them is what the
            // name loads. The hidden one is skipped, because Prefab would build the other file in
            // its place.
            if (ContentValidation::FileOf(name) != file) {
                v.Problem(file, " is hidden by ", ContentValidation::FileOf(name), ": the asset \"", name,
                          "\" loads that file instead");
                continue;
            }
            v.Prefab(name, "the content folder");
        }
    }
}

namespace {

// The order shows in the output: problems are listed as found, and the first check to request a
// tree or prefab is the one its messages quote. ValidateEveryFile must stay last for that reason.
constexpr ContentCheck kChecks[] = {
    {"tables, tuning and texts", ValidateTableContent},
    {"atlases", ValidateAtlasContent},
    {"map, blocks and heaps", ValidateWorldContent},
    {"trees, trucks and the arm", ValidateVehicleContent},
    {"lock chambers and ships", ValidateCanalContent},
    {"building layouts and their cubes", ValidateEconomyContent},
    {"the museum: visitors, coins, the bus and the booths", ValidateMuseumContent},
    {"panels", ValidatePanelContent},
    {"layouts against their code", ValidateLayoutContent},
    {"the tutorial's sequences and their targets", ValidateGuideContent},
    {"every prefab, tree and animator file", ValidateEveryFile},
};

}  // namespace

std::span<const ContentCheck> ContentChecks() {
    return kChecks;
}

std::vector<std::string> ValidateContent() {
    // Problems are returned, not printed as log noise.
    engine::Log::SetConsole(false);
    std::vector<std::string> problems;
    {
        // The inner block destroys the validation, with its scene and any engine of its own, while
        // the console is still off, so messages from the teardown are not printed either.
        ContentValidation v;
        for (const ContentCheck& check : ContentChecks()) check.run(v);
        problems = v.TakeLines();
    }
    // Switches the console on regardless of its state before the call.
    engine::Log::SetConsole(true);
    return problems;
}
