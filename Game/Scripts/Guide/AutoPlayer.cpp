#include "Game/Scripts/Guide/AutoPlayer.h"

#include <algorithm>
#include <limits>

#include "Game/Scripts/Datas/Enums/StudyID.h"
#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/FossilCoin.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Economy/RewardManager.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Economy/TaskManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Guide/UIDialog.h"
#include "Game/Scripts/Guide/UIFinger.h"
#include "Game/Scripts/UI/MyButton.h"
#include "Game/Scripts/UI/UIMain.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/CameraManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/WaterWay.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/TouchCamera.h"
#include "platform/core/UI.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsSystem.h"

namespace {

// A moment to read each line, and to see where the finger points (real time).
constexpr double kAutoPlayReadSeconds = 0.6;
constexpr double kAutoPlayFingerSeconds = 0.4;
// Game seconds between decisions of the play that follows the tutorial.
constexpr double kAutoPlayPlaySeconds = 2.0;
// Game seconds between looks at what the world offers to collect.
constexpr double kAutoPlayCollectSeconds = 3.0;
// A drag: the frames the finger travels, and the game seconds before the
// player pans to the same building again.
constexpr int kAutoPlayDragMoves = 12;
constexpr double kAutoPlayPanAgainSeconds = 120.0;
// Game seconds the player spends in each view once nothing is left to take.
constexpr double kAutoPlayTownVisitSeconds = 240.0;
constexpr double kAutoPlayMuseumVisitSeconds = 60.0;

// The world-space centre of a collider, or none.
std::optional<glm::vec3> AutoPlayColliderCentre(engine::Collider* c) {
    if (!c || !c->IsActiveAndEnabled()) return std::nullopt;
    const engine::ColliderShape shape = c->WorldShape();
    return (shape.min + shape.max) * 0.5f;
}

glm::vec2 AutoPlayCanvasCentre(engine::GameObject& g) {
    auto* rect = g.GetComponent<engine::RectTransform>();
    return rect ? rect->CanvasRect().Center() : glm::vec2(0.0f);
}

bool AutoPlayUsable(engine::GameObject* g) {
    if (!g || !g->ActiveInHierarchy()) return false;
    auto* b = g->GetComponent<engine::Button>();
    return b && b->IsInteractable();
}

// The main-screen control that buys one level of a main-screen research item
// (the screen's three upgrade rows), or none for an item it does not show.
const char* AutoPlayUpgradeButton(const UIMain& main, const StudyData& item) {
    if (&item == main.PriceData) return "Btn_PriceLevelUp";
    if (&item == main.SpeedData) return "Btn_SpeedLevelUp";
    if (&item == main.HireData) return "Btn_HireLevelUp";
    return nullptr;
}

}  // namespace

std::optional<AutoPolicy> AutoPlayer::Parse(std::string_view name) {
    for (AutoPolicy p : {AutoPolicy::idle, AutoPolicy::greedy, AutoPolicy::planner})
        if (engine::EnumName(p) == name) return p;
    return std::nullopt;
}

void AutoPlayer::StartIfConfigured() {
    if (!s_Policy) return;
    GuideManager* guide = GameEntry::Guide();
    if (!guide) return;
    engine::GameObject& g = guide->GetGameObject();
    AutoPlayer* player = g.GetComponent<AutoPlayer>();
    if (!player) player = g.AddComponent<AutoPlayer>();
    player->Policy = *s_Policy;
    player->m_Rng.seed(s_Seed);
    engine::Log::Info(engine::Cat("autoplay: the built-in player plays (", engine::EnumName(*s_Policy), ")"));
}

// In a window the wait is the real moment; in a fast-forwarded run (many game
// seconds to a real one) the player still reads at a player's pace in game
// time instead of letting game minutes go by per line.
void AutoPlayer::Wait::Start(double seconds) {
    realUntil = engine::Time::Unscaled() + seconds;
    frameUntil = engine::Time::Frame() + static_cast<int64_t>(seconds * 60.0);
    armed = true;
}

bool AutoPlayer::Wait::Over() const {
    return engine::Time::Unscaled() >= realUntil || engine::Time::Frame() >= frameUntil;
}

void AutoPlayer::Update() {
    // One gesture at a time: the last tap is still being delivered.
    if (!engine::Input::Get().Idle()) return;
    if (StepDrag()) return;
    if (CameraManager* camera = GameEntry::Camera(); camera && camera->IsFossil != m_InMuseum) {
        m_InMuseum = camera->IsFossil;
        m_ViewSince = engine::Time::Now();
    }
    if (FollowTutorial()) return;
    if (ClosePopups()) return;
    if (engine::Time::Now() >= m_NextCollect) {
        m_NextCollect = engine::Time::Now() + Jitter(kAutoPlayCollectSeconds);
        if (Collect()) return;
    }
    if (engine::Time::Now() >= m_NextPlay) {
        m_NextPlay = engine::Time::Now() + Jitter(kAutoPlayPlaySeconds);
        Play();
    }
}

