/*
 * Tests how a model file is loaded for a plug-in: which "PLUGIN_" constants its text can use and
 * which objects end up in the model. The first half fills a factory from the connections and
 * compares the resulting defines, from an empty set of connections up to a running plug-in. The
 * second half loads small files in two passes, a pre-parse that finds out what the file refers to
 * and a parse that builds the objects. Between the passes the referenced objects of other models,
 * and with the state loader those of the plug-in, are brought in. The log lines show how far a
 * load got before it failed.
 */
#include <gtest/gtest.h>

#include "core/objects/MessageLog.h"
#include "core/timers/MessageLoop.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "plugin/interfaces/PluginGUIConnections.h"
#include "plugin/model/PluginModelLoading.h"
#include "skin/SkinParser.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"
#include "tests/plugin/HostEngineFixture.h"
#include "tests/plugin/PluginStateFixture.h"
#include "tests/skin/SkinTestSupport.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace Orvel;
using Audio::Plugin::CGUIConnections;

namespace
{

// The "PLUGIN_" defines a model factory gets from the connections.
std::map<std::string, std::string> PluginDefines(const Audio::Plugin::IPluginGUIConnections& connections)
{
    // Parser, model and factory exist just to receive the defines; no model file is parsed here.
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    AppEngine::CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    AppEngine::CSkinModelFactory factory(&log, parser, model, nullptr);
    Audio::Plugin::DefinePluginConstants(connections, factory);
    // Defines are looked up by name, so one missing from this list goes unnoticed by the tests. A
    // new constant has to be added here before it can be checked or counted.
    static const char* const kNames[] = {"PLUGIN_AUDIO_INPUTS_COUNT",
                                         "PLUGIN_AUDIO_OUTPUTS_COUNT",
                                         "PLUGIN_NAME",
                                         "PLUGIN_SHORT_NAME",
                                         "PLUGIN_VERSION",
                                         "PLUGIN_COPYRIGHT",
                                         "PLUGIN_MANUFACTURER",
                                         "PLUGIN_USER_DOCUMENTS_PATH",
                                         "PLUGIN_USER_DATA_PATH",
                                         "PLUGIN_DATA_PATH",
                                         "PLUGIN_INPUT_PARAMS_COUNT",
                                         "PLUGIN_INPUT_STRINGS_COUNT",
                                         "PLUGIN_INPUT_CURVES_COUNT",
                                         "PLUGIN_INPUT_SURFACES_COUNT",
                                         "PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT",
                                         "PLUGIN_OUTPUT_PARAMS_COUNT",
                                         "PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT",
                                         "PLUGIN_OUTPUT_STRINGS_COUNT",
                                         "PLUGIN_OUTPUT_CURVES_COUNT",
                                         "PLUGIN_OUTPUT_SURFACES_COUNT",
                                         "PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT",
                                         "PLUGIN_FORMAT",
                                         "PLUGIN_HAS_CPU_METER",
                                         "PLUGIN_HAS_TRANSPORT_CONTROL",
                                         "PLUGIN_HAS_AUDIO_IO_CONFIG"};
    // A name without a value is left out, which keeps "not defined" apart from "defined as empty".
    // The values are copied into strings because the factory that supplied the pointers ends with
    // this function.
    std::map<std::string, std::string> defines;
    for (const char* name : kNames)
        if (const char* value = factory.GetDefines().GetValue(name))
            defines[name] = value;
    return defines;
}

using Expected = std::vector<std::pair<const char*, std::optional<std::string>>>;

// An expected value of nullopt demands that the name is not defined at all. Names that are not
// mentioned are not checked, so a test can look at a single constant.
void ExpectDefines(const std::map<std::string, std::string>& defines, const Expected& expected)
{
    for (const auto& [name, value] : expected)
    {
        const auto found = defines.find(name);
        if (!value)
            EXPECT_EQ(found, defines.end()) << name;
        else if (found == defines.end())
            ADD_FAILURE() << name << " is not defined";
        else
            EXPECT_EQ(found->second, *value) << name;
    }
}

TEST(PluginConstants, WithoutSourcesOnlyCountsFormatAndFlagsAreDefined)
{
    // Connections with nothing filled in. What has no source, such as the name or a path, must
    // stay undefined, while counts and flags fall back to "0" and the format to an empty string.
    const CGUIConnections nothing;
    const auto defines = PluginDefines(nothing);
    ExpectDefines(defines, {{"PLUGIN_AUDIO_INPUTS_COUNT", std::nullopt},
                            {"PLUGIN_AUDIO_OUTPUTS_COUNT", std::nullopt},
                            {"PLUGIN_NAME", std::nullopt},
                            {"PLUGIN_VERSION", std::nullopt},
                            {"PLUGIN_DATA_PATH", std::nullopt},
                            {"PLUGIN_INPUT_PARAMS_COUNT", "0"},
                            {"PLUGIN_INPUT_STRINGS_COUNT", "0"},
                            {"PLUGIN_INPUT_CURVES_COUNT", "0"},
                            {"PLUGIN_INPUT_SURFACES_COUNT", "0"},
                            {"PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", "0"},
                            {"PLUGIN_OUTPUT_PARAMS_COUNT", "0"},
                            {"PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", "0"},
                            {"PLUGIN_OUTPUT_STRINGS_COUNT", "0"},
                            {"PLUGIN_OUTPUT_CURVES_COUNT", "0"},
                            {"PLUGIN_OUTPUT_SURFACES_COUNT", "0"},
                            {"PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", "0"},
                            {"PLUGIN_FORMAT", ""},
                            {"PLUGIN_HAS_CPU_METER", "0"},
                            {"PLUGIN_HAS_TRANSPORT_CONTROL", "0"},
                            {"PLUGIN_HAS_AUDIO_IO_CONFIG", "0"}});
    // Eleven object counts, the format and three flags make 15. The total also covers the names
    // not listed above, such as PLUGIN_SHORT_NAME, which must be undefined too.
    EXPECT_EQ(defines.size(), 15u);
}

TEST(PluginConstants, TransportControlNeedsAnEngineWithATransport)
{
    // Declared before the engine that gets its address, so it is destroyed after it.
    Tests::CHostTransport transport;
    Tests::CHostEngine withTransport(&transport);
    Tests::CHostEngine withoutTransport(nullptr);
    const struct
    {
        // An engine alone is not enough: the flag is "0" without an engine and also with one that
        // has no transport, and "1" only in the last case.
        Audio::Plugin::IAudioEngineControl* engine;
        const char* expected;
    } cases[] = {{nullptr, "0"}, {&withoutTransport, "0"}, {&withTransport, "1"}};
    for (const auto& c : cases)
    {
        CGUIConnections connections;
        connections.engineControl = c.engine;
        ExpectDefines(PluginDefines(connections), {{"PLUGIN_HAS_TRANSPORT_CONTROL", c.expected}});
    }
}

class PluginConstantsOfAPlugin : public Tests::PluginStateFixture
{
};

TEST_F(PluginConstantsOfAPlugin, DescribeTheRunningPlugin)
{
    Audio::Plugin::PluginModelOptions options;
    options.ioConfigurationChoice = true;
    // Set before Make(), which builds the core and applies it. The property and the string added
    // here account for the "1" expected for input custom properties and output strings.
    shapeCore = [](Orvel::Tests::CTestFilter& core)
    {
        core.AddInputProperty("Preset Data");
        core.AddOutputString("Status");
    };
    Make(true, options, "App");
    CGUIConnections connections;
    Model().FillGUIConnections(connections);
    const auto& paths = settings->GetDataPath();
    // Refers to the plug-in made above, so it is used only before the second Make() replaces that
    // plug-in. The expected list copies the texts into strings.
    const auto& product = Model().GetProductInfo();
    ExpectDefines(PluginDefines(connections),
                  {{"PLUGIN_AUDIO_INPUTS_COUNT", "2"},
                   {"PLUGIN_AUDIO_OUTPUTS_COUNT", "2"},
                   {"PLUGIN_NAME", std::string(product.GetName())},
                   {"PLUGIN_MANUFACTURER", std::string(product.GetManufacturer())},
                   {"PLUGIN_USER_DOCUMENTS_PATH", paths.GetUserDataFolder()},
                   {"PLUGIN_USER_DATA_PATH", paths.GetUserSettingsFolder()},
                   {"PLUGIN_DATA_PATH", paths.GetDataFolder()},
                   {"PLUGIN_INPUT_PARAMS_COUNT", "3"},
                   {"PLUGIN_INPUT_STRINGS_COUNT", "1"},
                   {"PLUGIN_INPUT_CURVES_COUNT", "1"},
                   {"PLUGIN_INPUT_SURFACES_COUNT", "0"},
                   {"PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", "1"},
                   {"PLUGIN_OUTPUT_PARAMS_COUNT", "2"},
                   {"PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", "0"},
                   {"PLUGIN_OUTPUT_STRINGS_COUNT", "1"},
                   {"PLUGIN_OUTPUT_CURVES_COUNT", "0"},
                   {"PLUGIN_OUTPUT_SURFACES_COUNT", "0"},
                   {"PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", "0"},
                   {"PLUGIN_FORMAT", "App"},
                   {"PLUGIN_HAS_CPU_METER", "0"},
                   {"PLUGIN_HAS_AUDIO_IO_CONFIG", "1"}});

    // Starts again from the defaults, which drops the choice of audio configurations; that is why
    // PLUGIN_HAS_AUDIO_IO_CONFIG goes from "1" to "0" while the CPU meter goes from "0" to "1".
    options = {};
    options.cpuMeter = true;
    Make(true, options, "SelfBuiltin");
    // Filled again because the earlier contents describe the plug-in that has just been replaced.
    Model().FillGUIConnections(connections);
    ExpectDefines(PluginDefines(connections), {{"PLUGIN_FORMAT", "SelfBuiltin"},
                                               {"PLUGIN_HAS_CPU_METER", "1"},
                                               {"PLUGIN_HAS_AUDIO_IO_CONFIG", "0"}});
}

// Model files of a plug-in in a scratch folder, loaded into a fresh model.
class ModelFileLoading : public ::testing::Test
{
protected:
    // Writes the text to a file first, since the loader takes a path. The optional models are
    // those whose objects the file may refer to; left null, there is nothing to import from.
    bool LoadConstants(const std::string& text, AppEngine::ISkinModel* first = nullptr,
                       AppEngine::ISkinModel* second = nullptr)
    {
        const std::string path = folder.Write("test.model", text);
        return Audio::Plugin::LoadModelWithPluginConstants(path.c_str(), model, connections, &log, first,
                                                           second, nullptr);
    }
    bool Has(const char* id) const { return model.GetObjects()->GetObject(id) != nullptr; }
    double Value(const char* id) const
    {
        auto* param =
            Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(model.GetObjects()->GetObject(id));
        // The -1.0 stands for an object that is missing or is not a parameter, so a lookup that
        // fails cannot pass for the 5.0 a test expects.
        return param != nullptr ? param->GetValue() : -1.0;
    }

