/*
 * Checks the record that carries a plugin GUI's connection pointers, a format name and a set of
 * options. One helper builds a record with each pointer set to its own address, another reads the
 * pointers back through the interface, and the tests compare the resulting lists with each other
 * or with null. The record holds its own text but merely passes the pointers on, so a copy must
 * have equal pointers and a separate text buffer. A new connection point needs an entry in both
 * helpers to be covered.
 */
#include <gtest/gtest.h>

#include "plugin/interfaces/PluginGUIConnections.h"

#include <cstring>
#include <string>
#include <vector>

using namespace Orvel::Audio::Plugin;

namespace
{

// Every connection point a record answers, in one list, so that a copy can be
// compared with its source as a whole.
std::vector<const void*> ConnectionPoints(const IPluginGUIConnections& c)
{
    // The options are fetched because skinStateListener is a connection pointer kept inside them
    // rather than in the record itself.
    const CPluginGUIOptions options = c.GetOptions();
    return {c.GetProductInfo(),
            c.GetPackageInfo(),
            c.GetProcessInfo(),
            c.GetIOConfigurationIndex(),
            c.GetConnectedInputsCount(),
            c.GetConnectedOutputsCount(),
            c.GetInputBusesCount(),
            c.GetOutputBusesCount(),
            c.GetLatency(),
            c.GetSampleRate(),
            c.GetMaxBlockSize(),
            c.GetInputParams(),
            c.GetPrivateInputParams(),
            c.GetInputStrings(),
            c.GetInputCurves(),
            c.GetInputSurfaces(),
            c.GetInputProperties(),
            c.GetOutputParams(),
            c.GetPrivateOutputParams(),
            c.GetOutputStrings(),
            c.GetOutputCurves(),
            c.GetOutputSurfaces(),
            c.GetOutputProperties(),
            c.GetMIDIController(),
            c.GetMIDIControllerInfo(),
            c.GetUseGlobalInputMappings(),
            c.GetUseGlobalOutputMappings(),
            c.GetProgramChangeChannel(),
            c.GetCyclePresetsInBank(),
            c.GetSerializable(),
            c.GetHistoryManager(),
            c.GetParamsChangedEvent(),
            c.GetUndoEvent(),
            c.GetDefaultSettings(),
            c.GetPresetsManager(),
            c.GetDataPath(),
            c.GetGlobalModel(),
            c.GetCustomPropInitFactory(),
            c.GetDSPStateFactory(),
            c.GetConnectNotify(),
            c.GetEngineControl(),
            c.GetCpuMeter(),
            c.GetPeriodicCommand(),
            c.GetModelStateFactory(),
            c.GetEditorStateListener(),
            options.skinStateListener};
}

// A record whose every pointer is a distinct address inside `slots` (never
// dereferenced: the record only carries them).
CGUIConnections FilledRecord(std::vector<char>& slots)
{
    // The calls below hand out 46 of the 64 slots. The index is not checked, so a record that
    // outgrows 64 pointers needs a larger count here. The caller owns the storage, which keeps the
    // addresses reserved while records are compared.
    slots.assign(64, 0);
    int next = 0;
    // Takes a pointer field by reference, whatever type it points to, and casts the next free slot
    // to that type; next moves on with each call, so no two fields share an address.
    auto at = [&](auto*& field)
    { field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(&slots[next++]); };
    CGUIConnections r;
    at(r.productInfo), at(r.packageInfo), at(r.processInfo), at(r.ioConfigurationIndex);
    at(r.connectedInputsCount), at(r.connectedOutputsCount), at(r.inputBusesCount), at(r.outputBusesCount);
    at(r.latency), at(r.sampleRate), at(r.maxBlockSize), at(r.inputParams), at(r.privateInputParams);
    at(r.inputStrings), at(r.inputCurves), at(r.inputSurfaces), at(r.inputProperties), at(r.outputParams);
    at(r.privateOutputParams), at(r.outputStrings), at(r.outputCurves), at(r.outputSurfaces);
    at(r.outputProperties), at(r.midiController), at(r.midiControllerInfo), at(r.useGlobalInputMappings);
    at(r.useGlobalOutputMappings), at(r.programChangeChannel), at(r.cyclePresetsInBank), at(r.serializable);
    at(r.historyManager), at(r.paramsChangedEvent), at(r.undoEvent), at(r.defaultSettings);
    at(r.presetsManager), at(r.dataPath), at(r.globalModel), at(r.customPropInitFactory),
        at(r.dspStateFactory);
    at(r.connectNotify), at(r.engineControl), at(r.cpuMeter), at(r.periodicCommand), at(r.modelStateFactory);
    at(r.editorStateListener), at(r.options.skinStateListener);
    // These options differ from the initial ones, such as 7 against 128 for undoHistorySize, so a
    // copy that skipped one of them would be noticed. flag3 and flag4 keep their initial values.
    r.options.presetSaving = 0;
    r.options.undoHistorySize = 7;
    r.options.skinSelection = false;
    r.options.defaultPresetMode = 1;
    r.options.flag1 = true;
    r.options.flag2 = false;
    r.options.reserved = 99;
    r.SetFormatName("SelfBuiltin");
    return r;
}

TEST(GUIConnections, NewRecordHasNothingAndTheInitialOptions)
{
    const CGUIConnections record;
    for (const void* point : ConnectionPoints(record))
        EXPECT_EQ(point, nullptr);
    // An unset name reads as an empty string, not as null.
    EXPECT_STREQ(record.GetFormatName(), "");
    const CPluginGUIOptions options = record.GetOptions();
    EXPECT_EQ(options.presetSaving, 1);
    EXPECT_EQ(options.undoHistorySize, 128);
    EXPECT_TRUE(options.skinSelection);
    EXPECT_EQ(options.defaultPresetMode, 2);
    EXPECT_EQ(std::vector<bool>({options.flag1, options.flag2, options.flag3, options.flag4}),
              std::vector<bool>({false, true, false, true}));
    EXPECT_EQ(options.reserved, 0u);
}

TEST(GUIConnections, AssignmentCopiesEveryPointTheTextAndTheOptions)
{
    std::vector<char> slots;
    const CGUIConnections source = FilledRecord(slots);
    const std::vector<const void*> expected = ConnectionPoints(source);
    // Distinct addresses give the comparison below its force: if two fields held the same pointer,
    // a copy that exchanged them would still look right.
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t j = i + 1; j < expected.size(); ++j)
            ASSERT_NE(expected[i], expected[j]) << i << " " << j;

