/*
 * Tests a snapshot that keeps written values as named, reference-counted entries. A snapshot built
 * over a reference snapshot takes over the reference's entry when a write brings an equal value,
 * and reports through IsUnchanged whether a write has differed so far. Reads hand out values from
 * those entries, and ComputeDifference fills a further snapshot with just the entries a reader has
 * to apply to get from one state to another. The IsPartial flag of that result tells the reader
 * whether a missing name means keep or reset.
 */
#include <gtest/gtest.h>

#include "plugin/history/IncrementalMemDataObject.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

using namespace Orvel::Serialization;

namespace
{

// Writes whatever the test hands it.
class CWriter : public ISerialize
{
public:
    explicit CWriter(std::function<bool(IWriteDataStream&)> write) : m_write(std::move(write)) {}
    bool Serialize(IWriteDataStream& out) const override { return m_write(out); }

private:
    // Its result becomes the result of Serialize, so a test can play an object that fails to save
    // by returning false.
    std::function<bool(IWriteDataStream&)> m_write;
};

// The defaults are the baseline that two snapshots share when they should count as equal; a test
// overrides a default to make one value differ.
void WriteBasic(IWriteDataStream& out, int a = 1, double b = 2.5, const char* c = "text")
{
    out.WriteInt("a", a);
    out.WriteDouble("b", b);
    out.WriteString("c", c);
}

TEST(IncrementalMemDataObject, WithoutReferenceEveryValueHasItsOwnEntry)
{
    CIncrementalMemDataObject snapshot(nullptr, false, nullptr);
    // With no reference there is nothing to be equal to, so the snapshot counts as changed even
    // before its first write.
    EXPECT_FALSE(snapshot.IsUnchanged());
    WriteBasic(snapshot);
    EXPECT_FALSE(snapshot.IsUnchanged());
    ASSERT_EQ(snapshot.GetValueCount(), 3);
    EXPECT_EQ(snapshot.GetEntry("a")->GetRefCount(), 1);
    int a = 0;
    double b = 0.0;
    char* c = nullptr;
    EXPECT_TRUE(snapshot.ReadInt("a", a));
    EXPECT_TRUE(snapshot.ReadDouble("b", b));
    EXPECT_TRUE(snapshot.ReadString("c", c));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2.5);
    EXPECT_STREQ(c, "text");
    // ReadString allocates the text with new[] and leaves it to the caller, which has to free it
    // with delete[].
    delete[] c;
    EXPECT_FALSE(snapshot.IsPartial());
}

TEST(IncrementalMemDataObject, EqualValuesInAnyOrderAreSharedWithTheReference)
{
    CIncrementalMemDataObject first(nullptr, false, nullptr);
    WriteBasic(first);
    first.WriteData("bytes", "abc", 3);
    CIncrementalMemDataObject second(&first, false, nullptr);
    // With a reference the answer starts as unchanged and turns when a write differs, so a
    // snapshot without a single write passes as unchanged.
    EXPECT_TRUE(second.IsUnchanged());
    // The order here is bytes, c, a, b against a, b, c, bytes in the reference, so a match has to
    // be found by name and not by position.
    second.WriteData("bytes", "abc", 3);
    second.WriteString("c", "text");
    second.WriteInt("a", 1);
    second.WriteDouble("b", 2.5);
    EXPECT_TRUE(second.IsUnchanged());
    for (const char* name : {"a", "b", "c", "bytes"})
    {
        // Comparing the pointers, not the values, is what proves the sharing: both snapshots hold
        // the very same entry, so its count is 2, one for each holder.
        EXPECT_EQ(second.GetEntry(name), first.GetEntry(name)) << name;
        EXPECT_EQ(first.GetEntry(name)->GetRefCount(), 2) << name;
    }

    // The shared values outlive the reference.
    CIncrementalMemDataObject* reference = &first;
    // Clearing gives up the reference's own hold only: the count of "a" falls from 2 to 1 and the
    // entry stays alive for the second snapshot, which still reads 1.
    reference->Clear();
    EXPECT_EQ(second.GetEntry("a")->GetRefCount(), 1);
    int a = 0;
    EXPECT_TRUE(second.ReadInt("a", a));
    EXPECT_EQ(a, 1);
}

