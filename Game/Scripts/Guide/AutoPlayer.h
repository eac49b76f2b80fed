#pragma once
// The built-in player (`quarry --autoplay`): follows the tutorial, then keeps
// playing. It acts as a player does, through the pointer: it presses the
// tutorial's finger, taps dialogs on (giving each line a moment to read),
// closes pop-ups the tutorial waits behind, and presses the main screen's
// upgrade buttons. Where the interface offers no control for an action yet, it
// does what the control would (the research service, the wallet, the tasks).
//
// Policies (what it buys; all of them follow the tutorial, level up, claim
// tasks and stage boxes):
//   idle     never buys anything;
//   greedy   the cheapest affordable upgrade;
//   planner  the affordable upgrade with the best return per money: the
//            relative gain of its effect (BuffValue / CurBuff) over its price.
#include <optional>
#include <string>

#include "platform/core/Enum.h"
#include "platform/core/Scene.h"

#define QUARRY_AUTOPLAY_POLICIES(X) X(idle, 0) X(greedy, 1) X(planner, 2)
ENGINE_ENUM(AutoPolicy, int, QUARRY_AUTOPLAY_POLICIES)

struct StudyData;

class AutoPlayer final : public engine::Component {
    ENGINE_COMPONENT(AutoPlayer)

    // The player of every game booted afterwards in this process (none: no
    // built-in player). Set before booting.
    static void Configure(std::optional<AutoPolicy> policy) { s_Policy = policy; }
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
    double Spent = 0.0;

    // The upgrade the policy would buy now, or none (affordability included).
    const StudyData* Choose() const;

private:
    bool FollowTutorial();
    bool ClosePopups();
    void Play();
    bool Tap(engine::GameObject& control);
    void Buy(const StudyData& item);
    double m_NextTutorialTap = 0.0;  // real time
    double m_NextPlay = 0.0;         // game time
    double m_NextPopup = 0.0;        // real time
    int m_PopupTries = 0;
    engine::Ref<engine::Component> m_Popup;  // the pop-up being waited out

    static inline std::optional<AutoPolicy> s_Policy;
};
