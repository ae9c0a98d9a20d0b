/*
 * Tests a wrapper that presents a plug-in model's inputs as an audio processor. The fixture builds
 * one model over a test core and gives it to both a plug-in object and the wrapper, so a change
 * made through one can be read back through the other. The tests cover parameter and string
 * access, bypass with its events, and saving and loading. The plug-in owns the model and the
 * wrapper refers to it, which fixes the order of teardown.
 */
#include "plugin/model/AudioPluginCoreWrapper.h"
#include "tests/plugin/PluginStateFixture.h"

#include <gtest/gtest.h>

using namespace Orvel::Audio::Plugin;

namespace
{

// Counts how often the event it listens to fires. It lives on a test's stack, so each test
// disconnects it before returning.
struct CWrapperCount : public Orvel::Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

class CoreWrapperTest : public Orvel::Tests::PluginStateFixture
{
protected:
    // "Bypass", then the core's "Gain", "Drive" and "Tone"; two output parameters.
    void MakeThreeInputs()
    {
        auto core = std::make_unique<Orvel::Tests::CTestFilter>(2, 2);
        core->AddInputParam("Gain", 0.0, 10.0, 1.0);
        core->AddInputParam("Drive", 0.0, 10.0, 0.0);
        core->AddInputParam("Tone", 0.0, 10.0, 5.0);
        core->AddInputString("Label", "none");
        core->AddOutputParam("Level");
        core->AddOutputParam("Peak");
        PluginFromCoreSettings record;
        // Ownership leaves the unique_ptr here; the record carries a raw pointer.
        record.core = core.release();
        auto model = std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App");
        CPluginState::Install(*model);
        plugin = std::make_unique<CAudioPluginFromCore>(std::move(model));
        wrapper = std::make_unique<CAudioPluginCoreWrapper>(plugin->GetModel());
    }

    void TearDown() override
    {
        wrapper.reset(); // before the model it points to
        PluginStateFixture::TearDown();
    }

    std::unique_ptr<CAudioPluginCoreWrapper> wrapper;
};

TEST_F(CoreWrapperTest, ShowsTheModelsInputsOnlyAndWritesThroughToThem)
{
    MakeThreeInputs();
    EXPECT_STREQ("Wrapped", wrapper->GetFormatName());
    EXPECT_EQ(nullptr, wrapper->GetEditor());
    EXPECT_EQ(wrapper.get(), wrapper->GetStateLock());
    EXPECT_EQ(&plugin->GetProductInfo(), &wrapper->GetProductInfo());
    EXPECT_EQ(plugin->GetParamsChangedEvent(), wrapper->GetParamsChangedEvent());
    IAudioProcessor& processor = *wrapper->GetAudioProcessor();
    // Six are Bypass, three inputs and two outputs. The wrapper stops after the first four, so
    // indexes 0 to 3 name the same parameter in both lists.
    EXPECT_EQ(6, plugin->GetParams().GetCount());
    ASSERT_EQ(4, processor.GetParams().GetCount());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(&Params().GetAt(i), &processor.GetParams().GetAt(i)) << i;
    EXPECT_STREQ("Tone", processor.GetConstParams().GetAt(3).GetInfo().GetName());

    CWrapperCount changes;
    Model().GetParamsChangedEvent().AddListener(&changes);
    processor.SetParamValue(2, 7.0);
    EXPECT_EQ(7.0, plugin->GetParams().GetAt(2).GetValue());
    EXPECT_EQ(1, changes.count);
    // Indexes 4 and 5 are Level and Peak in the plug-in's list but lie past the wrapper's four,
    // and -1 lies before them; such writes raise no event.
    for (int outside : {-1, 4, 5})
        processor.SetParamValue(outside, 3.0);
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(0.0, plugin->GetParams().GetAt(4).GetValue()); // an output of the plug-in, untouched
    Model().GetParamsChangedEvent().Disconnect(&changes);

    ASSERT_NE(nullptr, processor.GetStrings());
    ASSERT_EQ(1, processor.GetStrings()->GetCount());
    processor.GetStrings()->GetAt(0).SetValue("lead");
    EXPECT_EQ("lead", Label());
}

TEST_F(CoreWrapperTest, BypassThroughEitherFaceSwitchesBothOnce)
{
    MakeThreeInputs();
    IAudioProcessor& wrapped = *wrapper->GetAudioProcessor();
    CWrapperCount wrappedEvents, pluginEvents;
    wrapped.GetBypassChangedEvent()->AddListener(&wrappedEvents);
    plugin->GetBypassChangedEvent()->AddListener(&pluginEvents);

    struct Step
    {
        IAudioProcessor* through;
        bool bypass;
        int events; // each face's count afterwards
    };
    // Asking for the current state again raises nothing: the second step leaves both counts at 1.
    // Each real switch adds one on both faces, ending at 4.
    const Step steps[] = {
        {&wrapped, true, 1},     {&wrapped, true, 1},  {plugin.get(), false, 2},
        {plugin.get(), true, 3}, {&wrapped, false, 4},
    };
    for (const Step& step : steps)
    {
        step.through->SetBypass(step.bypass);
        EXPECT_EQ(step.bypass, wrapped.IsBypassed());
        EXPECT_EQ(step.bypass, plugin->IsBypassed());
        EXPECT_EQ(step.bypass ? 1.0 : 0.0, Param(0));
        EXPECT_EQ(step.events, wrappedEvents.count);
        EXPECT_EQ(step.events, pluginEvents.count);
    }
    wrapped.GetBypassChangedEvent()->Disconnect(&wrappedEvents);
    plugin->GetBypassChangedEvent()->Disconnect(&pluginEvents);
}

TEST_F(CoreWrapperTest, StateGoesThroughTheModel)
{
    MakeThreeInputs();
    Params().GetAt(1).SetValue(4.0);
    Orvel::Serialization::CXmlDataObject saved("Root");
    ASSERT_TRUE(wrapper->Serialize(saved));
    // Moves the value away from the saved 4.0, so that reading 4.0 at the end shows the load wrote
    // it.
    Params().GetAt(1).SetValue(9.0);
    wrapper->Lock();
    ASSERT_TRUE(wrapper->DeSerialize(saved));
    wrapper->Unlock();
    EXPECT_EQ(4.0, Param(1));
}

} // namespace
