#pragma once

// What makes a program's built-in plug-in this product: one plain record that
// the standalone application fills from the product functions of its program
// and hands to the plug-in internals, which build the plug-in around it. The
// shared factory of built-in plug-ins fills the same record for each plug-in
// it creates by name.
//
// The record carries pointers only; which object finally deletes the filter
// and the GUI is settled by the plug-in internals.

#include "datamodel/description/PresetPrograms.h"

#include <cstdint>

namespace Orvel::Audio::DSP
{
class IFilter;
class IConstFilterProductInfo;
} // namespace Orvel::Audio::DSP

namespace Orvel::Audio::Plugin
{

class IPackageInfo;
class IPluginGUI;
class IAudioEngineControl;

// Options the plug-in internals copy and read. The plug-in internals and the
// plug-in model give the unnamed flags and the reserved value their effect;
// their order and widths are fixed here.
struct PluginModelOptions
{
    bool flag1 = true;
    // Steps the undo history keeps.
    std::uint32_t undoHistorySize = 128;
    // The editor adds the per-preset skin entries ("Preset Skin") to its skin menu.
    bool presetSkins = true;
    // 0, 1 or 2; the plug-in internals turn 2 into 0 or 1 from the preset banks they find.
    std::uint32_t defaultPresetMode = 2;
    // Processing time is measured and offered as a CPU meter (skins see
    // "PLUGIN_HAS_CPU_METER" as "1").
    bool cpuMeter = false;
    bool flag6 = true;
    bool flag7 = false;
    bool flag8 = true;
    bool flag9 = false;
    bool flag10 = false;
    bool flag11 = false;
    bool flag12 = false;
    // The plug-in internals ask a chooser of their own for the I/O configuration
    // each time they initialise the processor.
    bool ioConfigurationChoice = false;
    std::uint64_t reserved = 0;
    // The program whose presets the model writes and takes as its own; null: no
    // program's (its presets carry no mark, and it takes none that has one).
    const SPresetProgram* presetProgram = nullptr;
};

} // namespace Orvel::Audio::Plugin

namespace Orvel::AppEngine
{
class ICustomAppModel;
} // namespace Orvel::AppEngine

namespace Orvel::Audio::Plugin
{

// Called before a model file of the product is parsed, with the model
// factory's face for defines and action factories and the file's path.
using CModelCallback = void (*)(AppEngine::ICustomAppModel* model, const char* path);

struct PluginFromCoreSettings
{
    // A newly created instance of the product's top-level processor.
    DSP::IFilter* core = nullptr;
    // A newly created instance of the product's editor.
    IPluginGUI* gui = nullptr;
    // The hosting application's audio engine, or null.
    IAudioEngineControl* engineControl = nullptr;
    // Default of the "outputRefreshRate" setting, used when the stored settings hold none.
    double productValue = 50.0;
    const DSP::IConstFilterProductInfo* productInfo = nullptr;
    const IPackageInfo* packageInfo = nullptr;
    PluginModelOptions modelOptions;
    // Stored by the plug-in model; null or a function that does nothing.
    CModelCallback modelCallback = nullptr;
};

// Sets every field of the record, whatever it held, to the defaults above:
// every pointer null, the refresh rate 50 and the options as declared. Returns
// the record.
PluginFromCoreSettings& InitPluginFromCoreSettings(PluginFromCoreSettings& record);

// Stores the engine control (null for none) and returns the record.
PluginFromCoreSettings& SetPluginRecordEngine(PluginFromCoreSettings& record, IAudioEngineControl* engineControl);

// The product functions of one program, called once each, in field order, by
// BuildAudioPluginRecord.
struct CProductFunctions
{
    DSP::IFilter* (*createProductFilter)() = nullptr;
    IPluginGUI* (*createProductGUI)() = nullptr;
    const DSP::IConstFilterProductInfo* (*getGlobalProductInfo)() = nullptr;
    const IPackageInfo* (*getGlobalPackageInfo)() = nullptr;
    double (*getOutputRefreshRate)() = nullptr;
    PluginModelOptions& (*getProductOptions)(PluginModelOptions& options) = nullptr;
};

// The record as the standalone application builds it: the default record,
// then filter, GUI, product and package descriptions, refresh rate and
// options from the functions (a missing function leaves its default), the
// model callback set to one that does nothing, and the engine control.
PluginFromCoreSettings BuildAudioPluginRecord(const CProductFunctions& functions,
                                          IAudioEngineControl* engineControl);

// The model callback that does nothing.
void IgnoreModelCallback(AppEngine::ICustomAppModel* model, const char* path);

// The refresh rate both programs use, in refreshes per second.
double GetProductOutputRefreshRate();

// Fill every option with the program's values and return `options`. The two
// programs differ only in flag7 (true for the amplifier) and their presets.
PluginModelOptions& GetGritboxProductOptions(PluginModelOptions& options);
PluginModelOptions& GetTidewellProductOptions(PluginModelOptions& options);

// Channels the receiver program builds its network receive filter for.
constexpr int kTidewellReceiverChannels = 32;

} // namespace Orvel::Audio::Plugin
