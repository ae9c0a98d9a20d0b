// The plug-in slot's parameter mapping on the memory backend: learn mode, the mapped
// parameters that mirror the plug-in's gestures onto their controls, their curves and
// labels, their deletion on the invoker's thread, and the rename field.

#include "tests/hosting/slot/SlotOptionsFixture.h"

namespace
{
using namespace Orvel::Tests::SlotOptionsTest;

// Learn mode arms every unmapped parameter: the next touch of one assigns it to
// the next free control and disarms it; with every control taken the touch says
// so and the parameter stays armed; off again, touches assign nothing.
TEST_F(SlotOptions, LearnModeAssignsTouchedParametersUntilTheControlsRunOut)
{
    slot.Disconnect();
    map.SetValue(Audio::PluginHost::CParamsMappingTable(2));
    Add("map", static_cast<DataModel::Objects::ICaptureCustomProperty*>(&map));
    Add("knob0", &knob0);
    Add("knob1", &knob1);
    model.AddObject("message", static_cast<DataModel::Objects::ICaptureString*>(&message), nullptr, 0);
    config.paramMappingPropertyId = "map";
    config.mappingParametersIds = {"knob0", "knob1"};
    config.messageStringId = "message";
    slot.Configure(config);
    ASSERT_TRUE(slot.Connect(connect));
    Audio::Plugin::CParamObjects& params = Processor().GetParams();
    ASSERT_GE(params.GetCount(), 3);
    const auto touch = [&](int index)
    {
        Audio::Plugin::CParamObject& param = params.GetAt(index);
        param.Capture();
        param.SetValue(param.GetValue() > 0.5 ? 0.25 : 0.75);
        param.Release();
        Pump();
    };
    const auto rows = [&]
    {
        std::vector<std::vector<int>> result;
        for (const auto& mapping :
             Runtime::GetConstInterfaceAs<Audio::PluginHost::CParamsMappingTable>(&map.GetValue())->GetMap())
        {
            result.emplace_back();
            for (const auto& record : mapping.params)
                result.back().push_back(record.paramIndex);
        }
        return result;
    };

    touch(0);
    EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{}, {}})) << "learn mode is off";
    slot.ToggleLearnMode();
    ASSERT_TRUE(slot.IsLearnModeOn());
    touch(2);
    EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{2}, {}}));
    touch(2);
    EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{2}, {}})) << "assigned once, then disarmed";
    touch(0);
    EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{2}, {0}}));
    message.SetValue("");
    touch(1);
    EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{2}, {0}}));
    EXPECT_STREQ(message.GetValue(), "Mapping failed: no control available.");
    message.SetValue("");
    touch(1);
    EXPECT_STREQ(message.GetValue(), "Mapping failed: no control available.") << "still armed";

    slot.ToggleLearnMode();
    EXPECT_FALSE(slot.IsLearnModeOn());
    map.SetValue(Audio::PluginHost::CParamsMappingTable(2));
    Pump();
    touch(1);
    EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{}, {}}));
    slot.Disconnect();
}

// A mapped parameter: its label and enabled flag are set when the mapping is
// built; the plug-in's gestures (and only the values inside them) move the
// control within the record's range; clearing the assignments resets the label
// and the enabled flag.
TEST_F(SlotOptions, AMappedParameterMirrorsThePluginsGesturesOntoItsControl)
{
    slot.Disconnect();
    Audio::PluginHost::CParamsMappingTable table(1);
    table.GetMap()[0].AddParam(config.mappingIndex, 1);
    table.GetMap()[0].params[0].min = 0.25;
    table.GetMap()[0].params[0].max = 0.75;
    map.SetValue(table);
    knob0.GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 100.0, 0.0, "Knob"));
    enabled0.GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(0, 0.0, 1.0, 0.0, "On"));
    label0.GetWritableInfo().SetDefault("Control 1");
    label0.SetValue("Control 1");
    Add("map", static_cast<DataModel::Objects::ICaptureCustomProperty*>(&map));
    Add("knob0", &knob0);
    Add("enabled0", &enabled0);
    model.AddObject("label0", static_cast<DataModel::Objects::ICaptureString*>(&label0), nullptr, 0);
    config.paramMappingPropertyId = "map";
    config.mappingParametersIds = {"knob0"};
    config.mappingNamesStringsIds = {"label0"};
    config.mappingEnabledParamIds = {"enabled0"};
    slot.Configure(config);
    ASSERT_TRUE(slot.Connect(connect));
    Pump();
    Audio::Plugin::CParamObject& param = Processor().GetParams().GetAt(1);
    EXPECT_EQ(enabled0.GetValue(), 1.0);
    EXPECT_NE(std::string(label0.GetValue()), "Control 1") << "the label shows the parameter's name";
    EXPECT_EQ(std::string(label0.GetValue()), std::string(param.GetInfo().GetName()));

    const auto at = [&](double position) { return param.GetInfo().GetPositionMapper().PositionToValue(position); };
    const double before = knob0.GetValue();
    param.SetValue(at(0.6));
    Pump();
    EXPECT_EQ(knob0.GetValue(), before) << "outside a gesture nothing is mirrored";

    struct SCase
    {
        double position; // of the plug-in parameter
        double knob;     // the control's value
    };
    const SCase cases[] = {{0.5, 50.0}, {0.25, 0.0}, {0.625, 75.0}, {0.9, 100.0}, {0.1, 0.0}};
    param.Capture();
    Pump();
    EXPECT_TRUE(knob0.IsCaptured()) << "the plug-in's gesture is the control's";
    for (const SCase& c : cases)
    {
        param.SetValue(at(c.position));
        Pump();
        EXPECT_NEAR(knob0.GetValue(), c.knob, 1e-6) << c.position;
    }
    param.Release();
    Pump();
    EXPECT_FALSE(knob0.IsCaptured());

    slot.OnAssignParameter(-1);
    Pump();
    EXPECT_STREQ(label0.GetValue(), "Control 1");
    EXPECT_EQ(enabled0.GetValue(), 0.0);
    param.Capture();
    param.SetValue(at(0.5));
    param.Release();
    Pump();
    EXPECT_NEAR(knob0.GetValue(), 0.0, 1e-6) << "an unmapped control stays where it was";
    slot.Disconnect();
}

