#pragma once
// The real game booted headless over the shipped map, with the tutorials off
// so no tutorial mask covers the screen (and the daily gift's pop-up closed,
// for the same reason), plus helpers to reach the map's
// objects and to tap on world positions through the engine's input.
#include <gtest/gtest.h>

#include <functional>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/UI/Page_Loading.h"
#include "Game/Scripts/UI/UIRewardPanel.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "GameFixture.h"
#include "platform/core/Camera.h"
#include "platform/core/Input.h"

class MapFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GuideManager::ForceGuidesOff(true);
    }
    void TearDown() override {
        GameFixture::TearDown();
        GuideManager::ForceGuidesOff(false);
    }

    // Boots and runs until the map's deferred start-up has run and the loading
    // panel has closed.
    void BootMap() {
        Boot();
        ASSERT_TRUE(session->RunUntil(
            [this] {
                return GameEntry::GM() && GameEntry::GM()->IsMapLoading && GameEntry::Block() &&
                       GameEntry::Block()->initFinished && Panels().Get<Page_Loading>() == nullptr;
            },
            10.0))
            << "the map did not finish its start-up";
        GameEntry::UI()->CloseUI<UIRewardPanel>();
        Frames(1);  // a closed panel goes at the end of a frame
        EnsureMainCamera();
    }
    // The map's main camera object; given a camera component here when the map
    // asset does not carry one yet.
    static void EnsureMainCamera() {
        if (engine::Camera::Main()) return;
        engine::GameObject* g = engine::Engine::Current().GetScene().FindAnywhere("MainCamera");
        ASSERT_NE(g, nullptr) << "the map has no MainCamera object";
        g->SetTag("MainCamera");
        g->AddComponent<engine::Camera>();
    }
    // A second launch over the same store (the first tutorial counts as done,
    // so the store is kept).
    void Relaunch() {
        session.reset();
        MarkFirstTutorialDone();
        BootMap();
    }

public:
    // A returning player whose every water area counts as complete: no drill
    // truck is made, so nothing digs unless the test does.
    void QuietStore() {
        MarkFirstTutorialDone();
        store.SetInt("AllWaterAreaIsComplete", 1);
    }
    // A tuning number of MotionEffectManager, changed for this run.
    static void SetTuning(CustomDataID id, float value) {
        for (auto& d : GameEntry::MotionEffect()->customDatas)
            if (d.DataName == engine::EnumName(id)) d.DataValue = value;
    }

    static MapManager* Map() { return GameEntry::Map(); }
    static BlockManager* Blocks() { return GameEntry::Block(); }
    static Area* AreaAt(int areaNo) { return Blocks()->Areas[static_cast<size_t>(areaNo - 1)].Get(); }

    // The screen pixel where the main camera sees a world point.
    static glm::vec2 ScreenOf(const glm::vec3& world) {
        engine::Camera* cam = engine::Camera::Main();
        const glm::vec3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Step() { Frames(1); }

protected:
    void Press(glm::vec2 pixels) {
        engine::Input::Get().InjectPointerDown(pixels);
        Frames(1);
    }
    void Release(glm::vec2 pixels) {
        engine::Input::Get().InjectPointerUp(pixels);
        Frames(1);
    }
    void Tap(glm::vec2 pixels) {
        Press(pixels);
        Release(pixels);
    }
};
