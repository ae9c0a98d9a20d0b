/*
 * Saves the state of hosted VST 2 effects into in-memory stores and loads it back, to pin down the
 * record names and their order, what a refused or incomplete record changes, and which kind of
 * chunk each state version applies. A test loads a module, gets adapters for it from LoadTestVst
 * and runs Serialize or DeSerialize on them. The outcome is read from the store, from the
 * adapter's parameters and from the module's journal, which counts calls that reach the effect.
 * Modules are declared before their adapters, so that they are destroyed after them.
 */
#include "hosting/vst2/VSTPluginAdapter.h"
#include "serialization/MemDataObject.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using namespace Orvel::Platform::VST2;
using Orvel::Serialization::CMemDataObject;
using Orvel::Serialization::IWriteDataStream;

// Writes through to a memory store and notes the names in order.
class CNameRecorder : public IWriteDataStream
{
public:
    explicit CNameRecorder(CMemDataObject& store) : m_store(store) {}
    bool WriteObject(const char* name, const Orvel::Serialization::ISerialize& object) override
    {
        // Note returns true in every case, so the && only fixes the order: the name is recorded
        // first, even if the store then fails, and the result is the store's own. The object is
        // handed to the store rather than to this recorder, so names written inside it don't show
        // up in the list.
        return Note(name) && m_store.WriteObject(name, object);
    }
    bool WriteData(const char* name, const void* data, std::size_t size) override
    {
        return Note(name) && m_store.WriteData(name, data, size);
    }
    bool WriteString(const char* name, const char* text) override { return Note(name) && m_store.WriteString(name, text); }
    bool WriteDouble(const char* name, const double& value) override
    {
        return Note(name) && m_store.WriteDouble(name, value);
    }
    bool WriteFloat(const char* name, const float& value) override { return Note(name) && m_store.WriteFloat(name, value); }
    bool WriteInt64(const char* name, const std::int64_t& value) override
    {
        return Note(name) && m_store.WriteInt64(name, value);
    }
    bool WriteInt(const char* name, const int& value) override { return Note(name) && m_store.WriteInt(name, value); }
    bool WriteBool(const char* name, const bool& value) override { return Note(name) && m_store.WriteBool(name, value); }
    const Orvel::Core::IConstNamedAttributes* GetContext() const override { return nullptr; }

    std::vector<std::string> names;

private:
    bool Note(const char* name)
    {
        names.emplace_back(name);
        return true;
    }
    // Held by reference: the store must outlive the recorder, so the tests declare it first.
    CMemDataObject& m_store;
};

// The caller owns the adapter. Each call makes a new one, so one module can serve two adapters at
// a time, and a null result becomes an empty pointer.
std::unique_ptr<CVSTPluginAdapter> LoadTestVst(const CTestVstModule& module)
{
    return std::unique_ptr<CVSTPluginAdapter>(LoadVSTPlugin(module.Path(), 0));
}

TEST(VSTState, RecordNamesInOrder)
{
    CTestVstModule plain("TestVstGain");
    auto adapter = LoadTestVst(plain);
    ASSERT_NE(adapter, nullptr);
    CMemDataObject store;
    CNameRecorder recorder(store);
    ASSERT_TRUE(adapter->Serialize(recorder));
    // The vectors are compared whole, so a missing, additional or swapped name fails. This effect
    // has four parameters, each with a record of its own, p0 to p3.
    EXPECT_EQ(recorder.names, (std::vector<std::string>{"version", "bypassed", "uniqueID", "p0", "p1", "p2", "p3",
                                                        "programNumber", "programName"}));
    CTestVstModule chunked("TestVstChunk");
    auto chunkAdapter = LoadTestVst(chunked);
    ASSERT_NE(chunkAdapter, nullptr);
    CMemDataObject chunkStore;
    CNameRecorder chunkRecorder(chunkStore);
    ASSERT_TRUE(chunkAdapter->Serialize(chunkRecorder));
    // An effect that saves chunks writes one "chunk" record in the place where the other has its
    // parameter records.
    EXPECT_EQ(chunkRecorder.names, (std::vector<std::string>{"version", "bypassed", "uniqueID", "chunk",
                                                             "programNumber", "programName"}));
    int version = 0;
    EXPECT_TRUE(chunkStore.ReadInt("version", version));
    EXPECT_EQ(version, 2);
    // ReadData hands over a buffer that the caller must free with delete[], as done at the end of
    // the test.
    void* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(chunkStore.ReadData("chunk", data, size));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(static_cast<char*>(data)[2], 0); // the bank chunk
    delete[] static_cast<char*>(data);
}

