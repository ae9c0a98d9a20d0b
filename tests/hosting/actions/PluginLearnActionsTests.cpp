// The plug-in helper actions that learn parameters by touch: the learn action
// writes the touched parameter's index, the assign action adds it to a
// parameter mapping table. Touches are value changes of the hosted plug-in's
// parameters, delivered through the model's hand-run invoker.

#include "datamodel/proxies/MTSharedMetadata.h"
#include "hosting/actions/PluginLearnActions.h"
#include "pluginhost/BuiltInPluginPropertyValue.h"
#include "pluginhost/ParamsMappingTable.h"
#include "tests/hosting/actions/PluginActionTestSupport.h"
#include "tests/plugin/PluginStateFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace Orvel::Tests;
using namespace Orvel::Tests::PluginActionTest;
using namespace Orvel::Audio::PluginHost;
using Records = std::vector<std::pair<int, int>>;

// The model of a slot "dsp.input_property3" with the two capture actions, the
// index and status parameters, a mapping property and a learn-once parameter.
struct CLearnModel : CModel
{
    // Both index parameters start at -1, which is no valid index, so a test can tell "nothing
    // learned" from "parameter 0 learned".
    CLearnModel()
    {
        AddProperty("dsp.input_property3");
        AddAction("gui.BeginCapture");
        AddAction("gui.EndCapture");
        // Changes of these two go into the same trace as the capture actions, so a test can check
        // that the writes fall between begin and end.
        Traced(AddParam("plugin", -10.0, 100.0, -1.0), "plugin=");
        Traced(AddParam("param", -10.0, 100.0, -1.0), "param=");
        AddParam("status", 0.0, 1.0);
        AddParam("once", 0.0, 1.0);
        AddProperty("map");
    }
    // The listeners belong to this struct and the parameters to the base, so the listeners are
    // destroyed first. They must be disconnected before that happens.
    ~CLearnModel()
    {
        for (auto& [param, listener] : m_traced)
            param->GetValueChangedEvent().Disconnect(listener.get());
    }
    // The identifier must be one added to the model, since the result of the lookup is
    // dereferenced without a check.
    Obj::ICaptureCustomProperty& Property(const char* id = "dsp.input_property3")
    {
        return *Orvel::Runtime::GetInterfaceAs<Obj::ICaptureCustomProperty>(GetObject(id));
    }
    Obj::ICaptureParam& Param(const char* id)
    {
        return *Orvel::Runtime::GetInterfaceAs<Obj::ICaptureParam>(GetObject(id));
    }
    // A change of parameter `index` of the slot's plug-in, delivered to the learners.
    void Touch(int index, double value)
    {
        // The change is posted to the invoker and reaches the learners when the queue is run. The
        // slot must hold a loaded plug-in.
        PluginParam(*HeldPlugin(Property()), index).SetValue(value);
        invoker.RunAll();
    }
    // Gives the records of one table entry as pairs of plug-in property index and parameter index.
    // The result is empty both for an entry without records and for one that does not exist, and
    // EntryCount tells the two apart.
    Records Entry(size_t entry)
    {
        const auto* table =
            Orvel::Runtime::GetConstInterfaceAs<CParamsMappingTable>(&Property("map").GetValue());
        Records records;
        if (table != nullptr && entry < table->GetMap().size())
            for (const auto& record : table->GetMap()[entry].params)
                records.emplace_back(record.pluginPropIndex, record.paramIndex);
        return records;
    }
    size_t EntryCount()
    {
        const auto* table =
            Orvel::Runtime::GetConstInterfaceAs<CParamsMappingTable>(&Property("map").GetValue());
        // A property whose value is not a mapping table counts as having no entries.
        return table != nullptr ? table->GetMap().size() : 0;
    }

private:
    // The listener reads the parameter when it is called, so the trace shows the value after the
    // change, cut to an integer. It captures this model and the parameter by reference, so neither
    // may move.
    void Traced(Obj::CCaptureParam& param, std::string prefix)
    {
        auto listener = std::make_unique<CFunctionCommand>(
            [this, &param, prefix]
            { trace.push_back(prefix + std::to_string(static_cast<int>(param.GetValue()))); });
        param.GetValueChangedEvent().AddListener(listener.get());
        // Kept together with its parameter so that the destructor can disconnect exactly what was
        // connected here.
        m_traced.emplace_back(&param, std::move(listener));
    }
    std::vector<std::pair<Obj::CCaptureParam*, std::unique_ptr<CFunctionCommand>>> m_traced;
};

