// The amplifier stage: the seven embedded voices (their exact documents and
// what they load into the plug-ins), model switching with a cross-fade, the
// controls reaching all seven models, the Tone travel, Clone, and the two
// init adapters the amplifier chain gives its stages.

#include "tests/dsp/FilterTestRig.h"
#include "tests/plugin/TempUserFolders.h"

#include "datamodel/processing/ProcessInfo.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "products/gritbox/FraymaxPlugin.h"
#include "products/gritbox/GritboxCore.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Tests;
using Orvel::PluginsFilters::CGritboxCore;
using Orvel::PluginsFilters::CInputIOAudioInitConfig;
using Orvel::PluginsFilters::COutputIOAudioInitConfig;
using Orvel::PluginsFilters::GetGritboxModelPreset;
using Orvel::Audio::DSP::CProcessingSettings;

constexpr double kRate = 48000.0;
constexpr int kBlock = 128;

// Plug-in parameter numbers ("Bypass" is 0).
enum
{
    // These numbers double as attribute suffixes in the preset documents: kDrive = 60 is read from
    // "p60". The same number indexes the plug-in's parameter list, so a renumbered parameter has
    // to change here and in the preset text together.
    kSideChain = 2,
    kGateThreshold = 3,
    kGateAttack = 5,
    kBitDepth = 58,
    kDrive = 60,
    kPostHCFrequency = 81,
    kOutGain = 87,
    kDriveRange = 93,
    kEQControl = 106,
    kBass = 107,
    kMid = 108,
    kTreble = 109,
    // One more than the highest index, kTreble = 109. ExpectModelsHoldTheirPresets asserts this
    // count before it indexes the list.
    kPluginParamCount = 110
};

struct SModel
{
    const char* name;
    int count; // declared in "inputParams"
    // Can be smaller than count - 1. The last four rows declare 110 values but stop at p106, so
    // p107 to p109, the tone-stack controls, are absent from the text.
    int last;  // the last value given
    // Kept as text because the comparison is on characters, not on the number: "2.5" would not
    // match "2.50".
    const char* drive;
    const char* eqControl; // null: not in the text
    const char* highCut;   // null: the voice's own choice
};

// The row number is the model number and the slot number, so the order must stay that of
// GetGritboxModelPreset and of the name list in GetModelNames.
const SModel kModels[CGritboxCore::kModelCount] = {
    {"Classic Clean LGCY", 89, 88, "0", nullptr, "2862.0476459488427281"},
    {"Classic Drive LGCY", 89, 88, "0", nullptr, nullptr},
    {"Modern Drive LGCY", 89, 88, "0", nullptr, nullptr},
    {"Classic Clean", 110, 106, "2.5", "1", nullptr},
    {"Classic Drive", 110, 106, "7", "2", nullptr},
    {"Modern Drive", 110, 106, "11", "2", nullptr},
    {"Classic Bass", 110, 106, "3", "1", "4748.1857304151853896"},
};