// The record's curve shapes the mirrored position; curves 5 to 7 choose their branch
// by where the control stands when the value comes.
TEST_F(SlotOptions, TheRecordsCurveShapesTheMirroredPositionFromWhereTheControlStands)
{
    slot.Disconnect();
    knob0.GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 100.0, 0.0, "Knob"));
    Add("map", static_cast<DataModel::Objects::ICaptureCustomProperty*>(&map));
    Add("knob0", &knob0);
    config.paramMappingPropertyId = "map";
    config.mappingParametersIds = {"knob0"};
    slot.Configure(config);
    ASSERT_TRUE(slot.Connect(connect));
    Audio::Plugin::CParamObject& param = Processor().GetParams().GetAt(1);
    const auto at = [&](double position) { return param.GetInfo().GetPositionMapper().PositionToValue(position); };
    struct SCase
    {
        int curve;
        double start;    // the control's value when the plug-in's value comes
        double position; // of the plug-in parameter
        double knob;     // the control's value after
    };
    const SCase cases[] = {
        {0, 30.0, 0.36, 36.0},
        {4, 30.0, 0.25, 100.0 * (1.0 - std::sqrt(0.5)) * 0.5},
        {4, 30.0, 0.75, 100.0 * (std::sqrt(0.5) + 1.0) * 0.5},
        {6, 80.0, 0.36, 90.0}, // from the upper half: (sqrt(1 - x) + 1) / 2
        {6, 30.0, 0.64, 20.0}, // from the lower half: (1 - sqrt(1 - x)) / 2
    };
    for (const SCase& c : cases)
    {
        Audio::PluginHost::CParamsMappingTable table(1);
        table.GetMap()[0].AddParam(config.mappingIndex, 1);
        table.GetMap()[0].params[0].curve = c.curve;
        map.SetValue(table);
        Pump();
        knob0.SetValue(c.start);
        param.Capture();
        param.SetValue(at(c.position));
        Pump();
        EXPECT_NEAR(knob0.GetValue(), c.knob, 1e-3) << "curve " << c.curve << " from " << c.start;
        param.Release();
        Pump();
    }
    slot.Disconnect();
}

// The label of a control that a single parameter is mapped onto shows the
// parameter's "display_name" when its description has one.
TEST_F(SlotOptions, TheLabelShowsTheParametersDisplayName)
{
    Audio::Plugin::CParamObject& param = Processor().GetParams().GetAt(1);
    slot.Disconnect();
    auto* described = dynamic_cast<DataModel::CObjectInfo*>(
        const_cast<DataModel::Objects::IConstParamInfo*>(&param.GetInfo()));
    ASSERT_NE(described, nullptr);
    auto* metadata = new DataModel::Objects::CMTSharedMetadata();
    metadata->AddWritableString("display_name", DataModel::Objects::CStringInfo("Display Name", "", "Input drive"));
    described->AttachUserData(metadata, true);

    Audio::PluginHost::CParamsMappingTable table(1);
    table.GetMap()[0].AddParam(config.mappingIndex, 1);
    map.SetValue(table);
    label0.GetWritableInfo().SetDefault("Control 1");
    label0.SetValue("Control 1");
    Add("map", static_cast<DataModel::Objects::ICaptureCustomProperty*>(&map));
    Add("knob0", &knob0);
    model.AddObject("label0", static_cast<DataModel::Objects::ICaptureString*>(&label0), nullptr, 0);
    config.paramMappingPropertyId = "map";
    config.mappingParametersIds = {"knob0"};
    config.mappingNamesStringsIds = {"label0"};
    slot.Configure(config);
    ASSERT_TRUE(slot.Connect(connect));
    Pump();
    EXPECT_STREQ(label0.GetValue(), "Input drive");
    EXPECT_STRNE(param.GetInfo().GetName(), "Input drive");
    slot.Disconnect();
    described->AttachUserData(nullptr, false);
}

