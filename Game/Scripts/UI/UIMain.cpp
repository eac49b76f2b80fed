/*
 * Keeps the main screen in step with the game's managers and turns taps into panel openings,
 * upgrade purchases and bone deliveries. Money, level and upgrade prices are redrawn by RefreshUI
 * on an event, while bones, boosters and the double-income badge are polled in Update.
 * RefreshVisibility decides which buttons show from the camera's view and the tutorial's progress.
 * The flying gifts run on two countdowns started in OnOpen: when one ends its gift moves along a
 * path until it is tapped. OnInit comes first, as it picks the three upgrades that the other
 * methods read.
 */
#include "Game/Scripts/UI/UIMain.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Economy/TaskManager.h"
#include "Game/Scripts/Frame/AudioManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/UI/MyButton.h"
#include "Game/Scripts/UI/UIKeys.h"
#include "Game/Scripts/World/CameraManager.h"
#include "Game/Scripts/World/TipsManager.h"
#include "platform/core/Log.h"

namespace {

void SetActive(const engine::Ref<engine::GameObject>& g, bool on) {
    // Switches the object only when its own flag differs, so callers may repeat the call on every
    // refresh or frame at no cost.
    if (engine::GameObject* o = g.Get(); o && o->ActiveSelf() != on) o->SetActive(on);
}
template <typename C>
void SetActive(const engine::Ref<C>& c, bool on) {
    // For a component the whole game object that carries it is switched, not the component alone.
    if (C* o = c.Get(); o && o->GetGameObject().ActiveSelf() != on) o->GetGameObject().SetActive(on);
}
bool IsShown(const engine::Ref<engine::GameObject>& g) {
    engine::GameObject* o = g.Get();
    return o && o->ActiveSelf();
}
template <typename C>
bool IsShown(const engine::Ref<C>& c) {
    C* o = c.Get();
    return o && o->GetGameObject().ActiveSelf();
}
void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    // An unchanged text is not written again, which matters because some callers run every frame.
    if (engine::Text* text = t.Get(); text && text->text != s) text->text = s;
}
void SetFill(const engine::Ref<engine::Image>& i, double v) {
    // A ratio that came out as NaN or infinity is drawn as an empty bar.
    if (engine::Image* image = i.Get()) image->SetFillAmount(std::isfinite(v) ? static_cast<float>(v) : 0.0f);
}
// A greyed button keeps working (a tap on an upgrade the player cannot afford
// answers with the not-enough-money tip); only its look changes.
void SetGreyed(const engine::Ref<MyButton>& b, bool greyed, const char* normalSprite) {
    MyButton* button = b.Get();
    if (!button) return;
    if (auto* image = button->GetGameObject().GetComponent<engine::Image>())
        image->sprite = greyed ? "UIAtlas/btn_grey" : normalSprite;
}

std::set<std::string>& MissingPanelsLogged() {
    // The set lasts for the whole run, so a missing panel is logged once by name and not on every
    // tap.
    static std::set<std::string> logged;
    return logged;
}

// The museum's booth that takes bones now, or none (before the museum starts,
// or once every open booth is complete).
FossilBase* CurrentBooth() {
    FossilManager* fossil = GameEntry::Fossil();
    return fossil ? fossil->CurFossilBooth.Get() : nullptr;
}

}  // namespace

MainScreenStats& MainScreenStats::Get() {
    // One instance lasts for the whole run, so the figures carry on when the main screen is closed
    // and opened again.
    static MainScreenStats stats;
    return stats;
}

bool UIMain::OpenPanel(std::string_view name) {
    if (!engine::PanelService::IsPanelClass(name)) {
        if (MissingPanelsLogged().insert(std::string(name)).second)
            engine::Log::Warning(engine::Cat("main screen: the panel ", name, " is not in the game yet"));
        return false;
    }
    // The result tells the caller whether a panel really opened; the museum button and the flying
    // gifts use a false result to take another way.
    return GameEntry::UI()->OpenUI(name, PanelLayer::Popup) != nullptr;
}

