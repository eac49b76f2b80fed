#pragma once
// Scripted tasks and a small fixture for the behaviour-tree tests.
//
// `Step` plays a script: "Runs" holds one text per run (the last one repeats),
// each letter the result of one OnUpdate (S, F, R; the last letter repeats).
// Every call is written to the trace: "A+" start, "A=S" update and its result,
// "A!" halted, "A-" end.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/bt/BehaviorTree.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace bttest {

using nlohmann::json;

inline std::vector<std::string>& Trace() {
    static std::vector<std::string> lines;
    return lines;
}

inline std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        if (!out.empty()) out += ' ';
        out += l;
    }
    return out;
}

inline engine::TaskStatus FromLetter(char c) {
    switch (c) {
        case 'S':
            return engine::TaskStatus::Success;
        case 'F':
            return engine::TaskStatus::Failure;
        default:
            return engine::TaskStatus::Running;
    }
}

class Step : public engine::ActionTask {
    ENGINE_TASK(Step)
    std::string Name = "?";
    std::vector<std::string> Runs = {"S"};
    int run = -1;
    size_t at = 0;

    void Reflect(engine::TaskFields& f) override { f("Name", Name)("Runs", Runs); }
    void OnStart() override {
        ++run;
        at = 0;
        Trace().push_back(Name + "+");
    }
    engine::TaskStatus OnUpdate() override {
        const std::string& script =
            Runs.empty() ? std::string("S") : Runs[std::min<size_t>(run, Runs.size() - 1)];
        const char c = script.empty() ? 'S' : script[std::min(at, script.size() - 1)];
        ++at;
        Trace().push_back(Name + "=" + c);
        return FromLetter(c);
    }
    void OnHalted() override { Trace().push_back(Name + "!"); }
    void OnEnd() override { Trace().push_back(Name + "-"); }
};

// A leaf in the compact form the tests build trees with.
inline json Leaf(const std::string& name, std::vector<std::string> runs = {"S"}) {
    return {{"task", "Step"}, {"fields", {{"Name", name}, {"Runs", runs}}}};
}
inline json Composite(const std::string& type, std::vector<json> children, json extra = json::object()) {
    json j = extra;
    j["type"] = type;
    j["children"] = children;
    return j;
}
inline json Decorator(const std::string& type, json child, json extra = json::object()) {
    json j = extra;
    j["type"] = type;
    j["child"] = std::move(child);
    return j;
}
inline json Tree(json root, json variables = json::object()) {
    return {{"variables", std::move(variables)}, {"root", std::move(root)}};
}

struct BtFixture : ::testing::Test {
    engine::Engine e;
    engine::GameObject* agent = nullptr;
    engine::BehaviorTreeRunner* runner = nullptr;

    BtFixture() {
        engine::TaskRegistry::Register<Step>();
        Trace().clear();
        agent = e.GetScene().CreateObject("Agent");
        runner = agent->AddComponent<engine::BehaviorTreeRunner>();
    }
    ~BtFixture() override { Trace().clear(); }

    bool Set(const json& tree, std::string_view name = "test") {
        return runner->SetTree(engine::BehaviorTreeAsset::Parse(tree, name));
    }
    // Runs one frame and returns what the tasks did in it.
    std::string Frame() {
        Trace().clear();
        e.Step(1.0 / 60);
        return Join(Trace());
    }
};

}  // namespace bttest