TEST(GritboxPresets, EachIsACompletePresetDocumentWithTheTellingValues)
{
    // Both ends of the index range are probed just outside: -1 and 7 give null, while 0 to 6 must
    // give a document.
    EXPECT_EQ(nullptr, GetGritboxModelPreset(-1));
    EXPECT_EQ(nullptr, GetGritboxModelPreset(CGritboxCore::kModelCount));
    for (int model = 0; model < CGritboxCore::kModelCount; ++model)
    {
        SCOPED_TRACE(kModels[model].name);
        const char* text = GetGritboxModelPreset(model);
        ASSERT_NE(nullptr, text);
        const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
        // Compares just the length of the declaration, which proves the text starts with it at the
        // first character, with no blank or byte order mark before it.
        EXPECT_EQ(0, std::strncmp(text, declaration.c_str(), declaration.size()));

        tinyxml2::XMLDocument document;
        // The document owns its elements and attributes, so the pointers taken below hold only
        // while it lives, which is one pass of the loop.
        ASSERT_EQ(tinyxml2::XML_SUCCESS, document.Parse(text));
        const tinyxml2::XMLElement* root = document.RootElement();
        ASSERT_NE(nullptr, root);
        EXPECT_STREQ("Preset", root->Name());
        std::vector<std::string> rootAttributes;
        // Collecting the attributes into a list checks their order and number along with their
        // values; one extra attribute would fail the comparison.
        for (const tinyxml2::XMLAttribute* a = root->FirstAttribute(); a != nullptr; a = a->Next())
            rootAttributes.push_back(std::string(a->Name()) + "=" + a->Value());
        EXPECT_EQ((std::vector<std::string>{"version=4", "MIDIInputDefault=1", "MIDIOutputDefault=1"}),
                  rootAttributes);

        const tinyxml2::XMLElement* params = root->FirstChildElement();
        ASSERT_NE(nullptr, params);
        EXPECT_STREQ("inputParams", params->Name());
        const tinyxml2::XMLElement* modelElement = params->NextSiblingElement();
        ASSERT_NE(nullptr, modelElement);
        EXPECT_STREQ("model", modelElement->Name());
        // "model" must be an empty element without attributes, and the last child of the root.
        EXPECT_EQ(nullptr, modelElement->FirstChild());
        EXPECT_EQ(nullptr, modelElement->FirstAttribute());
        EXPECT_EQ(nullptr, modelElement->NextSiblingElement());

        // "count", then p0, p1, ... in order, each a decimal number of at most 20 digits.
        const tinyxml2::XMLAttribute* a = params->FirstAttribute();
        ASSERT_NE(nullptr, a);
        EXPECT_STREQ("count", a->Name());
        EXPECT_EQ(kModels[model].count, a->IntValue());
        // Counts the p attributes while it checks their names, so a gap or a swap shows up as a
        // wrong name and a short list as a wrong total at the end.
        int index = 0;
        for (a = a->Next(); a != nullptr; a = a->Next(), ++index)
        {
            EXPECT_EQ("p" + std::to_string(index), a->Name());
            const std::string value = a->Value();
            // The permitted characters leave out "e" and "+", so a value written as 1e-5 fails.
            EXPECT_EQ(std::string::npos, value.find_first_not_of("-.0123456789")) << a->Name();
            // Sign and decimal point do not count as digits: -64.126984126984126533 has 2 + 18 =
            // 20 and just passes.
            int digits = 0;
            for (char c : value)
                digits += c >= '0' && c <= '9';
            EXPECT_LE(digits, 20) << a->Name();
        }
        // Numbering starts at p0, so a last value of 88 means 89 attributes.
        EXPECT_EQ(kModels[model].last + 1, index);

        // Yields null when the attribute is absent. The checks below use that both ways:
        // EXPECT_STREQ against a text fails on null, and EXPECT_EQ with nullptr proves a value was
        // left out.
        auto value = [&](int p) { return params->Attribute(("p" + std::to_string(p)).c_str()); };
        EXPECT_STREQ("0", value(0));
        EXPECT_STREQ("3", value(kSideChain)) << "\"Preamp\"";
        EXPECT_STREQ("10", value(kGateAttack));
        EXPECT_STREQ("32", value(kBitDepth)) << "quantisation off";
        EXPECT_STREQ(kModels[model].drive, value(kDrive));
        EXPECT_STREQ("0", value(kOutGain));
        // This is kGateThreshold. A missing attribute would read as 0, which the upper bound of
        // -59 rejects, so no separate presence check is needed.
        const double threshold = params->DoubleAttribute("p3");
        EXPECT_GE(threshold, -64.126984126984126533);
        EXPECT_LE(threshold, -59.0);
        if (kModels[model].eqControl != nullptr)
        {
            EXPECT_STREQ(kModels[model].eqControl, value(kEQControl));
        }
        else
        {
            EXPECT_EQ(nullptr, value(kEQControl));
        }
        // A null entry skips the check, so for those voices the high-cut value is left open here.
        if (kModels[model].highCut != nullptr)
        {
            EXPECT_STREQ(kModels[model].highCut, value(kPostHCFrequency));
        }
        for (int p : {kBass, kMid, kTreble})
            EXPECT_EQ(nullptr, value(p)) << "the tone-stack controls are never set by a voice";
    }
}