void UIMain::DeclareControls(engine::UIControls& c) {
    c("Bg", Bg);
    c("MoneyGroup", MoneyGroup)("Img_MoneyIcon", Img_MoneyIcon)("Text_Money", Text_Money);
    c("Img_MoneyBG_Double", Img_MoneyBG_Double)("Img_MoneyIcon_Double", Img_MoneyIcon_Double);
    c("Text_DoubleTime", Text_DoubleTime);
    c("DiamondGroup", DiamondGroup)("Img_DiamondIcon", Img_DiamondIcon)("Text_Diamond", Text_Diamond);
    c("BoneGroup", BoneGroup)("Img_BoneIcon", Img_BoneIcon)("Text_Bone", Text_Bone);
    c("LevelUpGroup", LevelUpGroup)("Img_LevelProgress", Img_LevelProgress)("Text_UserLevel", Text_UserLevel);
    c("CanLevelUp", CanLevelUp)("LockLevelUp", LockLevelUp)("Img_LevelUpTip", Img_LevelUpTip);
    c("Btn_Booster", Btn_Booster)("Img_BoosterProgressFn", Img_BoosterProgressFn);
    c("BoosterUpTime", BoosterUpTime)("Img_BoosterUpTimeProgressFn", Img_BoosterUpTimeProgressFn);
    c("Btn_Slightseeingbus", Btn_Slightseeingbus)("Img_SlightseeingbusProgressFn",
                                                  Img_SlightseeingbusProgressFn);
    c("Btn_Fossil", Btn_Fossil)("Btn_Home", Btn_Home)("Btn_DailyReward", Btn_DailyReward)("Btn_Shop",
                                                                                          Btn_Shop);
    c("Btn_Task", Btn_Task)("Img_TaskTip", Img_TaskTip)("Btn_Study2", Btn_Study2)("Img_StudyTip",
                                                                                  Img_StudyTip);
    c("Btn_FossilStudy", Btn_FossilStudy)("Img_FossilStudyTip", Img_FossilStudyTip);
    c("Btn_Setting", Btn_Setting)("Btn_FiveStar", Btn_FiveStar);
    c("BtnLevelUpGroup", BtnLevelUpGroup)("Price", Price)("Speed", Speed)("Hire", Hire);
    c("Text_PriceLevel", Text_PriceLevel)("Btn_PriceLevelUp", Btn_PriceLevelUp)("Text_PricePrice",
                                                                                Text_PricePrice);
    c("Text_SpeedLevel", Text_SpeedLevel)("Btn_SpeedLevelUp", Btn_SpeedLevelUp)("Text_SpeedPrice",
                                                                                Text_SpeedPrice);
    c("Text_HireLevel", Text_HireLevel)("Btn_HireLevelUp", Btn_HireLevelUp)("Text_HirePrice", Text_HirePrice);
    c("FossilGroup", FossilGroup)("Btn_UseBone", Btn_UseBone)("Text_UseBone", Text_UseBone);
    c("FlyCoinObj", FlyCoinObj)("FlyLightObj", FlyLightObj)("FlyMovePos", FlyMovePos);
    c("Btn_SpeedUp", Btn_SpeedUp)("Img_Guide_SpeedUp", Img_Guide_SpeedUp);
    c("CenterPos", CenterPos)("DownOutSide", DownOutSide);
    c("VFX_Price", VFX_Price)("VFX_Speed", VFX_Speed)("VFX_Hire", VFX_Hire);
}

