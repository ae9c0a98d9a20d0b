#pragma once

// A plug-in made from a small test core, with the plug-in state installed (the
// model brings its presets), over a file layout whose factory data, settings
// and user documents lie in a fresh temporary folder.

#include <gtest/gtest.h>

#include "core/objects/NamedAttributes.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "plugin/builtin/AudioPluginFromCore.h"
#include "plugin/state/PluginState.h"
#include "plugin/model/Presets.h"
#include "serialization/XmlDataObject.h"
#include "tests/datamodel/TestFilters.h"
#include "tests/plugin/TempUserFolders.h"
#include "tests/plugin/TestCoreState.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace Orvel::Tests
{

// Factory data under <root>/data, settings under <root>/settings, user presets under <root>/user.
class CStateTestPaths : public Audio::Plugin::CAudioPluginFilePathsBase
{
public:
    explicit CStateTestPaths(const std::string& root, bool withDocuments = true)
    {
        SetFactoryPaths(root + "/data/");
        SetSettingsFolder(root + "/settings/");
        SetUserFolders(withDocuments ? root + "/user/" : std::string(), true);
    }
};

// The test core with an internal state object.
class CStatefulTestFilter : public Orvel::Tests::CTestFilter
{
public:
    using CTestFilter::CTestFilter;
    void* GetMIDIOutput() override { return static_cast<Serialization::ISerializable*>(&state); }
    void OnEditorChanged() override { ++editorChanges; }
    CTestCoreState state;
    int editorChanges = 0;
};

class PluginStateFixture : public TempUserFolders
{
protected:
    using Config = Audio::Plugin::TAudioPluginConfig<CStateTestPaths>;

    void SetUp() override
    {
        TempUserFolders::SetUp();
        base = (root / "layout").string();
        std::filesystem::create_directories(base + "/data");
        settings = std::make_unique<Config>(base, true);
    }

    void TearDown() override
    {
        plugin.reset();
        settings.reset();
        TempUserFolders::TearDown();
    }

    // Core: "Gain" (0..10, default 1), "Drive" (0..10, default 0, not saved
    // while at its default), a private parameter, a string, a curve; two
    // output parameters. The model has "Bypass" first: 3 input parameters.
    void Make(bool withDocuments = true, Audio::Plugin::PluginModelOptions options = {},
              const char* hostKind = "App")
    {
        plugin.reset(); // the model must go before the settings it uses
        if (settings == nullptr || withDocuments != hasDocuments)
        {
            settings = std::make_unique<Config>(base, withDocuments);
            hasDocuments = withDocuments;
        }
        std::unique_ptr<Orvel::Tests::CTestFilter> core;
        if (coreWithState)
            core = std::make_unique<CStatefulTestFilter>(2, 2);
        else
            core = std::make_unique<Orvel::Tests::CTestFilter>(2, 2);
        core->AddInputParam("Gain", 0.0, 10.0, 1.0);
        core->AddInputParam("Drive", 0.0, 10.0, 0.0);
        auto* metadata = new DataModel::Objects::CMTSharedMetadata;
        metadata->AddPersistentWhenDefaultParam(false);
        using DataModel::Objects::CParamInfo;
        const_cast<CParamInfo&>(dynamic_cast<const CParamInfo&>(core->GetInputParams().GetAt(1)))
            .AttachUserData(metadata, true);
        core->AddPrivateInputParam("Trim", 0.5);
        core->AddInputString("Label", "none");
        core->AddInputCurve("Shape");
        core->AddOutputParam("Level");
        core->AddOutputParam("Peak");
        if (shapeCore)
            shapeCore(*core);
        Audio::Plugin::PluginFromCoreSettings record;
        record.core = core.release();
        record.packageInfo = package;
        record.engineControl = engine;
        record.modelOptions = options;
        record.gui = makeGUI ? makeGUI() : nullptr;
        auto model = std::make_unique<Audio::Plugin::CAudioPluginInternalsBase>(record, *settings, hostKind);
        Audio::Plugin::CPluginState::Install(*model);
        presets = &model->GetPresets();
        plugin = std::make_unique<Audio::Plugin::CAudioPluginFromCore>(std::move(model));
    }

    Audio::Plugin::CAudioPluginInternalsBase& Model() { return plugin->GetModel(); }
    Orvel::Tests::CTestFilter& TestCore()
    {
        return dynamic_cast<Orvel::Tests::CTestFilter&>(*Model().GetCore());
    }
    Audio::Plugin::CParamObjects& Params() { return *Model().GetInputParams(); }
    double Param(int index) { return Params().GetAt(index).GetValue(); }
    // Read under the state lock, while another thread may be loading a state.
    double LockedParam(int index)
    {
        Model().LockState();
        const double value = Param(index);
        Model().UnlockState();
        return value;
    }
    std::string Label()
    {
        std::unique_ptr<const char[]> text(Model().GetBridge().GetInputStrings().GetElement(0).CreateValue());
        return text.get();
    }
    std::string FactoryFolder() const { return settings->GetDataPath().GetFactoryPresetsFolder(); }
    std::string UserFolder() const { return settings->GetDataPath().GetUserPresetsFolder(); }

    // The state written in `context` (null: none), as the indented XML text of a preset file.
    std::string StateText(const char* context, bool incremental = false)
    {
        Core::CNamedAttributes attributes;
        if (context != nullptr)
            attributes.SetValue("ApplicativeContext", context);
        if (incremental)
            attributes.SetValue("Incremental", "true");
        Serialization::CXmlDataObject data("Preset");
        data.SetContext(&attributes);
        EXPECT_TRUE(Model().Serialize(data));
        const std::string file = (root / "state.xml").string();
        EXPECT_TRUE(data.SaveFile(file.c_str()));
        return ReadText(file);
    }

    // Reads a state from XML text in `context`, complete or partial.
    void Load(const std::string& xml, const char* context, bool partial = false,
              const char* extraName = nullptr, const char* extraValue = nullptr)
    {
        Core::CNamedAttributes attributes;
        if (context != nullptr)
            attributes.SetValue("ApplicativeContext", context);
        if (extraName != nullptr)
            attributes.SetValue(extraName, extraValue);
        Serialization::CXmlDataObject document("Preset");
        ASSERT_TRUE(document.LoadFromText(xml.c_str()));
        Serialization::CXmlBaseDataObject data(document.GetElement(), Serialization::kValuesAsAttributes,
                                               &attributes, partial);
        EXPECT_TRUE(Model().DeSerialize(data));
    }

    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void WriteText(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string base;
    std::unique_ptr<Config> settings;
    bool hasDocuments = true;
    // Run by Make on the test core before the model takes it (further objects, a latency).
    std::function<void(Orvel::Tests::CTestFilter&)> shapeCore;
    // Make builds a core with an internal state object (CoreState()).
    bool coreWithState = false;
    CStatefulTestFilter& StatefulCore() { return dynamic_cast<CStatefulTestFilter&>(TestCore()); }
    // Handed to the model with the core; null: none.
    const Audio::Plugin::IPackageInfo* package = nullptr;
    // Makes the editor that the record hands to the model; empty: none.
    std::function<Audio::Plugin::IPluginGUI*()> makeGUI;
    Audio::Plugin::IAudioEngineControl* engine = nullptr;
    std::unique_ptr<Audio::Plugin::CAudioPluginFromCore> plugin;
    Audio::Plugin::CPresetsManager* presets = nullptr;
};

} // namespace Orvel::Tests