TEST(VSTState, ARoundTripRestoresValuesProgramAndBypass)
{
    CTestVstModule module("TestVstGain");
    auto source = LoadTestVst(module);
    ASSERT_NE(source, nullptr);
    // Program 2 is selected by calling the effect directly, not through the adapter. The target's
    // effect must report the same 2 after loading.
    source->GetEffect()->dispatcher(source->GetEffect(), effSetProgram, 0, 2, nullptr, 0.0f);
    auto& params = source->GetVSTProcessor().GetParams();
    // 0.125 is a power of two and exact in both float and double, so the value can pass through
    // the effect's float parameters and still be compared with EXPECT_EQ.
    params.GetAt(1).SetValue(0.125);
    source->GetVSTProcessor().SetBypass(true);
    CMemDataObject store;
    ASSERT_TRUE(source->Serialize(store));

    auto target = LoadTestVst(module);
    ASSERT_TRUE(target->DeSerialize(store));
    EXPECT_EQ(target->GetEffect()->dispatcher(target->GetEffect(), effGetProgram, 0, 0, nullptr, 0.0f), 2);
    EXPECT_EQ(target->GetVSTProcessor().GetParams().GetAt(1).GetValue(), 0.125);
    EXPECT_TRUE(target->GetVSTProcessor().IsBypassed());
    // Saving the target again shows that the restored value is also the one the next save writes.
    CMemDataObject again;
    ASSERT_TRUE(target->Serialize(again));
    double value = 0.0;
    EXPECT_TRUE(again.ReadDouble("p1", value));
    EXPECT_EQ(value, 0.125);
}

TEST(VSTState, ForeignRecordsAreRefusedBeforeAnythingIsApplied)
{
    CTestVstModule module("TestVstGain");
    auto adapter = LoadTestVst(module);
    ASSERT_NE(adapter, nullptr);
    auto& params = adapter->GetVSTProcessor().GetParams();
    const double before = params.GetAt(0).GetValue();

    CMemDataObject foreign;
    // "bypassed" stands ahead of the foreign ID. Applying records one by one while reading would
    // have switched the bypass on before the mismatch was noticed, and the checks below rule that
    // out.
    foreign.WriteInt("version", 2);
    foreign.WriteBool("bypassed", true);
    foreign.WriteInt("uniqueID", 0x0BADF00D);
    foreign.WriteDouble("p0", 0.75);
    EXPECT_FALSE(adapter->DeSerialize(foreign));
    EXPECT_FALSE(adapter->GetVSTProcessor().IsBypassed());
    EXPECT_EQ(params.GetAt(0).GetValue(), before);

    // Without an ID the record is taken (the complete store misses a required value: false).
    CMemDataObject anonymous;
    anonymous.WriteInt("version", 2);
    anonymous.WriteBool("bypassed", true);
    anonymous.WriteDouble("p0", 0.75);
    anonymous.WriteInt("programNumber", 7); // no such program: not set
    // False doesn't mean that nothing happened here: bypass and p0 are applied all the same,
    // unlike with the foreign ID above.
    EXPECT_FALSE(adapter->DeSerialize(anonymous));
    EXPECT_TRUE(adapter->GetVSTProcessor().IsBypassed());
    EXPECT_EQ(params.GetAt(0).GetValue(), 0.75);
    // The journal isn't reset in between, so this covers both loads.
    EXPECT_EQ(module.Journal().setProgramCalls, 0);
}