// The test framework builds a new fixture object for each test, so the input record below starts
// empty every time and nothing carries over between tests.
class GritboxCoreTest : public Orvel::Tests::TempUserFolders
{
protected:
    static double PluginParam(const CGritboxCore& core, int model, int param)
    {
        // Reads what the plug-in itself holds, not what the stage was told, so it also works for
        // models that are not running.
        return core.GetSlotPlugin(model)->GetAudioProcessor()->GetConstParams().GetAt(param).GetValue();
    }

    // The position of a plug-in parameter's value on its own travel.
    static double PluginPosition(const CGritboxCore& core, int model, int param)
    {
        const auto& object = core.GetSlotPlugin(model)->GetAudioProcessor()->GetConstParams().GetAt(param);
        // Uses the parameter's own mapper, so the result is independent of the unit: a frequency
        // on a logarithmic travel and a gain on a linear one both come back as a position.
        return object.GetInfo().GetPositionMapper().ValueToPosition(object.GetValue());
    }

    // The host's record of the stage's inputs: every value current, the given ones marked changed.
    void Set(CGritboxCore& core, std::initializer_list<std::pair<int, double>> values)
    {
        // Filled from the stage on the first call only. Later calls keep the values set before, so
        // a model chosen once stays in the record while other controls change.
        if (inputs.GetParamsValues().GetCount() == 0)
            inputs.InitFromFilter(core);
        // Without this, flags from the previous call would remain and the stage would be sent old
        // controls again, which would spoil the test that only changed controls are sent.
        inputs.ClearChangedFlags();
        for (const auto& [index, value] : values)
        {
            inputs.GetParamsValues().SetAt(index, value);
            // Writing the value alone is not enough: the flag is what marks this control as
            // changed for the update below.
            inputs.GetChanged(kInputParams).GetAt(index).SetDirty();
        }
        core.UpdateInputs(inputs);
    }

    // Shared by the Set calls of one test. It is filled from the first stage passed to Set, so a
    // test should drive a single stage through it.
    CFilterProperties inputs;
};

TEST_F(GritboxCoreTest, DescribesItselfAndItsSevenControls)
{
    CGritboxCore core;
    EXPECT_STREQ("Zentrik", core.GetProductInfo().GetManufacturer());
    EXPECT_STREQ("Gritbox", core.GetProductInfo().GetName());
    EXPECT_STREQ("1.0", core.GetProductInfo().GetVersion());
    EXPECT_EQ(13, core.GetProductInfo().GetCategory());
    EXPECT_STREQ(Orvel::PluginsFilters::kFraymaxPluginId, core.GetPluginId().c_str());
    EXPECT_EQ(CGritboxCore::kModelCount, core.GetSlotCount());
    EXPECT_EQ(CGritboxCore::kModelCount, core.GetChildCount());

    const IProcessInfo& info = core.GetProcessInfo();
    EXPECT_EQ(2, info.GetInputs().GetCount());
    EXPECT_EQ(2, info.GetOutputs().GetCount());
    ASSERT_EQ(2, info.GetAlternativeConfigurations().GetCount());
    // Configuration i has i + 1 channels on both sides: mono first, then stereo.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(i + 1, info.GetAlternativeConfigurations().GetAt(i).GetInputs().GetCount());
        EXPECT_EQ(i + 1, info.GetAlternativeConfigurations().GetAt(i).GetOutputs().GetCount());
    }

    struct SRow
    {
        const char* name;
        int type;
        double min, max, defaultValue;
        const char* unit;
        double sample;
        const char* text;
        // The plug-in parameter the control writes to. "Model" has -1, as it picks the running
        // slot and has no counterpart inside a plug-in.
        int target;
        // True where the control sets a position on the target's travel in place of a plain value.
        // "Tone" is the one such row: its percentage cannot be used directly as a frequency.
        bool position;
    };
    // clang-format off
    const SRow rows[] = {
        {"Model", 1, 0, 6, 0, "", 5, "Modern Drive", -1, false},
        {"Drive", 2, 0, 11, 0, "", 7.26, "7.3", kDrive, false},
        {"Bass", 2, -20, 20, 0, "dB", 3, "+3.0", kBass, false},
        {"Mid", 2, -20, 20, 0, "dB", -4.5, "-4.5", kMid, false},
        {"Treble", 2, -20, 20, 0, "dB", 0, "+0.0", kTreble, false},
        {"Tone", 2, 0, 100, 50, "%", 37.4, "37", kPostHCFrequency, true},
        {"Volume", 2, -20, 20, 0, "dB", 12, "+12.0", kOutGain, false},
    };
    // clang-format on
    ASSERT_EQ(static_cast<int>(std::size(rows)), core.GetInputParams().GetCount());
    // The parameter map runs parallel to the input parameters, entry j describing control j. Both
    // sizes are asserted first because the loop indexes both with the same j.
    ASSERT_EQ(std::size(rows), core.GetParamMap().size());
    for (int j = 0; j < core.GetInputParams().GetCount(); ++j)
    {
        const SRow& row = rows[j];
        const auto& param = core.GetInputParams().GetAt(j);
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.name, param.GetName());
        EXPECT_EQ(row.type, param.GetType());
        EXPECT_EQ(row.min, param.GetMin());
        EXPECT_EQ(row.max, param.GetMax());
        EXPECT_EQ(row.defaultValue, param.GetDefault());
        EXPECT_STREQ(row.unit, param.GetUnit());
        char* text = nullptr;
        // The converter allocates the text and the caller frees it with delete[]. The samples pin
        // down the rounding: 7.26 shows as "7.3", 37.4 as "37", and a gain of 0 keeps its sign as
        // "+0.0".
        param.GetValueToText().ValueToText(row.sample, &text);
        ASSERT_NE(nullptr, text);
        EXPECT_STREQ(row.text, text);
        delete[] text;
        EXPECT_EQ(row.target, core.GetParamMap()[static_cast<std::size_t>(j)].target);
        EXPECT_EQ(row.position, core.GetParamMap()[static_cast<std::size_t>(j)].usePosition);
    }
    EXPECT_STREQ("Classic Clean LGCY;Classic Drive LGCY;Modern Drive LGCY;Classic Clean;Classic Drive;"
                 "Modern Drive;Classic Bass",
                 CGritboxCore::GetModelNames());
}