double AutoPlayer::Jitter(double seconds) {
    return seconds * std::uniform_real_distribution<double>(0.5, 1.5)(m_Rng);
}

bool AutoPlayer::Tap(engine::GameObject& control) {
    engine::UIRoot& root = engine::UIRoot::Get();
    engine::Input::Get().InjectTap(AutoPlayCanvasCentre(control) * root.ScaleFactor());
    ++Taps;
    return true;
}

bool AutoPlayer::FollowTutorial() {
    GuideManager* guide = GameEntry::Guide();
    if (!guide) return false;
    Wait& wait = m_TutorialWait;
    if (UIFinger* finger = guide->UIFinger.Get(); finger && !finger->IsClosing()) {
        if (!wait.armed) wait.Start(kAutoPlayFingerSeconds);
        if (!wait.Over()) return true;
        wait.armed = false;
        if (engine::Button* b = finger->btnFinger.Get()) return Tap(b->GetGameObject());
        return true;
    }
    if (UIDialog* dialog = guide->UIDialog.Get(); dialog && !dialog->IsClosing()) {
        if (!wait.armed) wait.Start(kAutoPlayReadSeconds);
        if (!wait.Over()) return true;
        wait.armed = false;
        if (engine::CanvasGroup* box = dialog->Dialog.Get()) return Tap(box->GetGameObject());
        return Tap(dialog->GetGameObject());
    }
    wait.armed = false;
    return false;
}

bool AutoPlayer::ClosePopups() {
    UIManager* ui = GameEntry::UI();
    if (!ui || ui->GetAllTopUICount() == 0) {
        m_PopupTries = 0;
        return false;
    }
    Wait& wait = m_PopupWait;
    // The topmost pop-up: its close button, as a player would; one that offers
    // none after a few tries is closed. A pop-up gets a few seconds first: some
    // close themselves (the view-change transition).
    UIBase* top = nullptr;
    for (const auto& ref : ui->AllPopUI)
        if (ref && !ref->IsClosing()) top = ref.Get();
    if (!top) return false;
    // The view-change transition closes itself when the camera has moved.
    if (top->TypeName() == std::string_view("UITranslation")) return true;
    if (top != m_Popup.Get()) {
        m_Popup = top;
        wait.Start(3.0);
    }
    if (!wait.Over()) return true;
    wait.Start(1.0);
    // A gift or reward is claimed before anything is closed. Ad offers are
    // declined (closed): the built-in player watches no ads, so the balance
    // shows what play earns.
    for (const char* name : {"btnClaim", "btnOnlineClaim"})
        if (engine::GameObject* c = top->GetGameObject().FindInDescendants(name); AutoPlayUsable(c)) {
            if (++m_PopupTries <= 3) return Tap(*c);
            break;
        }
    for (const char* name : {"btnClose", "Btn_Close", "BtnClose", "Maskbtn"})
        if (engine::GameObject* c = top->GetGameObject().FindInDescendants(name); AutoPlayUsable(c)) {
            if (++m_PopupTries <= 3) return Tap(*c);
            break;
        }
    engine::Log::Info(engine::Cat("autoplay: closed ", top->TypeName()));
    ui->CloseUI(top);
    m_PopupTries = 0;
    return true;
}

