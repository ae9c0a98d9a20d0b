/*
 * Runs a VST 3 adapter against small test bundles and checks it from the plug-in's side. A test
 * opens a bundle, loads a class from it by number, and then compares the adapter's answers with a
 * journal in the test module. The plug-in counts its calls in the journal, and the tests set
 * switches there that make a call fail or change its answer. Adapters loaded from one bundle share
 * its journal, so counts add up within a test and the order of loads, resets and checks matters.
 * The groups cover loading and unloading, factory presets, and saved state.
 */
#include "hosting/vst3/VST3ModuleLoader.h"
#include "hosting/vst3/VST3ShellIterator.h"
#include "serialization/MemDataObject.h"
#include "tests/hosting/vst3/TestVst3Adapter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Orvel::Audio;
using namespace Orvel::Audio::VST3Host;
using Orvel::Serialization::CMemDataObject;
using Orvel::Tests::CTestVst3Module;
using Orvel::Tests::LoadTestVst3;
using Orvel::Tests::TestVst3ClassId;

namespace
{

// Adds nothing to the shared fixture. TEST_F takes the group name from the class, so this type and
// the two below only sort the tests into groups.
class VST3Loading : public Orvel::Tests::CTestVst3AdapterTest
{
};
class VST3Presets : public Orvel::Tests::CTestVst3AdapterTest
{
};
class VST3State : public Orvel::Tests::CTestVst3AdapterTest
{
};

} // namespace

// The rows pin down the matching rules. "Fx|Analyzer" must not end at the plain "Fx" result, while
// "Fx|Spatial" falls back to it. "Spatial|Fx" gives Other, so an "Fx" further along does not
// count, and "fx|Delay" gives Other because case matters.
TEST(VST3Categories, SubCategoryTextGivesTheFirstMatchingRow)
{
    const struct
    {
        const char* text;
        int category;
    } rows[] = {{"Fx|Dynamics|Mastering", DSP::kCategoryDynamics}, {"Fx|Spatial", DSP::kCategoryEffect},
                {"Fx", DSP::kCategoryEffect},                        {"Instrument|Synth", DSP::kCategoryInstrument},
                {"Spatial|Fx", DSP::kCategoryOther},                 {"Fx|Analyzer", DSP::kCategoryAnalyzer},
                {"Fx|Generator", DSP::kCategoryGenerator},           {"", DSP::kCategoryOther},
                {"fx|Delay", DSP::kCategoryOther}};
    for (const auto& row : rows)
        EXPECT_EQ(GetVST3CategoryNumber(row.text), row.category) << row.text;
}

