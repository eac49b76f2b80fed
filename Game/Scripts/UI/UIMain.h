#pragma once
// The main screen: the always-open head-up panel over the map. Counters
// (money, diamonds, bones), the player level with its bar and level-up
// button, the three upgrades sold here (price, speed, hire), the booster and
// bus offers with their fills, the buttons that open the other panels, the
// museum's bone button, the two flying gifts and the double-income badge.
//
// It is also where money and diamond gifts are paid: every AddReward
// [kind, amount] is credited the moment it arrives (so nothing is lost if
// the game ends during the animation) and the fly-to-counter effect only
// shows it; the counters refresh when the first copy lands.
//
// Panels open by name as pop-ups; a panel whose class is not in the game
// logs once and opens nothing.
#include <array>
#include <string>
#include <string_view>

#include "Game/Scripts/Frame/UIBase.h"
#include "platform/core/UI.h"
#include "platform/tween/Tween.h"

class MyButton;
struct StudyData;

struct UIMainData : engine::PanelData {};

// What the main screen did this game, for the report.
struct MainScreenStats {
    int upgradesBought = 0;   // upgrades bought with the three buttons
    int levelUps = 0;         // player levels gained while the screen was open
    int rewardsCredited = 0;  // AddReward gifts paid
    double rewardMoney = 0;   // money paid by them
    double rewardDiamonds = 0;
    static MainScreenStats& Get();
};

class UIMain final : public UIBase {
    ENGINE_COMPONENT(UIMain)

    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void DoEvent(EventID eventID, const EventArgs& param) override;
    EventList DeclaredEvents() const override {
        return {EventID::RefreshDataUI, EventID::AddReward, EventID::ChangeScenceUIMainRefresh,
                EventID::BoosterStateRefresh, EventID::SLBusStateRefresh};
    }
    PanelLayer DefaultLayer() const override { return PanelLayer::Common; }
    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;
    void Update() override;

    // ---- Operations others call ----
    void RefreshUI();
    // One bone onto the museum's current booth, while there is one and bones are left.
    void AddBone();
    void StartCoinFlyCount();
    void StartLightFlyCount();
    void ShowOrHideGuideSpeedUpBtn(bool show);
    // The tutorial's free hire level: effect 2 and one level, no charge.
    void Guide_BtnHire();
    // The not-enough-money answer.
    void Btn_ClickNoMoney();

    // ---- The upgrade buttons ----
    void BtnPriceLevelUp() { BuyUpgrade(0); }
    void BtnSpeedLevelUp() { BuyUpgrade(1); }
    void BtnHireLevelUp() { BuyUpgrade(2); }

    // (EXP - E(L - 1)) / (E(L) - E(L - 1)) for level L, E(n) the level table's
    // n-th Exp, within 0 .. 1; 1 when the two thresholds are equal (the last row).
    static float LevelProgress(double exp, double previousThreshold, double threshold);

    // Seconds until each flying gift shows (game time), and whether it counts down.
    float CoinFlyCount = 0, LightFlyCount = 0;
    bool CoinCounting() const { return _coinCounting; }
    bool LightCounting() const { return _lightCounting; }
    // Canvas units per second of a flying gift along its path (real time).
    float FlySpeed = 90.0f;

    // ---- Controls ----
    engine::Ref<engine::GameObject> Bg;
    engine::Ref<engine::GameObject> MoneyGroup, DiamondGroup, BoneGroup, LevelUpGroup;
    engine::Ref<engine::Image> Img_MoneyIcon, Img_DiamondIcon, Img_BoneIcon, Img_LevelProgress;
    engine::Ref<engine::Text> Text_Money, Text_Diamond, Text_Bone, Text_UserLevel;
    engine::Ref<engine::GameObject> Img_MoneyBG_Double, Img_MoneyIcon_Double;
    engine::Ref<engine::Text> Text_DoubleTime;
    engine::Ref<engine::GameObject> CanLevelUp, LockLevelUp, Img_LevelUpTip;

    engine::Ref<MyButton> Btn_Booster, Btn_Slightseeingbus;
    engine::Ref<engine::Image> Img_BoosterProgressFn, Img_BoosterUpTimeProgressFn,
        Img_SlightseeingbusProgressFn;
    engine::Ref<engine::GameObject> BoosterUpTime;

    engine::Ref<MyButton> Btn_Fossil, Btn_Home, Btn_DailyReward, Btn_Shop, Btn_Task, Btn_Study2,
        Btn_FossilStudy;
    engine::Ref<MyButton> Btn_Setting, Btn_FiveStar;
    engine::Ref<engine::GameObject> Img_TaskTip, Img_StudyTip, Img_FossilStudyTip;

    engine::Ref<engine::GameObject> BtnLevelUpGroup, Price, Speed, Hire;
    engine::Ref<engine::Text> Text_PriceLevel, Text_PricePrice, Text_SpeedLevel, Text_SpeedPrice,
        Text_HireLevel, Text_HirePrice;
    engine::Ref<MyButton> Btn_PriceLevelUp, Btn_SpeedLevelUp, Btn_HireLevelUp;

    engine::Ref<engine::GameObject> FossilGroup;
    engine::Ref<MyButton> Btn_UseBone;
    engine::Ref<engine::Text> Text_UseBone;

    engine::Ref<MyButton> FlyCoinObj, FlyLightObj;
    engine::Ref<engine::GameObject> FlyMovePos;

    engine::Ref<MyButton> Btn_SpeedUp;
    engine::Ref<engine::GameObject> Img_Guide_SpeedUp, CenterPos, DownOutSide;
    engine::Ref<engine::GameObject> VFX_Price, VFX_Speed, VFX_Hire;

    // The main-screen research records: price, speed, hire.
    const StudyData* PriceData = nullptr;
    const StudyData* SpeedData = nullptr;
    const StudyData* HireData = nullptr;

    // Opens a panel by its class name as a pop-up; a panel the game does not
    // have logs once and opens nothing. Returns whether it opened.
    static bool OpenPanel(std::string_view name);
    // Whether an upgrade's effect (0 price, 1 speed, 2 hire) is playing.
    bool VFXPlaying(int which) const;

private:
    void BuyUpgrade(int which);
    void RefreshUpgrade(int which);
    void RefreshVisibility();
    void PlayVFX(int which);
    void OnAddReward(const EventArgs& param);
    void TickFlyCounts();
    void ShowFlyObj(bool coin);
    void TapFlyObj(bool coin);
    void UpdateBoosters();
    void UpdateLevelCount();

    bool _coinCounting = false, _lightCounting = false;
    double _flyTick = 0;  // game seconds towards the next countdown step
    engine::Tween FlyCoinTweener, FlyLightingTweener;
    int _lastLevel = 0;
    double _lastBone = -1;
};
