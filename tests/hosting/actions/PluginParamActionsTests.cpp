// The plug-in helper actions that show and edit one parameter of a slot's
// plug-in: its positions count (a built-in plug-in whose parameters are of
// every kind), and its texts in both directions (the VST 2 test effect, with
// and without its display extension).

#include "datamodel/description/ParamValueToText.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "hosting/actions/PluginParamActions.h"
#include "pluginhost/BuiltInPluginPropertyValue.h"
#include "tests/hosting/actions/PluginActionTestSupport.h"
#include "tests/plugin/PluginStateFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace Orvel::Tests;
using namespace Orvel::Tests::PluginActionTest;
using namespace Orvel::Audio::PluginHost;
using Obj::CParamInfo;

// Gives an empty string for a null text, so that the tests can compare by value. The id must name
// a string that is already in the model.
std::string ParamActionString(CModel& model, const char* id)
{
    const char* text =
        Orvel::Runtime::GetInterfaceAs<Obj::IConstCaptureString>(model.GetObject(id))->GetValue();
    return text != nullptr ? text : "";
}

// A built-in plug-in whose parameters have every kind and count item.
class PluginBuiltInParams : public Orvel::Tests::PluginStateFixture
{
protected:
    // The slot in the model owns the plug-in the fixture made, so the model has to go before the
    // fixture takes down what the plug-in uses.
    void TearDown() override
    {
        model.reset();
        PluginStateFixture::TearDown();
    }
    // Adds one parameter of the given kind: 0 is on/off, 1 has whole steps, 2 is continuous. With
    // a countItem the parameter also carries a "positions_count" item holding that number; null
    // means no item. The index returned is the core's own. Tests look a parameter up by name
    // instead, since the plug-in has "Bypass" in front at index 0.
    static int AddKind(Orvel::Tests::CTestFilter& core, const char* name, int type, double min, double max,
                       const double* countItem = nullptr)
    {
        const int index = core.AddInputParam(name, min, max, min);
        // The list hands out its infos as const only, and the kind has to be changed after the
        // parameter was added.
        auto& info =
            const_cast<CParamInfo&>(dynamic_cast<const CParamInfo&>(core.GetInputParams().GetAt(index)));
        info.SetType(type);
        if (countItem != nullptr)
        {
            auto* metadata = new Obj::CMTSharedMetadata;
            // The item's range of -100 to 100 takes 4.6 and 0.0 unchanged, so the action sees the
            // raw number and has to do the rounding and the check itself.
            metadata->AddWritableParam("positions_count",
                                       CParamInfo(2, -100.0, 100.0, *countItem, "Positions"));
            info.AttachUserData(metadata, true);
        }
        return index;
    }
    void MakeSlot()
    {
        // Has to be set before Make() is called, because the parameters must be in the core when
        // the plug-in is built around it.
        shapeCore = [](Orvel::Tests::CTestFilter& core)
        {
            static const double kQuarter = 4.6;
            static const double kZero = 0.0;
            AddKind(core, "Switch", 0, 0.0, 1.0);
            AddKind(core, "Steps", 1, 0.0, 7.0);
            AddKind(core, "Smooth", 2, 0.0, 1.0);
            AddKind(core, "Quarter", 2, 0.0, 1.0, &kQuarter);
            AddKind(core, "Zero", 1, 0.0, 7.0, &kZero);
            // "Level" and "Bare" are alike but for their unit, so a difference between their texts
            // can come only from the unit.
            for (const char* unit : {"dB", ""})
            {
                const int index = AddKind(core, *unit != 0 ? "Level" : "Bare", 2, 0.0, 20.0);
                auto& info = const_cast<CParamInfo&>(
                    dynamic_cast<const CParamInfo&>(core.GetInputParams().GetAt(index)));
                info.SetUnit(unit);
                info.SetValueToText(new Obj::CParamValueToText("%.1f", false, "{value}"), true);
            }
        };
        Make();
        model = std::make_unique<CModel>();
        model->AddProperty("slot");
        // Wider than the valid indexes on both sides, so that a test can store an index below zero
        // or past the end without the parameter limiting it.
        model->AddParam("index", -10.0, 100.0);
        model->AddParam("count", -100.0, 100.0);
        CBuiltInPluginPropertyValue value;
        // Ownership passes from the fixture to the value here; the tests reach the plug-in through
        // the slot afterwards.
        value.InstallPlugin(plugin.release(), "test");
        Property().SetValue(value);
    }
    Obj::ICaptureCustomProperty& Property()
    {
        return *Orvel::Runtime::GetInterfaceAs<Obj::ICaptureCustomProperty>(model->GetObject("slot"));
    }
    Obj::ICaptureParam& Param(const char* id)
    {
        return *Orvel::Runtime::GetInterfaceAs<Obj::ICaptureParam>(model->GetObject(id));
    }
    // Searches the parameters of the plug-in now in the slot and returns the first with that name.
    // An unknown name fails the test and gives -1, which no parameter has.
    int IndexOf(const char* name)
    {
        Orvel::Audio::Plugin::IAudioPlugin& held = *HeldPlugin(Property());
        for (int i = 0; i < held.GetAudioProcessor()->GetConstParams().GetCount(); ++i)
            if (std::strcmp(PluginParam(held, i).GetInfo().GetName(), name) == 0)
                return i;
        ADD_FAILURE() << name;
        return -1;
    }