// Every value a voice gives is what its plug-in holds after construction; what
// it leaves out holds the plug-in's default.
void ExpectModelsHoldTheirPresets(const CGritboxCore& core)
{
    for (int model = 0; model < CGritboxCore::kModelCount; ++model)
    {
        SCOPED_TRACE(kModels[model].name);
        ASSERT_NE(nullptr, core.GetSlotPlugin(model));
        const auto& params = core.GetSlotPlugin(model)->GetAudioProcessor()->GetConstParams();
        // Has to stop the test on a mismatch, since the loop below indexes parameters up to 109.
        ASSERT_EQ(kPluginParamCount, params.GetCount());
        tinyxml2::XMLDocument document;
        ASSERT_EQ(tinyxml2::XML_SUCCESS, document.Parse(GetGritboxModelPreset(model)));
        const tinyxml2::XMLElement* values = document.RootElement()->FirstChildElement("inputParams");
        for (int p = 0; p < kPluginParamCount; ++p)
        {
            // Splits at the last value given. For a voice ending at 88, p88 comes from the
            // document and parameter 89 from the default; for one ending at 106, only 107 to 109
            // use defaults. Reading an absent attribute would give 0 and hide a different default.
            const double expected = p <= kModels[model].last
                                        ? values->DoubleAttribute(("p" + std::to_string(p)).c_str())
                                        : params.GetAt(p).GetInfo().GetDefault();
            EXPECT_DOUBLE_EQ(expected, params.GetAt(p).GetValue()) << params.GetAt(p).GetInfo().GetName();
        }
    }
}

TEST_F(GritboxCoreTest, SevenModelsLoadTheirVoicesAndModelZeroRunsAlone)
{
    CGritboxCore core;
    ExpectModelsHoldTheirPresets(core);
    // The legacy voices leave the later parameters at their defaults.
    for (int model = 0; model < 3; ++model)
    {
        EXPECT_EQ(2.0, PluginParam(core, model, kEQControl));
        EXPECT_EQ(100.0, PluginParam(core, model, kDriveRange));
    }
    EXPECT_EQ(0, core.GetSelectedSlot());
    // Compares two truth values: child 0 must be running and the others bypassed, straight after
    // construction and before any initialisation or input.
    for (int child = 0; child < core.GetChildCount(); ++child)
        EXPECT_EQ(child == 0, !core.GetChildBypassManager(child)->IsBypassed()) << child;
}