TEST(PluginParamLearn, WritesTheSlotAndTheLastTouchedParameterBetweenTheCaptureActions)
{
    CLearnModel model;
    model.Property().SetValue(*LoadTestVst3("TestVst3Params", 0x20));
    auto action =
        MakeAction<CLearnPluginParameterActionFactory>(model, {{"plugin_property_id", "dsp.input_property3"},
                                                               {"plugin_index_param_id", "plugin"},
                                                               {"param_index_param_id", "param"},
                                                               {"learning_status_param_id", "status"}});
    // An empty log shows that the action found nothing to report while it was created and
    // connected.
    EXPECT_EQ(model.log.GetCount(), 0);
    action->Execute();
    EXPECT_EQ(model.Param("status").GetValue(), 1.0);
    // Starting to learn may write to the trace as well, so it is cleared to leave just what the
    // touch causes.
    model.trace.clear();
    model.Touch(7, 0.3);
    // The slot index 3 matches the number that ends "dsp.input_property3", since no index was
    // given as an attribute. Both writes lie inside one begin and end pair.
    EXPECT_EQ(model.trace,
              (std::vector<std::string>{"gui.BeginCapture", "plugin=3", "param=7", "gui.EndCapture"}));
    model.Touch(2, 0.6); // the last touch wins
    EXPECT_EQ(model.Param("param").GetValue(), 2.0);
    EXPECT_EQ(model.Param("plugin").GetValue(), 3.0);

    // Execute works as a toggle: the first call starts learning and the next one stops it.
    action->Execute(); // stops
    EXPECT_EQ(model.Param("status").GetValue(), 0.0);
    model.trace.clear();
    model.Touch(5, 0.1);
    EXPECT_TRUE(model.trace.empty());
    EXPECT_EQ(model.Param("param").GetValue(), 2.0);
}

// The touch happens while learning is on but is delivered after it has stopped. The delivery has
// to notice this, so neither the index nor the capture actions may show any effect.
TEST(PluginParamLearn, TouchesAlreadyPostedWhenLearningStopsDoNothing)
{
    CLearnModel model;
    model.Property().SetValue(*LoadTestVst());
    auto action = MakeAction<CLearnPluginParameterActionFactory>(
        model, {{"plugin_property_id", "dsp.input_property3"}, {"param_index_param_id", "param"}});
    action->Execute();
    PluginParam(*HeldPlugin(model.Property()), 1).SetValue(0.5); // posted, not delivered yet
    action->Execute();
    model.invoker.RunAll();
    EXPECT_EQ(model.Param("param").GetValue(), -1.0);
    EXPECT_EQ(model.Runs("gui.BeginCapture"), 0);
}

TEST(PluginParamLearn, AReplacedPluginRestartsLearningOnItsParameters)
{
    CLearnModel model;
    model.Property().SetValue(*LoadTestVst());
    auto action = MakeAction<CLearnPluginParameterActionFactory>(
        model, {{"plugin_property_id", "dsp.input_property3"}, {"param_index_param_id", "param"}});
    // The factory returns the general action interface, and the learner state is visible on this
    // base class.
    auto* learn = dynamic_cast<CPluginLearnActionBase*>(action.get());
    action->Execute();
    // One slot for each of the effect's four parameters.
    EXPECT_EQ(learn->GetLearnerSlots(), 4u);
    model.Property().SetValue(*LoadTestVst3("TestVst3Params", 0x20));
    EXPECT_TRUE(learn->IsLearning());
    EXPECT_EQ(
        learn->GetLearnerSlots(),
        static_cast<size_t>(HeldPlugin(model.Property())->GetAudioProcessor()->GetConstParams().GetCount()));
    // Index 8 did not exist in the first plug-in, so learning it proves that the learners were
    // rebuilt for the new one.
    model.Touch(8, 0.4); // beyond the four of the first plug-in
    EXPECT_EQ(model.Param("param").GetValue(), 8.0);
    // An empty slot keeps learning on, without learners, until a plug-in comes.
    model.Property().SetValue(Orvel::Audio::VSTHost::CVSTPluginPropertyValue());
    EXPECT_TRUE(learn->IsLearning());
    EXPECT_EQ(learn->GetLearnerSlots(), 0u);
    // Learning was never switched off, so a new plug-in gets its learners without another Execute.
    model.Property().SetValue(*LoadTestVst());
    EXPECT_EQ(learn->GetLearnerSlots(), 4u);
}

