// `quarry --validate` over broken copies of the content folder: each damage the
// game would refuse or silently stall on at run time is named, and the run fails.
#include "Game/Scripts/Frame/Validate.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QuarryRun.h"
#include "datas/TempContent.h"

using nlohmann::ordered_json;

namespace {

// The first component of `type` in a prefab tree (depth first).
ordered_json* FindComponent(ordered_json& node, const std::string& type) {
    // Indexing with [] adds a null member where the key is missing, and a null loops zero times,
    // so a node without components or children is passed over. The pointer returned aims into the
    // tree itself, so an edit through it changes the document.
    for (auto& c : node["components"])
        if (c["type"] == type) return &c;
    // A node's own components are searched before its children's, so when both carry the type, the
    // parent's is the one found.
    for (auto& child : node["children"])
        if (ordered_json* c = FindComponent(child, type)) return c;
    return nullptr;
}

// Edits the first component of `type` in a prefab file.
void EditComponent(TempContent& c, const std::string& prefab, const std::string& type,
                   const std::function<void(ordered_json&)>& edit) {
    c.Edit("Prefabs/" + prefab + ".json", [&](ordered_json& root) {
        ordered_json* comp = FindComponent(root, type);
        // The assertion leaves only this lambda, which has to return void for it to compile. It
        // keeps the next line from following a null pointer.
        ASSERT_NE(comp, nullptr) << prefab << " has no " << type;
        edit(*comp);
    });
}

// Edits the first state of that name in an animator controller. The return inside the loop leaves
// the whole lambda, so the failure after it is reached only when no state matched.
void EditState(TempContent& c, const std::string& controller, const std::string& state,
               const std::function<void(ordered_json&)>& edit) {
    c.Edit("Animators/" + controller + ".json", [&](ordered_json& doc) {
        for (auto& s : doc["states"])
            if (s["name"] == state) return edit(s);
        ADD_FAILURE() << controller << " has no state " << state;
    });
}

// Sets the value of each tuning row with this name; the loop does not stop at the first. A name
// that matches no row changes no value, and the case then fails through its missing expected line.
void SetTuning(TempContent& c, const std::string& name, double value) {
    c.Edit("Configs/MotionEffectManager.json", [&](ordered_json& doc) {
        for (auto& e : doc["customDatas"])
            if (e["DataName"] == name) e["DataValue"] = value;
    });
}

// Replaces the first occurrence of `from` in a text file.
void ReplaceText(TempContent& c, const std::string& rel, const std::string& from, const std::string& to) {
    // The text is read through DataFolder but written through `c`, so both must mean the same
    // folder for earlier edits of the copy to be kept.
    auto text = engine::DataFolder::ReadText(rel);
    ASSERT_TRUE(text) << rel;
    size_t at = text->find(from);
    // replace() throws when given npos, so a phrase that is no longer in the file has to stop
    // here, with its name in the message.
    ASSERT_NE(at, std::string::npos) << from << " not in " << rel;
    // Callers put the JSON quotes into `from` so that a whole string is matched: "Cube_2" with its
    // quotes does not hit "Cube_20".
    text->replace(at, from.size(), to);
    c.Write(rel, *text);
}

// One way to damage the content. The expected texts are matched as substrings, so one may stop
// partway through a line, as the one for the runner's missing tree does after "sets the tree".
struct BrokenCase {
    const char* name;
    std::function<void(TempContent&)> breakIt;
    std::vector<std::string> expected;  // each must appear in the output
};

// Built once, on the first call, and kept for the whole run. Building the table only stores the
// lambdas; no file is touched until the test hands each one its own copy.
const std::vector<BrokenCase>& Cases() {
    static const std::vector<BrokenCase> cases = {
        // Behaviour trees, loaded with the game's tasks.
        {"renamed task node",
         [](TempContent& c) {
             // The problem names the node by child indices counted from 0, so root/1/0/1/0/0/0
             // lies under the root's second child. Moving nodes in this tree changes the expected
             // path.
             ReplaceText(c, "Trees/钻头车.json", "\"DrillTruck_GetBlock\"", "\"DrillTruck_GetBlok\"");
         },
         {"Trees/钻头车.json: root/1/0/1/0/0/0: unknown task \"DrillTruck_GetBlok\""}},
        {"task field bound to an unknown variable",
         [](TempContent& c) {
             // Only the first such binding in the file is changed, and the expected line names its
             // node, root/0/0. A new binding to "Car" placed earlier in the file would shift the
             // damage to another node.
             ReplaceText(c, "Trees/新运输车.json", "\"var\": \"Car\"", "\"var\": \"Cart\"");
         },
         {"Trees/新运输车.json: root/0/0 (新运输车初始化): field \"Car\" names an unknown variable "
          "\"Cart\""}},
        {"tree missing",
         [](TempContent& c) { c.Remove("Trees/新运输车.json"); },
         {"Trees/新运输车.json is missing (every transport truck sets the tree \"新运输车\")"}},
        {"tree hidden by a prefab of its name",
         [](TempContent& c) { c.Write("Prefabs/钻头车.json", R"({"name": "钻头车"})"); },
         {"Trees/钻头车.json is hidden by Prefabs/钻头车.json"}},

        {"ship tree missing",
         [](TempContent& c) { c.Remove("Trees/船只.json"); },
         {"Trees/船只.json is missing (every ship sets the tree \"船只\")"}},
        {"ship model on another waterway",
         [](TempContent& c) {
             // The waterway follows from the ship's model: model 4 belongs to waterway 2, so a
             // WayID of 1 is a valid number that contradicts its own prefab.
             EditComponent(c, "TheShip4", "Ship", [](ordered_json& t) { t["WayID"] = 1; });
         },
         {"Prefabs/TheShip4.json: Ship: WayID is 1; model 4 sails waterway 2"}},

        // Pool templates, built by the prefab loader.
        {"pooled prefab missing",
         [](TempContent& c) { c.Remove("Prefabs/BlockHeap.json"); },
         {"asset \"BlockHeap\" is missing", "the pool \"BlockHeap\""}},
        {"unknown component",
         [](TempContent& c) {
             // One rename brings two problems: the type is unknown, and without that component the
             // root has no PoolObj for the pool to hand out.
             EditComponent(c, "TransportTruck", "TransportTruck",
                           [](ordered_json& t) { t["type"] = "TransportTruk"; });
         },
         {"Prefabs/TransportTruck.json: TransportTruck: \"TransportTruck\" names an unknown component "
          "\"TransportTruk\"",
          "Prefabs/TransportTruck.json: no PoolObj on its root, so the pool \"TransportTruck\" gives "
          "nothing"}},
        {"template without the component the code takes",
         [](TempContent& c) {
             EditComponent(c, "WaterWayTips", "WaterWayTips", [](ordered_json& t) {
                 // The whole component is replaced by a bare PoolObj, so the pool itself still
                 // works and only the WaterWayTips that its users take is gone.
                 t = {{"type", "PoolObj"}};
             });
         },
         {"Prefabs/WaterWayTips.json: the pool \"WaterWayTips\" gives no WaterWayTips"}},
        {"wrong field type",
         [](TempContent& c) {
             // Here the type is wrong. The speed cases further down keep a number in the field and
             // break its range instead.
             EditComponent(c, "DrillTruck", "DrillTruck", [](ordered_json& t) { t["MoveSpeed"] = "fast"; });
         },
         {"Prefabs/DrillTruck.json: DrillTruck:DrillTruck:DrillTruck: field \"MoveSpeed\" should be a "
          "number"}},
        {"misspelt field",
         [](TempContent& c) { EditComponent(c, "Block", "Block", [](ordered_json& t) { t["Spead"] = 3; }); },
         {"Prefabs/Block.json: Block: Block has no field \"Spead\" (its value is never read)"}},
        {"colour of the wrong kind",
         [](TempContent& c) {
             EditComponent(c, "TempCube1", "MeshRenderer", [](ordered_json& m) {
                 m["Color"] = {"red", 0, 0};
             });
         },
         {"Prefabs/TempCube1.json: TempCube1:Kind0:MeshRenderer: field \"Color\" should be a colour"}},
        {"runner names a missing tree",
         [](TempContent& c) {
             c.Edit("Prefabs/DrillTruck.json", [](ordered_json& t) {
                 // The component is added rather than edited, so this goes through Edit on the
                 // root object. The problem must name both the missing tree file and the prefab
                 // that asks for it.
                 t["components"].push_back({{"type", "BehaviorTreeRunner"}, {"Tree", "挖掘机"}});
             });
         },
         {"Trees/挖掘机.json is missing (Prefabs/DrillTruck.json: DrillTruck's BehaviorTreeRunner sets the "
          "tree"}},
        {"reference to an object without the component",
         [](TempContent& c) {
             EditComponent(c, "Block", "Block", [](ordered_json& t) { t["Animators"] = {"Stone"}; });
         },
         {"Prefabs/Block.json: Block:Block:Block: field \"Animators\": \"Stone\" has no such component"}},
        {"layout names a missing cube template",
         [](TempContent& c) { ReplaceText(c, "BuildingData/建筑7.json", "\"Cube_2\"", "\"Cube_9\""); },
         {"asset \"Cube_9\" is missing", "the cubes of BuildingData/建筑7.json"}},
        {"map field of the wrong type",
         [](TempContent& c) {
             c.Edit("Prefabs/Map.json", [](ordered_json& map) {
                 ordered_json* m = FindComponent(map, "MapManager");
                 ASSERT_NE(m, nullptr);
                 (*m)["detectionRadius"] = "wide";
             });
         },
         {"Prefabs/Map.json: Map:Map:MapManager: field \"detectionRadius\" should be a number"}},
        {"sprite not in its atlas",
         [](TempContent& c) {
             // The part before the slash picks the atlas file and the rest the sprite in it:
             // "UIAtlas/icon_gone" is looked up as icon_gone in Atlases/UIAtlas.json.
             EditComponent(c, "TX_Pr_JB01", "Image",
                           [](ordered_json& i) { i["sprite"] = "UIAtlas/icon_gone"; });
         },
         {"Prefabs/TX_Pr_JB01.json: TX_Pr_JB01: sprite \"UIAtlas/icon_gone\" is not in "
          "Atlases/UIAtlas.json"}},
        {"panel missing",
         [](TempContent& c) { c.Remove("UI/UIFossil.json"); },
         {"asset \"UIFossil\" is missing: no UIFossil.json in Prefabs/ or UI/ (the panel UIFossil needs "
          "it)"}},

        // Animators the code plays and waits for.
        {"arm without an animator",
         [](TempContent& c) {
             c.Edit("Prefabs/MechanicalArm.json", [](ordered_json& arm) {
                 auto& comps = arm["components"];
                 // The size is read again on each pass, so the index stays inside the list after
                 // an erase has shortened it.
                 for (size_t i = 0; i < comps.size(); ++i)
                     if (comps[i]["type"] == "Animator") comps.erase(i);
             });
         },
         {"Prefabs/MechanicalArm.json: MechanicalArm: no Animator"}},
        {"controller file missing",
         [](TempContent& c) { c.Remove("Animators/TransportTruckSkin.json"); },
         {"Prefabs/TransportTruck.json: TransportTruck/Skins/Skin0 (and 3 more Animators) names the "
          "controller "
          "Animators/TransportTruckSkin.json, which is missing"}},
        {"state the code plays renamed",
         [](TempContent& c) {
             // The controller stays a well-formed file. The problem arises only because the code
             // plays "work" by name, so it is reported on the prefab that uses the controller.
             EditState(c, "DrillTruck", "work", [](ordered_json& s) { s["name"] = "drill"; });
         },
         {"Prefabs/DrillTruck.json: DrillTruck: the controller \"DrillTruck\" has no state \"work\""}},
        {"clip event the arm waits for removed",
         [](TempContent& c) {
             // Index 1 is the clip's second event, the one the expected line calls Rock1_0_1.
             // Reordering the events in the controller would make this remove a different one.
             EditState(c, "MechanicalArm", "Take", [](ordered_json& s) { s["events"].erase(1); });
         },
         {"state \"Take\" of the controller \"MechanicalArm\" fires no event \"Rock1_0_1\""}},
        {"dig frames outside the clip",
         [](TempContent& c) {
             // Frame 500 would fit into the 4 s clip only at 125 frames a second or more.
             EditComponent(c, "Block", "BlockAnimController",
                           [](ordered_json& b) { b["animationClips"][0]["frames"][0]["Frame"] = 500; });
         },
         {"Prefabs/Block.json: Block: dig animator: marked frame 500 of \"Dig\" lies outside its 4 s clip"}},
        {"more strokes a block than marked frames",
         [](TempContent& c) { SetTuning(c, "钻机工作次数", 20); },
         {"12 marked frames, but \"钻机工作次数\" asks for 20 strokes a block"}},

        // Values the game divides by or counts down with.
        {"negative drill time, zero soil",
         [](TempContent& c) {
             c.Edit("JsonData/Area.json", [](ordered_json& rows) {
                 // Rows count from 0 while the areas count from 1, so row 2 is Area3 and row 3 is
                 // Area4. Both lines are expected, so the run must go on past the first bad row.
                 rows[2]["DrillTime"] = -1;
                 rows[3]["Block_Capacity"] = 0;
             });
         },
         {"JsonData/Area.json: Area Area3: DrillTime -1 must be above 0",
          "JsonData/Area.json: Area Area4: Block_Capacity 0 must be above 0"}},
        {"vehicle speeds and waits",
         [](TempContent& c) {
             // The limits differ: a speed must be above 0, so 0 already breaks it, while a wait of
             // 0 is allowed and Interval needs -1.
             EditComponent(c, "DrillTruck", "DrillTruck", [](ordered_json& t) { t["MoveSpeed"] = 0; });
             EditComponent(c, "MechanicalArm", "MechanicalArm",
                           [](ordered_json& a) { a["ArmMoveSpeed"] = -2; });
             EditComponent(c, "TransportTruck", "TransportTruck", [](ordered_json& t) {
                 t["Interval"] = -1;
                 t["SizeList"][1] = {100, 100, 100};
             });
         },
         {"Prefabs/DrillTruck.json: DrillTruck: MoveSpeed is 0; it must be above 0",
          "Prefabs/MechanicalArm.json: MechanicalArm: ArmMoveSpeed is -2; it must be above 0",
          "Prefabs/TransportTruck.json: TransportTruck: Interval is -1; it must be 0 or more",
          "Prefabs/TransportTruck.json: TransportTruck: SizeList 1 is [100, 100, 100]"}},
        {"research that stops the trucks",
         [](TempContent& c) {
             c.Edit("JsonData/Study.json", [](ordered_json& rows) {
                 // All rows of this study are changed, not just the first. The reported -40 means
                 // a value of -60, since -60 + 20 = -40; a single -1 would still leave 19.
                 for (auto& r : rows)
                     if (r["ID"] == "速度") r["BuffValue"] = -1;
             });
         },
         {"JsonData/Study.json: Study 速度: the transport trucks' speed (value + 20) falls to -40"}},
    };
    return cases;
}

TEST(Validate, EachBrokenCopyFailsNamingItsProblem) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A new copy for each case keeps one case's damage out of the next one's output.
        TempContent folder(TempContent::Start::WholeContent);
        c.breakIt(folder);
        QuarryResult r = Quarry("--validate --content '" + folder.Dir().string() + "'");
        EXPECT_EQ(r.status, 1) << r.out;
        // Further problems in the output do not fail the case, because one damage may cause
        // several. EXPECT rather than ASSERT lets the remaining texts and cases run after a miss.
        for (const auto& want : c.expected)
            EXPECT_NE(r.out.find(want), std::string::npos) << "missing: " << want << "\ngot:\n" << r.out;
    }
}

TEST(Validate, ShippedContentHasNoProblem) {
    // In process as well, so the sanitizers watch every loader the checks run.
    TempContent folder(TempContent::Start::WholeContent);
    std::vector<std::string> problems = ValidateContent();
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
    // The whole output is compared, not searched, so even one additional line printed by the
    // command fails the test.
    EXPECT_EQ(Quarry("--validate --content '" + folder.Dir().string() + "'").out, "0 problems\n");
}

}  // namespace
