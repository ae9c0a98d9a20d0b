// A plug-in slot declared by a skin's model section: the element's attributes reach the
// slot, which binds the section's own objects and follows its plug-in property through
// loading, replacing and a missing plug-in.

#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/description/FilterProductInfo.h"
#include "gui/core/native/WidgetAdapter.h"
#include "hosting/slot/LoadAudioPluginAction.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui.h"
#include "tests/hosting/vst2/TestVstSupport.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Orvel;
using namespace Orvel::AppEngine::Testing;
namespace Obj = DataModel::Objects;

// Gives a test a loaded model section with one slot action in it. A test must check `loaded`
// first, since the accessors below use the object they look up without a null test.
struct CSlotSkinSection : CModelSectionHost
{
    // The attributes are pasted in just before the element's closing "/>", so they must be whole
    // attribute text such as "no_plugin_string='Empty Slot'".
    explicit CSlotSkinSection(const std::string& slotAttributes)
    {
        // The skin's widget, which the skin's own window would give.
        WinUi::Testing::UseMemoryBackend();
        // Created after the memory backend is chosen, so that the window belongs to that backend.
        skinWindow = WinUi::CreateWindowExA(0, "STATIC", "Skin", WinUi::WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                            nullptr, nullptr, nullptr, nullptr);
        auto* widget = new Runtime::CDynamicObject();
        widget->AddTypedInterface<GUI::IWidget>(GUI::GetOrCreateWidgetAdapter(skinWindow), false);
        model.GetObjects()->AddObject("orvelUI.widget", widget, 1);
        // The action type and the widget object are put in place before Load, because the ACTION
        // element below names this type and the slot takes hold of the widget.
        factory.RegisterActionFactory("load_plugin_action",
                                      new Audio::PluginHost::CLoadAudioPluginActionFactory(nullptr, nullptr),
                                      true);
        // The ids in the ACTION element refer to objects declared earlier in the same text:
        // plugin_error_param_id='slot_error', for example, points at the PARAM with the id
        // slot_error.
        loaded = Load(
            "<PROPERTY id='dsp.input_property2'/><PARAM id='dsp.sample_rate' max='192000' default='48000'/>"
            "<PARAM id='dsp.max_block_size' max='8192' default='512'/>"
            "<PARAM id='dsp.connected_inputs_count' max='64' default='2'/>"
            "<PARAM id='dsp.connected_outputs_count' max='64' default='2'/>"
            "<PARAM id='dsp.input_busses_count' max='8' default='1'/>"
            "<PARAM id='dsp.output_busses_count' max='8' default='1'/>"
            "<STRING id='slot_name'/><STRING id='slot_custom'/>"
            "<PARAM id='slot_error' max='1'/><PARAM id='slot_loaded' max='1'/>"
            "<ACTION type='load_plugin_action' id='slot' plugin_property_id='dsp.input_property2' "
            "plugin_name_string_id='slot_name' plugin_custom_name_string_id='slot_custom' "
            "plugin_error_param_id='slot_error' plugin_loaded_param_id='slot_loaded' " +
            slotAttributes + "/>");
    }
    void Store(const Obj::IDynamicPropertyValue& value)
    {
        Get<Obj::ICaptureCustomProperty>("dsp.input_property2")->SetValue(value);
    }
    double Param(const char* id) { return Get<Obj::ICaptureParam>(id)->GetValue(); }
    std::string Text(const char* id)
    {
        // A string without a value is read as "", because building a std::string from a null
        // pointer is undefined.
        const char* text = Get<Obj::ICaptureString>(id)->GetValue();
        return text != nullptr ? text : "";
    }
    // The model is inherited and would be destroyed after this body, too late for the window, so
    // it is emptied by hand first.
    ~CSlotSkinSection()
    {
        // The slot lets go of the widget before the window and its widget go.
        model.Clear();
        WinUi::DestroyWindow(skinWindow);
    }
    WinUi::HWND skinWindow = nullptr;
    bool loaded = false;
};

template <class T>
T* Get(CSlotSkinSection& section, const char* id)
{
    return section.Get<T>(id);
}

TEST(SlotSkinModel, TheDeclaredSlotFollowsItsPropertyThroughTheSectionsObjects)
{
    // Declared before the section and the values, so it is destroyed last, after everything that
    // uses the plug-in.
    Orvel::Tests::CTestVstModule module("TestVstGain");
    ASSERT_TRUE(module.IsLoaded());
    CSlotSkinSection section("no_plugin_string='Empty Slot'");
    ASSERT_TRUE(section.loaded) << ::testing::PrintToString(section.Problems());
    EXPECT_EQ(section.Text("slot_name"), "Empty Slot");
    EXPECT_EQ(section.Param("slot_loaded"), 0.0);

    Audio::VSTHost::CVSTPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPlugin(module.Path(), 0));
    // The expected name is read from the loaded value, and checked not to be empty, so that the
    // comparison below proves something.
    const std::string productName = value.GetPluginHolder()->GetItem()->GetProductInfo().GetName();
    ASSERT_FALSE(productName.empty());
    section.Store(value);
    EXPECT_EQ(section.Param("slot_loaded"), 1.0);
    EXPECT_EQ(section.Param("slot_error"), 0.0);
    EXPECT_EQ(section.Text("slot_name"), productName);
    // A custom name takes the place of the product name without the property being stored again.
    Get<Obj::ICaptureString>(section, "slot_custom")->SetValue("Lead");
    EXPECT_EQ(section.Text("slot_name"), "Lead");

    Audio::VSTHost::CVSTPluginPropertyValue missing;
    // Only an identity is set and LoadPlugin is not called, so the value describes a plug-in that
    // it does not hold.
    missing.SetIdentity("/nowhere/Missing.so", 7, "Missing");
    section.Store(missing);
    EXPECT_EQ(section.Param("slot_loaded"), 0.0);
    EXPECT_EQ(section.Param("slot_error"), 1.0);
    EXPECT_EQ(section.Text("slot_name"), "Plug-In Missing!");
}

} // namespace