    std::unique_ptr<CModel> model;
};

TEST_F(PluginBuiltInParams, CountsByKindAndItemElseWritesTheDefault)
{
    MakeSlot();
    auto action = MakeAction<CPluginParameterGetPositionsCountActionFactory>(
        *model, {{"plugin_property_id", "slot"},
                 {"param_index_param_id", "index"},
                 {"positions_count_param_id", "count"},
                 {"default_positions_count", "16"}});
    // The number of parameters is also the first index past the end, used below as an invalid one.
    const int count = HeldPlugin(Property())->GetAudioProcessor()->GetConstParams().GetCount();
    // "Switch" has 2 positions and "Steps", from 0 to 7, has 7 - 0 + 1 = 8. "Smooth" has no count
    // of its own and takes the default. For "Quarter" the item's 4.6 is rounded to 5. The 0 of
    // "Zero" is no usable count, and the default is written then, not the 8 its kind would give.
    // An index of -0.6 rounds to -1 and selects nothing.
    const struct
    {
        const char* name; // null: the index below
        double index;
        double expected;
    } cases[] = {
        {"Switch", 0, 2},    {"Steps", 0, 8}, {"Smooth", 0, 16},
        {"Quarter", 0, 5},   {"Zero", 0, 16}, {nullptr, static_cast<double>(count), 16},
        {nullptr, -0.6, 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name != nullptr ? c.name : std::to_string(c.index));
        // No case expects -50, so a count that was not written shows up as a failure.
        Param("count").SetValue(-50.0);
        Param("index").SetValue(c.name != nullptr ? IndexOf(c.name) : c.index);
        action->Execute();
        EXPECT_EQ(Param("count").GetValue(), c.expected);
        // Writing the count must not leave the parameter captured, as if an edit were still going
        // on.
        EXPECT_FALSE(Param("count").IsCaptured());
    }
    // Indexes are rounded half away from zero: the index of "Switch" plus 0.5
    // selects the next parameter, plus 0.4 "Switch" itself; -0.4 selects the
    // first parameter ("Bypass", on/off).
    const double switchIndex = IndexOf("Switch");
    // The -0.4 case below relies on an on/off parameter being first, so this is checked before the
    // table is used.
    ASSERT_EQ(IndexOf("Bypass"), 0);
    // Half a step above "Switch" lands on "Steps" and gives 8, which no rounding down could. The
    // other two give 2.
    const struct
    {
        double index;
        double expected;
    } rounding[] = {{switchIndex + 0.5, 8.0}, {switchIndex + 0.4, 2.0}, {-0.4, 2.0}};
    for (const auto& r : rounding)
    {
        SCOPED_TRACE(r.index);
        Param("count").SetValue(-50.0);
        Param("index").SetValue(r.index);
        action->Execute();
        EXPECT_EQ(Param("count").GetValue(), r.expected);
    }
    // An empty slot writes the default.
    Property().SetValue(CBuiltInPluginPropertyValue());
    // The last rounding case left 2 in the count, so the 16 read next must come from this run.
    action->Execute();
    EXPECT_EQ(Param("count").GetValue(), 16.0);
}

