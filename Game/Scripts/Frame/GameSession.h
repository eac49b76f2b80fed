#pragma once
// One running game: the engine, the start scene and the figures a report
// needs. The window, the headless runner and the tests all boot through it,
// so every mode starts the game the same way.
#include <memory>

#include <nlohmann/json.hpp>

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
    nlohmann::json Report() const;

    // Registers every component class prefabs may name.
    static void RegisterComponents();

private:
    std::unique_ptr<engine::Engine> engine_;
    size_t errorsAtStart_ = 0;
};
