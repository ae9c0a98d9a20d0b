/*
 * Feeds state records to a CVSTStateData and checks which named values it holds afterwards and
 * what it writes back. One test takes its record from a live TestVstGain effect and passes it
 * through the copy to a second instance; the others build records by hand in a CMemDataObject and
 * load no effect. What a reading leaves behind depends on the values held before it as well as on
 * the record, so several tests read more than one record into the same object.
 */
#include "hosting/vst2/VSTPluginAdapter.h"
#include "hosting/vst2/VSTStateData.h"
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
using Orvel::Serialization::CMemDataObject;

// A store read as a partial state.
class CPartialStore : public CMemDataObject
{
public:
    // The one difference from a plain store: with it, a missing value means "keep what is held"
    // instead of "drop it".
    bool IsPartial() const override { return true; }
};

TEST(VSTStateData, KeepsARecordWhileTheEffectIsAwayAndGivesItBack)
{
    // Declared first and so destroyed last, after both adapters loaded from its path.
    CTestVstModule module("TestVstGain");
    std::unique_ptr<CVSTPluginAdapter> source(LoadVSTPlugin(module.Path(), 0));
    ASSERT_NE(source, nullptr);
    // 0.625 is 5/8, exact in a float as well as in a double, so the plain comparison at the end
    // needs no tolerance.
    source->GetAudioProcessor()->GetParams().GetAt(2).SetValue(0.625);
    CMemDataObject record;
    ASSERT_TRUE(source->Serialize(record));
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
    // One copy goes through all four readings below, so their order matters: each starts from what
    // the one before left.
    CMemDataObject full;
    full.WriteInt("version", 2);
    full.WriteBool("bypassed", true);
    full.WriteInt("uniqueID", 7);
    full.WriteInt("programNumber", 1);
    full.WriteString("programName", "One");
    full.WriteDouble("p0", 0.1);
    full.WriteDouble("p1", 0.2);
    full.WriteDouble("p3", 0.4); // after a gap: not copied
    CVSTStateData copy;
    ASSERT_TRUE(copy.DeSerialize(full));
    double value = 0.0;
    EXPECT_TRUE(copy.GetValues().ReadDouble("p1", value));
    EXPECT_FALSE(copy.GetValues().ReadDouble("p3", value));

    // Has neither a version nor an ID nor p1, yet the reading succeeds: p0 goes from 0.1 to 0.9
    // and the rest stays.
    CPartialStore partial;
    partial.WriteDouble("p0", 0.9);
    EXPECT_TRUE(copy.DeSerialize(partial));
    EXPECT_TRUE(copy.GetValues().ReadDouble("p0", value));
    EXPECT_EQ(value, 0.9);
    EXPECT_TRUE(copy.GetValues().ReadDouble("p1", value)); // kept
    int id = 0;
    EXPECT_TRUE(copy.GetValues().ReadInt("uniqueID", id));

    CMemDataObject old;
    old.WriteInt("version", 1);
    old.WriteBool("bypassed", false);
    old.WriteInt("uniqueID", 7);
    old.WriteData("chunk", "abc", 3);
    old.WriteInt("programNumber", 2); // not part of an old record
    EXPECT_TRUE(copy.DeSerialize(old));
    EXPECT_EQ(copy.GetVersion(), 1);
    // Gone altogether: neither the 2 of this record nor the 1 held since the first reading
    // remains.
    EXPECT_FALSE(copy.GetValues().ReadInt("programNumber", id));
    EXPECT_TRUE(copy.GetValues().ReadDouble("p0", value)); // a chunk record leaves the values alone
    EXPECT_EQ(value, 0.9);
    void* chunk = nullptr;
    std::size_t size = 0;
    copy.Remove("chunk");
    EXPECT_FALSE(copy.GetValues().ReadData("chunk", chunk, size));

    // Not partial, and without the bypass flag and the ID: the reading fails, and the ID held
    // until now (7) is dropped all the same. A failed reading does not bring the former values
    // back.
    CMemDataObject lacking;
    lacking.WriteInt("version", 2);
    EXPECT_FALSE(copy.DeSerialize(lacking));
    EXPECT_FALSE(copy.GetValues().ReadInt("uniqueID", id));
}