const StudyData* AutoPlayer::Choose() const {
    if (Policy == AutoPolicy::idle) return nullptr;
    DataManager* data = GameEntry::Data();
    StudyManager* study = GameEntry::Study();
    if (!data || !study) return nullptr;
    const double money = data->Money();
    const double diamonds = data->Diamond();
    const bool waterOpen = study->GetWaterWayIsOpen() >= 0;
    const StudyData* best = nullptr;
    double bestScore = -std::numeric_limits<double>::infinity();
    for (const StudyData* s : study->CurStudyDatas) {
        if (!s || s->IsMaxLevel() || s->IsMuseum()) continue;
        // Research-panel money items stay locked until a waterway opens, except the price.
        if (!s->IsHome() && !s->IsEpic && !waterOpen &&
            s->ID != std::string(engine::EnumName(StudyID::增加砖块的价格)))
            continue;
        const double price = s->CurPrice();
        if (!(price > 0.0) || price > (s->IsEpic ? diamonds : money)) continue;
        double score = 0.0;
        if (Policy == AutoPolicy::greedy) {
            score = -price;
        } else {
            const double now = s->CurBuff();
            const double gain = std::abs(s->BuffValue) / (std::abs(now) > 1e-9 ? std::abs(now) : 1.0);
            // Diamonds are scarcer than money: weigh their price up.
            score = gain / (s->IsEpic ? price * 1000.0 : price);
        }
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

void AutoPlayer::Buy(const StudyData& item) {
    GuideManager* guide = GameEntry::Guide();
    UIMain* main = guide ? guide->UIMain.Get() : nullptr;
    if (const char* button = main ? AutoPlayUpgradeButton(*main, item) : nullptr)
        if (engine::GameObject* b = main->GetGameObject().FindInDescendants(button); AutoPlayUsable(b)) {
            Spent += item.CurPrice();
            ++Purchases;
            Tap(*b);
            return;
        }
    DataManager* data = GameEntry::Data();
    const double price = item.CurPrice();
    if (item.IsEpic)
        data->UseDiamond(price);
    else
        data->UseMoney(price);
    item.DoLevelUp();
    Spent += item.IsEpic ? 0.0 : price;
    ++Purchases;
}

void AutoPlayer::Play() {
    GuideManager* guide = GameEntry::Guide();
    // While a sequence runs, the tutorial decides what happens.
    if (guide && guide->IsInGuide && !guide->IsGuideClear(GuideID::新手引导)) return;
    // A level-up goes through the main screen's level button and the dialog it
    // opens (claimed with the pop-ups), which pays the level's reward.
    if (DataManager* data = GameEntry::Data(); data && data->UserLevelCanLevelup())
        if (UIMain* main = guide ? guide->UIMain.Get() : nullptr)
            if (engine::GameObject* button = main->CanLevelUp.Get(); AutoPlayUsable(button)) {
                ++LevelUps;
                Tap(*button);
                return;
            }
    if (TaskManager* tasks = GameEntry::Task(); tasks && guide && guide->IsGuideClear(GuideID::新手引导)) {
        for (const TaskData* t : tasks->GetStateShowTaskDatas())
            if (t && tasks->ClaimTask(*t)) ++Claims;
        if (tasks->CanClaimStateReward() && tasks->ClaimStateReward()) ++Claims;
    }
    if (const StudyData* item = Choose()) Buy(*item);
}

bool AutoPlayer::TapWorld(const glm::vec3& world, engine::Collider* target, int layers) {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return false;
    const glm::vec3 s = cam->WorldToScreenPoint(world);
    const glm::vec2 screen = engine::UIRoot::Get().ScreenSize();
    // Only what the player sees: in front of the camera and on the screen.
    if (!(s.z > 0.0f) || s.x < 0.0f || s.y < 0.0f || s.x > screen.x || s.y > screen.y) return false;
    // Not under a control of the interface, which would take the tap.
    engine::UIRoot& ui = engine::UIRoot::Get();
    if (ui.IsPointerOverUI(ui.ScreenToCanvas(glm::vec2(s.x, s.y)))) return false;
    // And not hidden behind something else the tap would pick instead.
    engine::RaycastHit hit;
    auto& physics = engine::Engine::Current().Get<engine::PhysicsSystem>();
    if (!physics.Raycast(cam->ScreenPointToRay(glm::vec2(s.x, s.y)), hit, engine::PhysicsSystem::kInfinity,
                         layers) ||
        hit.collider.Get() != target)
        return false;
    engine::Input::Get().InjectTap(glm::vec2(s.x, s.y));
    ++Taps;
    ++Collected;
    return true;
}

bool AutoPlayer::PanTowards(const glm::vec3& world) {
    engine::Camera* cam = engine::Camera::Main();
    engine::TouchCamera* touch = engine::TouchCamera::Current();
    if (!cam || !touch || !touch->IsActiveAndEnabled()) return false;
    const glm::vec3 s = cam->WorldToScreenPoint(world);
    if (!(s.z > 0.0f)) return false;
    const glm::vec2 screen = engine::UIRoot::Get().ScreenSize();
    // Grab panning: the ground under the finger follows it, so a drag of
    // (centre - point) brings the point to the centre. A long way is gone in
    // several drags, each within the screen.
    glm::vec2 delta = screen * 0.5f - glm::vec2(s.x, s.y);
    const float reach = 0.8f * std::min(screen.x, screen.y);
    if (glm::length(delta) > reach) delta *= reach / glm::length(delta);
    if (glm::length(delta) < 1.0f) return false;
    m_Drag = {delta / static_cast<float>(kAutoPlayDragMoves), kAutoPlayDragMoves};
    return true;
}

bool AutoPlayer::StepDrag() {
    if (m_Drag.movesLeft <= 0) return false;
    --m_Drag.movesLeft;
    // The finger's move of this frame, as the camera's gestures hand it on.
    if (engine::TouchCamera* touch = engine::TouchCamera::Current(); !touch || !touch->Pan(m_Drag.step))
        m_Drag.movesLeft = 0;
    return true;
}

bool AutoPlayer::Collect() {
    GuideManager* guide = GameEntry::Guide();
    // While a sequence runs, its steps decide what is tapped.
    if (!guide || (guide->IsInGuide && !guide->IsGuideClear(GuideID::新手引导))) return false;
    UIManager* ui = GameEntry::UI();
    if (ui && ui->GetAllTopUICount() > 0) return false;
    // Ready building rewards: the tip over the building; when none is on the
    // screen, the player drags the town to the first it has not just panned to.
    if (MapManager* map = GameEntry::Map()) {
        const void* panTo = nullptr;
        glm::vec3 panPoint(0.0f);
        for (const auto& ref : map->AllBuildingBase) {
            auto* b = dynamic_cast<BuildingBase*>(ref.Get());
            if (!b || !b->IsCompleted() || !b->IsCompletedReward()) continue;
            auto c = AutoPlayColliderCentre(b->boxCollider.Get());
            if (!c) continue;
            if (TapWorld(*c, b->boxCollider.Get(), engine::LayerBit(8))) return true;
            const auto tried = m_PannedTo.find(b);
            if (!panTo && (tried == m_PannedTo.end() ||
                           engine::Time::Now() >= tried->second + kAutoPlayPanAgainSeconds)) {
                panTo = b;
                panPoint = *c;
            }
        }
        CameraManager* camera = GameEntry::Camera();
        if (panTo && camera && !camera->IsFossil && camera->IsEnableCameraTouch() && PanTowards(panPoint)) {
            m_PannedTo[panTo] = engine::Time::Now();
            return true;
        }
    }
    // Waterways holding income.
    if (BlockManager* blocks = GameEntry::Block())
        for (const auto& ref : blocks->WaterWays) {
            WaterWay* w = ref.Get();
            if (!w || !(w->WaterWayReward() > 0.0f)) continue;
            if (auto c = AutoPlayColliderCentre(w->BoxCollider.Get());
                c && TapWorld(*c, w->BoxCollider.Get(), engine::LayerBit(16)))
                return true;
        }
    // Visitors' coins in the museum (one tap gathers those around it).
    if (FossilManager* fossil = GameEntry::Fossil())
        for (const auto& ref : fossil->coins) {
            FossilCoin* coin = ref.Get();
            if (!coin || !coin->CanGet || !coin->GetGameObject().ActiveInHierarchy()) continue;
            engine::BoxCollider* box = coin->GetGameObject().GetComponent<engine::BoxCollider>();
            if (auto c = AutoPlayColliderCentre(box); c && TapWorld(*c, box, engine::LayerBit(18)))
                return true;
        }
    UIMain* main = guide->UIMain.Get();
    if (!main) return false;
    // The flying gifts, while they cross the screen.
    for (const char* name : {"FlyCoinObj", "FlyLightObj"}) {
        engine::GameObject* g = main->GetGameObject().FindInDescendants(name);
        if (!g || !g->ActiveInHierarchy()) continue;
        if (AutoPlayUsable(g)) return Tap(*g);
        for (size_t i = 0; i < g->ChildCount(); ++i)
            if (AutoPlayUsable(g->Child(i))) return Tap(*g->Child(i));
    }
    // The gift button when a daily or online gift waits.
    if (RewardManager* rewards = GameEntry::Reward();
        rewards && (rewards->CanGetDailyReward() || rewards->CanGetCurOnlineReward()))
        if (MyButton* b = main->Btn_DailyReward.Get(); b && AutoPlayUsable(&b->GetGameObject()))
            return Tap(b->GetGameObject());
    // Nothing more to take here: after a while the player looks at the other
    // view (the museum's coins pile up while it builds the town, and the
    // town's rewards while it is in the museum).
    if (CameraManager* camera = GameEntry::Camera()) {
        const bool museum = camera->IsFossil;
        const double stay = museum ? kAutoPlayMuseumVisitSeconds : kAutoPlayTownVisitSeconds;
        MyButton* other = museum ? main->Btn_Home.Get() : main->Btn_Fossil.Get();
        if (engine::Time::Now() >= m_ViewSince + stay && other && AutoPlayUsable(&other->GetGameObject()))
            return Tap(other->GetGameObject());
    }
    return false;
}
