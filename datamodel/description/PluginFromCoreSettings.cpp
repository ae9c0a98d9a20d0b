/*
 * Builds the record of product objects and options that a plug-in is set up from.
 * BuildAudioPluginRecord starts from the defaults, lets the product functions it is given fill
 * their fields, then adds the callback and the engine control. The two option functions share one
 * helper for the values both programs have in common and afterwards set what differs.
 */
#include "datamodel/description/PluginFromCoreSettings.h"

namespace Orvel::Audio::Plugin
{

namespace
{
// Leaves flag7 and presetProgram untouched, so a caller has to set both or they keep whatever the
// passed options held.
PluginModelOptions& FillSharedOptions(PluginModelOptions& options)
{
    options.flag1 = true;
    options.undoHistorySize = 128;
    options.presetSkins = true;
    options.defaultPresetMode = 2;
    options.cpuMeter = false;
    options.flag6 = true;
    options.flag8 = true;
    options.flag9 = false;
    options.flag10 = false;
    options.flag11 = false;
    options.flag12 = false;
    options.ioConfigurationChoice = false;
    options.reserved = 0;
    return options;
}
} // namespace

void IgnoreModelCallback(AppEngine::ICustomAppModel*, const char*) {}

double GetProductOutputRefreshRate()
{
    return 50.0;
}

PluginModelOptions& GetGritboxProductOptions(PluginModelOptions& options)
{
    FillSharedOptions(options).flag7 = true;
    options.presetProgram = &kGritboxPresets;
    return options;
}

PluginModelOptions& GetTidewellProductOptions(PluginModelOptions& options)
{
    FillSharedOptions(options).flag7 = false;
    options.presetProgram = &kTidewellPresets;
    return options;
}

PluginFromCoreSettings& InitPluginFromCoreSettings(PluginFromCoreSettings& record)
{
    // Assigning a fresh record applies the member initialisers, so a field added to the struct
    // later is reset without a change here. Old pointers are overwritten, not deleted.
    record = PluginFromCoreSettings{};
    return record;
}

PluginFromCoreSettings& SetPluginRecordEngine(PluginFromCoreSettings& record, IAudioEngineControl* engineControl)
{
    record.engineControl = engineControl;
    return record;
}

PluginFromCoreSettings BuildAudioPluginRecord(const CProductFunctions& functions,
                                          IAudioEngineControl* engineControl)
{
    PluginFromCoreSettings record;
    InitPluginFromCoreSettings(record);
    if (functions.createProductFilter != nullptr)
        record.core = functions.createProductFilter();
    if (functions.createProductGUI != nullptr)
        record.gui = functions.createProductGUI();
    if (functions.getGlobalProductInfo != nullptr)
        record.productInfo = functions.getGlobalProductInfo();
    if (functions.getGlobalPackageInfo != nullptr)
        record.packageInfo = functions.getGlobalPackageInfo();
    if (functions.getOutputRefreshRate != nullptr)
        record.productValue = functions.getOutputRefreshRate();
    // Writes straight into the record, so options the function leaves alone keep their defaults;
    // the returned reference is not needed.
    if (functions.getProductOptions != nullptr)
        functions.getProductOptions(record.modelOptions);
    record.modelCallback = &IgnoreModelCallback;
    return SetPluginRecordEngine(record, engineControl);
}

} // namespace Orvel::Audio::Plugin
