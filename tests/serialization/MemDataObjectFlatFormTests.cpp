/*
 * Pins down the flat byte form of a memory data object from both sides: what it writes and what
 * its reader accepts. Inputs come either from filling an object and flattening it, or from a
 * builder that appends bytes without checking them, so counts and lengths may disagree with the
 * data. They are then read from an exactly sized block, and accepted results are mostly checked by
 * writing them out again. Later tests cut and mutate messages, then set bounds on entries, names
 * and texts and look at the fault and the storage held.
 */
#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Serialization;
using Bytes = std::vector<unsigned char>;

// The buffer is sized by GetFlatSize and WriteFlat must report the same count, so each caller also
// checks that the predicted size matches the bytes written.
Bytes FlattenFlatForm(const CMemDataObject& object)
{
    Bytes flat(object.GetFlatSize());
    std::size_t written = 0;
    EXPECT_TRUE(object.WriteFlat(flat.data(), written));
    EXPECT_EQ(written, flat.size());
    return flat;
}

// Reads from a heap copy of exactly the given bytes, so that the sanitizer sees
// any read beyond them.
bool ReadExact(CMemDataObject& object, const unsigned char* data, std::size_t length, std::size_t& consumed)
{
    const std::unique_ptr<unsigned char[]> copy(new unsigned char[length > 0 ? length : 1]);
    // An empty vector's data() may be null, and memcpy needs valid pointers even for zero bytes,
    // so an empty input skips the copy.
    if (length > 0)
        std::memcpy(copy.get(), data, length);
    // The argument works both ways: it goes in as the number of bytes available and comes back as
    // the number used, which the tests expect to be 0 after a failure.
    consumed = length;
    return object.ReadFlat(copy.get(), consumed);
}

bool ReadExact(CMemDataObject& object, const Bytes& bytes, std::size_t& consumed)
{
    return ReadExact(object, bytes.data(), bytes.size(), consumed);
}

// Builds flat inputs by hand.
class CFlatBuilder
{
public:
    // Copies four magic bytes without a terminator, so the argument must point to at least four
    // characters. The count is not compared with the entries appended later, which lets a test
    // state too many or too few.
    CFlatBuilder& Header(std::uint64_t count, const char* magic = "OvMm")
    {
        m_bytes.insert(m_bytes.end(), magic, magic + 4);
        return U64(count);
    }
    CFlatBuilder& Name(const char* name)
    {
        // The extra byte is the terminator, which marks where the name ends; the flat form has no
        // length field for names.
        m_bytes.insert(m_bytes.end(), name, name + std::strlen(name) + 1);
        return *this;
    }
    CFlatBuilder& Byte(unsigned char value)
    {
        m_bytes.push_back(value);
        return *this;
    }
    CFlatBuilder& U64(std::uint64_t value)
    {
        // Shifting writes the low byte first whatever the host's byte order: 5 becomes 5 followed
        // by seven zeros.
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
        return *this;
    }
    CFlatBuilder& Raw(std::initializer_list<unsigned char> bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes);
        return *this;
    }
    // name, code 3, length 4, the int.
    CFlatBuilder& Int32Entry(const char* name, std::int32_t value)
    {
        Name(name).Byte(3).U64(4);
        // The cast to unsigned makes the shifts work on the plain bit pattern of a negative value:
        // -2 would give 254, 255, 255, 255.
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * i)));
        return *this;
    }
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// Succeeds without adding an entry, so an object written from it is present but empty: a nested
// header with a count of 0.
class CWritesNothing : public virtual ISerialize
{
public:
    bool Serialize(IWriteDataStream&) const override { return true; }
};