TEST_F(PluginBuiltInParams, WithAutoExecuteFollowsTheIndexAndTheCountItemFromAnyThread)
{
    MakeSlot();
    Param("index").SetValue(IndexOf("Quarter"));
    auto action = MakeAction<CPluginParameterGetPositionsCountActionFactory>(
        *model, {{"plugin_property_id", "slot"},
                 {"param_index_param_id", "index"},
                 {"positions_count_param_id", "count"},
                 {"auto_execute", "true"}});
    // Connecting writes the count at once: the item's 4.6, rounded to 5.
    EXPECT_EQ(Param("count").GetValue(), 5.0);
    // A changed index is handled directly on the calling thread; neither Execute nor the invoker
    // is needed.
    Param("index").SetValue(IndexOf("Steps"));
    EXPECT_EQ(Param("count").GetValue(), 8.0);
    Param("index").SetValue(IndexOf("Quarter"));
    // The plug-in side changes the item of the selected parameter from another thread. As for the
    // index above, the action follows this item, but it may write its target only on the GUI
    // thread.
    std::thread plugin(
        [&]
        {
            auto item =
                ParamItem<Obj::ICaptureParam>(*HeldPlugin(Property()), IndexOf("Quarter"), "positions_count");
            for (int i = 1; i <= 10; ++i)
                item->SetValue(i);
        });
    plugin.join();
    // Still the old count after ten changes, because the posted update has not run yet.
    EXPECT_EQ(Param("count").GetValue(), 5.0);
    model->invoker.RunAll();
    // The update reads the item when it runs, so the last value, 10, is written and those before
    // it are skipped.
    EXPECT_EQ(Param("count").GetValue(), 10.0);
    action->Disconnect();
    // "Switch" would give 2. The count stays at 10 because Disconnect has ended the following of
    // the index.
    Param("index").SetValue(IndexOf("Switch"));
    EXPECT_EQ(Param("count").GetValue(), 10.0);
}

TEST_F(PluginBuiltInParams, PositionToStringShowsTheConverterTextThenOneBlankAndTheUnit)
{
    MakeSlot();
    // Position 0.6 in the range 0 to 20 is the value 12, which the converter prints with one
    // decimal as "12.0".
    model->AddParam("position", 0.0, 1.0, 0.6);
    model->AddString("text");
    auto action = MakeAction<CPluginParameterValueToStringActionFactory>(
        *model, {{"plugin_property_id", "slot"},
                 {"param_index_param_id", "index"},
                 {"param_position_param_id", "position"},
                 {"param_value_string_id", "text"},
                 {"sync", "true"}});
    // With sync the new index alone refreshes the text. The unit follows after one blank for
    // "Level"; for "Bare" the unit is empty and the blank is left out with it.
    Param("index").SetValue(IndexOf("Level"));
    EXPECT_EQ(ParamActionString(*model, "text"), "12.0 dB");
    Param("index").SetValue(IndexOf("Bare"));
    EXPECT_EQ(ParamActionString(*model, "text"), "12.0");
}

// The VST 2 test effect: "Gain" (label dB) and "Drive" (no label) of four;
// with its display extension the texts are "v" and two decimals.
class PluginParamTexts : public ::testing::Test
{
protected:
    void MakeSlot(bool displayExtension)
    {
        ASSERT_TRUE(module.IsLoaded());
        // The journal is set before the effect is loaded, so the plug-in has the wanted kind of
        // texts from the start.
        module.Journal().displayExtension = displayExtension ? 1 : 0;
        model.AddProperty("slot").SetValue(*LoadTestVst());
        model.AddParam("index", -10.0, 10.0);
        model.AddParam("position", 0.0, 1.0);
        // No plug-in text reads "stale", so the tests can tell an untouched string from a written
        // one.
        model.AddString("text", "stale");
    }
    Obj::ICaptureParam& Param(const char* id)
    {
        return *Orvel::Runtime::GetInterfaceAs<Obj::ICaptureParam>(model.GetObject(id));
    }
    Obj::ICaptureString& Text()
    {
        return *Orvel::Runtime::GetInterfaceAs<Obj::ICaptureString>(model.GetObject("text"));
    }

    // Declared before the model and so destroyed after it: the slot gives up its plug-in while the
    // module object still exists.
    CTestVstModule module{"TestVstGain"};
    CModel model;
};

