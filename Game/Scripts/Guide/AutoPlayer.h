#pragma once
// The built-in player (`quarry --autoplay`): follows the tutorial, then keeps
// playing. It acts as a player does, through the pointer: it presses the
// tutorial's finger, taps dialogs on (giving each line a moment to read),
// closes pop-ups the tutorial waits behind, presses the main screen's upgrade
// rows and its level button (claiming the level-up dialog). Research-panel
// items and tasks it buys and claims as the research and task panels' buttons
// do, through their services, without opening those panels.
//
// Policies (what it buys; all of them follow the tutorial, level up, claim
// tasks and stage boxes):
//   idle     never buys anything;
//   greedy   the cheapest affordable upgrade;
//   planner  the affordable upgrade with the best return per money: the
//            relative gain of its effect (BuffValue / CurBuff) over its price.
// Every policy collects as a player would: it taps ready building and
// waterway rewards where they stand on screen and claims the dialog they open
// (a ready building off the screen is first brought into view by a drag),
// taps coins in the museum, the flying gifts, and the gift button when a daily
// or online gift waits (the pop-ups are claimed before they are closed). With
// nothing left to take it moves between the town and the museum now and then.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>

#include "platform/core/Enum.h"
#include "platform/core/Scene.h"

namespace engine {
class Collider;
}

#define QUARRY_AUTOPLAY_POLICIES(X) X(idle, 0) X(greedy, 1) X(planner, 2)
ENGINE_ENUM(AutoPolicy, int, QUARRY_AUTOPLAY_POLICIES)

struct StudyData;

class AutoPlayer final : public engine::Component {
    ENGINE_COMPONENT(AutoPlayer)

    // The player of every game booted afterwards in this process (none: no
    // built-in player). Set before booting.
    static void Configure(std::optional<AutoPolicy> policy) { s_Policy = policy; }
    // The seed of the player's own rhythm (how long it looks away between
    // two decisions): one seed, one game; different seeds, different games.
    static void Seed(uint32_t seed) { s_Seed = seed; }
    static std::optional<AutoPolicy> Configured() { return s_Policy; }
    // "idle", "greedy", "planner"; none for anything else.
    static std::optional<AutoPolicy> Parse(std::string_view name);
    // Starts the configured player on the tutorial's object (the loading
    // panel has closed). Nothing when none is configured.
    static void StartIfConfigured();

    AutoPolicy Policy = AutoPolicy::planner;
    void Update() override;

    // What it did, for reports.
    int Taps = 0;
    int Purchases = 0;
    int LevelUps = 0;
    int Claims = 0;
    int Collected = 0;  // world taps: rewards, coins, gifts
    double Spent = 0.0;

    // The upgrade the policy would buy now, or none (affordability included).
    const StudyData* Choose() const;

private:
    bool FollowTutorial();
    bool ClosePopups();
    void Play();
    // Collects what the world offers, by tapping it where the player sees it:
    // ready building and waterway rewards, museum coins, the flying gifts and
    // the gift button when a daily or online gift waits. At most one tap.
    bool Collect();
    // Taps a world point when the player sees it and the tap picks `target`.
    bool TapWorld(const glm::vec3& world, engine::Collider* target, int layers);
    bool Tap(engine::GameObject& control);
    // Starts a drag that brings a world point towards the middle of the
    // screen; false when the point cannot be placed on the screen.
    bool PanTowards(const glm::vec3& world);
    // Moves the drag under way on by a frame (the camera pans as under a
    // finger); false when no drag is under way.
    bool StepDrag();
    void Buy(const StudyData& item);
    double m_NextPlay = 0.0;  // game time
    // A wait that ends after its real seconds or after as many frames as
    // those seconds hold at sixty frames a second, whichever comes first.
    struct Wait {
        double realUntil = 0.0;
        int64_t frameUntil = 0;
        bool armed = false;
        void Start(double seconds);
        bool Over() const;
    };
    Wait m_TutorialWait;         // before a tutorial tap
    Wait m_PopupWait;            // before a pop-up is answered
    double m_NextCollect = 0.0;  // game time
    int m_PopupTries = 0;
    struct Drag {
        glm::vec2 step{0.0f};  // the finger's move each frame, in pixels
        int movesLeft = 0;
    };
    Drag m_Drag;
    bool m_InMuseum = false;   // the view the player looks at
    double m_ViewSince = 0.0;  // since when (game time)
    // The buildings the player panned to, and when (game time): one it still
    // cannot tap (the camera stops at the town's edge) waits before another try.
    std::unordered_map<const void*, double> m_PannedTo;
    engine::Ref<engine::Component> m_Popup;  // the pop-up being waited out

    // A pause of about `seconds` (half to one and a half times it).
    double Jitter(double seconds);
    std::mt19937 m_Rng;

    static inline std::optional<AutoPolicy> s_Policy;
    static inline uint32_t s_Seed = 1;
};