void UIMain::DeclareOperations(engine::UIOperations& o) {
    o("Btn_OpenUI_UIADBooster", [] { OpenPanel("UIADBooster"); });
    o("Btn_OpenUI_UIADSlightseeingbus", [] { OpenPanel("UIADSlightseeingbus"); });
    // The museum and home buttons play the view-change transition, which
    // switches the camera; without the transition the view changes at once.
    o("Btn_OpenUI_UIFossil", [] {
        if (!OpenPanel("UITranslation")) GameEntry::Camera()->ChangeSence();
    });
    o("Btn_OpenUI_UIShop", [] { OpenPanel("UIShop"); });
    o("Btn_OpenUI_UIRewardPanel", [] { OpenPanel("UIRewardPanel"); });
    o("Btn_OpenUI_Reserch", [] { OpenPanel("UIStudy"); });
    o("Btn_OpenUI_UIFossilStudy", [] { OpenPanel("UIFossilStudy"); });
    o("Btn_OpenUI_Task", [] { OpenPanel("UITask"); });
    o("Btn_OpenUI_LevelUp", [] { OpenPanel("UILevelUp"); });
    o("Btn_OpenUI_Setting", [] { OpenPanel("UISetting"); });
    o("Btn_OpenUI_FiveStar", [] {
        // RefreshVisibility hides this button once the prompt is accepted; the test here covers a
        // tap that comes before the next refresh.
        if (!UIKeys::kFiveStar.Get()) OpenPanel("UIFiveStar");
    });
    o("Btn_OpenUI_CoinFlyUI", [this] { TapFlyObj(true); });
    o("Btn_OpenUI_LightFlyUI", [this] { TapFlyObj(false); });
    o("Btn_OpenUI_CoinRewardUI", [] { OpenPanel("UICoinReward"); });
    o("BtnPriceLevelUp", &UIMain::BtnPriceLevelUp);
    o("BtnSpeedLevelUp", &UIMain::BtnSpeedLevelUp);
    o("BtnHireLevelUp", &UIMain::BtnHireLevelUp);
}

void UIMain::OnInit(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnInit(data);
    // The upgrades are taken by position: price, speed, hire. A shorter table leaves the later
    // pointers null, and RefreshUpgrade, BuyUpgrade and Guide_BtnHire pass over a null one.
    const std::vector<const StudyData*>& home = GameEntry::Study()->UIMainStudyDatas;
    PriceData = home.size() > 0 ? home[0] : nullptr;
    SpeedData = home.size() > 1 ? home[1] : nullptr;
    HireData = home.size() > 2 ? home[2] : nullptr;
    if (!HireData) engine::Log::Error("main screen: the research table lacks the three main-screen upgrades");
    // Starting from the present level keeps levels gained earlier out of the levelUps figure.
    _lastLevel = GameEntry::Data()->UserLevel();
}

void UIMain::OnOpen(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnOpen(data);
    // The main screen is the map's own screen: the camera stays usable.
    GameEntry::Camera()->EnableCameraTouch(true);
    RefreshUI();
    StartCoinFlyCount();
    StartLightFlyCount();
    SetActive(FlyCoinObj, false);
    SetActive(FlyLightObj, false);
    SetActive(Img_Guide_SpeedUp, false);
    // A booster that survived a restart shows its button with its up-time bar.
    AdsManager* ads = GameEntry::Ads();
    SetActive(Btn_Booster, ads->BoosterRunning() || ads->BoosterOffered());
    SetActive(Btn_Slightseeingbus, ads->SLBusOffered());
    if (MyButton* bone = Btn_UseBone.Get()) {
        // The listener keeps a Ref and tests it, because the button may call it when the screen no
        // longer exists.
        bone->AddLongPressListener([self = engine::Ref<UIMain>(this)] {
            if (UIMain* m = self.Get()) m->AddBone();
        });
        bone->fossil = CurrentBooth();
    }
    // The quarry view to begin with.
    const bool museum = GameEntry::Camera()->IsFossil;
    SetActive(FossilGroup, museum);
    SetActive(Btn_Home, museum);
    SetActive(BtnLevelUpGroup, !museum);
    SetActive(Btn_Study2, !museum);
    SetActive(Btn_Task, !museum);
    // Runs last and settles the shop, daily reward, museum and rating buttons, which depend on the
    // tutorial as well as on the view.
    RefreshVisibility();
}