TEST_F(PluginParamTexts, PositionToStringAddsTheUnitAfterOneBlank)
{
    MakeSlot(true);
    Param("position").SetValue(0.12);
    auto action = MakeAction<CPluginParameterValueToStringActionFactory>(
        model, {{"plugin_property_id", "slot"},
                {"param_index_param_id", "index"},
                {"param_position_param_id", "position"},
                {"param_value_string_id", "text"},
                {"sync", "true"}});
    EXPECT_EQ(ParamActionString(model, "text"), "v0.12 dB");
    // 2.5 rounds up to 3, "Drive", which has no label, and -0.4 rounds to 0, "Gain". 4.0 and -0.6
    // select no parameter, and then the text is cleared instead of keeping that of the last
    // parameter. The valid -0.4 comes right after such a case, so the text must also return.
    const struct
    {
        double index;
        const char* expected;
    } cases[] = {{3.0, "v0.12"}, {2.5, "v0.12"}, {4.0, ""}, {-0.4, "v0.12 dB"}, {-0.6, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        Param("index").SetValue(c.index);
        EXPECT_EQ(ParamActionString(model, "text"), c.expected);
    }
    Param("index").SetValue(3.0);
    // With sync a new position refreshes the text just as a new index does.
    Param("position").SetValue(0.5);
    EXPECT_EQ(ParamActionString(model, "text"), "v0.50");
    // An empty slot leaves the text as it is.
    Orvel::Runtime::GetInterfaceAs<Obj::ICaptureCustomProperty>(model.GetObject("slot"))
        ->SetValue(Orvel::Audio::VSTHost::CVSTPluginPropertyValue());
    // The position changes, so a refresh is asked for, but with no plug-in in the slot the text
    // stays. This differs from an invalid index, which clears it.
    Param("position").SetValue(0.25);
    EXPECT_EQ(ParamActionString(model, "text"), "v0.50");
}

TEST_F(PluginParamTexts, WithoutSyncNothingRefreshesUntilExecute)
{
    MakeSlot(true);
    Param("position").SetValue(0.12);
    auto toText = MakeAction<CPluginParameterValueToStringActionFactory>(
        model, {{"plugin_property_id", "slot"},
                {"param_index_param_id", "index"},
                {"param_position_param_id", "position"},
                {"param_value_string_id", "text"}});
    // Without sync, connecting leaves the text alone too.
    EXPECT_EQ(ParamActionString(model, "text"), "stale");
    Param("index").SetValue(3.0);
    EXPECT_EQ(ParamActionString(model, "text"), "stale");
    toText->Execute();
    EXPECT_EQ(ParamActionString(model, "text"), "v0.12");
    // The first action is destroyed before the second one is made, so the string is then used by
    // the second alone.
    toText.reset();

    auto toValue = MakeAction<CPluginParameterStringToValueActionFactory>(
        model, {{"plugin_property_id", "slot"},
                {"param_index_param_id", "index"},
                {"param_position_param_id", "position"},
                {"param_value_string_id", "text"}});
    // Without the extension the effect reads percent texts, so "25" would be stored as 0.25 if the
    // action followed the string. The position must keep its 0.12.
    module.Journal().displayExtension = 0;
    Text().SetValue("25");
    EXPECT_EQ(Param("position").GetValue(), 0.12);
}

TEST_F(PluginParamTexts, StringToPositionStoresWhatThePluginConvertsAndRewritesTheText)
{
    MakeSlot(false); // percent texts: "25" is 0.25, unit "%"
    auto action = MakeAction<CPluginParameterStringToValueActionFactory>(
        model, {{"plugin_property_id", "slot"},
                {"param_index_param_id", "index"},
                {"param_position_param_id", "position"},
                {"param_value_string_id", "text"},
                {"sync", "true"}});
    // The cases build on one another. "150" is limited to 1.0 and shown as "100 %". "abc" cannot
    // be converted, so the position keeps the 1.0 of the case before and the text is rewritten
    // from it. "40" then shows that a good text is taken again after a bad one.
    const struct
    {
        const char* typed;
        double position;
        const char* shown;
    } cases[] = {{"25", 0.25, "25 %"}, {"150", 1.0, "100 %"}, {"abc", 1.0, "100 %"}, {"40", 0.4, "40 %"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Setting the string is the whole input: the action converts it, stores the position and
        // writes the plug-in's own text, unit included, back into the same string.
        Text().SetValue(c.typed);
        EXPECT_DOUBLE_EQ(Param("position").GetValue(), c.position);
        EXPECT_EQ(ParamActionString(model, "text"), c.shown);
    }
    // An edit gesture on the text is one on the position.
    Text().Capture();
    EXPECT_TRUE(Param("position").IsCaptured());
    Text().Release();
    EXPECT_FALSE(Param("position").IsCaptured());
    // An invalid index changes nothing.
    Param("index").SetValue(4.0);
    // "10" would be 0.1 with a valid index. With index 4 the position stays at the 0.4 of the last
    // case, and the typed text is not rewritten either.
    Text().SetValue("10");
    EXPECT_DOUBLE_EQ(Param("position").GetValue(), 0.4);
    EXPECT_EQ(ParamActionString(model, "text"), "10");
}

} // namespace
