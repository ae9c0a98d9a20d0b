// A built-in plug-in made by the shared factory carries the plug-in state: it
// reads a preset document (missing values back to their defaults) and writes
// its values for the host that saves it.

#include "core/objects/NamedAttributes.h"
#include "core/objects/ObjectsFactory.h"
#include "datamodel/description/PackageInfo.h"
#include "plugin/builtin/SharedAudioPluginFactory.h"
#include "plugin/settings/AudioPluginFilePaths.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "plugin/interfaces/PresetsManager.h"
#include "serialization/XmlDataObject.h"
#include "tests/datamodel/TestFilters.h"
#include "tests/plugin/TempUserFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

using namespace Orvel::Audio::Plugin;

// Lives at file scope because the setup holds its address, which has to stay valid for the
// plug-ins made from it.
const CPackageInfo kPackage("Orvel", "Test Package", "Test Component");

// Returns a new core for each call. In the plug-in "Gain" becomes parameter 1 and "Tone" parameter
// 2.
Orvel::Audio::DSP::IFilter* MakeCore()
{
    auto* core = new Orvel::Tests::CTestFilter(2, 2);
    core->AddInputParam("Gain", 0.0, 10.0, 1.0);
    core->AddInputParam("Tone", 0.0, 10.0, 5.0);
    return core;
}

class SharedFactoryTest : public Orvel::Tests::TempUserFolders
{
protected:
    std::unique_ptr<IAudioPlugin> Make()
    {
        CSharedAudioPluginSetup setup;
        setup.classId = "{0F7C2E11-5B3A-4C61-9D0E-6A1B2C3D4E5F}";
        setup.package = &kPackage;
        setup.createCore = &MakeCore;
        // The factory is a local that ends with this function, so the plug-ins have to work
        // without it. A failed creation gives an empty pointer, which the tests check first.
        CSharedAudioPluginFactory factory(setup);
        return std::unique_ptr<IAudioPlugin>(static_cast<IAudioPlugin*>(
            factory.CreateObject(setup.classId.c_str(), Orvel::Runtime::kBuiltInPluginFactoryCategoryId)));
    }

    static double Value(IAudioPlugin& plugin, int index)
    {
        return plugin.GetAudioProcessor()->GetConstParams().GetAt(index).GetValue();
    }
};

TEST_F(SharedFactoryTest, APluginReadsAPresetDocumentAndWritesItsState)
{
    auto plugin = Make();
    ASSERT_NE(nullptr, plugin);
    // Moves "Tone" off its default of 5.0, so that finding 5.0 after loading proves a reset and
    // not an untouched value.
    plugin->GetAudioProcessor()->SetParamValue(2, 9.0);

    // Parameters are numbered with "Bypass" first; "Tone" (p2) is missing and goes back to its default.
    Orvel::Core::CNamedAttributes context;
    context.SetValue("ApplicativeContext", "Preset");
    Orvel::Serialization::CXmlDataObject preset("Root");
    preset.SetContext(&context);
    // The document gives p0 (the bypass) and p1 ("Gain", 7.5) only, matching its count of 2.
    ASSERT_TRUE(preset.LoadFromText(
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<Preset version="4"><inputParams count="2" p0="0" p1="7.5"/><model/></Preset>)"));
    EXPECT_TRUE(plugin->DeSerialize(preset));
    EXPECT_EQ(7.5, Value(*plugin, 1));
    EXPECT_EQ(5.0, Value(*plugin, 2));

    Orvel::Serialization::CXmlDataObject saved("Preset");
    saved.SetContext(&context);
    ASSERT_TRUE(plugin->Serialize(saved));
    // A new plug-in has not seen 7.5, so the value can only come from the saved document.
    auto other = Make();
    ASSERT_NE(nullptr, other);
    EXPECT_TRUE(other->DeSerialize(saved));
    EXPECT_EQ(7.5, Value(*other, 1));
}

// Each plug-in answers for its component's presets.
TEST_F(SharedFactoryTest, APluginHasItsOwnPresetsManager)
{
    // Both plug-ins are alive at the same time, so different addresses really mean different
    // managers.
    auto first = Make();
    auto second = Make();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    IPresetsManager* presets = first->GetPresetsManager();
    ASSERT_NE(nullptr, presets);
    EXPECT_NE(presets, second->GetPresetsManager());
    EXPECT_EQ(presets->GetFactoryPresets().GetCount(), 0) << "the test component ships none";
}

// A built-in component's plug-in finds the component's user presets when it is
// made, and starts from its "Default" preset.
TEST_F(SharedFactoryTest, APluginStartsFromItsComponentsDefaultPreset)
{
    const CSharedAudioPluginFilePaths paths(kPackage, true);
    const std::string folder = paths.GetUserPresetsFolder();
    ASSERT_FALSE(folder.empty());
    // The presets have to be on disk before Make, as the plug-in looks for them while it is built.
    // Each stream is a temporary, so its file is closed before the next begins.
    std::filesystem::create_directories(folder);
    for (const char* name : {"Default", "Warm"})
        std::ofstream(folder + "/" + name + ".preset")
            << R"(<?xml version="1.0" encoding="UTF-8"?>)"
            << R"(<Preset version="4"><inputParams count="3" p0="0" p1="6.5" p2="2"/></Preset>)";

    auto plugin = Make();
    ASSERT_NE(nullptr, plugin);
    IPresetsManager* presets = plugin->GetPresetsManager();
    ASSERT_NE(nullptr, presets);
    // "Default" comes first in the list and "Warm" second, at index 1.
    ASSERT_EQ(presets->GetUserPresets().GetCount(), 2);
    EXPECT_STREQ(presets->GetUserPresets().GetAt(1).GetName(), "Warm");
    // Parameter 1 would be 1.0 without a preset. The two files have the same content, so 6.5 shows
    // only that one was loaded; the preset name checked below tells which.
    EXPECT_EQ(6.5, Value(*plugin, 1)) << "the initial preset is the component's Default";
    EXPECT_EQ(2.0, Value(*plugin, 2));
    std::unique_ptr<char[]> name(presets->GetCurrentPresetName());
    EXPECT_STREQ(name.get(), "Default");
}

} // namespace
