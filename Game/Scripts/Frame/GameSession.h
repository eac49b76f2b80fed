#pragma once
// One running game: the engine, the start scene and the figures a report
// needs. The window, the headless runner and the tests all boot through it,
// so every mode starts the game the same way.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Preferences.h"

class GameSession {
public:
    // The store must outlive the session.
    explicit GameSession(engine::Preferences& store);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Builds the start scene; the entry component runs the start-up order.
    void Boot();

    engine::Engine& GetEngine() { return *engine_; }
    void Step(double realDelta = 1.0 / 60.0) { engine_->Step(realDelta); }
    void RunFor(double gameSeconds) { engine_->RunFor(gameSeconds); }
    bool RunUntil(const std::function<bool()>& pred, double maxGameSeconds);

    // What the game looks like now, as the headless report prints it.
    // Its logErrors counts the errors logged since the session was made,
    // including those logged while the report is built.
    nlohmann::json Report() const;
    // Counts the report's logErrors from an earlier point: the error count
    // (engine::Log::ErrorCount()) the run started at. The game's own binary
    // counts from 0, the start of the process, so errors met before the
    // session existed (opening the save) are in it too.
    void CountErrorsFrom(size_t errorCount) { errorsAtStart_ = errorCount; }

    // Why the game cannot go on (its map did not load), or empty.
    const std::string& Failure() const;

    // Registers every component class prefabs may name.
    static void RegisterComponents();

private:
    std::unique_ptr<engine::Engine> engine_;
    size_t errorsAtStart_ = 0;
};