// Renders n blocks of a 220 Hz sine through the stage (stereo).
std::vector<std::vector<float>> RenderSine(CGritboxCore& core, int blocks, double amplitude = 0.5)
{
    // Both channels get the same sine, and the length is a whole number of blocks: 20 blocks are
    // 2560 samples, about 53 ms at 48 kHz.
    return Render(
        core,
        {Sine(220.0, kRate, blocks * kBlock, amplitude), Sine(220.0, kRate, blocks * kBlock, amplitude)}, 2,
        kBlock);
}

TEST_F(GritboxCoreTest, ModelSwitchesCrossFadeAndTakeTheValueTruncated)
{
    CGritboxCore core;
    InitFilter(core, kRate, 2, 2, kBlock);
    Set(core, {{CGritboxCore::kModel, 0.0}});
    // Lets model 0 run before the first switch, so that there is a sounding model to fade out.
    RenderSine(core, 20);

    struct SCase
    {
        // The order of the values matters, as each one must lead to a different model than the one
        // before: 0 to 3, 5, 0, 6, 2. Placed first, 0.99 would select model 0 again and no fade
        // would start.
        double model;
        int selected;
    } const cases[] = {{3.0, 3}, {5.9, 5}, {0.99, 0}, {6.0, 6}, {2.5, 2}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.model);
        Set(core, {{CGritboxCore::kModel, c.model}});
        // The selection changes inside the input update itself, before any audio is processed; the
        // fade follows in the blocks after it.
        EXPECT_EQ(c.selected, core.GetSelectedSlot());
        // One block is 128 samples, about 2.7 ms, which must be shorter than the fade. The further
        // 20 blocks bring the total to 56 ms, by which time the fade must be over.
        RenderSine(core, 1);
        EXPECT_TRUE(core.IsTransitionActive()) << "the old model fades out, the new one in";
        RenderSine(core, 20);
        EXPECT_FALSE(core.IsTransitionActive());
        for (int child = 0; child < core.GetChildCount(); ++child)
            EXPECT_EQ(child == c.selected, core.IsChildEnabled(child)) << child;
    }

    // Any input update selects from "Model", whichever control changed.
    Set(core, {{CGritboxCore::kDrive, 4.0}});
    // The record still holds 2.5 for "Model", which truncates to 2 again, so a change of "Drive"
    // leaves the selection alone.
    EXPECT_EQ(2, core.GetSelectedSlot());
}

TEST_F(GritboxCoreTest, ControlsReachAllSevenModels)
{
    CGritboxCore core;
    InitFilter(core, kRate, 2, 2, kBlock);
    // Model 3 runs from here on, so the loop below also proves that the six models not selected
    // receive the controls.
    Set(core, {{CGritboxCore::kModel, 3.0}});
    struct SCase
    {
        int control;
        double value;
        int target;
    } const cases[] = {
        {CGritboxCore::kDrive, 6.5, kDrive},     {CGritboxCore::kBass, -7.0, kBass},
        {CGritboxCore::kMid, 4.5, kMid},         {CGritboxCore::kTreble, 11.0, kTreble},
        {CGritboxCore::kVolume, -9.0, kOutGain},
    };
    for (const SCase& c : cases)
    {
        // Marks a single control. The value arrives unscaled in its target, for instance -7 on
        // "Bass" as -7 in parameter 107 of every model.
        Set(core, {{c.control, c.value}});
        for (int model = 0; model < CGritboxCore::kModelCount; ++model)
            EXPECT_EQ(c.value, PluginParam(core, model, c.target)) << c.control << " model " << model;
    }

    // A later switch keeps the drive: the new model already has it.
    Set(core, {{CGritboxCore::kModel, 5.0}});
    EXPECT_EQ(6.5, PluginParam(core, 5, kDrive));
    // Only changed controls are sent: a preset value set inside a model stays.
    core.GetSlotPlugin(1)->GetAudioProcessor()->SetParamValue(kOutGain, 3.0);
    // The record holds -9 for "Volume" from the loop above, but unmarked. Were unmarked controls
    // sent as well, the 3.0 in model 1 would turn back into -9.
    Set(core, {{CGritboxCore::kDrive, 1.0}});
    EXPECT_EQ(3.0, PluginParam(core, 1, kOutGain));
}

