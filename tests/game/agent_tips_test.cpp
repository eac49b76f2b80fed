// Agent movement (arrival from the fixed step, replaced moves, clips, effects,
// pay-outs) and the head tip's bar, over one engine without booting the game.
#include <gtest/gtest.h>

#include <algorithm>

#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Vehicles/AIComponent.h"
#include "Game/Scripts/World/HeadTips.h"
#include "Game/Scripts/World/TipAnimation1.h"
#include "ServiceFixture.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/nav/NavSystem.h"

namespace {

class AgentTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        auto& nav = engine_->Get<engine::NavSystem>();
        // An L-shaped route on graph 2: two edges of 10 units, so end to end is 20 units, about
        // one second at the agent's speed of 20. The three-second runs below leave room for that.
        engine::NavGraph& g = nav.Graph(2);
        int a = g.AddNode({0, 0, 0});
        int b = g.AddNode({10, 0, 0});
        int c = g.AddNode({10, 0, 10});
        g.AddEdge(a, b);
        g.AddEdge(b, c);
    }
    // Builds the agent's object tree by hand: an optional model with an animator, the tips, and
    // VFX/Slot0/Fx. The fixture's tips and effect point at the parts of the latest agent made, so
    // a second call overwrites them.
    AIComponent* MakeAgent(bool withAnimator = true) {
        engine::Scene& scene = engine_->GetScene();
        engine::GameObject* obj = scene.CreateObject("Agent");
        obj->AddComponent<engine::NavAgent>();
        if (withAnimator) {
            engine::GameObject* model = scene.CreateObject("Model", obj);
            model->AddComponent<engine::Animator>()->SetController("DrillTruck");
        }
        engine::GameObject* tipObj = scene.CreateObject("Tips", obj);
        tips = tipObj->AddComponent<HeadTips>();
        engine::GameObject* vfx = scene.CreateObject("VFX", obj);
        engine::GameObject* slot = scene.CreateObject("Slot0", vfx);
        effect = scene.CreateObject("Fx", slot)->AddComponent<engine::ParticleEffect>();
        effect->SetLoop(true);
        AIComponent* ai = obj->AddComponent<AIComponent>();
        // Set before OnCreate; the arrival test then expects 20 as the nav agent's maxSpeed.
        ai->MoveSpeed = 20.0f;
        ai->OnCreate("Agent");
        return ai;
    }
    void Run(double s) { engine_->RunFor(s); }

    HeadTips* tips = nullptr;
    engine::ParticleEffect* effect = nullptr;
};

TEST_F(AgentTest, ArrivalIsReportedOncePerMoveFromTheFixedStep) {
    AIComponent* ai = MakeAgent();
    EXPECT_FLOAT_EQ(ai->Agent()->maxSpeed, 20.0f);
    int arrivals = 0;
    ai->SetPos(glm::vec3(10, 0, 10), 2, [&] { ++arrivals; });
    // The graph index becomes a bit in the mask: graph 2 gives 1 << 2 = 4.
    EXPECT_EQ(ai->Agent()->graphMask, 1 << 2);
    EXPECT_FALSE(ai->IsReach());
    Run(3.0);
    EXPECT_TRUE(ai->IsReach());
    EXPECT_EQ(arrivals, 1);
    EXPECT_FALSE(ai->Agent()->canMove);
    // Another second at rest must not report the same arrival again.
    Run(1.0);
    EXPECT_EQ(arrivals, 1);
    // Range -1 searches every graph.
    ai->SetPos(glm::vec3(0, 0, 0), -1, [&] { ++arrivals; });
    EXPECT_EQ(ai->Agent()->graphMask, engine::kAllGraphs);
    Run(3.0);
    EXPECT_EQ(arrivals, 2);
}

