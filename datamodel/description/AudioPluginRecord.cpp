/*
 * Assembles the record that describes a plugin from a table of optional product functions.
 * BuildAudioPluginRecord resets a record, lets each function that is present fill its own part,
 * then adds the callback and the engine control. The two product option functions share one base
 * set and differ only in flag7.
 */
#include "datamodel/description/AudioPluginRecord.h"

namespace Orvel::Audio::Plugin
{

namespace
{
// Leaves flag7 untouched, so each product function has to set it; returning the same reference
// lets them do so in one expression.
CAudioPluginOptions& FillSharedOptions(CAudioPluginOptions& options)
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

CAudioPluginOptions& GetGritboxProductOptions(CAudioPluginOptions& options)
{
    FillSharedOptions(options).flag7 = true;
    return options;
}

CAudioPluginOptions& GetTidewellProductOptions(CAudioPluginOptions& options)
{
    FillSharedOptions(options).flag7 = false;
    return options;
}

CAudioPluginRecord& InitPluginFromCoreSettings(CAudioPluginRecord& record)
{
    // Overwrites the whole record, so this has to run before any other field is filled in.
    record = CAudioPluginRecord{};
    return record;
}

CAudioPluginRecord& SetPluginRecordEngine(CAudioPluginRecord& record, IAudioEngineControl* engineControl)
{
    record.engineControl = engineControl;
    return record;
}

CAudioPluginRecord BuildAudioPluginRecord(const CProductFunctions& functions,
                                          IAudioEngineControl* engineControl)
{
    CAudioPluginRecord record;
    InitPluginFromCoreSettings(record);
    // A null entry in the table is allowed here and below: the matching field then keeps the value
    // from the reset.
    if (functions.createProductFilter != nullptr)
        record.filter = functions.createProductFilter();
    if (functions.createProductGUI != nullptr)
        record.gui = functions.createProductGUI();
    if (functions.getGlobalProductInfo != nullptr)
        record.productInfo = functions.getGlobalProductInfo();
    if (functions.getGlobalPackageInfo != nullptr)
        record.packageInfo = functions.getGlobalPackageInfo();
    if (functions.getOutputRefreshRate != nullptr)
        record.outputRefreshRate = functions.getOutputRefreshRate();
    if (functions.getProductOptions != nullptr)
        functions.getProductOptions(record.options);
    record.modelCallback = &IgnoreModelCallback;
    // The function returns by value, so the record is copied out of this reference before the
    // local one goes away.
    return SetPluginRecordEngine(record, engineControl);
}

} // namespace Orvel::Audio::Plugin