// One row of the table below: the first function fills a reference snapshot, the second a snapshot
// built over it, and the flag is the IsUnchanged result expected after both.
struct CompareCase
{
    const char* what;
    std::function<void(IWriteDataStream&)> reference;
    std::function<void(IWriteDataStream&)> written;
    bool unchanged;
};

TEST(IncrementalMemDataObject, WhatCountsAsChanged)
{
    // NaN does not equal itself under ==, so a value that stays NaN counts as changed on every
    // save, while 0.0 and -0.0 count as equal although their bits differ.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The kind is compared along with the value, so 5 as Int32 differs from 5 as Int64. Names left
    // out go unnoticed: over a reference with a, b and c, writing only an equal a still counts as
    // unchanged. A null or empty name marks the snapshot as changed, though no value is stored
    // under it.
    const CompareCase cases[] = {
        {"Int32 5 against Int64 5", [](auto& o) { o.WriteInt64("v", 5); },
         [](auto& o) { o.WriteInt("v", 5); }, false},
        {"0.0 against -0.0 double", [](auto& o) { o.WriteDouble("v", 0.0); },
         [](auto& o) { o.WriteDouble("v", -0.0); }, true},
        {"0.0 against -0.0 float", [](auto& o) { o.WriteFloat("v", 0.0f); },
         [](auto& o) { o.WriteFloat("v", -0.0f); }, true},
        {"NaN against NaN", [&](auto& o) { o.WriteDouble("v", nan); },
         [&](auto& o) { o.WriteDouble("v", nan); }, false},
        {"fewer names", [](auto& o) { WriteBasic(o); }, [](auto& o) { o.WriteInt("a", 1); }, true},
        {"a name the reference lacks", [](auto& o) { o.WriteInt("a", 1); },
         [](auto& o) { o.WriteInt("z", 1); }, false},
        {"null name", [](auto& o) { o.WriteInt("a", 1); }, [](auto& o) { o.WriteInt(nullptr, 1); }, false},
        {"empty name", [](auto& o) { o.WriteInt("a", 1); }, [](auto& o) { o.WriteBool("", true); }, false},
        {"bool", [](auto& o) { o.WriteBool("v", true); }, [](auto& o) { o.WriteBool("v", true); }, true},
        {"other bool", [](auto& o) { o.WriteBool("v", true); }, [](auto& o) { o.WriteBool("v", false); },
         false},
        {"null text", [](auto& o) { o.WriteString("v", nullptr); },
         [](auto& o) { o.WriteString("v", nullptr); }, true},
        {"null against empty text", [](auto& o) { o.WriteString("v", nullptr); },
         [](auto& o) { o.WriteString("v", ""); }, false},
        {"empty blocks", [](auto& o) { o.WriteData("v", "", 0); }, [](auto& o) { o.WriteData("v", "", 0); },
         true},
        {"other bytes", [](auto& o) { o.WriteData("v", "ab", 2); },
         [](auto& o) { o.WriteData("v", "ac", 2); }, false},
        {"same nested object",
         [](auto& o)
         {
             // Reference and snapshot get separate writer objects, so the nested values themselves
             // must be compared for the two to match.
             o.WriteObject("n", CWriter(
                                    [](auto& n)
                                    {
                                        WriteBasic(n);
                                        return true;
                                    }));
         },
         [](auto& o)
         {
             o.WriteObject("n", CWriter(
                                    [](auto& n)
                                    {
                                        WriteBasic(n);
                                        return true;
                                    }));
         },
         true},
        {"changed nested value",
         [](auto& o)
         {
             o.WriteObject("n", CWriter(
                                    [](auto& n)
                                    {
                                        WriteBasic(n);
                                        return true;
                                    }));
         },
         [](auto& o)
         {
             o.WriteObject("n", CWriter(
                                    [](auto& n)
                                    {
                                        // Only a goes from 1 to 2 here while b and c stay equal,
                                        // which is enough to make the enclosing snapshot changed
                                        // too.
                                        WriteBasic(n, 2);
                                        return true;
                                    }));
         },
         false},
        {"object against plain value", [](auto& o) { o.WriteInt("n", 1); },
         [](auto& o) { o.WriteObject("n", CWriter([](auto&) { return true; })); }, false},
    };
    for (const CompareCase& c : cases)
    {
        // Both snapshots are new for each row, so a difference found in one case cannot leak into
        // the next. The reference is declared first and so outlives the snapshot built over it.
        CIncrementalMemDataObject reference(nullptr, false, nullptr);
        c.reference(reference);
        CIncrementalMemDataObject snapshot(&reference, false, nullptr);
        c.written(snapshot);
        EXPECT_EQ(snapshot.IsUnchanged(), c.unchanged) << c.what;
    }
}