    CGUIConnections copy;
    // The cast makes this the assignment from an interface pointer; copy construction from a
    // record is tried separately at the end.
    copy = static_cast<const IPluginGUIConnections*>(&source);
    EXPECT_EQ(ConnectionPoints(copy), expected);
    EXPECT_STREQ(copy.GetFormatName(), "SelfBuiltin");
    // EXPECT_NE compares addresses here, not characters, so it demands that the copy has a text
    // buffer of its own.
    EXPECT_NE(copy.GetFormatName(), source.GetFormatName());
    EXPECT_TRUE(copy.GetOptions() == source.GetOptions());

    const CGUIConnections copied(source);
    EXPECT_EQ(ConnectionPoints(copied), expected);
}

TEST(GUIConnections, AssignmentFromNullEmptiesTheRecord)
{
    std::vector<char> slots;
    // The record starts full so that the pointers, the text and the options have something to
    // lose. The options return to their initial values, not to zero.
    CGUIConnections record = FilledRecord(slots);
    record = static_cast<const IPluginGUIConnections*>(nullptr);
    for (const void* point : ConnectionPoints(record))
        EXPECT_EQ(point, nullptr);
    EXPECT_STREQ(record.GetFormatName(), "");
    EXPECT_TRUE(record.GetOptions() == CPluginGUIOptions());
}

TEST(GUIConnections, FormatTextIsCutTo255Characters)
{
    // 255 and 256 sit on either side of the limit, and 1000 is far beyond it. The cut is already
    // made by SetFormatName, so for 256 the source itself holds 255 characters and the copy
    // repeats them.
    const struct
    {
        std::size_t length;
        std::size_t kept;
    } cases[] = {{0, 0}, {255, 255}, {256, 255}, {1000, 255}};
    for (const auto& c : cases)
    {
        CGUIConnections source;
        const std::string text(c.length, 'x');
        source.SetFormatName(text.c_str());
        CGUIConnections copy;
        copy = static_cast<const IPluginGUIConnections*>(&source);
        EXPECT_EQ(std::strlen(source.GetFormatName()), c.kept) << c.length;
        EXPECT_EQ(std::string(copy.GetFormatName()), text.substr(0, c.kept)) << c.length;
    }
    CGUIConnections record;
    // A name is set first so that the null has something to clear; null is accepted and gives the
    // empty string.
    record.SetFormatName("App");
    record.SetFormatName(nullptr);
    EXPECT_STREQ(record.GetFormatName(), "");
}

} // namespace