TEST(PluginParamAssign, AddsOneRecordPerParameterInTouchOrderAndGrowsTheTable)
{
    CLearnModel model;
    model.Property().SetValue(*LoadTestVst());
    // The table starts with two entries and the action maps to index 5, so it has to grow to six,
    // with indices 0 to 5.
    CParamsMappingTable table(2);
    // An existing record in another entry, there to show that growing the table keeps its
    // contents.
    table.GetMap()[0].AddParam(0, 1);
    model.Property("map").SetValue(table);
    auto action = MakeAction<CAssignPluginParametersActionFactory>(
        model, {{"plugin_property_id", "dsp.input_property3"},
                {"param_mapping_property_id", "map"},
                {"mapped_parameter_index", "5"},
                {"learning_status_param_id", "status"}});
    EXPECT_EQ(model.log.GetCount(), 0);
    action->Execute();
    // Parameter 2 is touched twice. The second touch adds no record, so entry 5 ends as {3, 2},
    // {3, 0}, in the order of first touch.
    const struct
    {
        int index;
        double value;
    } touches[] = {{2, 0.3}, {0, 0.1}, {2, 0.8}};
    for (const auto& touch : touches)
        model.Touch(touch.index, touch.value);
    EXPECT_EQ(model.EntryCount(), 6u);
    EXPECT_EQ(model.Entry(5), (Records{{3, 2}, {3, 0}}));
    EXPECT_EQ(model.Entry(0), (Records{{0, 1}}));
    for (size_t entry : {1u, 2u, 3u, 4u})
        EXPECT_TRUE(model.Entry(entry).empty()) << entry;
    // The repeated touch still runs the capture actions, which gives three pairs for two records.
    EXPECT_EQ(model.Runs("gui.BeginCapture"), 3);
    EXPECT_EQ(model.Runs("gui.EndCapture"), 3);
}

// Runs once with an empty entry and once with the record already in it. Both end with the single
// record {3, 1}, and in both the touch uses up the one learning turn.
TEST(PluginParamAssign, LearnOnceStopsAfterTheFirstTouchEvenForAParameterAlreadyThere)
{
    for (const bool present : {false, true})
    {
        SCOPED_TRACE(present);
        CLearnModel model;
        model.Property().SetValue(*LoadTestVst());
        CParamsMappingTable table(1);
        if (present)
            table.GetMap()[0].AddParam(3, 1);
        model.Property("map").SetValue(table);
        model.Param("once").SetValue(1.0);
        auto action = MakeAction<CAssignPluginParametersActionFactory>(
            model, {{"plugin_property_id", "dsp.input_property3"},
                    {"param_mapping_property_id", "map"},
                    {"mapped_parameter_index", "0"},
                    {"learning_status_param_id", "status"},
                    {"learn_once_param_id", "once"}});
        auto* assign = dynamic_cast<CPluginLearnActionBase*>(action.get());
        action->Execute();
        model.Touch(1, 0.7);
        EXPECT_EQ(model.Entry(0), (Records{{3, 1}}));
        EXPECT_FALSE(assign->IsLearning());
        // The learn-once parameter is reset along with the status, so a later start is not limited
        // to one touch unless it is set again.
        EXPECT_EQ(model.Param("once").GetValue(), 0.0);
        EXPECT_EQ(model.Param("status").GetValue(), 0.0);
        // Learning has stopped, so a touch of another parameter must leave the entry unchanged.
        model.Touch(2, 0.2);
        EXPECT_EQ(model.Entry(0), (Records{{3, 1}}));
    }
}