TEST_F(GritboxCoreTest, BassMidAndTrebleMoveTheEqualiserTheRunningModelLinks)
{
    // Plug-in numbers of the gains the tone stack drives.
    enum
    {
        kPreLSGain = 16,
        kPreP2Gain = 22,
        kPreHSGain = 27,
        kPostLSGain = 69,
        kPostP2Gain = 75,
        kPostHSGain = 80
    };
    CGritboxCore core;
    InitFilter(core, kRate, 2, 2, kBlock);
    struct SCase
    {
        int model;
        // In the order bass, mid, treble, matching the three gain checks at the end of the loop.
        int gains[3];
    } const cases[] = {
        {3, {kPreLSGain, kPreP2Gain, kPreHSGain}},    // "EQ Control" 1: "Pre EQ"
        {6, {kPreLSGain, kPreP2Gain, kPreHSGain}},    // 1
        {4, {kPostLSGain, kPostP2Gain, kPostHSGain}}, // 2: "Post EQ"
        {0, {kPostLSGain, kPostP2Gain, kPostHSGain}}, // left at the default 2
    };
    // Raised by 1 before each use, so the cases run with 3, 4, 5 and 6. A gain left over from an
    // earlier case therefore cannot pass for the current one.
    double bass = 2.0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(kModels[c.model].name);
        bass += 1.0;
        // Model and tone controls go in one update. With bass at 3, mid is -3 and treble 6, three
        // different numbers, so crossed links would be noticed; the largest, 12, is still within
        // the range of 20.
        Set(core, {{CGritboxCore::kModel, static_cast<double>(c.model)},
                   {CGritboxCore::kBass, bass},
                   {CGritboxCore::kMid, -bass},
                   {CGritboxCore::kTreble, 2.0 * bass}});
        // The gains are read after the selected model has processed 1024 samples. They belong to
        // the plug-in's equaliser and are not targets in the stage's own parameter map.
        RenderSine(core, 8);
        EXPECT_EQ(bass, PluginParam(core, c.model, c.gains[0]));
        EXPECT_EQ(-bass, PluginParam(core, c.model, c.gains[1]));
        EXPECT_EQ(2.0 * bass, PluginParam(core, c.model, c.gains[2]));
    }
}

TEST_F(GritboxCoreTest, ToneMovesThePostHighCutBetweenSixtyAndNinetyPercentOfItsTravel)
{
    CGritboxCore core;
    InitFilter(core, kRate, 2, 2, kBlock);
    struct SCase
    {
        double tone;
        // The expected position is 0.6 + 0.3 x tone / 100, so 50 gives 0.75 and 25 gives 0.675.
        // The case with 25 must stay last, because the frequency check after the loop relies on
        // it.
        double position;
    } const cases[] = {{0.0, 0.6}, {50.0, 0.75}, {100.0, 0.9}, {25.0, 0.675}};
    for (const SCase& c : cases)
    {
        Set(core, {{CGritboxCore::kModel, 0.0}, {CGritboxCore::kTone, c.tone}});
        for (int model = 0; model < CGritboxCore::kModelCount; ++model)
            EXPECT_NEAR(c.position, PluginPosition(core, model, kPostHCFrequency), 1e-9)
                << "tone " << c.tone << " model " << model;
    }
    // Logarithmic travel over 20 Hz to 22 kHz: "Tone" 25 % (67.5 %) is 20 x 1100^0.675 Hz.
    EXPECT_NEAR(20.0 * std::pow(1100.0, 0.675), PluginParam(core, 6, kPostHCFrequency), 1e-6);
}

