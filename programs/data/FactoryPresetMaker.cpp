// Writes a program's factory presets at build time with the program's own plug-in
// record and preset writer, so every file is the plug-in state the program itself
// reads: "Default" (the state at the defaults, which the program loads at start while
// the user keeps no "Default" of their own) and a few named settings. They go below
// "Factory Presets" in the presets folder: a stored preset path whose file is gone is
// then looked up there again.
//
//   <Program>PresetMaker <Gritbox|Tidewell> <presets folder>
//
// The user folders the plug-in model makes go wherever HOME, XDG_CONFIG_HOME and
// XDG_DOCUMENTS_DIR point; the build points them into the build folder.

#include PRESET_PROGRAM_HEADER

#include "plugin/builtin/AudioPluginFromCore.h"
#include "plugin/state/PluginState.h"
#include "plugin/interfaces/PresetsManager.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct SPreset
{
    // Below "Factory Presets", without the extension.
    const char* path;
    // Parameters by name, in plain values; every other one stays at its default.
    std::vector<std::pair<const char*, double>> values;
};

// One preset per amplifier model, each set up for a familiar sound of that model.
const std::vector<SPreset>& GritboxPresets()
{
    static const std::vector<SPreset> presets = {
        {"Default", {}},
        {"Amps/Vintage Clean", {{"Model", 0}, {"Drive", 2.0}, {"Treble", 2.0}, {"Tone", 55}, {"Reverb", 18}}},
        {"Amps/Blues Crunch", {{"Model", 1}, {"Drive", 5.0}, {"Mid", 3.0}, {"Tone", 55}, {"Reverb", 10}}},
        {"Amps/Singing Lead",
         {{"Model", 2}, {"Drive", 8.0}, {"Mid", 4.0}, {"Volume", -3.0}, {"Reverb", 25}}},
        {"Amps/Clean Sparkle",
         {{"Model", 3}, {"Drive", 3.0}, {"Bass", 2.0}, {"Treble", 3.0}, {"Tone", 60}, {"Reverb", 20}}},
        {"Amps/Classic Rock",
         {{"Model", 4}, {"Drive", 6.5}, {"Bass", 1.0}, {"Mid", 2.0}, {"Treble", 1.0}, {"Tone", 60}, {"Reverb", 10}}},
        {"Amps/Modern High Gain",
         {{"Model", 5}, {"Drive", 9.0}, {"Bass", 4.0}, {"Mid", -4.0}, {"Treble", 3.0}, {"Tone", 65},
          {"Volume", -4.0}, {"Reverb", 8}}},
        {"Amps/Bass Grit", {{"Model", 6}, {"Drive", 3.0}, {"Bass", 4.0}, {"Treble", -2.0}, {"Tone", 40}}},
    };
    return presets;
}

// The receiver's scopes and the settings a longer or a drifting network path asks for.
const std::vector<SPreset>& TidewellPresets()
{
    static const std::vector<SPreset> presets = {
        {"Default", {}},
        {"Local Machine", {{"Rcv Scope", 1}}},
        {"Network Drift Compensated", {{"Rcv Scope", 2}, {"Drift Comp", 1}, {"Resampling", 2}}},
        {"Network Large Buffer", {{"Rcv Scope", 2}, {"Rcv Buffer", 4096}, {"Drift Comp", 1}}},
    };
    return presets;
}

// Sets the named parameters; false (after a line) when one is not there.
bool Apply(Orvel::Audio::Plugin::CAudioPluginFromCore& plugin, const SPreset& preset)
{
    Orvel::Audio::Plugin::CParamObjects& params = plugin.GetInputParams();
    for (int i = 0; i < params.GetCount(); ++i)
        params.GetAt(i).SetValue(params.GetAt(i).GetInfo().GetDefault());
    for (const auto& [name, value] : preset.values)
    {
        bool found = false;
        for (int i = 0; i < params.GetCount() && !found; ++i)
            if (std::strcmp(params.GetAt(i).GetInfo().GetName(), name) == 0)
            {
                params.GetAt(i).SetValue(value);
                found = true;
            }
        if (!found)
        {
            std::fprintf(stderr, "FactoryPresetMaker: %s has no parameter \"%s\"\n", preset.path, name);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "Gritbox") != 0 && std::strcmp(argv[1], "Tidewell") != 0))
    {
        std::fprintf(stderr, "usage: FactoryPresetMaker <Gritbox|Tidewell> <presets folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[2]) / "Factory Presets";
    const std::vector<SPreset>& presets =
        std::strcmp(argv[1], "Gritbox") == 0 ? GritboxPresets() : TidewellPresets();

    Orvel::App::SProgramSetup setup = PRESET_PROGRAM_SETUP();
    // No editor: nothing is shown, and the state's "GUI" entry stays empty.
    setup.product.createProductGUI = nullptr;
    const Orvel::Audio::Plugin::PluginFromCoreSettings record =
        Orvel::Audio::Plugin::BuildAudioPluginRecord(setup.product, nullptr);
    auto model = std::make_unique<Orvel::Audio::Plugin::CAudioPluginInternals>(record, "App");
    Orvel::Audio::Plugin::CPluginState::Install(*model);
    Orvel::Audio::Plugin::CAudioPluginFromCore plugin(std::move(model));
    Orvel::Audio::Plugin::IPresetsManager* manager = plugin.GetPresetsManager();
    if (manager == nullptr)
    {
        std::fprintf(stderr, "FactoryPresetMaker: the plug-in has no presets manager\n");
        return 1;
    }
    for (const SPreset& preset : presets)
    {
        const std::filesystem::path file = folder / (std::string(preset.path) + ".preset");
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        if (error || !Apply(plugin, preset) || !manager->SavePreset(file.c_str(), "Preset"))
        {
            std::fprintf(stderr, "FactoryPresetMaker: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