TEST_F(AgentTest, ASecondMoveReplacesTheFirstAndItsCallback) {
    AIComponent* ai = MakeAgent();
    int first = 0, second = 0;
    ai->SetPos(glm::vec3(10, 0, 10), 2, [&] { ++first; });
    // One frame at speed 20 covers at most a third of a unit, so the first move is still far from
    // its goal when the second replaces it.
    engine_->Step(1.0 / 60);
    ai->SetPos(glm::vec3(10, 0, 0), 2, [&] { ++second; });
    Run(3.0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Both goals share x = 10, so it is z near 0 rather than 10 that tells the second goal from
    // the first. The quarter unit is slack for where the agent stops.
    EXPECT_NEAR(ai->GetTransform().Position().x, 10.0f, 0.25f);
    EXPECT_NEAR(ai->GetTransform().Position().z, 0.0f, 0.25f);
}

TEST_F(AgentTest, PlayAnimCallsBackAfterTheClipOrNeverWithoutAnimator) {
    AIComponent* ai = MakeAgent();
    int done = 0;
    ai->PlayAnim("Walk", [&] { ++done; });  // 0.6 s clip
    Run(0.5);
    EXPECT_EQ(done, 0);
    // 0.5 + 0.2 = 0.7 s, just past the end of the 0.6 s clip.
    Run(0.2);
    EXPECT_EQ(done, 1);
    // A clip the controller does not have calls back on the next frame.
    ai->PlayAnim("NoSuchClip", [&] { ++done; });
    // Still 1 straight after the call: the callback waits for the next step instead of running
    // inside PlayAnim.
    EXPECT_EQ(done, 1);
    engine_->Step(1.0 / 60);
    EXPECT_EQ(done, 2);

    AIComponent* bare = MakeAgent(false);
    int never = 0;
    bare->PlayAnim("Walk", [&] { ++never; });
    // More than three times the clip's length, so a late callback would show. Code that waits on
    // PlayAnim must not count on being called when the agent has no animator.
    Run(2.0);
    EXPECT_EQ(never, 0);
}

TEST_F(AgentTest, PlayVFXPlaysOnlyExistingSlots) {
    AIComponent* ai = MakeAgent();
    ai->PlayVFX(1, true);  // only one slot
    EXPECT_FALSE(effect->IsPlaying());
    ai->PlayVFX(0, true);
    EXPECT_TRUE(effect->IsPlaying());
    ai->PlayVFX(0, false);
    EXPECT_FALSE(effect->IsPlaying());
}

TEST_F(AgentTest, ShowPayCreditsTheWholePart) {
    AIComponent* ai = MakeAgent();
    DataManager* data = Service<DataManager>();
    // Only the difference is compared, so the test does not depend on the starting money.
    const double before = data->Money();
    // The fraction is dropped, not rounded: 2.9 credits 2, not 3.
    ai->ShowPay(2.9);
    EXPECT_DOUBLE_EQ(data->Money() - before, 2.0);
    EXPECT_EQ(audio.CountSound("YX_GetCoin"), 1u);
}

class TipsTest : public ServiceFixture {
protected:
    // Wires the tip to a fill image under Bar and a text under Pay. The tests watch those two
    // parents, since it is they that are switched on and off, not the image or the text.
    HeadTips* MakeTip() {
        engine::Scene& scene = engine_->GetScene();
        engine::GameObject* root = scene.CreateObject("Tip");
        engine::GameObject* bar = scene.CreateObject("Bar", root);
        img = scene.CreateObject("Fill", bar)->AddComponent<engine::Image>();
        engine::GameObject* pay = scene.CreateObject("Pay", root);
        group = pay->AddComponent<engine::CanvasGroup>();
        text = scene.CreateObject("Text", pay)->AddComponent<engine::Text>();
        HeadTips* t = root->AddComponent<HeadTips>();
        t->_imgProgress = engine::Ref<engine::Image>(img);
        t->_txtMsg = engine::Ref<engine::Text>(text);
        barPanel = bar;
        payPanel = pay;
        return t;
    }
    engine::Image* img = nullptr;
    engine::Text* text = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::GameObject* barPanel = nullptr;
    engine::GameObject* payPanel = nullptr;
};

TEST_F(TipsTest, ProgressFillsOverItsTimeThenHidesAndCallsBack) {
    HeadTips* t = MakeTip();
    int calls = 0;
    t->ShowProgress(
        2.0f, [&] { ++calls; }, false);
    EXPECT_TRUE(barPanel->ActiveSelf());
    // One of two seconds gives a fill of 0.5; the tolerance of 0.05 equals a tenth of a second.
    engine_->RunFor(1.0);
    EXPECT_NEAR(img->fillAmount, 0.5f, 0.05f);
    EXPECT_EQ(calls, 0);
    // 2.1 s in total, just past the two-second duration.
    engine_->RunFor(1.1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(barPanel->ActiveSelf());
}

TEST_F(TipsTest, ProgressWithNeedUpdateCallsBackOnceOnTheFirstUpdate) {
    HeadTips* t = MakeTip();
    int calls = 0;
    t->ShowProgress(
        5.0f, [&] { ++calls; }, true);
    // With the last argument true the five seconds are not waited out: the first update calls
    // back, hides the bar and leaves the fill at 0.
    engine_->Step(1.0 / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(barPanel->ActiveSelf());
    EXPECT_FLOAT_EQ(img->fillAmount, 0.0f);
    // Runs beyond the original five seconds, so a second callback at the end of that time would be
    // caught.
    engine_->RunFor(6.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(TipsTest, PayFloatsUpFadesAndResetsInRealTime) {
    HeadTips* t = MakeTip();
    engine_->SetTimeScale(4.0);  // real time: the game speed does not matter
    t->ShowPay(1500);
    EXPECT_EQ(text->text, "+1.5K");
    EXPECT_TRUE(payPanel->ActiveSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    // On game time this step would count as four seconds and the pop-up would be over; an alpha
    // near 0.5 shows that it follows real time.
    engine_->Step(1.0);  // one real second
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    engine_->Step(1.1);
    EXPECT_FALSE(payPanel->ActiveSelf());
    // The text is back at its resting height, so the next payment does not start from where this
    // one floated to.
    EXPECT_FLOAT_EQ(text->GetTransform().LocalPosition().y, -15.0f);
    EXPECT_EQ(t->PayCount(), 1);
}

TEST_F(TipsTest, PulseLoopsBetweenItsTwoScales) {
    engine::GameObject* g = engine_->GetScene().CreateObject("Deco");
    TipAnimation1* pulse = g->AddComponent<TipAnimation1>();
    // Both start outside the pulse's range, on the wrong side, so the first sample replaces them.
    float lo = 10, hi = 0;
    for (int i = 0; i < 120; ++i) {
        engine_->Step(1.0 / 60);
        const float s = g->GetTransform().LocalScale().x;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    EXPECT_NEAR(lo, 0.8f, 0.03f);
    EXPECT_NEAR(hi, 1.2f, 0.07f);            // sampled at 1/60 s: the loop wraps at its peak
    EXPECT_TRUE(pulse->Pulse().IsActive());  // endless
}

}  // namespace