void UIMain::DoEvent(EventID eventID, const EventArgs& param) {
    UIBase::DoEvent(eventID, param);
    switch (eventID) {
        case EventID::RefreshDataUI:
            RefreshUI();
            break;
        case EventID::AddReward:
            OnAddReward(param);
            break;
        case EventID::ChangeScenceUIMainRefresh: {
            const bool museum = GameEntry::Camera()->IsFossil;
            SetActive(Btn_Home, museum);
            SetActive(FossilGroup, museum);
            SetActive(BtnLevelUpGroup, !museum);
            SetActive(Btn_Study2, !museum);
            SetActive(Btn_Task, !museum);
            if (museum) {
                SetActive(Btn_Fossil, false);
                SetActive(Btn_Shop, false);
                SetActive(Btn_DailyReward, false);
            }
            RefreshVisibility();
            if (MyButton* bone = Btn_UseBone.Get()) bone->fossil = CurrentBooth();
            break;
        }
        case EventID::BoosterStateRefresh:
            // While a booster runs its button carries the up-time bar, so the offer's event may
            // not hide it. Otherwise an argument of 1 shows the button and any other value hides
            // it.
            if (!GameEntry::Ads()->BoosterRunning()) SetActive(Btn_Booster, ArgInt(eventID, param, 0) == 1);
            break;
        case EventID::SLBusStateRefresh:
            SetActive(Btn_Slightseeingbus, ArgInt(eventID, param, 0) == 1);
            break;
        default:
            break;
    }
}