TEST(IncrementalMemDataObject, NamesAreStoredOnceAndNeverEmpty)
{
    CIncrementalMemDataObject snapshot(nullptr, false, nullptr);
    // Writes without a usable name report success and store nothing: the caller sees no failure
    // and the count stays 0.
    EXPECT_TRUE(snapshot.WriteInt(nullptr, 1));
    EXPECT_TRUE(snapshot.WriteInt("", 1));
    EXPECT_EQ(snapshot.GetValueCount(), 0);
    snapshot.WriteInt("v", 1);
    // A second write under one name replaces the first, kind included: the count stays 1, and
    // reading v as an integer now fails.
    snapshot.WriteString("v", "second");
    EXPECT_EQ(snapshot.GetValueCount(), 1);
    int number = 0;
    EXPECT_FALSE(snapshot.ReadInt("v", number));
    char* text = nullptr;
    ASSERT_TRUE(snapshot.ReadString("v", text));
    EXPECT_STREQ(text, "second");
    delete[] text;
    EXPECT_TRUE(snapshot.RemoveValue("v"));
    // Removing a name that is already gone still returns true, so the result does not tell whether
    // anything was removed.
    EXPECT_TRUE(snapshot.RemoveValue("v"));
    EXPECT_FALSE(snapshot.HasValue("v"));
    EXPECT_FALSE(snapshot.HasValue(nullptr));
}

TEST(IncrementalMemDataObject, ReadsGiveOwnedCopiesAndFailWithoutTouchingOutputs)
{
    CIncrementalMemDataObject snapshot(nullptr, false, nullptr);
    snapshot.WriteString("null", nullptr);
    snapshot.WriteData("bytes", "12345", 5);
    snapshot.WriteFloat("f", 1.5f);

    // Starts as a non-null pointer, never dereferenced, so that the null stored by the read shows.
    // A saved null text is a successful read, not a missing value.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_TRUE(snapshot.ReadString("null", text));
    EXPECT_EQ(text, nullptr);

    std::size_t size = 3;
    char small[3];
    // The size goes in as the capacity and comes out as the length needed: 3 is too small for 5
    // bytes, so the read fails and size becomes 5.
    EXPECT_FALSE(snapshot.ReadStringToBuffer("bytes", small, size));
    EXPECT_EQ(size, 5u);
    // A null buffer asks for the length only and succeeds.
    EXPECT_TRUE(snapshot.ReadStringToBuffer("bytes", nullptr, size));
    EXPECT_EQ(size, 5u);
    char large[8] = {};
    // The capacity has to be set again, since the calls before left 5 in it. If the read did not
    // bring it down from 8 to 5, the string built below would carry three zero bytes and not
    // match.
    size = sizeof large;
    EXPECT_TRUE(snapshot.ReadStringToBuffer("bytes", large, size));
    EXPECT_EQ(std::string(large, size), "12345");

    void* data = nullptr;
    int size32 = 0;
    ASSERT_TRUE(snapshot.ReadData32("bytes", data, size32));
    EXPECT_EQ(std::string(static_cast<char*>(data), size32), "12345");
    // Using delete[] on a void pointer is undefined, so the block goes back to a char pointer
    // before it is freed.
    delete[] static_cast<char*>(data);

    double asDouble = 7.0;
    float f = 0.0f;
    EXPECT_FALSE(snapshot.ReadDouble("f", asDouble)); // kinds are never converted
    EXPECT_EQ(asDouble, 7.0);
    EXPECT_FALSE(snapshot.ReadFloat("missing", f));
    EXPECT_TRUE(snapshot.ReadFloat("f", f));
    EXPECT_EQ(f, 1.5f);
}

