#include "datamodel/description/PluginFromCoreSettings.h"

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/PackageInfo.h"
#include "datamodel/description/ProductIdentity.h"
#include "tests/datamodel/TestFilters.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Orvel::Audio::Plugin;

bool OptionsEqual(const PluginModelOptions& a, const PluginModelOptions& b)
{
    return a.flag1 == b.flag1 && a.undoHistorySize == b.undoHistorySize && a.presetSkins == b.presetSkins &&
           a.defaultPresetMode == b.defaultPresetMode && a.cpuMeter == b.cpuMeter && a.flag6 == b.flag6 &&
           a.flag7 == b.flag7 && a.flag8 == b.flag8 && a.flag9 == b.flag9 && a.flag10 == b.flag10 &&
           a.flag11 == b.flag11 && a.flag12 == b.flag12 &&
           a.ioConfigurationChoice == b.ioConfigurationChoice && a.reserved == b.reserved &&
           a.presetProgram == b.presetProgram;
}

TEST(PluginFromCoreSettings, DefaultRecord)
{
    const PluginFromCoreSettings record;
    EXPECT_EQ(record.core, nullptr);
    EXPECT_EQ(record.gui, nullptr);
    EXPECT_EQ(record.engineControl, nullptr);
    EXPECT_EQ(record.productInfo, nullptr);
    EXPECT_EQ(record.packageInfo, nullptr);
    EXPECT_EQ(record.modelCallback, nullptr);
    EXPECT_EQ(record.productValue, 50.0);
    const PluginModelOptions& o = record.modelOptions;
    EXPECT_TRUE(o.flag1 && o.presetSkins && o.flag6 && o.flag8);
    EXPECT_EQ(o.undoHistorySize, 128u);
    EXPECT_EQ(o.defaultPresetMode, 2u);
    EXPECT_FALSE(o.cpuMeter || o.flag7 || o.flag9 || o.flag10 || o.flag11 || o.flag12 || o.ioConfigurationChoice);
    EXPECT_EQ(o.reserved, 0u);
}

// Whatever the record held, initialising it gives the defaults the test above
// pins, and the engine is stored by itself.
TEST(PluginFromCoreSettings, InitialisingResetsEveryFieldAndTheEngineIsSetAlone)
{
    int dummy = 0;
    PluginFromCoreSettings record;
    record.core = reinterpret_cast<Orvel::Audio::DSP::IFilter*>(&dummy);
    record.gui = reinterpret_cast<IPluginGUI*>(&dummy);
    record.engineControl = reinterpret_cast<IAudioEngineControl*>(&dummy);
    record.productInfo = reinterpret_cast<const Orvel::Audio::DSP::IConstFilterProductInfo*>(&dummy);
    record.packageInfo = reinterpret_cast<const IPackageInfo*>(&dummy);
    record.modelCallback = &IgnoreModelCallback;
    record.productValue = 30.0;
    GetGritboxProductOptions(record.modelOptions);
    record.modelOptions.undoHistorySize = 7;
    record.modelOptions.defaultPresetMode = 1;
    record.modelOptions.cpuMeter = true;
    record.modelOptions.reserved = 99;

    EXPECT_EQ(&InitPluginFromCoreSettings(record), &record);
    const PluginFromCoreSettings defaults;
    EXPECT_EQ(record.core, nullptr);
    EXPECT_EQ(record.gui, nullptr);
    EXPECT_EQ(record.engineControl, nullptr);
    EXPECT_EQ(record.productInfo, nullptr);
    EXPECT_EQ(record.packageInfo, nullptr);
    EXPECT_EQ(record.modelCallback, nullptr);
    EXPECT_EQ(record.productValue, 50.0);
    EXPECT_TRUE(OptionsEqual(record.modelOptions, defaults.modelOptions));

    auto* engine = reinterpret_cast<IAudioEngineControl*>(&dummy);
    EXPECT_EQ(&SetPluginRecordEngine(record, engine), &record);
    EXPECT_EQ(record.engineControl, engine);
    EXPECT_EQ(record.core, nullptr);
    EXPECT_TRUE(OptionsEqual(record.modelOptions, defaults.modelOptions));
    SetPluginRecordEngine(record, nullptr);
    EXPECT_EQ(record.engineControl, nullptr);
}

TEST(PluginFromCoreSettings, ProgramsDifferOnlyInFlag7AndTheirPresets)
{
    const struct
    {
        PluginModelOptions& (*fill)(PluginModelOptions&);
        bool flag7;
        const SPresetProgram* presets;
    } programs[] = {{&GetGritboxProductOptions, true, &kGritboxPresets},
                    {&GetTidewellProductOptions, false, &kTidewellPresets}};
    for (const auto& program : programs)
    {
        PluginModelOptions options;
        options.undoHistorySize = 3;
        options.cpuMeter = true;
        options.reserved = 9;
        EXPECT_EQ(&program.fill(options), &options);
        PluginModelOptions expected;
        expected.flag7 = program.flag7;
        expected.presetProgram = program.presets;
        EXPECT_TRUE(OptionsEqual(options, expected)) << program.flag7;
    }
    EXPECT_EQ(GetProductOutputRefreshRate(), 50.0);
    EXPECT_EQ(kTidewellReceiverChannels, 32);
}

// The product functions of a pretend program; each logs its call.
std::string g_calls;
const Orvel::Audio::DSP::CFilterProductInfo g_productInfo =
    Orvel::Audio::DSP::MakeProductInfo(Orvel::Audio::DSP::GetTidewellIdentity());
const CPackageInfo g_packageInfo = Orvel::Audio::DSP::MakePackageInfo(Orvel::Audio::DSP::GetTidewellIdentity());

TEST(PluginFromCoreSettings, BuiltFromTheProductFunctionsInOrder)
{
    g_calls.clear();
    CProductFunctions functions;
    functions.createProductFilter = []() -> Orvel::Audio::DSP::IFilter* {
        g_calls += "F";
        return new Orvel::Tests::CTestFilter(1, 1);
    };
    functions.createProductGUI = []() -> IPluginGUI* {
        g_calls += "G";
        return nullptr;
    };
    functions.getGlobalProductInfo = []() -> const Orvel::Audio::DSP::IConstFilterProductInfo* {
        g_calls += "P";
        return &g_productInfo;
    };
    functions.getGlobalPackageInfo = []() -> const IPackageInfo* {
        g_calls += "K";
        return &g_packageInfo;
    };
    functions.getOutputRefreshRate = []() {
        g_calls += "R";
        return 25.0;
    };
    functions.getProductOptions = [](PluginModelOptions& options) -> PluginModelOptions& {
        g_calls += "O";
        return GetTidewellProductOptions(options);
    };
    auto* engine = reinterpret_cast<IAudioEngineControl*>(&g_calls);

    PluginFromCoreSettings record = BuildAudioPluginRecord(functions, engine);
    std::unique_ptr<Orvel::Audio::DSP::IFilter> filter(record.core);
    EXPECT_EQ(g_calls, "FGPKRO");
    EXPECT_NE(filter, nullptr);
    EXPECT_EQ(record.productInfo, &g_productInfo);
    EXPECT_STREQ(record.productInfo->GetShortName(), "ZT Tidewell");
    EXPECT_STREQ(record.packageInfo->GetPackageName(), "Tidewell");
    EXPECT_EQ(record.productValue, 25.0);
    EXPECT_EQ(record.engineControl, engine);
    ASSERT_NE(record.modelCallback, nullptr);
    record.modelCallback(nullptr, "global.model");
    EXPECT_FALSE(record.modelOptions.flag7);
}

} // namespace