TEST(PluginParamAssign, AnInvalidMappedIndexCreatesNoActionAndIsLoggedOnce)
{
    const struct
    {
        const char* text;
        // "2x" starts with a digit but is refused, so the whole text must convert. "true" is
        // accepted, so the attribute is not limited to digits.
        bool created;
    } cases[] = {{"-1", false}, {"abc", false}, {"2x", false}, {"", false}, {"5", true}, {"true", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Orvel::CoreUtilities::CMemMessageLog log;
        CAssignPluginParametersActionFactory factory;
        // The message concerns an action that is never created, so the log has to be given to the
        // factory itself.
        factory.SetMessageLog(&log);
        Orvel::Core::CNamedAttributes attributes;
        attributes.SetValue("plugin_property_id", "slot");
        attributes.SetValue("mapped_parameter_index", c.text);
        std::unique_ptr<Orvel::AppEngine::ICustomAction> action(factory.CreateAction(attributes));
        EXPECT_EQ(action != nullptr, c.created);
        // An assertion, because the checks below read message 0 and need it to exist.
        ASSERT_EQ(log.GetCount(), c.created ? 0 : 1);
        if (!c.created)
        {
            EXPECT_EQ(log.GetLevel(0), 0);
            EXPECT_STREQ(
                log.GetText(0),
                "cannot create action: mapped_parameter_index attribute should be a valid positive integer "
                "value");
        }
    }
}

// A built-in plug-in with a macro parameter ("Macro", metadata "is_macro" 1).
class PluginParamLearnMacros : public Orvel::Tests::PluginStateFixture
{
protected:
    void TearDown() override
    {
        // The model's property holds a plug-in made by the fixture, so the model is released
        // before the fixture takes its own parts down.
        model.reset();
        PluginStateFixture::TearDown();
    }
    std::unique_ptr<CLearnModel> model;
};

// Runs the same plug-in in two slots that differ in the "self_plugin" value. A macro parameter
// loses its learner when that value is 1 and keeps it when it is 0.
TEST_F(PluginParamLearnMacros, MacroParametersGetNoLearnerInASelfPluginSlot)
{
    // Has to be set before Make, which builds the plug-in whose core this function shapes.
    shapeCore = [](Orvel::Tests::CTestFilter& core)
    {
        const int index = core.AddInputParam("Macro", 0.0, 1.0, 0.0);
        // The core hands out its parameter information read-only, so the constness is cast away to
        // attach the macro metadata.
        auto& info = const_cast<Obj::CParamInfo&>(
            dynamic_cast<const Obj::CParamInfo&>(core.GetInputParams().GetAt(index)));
        auto* metadata = new Obj::CMTSharedMetadata;
        metadata->AddWritableParam("is_macro", Obj::CParamInfo(2, 0.0, 1.0, 1.0, "Macro"));
        info.AttachUserData(metadata, true);
    };
    for (const bool selfPlugin : {false, true})
    {
        SCOPED_TRACE(selfPlugin);
        // Releases the previous round's model, and the plug-in in its property, before the fixture
        // makes the next one.
        model.reset();
        Make();
        model = std::make_unique<CLearnModel>();
        model->AddProperty("self");
        auto& property = dynamic_cast<Obj::CCaptureCustomProperty&>(model->Property("self"));
        auto* metadata = new Obj::CMTSharedMetadata;
        metadata->AddWritableParam("self_plugin",
                                   Obj::CParamInfo(2, 0.0, 1.0, selfPlugin ? 1.0 : 0.0, "Self"));
        property.GetWritableInfo().AttachUserData(metadata, true);
        CBuiltInPluginPropertyValue value;
        // Ownership leaves the fixture here, so each round needs a new call to Make.
        value.InstallPlugin(plugin.release(), "test");
        property.SetValue(value);
        auto action =
            MakeAction<CLearnPluginParameterActionFactory>(*model, {{"plugin_property_id", "self"},
                                                                    {"plugin_param_mapping_index", "0"},
                                                                    {"param_index_param_id", "param"}});
        auto* learn = dynamic_cast<CPluginLearnActionBase*>(action.get());
        action->Execute();
        Orvel::Audio::Plugin::IAudioPlugin& held = *HeldPlugin(property);
        const int count = held.GetAudioProcessor()->GetConstParams().GetCount();
        // The slots cover every parameter, the macro included. A parameter left out keeps an empty
        // slot, so slot numbers stay equal to parameter indices.
        ASSERT_EQ(learn->GetLearnerSlots(), static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            // The macro is found by name, so the test does not depend on where the plug-in places
            // it among its parameters.
            const bool macro = std::strcmp(PluginParam(held, i).GetInfo().GetName(), "Macro") == 0;
            EXPECT_EQ(learn->HasLearner(i), !(macro && selfPlugin)) << i;
        }
    }
}

} // namespace