TEST_F(GritboxCoreTest, CloneHoldsFreshModelsAtTheirPresets)
{
    CGritboxCore core;
    InitFilter(core, kRate, 2, 2, kBlock);
    // Three controls leave their defaults first, so a clone that copied the current state would be
    // caught by the checks below.
    Set(core, {{CGritboxCore::kModel, 4.0}, {CGritboxCore::kDrive, 9.0}, {CGritboxCore::kVolume, 5.0}});
    // Clone hands over a new object that the caller owns.
    std::unique_ptr<IFilter> clone(core.Clone());
    auto* copy = dynamic_cast<CGritboxCore*>(clone.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("Gritbox", copy->GetProductInfo().GetName());
    EXPECT_EQ(CGritboxCore::kParamCount, copy->GetInputParams().GetCount());
    EXPECT_EQ(core.GetParamMap().size(), copy->GetParamMap().size());
    // The source has model 4 selected, but the clone starts at 0.
    EXPECT_EQ(0, copy->GetSelectedSlot());
    for (int model = 0; model < CGritboxCore::kModelCount; ++model)
        EXPECT_NE(core.GetSlotPlugin(model), copy->GetSlotPlugin(model));
    ExpectModelsHoldTheirPresets(*copy);

    // And it runs on its own.
    InitFilter(*copy, kRate, 2, 2, kBlock);
    const auto out =
        Render(*copy, {Sine(220.0, kRate, 8 * kBlock), Sine(220.0, kRate, 8 * kBlock)}, 2, kBlock);
    // Measures from sample 512 of 1024, leaving out the start-up, and asks for a clear signal
    // above 0.01.
    EXPECT_GT(Rms(out[0], 4 * kBlock), 0.01);
}

TEST_F(GritboxCoreTest, MonoStageRunsWithOneChannel)
{
    CGritboxCore core;
    InitFilter(core, kRate, 1, 1, kBlock);
    Set(core, {{CGritboxCore::kModel, 1.0}});
    // 40 blocks are 5120 samples. The level below is taken over the second half, after the switch
    // to model 1 has faded.
    const auto out = Render(core, {Sine(220.0, kRate, 40 * kBlock)}, 1, kBlock);
    ASSERT_EQ(1u, out.size());
    // A fatal check, so one bad sample ends the test and does not report thousands of failures.
    for (float v : out[0])
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(Rms(out[0], 20 * kBlock), 0.01);
}

// Level in dB of each harmonic of `fundamental` up to 8 kHz, Hann-windowed.
std::vector<double> HarmonicLevels(const std::vector<float>& signal, std::size_t from, double fundamental)
{
    const std::size_t n = signal.size() - from;
    std::vector<double> levels;
    // With a fundamental of 110 Hz this visits 72 harmonics, the last at 7920 Hz. Level lists can
    // be compared item by item only if they were made with the same fundamental.
    for (double f = fundamental; f < 8000.0; f += fundamental)
    {
        double re = 0.0;
        double im = 0.0;
        for (std::size_t k = 0; k < n; ++k)
        {
            const double window = 0.5 - 0.5 * std::cos(6.283185307179586 * k / n);
            // The phase counts from the start of the measured part, not of the signal. That shifts
            // re and im but not their length, which is all that is used.
            const double phase = 6.283185307179586 * f * k / kRate;
            re += window * signal[from + k] * std::cos(phase);
            im += window * signal[from + k] * std::sin(phase);
        }
        // A sine of amplitude A sums to A x n / 4 here, half from the correlation and half from
        // the window's mean, so 4 / n restores A. The floor of 1e-7 puts silence at -140 dB and
        // avoids the logarithm of 0.
        levels.push_back(20.0 * std::log10(std::max(std::hypot(re, im) * 4.0 / n, 1e-7)));
    }
    return levels;
}

TEST_F(GritboxCoreTest, EveryModelIsADistinctVoice)
{
    CGritboxCore core;
    InitFilter(core, kRate, 2, 2, kBlock);
    constexpr double kFundamental = 110.0;
    // 150 blocks are 19200 samples. Half of that, 9600, holds exactly 22 periods of 110 Hz, so the
    // harmonics fall on whole cycles of the measured part.
    constexpr int kBlocks = 150;
    std::vector<float> note(kBlocks * kBlock);
    // A fundamental plus its third harmonic at half the strength gives a nonlinear stage two tones
    // to mix; the sum stays below 0.6.
    for (std::size_t k = 0; k < note.size(); ++k)
        note[k] = static_cast<float>(0.4 * std::sin(6.283185307179586 * kFundamental * k / kRate) +
                                     0.2 * std::sin(6.283185307179586 * 3 * kFundamental * k / kRate));
    std::vector<std::vector<double>> voices;
    for (int model = 0; model < CGritboxCore::kModelCount; ++model)
    {
        Set(core, {{CGritboxCore::kModel, static_cast<double>(model)}});
        const auto out = Render(core, {note, note}, 2, kBlock);
        for (float v : out[0])
            ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 4.0f) << model;
        // Uses the second half only. The models take turns in one stage, so the first half still
        // contains the fade from the previous voice.
        voices.push_back(HarmonicLevels(out[0], out[0].size() / 2, kFundamental));
    }
    // RMS distance of the harmonic levels, in dB: each pair differs audibly.
    constexpr double kMinDistancedB = 3.0;
    // Starting b at a + 1 visits each pair once: 21 pairs for seven models.
    for (int a = 0; a < CGritboxCore::kModelCount; ++a)
        for (int b = a + 1; b < CGritboxCore::kModelCount; ++b)
        {
            double sum = 0.0;
            for (std::size_t h = 0; h < voices[a].size(); ++h)
                sum += (voices[a][h] - voices[b][h]) * (voices[a][h] - voices[b][h]);
            // Two voices that differ by the same 3 dB at every harmonic would give exactly 3 and
            // fail, as the distance must be greater.
            const double distance = std::sqrt(sum / voices[a].size());
            EXPECT_GT(distance, kMinDistancedB) << kModels[a].name << " / " << kModels[b].name;
        }
}