// Mapped parameters and learners are deleted through the slot's invoker, on its
// thread, after the apply commands they had already posted.
TEST_F(SlotOptions, MappedParametersAndLearnersAreDeletedOnTheInvokersThreadAfterTheirApplies)
{
    slot.Disconnect();
    CRecordingSlotInvoker invoker(host.GetThreadInvoker());
    CSlotModel recorded{model, &invoker, &host.GetTimerProvider()};
    Audio::PluginHost::CParamsMappingTable table(2);
    table.GetMap()[0].AddParam(config.mappingIndex, 1);
    map.SetValue(table);
    knob0.GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 100.0, 0.0, "Knob"));
    Add("map", static_cast<DataModel::Objects::ICaptureCustomProperty*>(&map));
    Add("knob0", &knob0);
    Add("knob1", &knob1);
    config.paramMappingPropertyId = "map";
    config.mappingParametersIds = {"knob0", "knob1"};
    slot.Configure(config);
    ASSERT_TRUE(slot.Connect(recorded));
    slot.ToggleLearnMode();
    ASSERT_TRUE(slot.IsLearnModeOn());
    Pump();
    const int params = Processor().GetParams().GetCount();
    Audio::Plugin::CParamObject& mapped = Processor().GetParams().GetAt(1);
    invoker.runs.clear();

    // A gesture whose apply commands are still queued when the slot lets go.
    mapped.Capture();
    mapped.SetValue(mapped.GetInfo().GetPositionMapper().PositionToValue(0.5));
    slot.Disconnect();
    EXPECT_TRUE(invoker.runs.empty()) << "nothing ran on the spot";
    Pump();
    mapped.Release();
    int disposals = 0;
    int applies = 0;
    bool applyAfterDisposal = false;
    for (const CRecordingSlotInvoker::SRun& run : invoker.runs)
    {
        EXPECT_TRUE(run.onTarget);
        run.disposal ? ++disposals : ++applies;
        applyAfterDisposal = applyAfterDisposal || (!run.disposal && disposals > 0);
    }
    EXPECT_GE(applies, 2) << "the mapped parameter's capture and value change";
    EXPECT_FALSE(applyAfterDisposal);
    EXPECT_EQ(disposals, 1 + params) << "the mapped parameter and one learner per parameter";
    EXPECT_FALSE(knob0.IsCaptured()) << "the control's gesture ended with its mapping";
}

TEST_F(SlotOptions, ASecondRenameReplacesTheOpenFieldAndEachEditIsOneGesture)
{
    CCountingCommand nameGestures;
    customName.GetCaptureEvent().Connect(&nameGestures);
    slot.SetMenuPosition({220, 180});
    DataModel::GUIWidgets::CGUISysStringFineEditDialog* outer = nullptr;
    const DataModel::GUIWidgets::CGUISysStringFineEditDialog* inner = nullptr;
    bool outerGoneInside = false;
    Inside(
        [&]
        {
            outer = slot.GetRenameWindow();
            // Rename... chosen again while the first field is open.
            Inside(
                [&]
                {
                    inner = slot.GetRenameWindow();
                    Testing::TypeText("Lead");
                    Press(VK_RETURN);
                });
            slot.RenamePlugin();
            outerGoneInside = outer != nullptr && !outer->IsCreated();
        });
    slot.RenamePlugin();
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, outer);
    EXPECT_TRUE(outerGoneInside) << "the first field's window goes when the second opens";
    EXPECT_EQ(slot.GetRenameWindow(), inner);
    EXPECT_STREQ(customName.GetValue(), "Lead");
    EXPECT_GE(nameGestures.GetCount(), 2) << "each field holds a gesture while it is open";
    EXPECT_FALSE(customName.IsCaptured()) << "and ends it when it goes";
    EXPECT_STREQ(name.GetValue(), "Lead");
    customName.GetCaptureEvent().Disconnect(&nameGestures);
}

} // namespace
