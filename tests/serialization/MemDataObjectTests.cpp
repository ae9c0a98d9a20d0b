#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/objects/NamedAttributes.h"
#include "tests/serialization/PartialStream.h"

namespace
{

using namespace Orvel::Serialization;

// Reads a child through a function.
class CFunctionReader : public virtual IDeSerialize
{
public:
    explicit CFunctionReader(std::function<bool(const IReadDataStream&)> read) : m_read(std::move(read)) {}
    bool DeSerialize(const IReadDataStream& in) override { return m_read(in); }

private:
    std::function<bool(const IReadDataStream&)> m_read;
};

bool ReadChild(const IReadDataStream& in, const char* name, std::function<bool(const IReadDataStream&)> read)
{
    CFunctionReader reader(std::move(read));
    return in.ReadObject(name, reader);
}

// Writes a child through a function.
class CFunctionWriter : public virtual ISerialize
{
public:
    explicit CFunctionWriter(std::function<bool(IWriteDataStream&)> write) : m_write(std::move(write)) {}
    bool Serialize(IWriteDataStream& out) const override { return m_write(out); }

private:
    std::function<bool(IWriteDataStream&)> m_write;
};

std::vector<unsigned char> FlattenMem(const CMemDataObject& object)
{
    std::vector<unsigned char> flat(object.GetFlatSize());
    std::size_t written = 0;
    EXPECT_TRUE(object.WriteFlat(flat.data(), written));
    EXPECT_EQ(written, flat.size());
    return flat;
}

std::string ReadText(const IReadDataStream& in, const char* name)
{
    char* text = nullptr;
    if (!in.ReadString(name, text) || text == nullptr)
        return "<none>";
    std::string result(text);
    delete[] text;
    return result;
}

int ReadNumber(const IReadDataStream& in, const char* name)
{
    int value = -1;
    in.ReadInt(name, value);
    return value;
}

// { "a": "alpha", "b": { "c": { "d": 4 } } }, names in bytewise order.
void FillNested(CMemDataObject& object)
{
    object.WriteString("a", "alpha");
    object.WriteObject("b", CFunctionWriter([](IWriteDataStream& b) {
        return b.WriteObject("c", CFunctionWriter([](IWriteDataStream& c) { return c.WriteInt("d", 4); }));
    }));
}

int ReadNestedD(const IReadDataStream& object)
{
    int d = -1;
    ReadChild(object, "b", [&d](const IReadDataStream& b) {
        return ReadChild(b, "c", [&d](const IReadDataStream& c) { return c.ReadInt("d", d); });
    });
    return d;
}

TEST(MemDataObject, WritingANameReplacesAnyKindAndReadsNeedTheExactKind)
{
    CMemDataObject object;
    object.WriteString("n", "text");
    object.WriteInt64("n", 5);
    int narrow = 0;
    std::int64_t wide = 0;
    EXPECT_FALSE(object.ReadInt("n", narrow));
    EXPECT_TRUE(object.ReadInt64("n", wide));
    EXPECT_EQ(wide, 5);
    EXPECT_EQ(ReadText(object, "n"), "<none>");

    object.WriteFloat("f", 0.25f);
    double number = 0;
    EXPECT_FALSE(object.ReadDouble("f", number));
    EXPECT_FALSE(object.ReadInt("missing", narrow));
    EXPECT_FALSE(object.ReadInt(nullptr, narrow));
}

TEST(MemDataObject, EmptyOrNullNamesStoreNothing)
{
    CMemDataObject object;
    EXPECT_TRUE(object.WriteString("", "x"));
    EXPECT_TRUE(object.WriteInt(nullptr, 1));
    EXPECT_TRUE(object.WriteObject("", CFunctionWriter([](IWriteDataStream&) { return false; })));
    EXPECT_FALSE(object.Contains(""));
    EXPECT_FALSE(object.Contains(nullptr));
    EXPECT_TRUE(object.Remove(nullptr));
    EXPECT_TRUE(object.Remove("absent"));
    EXPECT_EQ(object.GetFlatSize(), 12u);
}

TEST(MemDataObject, WriteObjectAnswersTrueWhateverTheChildAnswers)
{
    CMemDataObject object;
    EXPECT_TRUE(object.WriteObject("child", CFunctionWriter([](IWriteDataStream& out) {
        out.WriteInt("x", 1);
        return false;
    })));
    int x = 0;
    EXPECT_TRUE(ReadChild(object, "child", [&x](const IReadDataStream& in) { return in.ReadInt("x", x); }));
    EXPECT_EQ(x, 1);
}

TEST(MemDataObject, ReadStringToBufferCopiesByteBlocksOnly)
{
    CMemDataObject object;
    object.WriteData("block", "abcd", 4);
    object.WriteData("empty", nullptr, 0);
    object.WriteString("text", "abcd");

    struct SCase
    {
        const char* label;
        const char* name;
        bool withBuffer;
        std::size_t size;
        bool expectedResult;
        std::size_t expectedSize;
    };
    const SCase cases[] = {
        {"length only", "block", false, 0, true, 4},
        {"one byte short", "block", true, 3, false, 4},
        {"exact", "block", true, 4, true, 4},
        {"empty block", "empty", true, 8, true, 0},
        {"text", "text", true, 8, false, 8},
        {"missing", "none", true, 8, false, 8},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        char buffer[8] = {};
        std::size_t size = c.size;
        EXPECT_EQ(object.ReadStringToBuffer(c.name, c.withBuffer ? buffer : nullptr, size), c.expectedResult);
        EXPECT_EQ(size, c.expectedSize);
    }
    char buffer[4] = {};
    std::size_t size = sizeof buffer;
    ASSERT_TRUE(object.ReadStringToBuffer("block", buffer, size));
    EXPECT_EQ(std::memcmp(buffer, "abcd", 4), 0);
}

TEST(MemDataObject, StoreOrderIsInsertionOrderAndARewriteMovesTheNameToTheEnd)
{
    CMemDataObject rewritten;
    rewritten.WriteInt("a", 1);
    rewritten.WriteInt("b", 2);
    rewritten.WriteInt("c", 3);
    rewritten.WriteInt("a", 4);

    CMemDataObject expected;
    expected.WriteInt("b", 2);
    expected.WriteInt("c", 3);
    expected.WriteInt("a", 4);
    EXPECT_EQ(FlattenMem(rewritten), FlattenMem(expected));

    rewritten.Remove("c");
    expected.Clear();
    expected.WriteInt("b", 2);
    expected.WriteInt("a", 4);
    EXPECT_EQ(FlattenMem(rewritten), FlattenMem(expected));
}

TEST(MemDataObject, CopiesAreDeepAndCarryTheContext)
{
    Orvel::Core::CNamedAttributes context;
    context.SetValue("ApplicativeContext", "Preset");
    CMemDataObject original(&context);
    FillNested(original);

    CMemDataObject copy(original);
    original.Clear();
    EXPECT_EQ(copy.GetContext(), &context);
    EXPECT_EQ(ReadText(copy, "a"), "alpha");
    EXPECT_EQ(ReadNestedD(copy), 4);

    const Orvel::Core::IConstNamedAttributes* nestedContext = nullptr;
    ReadChild(copy, "b", [&nestedContext](const IReadDataStream& b) {
        nestedContext = b.GetContext();
        return true;
    });
    EXPECT_EQ(nestedContext, &context) << "nested objects carry the context of their parent";

    CMemDataObject target;
    EXPECT_TRUE(copy.CopyTo(target));
    EXPECT_EQ(FlattenMem(target), FlattenMem(copy));
}

TEST(MemDataObject, SerialisesAsSortedIdsAndTypedValues)
{
    CMemDataObject object;
    object.WriteInt("b", 2);
    object.WriteString("a", "x");
    object.WriteBool("B", true);

    CMemDataObject out;
    ASSERT_TRUE(object.Serialize(out));

    std::vector<std::string> ids;
    ASSERT_TRUE(ReadChild(out, "ids", [&ids](const IReadDataStream& in) {
        const int count = ReadNumber(in, "idCount");
        for (int i = 0; i < count; ++i)
            ids.push_back(ReadText(in, ("id" + std::to_string(i)).c_str()));
        return true;
    }));
    EXPECT_EQ(ids, (std::vector<std::string>{"B", "a", "b"}));

    std::string type;
    int value = 0;
    ASSERT_TRUE(ReadChild(out, "data", [&](const IReadDataStream& data) {
        return ReadChild(data, "b", [&](const IReadDataStream& b) {
            type = ReadText(b, "type");
            value = ReadNumber(b, "value");
            return true;
        });
    }));
    EXPECT_EQ(type, "Int32");
    EXPECT_EQ(value, 2);
}

TEST(MemDataObject, NestedObjectsSurviveSerialisingAndDeSerialising)
{
    CMemDataObject original;
    FillNested(original);
    CMemDataObject stream;
    ASSERT_TRUE(original.Serialize(stream));

    CMemDataObject read;
    ASSERT_TRUE(read.DeSerialize(stream));
    EXPECT_EQ(FlattenMem(read), FlattenMem(original));
}

TEST(MemDataObject, DeSerialisingRemovesNamesTheListLacksOnCompleteStreams)
{
    CMemDataObject onlyB;
    onlyB.WriteInt("b", 3);
    CMemDataObject stream;
    ASSERT_TRUE(onlyB.Serialize(stream));

    CMemDataObject target;
    target.WriteInt("a", 1);
    target.WriteInt("b", 2);
    ASSERT_TRUE(target.DeSerialize(stream));
    EXPECT_FALSE(target.Contains("a"));
    EXPECT_EQ(ReadNumber(target, "b"), 3);

    CMemDataObject partialTarget;
    partialTarget.WriteInt("a", 1);
    partialTarget.WriteInt("b", 2);
    ASSERT_TRUE(partialTarget.DeSerialize(Testing::CPartialReadStream(stream)));
    EXPECT_EQ(ReadNumber(partialTarget, "a"), 1) << "a partial stream keeps every stored name";
    EXPECT_EQ(ReadNumber(partialTarget, "b"), 3);
}

TEST(MemDataObject, DeSerialisingWithoutIdsFailsAndEmptiesTheStore)
{
    CMemDataObject noIds;
    noIds.WriteObject("data", CFunctionWriter([](IWriteDataStream& data) { return data.WriteInt("a", 1); }));

    CMemDataObject target;
    target.WriteInt("a", 1);
    target.WriteInt("b", 2);
    EXPECT_FALSE(target.DeSerialize(noIds));
    EXPECT_EQ(target.GetFlatSize(), 12u);
}

} // namespace