// A complete state object of version 2 without a chunk, with parameters p0..p(count-1).
CMemDataObject ParamsState(int count, int version = 2)
{
    CMemDataObject state;
    state.WriteInt("version", version);
    state.WriteBool("bypassed", false);
    state.WriteInt("uniqueID", 7);
    state.WriteInt("programNumber", 3);
    state.WriteString("programName", "Three");
    for (int i = 0; i < count; ++i)
        state.WriteDouble(("p" + std::to_string(i)).c_str(), 0.1 * i);
    // A name the copy has no use for; StateNames looks for it, and no case expects it.
    state.WriteInt("unknown", 1);
    return state;
}

std::vector<std::string> StateNames(const CVSTStateData& data)
{
    // Written out, each value becomes one entry of a fresh store.
    CMemDataObject out;
    // EXPECT, as a gtest ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(data.Serialize(out));
    std::vector<std::string> names;
    // The names come out in this order, so the expected lists must follow it. p7 to p9 lie around
    // the ends of the eight, nine and ten parameter records.
    for (const char* name : {"version", "bypassed", "uniqueID", "chunk", "programNumber", "programName",
                             "unknown", "p0", "p7", "p8", "p9"})
        if (out.Contains(name))
            names.emplace_back(name);
    return names;
}

TEST(VSTStateData, WhichValuesAReadingKeeps)
{
    using CNames = std::vector<std::string>;
    CMemDataObject chunk;
    chunk.WriteInt("version", 2);
    chunk.WriteBool("bypassed", true);
    chunk.WriteInt("uniqueID", 7);
    chunk.WriteData("chunk", "xyz", 3);
    chunk.WriteInt("programNumber", 0);
    chunk.WriteString("programName", "A");

    CMemDataObject noVersion = ParamsState(2);
    noVersion.Remove("version");
    const CMemDataObject ten = ParamsState(10), nine = ParamsState(9), eight = ParamsState(8);
    const CMemDataObject versionOne = ParamsState(1, 1);
    struct SCase
    {
        const char* what;
        const CMemDataObject* before; // read first (null: a new record)
        const CMemDataObject* read;
        // Compared as a whole: a value too many fails the case just as a missing one does.
        CNames names;
    } cases[] = {
        {"parameters up to the first missing",
         nullptr,
         &ten,
         {"version", "bypassed", "uniqueID", "programNumber", "programName", "p0", "p7", "p8", "p9"}},
        {"eight parameters remove the ninth",
         &ten,
         &eight,
         {"version", "bypassed", "uniqueID", "programNumber", "programName", "p0", "p7"}},
        {"a chunk leaves the parameters",
         &nine,
         &chunk,
         {"version", "bypassed", "uniqueID", "chunk", "programNumber", "programName", "p0", "p7", "p8"}},
        {"no version reads as 2: program kept",
         nullptr,
         &noVersion,
         {"bypassed", "uniqueID", "programNumber", "programName", "p0"}},
        {"version 1 has no program", nullptr, &versionOne, {"version", "bypassed", "uniqueID", "p0"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new object for each case, so only its own "before" record can leave values behind.
        // Example: ten parameters, then eight, must lose p9 as well as p8, not just the first one
        // missing.
        CVSTStateData data;
        if (c.before != nullptr)
        {
            ASSERT_TRUE(data.DeSerialize(*c.before));
        }
        data.DeSerialize(*c.read);
        EXPECT_EQ(StateNames(data), c.names);
    }
}

TEST(VSTStateData, CopiesAreIndependent)
{
    // Checked both ways: the copy's shorter record drops p1 from the copy alone, then removing p0
    // from the source leaves the copy's p0.
    CVSTStateData source;
    ASSERT_TRUE(source.DeSerialize(ParamsState(2)));
    CVSTStateData copy(source);
    ASSERT_TRUE(copy.DeSerialize(ParamsState(1)));
    double value = 0.0;
    EXPECT_TRUE(source.GetValues().ReadDouble("p1", value));
    EXPECT_FALSE(copy.GetValues().ReadDouble("p1", value));
    source.Remove("p0");
    EXPECT_TRUE(copy.GetValues().ReadDouble("p0", value));
}

} // namespace