// An object holding every kind and two levels of nesting.
class CRichWriter : public virtual ISerialize
{
public:
    explicit CRichWriter(int depth) : m_depth(depth) {}
    // Each call writes its own values and then, while the depth is above 0, an object one level
    // shallower: depth 2 gives three objects in all. The bytes of "raw" include a zero, so they
    // survive only if the stored length is used and not a terminator. The empty block and the null
    // string cover values without bytes.
    bool Serialize(IWriteDataStream& out) const override
    {
        out.WriteString("name", "abc");
        out.WriteInt("n", -2);
        out.WriteInt64("big", 1LL << 40);
        out.WriteFloat("f", 0.5f);
        out.WriteDouble("d", 3.25);
        out.WriteBool("b", true);
        out.WriteData("raw", "\x01\x00\x02", 3);
        out.WriteData("none", nullptr, 0);
        out.WriteString("null", nullptr);
        if (m_depth > 0)
            out.WriteObject("obj", CRichWriter(m_depth - 1));
        return true;
    }

private:
    int m_depth;
};

Bytes RichMessage()
{
    CMemDataObject object;
    CRichWriter(2).Serialize(object);
    return FlattenFlatForm(object);
}

// Whatever the reader accepted must write back to a form that reads again to
// exactly the same object.
void ExpectReadsBackConsistently(const CMemDataObject& object)
{
    // The starting point is the object's own written form, not the input it was read from. The two
    // may differ rightly, as when a repeated name was dropped or bytes followed the last entry.
    const Bytes first = FlattenFlatForm(object);
    CMemDataObject again;
    std::size_t consumed = 0;
    // A failed ASSERT only leaves this helper, so a caller that must stop as well has to wrap the
    // call, as the mutation test does.
    ASSERT_TRUE(ReadExact(again, first, consumed));
    EXPECT_EQ(consumed, first.size());
    EXPECT_EQ(FlattenFlatForm(again), first);
}