TEST(GritboxInitAdapters, RunAStageWithTheChainsInputOrOutputCountCappedByItsMainConfiguration)
{
    CInputIOAudioInitConfig input;
    COutputIOAudioInitConfig output;
    const CProcessInfo stereo(2, 2);
    // One input but two outputs, which shows that each side is capped by its own count.
    const CProcessInfo monoIn(1, 2);
    struct SCase
    {
        const char* what;
        const IProcessInfo* stage;
        int chainIn, chainOut;
        // Expected input and output counts. The input adapter uses the chain's input count for
        // both sides, each capped by the stage: a chain of 2 on a stage with 1 in and 2 out gives
        // 1 and 2.
        int inputAdapter[2];
        // The output adapter does the same with the chain's output count: for 1 in and 2 out on a
        // stereo stage it gives 2 and 2, where the input adapter gives 1 and 1.
        int outputAdapter[2];
    } const cases[] = {
        {"Mono", &stereo, 1, 1, {1, 1}, {1, 1}},
        {"Stereo", &stereo, 2, 2, {2, 2}, {2, 2}},
        {"Mono > Stereo", &stereo, 1, 2, {1, 1}, {2, 2}},
        {"a stage taking one input", &monoIn, 2, 2, {1, 2}, {1, 2}},
        {"more channels than the stage", &stereo, 4, 6, {2, 2}, {2, 2}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CProcessingSettings requested;
        requested.sampleRate = 44100.0;
        requested.maxBlockSize = 256;
        requested.inputChannels = c.chainIn;
        requested.outputChannels = c.chainOut;
        // Any recognisable number will do; it must come through the adapter unchanged, like the
        // sample rate and the block size.
        requested.adapterValue1 = 7;
        CProcessingSettings result;
        const CProcessingSettings& a = input.AdaptSettings(result, *c.stage, requested);
        // The returned reference is the caller's own result object, so it stays valid as long as
        // that object does.
        EXPECT_EQ(&result, &a);
        EXPECT_EQ(c.inputAdapter[0], a.inputChannels);
        EXPECT_EQ(c.inputAdapter[1], a.outputChannels);
        EXPECT_EQ(44100.0, a.sampleRate);
        EXPECT_EQ(256, a.maxBlockSize);
        EXPECT_EQ(7, a.adapterValue1);
        CProcessingSettings other;
        const CProcessingSettings& b = output.AdaptSettings(other, *c.stage, requested);
        EXPECT_EQ(c.outputAdapter[0], b.inputChannels);
        EXPECT_EQ(c.outputAdapter[1], b.outputChannels);
        EXPECT_EQ(256, b.maxBlockSize);
    }
    // Two calls must return the same address: the accessor hands out one shared instance.
    EXPECT_EQ(&Orvel::PluginsFilters::GetInputIOAudioInitConfig(),
              &Orvel::PluginsFilters::GetInputIOAudioInitConfig());
}

} // namespace