    CoreUtilities::CMemMessageLog log;
    // Built without threads, so the tests look into it directly instead of going through an
    // invoker.
    AppEngine::CSkinModel model{nullptr, nullptr, nullptr, nullptr};
    CGUIConnections connections;
    Skin::Testing::CScratchFolder folder;
};

// A named model holding the parameters "a" and "b".
struct CExtraModel
{
    explicit CExtraModel(const char* name)
    {
        // The name is what a model file writes in front of the dot: parameter "a" of the model
        // named "x" is asked for as 'x.a'.
        model.SetName(name);
        for (const char* id : {"a", "b"})
            model.AddObject(id, new DataModel::Objects::CCaptureParam(), nullptr, 1);
    }
    AppEngine::CSkinModel model{nullptr, nullptr, nullptr, nullptr};
};

TEST_F(ModelFileLoading, LogsBothPassesAndSeesTheConstants)
{
    connections.SetFormatName("App");
    // 'count' is created because the file lists it as required, while nothing refers to 'never',
    // so it must be left out. The maximum of 100 leaves room for a two-digit default, so a wrong
    // digit from the constant would show in the value instead of being cut off.
    ASSERT_TRUE(LoadConstants("<MODEL id='m'><REQUIRED_OBJECTS object_ids='count'/>"
                              "<PARAM id='count' max='100' default='$PLUGIN_HAS_CPU_METER$5'/>"
                              "<PARAM id='never'/></MODEL>"));
    const std::vector<std::string> lines = Skin::Testing::Messages(log);
    // An ASSERT, because the next checks index the first two lines.
    ASSERT_GE(lines.size(), 2u);
    // Messages are listed as level, colon and text; the progress lines have level 2, and the fatal
    // ones counted below have level 0.
    EXPECT_EQ(lines[0], "2:Pre-Parsing the model...");
    EXPECT_EQ(lines[1], "2:Parsing the model...");
    EXPECT_EQ(log.GetLevelCount(0), 0);
    // "0" and "5": the define stood in the file's text.
    EXPECT_EQ(Value("count"), 5.0);
    EXPECT_FALSE(Has("never"));
    // The constants loader makes the plug-in's values available as text but brings in none of its
    // objects.
    EXPECT_FALSE(Has("dsp.input0"));
}

TEST_F(ModelFileLoading, AFailedPreParseImportsNothing)
{
    CExtraModel extra("x");
    // The MODEL element is never closed, so the pre-parse fails. 'x.a' is referred to and
    // available in the extra model, so its absence afterwards is due to the early stop and not to
    // a failed lookup.
    EXPECT_FALSE(LoadConstants("<MODEL id='m'><REQUIRED_OBJECTS object_ids='x.a'/>", &extra.model));
    EXPECT_FALSE(Has("x.a"));
    const std::vector<std::string> lines = Skin::Testing::Messages(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "2:Pre-Parsing the model...");
    // The first pass was announced and the second was not, which pins the failure to the
    // pre-parse.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "2:Parsing the model..."), 0);
}

TEST_F(ModelFileLoading, AFailedParseLogsTheFatalLineAfterTheImport)
{
    CExtraModel extra("x");
    // This text is well formed, so the pre-parse passes and the import runs; the link without a
    // 'to' then fails in the second pass.
    EXPECT_FALSE(LoadConstants(
        "<MODEL id='m'><REQUIRED_OBJECTS object_ids='x.a'/><PARAM_LINK from='x.a'/></MODEL>", &extra.model));
    // A failed parse does not undo the import. A caller that gets false may hold a partly filled
    // model and must not take it for an empty one.
    EXPECT_TRUE(Has("x.a"));
    const std::vector<std::string> lines = Skin::Testing::Messages(log);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0:Fatal error: model parsing failed"), lines.end());
}

TEST_F(ModelFileLoading, ImportsOnlyReferencedObjectsOfBothExtraModels)
{
    CExtraModel first("x");
    CExtraModel second("y");
    // Takes a different parameter from each extra model. Both models hold "a" and "b", so the two
    // that were not asked for show that the selection goes by model and object together.
    ASSERT_TRUE(LoadConstants("<MODEL id='m'><REQUIRED_OBJECTS object_ids='x.a;y.b'/></MODEL>", &first.model,
                              &second.model));
    const struct
    {
        const char* id;
        bool present;
    } cases[] = {{"x.a", true}, {"x.b", false}, {"y.a", false}, {"y.b", true}};
    for (const auto& c : cases)
        EXPECT_EQ(Has(c.id), c.present) << c.id;
}

// The plug-in's own objects join a model file only through the state loader,
// and only those the file refers to.
class PluginModelFileLoading : public Tests::PluginStateFixture
{
protected:
    using Loader = bool (*)(const char*, AppEngine::ISkinModel&, const Audio::Plugin::IPluginGUIConnections&,
                            Core::IMessageLog*, AppEngine::ISkinModel*, AppEngine::ISkinModel*,
                            Audio::Plugin::CModelCallback);
};

TEST_F(PluginModelFileLoading, ExportsOnlyReferencedPluginObjects)
{
    // A real plug-in is needed here, because its own objects are what the state loader exports.
    Make();
    CGUIConnections connections;
    Model().FillGUIConnections(connections);
    const std::string path = (root / "plugin.model").string();
    WriteText(path, "<MODEL id='m'><REQUIRED_OBJECTS object_ids='dsp.input0;dsp.output1'/></MODEL>");
    // Both loaders have the same signature, so one table can run them on the same file and
    // connections. The state loader brings in the two objects the file names and also
    // 'midi.last_message', which it does not name. 'dsp.input0.paused' stays out although it
    // belongs to a named input: a reference to an object does not pull in those below it.
    const struct
    {
        const char* loader;
        Loader load;
        std::vector<std::pair<const char*, bool>> objects;
    } cases[] = {
        {"state",
         &Audio::Plugin::LoadModelWithPluginState,
         {{"dsp.input0", true},
          {"dsp.output1", true},
          {"dsp.input1", false},
          {"dsp.input0.paused", false},
          {"midi.last_message", true}}},
        {"constants",
         &Audio::Plugin::LoadModelWithPluginConstants,
         {{"dsp.input0", false}, {"dsp.output1", false}, {"midi.last_message", false}}},
    };
    for (const auto& c : cases)
    {
        // Thread, log and model are new for each case, so objects exported by the state loader
        // cannot be mistaken for the work of the constants loader. The thread is declared first
        // because the model uses it and must be destroyed before it.
        System::CMessageLoopThread thread;
        CoreUtilities::CMemMessageLog log;
        AppEngine::CSkinModel model(&thread, &thread, nullptr, nullptr);
        EXPECT_TRUE(c.load(path.c_str(), model, connections, &log, nullptr, nullptr, nullptr)) << c.loader;
        for (const auto& [id, present] : c.objects)
            EXPECT_EQ(model.GetObjects()->GetObject(id) != nullptr, present) << c.loader << " " << id;
    }
}

TEST_F(PluginModelFileLoading, AFailedPreParseExportsNothing)
{
    Make();
    CGUIConnections connections;
    Model().FillGUIConnections(connections);
    const std::string path = (root / "broken.model").string();
    // Never closed: the pre-parse fails before the plug-in's objects would be exported.
    WriteText(path, "<MODEL id='m'><REQUIRED_OBJECTS object_ids='dsp.input0'/>");
    System::CMessageLoopThread thread;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model(&thread, &thread, nullptr, nullptr);
    // Run with the state loader, as the constants loader would leave the plug-in's objects out in
    // any case and prove nothing.
    EXPECT_FALSE(Audio::Plugin::LoadModelWithPluginState(path.c_str(), model, connections, &log, nullptr,
                                                         nullptr, nullptr));
    // The last MIDI message is exported whatever the file refers to, so its absence shows no export ran.
    for (const char* id : {"dsp.input0", "midi.last_message"})
        EXPECT_EQ(model.GetObjects()->GetObject(id), nullptr) << id;
    const std::vector<std::string> lines = Skin::Testing::Messages(log);
    // No second pass was announced, so the load ended in the pre-parse and not in a later failure
    // that happened to leave the model empty.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "2:Parsing the model..."), 0);
}

} // namespace