TEST_F(VST3Loading, EntryAndExitStayBalancedOverTwoLoads)
{
    CTestVst3Module test("TestVst3Stereo");
    ASSERT_TRUE(test.IsLoaded());
    CTestVst3Journal* journal = test.Journal();
    auto first = LoadTestVst3(test, 1);
    ASSERT_NE(first, nullptr);
    auto second = LoadTestVst3(test, 1);
    ASSERT_NE(second, nullptr);
    // The second load shares the entry made by the first, so two adapters give one entry call.
    EXPECT_EQ(journal->entries, 1);
    EXPECT_EQ(journal->entryHandle != nullptr, true);
    first.reset();
    // One adapter still uses the module here; the exit may come only with the last one.
    EXPECT_EQ(journal->exits, 0);
    second.reset();
    EXPECT_EQ(journal->exits, 1);
    EXPECT_EQ(journal->liveObjects, 0);
    // A load after the exit must enter the module again. The counts go on to 2 instead of
    // restarting, and the journal pointer taken at the start is still the one being read.
    auto again = LoadTestVst3(test, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(journal->entries, 2);
    again.reset();
    EXPECT_EQ(journal->exits, 2);
}

TEST_F(VST3Loading, SeparateControllerIsMadeConnectedAndGivenTheComponentState)
{
    CTestVst3Module test("TestVst3Stereo");
    CTestVst3Journal* journal = test.Journal();
    auto adapter = LoadTestVst3(test, 1);
    ASSERT_NE(adapter, nullptr);
    EXPECT_STREQ(adapter->GetFormatName(), "VST3");
    EXPECT_STREQ(journal->hostName, "Zentrik's VST3 Host");
    EXPECT_TRUE(adapter->OwnsController());
    EXPECT_EQ(journal->controllerInitializes, 1);
    // One connect for each direction, component to controller and back. The two disconnects after
    // the reset are their counterpart.
    EXPECT_EQ(journal->connects, 2);
    EXPECT_EQ(journal->connectedToSelf, 0);
    EXPECT_EQ(journal->messagesReceived, 1); // through a message of our host application
    EXPECT_EQ(journal->controllerComponentStates, 1);
    EXPECT_EQ(journal->knobMode, 2); // linear
    // The description from the second factory face's record.
    const DSP::CFilterProductInfo& info = adapter->GetFilterProductInfo();
    EXPECT_STREQ(info.GetName(), "Test VST3 Plug-in 2");
    EXPECT_STREQ(info.GetManufacturer(), "Orvel Test Class Vendor");
    EXPECT_STREQ(info.GetCopyright(), "Orvel Test Class Vendor");
    EXPECT_STREQ(info.GetVersion(), "1.2.3");
    EXPECT_EQ(info.GetCategory(), DSP::kCategoryDynamics);
    // Destroying the adapter has to undo the connection and terminate both objects once each. A
    // reference left behind would show as a live object.
    adapter.reset();
    EXPECT_EQ(journal->disconnects, 2);
    EXPECT_EQ(journal->controllerTerminates, 1);
    EXPECT_EQ(journal->componentTerminates, 1);
    EXPECT_EQ(journal->liveObjects, 0);
}

TEST_F(VST3Loading, SingleComponentIsItsOwnControllerAndNamedFromTheFirstFace)
{
    CTestVst3Module test("TestVst3Single");
    CTestVst3Journal* journal = test.Journal();
    auto adapter = LoadTestVst3(test, 2);
    ASSERT_NE(adapter, nullptr);
    EXPECT_FALSE(adapter->OwnsController());
    ASSERT_NE(adapter->GetController(), nullptr);
    // One object plays both roles, so its connection leads back to itself.
    EXPECT_EQ(journal->connectedToSelf, 1);
    // The object was already initialized as a component; a second initialize through its
    // controller side would be counted here.
    EXPECT_EQ(journal->controllerInitializes, 0);
    // Without the second face: the class record's name and the factory's vendor.
    const DSP::CFilterProductInfo& info = adapter->GetFilterProductInfo();
    EXPECT_STREQ(info.GetName(), "Test VST3 Plug-in");
    EXPECT_STREQ(info.GetManufacturer(), "Orvel Test Factory");
    // The first face carries no subcategory text, which is reported as not specified, unlike a
    // text that matches no row, which gives Other.
    EXPECT_EQ(info.GetCategory(), DSP::kCategoryNotSpecified);
    adapter.reset();
    EXPECT_EQ(journal->controllerTerminates, 0); // never terminated as controller
    EXPECT_EQ(journal->componentTerminates, 1);
    EXPECT_EQ(journal->liveObjects, 0);
}

TEST_F(VST3Loading, CategoryFromTheClassRecordOrNotSpecifiedWithoutOne)
{
    CTestVst3Module test("TestVst3Stereo");
    const struct
    {
        const char* subCategories;
        bool classRecord;
        int category;
    } rows[] = {{"Instrument|Synth", true, DSP::kCategoryInstrument},
                {"Spatial|Fx", true, DSP::kCategoryOther},
                {"Fx|Dynamics", false, DSP::kCategoryNotSpecified}};
    for (const auto& row : rows)
    {
        std::strcpy(test.Journal()->subCategories, row.subCategories);
        // The journal's switch has the opposite sense of the row's flag. It is set before the
        // load, and the adapter of the previous row is already gone, so the description is read
        // afresh.
        test.Journal()->noClassRecord = row.classRecord ? 0 : 1;
        auto adapter = LoadTestVst3(test, 1);
        ASSERT_NE(adapter, nullptr) << row.subCategories;
        EXPECT_EQ(adapter->GetFilterProductInfo().GetCategory(), row.category) << row.subCategories;
    }
}

// Entries are counted even when refused. The unknown class and the failed create each enter and
// exit, the refused entry only enters: three entries, two exits.
TEST_F(VST3Loading, FailuresGiveNothingAndLeaveTheModule)
{
    CTestVst3Module test("TestVst3Stereo");
    CTestVst3Journal* journal = test.Journal();
    EXPECT_EQ(LoadTestVst3(test, 0x77), nullptr); // no such class
    journal->failCreate = 1;
    EXPECT_EQ(LoadTestVst3(test, 1), nullptr);
    // Cleared so that the next failure can come from the entry alone.
    journal->failCreate = 0;
    journal->failEntry = 1;
    EXPECT_EQ(LoadTestVst3(test, 1), nullptr);
    // A refused entry is not exited; the other loads were.
    EXPECT_EQ(journal->entries, 3);
    EXPECT_EQ(journal->exits, 2);
    EXPECT_EQ(journal->liveObjects, 0);
    EXPECT_EQ(CVST3PluginAdapter::Load("/nonexistent/Missing.vst3", TestVst3ClassId(1)), nullptr);
}

TEST_F(VST3Loading, ClassCheckAndShellWalkLoadTheModuleAroundThem)
{
    CTestVst3Module test("TestVst3Stereo");
    CTestVst3Journal* journal = test.Journal();
    EXPECT_TRUE(CVST3PluginAdapter::ModuleHasClass(test.BundlePath().c_str(), TestVst3ClassId(1)));
    EXPECT_FALSE(CVST3PluginAdapter::ModuleHasClass(test.BundlePath().c_str(), TestVst3ClassId(2)));
    // Each check enters and leaves the module by itself, whether or not the class is found.
    EXPECT_EQ(journal->exits, 2);

    CVST3ShellIterator walk(test.BundlePath().c_str());
    // Two rounds on one iterator show that First can start over after Close.
    for (int round = 0; round < 2; ++round)
    {
        walk.First();
        ASSERT_FALSE(walk.IsDone());
        EXPECT_STREQ(walk.GetClassInfo().name, "Test VST3 Plug-in"); // the controller class is skipped
        EXPECT_STREQ(walk.GetFactoryInfo().vendor, "Orvel Test Factory");
        walk.Next();
        EXPECT_TRUE(walk.IsDone());
        // The iterator is still in scope when the exits are compared, so Close itself has to let
        // the module go. Two checks and two rounds make the four entries and exits.
        walk.Close();
    }
    // Closed and started again, the walk loaded the module again.
    EXPECT_EQ(journal->entries, 4);
    EXPECT_EQ(journal->exits, 4);
    EXPECT_EQ(journal->liveObjects, 0);
}

TEST_F(VST3Presets, ProgramListGivesOnePresetPerProgram)
{
    const struct
    {
        const char* bundle;
        unsigned tag;
        // Index of the program whose name the plug-in refuses to give, or -1 for none. With 3, the
        // fourth preset gets the substitute "Preset 3" instead of "Program D".
        int failName;
        std::vector<std::string> names;
        // Normalized values, index divided by count minus one: with five programs, index 3 gives 3
        // / 4 = 0.75. A single program gives 0, the case where that divisor would be zero.
        std::vector<double> values;
    } cases[] = {
        {"TestVst3Programs", 8, 3, {"Program A", "Program B", "Program C", "Preset 3", "Program E"},
         {0, 0.25, 0.5, 0.75, 1}},
        {"TestVst3ProgramOne", 9, -1, {"Program A"}, {0}},
        // A program-change parameter at index 0 gets its list as well.
        {"TestVst3ProgramFirst", 10, -1, {"Program A", "Program B", "Program C", "Program D", "Program E"},
         {0, 0.25, 0.5, 0.75, 1}},
    };
    for (const auto& c : cases)
    {
        CTestVst3Module test(c.bundle);
        test.Journal()->failProgramName = c.failName;
        auto adapter = LoadTestVst3(test, c.tag);
        ASSERT_NE(adapter, nullptr) << c.bundle;
        const auto* presets = adapter->GetFactoryPresets();
        ASSERT_EQ(presets->GetCount(), static_cast<int>(c.names.size())) << c.bundle;
        for (int i = 0; i < presets->GetCount(); ++i)
        {
            // The cast is to a reference, so a preset of another type throws and fails the test.
            const auto& preset = dynamic_cast<const CVST3Preset&>(presets->GetAt(i));
            EXPECT_EQ(preset.GetName(), c.names[static_cast<std::size_t>(i)]) << c.bundle;
            EXPECT_DOUBLE_EQ(preset.GetValue(), c.values[static_cast<std::size_t>(i)]) << c.bundle;
            EXPECT_EQ(preset.GetParamId(), 3000u);
        }
    }
}

TEST_F(VST3Presets, WithoutProgramListThereAreNone)
{
    CTestVst3Module test("TestVst3Stereo");
    auto adapter = LoadTestVst3(test, 1);
    ASSERT_NE(adapter, nullptr);
    // The list is empty, not null: callers may ask for its count without a check.
    EXPECT_EQ(adapter->GetFactoryPresets()->GetCount(), 0);
}

TEST_F(VST3Presets, LoadingAPresetSetsTheControllerAndTheHostParameter)
{
    CTestVst3Module test("TestVst3Programs");
    auto adapter = LoadTestVst3(test, 8);
    ASSERT_NE(adapter, nullptr);
    auto& presets = const_cast<Orvel::Core::IConstVector<Plugin::IPreset>&>(*adapter->GetFactoryPresets());
    // Index 2 of five programs stands for 2 / 4 = 0.5, the value expected below.
    ASSERT_TRUE(const_cast<Plugin::IPreset&>(presets.GetAt(2)).Load());
    EXPECT_EQ(test.Journal()->lastSetId, 3000u);
    EXPECT_EQ(test.Journal()->lastSetValue, 0.5);
    // The host keeps its own copy of the parameter values. Setting only the controller would leave
    // that copy at the old program.
    CVST3HostParamsAdapter& params = adapter->GetVST3Processor().GetParamsAdapter();
    const int index = params.IndexOfId(3000);
    ASSERT_GE(index, 0);
    EXPECT_EQ(params.GetCurrentValue(index), 0.5);
}

TEST_F(VST3State, RoundTripGivesBothStatesBack)
{
    CTestVst3Module test("TestVst3Stereo");
    CTestVst3Journal* journal = test.Journal();
    auto adapter = LoadTestVst3(test, 1);
    ASSERT_NE(adapter, nullptr);
    CMemDataObject store;
    ASSERT_TRUE(adapter->Serialize(store));
    int version = 0;
    EXPECT_TRUE(store.ReadInt("version", version));
    EXPECT_EQ(version, 1);
    // Starts as true so that the check proves the stored false was really read.
    bool bypassed = true;
    EXPECT_TRUE(store.ReadBool("bypassed", bypassed));
    EXPECT_FALSE(bypassed);

    auto other = LoadTestVst3(test, 1);
    ASSERT_NE(other, nullptr);
    // Taken after the second load, because loading also hands the controller a component state and
    // both adapters count in the same journal. Only the increase belongs to DeSerialize.
    const int componentSets = journal->componentStateSets;
    const int controllerStates = journal->controllerComponentStates;
    ASSERT_TRUE(other->DeSerialize(store));
    EXPECT_EQ(journal->componentStateSets, componentSets + 1);
    EXPECT_EQ(journal->componentStateSize, 16);
    EXPECT_EQ(journal->componentGain, 0.5);
    EXPECT_EQ(journal->controllerComponentStates, controllerStates + 1);
    // Needs no earlier count: loading does not set the controller's own state.
    EXPECT_EQ(journal->controllerStateSets, 1);
    EXPECT_EQ(journal->controllerStateSize, 12);
    EXPECT_FALSE(other->GetEditCapture()->IsCaptured()); // the gesture around it is closed
}

TEST_F(VST3State, EmptyChunkCallsNoSetStateAndAFailedGetStateWritesNoChunk)
{
    CTestVst3Module test("TestVst3Stereo");
    CTestVst3Journal* journal = test.Journal();
    auto adapter = LoadTestVst3(test, 1);
    ASSERT_NE(adapter, nullptr);
    CMemDataObject empty;
    empty.WriteInt("version", 1);
    empty.WriteBool("bypassed", false);
    // The key is present with zero bytes. That is a valid record, so DeSerialize succeeds without
    // passing an empty state to the plug-in.
    empty.WriteData("chunk", nullptr, 0);
    EXPECT_TRUE(adapter->DeSerialize(empty));
    EXPECT_EQ(journal->componentStateSets, 0);
    EXPECT_EQ(journal->controllerStateSets, 0);

    journal->failGetState = 1;
    CMemDataObject store;
    // Version and bypass are still in the record after the failure; a caller has to go by the
    // result, not by whether something was written.
    EXPECT_FALSE(adapter->Serialize(store));
    int version = 0;
    bool bypassed = true;
    void* data = nullptr;
    std::size_t size = 0;
    EXPECT_TRUE(store.ReadInt("version", version));
    EXPECT_TRUE(store.ReadBool("bypassed", bypassed));
    EXPECT_FALSE(store.ReadData("chunk", data, size));
    EXPECT_FALSE(store.ReadData("controllerChunk", data, size));
    // A record without chunk leaves the plug-in untouched and is refused.
    CMemDataObject noChunk;
    noChunk.WriteInt("version", 1);
    noChunk.WriteBool("bypassed", false);
    EXPECT_FALSE(adapter->DeSerialize(noChunk));
    EXPECT_EQ(journal->componentStateSets, 0);
}

TEST_F(VST3State, AControllerWithoutStateOfItsOwnSavesWithoutItsChunkAndARefusalStillFails)
{
    CTestVst3Module test("TestVst3Stereo");
    CTestVst3Journal* journal = test.Journal();
    auto adapter = LoadTestVst3(test, 1);
    ASSERT_NE(adapter, nullptr);
    // Says that the controller has no state of its own, which is no error. The refusal tested at
    // the end makes Serialize fail, though both leave out the controller's chunk.
    journal->controllerStateless = 1;
    CMemDataObject store;
    ASSERT_TRUE(adapter->Serialize(store));
    void* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(store.ReadData("chunk", data, size));
    // ReadData hands over a new[] buffer, which the caller has to free.
    delete[] static_cast<char*>(data);
    EXPECT_EQ(size, 16u);
    EXPECT_FALSE(store.ReadData("controllerChunk", data, size));
    // The record restores: the component takes its chunk, the controller is asked for nothing of its own.
    auto other = LoadTestVst3(test, 1);
    ASSERT_NE(other, nullptr);
    const int componentSets = journal->componentStateSets;
    EXPECT_TRUE(other->DeSerialize(store));
    EXPECT_EQ(journal->componentStateSets, componentSets + 1);
    EXPECT_EQ(journal->controllerStateSets, 0);

    // Switched off again, so that the controller counts as having a state and its refusal is what
    // Serialize meets.
    journal->controllerStateless = 0;
    journal->failControllerGetState = 1;
    CMemDataObject refused;
    EXPECT_FALSE(adapter->Serialize(refused));
    EXPECT_FALSE(refused.ReadData("controllerChunk", data, size));
}

TEST_F(VST3State, StateLockTellsThePlugInOnlyFromExtensionVersionOne)
{
    for (int version : {0, 1})
    {
        CTestVst3Module test("TestVst3Programs");
        CTestVst3Journal* journal = test.Journal();
        // Set before the load, since the adapter asks for the version while loading.
        journal->extensionVersion = version;
        auto adapter = LoadTestVst3(test, 8);
        ASSERT_NE(adapter, nullptr);
        // Announced, then asked for the version.
        ASSERT_GE(journal->extensionCount, 2);
        EXPECT_EQ(journal->extensionCodes[0], 1);
        EXPECT_EQ(journal->hostAnnounced, 1);
        EXPECT_EQ(journal->extensionCodes[1], 0);
        EXPECT_EQ(adapter->GetExtensionVersion(), version);
        Plugin::IObjectStateLock* lock = adapter->GetStateLock();
        ASSERT_NE(lock, nullptr);
        lock->Lock();
        EXPECT_TRUE(adapter->GetEditCapture()->IsCaptured());
        // Equal to the version on purpose: version 0 is not told and stays at 0, version 1 is told
        // once. The edit capture opens in both cases.
        EXPECT_EQ(journal->stateLocks, version);
        lock->Unlock();
        EXPECT_FALSE(adapter->GetEditCapture()->IsCaptured());
        EXPECT_EQ(journal->stateLocks, 0);
        // Two calls come from loading. Version 1 adds one for Lock and one for Unlock, which makes
        // 4.
        EXPECT_EQ(journal->extensionCount, version == 0 ? 2 : 4);
    }
    CTestVst3Module plain("TestVst3Stereo");
    auto adapter = LoadTestVst3(plain, 1);
    ASSERT_NE(adapter, nullptr);
    // This plug-in offers no state lock at all, so callers have to expect null.
    EXPECT_EQ(adapter->GetStateLock(), nullptr);
}
