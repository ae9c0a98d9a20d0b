/*
 * Checks a buffer that holds one value of one kind at a time, alone and as a named entry of a
 * memory object. A table of kinds pairs a writer with a checker, and the round-trip tests run it
 * through the flat byte form and through the serialised form made of "type" and "value". Reads do
 * not convert between kinds, and failed reads are expected to leave their output alone. The other
 * tests cover null and empty values, partial streams, wrong stored lengths and creation by
 * identifier.
 */
#include "serialization/DataBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/objects/StaticFactory.h"
#include "serialization/DataStreamAttribute.h"
#include "serialization/MemDataObject.h"
#include "tests/serialization/PartialStream.h"

namespace
{

using namespace Orvel::Serialization;
using EType = CDataBuffer::EType;

// A nested value for the Object kind: one int "x".
class CPoint : public virtual ISerializable
{
public:
    int x = 0;

    bool Serialize(IWriteDataStream& out) const override { return out.WriteInt("x", x); }
    bool DeSerialize(const IReadDataStream& in) override { return in.ReadInt("x", x); }
};

// Tries the read of `kind` and answers whether it succeeded (frees what it got).
bool TryRead(const IReadDataHolder& holder, EType kind)
{
    switch (kind)
    {
    case EType::Object:
    {
        CPoint point;
        return holder.ReadObject(point);
    }
    case EType::Bool:
    {
        bool value = false;
        return holder.ReadBool(value);
    }
    case EType::Int32:
    {
        int value = 0;
        return holder.ReadInt(value);
    }
    case EType::Float32:
    {
        float value = 0;
        return holder.ReadFloat(value);
    }
    case EType::Float64:
    {
        double value = 0;
        return holder.ReadDouble(value);
    }
    case EType::String:
    {
        char* text = nullptr;
        const bool read = holder.ReadString(text);
        // The read allocates the text with new[] and the caller frees it. After a failed read the
        // pointer is still null, and deleting null does nothing.
        delete[] text;
        return read;
    }
    case EType::Bytes:
    {
        void* data = nullptr;
        std::size_t size = 0;
        const bool read = holder.ReadData(data, size);
        // The block comes back as void*, which cannot be deleted as such, so it is freed as the
        // char array it is.
        delete[] static_cast<char*>(data);
        return read;
    }
    case EType::Int64:
    {
        std::int64_t value = 0;
        return holder.ReadInt64(value);
    }
    // There is no read for None, so it falls through to false.
    case EType::None:
        break;
    }
    return false;
}

// Zeros at the start and the end make sure the block is handled by its size and not cut at a
// terminator.
const unsigned char kBytes[] = {0, 1, 0xFF, 0};

// One row per kind that has a value. Writer and checker work on the holder interfaces, so the same
// row serves a stream entry and a CDataBuffer.
struct SKindCase
{
    // Not only for traces: the serialised form must store exactly this text as its "type".
    const char* label;
    EType type;
    std::function<bool(IWriteDataHolder&)> write;
    // Reads the value back, compares it and frees whatever the read allocated.
    std::function<void(const IReadDataHolder&)> check;
};

// None is left out because it can be neither written nor read through a holder; it has a test of
// its own. A new kind needs a row here and a case in TryRead.
const std::vector<SKindCase>& KindCases()
{
    static const std::vector<SKindCase> cases = {
        {"Object", EType::Object,
         [](IWriteDataHolder& out) {
             CPoint point;
             point.x = 7;
             return out.WriteObject(point);
         },
         [](const IReadDataHolder& in) {
             CPoint point;
             EXPECT_TRUE(in.ReadObject(point));
             EXPECT_EQ(point.x, 7);
         }},
        {"Bool", EType::Bool, [](IWriteDataHolder& out) { return out.WriteBool(true); },
         [](const IReadDataHolder& in) {
             bool value = false;
             EXPECT_TRUE(in.ReadBool(value));
             EXPECT_TRUE(value);
         }},
        {"Int32", EType::Int32, [](IWriteDataHolder& out) { return out.WriteInt(-123456); },
         [](const IReadDataHolder& in) {
             int value = 0;
             EXPECT_TRUE(in.ReadInt(value));
             EXPECT_EQ(value, -123456);
         }},
        {"Float32", EType::Float32, [](IWriteDataHolder& out) { return out.WriteFloat(1.5f); },
         [](const IReadDataHolder& in) {
             float value = 0;
             EXPECT_TRUE(in.ReadFloat(value));
             EXPECT_EQ(value, 1.5f);
         }},
        {"Float64", EType::Float64, [](IWriteDataHolder& out) { return out.WriteDouble(-2.25e300); },
         [](const IReadDataHolder& in) {
             double value = 0;
             EXPECT_TRUE(in.ReadDouble(value));
             // Far outside the range of a float, so a detour through single precision would not
             // survive.
             EXPECT_EQ(value, -2.25e300);
         }},
        {"String", EType::String, [](IWriteDataHolder& out) { return out.WriteString("h\xC3\xA9llo"); },
         [](const IReadDataHolder& in) {
             char* text = nullptr;
             EXPECT_TRUE(in.ReadString(text));
             // ASSERT leaves only this lambda, not the calling test, so the caller carries on with
             // its next check.
             ASSERT_NE(text, nullptr);
             // The two escaped bytes are one UTF-8 character, so the text must pass through byte
             // for byte.
             EXPECT_STREQ(text, "h\xC3\xA9llo");
             delete[] text;
         }},
        {"Bytes", EType::Bytes, [](IWriteDataHolder& out) { return out.WriteData(kBytes, sizeof kBytes); },
         [](const IReadDataHolder& in) {
             void* data = nullptr;
             std::size_t size = 0;
             EXPECT_TRUE(in.ReadData(data, size));
             ASSERT_EQ(size, sizeof kBytes);
             EXPECT_EQ(std::memcmp(data, kBytes, size), 0);
             delete[] static_cast<char*>(data);
         }},
        {"Int64", EType::Int64,
         [](IWriteDataHolder& out) { return out.WriteInt64(std::numeric_limits<std::int64_t>::min() + 1); },
         [](const IReadDataHolder& in) {
             std::int64_t value = 0;
             EXPECT_TRUE(in.ReadInt64(value));
             // Needs all 64 bits: cut to its low 32 bits the value would be 1.
             EXPECT_EQ(value, std::numeric_limits<std::int64_t>::min() + 1);
         }},
    };
    return cases;
}

// WriteFlat is not told the capacity, so the vector must be sized by GetFlatSize first. Comparing
// the written count afterwards shows that both agree.
std::vector<unsigned char> Flatten(const CMemDataObject& object)
{
    std::vector<unsigned char> flat(object.GetFlatSize());
    std::size_t written = 0;
    EXPECT_TRUE(object.WriteFlat(flat.data(), written));
    EXPECT_EQ(written, flat.size());
    return flat;
}

TEST(DataBuffer, EveryKindRoundTripsThroughTheFlatFormAndOnlyItsOwnReadAnswers)
{
    for (const SKindCase& kind : KindCases())
    {
        SCOPED_TRACE(kind.label);
        CMemDataObject source;
        CWriteDataStreamAttribute sourceEntry(source, "v");
        ASSERT_TRUE(kind.write(sourceEntry));

        const std::vector<unsigned char> flat = Flatten(source);
        // Twelve bytes come before the first entry and "v" with its terminator takes two, so the
        // type code is at index 14 and the form must be longer than 14 bytes.
        ASSERT_GT(flat.size(), 14u);
        EXPECT_EQ(flat[14], static_cast<unsigned char>(kind.type)) << "type code after \"v\\0\"";

        CMemDataObject copy;
        std::size_t size = flat.size();
        // The size goes in as the number of bytes available and comes back as the number consumed.
        ASSERT_TRUE(copy.ReadFlat(flat.data(), size));
        EXPECT_EQ(size, flat.size());
        // Flattening the copy again must give identical bytes, which also covers details that a
        // read would not show.
        EXPECT_EQ(Flatten(copy), flat);

        const CReadDataStreamAttribute copyEntry(copy, "v");
        kind.check(copyEntry);
        // Tries every read on every kind: just the matching one may succeed. An Int32 entry, for
        // example, refuses the Int64 and Float64 reads.
        for (const SKindCase& other : KindCases())
            EXPECT_EQ(TryRead(copyEntry, other.type), other.type == kind.type) << "read as " << other.label;
    }
}

TEST(DataBuffer, NoneRoundTripsThroughTheFlatFormAndAnswersNoRead)
{
    // A None value reaches a memory object only from a serialised form: "ids"
    // naming "v" and "data" holding the pair "type" = "None".
    class CData : public virtual ISerialize
    {
    public:
        bool Serialize(IWriteDataStream& out) const override { return out.WriteObject("v", CDataBuffer()); }
    };
    CMemDataObject listing;
    // The listing is only there to get "v" into "ids". Its integer is then overridden by the None
    // written under "data".
    listing.WriteInt("v", 0);
    CMemDataObject serialized;
    ASSERT_TRUE(listing.Serialize(serialized));
    serialized.WriteObject("data", CData());

    CMemDataObject source;
    ASSERT_TRUE(source.DeSerialize(serialized));
    // The name is present although no read will answer for it, so Contains does not promise a
    // readable value.
    ASSERT_TRUE(source.Contains("v"));

    const std::vector<unsigned char> flat = Flatten(source);
    // After the twelve leading bytes come "v" and its terminator, type code 0, and eight length
    // bytes of 0 with no data behind them: 12 + 2 + 1 + 8 = 23 bytes.
    const std::vector<unsigned char> expected = {'O', 'v', 'M', 'm', 1, 0, 0, 0, 0, 0, 0, 0, 'v', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(flat, expected);

    CMemDataObject copy;
    std::size_t size = flat.size();
    ASSERT_TRUE(copy.ReadFlat(flat.data(), size));
    EXPECT_EQ(Flatten(copy), flat);
    const CReadDataStreamAttribute entry(copy, "v");
    for (const SKindCase& kind : KindCases())
        EXPECT_FALSE(TryRead(entry, kind.type)) << "read as " << kind.label;
}

TEST(DataBuffer, EveryKindRoundTripsThroughItsSerialisedForm)
{
    for (const SKindCase& kind : KindCases())
    {
        SCOPED_TRACE(kind.label);
        CDataBuffer buffer;
        // The buffer is itself a write holder and a read holder, so the table's functions work on
        // it directly, without a stream entry between.
        ASSERT_TRUE(kind.write(buffer));
        EXPECT_EQ(buffer.GetType(), kind.type);

        CMemDataObject stream;
        EXPECT_TRUE(buffer.Serialize(stream));
        char* typeName = nullptr;
        ASSERT_TRUE(stream.ReadString("type", typeName));
        EXPECT_STREQ(typeName, kind.label);
        delete[] typeName;

        CDataBuffer read;
        // The new buffer starts without a kind, so its type can only come from the stored "type"
        // text.
        ASSERT_TRUE(read.DeSerialize(stream));
        EXPECT_EQ(read.GetType(), kind.type);
        kind.check(read);
    }
}

TEST(DataBuffer, ReadsOnlyItsOwnKindAndWidth)
{
    CDataBuffer buffer;
    buffer.WriteInt(5);
    EXPECT_TRUE(buffer.EqualsInt(5));
    EXPECT_FALSE(buffer.EqualsInt64(5));
    EXPECT_FALSE(buffer.EqualsDouble(5.0));

    // Starting values other than 5 reveal a read that fails but still writes its output.
    std::int64_t wide = 99;
    double number = 99;
    EXPECT_FALSE(buffer.ReadInt64(wide));
    EXPECT_FALSE(buffer.ReadDouble(number));
    EXPECT_EQ(wide, 99) << "a failed read leaves its output untouched";
    EXPECT_EQ(number, 99);

    buffer.WriteFloat(0.5f);
    // Widening is refused as well: a stored float is not readable as a double, even though 0.5
    // would convert exactly.
    EXPECT_FALSE(buffer.ReadDouble(number));
    EXPECT_TRUE(buffer.EqualsFloat(0.5f));
    EXPECT_FALSE(buffer.EqualsInt(5)) << "each write replaces the value and its kind";
}

TEST(DataBuffer, NullStringReadsBackAsNullAndSerialisesAsEmpty)
{
    CDataBuffer buffer;
    buffer.WriteString(nullptr);
    // The pointer starts out non-null, so finding null afterwards proves that the read set it.
    char marker = 0;
    char* text = &marker;
    EXPECT_TRUE(buffer.ReadString(text));
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(buffer.EqualsString(nullptr));
    // In memory null and "" are different values. The serialised form does not keep the
    // difference, as null is written there as "".
    EXPECT_FALSE(buffer.EqualsString(""));

    CMemDataObject stream;
    EXPECT_TRUE(buffer.Serialize(stream));
    char* value = nullptr;
    ASSERT_TRUE(stream.ReadString("value", value));
    EXPECT_STREQ(value, "");
    delete[] value;

    CDataBuffer empty;
    empty.WriteString("");
    EXPECT_TRUE(empty.EqualsString(""));
    EXPECT_FALSE(empty.EqualsString(nullptr));
    // The length includes the terminator, so an empty string has length 1.
    EXPECT_EQ(empty.GetLength(), 1u);
}

TEST(DataBuffer, BlockReadsIntoCallerBuffer)
{
    CDataBuffer buffer;
    buffer.WriteData("abc", 3);
    char target[8] = {};

    std::size_t size = 0;
    // A null target turns the call into a size query: it succeeds and copies nothing.
    EXPECT_TRUE(buffer.ReadDataToBuffer(nullptr, size));
    EXPECT_EQ(size, 3u);

    // The size goes in as the capacity and comes out as the size of the block, also on failure.
    // With room for 2 of 3 bytes the call fails and reports 3, so the caller can retry with enough
    // space.
    size = 2;
    EXPECT_FALSE(buffer.ReadDataToBuffer(target, size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(target[0], 0) << "nothing copied when the buffer is too small";

    size = sizeof target;
    EXPECT_TRUE(buffer.ReadDataToBuffer(target, size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(target, "abc", 3), 0);

    buffer.WriteData(nullptr, 0);
    size = sizeof target;
    EXPECT_TRUE(buffer.ReadDataToBuffer(target, size));
    EXPECT_EQ(size, 0u);
    // Both outputs start with other values to show that reading an empty block resets them to null
    // and 0.
    void* data = target;
    size = 5;
    EXPECT_TRUE(buffer.ReadData(data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(buffer.EqualsData(nullptr, 0));

    buffer.WriteInt(1);
    EXPECT_FALSE(buffer.ReadDataToBuffer(nullptr, size)) << "only byte blocks";
    EXPECT_FALSE(buffer.WriteData(nullptr, 4)) << "a size without data";
    // The refused write left the earlier integer in place, so a failed WriteData does not clear
    // the buffer.
    EXPECT_TRUE(buffer.EqualsInt(1));
}

TEST(DataBuffer, WritingAnObjectOverAnObjectKeepsValuesNotWrittenAgain)
{
    class CWritesB : public virtual ISerialize
    {
    public:
        bool Serialize(IWriteDataStream& out) const override { return out.WriteInt("b", 2); }
    };
    CPoint point;
    point.x = 1;
    CDataBuffer buffer;
    buffer.WriteObject(point);
    // The second object writes only "b". The nested object is written into and not replaced, so
    // "x" = 1 from the point is still there.
    EXPECT_TRUE(buffer.WriteObject(CWritesB()));

    class CReadsBoth : public virtual IDeSerialize
    {
    public:
        int x = 0, b = 0;
        bool DeSerialize(const IReadDataStream& in) override { return in.ReadInt("x", x) && in.ReadInt("b", b); }
    } both;
    EXPECT_TRUE(buffer.ReadObject(both));
    EXPECT_EQ(both.x, 1);
    EXPECT_EQ(both.b, 2);
}

// There are two ways to fail. If the type is missing or not recognised, the buffer keeps its old
// Int32. If the type is recognised but the value cannot be read as that kind, the old value is
// dropped and the buffer ends as None.
TEST(DataBuffer, DeSerialisingRejectsMissingOrUnknownTypesOnCompleteStreams)
{
    struct SCase
    {
        const char* label;
        const char* type;  // null: no "type"
        bool withValue;
        bool expectedResult;
        EType expectedType;
    };
    // The stored value is a Float32 wherever there is one, so "Float64" names a valid type whose
    // value does not match. None needs no value and is the one case that succeeds.
    const SCase cases[] = {
        {"no type", nullptr, true, false, EType::Int32},
        {"case differs", "float32", true, false, EType::Int32},
        {"type without value", "Float32", false, false, EType::None},
        {"value of another kind", "Float64", true, false, EType::None},
        {"None", "None", false, true, EType::None},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        CMemDataObject stream;
        if (c.type != nullptr)
            stream.WriteString("type", c.type);
        if (c.withValue)
            stream.WriteFloat("value", 2.0f);
        CDataBuffer buffer;
        // An earlier value is needed to tell an untouched buffer from a cleared one.
        buffer.WriteInt(7);
        EXPECT_EQ(buffer.DeSerialize(stream), c.expectedResult);
        EXPECT_EQ(buffer.GetType(), c.expectedType);
        if (c.expectedType == EType::Int32)
        {
            EXPECT_TRUE(buffer.EqualsInt(7)) << "the buffer is unchanged";
        }
    }
}

TEST(DataBuffer, PartialStreamsKeepWhatIsMissing)
{
    CDataBuffer buffer;
    buffer.WriteInt(7);

    CMemDataObject valueOnly;
    valueOnly.WriteInt("value", 8);
    // The same content in a complete stream would be rejected for its missing type.
    EXPECT_TRUE(buffer.DeSerialize(Testing::CPartialReadStream(valueOnly))) << "no type: the current kind is used";
    EXPECT_TRUE(buffer.EqualsInt(8));

    CMemDataObject typeOnly;
    typeOnly.WriteString("type", "Int32");
    // The result is false because no value was read, but the type still matches the kind held, so
    // 8 is kept.
    EXPECT_FALSE(buffer.DeSerialize(Testing::CPartialReadStream(typeOnly)));
    EXPECT_TRUE(buffer.EqualsInt(8)) << "a value of the same kind stays";

    CMemDataObject otherKind;
    otherKind.WriteString("type", "String");
    // Once the type says String, the old integer cannot stand for it, so the buffer is emptied
    // although the stream is partial.
    EXPECT_FALSE(buffer.DeSerialize(Testing::CPartialReadStream(otherKind)));
    EXPECT_EQ(buffer.GetType(), EType::None) << "a value of another kind is cleared";
}

TEST(DataBuffer, FixedWidthValueWithWrongStoredLengthReadsAsAbsent)
{
    // "v": Int32 with a stored length of 3, as a malformed message may carry it.
    const unsigned char flat[] = {'O', 'v', 'M', 'm', 1, 0, 0, 0, 0, 0, 0, 0, 'v', 0, 3, 3, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    CMemDataObject object;
    std::size_t size = sizeof flat;
    // Reading the flat form accepts the entry. The wrong length only matters when the value is
    // read: three bytes cannot fill a four-byte integer.
    ASSERT_TRUE(object.ReadFlat(flat, size));
    EXPECT_TRUE(object.Contains("v"));

    int value = 42;
    EXPECT_FALSE(object.ReadInt("v", value));
    EXPECT_EQ(value, 42);

    CMemDataObject copy;
    EXPECT_FALSE(object.CopyTo(copy)) << "a value that cannot be read is not copied";
    EXPECT_FALSE(copy.Contains("v"));
    // The malformed entry is kept as it came, with its length of 3 and its three bytes, so writing
    // it out again gives the same form.
    EXPECT_EQ(Flatten(object), std::vector<unsigned char>(flat, flat + sizeof flat)) << "the flat form loses nothing";
}

TEST(DataBuffer, RegistryCreatesEmptyBuffersUnderItsOwnIdentifiers)
{
    const char* id = "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}";
    // The extra parentheses keep the comma between the template arguments from splitting the macro
    // argument.
    EXPECT_TRUE((Orvel::Runtime::TStaticFactory<CDataBuffer, CDataBuffer>::registered));
    // The caller owns the created object, so it goes straight into a smart pointer.
    std::unique_ptr<CDataBuffer> buffer(static_cast<CDataBuffer*>(Orvel::Runtime::CreateRuntimeObject(id, id)));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetType(), EType::None);
    EXPECT_EQ(buffer->GetContext(), nullptr);
    EXPECT_STREQ(buffer->GetTypeId(), id);
    // The first identifier is known, but it does not create anything together with a second one
    // that does not belong to it.
    EXPECT_EQ(Orvel::Runtime::CreateRuntimeObject(id, "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}"), nullptr);
}

} // namespace
