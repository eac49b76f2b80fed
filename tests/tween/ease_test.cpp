// Ease curves at known points, and the shape rules every family keeps.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/Tween.h"

using namespace engine;

namespace {

// One sample of a curve: at input t the ease must give expected.
struct EasePoint {
    Ease ease;
    float t;
    float expected;
};

class EaseValues : public testing::TestWithParam<EasePoint> {};

TEST_P(EaseValues, KnownPoint) {
    const EasePoint& p = GetParam();
    // The ease is printed as its number, since a failing row has no other label here.
    EXPECT_NEAR(Evaluate(p.ease, p.t), p.expected, 1e-5f) << "ease " << int(p.ease) << " at " << p.t;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EaseValues,
    testing::Values(EasePoint{Ease::Linear, 0.25f, 0.25f}, EasePoint{Ease::InQuad, 0.5f, 0.25f},
                    EasePoint{Ease::OutQuad, 0.5f, 0.75f}, EasePoint{Ease::OutQuad, 0.25f, 0.4375f},
                    EasePoint{Ease::InOutQuad, 0.25f, 0.125f}, EasePoint{Ease::InOutQuad, 0.75f, 0.875f},
                    EasePoint{Ease::InCubic, 0.5f, 0.125f}, EasePoint{Ease::OutCubic, 0.5f, 0.875f},
                    EasePoint{Ease::InOutCubic, 0.25f, 0.0625f}, EasePoint{Ease::InOutCubic, 0.75f, 0.9375f},
                    EasePoint{Ease::InCirc, 0.5f, 0.1339746f}, EasePoint{Ease::OutCirc, 0.5f, 0.8660254f},
                    EasePoint{Ease::InOutCirc, 0.25f, 0.0669873f}, EasePoint{Ease::InBack, 0.5f, -0.0876975f},
                    EasePoint{Ease::OutBack, 0.5f, 1.0876975f}, EasePoint{Ease::InOutBack, 0.5f, 0.5f},
                    EasePoint{Ease::InOutBack, 0.25f, -0.0996818f},
                    EasePoint{Ease::OutBounce, 0.5f, 0.765625f}, EasePoint{Ease::InBounce, 0.5f, 0.234375f},
                    EasePoint{Ease::OutBounce, 1.0f / 2.75f, 1.0f},
                    EasePoint{Ease::InOutBounce, 0.25f, 0.1171875f},
                    EasePoint{Ease::InSine, 0.5f, 0.2928932f}, EasePoint{Ease::OutSine, 0.5f, 0.7071068f},
                    EasePoint{Ease::InOutSine, 0.25f, 0.1464466f}, EasePoint{Ease::InQuart, 0.5f, 0.0625f},
                    EasePoint{Ease::OutQuint, 0.5f, 0.96875f}, EasePoint{Ease::InExpo, 0.5f, 0.03125f},
                    EasePoint{Ease::OutExpo, 0.5f, 0.96875f}, EasePoint{Ease::InOutExpo, 0.25f, 0.015625f},
                    // Out of range input is clamped.
                    EasePoint{Ease::OutBack, -1.0f, 0.0f}, EasePoint{Ease::InBack, 2.0f, 1.0f},
                    EasePoint{Ease::OutQuad, std::nanf(""), 0.0f}));

// The three forms of one curve, kept together so that they can be checked against each other; name
// labels failures and the generated tests.
struct Family {
    const char* name;
    Ease in, out, inOut;
};

class EaseFamilies : public testing::TestWithParam<Family> {};

// Out is In mirrored; InOut is In on the first half and Out on the second;
// every curve starts at 0 and ends at 1.
TEST_P(EaseFamilies, MirrorAndEndpoints) {
    const Family& f = GetParam();
    for (Ease e : {f.in, f.out, f.inOut}) {
        // The ends are compared exactly, so a tween starts on its start value and lands on its end
        // value without a leftover error. An exponential such as 2^(10t - 10) is about 0.001 at 0,
        // so the plain formula would not pass.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << f.name;
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << f.name;
    }
    EXPECT_NEAR(Evaluate(f.inOut, 0.5f), 0.5f, 1e-4f) << f.name;
    // Samples run from 0.05 to 0.95 and stay off the ends, which are checked above.
    for (float t = 0.05f; t < 1.0f; t += 0.1f) {
        // With Quad at t = 0.25: Out gives 0.4375, and 1 - In(0.75) = 1 - 0.5625 is the same.
        EXPECT_NEAR(Evaluate(f.out, t), 1.0f - Evaluate(f.in, 1.0f - t), 1e-4f) << f.name << " t=" << t;
        // InOut is symmetric about its middle point: for Quad, InOut(0.75) = 0.875 and 1 -
        // InOut(0.25) = 1 - 0.125.
        EXPECT_NEAR(Evaluate(f.inOut, 1.0f - t), 1.0f - Evaluate(f.inOut, t), 1e-4f) << f.name << " t=" << t;
    }
    // The halves of InOut are In and Out squeezed into half the time (Back and
    // Elastic use a stronger overshoot for their in-out form, so not for them).
    if (f.in != Ease::InBack && f.in != Ease::InElastic) {
        // Only the first half is compared with In; the symmetry checked above carries the result
        // over to the second half. For Quad, InOut(0.25) = 0.125 = 0.5 * In(0.5).
        for (float t = 0.05f; t < 0.5f; t += 0.1f) {
            EXPECT_NEAR(Evaluate(f.inOut, t), 0.5f * Evaluate(f.in, 2.0f * t), 1e-4f) << f.name << " t=" << t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EaseFamilies,
    testing::Values(Family{"Quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
                    Family{"Cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
                    Family{"Quart", Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
                    Family{"Quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
                    Family{"Sine", Ease::InSine, Ease::OutSine, Ease::InOutSine},
                    Family{"Circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
                    Family{"Back", Ease::InBack, Ease::OutBack, Ease::InOutBack},
                    Family{"Bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
                    Family{"Expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
                    Family{"Elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic}),
    [](const testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

}  // namespace
