// "PCProject" and "PCSynthesize" over a preset map of four presets of three
// parameters, in a loaded model section.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actions/PCADataPropertyValue.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using Lines = std::vector<std::string>;
namespace Obj = DataModel::Objects;

// Positions of a, b, c per preset; c stays within 1e-10 of its default position 0.3.
const double kPresets[4][3] = {
    {0.1, 0.2, 0.3 + 5e-11}, {0.9, 0.3, 0.3 - 5e-11}, {0.5, 0.9, 0.3 + 5e-11}, {0.2, 0.7, 0.3 - 5e-11}};

// The map knows three variables, while the synthesis lists a fourth target, "extra", to show what
// happens beyond them. "closest" starts at -1, so index 0 can be told from none.
struct CMapModel : CModelSectionHost
{
    explicit CMapModel(const std::string& synthesizeAttributes = "")
    {
        loaded = LoadUsing("project;synth",
                           "<PROPERTY id='map'/>"
                           "<PARAM id='a' max='10'/><PARAM id='b' max='10'/><PARAM id='c' max='10' default='3'/>"
                           "<PARAM id='extra' max='10' default='7'/>"
                           "<PARAM id='x' max='1'/><PARAM id='y' max='1'/><PARAM id='closest' min='-1' max='100'/>"
                           "<ACTION type='PCProject' id='project' property_id='map' x_param_id='x' y_param_id='y' "
                           "param_ids='a;b;c'/>"
                           "<ACTION type='PCSynthesize' id='synth' property_id='map' x_param_id='x' y_param_id='y' "
                           "param_ids='a;b;c;extra' closest_item_param_id='closest' " +
                               synthesizeAttributes + "/>");
        CPCADataPropertyValue value;
        // The number of variables is set first, as each preset is handed over as a bare array of
        // three.
        value.GetModel().SetVariablesCount(3);
        for (const auto& preset : kPresets)
            value.GetModel().AddObservation(preset);
        // Rebuilt after the last preset and before the value goes into the property, so the
        // actions find a finished map.
        value.Rebuild();
        // The property may be missing if loading failed; the constructor then ends quietly and the
        // test stops at its check of loaded.
        if (auto* property = Get<Obj::ICaptureCustomProperty>("map"))
            property->SetValue(value);
    }
    Obj::ICaptureParam& Param(const char* id) { return *Get<Obj::ICaptureParam>(id); }
    void Run(const char* id) { Get<Obj::IConstAction>(id)->Execute(); }
    // Sets a, b, c to preset i's values.
    void SetPreset(int preset)
    {
        const char* ids[] = {"a", "b", "c"};
        // Positions of 0 to 1 become values of 0 to 10: preset 2 sets a to 5 and b to 9.
        for (int index = 0; index < 3; ++index)
            Param(ids[index]).SetValue(kPresets[preset][index] * 10.0);
    }
    bool loaded = false;
};

// Projects preset 2 to a point on the map, then synthesizes from that point and expects the preset
// back.
TEST(PCMapActions, ProjectionAndSynthesisMeetAtAPresetAndSnapToTheDefault)
{
    CMapModel model;
    ASSERT_TRUE(model.loaded) << ::testing::PrintToString(model.Problems());
    model.SetPreset(2);
    model.Run("project");
    const double x = model.Param("x").GetValue();
    const double y = model.Param("y").GetValue();
    EXPECT_GE(x, 0.0);
    EXPECT_LE(x, 1.0);
    // Moves a and b away to 1 and 2, and "extra" off its default, so the values checked below must
    // come from the synthesis and not be left over.
    model.SetPreset(0);
    model.Param("extra").SetValue(1.0);
    model.Run("synth");
    EXPECT_NEAR(model.Param("a").GetValue(), 5.0, 1e-6);
    EXPECT_NEAR(model.Param("b").GetValue(), 9.0, 1e-6);
    EXPECT_EQ(model.Param("c").GetValue(), 3.0) << "within 1e-10 of the default position: exactly the default";
    EXPECT_EQ(model.Param("extra").GetValue(), 7.0) << "beyond the map's variables: back to its default";
    // Presets are numbered from 0, so 2 is the one that was projected.
    EXPECT_EQ(model.Param("closest").GetValue(), 2.0);
    // The synthesis reads the axes and must not move them.
    EXPECT_EQ(model.Param("x").GetValue(), x);
    EXPECT_EQ(model.Param("y").GetValue(), y);

    // Far outside the analysed presets: the position is clamped to the map.
    model.Param("a").SetValue(10.0);
    model.Param("b").SetValue(0.0);
    model.Param("c").SetValue(10.0);
    model.Run("project");
    for (const char* axis : {"x", "y"})
    {
        EXPECT_GE(model.Param(axis).GetValue(), 0.0) << axis;
        EXPECT_LE(model.Param(axis).GetValue(), 1.0) << axis;
    }
    // Being within range is not enough: a clamped point has at least one axis exactly at 0 or 1.
    EXPECT_TRUE(model.Param("x").GetValue() == 0.0 || model.Param("x").GetValue() == 1.0 ||
                model.Param("y").GetValue() == 0.0 || model.Param("y").GetValue() == 1.0)
        << "on the border";
}

// The targets stay captured as long as either axis is held, so a drag over both is a single
// gesture for them.
TEST(PCMapActions, ASynthesisGestureFollowsTheAxes)
{
    CMapModel model;
    ASSERT_TRUE(model.loaded);
    Obj::ICaptureParam& x = model.Param("x");
    x.Capture();
    EXPECT_TRUE(model.Param("a").IsCaptured()) << "the targets join the axis' gesture";
    model.Param("y").Capture();
    x.SetValue(0.4);
    model.Run("synth");
    // Only x is let go here; the targets may be released when y follows.
    x.Release();
    EXPECT_TRUE(model.Param("a").IsCaptured()) << "y is still held";
    model.Param("y").Release();
    EXPECT_FALSE(model.Param("a").IsCaptured());
    EXPECT_FALSE(model.Param("extra").IsCaptured());
    // With no axis held, the run has to capture and release the targets by itself, leaving none
    // captured.
    model.Run("synth");
    EXPECT_FALSE(model.Param("a").IsCaptured()) << "a run on its own is one whole gesture";
}

TEST(PCMapActions, LockedParametersAreLeftOnlyWhenAsked)
{
    for (const bool ignore : {false, true})
    {
        // The two spellings differ on purpose: 'true' turns the option on, while 'True' must leave
        // it off.
        CMapModel model(ignore ? "ignore_locked_params='true'" : "ignore_locked_params='True'");
        ASSERT_TRUE(model.loaded);
        Obj::CMTSharedMetadata metadata;
        metadata.AddWritableParam("locked", Obj::CParamInfo(2, 0.0, 1.0, 1.0, "locked"))->SetValue(1.0);
        // The lock is found through the parameter's user data, where the "locked" entry was set to
        // 1 above.
        dynamic_cast<Obj::CCaptureParam&>(model.Param("b")).GetWritableInfo().SetUserData(&metadata);
        model.Param("b").SetValue(4.0);
        model.SetPreset(0);
        // SetPreset has just moved b to 2, so it is put back to 4, the value to watch.
        model.Param("b").SetValue(4.0);
        model.Run("project");
        model.Run("synth");
        // Compares two truth values: b must still be exactly 4 when locked parameters are ignored,
        // and must have changed when they are not.
        EXPECT_EQ(model.Param("b").GetValue() == 4.0, ignore) << "ignore " << ignore;
    }
}

} // namespace
