/*
 * Keeps the start-up figures and the first failure reason in two function-local statics, shared by
 * the whole process until Reset clears them.
 */
#include "Game/Scripts/Frame/GameReport.h"

#include "platform/core/Engine.h"

namespace {
nlohmann::json& Data() {
    static nlohmann::json data = nlohmann::json::object();
    return data;
}
std::string& FailureText() {
    static std::string text;
    return text;
}
}  // namespace

void GameReport::Mark(const std::string& key) {
    // A key already present keeps its value: marked at 2.5 and again at 4.0, it still reads 2.5.
    if (Data().contains(key)) return;
    Data()[key] = engine::Engine::HasCurrent() ? engine::Time::Now() : 0.0;
}

void GameReport::Set(const std::string& key, nlohmann::json value) {
    Data()[key] = std::move(value);
}
const nlohmann::json& GameReport::Timeline() {
    return Data();
}
void GameReport::Fail(const std::string& reason) {
    if (FailureText().empty()) FailureText() = reason;  // the first cause is the one to tell
}
const std::string& GameReport::Failure() {
    return FailureText();
}
void GameReport::Reset() {
    Data() = nlohmann::json::object();
    FailureText().clear();
}