float UIMain::LevelProgress(double exp, double previousThreshold, double threshold) {
    const double span = threshold - previousThreshold;
    // Written as a negated test so that a NaN span is caught together with a zero or negative one;
    // all of these show a full bar.
    if (!(span > 0.0)) return 1.0f;
    // With thresholds 100 and 300, an experience of 150 gives 50 / 200 = 0.25.
    const double v = (exp - previousThreshold) / span;
    // Clamping would let a NaN through, so it is turned into an empty bar first.
    if (!std::isfinite(v)) return 0.0f;
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

void UIMain::RefreshUI() {
    DataManager* data = GameEntry::Data();
    if (!data) return;
    SetText(Text_Money, Util::Num2String(data->Money()));
    SetText(Text_Diamond, Util::Num2String(data->Diamond()));
    SetText(Text_Bone, Util::Num2String(data->Bone()));
    const int level = data->UserLevel();
    // Called on each refresh, so a level gained by whatever route is counted at the next one.
    UpdateLevelCount();
    SetText(Text_UserLevel, engine::Cat("Lv. ", level));

    const bool canLevelUp = data->UserLevelCanLevelup();
    SetActive(CanLevelUp, canLevelUp);
    SetActive(LockLevelUp, !canLevelUp);
    SetActive(Img_LevelUpTip, canLevelUp);
    // This flag is only ever switched on here: it records that a level-up has been possible once.
    // Reading it first avoids storing it again on every refresh.
    if (canLevelUp && !GuideManager::kGuide_CanClickLevelUp.Get())
        GuideManager::kGuide_CanClickLevelUp.Set(true);
    if (Img_LevelProgress) {
        // The entry at the player's level holds the experience needed to leave it, and the entry
        // before it the experience at which it began, so the bar starts empty on each level. Level
        // 0 has no earlier entry and counts from 0. Where the table has no entry for the level,
        // the bar is full.
        const LevelData* now = level >= 0 ? data->GetLevelDataAt(static_cast<size_t>(level)) : nullptr;
        const LevelData* before = level >= 1 ? data->GetLevelDataAt(static_cast<size_t>(level - 1)) : nullptr;
        Img_LevelProgress->SetFillAmount(
            now ? LevelProgress(data->EXP(), before ? before->Exp : 0.0, now->Exp) : 1.0f);
    }

    // The reminder marks; a mark that goes away stops its animation.
    auto mark = [](const engine::Ref<engine::GameObject>& g, bool on) {
        engine::GameObject* o = g.Get();
        if (!o) return;
        if (!on) engine::KillTweensOf(&o->GetTransform());
        SetActive(g, on);
    };
    mark(Img_TaskTip, GameEntry::Task()->CheckTask());
    mark(Img_StudyTip, GameEntry::Study()->HasReady2LevelUpStudy());

    for (int i = 0; i < 3; ++i) RefreshUpgrade(i);
    RefreshVisibility();
    if (engine::UIRoot* root = engine::UIRoot::Peek()) root->Touch();
}

void UIMain::UpdateLevelCount() {
    const int level = GameEntry::Data()->UserLevel();
    // Going from level 3 to 5 between two refreshes adds 2. A level that falls adds nothing but
    // becomes the new starting point.
    if (level > _lastLevel) MainScreenStats::Get().levelUps += level - _lastLevel;
    _lastLevel = level;
}

void UIMain::RefreshVisibility() {
    // Without a guide manager the tutorial counts as unfinished, and all four buttons stay hidden.
    GuideManager* guide = GameEntry::Guide();
    const bool guideDone = guide && guide->IsGuideClear(GuideID::新手引导);
    const bool quarry = !GameEntry::Camera()->IsFossil;
    SetActive(Btn_Shop, guideDone && quarry);
    SetActive(Btn_DailyReward, guideDone && quarry);
    // The museum button has one more condition than the shop: kBuild2Completed must be set as
    // well.
    SetActive(Btn_Fossil, guideDone && quarry && BuildingBase::kBuild2Completed.Get());
    SetActive(Btn_FiveStar, guideDone && quarry && !UIKeys::kFiveStar.Get());
}

void UIMain::RefreshUpgrade(int which) {
    // 0 is price, 1 is speed and any other value is hire; BuyUpgrade, PlayVFX and VFXPlaying read
    // the number in the same way.
    const StudyData* data = which == 0 ? PriceData : which == 1 ? SpeedData : HireData;
    const engine::Ref<engine::Text>& level = which == 0   ? Text_PriceLevel
                                             : which == 1 ? Text_SpeedLevel
                                                          : Text_HireLevel;
    const engine::Ref<engine::Text>& price = which == 0   ? Text_PricePrice
                                             : which == 1 ? Text_SpeedPrice
                                                          : Text_HirePrice;
    const engine::Ref<MyButton>& button = which == 0   ? Btn_PriceLevelUp
                                          : which == 1 ? Btn_SpeedLevelUp
                                                       : Btn_HireLevelUp;
    if (!data) return;
    SetText(level, engine::Cat("Lv.", data->Level()));
    // At the top level the price gives way to a text and the button stays grey. Leaving here also
    // means that CurPrice is not asked for a level beyond the last.
    if (data->IsMaxLevel()) {
        SetText(price, GameEntry::Localization()->GetValue("满级"));
        SetGreyed(button, true, "UIAtlas/btn_green");
        return;
    }
    const double cost = data->CurPrice();
    SetText(price, Util::Num2String(cost));
    // Money equal to the cost is enough, as in BuyUpgrade, so the button is coloured exactly when
    // a tap would buy.
    SetGreyed(button, GameEntry::Data()->Money() < cost, "UIAtlas/btn_green");
}

void UIMain::BuyUpgrade(int which) {
    const StudyData* data = which == 0 ? PriceData : which == 1 ? SpeedData : HireData;
    // Stands before the checks, so every tap on an upgrade button reaches it, even one that buys
    // nothing.
    GameEntry::GM()->CheckIsReady2ShowFullAds();
    if (!data || data->IsMaxLevel()) return;
    DataManager* wallet = GameEntry::Data();
    // The cost is read once, before the level rises, so the test and the payment use the same
    // figure.
    const double cost = data->CurPrice();
    if (wallet->Money() < cost) {
        Btn_ClickNoMoney();
        return;
    }
    GameEntry::Util()->Vibrate(VibrateType::Tap);
    wallet->UseMoney(cost);
    data->DoLevelUp();
    ++MainScreenStats::Get().upgradesBought;
    PlayVFX(which);
}

void UIMain::Guide_BtnHire() {
    PlayVFX(2);
    // The tutorial's hire step does not go through BuyUpgrade: it takes no money, makes no price
    // test and is not added to upgradesBought.
    if (HireData) HireData->DoLevelUp();
}

void UIMain::Btn_ClickNoMoney() {
    TipsManager* tips = GameEntry::Tips();
    tips->ShowTips("金币不足");
    tips->ShowUnMoney();
}

void UIMain::PlayVFX(int which) {
    const engine::Ref<engine::GameObject>& vfx = which == 0 ? VFX_Price : which == 1 ? VFX_Speed : VFX_Hire;
    engine::GameObject* g = vfx.Get();
    if (!g) return;
    // A burst of stars over the button: it grows and fades in half a second.
    engine::Transform& t = g->GetTransform();
    // A burst from an earlier tap may still be running. Left alive, it would pull at the same
    // scale, and its completion would hide the new burst too early.
    engine::KillTweensOf(&t);
    g->SetActive(true);
    t.SetLocalScale(glm::vec3(0.6f));
    engine::Ref<engine::GameObject> ref(g);
    engine::TweenScale(t, 1.5f, 0.5f).SetEase(engine::Ease::OutQuad).SetUpdate(true).OnComplete([ref] {
        if (engine::GameObject* o = ref.Get()) o->SetActive(false);
    });
}

bool UIMain::VFXPlaying(int which) const {
    const engine::Ref<engine::GameObject>& vfx = which == 0 ? VFX_Price : which == 1 ? VFX_Speed : VFX_Hire;
    // PlayVFX shows the object and the end of its tween hides it, so being active is the same as
    // playing.
    return IsShown(vfx);
}

void UIMain::OnAddReward(const EventArgs& param) {
    const int kind = ArgInt(EventID::AddReward, param, 0, 1);
    const double amount = ArgDouble(EventID::AddReward, param, 1, 0.0);
    // Kind 1 is money; every other kind is paid, sounded and shown as diamonds.
    const bool money = kind == 1;
    GameEntry::Audio()->PlaySound(money ? "YX_GetCoin" : "YX_GetDiamond");
    // Paid now: the flight below only shows it. (Paying when the flight lands
    // would lose the gift to a game closed within the 1.6 s of the flight.)
    DataManager* wallet = GameEntry::Data();
    MainScreenStats& stats = MainScreenStats::Get();
    // Adding a NaN or an infinity would spoil the stored balance for good, so only finite amounts
    // above zero are paid. A refused gift is logged, yet the sound and the flight still play.
    if (std::isfinite(amount) && amount > 0) {
        if (money) {
            // The counters refresh when the first copy lands.
            wallet->AddMoney(amount, true, false, true);
            stats.rewardMoney += amount;
        } else {
            wallet->AddDiamond(amount);
            stats.rewardDiamonds += amount;
        }
        ++stats.rewardsCredited;
    } else {
        engine::Log::Warning(engine::Cat("main screen: a gift of ", amount, " is not paid"));
    }
    engine::Image* target = money ? Img_MoneyIcon.Get() : Img_DiamondIcon.Get();
    GameEntry::Util()->DoRewardAnim(
        money ? "TX_Pr_JB01" : "TX_AddDiamond", target ? &target->GetGameObject().GetTransform() : nullptr,
        [money] {
            if (money) GameEntry::Event()->Send(EventID::RefreshBuildingItemUI);
        },
        true, 30);
}

void UIMain::AddBone() {
    FossilBase* booth = CurrentBooth();
    // Called again and again by a long press, so running out of bones or having no open booth
    // simply ends the effect.
    if (!booth || GameEntry::Data()->Bone() <= 0) return;
    booth->AddBone();
}

void UIMain::ShowOrHideGuideSpeedUpBtn(bool show) {
    SetActive(Img_Guide_SpeedUp, show);
}

// ---- Flying gifts ----

void UIMain::StartCoinFlyCount() {
    // The interval is read afresh at each start, so a changed setting takes effect from the next
    // count on.
    CoinFlyCount = GameEntry::MotionEffect()->CoinFlyIntervalTime;
    _coinCounting = true;
}

void UIMain::StartLightFlyCount() {
    LightFlyCount = GameEntry::MotionEffect()->LightingIntervalTime;
    _lightCounting = true;
}

void UIMain::TickFlyCounts() {
    // Once a second of game time. Below 2 a count waits while the other gift
    // is on screen, so the two never fly at once.
    auto step = [](float& count, bool& counting, bool otherShown) -> bool {
        if (!counting) return false;
        // With the other gift on screen, a count of 4 goes to 3, 2 and 1 and then holds at 1. Once
        // that gift is gone, the next step makes it 0 and this gift appears.
        if (count >= 2.0f || !otherShown) count -= 1.0f;
        if (count > 0.0f) return false;
        // The count is switched off as it fires, so it fires once and rests until
        // StartCoinFlyCount or StartLightFlyCount is called again.
        count = 0.0f;
        counting = false;
        return true;
    };
    // The coin goes first. If both counts stand at 1, the coin appears here, and the next line
    // already sees it on screen and holds the lightning back.
    if (step(CoinFlyCount, _coinCounting, IsShown(FlyLightObj))) ShowFlyObj(true);
    if (step(LightFlyCount, _lightCounting, IsShown(FlyCoinObj))) ShowFlyObj(false);
}

void UIMain::ShowFlyObj(bool coin) {
    engine::Log::Info(coin ? "显示金币飞行礼包" : "显示闪电飞行礼包");
    MyButton* obj = coin ? FlyCoinObj.Get() : FlyLightObj.Get();
    if (!obj) return;
    obj->GetGameObject().SetActive(true);
    engine::Tween& tween = coin ? FlyCoinTweener : FlyLightingTweener;
    // An earlier flight must end first, or two tweens would set the same position in turn.
    tween.Kill();
    auto* rt = obj->GetGameObject().GetComponent<engine::RectTransform>();
    engine::GameObject* path = FlyMovePos.Get();
    if (!rt || !path) return;
    // The path's points are the children of FlyMovePos, anchored like the gift.
    std::vector<glm::vec2> points;
    for (const auto& child : path->Children())
        if (auto* p = child->GetComponent<engine::RectTransform>()) points.push_back(p->anchoredPosition);
    // With fewer than two points there is no path: the gift stays where it is, shown and still
    // open to a tap.
    if (points.size() < 2) return;
    // Holds the distance from the start to each point. Points (0,0), (30,40) and (30,100) give 0,
    // 50 and 110. Moving by distance keeps the speed even although the stretches differ in length.
    std::vector<float> at{0.0f};
    for (size_t i = 1; i < points.size(); ++i)
        at.push_back(at.back() + glm::length(points[i] - points[i - 1]));
    const float length = at.back();
    rt->anchoredPosition = points[0];
    // All points lie on one spot, so the gift rests there without a tween.
    if (!(length > 0.0f)) return;
    engine::Ref<engine::RectTransform> target(rt);
    // Turns a distance into a position. With 0, 50 and 110 and a distance of 80, the search stops
    // at the second stretch, where (80 - 50) / 60 = 0.5 puts the gift halfway, at (30,70). The
    // search stops at the last stretch at the latest, so the index stays inside the list.
    auto place = [target, points, at](float d) {
        engine::RectTransform* r = target.Get();
        if (!r) return;
        size_t i = 1;
        while (i + 1 < at.size() && at[i] < d) ++i;
        const float span = at[i] - at[i - 1];
        // Two equal neighbouring points give a stretch of length zero; the fraction is then set to
        // 1 instead of dividing by it.
        const float f = span > 0.0f ? std::clamp((d - at[i - 1]) / span, 0.0f, 1.0f) : 1.0f;
        r->anchoredPosition = points[i - 1] + (points[i] - points[i - 1]) * f;
    };
    // Shared, because the tween's functions go on reading and writing the distance after this
    // method has returned.
    auto distance = std::make_shared<float>(0.0f);
    // One way takes length / FlySpeed seconds, so 110 units at a speed of 55 take 2 s; the floor
    // of 1 keeps a zero or negative speed from breaking the division. The tween then runs back and
    // forth without end, until TapFlyObj or the next ShowFlyObj kills it.
    tween = engine::TweenFloat([distance] { return *distance; },
                               [distance, place](float d) {
                                   *distance = d;
                                   place(d);
                               },
                               length, length / std::max(FlySpeed, 1.0f))
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetUpdate(true)
                .SetTarget(rt);
}

void UIMain::TapFlyObj(bool coin) {
    MyButton* obj = coin ? FlyCoinObj.Get() : FlyLightObj.Get();
    // Hidden before the panel opens, which also lets the other gift's count go on below 2.
    if (obj) obj->GetGameObject().SetActive(false);
    (coin ? FlyCoinTweener : FlyLightingTweener).Kill();
    if (!OpenPanel(coin ? "UICoinFlying" : "UILightingFlying")) {
        // Without its panel the gift cannot be taken: count again.
        if (coin)
            StartCoinFlyCount();
        else
            StartLightFlyCount();
    }
}

// ---- Every frame ----

void UIMain::UpdateBoosters() {
    AdsManager* ads = GameEntry::Ads();
    if (MyButton* booster = Btn_Booster.Get()) {
        const bool runs = ads->BoosterRunning();
        // A running booster turns the button into a mere display: it takes no taps until the time
        // is up.
        booster->interactable = !runs;
        SetActive(BoosterUpTime, runs);
        if (!runs) {
            // Before the booster runs, the bar grows as the offer's countdown falls: 10 out of 40
            // gives 1 - 0.25 = 0.75. A life of zero gives an empty bar instead of a division by
            // zero.
            SetFill(Img_BoosterProgressFn,
                    ads->BoosterUILife > 0 ? 1.0 - double(ads->BoosterUILifeCountDown) / ads->BoosterUILife
                                           : 0.0);
        } else {
            SetFill(Img_BoosterProgressFn, 1.0);
            SetFill(
                Img_BoosterUpTimeProgressFn,
                ads->BoosterTime > 0 ? 1.0 - double(ads->BoosterCountDownTime()) / ads->BoosterTime : 0.0);
        }
    }
    SetFill(Img_SlightseeingbusProgressFn,
            ads->SLBusCountDownUILifeTime > 0
                ? 1.0 - double(ads->SLBusCountDownUILife) / ads->SLBusCountDownUILifeTime
                : 0.0);
    // Double income that has run out is switched off here; while it runs the
    // badge shows the time left.
    const bool on = ads->InDoubleTime();
    const int remaining = on ? ads->RemainingDoubleTime() : 0;
    const bool doubled = on && remaining > 0;
    if (on && !doubled) ads->SetInDoubleTime(false);
    // Set on every frame in both directions, so the multiple falls back to 1 in the very frame in
    // which the time is found to be up.
    ads->DoubleMultiple = doubled ? 2 : 1;
    SetActive(Img_MoneyBG_Double, doubled);
    SetActive(Img_MoneyIcon_Double, doubled);
    SetActive(Text_DoubleTime, doubled);
    if (doubled) SetText(Text_DoubleTime, Util::Second2TimesFull00(remaining));
}

void UIMain::Update() {
    // The museum re-picks its booth as booths open and complete.
    if (MyButton* bone = Btn_UseBone.Get(); bone && bone->fossil.Get() != CurrentBooth())
        bone->fossil = CurrentBooth();
    const double bones = GameEntry::Data()->Bone();
    // The number is turned into text only when it changes, and both bone labels get the same text.
    if (bones != _lastBone) {
        _lastBone = bones;
        const std::string text = Util::Num2String(bones);
        SetText(Text_UseBone, text);
        SetText(Text_Bone, text);
    }
    UpdateBoosters();
    _flyTick += engine::Time::Delta();
    // A frame of 2.5 s runs two ticks and keeps 0.5 for the next one, so a slow frame loses no
    // time from the counts.
    while (_flyTick >= 1.0) {
        _flyTick -= 1.0;
        TickFlyCounts();
    }
}
