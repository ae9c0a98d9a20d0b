/*
 * Checks a copy of a plug-in's saved state that can be kept, changed and written out while no
 * plug-in is loaded. One test sends a real effect's record through the copy into a second
 * instance. The other feeds a single copy hand-written records one after another, so each step
 * starts from what the step before it left behind.
 */
#include "hosting/vst2/VSTPluginAdapter.h"
#include "hosting/vst2/VSTStateData.h"
#include "serialization/MemDataObject.h"
#include "tests/hosting/TestVstSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace OrvelTests;
using namespace Orvel::Audio::VSTHost;
using Orvel::Serialization::CMemDataObject;

// A store read as a partial state.
class CPartialStore : public CMemDataObject
{
public:
    bool IsPartial() const override { return true; }
};

TEST(VSTStateData, KeepsARecordWhileTheEffectIsAwayAndGivesItBack)
{
    CTestVstModule module("TestVstGain");
    std::unique_ptr<CVSTPluginAdapter> source(LoadVSTPlugin(module.Path(), 0));
    ASSERT_NE(source, nullptr);
    // 0.625 is 5/8 and exact in binary, so it survives storage as a float and can be compared
    // without a tolerance.
    source->GetAudioProcessor()->GetParams().GetAt(2).SetValue(0.625);
    CMemDataObject record;
    ASSERT_TRUE(source->Serialize(record));
    // The first instance is gone before the record is read, so the copy has nothing but the record
    // to work from.
    source.reset();

    CVSTStateData copy;
    ASSERT_TRUE(copy.DeSerialize(record));
    EXPECT_EQ(copy.GetVersion(), 2);
    CMemDataObject written;
    ASSERT_TRUE(copy.Serialize(written));
    std::unique_ptr<CVSTPluginAdapter> restored(LoadVSTPlugin(module.Path(), 0));
    ASSERT_TRUE(restored->DeSerialize(written));
    EXPECT_EQ(restored->GetAudioProcessor()->GetParams().GetAt(2).GetValue(), 0.625);
}

TEST(VSTStateData, MissingValuesAreDroppedUnlessTheInputIsPartial)
{
    CMemDataObject full;
    full.WriteInt("version", 2);
    full.WriteBool("bypassed", true);
    full.WriteInt("uniqueID", 7);
    full.WriteInt("programNumber", 1);
    full.WriteString("programName", "One");
    full.WriteDouble("p0", 0.1);
    // The values are read as an unbroken run from "p0". "p2" is missing, so reading ends there.
    full.WriteDouble("p1", 0.2);
    full.WriteDouble("p3", 0.4); // after a gap: not copied
    CVSTStateData copy;
    ASSERT_TRUE(copy.DeSerialize(full));
    double value = 0.0;
    EXPECT_TRUE(copy.GetValues().ReadDouble("p1", value));
    EXPECT_FALSE(copy.GetValues().ReadDouble("p3", value));

    CPartialStore partial;
    // A partial input replaces "p0" and leaves the values it does not mention, here "p1" and
    // "uniqueID", as they were.
    partial.WriteDouble("p0", 0.9);
    EXPECT_TRUE(copy.DeSerialize(partial));
    EXPECT_TRUE(copy.GetValues().ReadDouble("p0", value));
    EXPECT_EQ(value, 0.9);
    EXPECT_TRUE(copy.GetValues().ReadDouble("p1", value)); // kept
    int id = 0;
    EXPECT_TRUE(copy.GetValues().ReadInt("uniqueID", id));

    CMemDataObject old;
    // A version 1 record replaces the whole state, so the numbered values from the earlier steps
    // must be gone.
    old.WriteInt("version", 1);
    old.WriteBool("bypassed", false);
    old.WriteInt("uniqueID", 7);
    old.WriteData("chunk", "abc", 3);
    old.WriteInt("programNumber", 2); // not part of an old record
    EXPECT_TRUE(copy.DeSerialize(old));
    EXPECT_EQ(copy.GetVersion(), 1);
    EXPECT_FALSE(copy.GetValues().ReadInt("programNumber", id));
    EXPECT_FALSE(copy.GetValues().ReadDouble("p0", value)); // a chunk record holds no values
    void* chunk = nullptr;
    std::size_t size = 0;
    copy.Remove("chunk");
    EXPECT_FALSE(copy.GetValues().ReadData("chunk", chunk, size));

    CMemDataObject lacking;
    // This record is full, not partial, and lacks required values. Loading fails, and the
    // "uniqueID" kept from the step before is dropped too.
    lacking.WriteInt("version", 2);
    EXPECT_FALSE(copy.DeSerialize(lacking));
    EXPECT_FALSE(copy.GetValues().ReadInt("uniqueID", id));
}

} // namespace
