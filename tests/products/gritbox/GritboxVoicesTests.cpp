// The seven amplifier voices measured on the whole chain: Drive adds
// distortion without taking it away again and holds the output level, the
// clean models stay clean in the lower half of Drive's travel, and Bass, Mid,
// Treble and Tone move their bands in every model.

#include "tests/plugin/TempUserFolders.h"
#include "tests/products/gritbox/GritboxVoiceMeasures.h"

#include "products/gritbox/GritboxCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

using namespace Orvel::Tests::GritboxVoices;
using Orvel::PluginsFilters::CGritbox;
using Orvel::PluginsFilters::CGritboxCore;

// THD may dip by at most this many points from one Drive step to the next.
constexpr double kThdDipPoints = 1.0;
constexpr double kLevelSpandB = 3.0;
// THD below which a tone counts as clean.
constexpr double kCleanThdPercent = 3.0;

bool IsClean(int model)
{
    return std::strstr(CGritboxCore::GetModelName(model), "Clean") != nullptr;
}

// The models' plug-ins keep their shared settings in a temporary user folder.
class GritboxVoicesTest : public Orvel::Tests::TempUserFolders
{
};

TEST_F(GritboxVoicesTest, DriveAddsDistortionAndHoldsTheLevelInEveryModel)
{
    const struct SCase
    {
        const char* what;
        SVoiceSignal input;
        double dirtierAtElevenPoints; // how much higher THD is at 11 than at 0 in a model that is not clean
    } cases[] = {
        {"440 Hz tone", Tone440(), 5.0},
        {"plucked string", PluckedString(), 2.0},
    };
    auto chain = MakeVoiceChain();
    for (int model = 0; model < CGritboxCore::kModelCount; ++model)
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(CGritboxCore::GetModelName(model)) + ", " + c.what);
            const std::vector<SDriveStep> steps = MeasureDriveTravel(*chain, model, c.input);
            ASSERT_EQ(DriveSteps().size(), steps.size());
            double lowest = steps.front().leveldB;
            double highest = lowest;
            for (std::size_t i = 0; i < steps.size(); ++i)
            {
                SCOPED_TRACE("Drive " + std::to_string(steps[i].drive));
                EXPECT_GT(steps[i].leveldB, -40.0) << "the model is silent";
                if (i > 0)
                {
                    EXPECT_GE(steps[i].thdPercent, steps[i - 1].thdPercent - kThdDipPoints);
                }
                lowest = std::min(lowest, steps[i].leveldB);
                highest = std::max(highest, steps[i].leveldB);
                if (IsClean(model) && steps[i].drive < 5.0)
                {
                    // Clean: a tone keeps its shape, a string keeps its own overtones.
                    if (&c == &cases[0])
                    {
                        EXPECT_LT(steps[i].thdPercent, kCleanThdPercent);
                    }
                    else
                    {
                        EXPECT_NEAR(steps[i].thdPercent, steps.front().thdPercent, kThdDipPoints);
                    }
                }
            }
            EXPECT_LE(highest - lowest, kLevelSpandB);
            if (!IsClean(model))
            {
                EXPECT_GT(steps.back().thdPercent, steps.front().thdPercent + c.dirtierAtElevenPoints);
            }
        }
}

TEST_F(GritboxVoicesTest, ToneControlsMoveTheirBandsInEveryModel)
{
    const struct SCase
    {
        const char* what;
        int control;
        double low, high;
        double frequency;
        double atLeastdB; // how far the high setting lifts the band above the low one
    } cases[] = {
        {"Bass", CGritbox::kBass, -20.0, 20.0, 100.0, 10.0},
        {"Mid", CGritbox::kMid, -20.0, 20.0, 800.0, 10.0},
        {"Treble", CGritbox::kTreble, -20.0, 20.0, 3200.0, 10.0},
        {"Tone", CGritbox::kTone, 0.0, 100.0, 6400.0, 6.0},
    };
    auto chain = MakeVoiceChain();
    for (int model = 0; model < CGritboxCore::kModelCount; ++model)
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(CGritboxCore::GetModelName(model)) + ", " + c.what);
            SetControls(*chain, {{CGritbox::kModel, model}, {c.control, c.low}});
            const double low = ProbeGaindB(*chain, c.frequency);
            SetControls(*chain, {{CGritbox::kModel, model}, {c.control, c.high}});
            const double high = ProbeGaindB(*chain, c.frequency);
            EXPECT_GT(high - low, c.atLeastdB);
        }
}

} // namespace
