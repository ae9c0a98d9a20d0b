/*
 * Checks what a custom input property holds when its metadata marks it as standing for the plug-in
 * that owns it. MakeWithSelfProperty builds a model around a test filter and must run first in a
 * test, because it sets the plug-in and presets the other calls rely on. SelfValue then fetches
 * the property's current value, and the tests follow that value back to the model's own parameters
 * and through a reset.
 */
#include "pluginhost/BuiltInPluginPropertyValue.h"
#include "tests/plugin/PluginStateFixture.h"

#include <gtest/gtest.h>

using namespace Orvel::Audio::Plugin;
using Orvel::Audio::PluginHost::CBuiltInPluginPropertyValue;

namespace
{

class SelfPluginTest : public Orvel::Tests::PluginStateFixture
{
protected:
    // "Bypass", "Gain", and an input custom property "Self" marked as standing for the plug-in itself.
    void MakeWithSelfProperty(bool marked)
    {
        auto core = std::make_unique<Orvel::Tests::CTestFilter>(2, 2);
        // Gain lands at index 1, after Bypass, and its default of 1.0 is the value the reset test
        // expects back.
        core->AddInputParam("Gain", 0.0, 10.0, 1.0);
        core->AddInputProperty("Self");
        auto* metadata = new Orvel::DataModel::Objects::CMTSharedMetadata;
        // The unmarked case still adds a parameter named "self_plugin", which shows that the name
        // alone doesn't make the property hold the plug-in.
        if (marked)
            ASSERT_TRUE(metadata->AddSelfPluginParams());
        else
            metadata->AddParam("self_plugin",
                               Orvel::DataModel::Objects::CParamInfo(0, 0.0, 1.0, 0.0, "", "", ""));
        using Orvel::DataModel::Objects::CCustomPropertyInfo;
        // The core hands out its properties as const, hence the cast. The metadata goes on before
        // the core passes to the model.
        const_cast<CCustomPropertyInfo&>(
            dynamic_cast<const CCustomPropertyInfo&>(core->GetInputProperties().GetAt(0)))
            .AttachUserData(metadata, true);
        PluginFromCoreSettings record;
        record.core = core.release();
        auto model = std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App");
        CPluginState::Install(*model);
        // This points into the model itself, so moving the unique_ptr on the next line doesn't
        // disturb it.
        presets = &model->GetPresets();
        plugin = std::make_unique<CAudioPluginFromCore>(std::move(model));
    }

    // The built-in plug-in value the property holds now, or null.
    const CBuiltInPluginPropertyValue* SelfValue()
    {
        // The member keeps a reference to the item so that the raw pointer returned below stays
        // usable; the next call replaces it.
        held = Model().GetBridge().GetInputProperties().GetElement(0).GetCurrentItem();
        if (held.Get() == nullptr)
            return nullptr;
        return static_cast<const CBuiltInPluginPropertyValue*>(
            held.Get()->GetItem().GetConstInterface(Orvel::Runtime::TypeIdOf<CBuiltInPluginPropertyValue>()));
    }

    void TearDown() override
    {
        // Dropped before the base teardown, so that no reference to a property item outlasts it.
        held = {};
        PluginStateFixture::TearDown();
    }

    Orvel::Core::RefCountItemPtr<const Orvel::DataModel::Objects::IDynamicPropertyValue&> held;
};

TEST_F(SelfPluginTest, AMarkedPropertyHoldsTheModelAsAWrappedPluginThroughAResetToDefaults)
{
    MakeWithSelfProperty(true);
    const CBuiltInPluginPropertyValue* value = SelfValue();
    ASSERT_NE(nullptr, value);
    IAudioPlugin* self = value->GetPlugin();
    ASSERT_NE(nullptr, self);
    EXPECT_STREQ("Wrapped", self->GetFormatName());
    EXPECT_EQ("", value->GetPluginID());
    IAudioProcessor& processor = *self->GetAudioProcessor();
    ASSERT_EQ(2, processor.GetParams().GetCount());
    // Set through the wrapped plug-in and read back from the model, which proves that the two
    // share their parameters.
    processor.SetParamValue(1, 6.0);
    EXPECT_EQ(6.0, Param(1));

    ASSERT_TRUE(presets->LoadInitialPreset());
    EXPECT_EQ(1.0, Param(1)); // the reset reached the parameters...
    const CBuiltInPluginPropertyValue* after = SelfValue();
    ASSERT_NE(nullptr, after); // ...but not the property
    EXPECT_EQ(self, after->GetPlugin());
}

TEST_F(SelfPluginTest, AnUnmarkedPropertyKeepsItsEmptyValue)
{
    MakeWithSelfProperty(false);
    EXPECT_EQ(nullptr, SelfValue());
}

} // namespace
