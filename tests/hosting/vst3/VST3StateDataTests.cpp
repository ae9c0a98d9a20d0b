/*
 * Checks the store that keeps a plug-in's saved record while no plug-in takes part, and hands it
 * on later. A record written by an adapter goes through DeSerialize and Serialize and must load
 * into the plug-in as the original would. Input that lacks values either fails or, when it says it
 * is partial, changes only what it holds.
 */
#include "hosting/vst3/VST3StateData.h"
#include "tests/hosting/vst3/TestVst3Adapter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Orvel::Audio::VST3Host;
using Orvel::Serialization::CMemDataObject;

namespace
{

class CVST3PartialStore : public CMemDataObject
{
public:
    // The only difference from the base class, so partial and full input take the same path
    // otherwise.
    bool IsPartial() const override { return true; }
};

class VST3StateData : public Orvel::Tests::CTestVst3AdapterTest
{
};

bool VST3StoredData(const CVST3StateData& data, const char* name, std::size_t& size)
{
    void* bytes = nullptr;
    if (!data.GetValues().ReadData(name, bytes, size))
        return false;
    // ReadData hands over an array that the caller has to free; only its size is of use here.
    delete[] static_cast<char*>(bytes);
    return true;
}

} // namespace

TEST_F(VST3StateData, KeepsARecordThatLoadsIntoAPlugInLater)
{
    Orvel::Tests::CTestVst3Module test("TestVst3Stereo");
    auto adapter = Orvel::Tests::LoadTestVst3(test, 1);
    ASSERT_NE(adapter, nullptr);
    CMemDataObject record;
    ASSERT_TRUE(adapter->Serialize(record));
    CVST3StateData stored;
    ASSERT_TRUE(stored.DeSerialize(record));
    std::size_t size = 0;
    EXPECT_TRUE(VST3StoredData(stored, "chunk", size));
    // The test bundle's component state is 16 bytes.
    EXPECT_EQ(size, 16u);
    EXPECT_TRUE(VST3StoredData(stored, "controllerChunk", size));

    CMemDataObject again;
    ASSERT_TRUE(stored.Serialize(again));
    const int sets = test.Journal()->componentStateSets;
    EXPECT_TRUE(adapter->DeSerialize(again));
    EXPECT_EQ(test.Journal()->componentStateSets, sets + 1);
}

TEST_F(VST3StateData, MissingValuesAreDroppedUnlessTheInputIsPartial)
{
    CMemDataObject full;
    full.WriteInt("version", 1);
    full.WriteBool("bypassed", true);
    const char bytes[] = "abc";
    full.WriteData("chunk", bytes, 3);
    full.WriteData("controllerChunk", bytes, 2);
    full.WriteInt("foreign", 5); // names of no state are not kept
    CVST3StateData stored;
    ASSERT_TRUE(stored.DeSerialize(full));
    int value = 0;
    EXPECT_FALSE(stored.GetValues().ReadInt("foreign", value));

    CVST3PartialStore partial;
    partial.WriteBool("bypassed", false);
    EXPECT_TRUE(stored.DeSerialize(partial));
    std::size_t size = 0;
    EXPECT_TRUE(VST3StoredData(stored, "chunk", size));
    // The partial input had no chunk, so the three bytes from before remain.
    EXPECT_EQ(size, 3u);
    bool bypassed = true;
    EXPECT_TRUE(stored.GetValues().ReadBool("bypassed", bypassed));
    EXPECT_FALSE(bypassed);

    CMemDataObject incomplete;
    incomplete.WriteInt("version", 1);
    incomplete.WriteBool("bypassed", false);
    // No chunk this time either, but the input counts as complete. The call fails, and the chunks
    // stored earlier go too.
    EXPECT_FALSE(stored.DeSerialize(incomplete));
    EXPECT_FALSE(VST3StoredData(stored, "chunk", size));
    EXPECT_FALSE(VST3StoredData(stored, "controllerChunk", size));
}