TEST(IncrementalMemDataObject, AFailedObjectWriteLeavesNoEntry)
{
    CIncrementalMemDataObject snapshot(nullptr, false, nullptr);
    // The plain value is there first to show that a failed WriteObject also takes away the earlier
    // entry of the same name, not only the half-written object.
    snapshot.WriteInt("n", 1);
    EXPECT_FALSE(snapshot.WriteObject("n", CWriter(
                                               [](auto& n)
                                               {
                                                   n.WriteInt("x", 1);
                                                   return false;
                                               })));
    EXPECT_FALSE(snapshot.HasValue("n"));
}

TEST(IncrementalMemDataObject, DifferencesHoldOnlyWhatToApply)
{
    const auto nested = [](int x)
    {
        return CWriter(
            [x](IWriteDataStream& n)
            {
                n.WriteInt("x", x);
                n.WriteInt("y", 10);
                return true;
            });
    };
    CIncrementalMemDataObject empty(nullptr, false, nullptr);
    CIncrementalMemDataObject first(nullptr, false, nullptr);
    WriteBasic(first);
    first.WriteObject("n", nested(1));
    CIncrementalMemDataObject same(&first, false, nullptr);
    WriteBasic(same);
    same.WriteObject("n", nested(1));
    // From first to changed, b goes from 2.5 to 3.5 and the nested x from 1 to 2; a, c and the
    // nested y stay equal.
    CIncrementalMemDataObject changed(&first, false, nullptr);
    WriteBasic(changed, 1, 3.5);
    changed.WriteObject("n", nested(2));

    {
        CIncrementalMemDataObject difference(nullptr);
        // The difference leads from the snapshot the call is made on to the one passed first.
        // Nothing differs here, so the result is empty but partial: a reader keeps all it has.
        first.ComputeDifference(same, difference);
        EXPECT_EQ(difference.GetValueCount(), 0);
        EXPECT_TRUE(difference.IsPartial());
    }
    {
        CIncrementalMemDataObject difference(nullptr);
        // All four names are new to the empty side, so nothing is left out and the result counts
        // as complete.
        empty.ComputeDifference(first, difference);
        EXPECT_EQ(difference.GetValueCount(), 4);
        EXPECT_FALSE(difference.IsPartial());
        EXPECT_EQ(difference.GetEntry("a"), first.GetEntry("a")); // a reference, not a copy
    }
    {
        CIncrementalMemDataObject difference(nullptr);
        // Also empty, but complete: a reader that follows the flag takes the missing names as gone
        // and resets them, where the empty partial result above leaves them alone.
        first.ComputeDifference(empty, difference);
        EXPECT_EQ(difference.GetValueCount(), 0);
        EXPECT_FALSE(difference.IsPartial());
    }
    {
        CIncrementalMemDataObject difference(nullptr);
        first.ComputeDifference(changed, difference);
        EXPECT_TRUE(difference.IsPartial());
        EXPECT_FALSE(difference.HasValue("a"));
        EXPECT_TRUE(difference.HasValue("b"));
        // The nested difference holds x only, and is partial itself.
        struct CNestedReader : IDeSerialize
        {
            // Notes what arrives instead of applying it; the result of ReadInt is what separates a
            // missing y from a y of 0.
            bool DeSerialize(const IReadDataStream& in) override
            {
                partial = in.IsPartial();
                hasX = in.ReadInt("x", x);
                hasY = in.ReadInt("y", y);
                return true;
            }
            bool partial = false, hasX = false, hasY = false;
            int x = 0, y = 0;
        } reader;
        ASSERT_TRUE(difference.ReadObject("n", reader));
        EXPECT_TRUE(reader.partial);
        EXPECT_TRUE(reader.hasX);
        EXPECT_EQ(reader.x, 2);
        EXPECT_FALSE(reader.hasY);
    }
}

} // namespace