TEST(MemDataObjectFlatForm, WritesTheGoldenBytes)
{
    struct SCase
    {
        const char* label;
        void (*fill)(CMemDataObject&);
        Bytes expected;
    };
    // The expected bytes are spelled out so that a change made to writer and reader alike still
    // shows. For "int" they are 12 of header, 2 of name, 1 type code, 8 of length and 4 of value:
    // 27 in all. A nested object has no length field; its own header follows the type code
    // directly.
    const SCase cases[] = {
        {"empty", [](CMemDataObject&) {}, {'O', 'v', 'M', 'm', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"int", [](CMemDataObject& o) { o.WriteInt("a", 5); },
         {'O', 'v', 'M', 'm', 1, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 3, 4, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}},
        {"string", [](CMemDataObject& o) { o.WriteString("s", "abc"); },
         {'O', 'v', 'M', 'm', 1, 0, 0, 0, 0, 0, 0, 0, 's', 0, 6, 4, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"empty object",
         [](CMemDataObject& o) { o.WriteObject("o", CWritesNothing()); },
         {'O', 'v', 'M', 'm', 1, 0, 0, 0, 0, 0, 0, 0, 'o', 0, 1, 'O', 'v', 'M', 'm', 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        CMemDataObject object;
        c.fill(object);
        EXPECT_EQ(object.GetFlatSize(), c.expected.size());
        EXPECT_EQ(FlattenFlatForm(object), c.expected);

        CMemDataObject read;
        std::size_t consumed = 0;
        ASSERT_TRUE(ReadExact(read, c.expected, consumed));
        EXPECT_EQ(consumed, c.expected.size());
        EXPECT_EQ(FlattenFlatForm(read), c.expected);
    }
}

TEST(MemDataObjectFlatForm, RichMessageRoundTrips)
{
    CMemDataObject original;
    CRichWriter(2).Serialize(original);
    const Bytes flat = FlattenFlatForm(original);

    CMemDataObject read;
    std::size_t consumed = 0;
    ASSERT_TRUE(ReadExact(read, flat, consumed));
    EXPECT_EQ(consumed, flat.size());
    EXPECT_EQ(FlattenFlatForm(read), flat);
    char* text = nullptr;
    // Reading a null string succeeds and gives null, so a stored null stays distinct from a
    // missing name.
    EXPECT_TRUE(read.ReadString("null", text));
    EXPECT_EQ(text, nullptr);
}

TEST(MemDataObjectFlatForm, ReaderStopsAtTheCountOrAtTheEndOfTheInput)
{
    // Bytes after the counted entries are not consumed.
    Bytes trailing = CFlatBuilder().Header(1).Int32Entry("a", 5).Raw({9, 9, 9}).Get();
    // One object takes all three inputs in turn. This works because ReadFlat clears it first, so
    // no entry of an earlier input can answer for a later one.
    CMemDataObject object;
    std::size_t consumed = 0;
    ASSERT_TRUE(ReadExact(object, trailing, consumed));
    // The header takes 12 bytes and the entry 15, so 27 of the 30 bytes are consumed.
    EXPECT_EQ(consumed, trailing.size() - 3);

    // A count of 3 with two complete entries that end the input.
    const Bytes short2 = CFlatBuilder().Header(3).Int32Entry("a", 1).Int32Entry("b", 2).Get();
    ASSERT_TRUE(ReadExact(object, short2, consumed));
    EXPECT_EQ(consumed, short2.size());
    int b = 0;
    EXPECT_TRUE(object.ReadInt("b", b));
    EXPECT_EQ(b, 2);

    // The same name twice: the first value stays.
    const Bytes twice = CFlatBuilder().Header(2).Int32Entry("a", 5).Int32Entry("a", 6).Get();
    ASSERT_TRUE(ReadExact(object, twice, consumed));
    EXPECT_EQ(consumed, twice.size());
    int a = 0;
    EXPECT_TRUE(object.ReadInt("a", a));
    EXPECT_EQ(a, 5);
    // Written out again, the count is 1: it follows the entries stored, not the count that was
    // read.
    EXPECT_EQ(FlattenFlatForm(object), CFlatBuilder().Header(1).Int32Entry("a", 5).Get());
}

TEST(MemDataObjectFlatForm, InputEndingRightAfterATypeCodeGivesAnEmptyValue)
{
    for (unsigned char code : {0, 1, 3, 6, 7})
    {
        SCOPED_TRACE(static_cast<int>(code));
        // These 15 bytes stop where a length or a nested header would begin. Having nothing at all
        // there is accepted, while a length or header that is started and then cut is refused in
        // the malformed cases.
        const Bytes input = CFlatBuilder().Header(1).Name("a").Byte(code).Get();
        CMemDataObject object;
        std::size_t consumed = 0;
        ASSERT_TRUE(ReadExact(object, input, consumed));
        EXPECT_EQ(consumed, input.size());
        EXPECT_TRUE(object.Contains("a"));
        int number = 0;
        EXPECT_FALSE(object.ReadInt("a", number)) << "an empty Int32 has the wrong width";
        ExpectReadsBackConsistently(object);
    }
}

TEST(MemDataObjectFlatForm, MalformedInputsFailCleanly)
{
    struct SCase
    {
        const char* label;
        Bytes input;
    };
    // Each case breaks one rule of the layout. In the wrapping case the length is 2^64 - 9 and the
    // value would start at byte 23, so adding the two wraps round to 14, which lies inside the
    // input. A reader that compares that sum with the input size would take it; the length has to
    // be compared with the bytes that remain.
    const SCase cases[] = {
        {"no input", {}},
        {"short header", {'O', 'v', 'M', 'm', 0, 0, 0, 0, 0, 0, 0}},
        {"bad magic", CFlatBuilder().Header(0, "OvMn").Get()},
        {"empty name", CFlatBuilder().Header(1).Raw({0, 3}).U64(4).Raw({1, 0, 0, 0}).Get()},
        {"name without terminator", CFlatBuilder().Header(1).Raw({'a', 'b', 'c'}).Get()},
        {"name ends the input", CFlatBuilder().Header(1).Name("a").Get()},
        {"type code 9", CFlatBuilder().Header(1).Name("a").Byte(9).U64(0).Get()},
        {"type code 255", CFlatBuilder().Header(1).Name("a").Byte(255).U64(0).Get()},
        {"cut length field", CFlatBuilder().Header(1).Name("a").Byte(3).Raw({4, 0, 0}).Get()},
        {"length beyond the input", CFlatBuilder().Header(1).Name("a").Byte(3).U64(5).Raw({1, 2, 3, 4}).Get()},
        {"length near 2^64", CFlatBuilder().Header(1).Name("a").Byte(7).U64(~std::uint64_t{0}).Raw({1, 2}).Get()},
        {"length that wraps the position", CFlatBuilder().Header(1).Name("a").Byte(7).U64(~std::uint64_t{0} - 8).Get()},
        {"nested bad magic", CFlatBuilder().Header(1).Name("o").Byte(1).Header(0, "XXXX").Get()},
        {"nested short header", CFlatBuilder().Header(1).Name("o").Byte(1).Raw({'O', 'v', 'M', 'm', 0}).Get()},
        {"nested fault", CFlatBuilder().Header(1).Name("o").Byte(1).Header(1).Name("x").Byte(12).Get()},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        CMemDataObject object;
        object.WriteInt("old", 1);
        std::size_t consumed = 0;
        EXPECT_FALSE(ReadExact(object, c.input, consumed));
        EXPECT_EQ(consumed, 0u);
        EXPECT_FALSE(object.Contains("old")) << "the object is cleared before reading";
    }
}

TEST(MemDataObjectFlatForm, EntriesBeforeAFaultStay)
{
    const Bytes input = CFlatBuilder().Header(2).Int32Entry("a", 5).Name("b").Byte(9).U64(0).Get();
    CMemDataObject object;
    std::size_t consumed = 0;
    EXPECT_FALSE(ReadExact(object, input, consumed));
    // The count is all or nothing: the 27 bytes of header and first entry were read well, yet 0 is
    // reported. The caller can't use it to find the fault.
    EXPECT_EQ(consumed, 0u);
    int a = 0;
    EXPECT_TRUE(object.ReadInt("a", a));
    EXPECT_EQ(a, 5);
    EXPECT_TRUE(object.Contains("b")) << "the failed entry is stored, empty";
}

TEST(MemDataObjectFlatForm, NestingIsLimitedToMaxDepth)
{
    // Each level adds a header with one entry and the start of an object named "o", 15 bytes, and
    // an empty header closes the innermost. The outermost object is not counted as a level, so
    // nested(2) holds three headers.
    auto nested = [](int levels) {
        CFlatBuilder builder;
        for (int i = 0; i < levels; ++i)
            builder.Header(1).Name("o").Byte(1);
        return builder.Header(0).Get();
    };
    CMemDataObject object;
    std::size_t consumed = 0;
    // The limit itself is still accepted and one level more is refused, which fixes the boundary
    // exactly.
    const Bytes deepest = nested(CMemDataObject::kMaxFlatDepth);
    EXPECT_TRUE(ReadExact(object, deepest, consumed));
    EXPECT_EQ(consumed, deepest.size());

    EXPECT_FALSE(ReadExact(object, nested(CMemDataObject::kMaxFlatDepth + 1), consumed));
    EXPECT_EQ(consumed, 0u);
    EXPECT_FALSE(ReadExact(object, nested(100000), consumed)) << "no stack exhaustion";
}

TEST(MemDataObjectFlatForm, TruncationAtEveryOffsetFailsOrEndsOnAnEntry)
{
    const Bytes message = RichMessage();
    int failures = 0;
    // The full length is left out, so each input here is missing at least one byte.
    for (std::size_t length = 0; length < message.size(); ++length)
    {
        SCOPED_TRACE(length);
        CMemDataObject object;
        std::size_t consumed = 0;
        if (ReadExact(object, message.data(), length, consumed))
        {
            EXPECT_EQ(consumed, length) << "a truncated message is accepted only when it ends on an entry";
            ExpectReadsBackConsistently(object);
        }
        else
        {
            EXPECT_EQ(consumed, 0u);
            ++failures;
        }
    }
    // Most cuts fall inside a name, length or value. This guards against a reader that takes
    // nearly everything, which the checks in the loop alone would let through.
    EXPECT_GT(failures, static_cast<int>(message.size()) / 2);
}

TEST(MemDataObjectFlatForm, RandomMutationsNeverBreakTheReader)
{
    // In the last message the outer count of 2 covers "o" and "y", while the inner count of 1
    // takes only "x". The builder just appends, so the counts alone decide where the nested object
    // ends.
    const Bytes messages[] = {
        RichMessage(),
        CFlatBuilder().Header(1).Int32Entry("a", 5).Get(),
        CFlatBuilder().Header(2).Name("o").Byte(1).Header(1).Int32Entry("x", 1).Int32Entry("y", 2).Get(),
    };
    // The seed is fixed and the standard defines this generator's output, so a failing iteration
    // comes back on each run.
    std::mt19937 random(0x5eed1234u);
    int accepted = 0;
    int rejected = 0;
    for (int iteration = 0; iteration < 4000; ++iteration)
    {
        Bytes input = messages[random() % std::size(messages)];
        const unsigned flips = random() % 4;
        for (unsigned i = 0; i < flips; ++i)
            input[random() % input.size()] = static_cast<unsigned char>(random());
        // An input with no bytes replaced is always given a new length, from 0 up to its full
        // size, so it may still come through whole. The replacements are done first, while the
        // input can't be empty and the modulo by its size is valid.
        if (flips == 0 || random() % 3 == 0)
            input.resize(random() % (input.size() + 1));

        CMemDataObject object;
        std::size_t consumed = 0;
        if (!ReadExact(object, input, consumed))
        {
            ASSERT_EQ(consumed, 0u);
            ++rejected;
            continue;
        }
        ++accepted;
        ASSERT_LE(consumed, input.size());
        ASSERT_NO_FATAL_FAILURE(ExpectReadsBackConsistently(object));
        // The other paths over whatever was accepted must hold up as well.
        const CMemDataObject copy(object);
        // The results of these calls are not compared; the round trip only has to get through
        // whatever odd object the mutated bytes produced.
        CMemDataObject serialized;
        object.Serialize(serialized);
        CMemDataObject deserialized;
        deserialized.DeSerialize(serialized);
    }
    // Both outcomes must be common, or the loop would be testing only one half of the reader.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(rejected, 100);
}

// With bounds, a form that states or holds more entries (at every level) than
// allowed, or a longer name, is refused before they are stored; a longer text
// is cut as it is read, and stays unreadable when it had no end.
TEST(MemDataObjectFlatForm, BoundsRefuseEntriesAndNamesAndCutTexts)
{
    using EFault = CMemDataObject::EFlatFault;
    // Builds a single text entry whose length counts the terminator only when there is one:
    // "abcde" states 6, and "abcdefgh" without its end states 8.
    const auto text = [](const char* name, const std::string& value, bool terminated = true)
    {
        CFlatBuilder builder;
        builder.Header(1).Name(name).Byte(6).U64(value.size() + (terminated ? 1 : 0));
        for (char ch : value)
            builder.Byte(static_cast<unsigned char>(ch));
        if (terminated)
            builder.Byte(0);
        return builder.Get();
    };
    const struct
    {
        const char* label;
        Bytes input;
        EFault fault;
        const char* read; // the text "t" as read, when the form is taken
    } cases[] = {
        {"four entries at two levels",
         CFlatBuilder()
             .Header(2)
             .Int32Entry("a", 1)
             .Name("o")
             .Byte(1)
             .Header(2)
             .Int32Entry("x", 2)
             .Int32Entry("y", 3)
             .Get(),
         EFault::None, nullptr},
        {"five entries at two levels",
         CFlatBuilder()
             .Header(2)
             .Int32Entry("a", 1)
             .Name("o")
             .Byte(1)
             .Header(3)
             .Int32Entry("x", 2)
             .Int32Entry("y", 3)
             .Int32Entry("z", 4)
             .Get(),
         EFault::TooManyEntries, nullptr},
        {"a count of a million before one entry", CFlatBuilder().Header(1000000).Int32Entry("a", 1).Get(),
         EFault::TooManyEntries, nullptr},
        {"a name of four bytes", CFlatBuilder().Header(1).Int32Entry("abcd", 1).Get(), EFault::NameTooLong,
         nullptr},
        {"a text of five bytes", text("t", "abcde"), EFault::None, "abcde"},
        {"a text of six bytes", text("t", "abcdef"), EFault::None, "abcde"},
        {"a text of a megabyte", text("t", std::string(1 << 20, 'm')), EFault::None, "mmmmm"},
        {"a long text without its end", text("t", "abcdefgh", false), EFault::None, nullptr},
        {"a bad magic", CFlatBuilder().Header(0, "XXXX").Get(), EFault::Malformed, nullptr},
    };
    // The entry bound is shared by all levels: "a", "o", "x" and "y" make exactly 4, and adding
    // "z" goes over. The name and text bounds leave out the terminator, so "abcde" fits a bound of
    // 5 and "abcdef" loses its last letter.
    CMemDataObject::SFlatBounds bounds;
    bounds.entries = 4;
    bounds.nameBytes = 3;
    bounds.textBytes = 5;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        CMemDataObject object;
        // Storage kept for reuse is counted too, so the size check at the end also covers buffers
        // that were dropped but not freed.
        object.SetKeepStorage(true);
        object.SetFlatBounds(bounds);
        std::size_t consumed = 0;
        EXPECT_EQ(ReadExact(object, c.input, consumed), c.fault == EFault::None);
        EXPECT_EQ(object.GetFlatFault(), c.fault);
        EXPECT_FALSE(object.Contains("abcd")) << "a name past its bound is never stored";
        char* read = nullptr;
        if (c.read != nullptr)
        {
            ASSERT_TRUE(object.ReadString("t", read));
            // The length first: a failure should not print a megabyte.
            EXPECT_EQ(std::strlen(read), std::strlen(c.read));
            if (std::strlen(read) == std::strlen(c.read))
                EXPECT_STREQ(read, c.read);
        }
        else if (object.Contains("t"))
            EXPECT_FALSE(object.ReadString("t", read)) << "a text without its end is read as none";
        // The string belongs to the caller and is freed here. When nothing was read the pointer is
        // still null, which delete[] accepts.
        delete[] read;
        // The limit of 16384 bytes is far below the megabyte text, so that case passes only if the
        // text is cut before it is stored whole.
        EXPECT_LT(object.GetStorageBytes(), std::size_t{16} << 10) << "nothing of the input's size is held";
    }
}

// The storage told counts the values' bytes, nested objects' and what is kept for reuse.
TEST(MemDataObjectFlatForm, StorageBytesCountValuesNestedAndKept)
{
    const std::vector<char> block(1 << 20, 'x');
    CMemDataObject inner;
    inner.WriteData("block", block.data(), block.size());
    CMemDataObject object;
    object.SetKeepStorage(true);
    // The block sits one level down, so the total reaches a megabyte only if nested values are
    // counted. The check allows more than the block's size because other bytes may be counted too.
    object.WriteObject("inner", CMemDataObjectWriter(inner));
    const std::size_t held = object.GetStorageBytes();
    EXPECT_GE(held, block.size());
    object.Clear();
    EXPECT_GE(object.GetStorageBytes(), block.size()) << "kept for the next values";
    // Turning the setting off must release what Clear kept, without a second Clear.
    object.SetKeepStorage(false);
    EXPECT_LT(object.GetStorageBytes(), std::size_t{16} << 10);
}

} // namespace