TEST(VSTState, AStateFromBeforeParametersWereAppendedGivesThemTheEffectsDefaults)
{
    // Saved by the version of the effect with four parameters.
    CTestVstModule module("TestVstGain");
    CMemDataObject store;
    {
        // The older adapter lives only in this block, so it is gone before the journal is changed.
        // The store outlives it and holds p0 to p3.
        auto older = LoadTestVst(module);
        ASSERT_NE(older, nullptr);
        older->GetVSTProcessor().GetParams().GetAt(2).SetValue(0.5);
        ASSERT_TRUE(older->Serialize(store));
    }
    // The later version appends two, which it opens at 0.55 and 0.65.
    module.Journal().appendedParams = 2;
    // The journal has to be set before this load: the effect now opens with 4 + 2 = 6 parameters.
    auto adapter = LoadTestVst(module);
    ASSERT_NE(adapter, nullptr);
    auto& params = adapter->GetVSTProcessor().GetParams();
    ASSERT_EQ(params.GetCount(), 6);
    // Every parameter is moved away from its opening value first. Otherwise 0.55 and 0.65 could
    // simply be left over from loading, rather than put back by DeSerialize.
    for (int i = 0; i < 6; ++i)
        params.GetAt(i).SetValue(0.125);
    // The store has no p4 or p5, yet the load succeeds: parameters missing from the record count
    // as appended, not as an error.
    EXPECT_TRUE(adapter->DeSerialize(store));
    EXPECT_EQ(params.GetAt(2).GetValue(), 0.5);
    EXPECT_FLOAT_EQ(params.GetAt(4).GetValue(), 0.55f);
    EXPECT_FLOAT_EQ(params.GetAt(5).GetValue(), 0.65f);
    EXPECT_FLOAT_EQ(params.GetAt(5).GetInfo().GetDefault(), 0.65f);
    // The effect itself holds them, not only our parameters.
    AEffect* effect = adapter->GetEffect();
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 4), 0.55f);
    // A description refreshed later keeps the value the effect was opened with.
    adapter->GetVSTProcessor().GetParamsAdapter().RefreshInfos();
    EXPECT_FLOAT_EQ(params.GetAt(4).GetInfo().GetDefault(), 0.55f);
}

TEST(VSTState, VersionOneAppliesAProgramChunkAndVersionTwoABank)
{
    CTestVstModule module("TestVstChunk");
    auto adapter = LoadTestVst(module);
    ASSERT_NE(adapter, nullptr);
    const unsigned char chunk[16] = {'C', 'K', 1, 0};
    // With hasVersion false no "version" record is written, and the state must then count as
    // version 1. The index is the one the effect should receive with the chunk: 1 for a program, 0
    // for a bank.
    struct SCase
    {
        bool hasVersion;
        int version;
        int index;
    };
    for (SCase c : {SCase{false, 0, 1}, SCase{true, 1, 1}, SCase{true, 2, 0}})
    {
        CMemDataObject store;
        if (c.hasVersion)
            store.WriteInt("version", c.version);
        store.WriteBool("bypassed", false);
        // The effect's own ID, so that the record isn't refused as foreign.
        store.WriteInt("uniqueID", adapter->GetVSTPluginUniqueID());
        store.WriteData("chunk", chunk, sizeof(chunk));
        // Written in all three cases, but only the version 2 record may lead to a call that sets
        // the name.
        store.WriteString("programName", "Renamed");
        // One adapter and one journal serve all cases and the counters keep growing, so each case
        // compares with the counts taken just before its load.
        const int calls = module.Journal().setChunkCalls;
        const int names = module.Journal().setProgramNameCalls;
        EXPECT_TRUE(adapter->DeSerialize(store)) << c.version;
        EXPECT_EQ(module.Journal().setChunkCalls, calls + 1);
        EXPECT_EQ(module.Journal().lastSetChunkIndex, c.index) << c.version;
        EXPECT_EQ(module.Journal().lastSetChunkSize, 16);
        // Old records carry no program name.
        EXPECT_EQ(module.Journal().setProgramNameCalls, names + (c.index == 0 ? 1 : 0));
        EXPECT_EQ(adapter->GetStateVersion(), c.hasVersion ? c.version : 1);
    }
}

} // namespace
