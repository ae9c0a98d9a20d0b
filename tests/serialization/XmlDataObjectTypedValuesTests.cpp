/*
 * Sends typed values through an XML document and back and checks that both the value and its kind
 * survive. BufferCases supplies a writer and a matching check for each buffer kind, and one test
 * runs them through three layouts by saving a document to text and loading that text into a second
 * document. FillMemory and ExpectMemoryValues are a pair that share names and constants, so a
 * change in one needs the same change in the other. Between the two, the memory store travels
 * through its flat bytes and through XML.
 */
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "serialization/DataBuffer.h"
#include "serialization/MemDataObject.h"
#include "tests/serialization/XmlTestText.h"

using namespace Orvel::Serialization;
using EType = CDataBuffer::EType;
using Orvel::Tests::Xml::CompactText;
using Orvel::Tests::Xml::Take;

// Typed data buffers and the memory store through XML ---------------------------------------

namespace
{

class CXmlPoint : public virtual ISerializable
{
public:
    int x = 0;

    bool Serialize(IWriteDataStream& out) const override { return out.WriteInt("x", x); }
    bool DeSerialize(const IReadDataStream& in) override { return in.ReadInt("x", x); }
};

// The writer runs on the source buffer and the check on another buffer loaded from text, so both
// callbacks have to spell the same constant.
struct SBufferCase
{
    EType type;
    std::function<void(CDataBuffer&)> write;
    std::function<bool(const CDataBuffer&)> equals;
};

// The first byte is zero, so code that measured the block as a C string would see a length of 0.
// The size has to travel with the pointer.
const unsigned char kBlock[] = {0x00, 0xFF, 0x80, 0x7F, 0x3E, 0x3F};

std::vector<SBufferCase> BufferCases()
{
    // None has no value to compare, so its check accepts any buffer and the type comparison in the
    // test decides that case. 0.1 and 1/3 have no finite binary form, so a text with too few
    // digits would yield a different number. The string holds characters that XML has to escape.
    return {
        {EType::None, [](CDataBuffer& b) { b.Clear(); }, [](const CDataBuffer&) { return true; }},
        {EType::Object,
         [](CDataBuffer& b)
         {
             CXmlPoint point;
             point.x = 41;
             b.WriteObject(point);
         },
         [](const CDataBuffer& b)
         {
             CXmlPoint point;
             return b.ReadObject(point) && point.x == 41;
         }},
        {EType::Bool, [](CDataBuffer& b) { b.WriteBool(true); },
         [](const CDataBuffer& b) { return b.EqualsBool(true); }},
        {EType::Int32, [](CDataBuffer& b) { b.WriteInt(-123456); },
         [](const CDataBuffer& b) { return b.EqualsInt(-123456); }},
        {EType::Float32, [](CDataBuffer& b) { b.WriteFloat(0.1f); },
         [](const CDataBuffer& b) { return b.EqualsFloat(0.1f); }},
        {EType::Float64, [](CDataBuffer& b) { b.WriteDouble(1.0 / 3.0); },
         [](const CDataBuffer& b) { return b.EqualsDouble(1.0 / 3.0); }},
        {EType::String, [](CDataBuffer& b) { b.WriteString("x < y & \"z\""); },
         [](const CDataBuffer& b) { return b.EqualsString("x < y & \"z\""); }},
        {EType::Bytes, [](CDataBuffer& b) { b.WriteData(kBlock, sizeof(kBlock)); },
         [](const CDataBuffer& b) { return b.EqualsData(kBlock, sizeof(kBlock)); }},
        {EType::Int64, [](CDataBuffer& b) { b.WriteInt64(std::numeric_limits<std::int64_t>::min()); },
         [](const CDataBuffer& b) { return b.EqualsInt64(std::numeric_limits<std::int64_t>::min()); }},
    };
}

// Writes every kind that a memory data object can hold under a name of its kind.
void FillMemory(CMemDataObject& memory)
{
    CXmlPoint point;
    point.x = 9;
    memory.WriteBool("flag", true);
    memory.WriteInt("int", -42);
    memory.WriteFloat("float", 0.1f);
    memory.WriteDouble("double", 1.0 / 3.0);
    memory.WriteString("text", "a&b <c>");
    memory.WriteData("bytes", kBlock, sizeof(kBlock));
    // A null pointer with size 0 stores a block that is present but empty, which differs from an
    // absent name: reading it back has to succeed with size 0.
    memory.WriteData("empty", nullptr, 0);
    memory.WriteInt64("int64", std::numeric_limits<std::int64_t>::max());
    memory.WriteObject("point", point);
}

// Looks entries up by name, so the order in which a store lists them does not matter. A failing
// ASSERT in this helper returns only from the helper, and the calling test goes on.
void ExpectMemoryValues(const CMemDataObject& memory)
{
    bool flag = false;
    int i = 0;
    float f = 0;
    double d = 0;
    std::int64_t l = 0;
    char* text = nullptr;
    void* data = nullptr;
    size_t size = 0;
    CXmlPoint point;
    EXPECT_TRUE(memory.ReadBool("flag", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(memory.ReadInt("int", i));
    EXPECT_EQ(i, -42);
    EXPECT_TRUE(memory.ReadFloat("float", f));
    EXPECT_EQ(f, 0.1f);
    EXPECT_TRUE(memory.ReadDouble("double", d));
    EXPECT_EQ(d, 1.0 / 3.0);
    EXPECT_TRUE(memory.ReadInt64("int64", l));
    EXPECT_EQ(l, std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(memory.ReadString("text", text));
    EXPECT_EQ(Take(text), "a&b <c>");
    ASSERT_TRUE(memory.ReadData("bytes", data, size));
    // The block arrives as a new[] array that the caller frees. The owner keeps the first pointer
    // alive for the comparison even though `data` is reused for the empty block afterwards.
    std::unique_ptr<char[]> owned(static_cast<char*>(data));
    EXPECT_EQ(size, sizeof(kBlock));
    EXPECT_EQ(std::memcmp(data, kBlock, sizeof(kBlock)), 0);
    EXPECT_TRUE(memory.ReadData("empty", data, size));
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(memory.ReadObject("point", point));
    EXPECT_EQ(point.x, 9);

    // The kinds survived: the reads of neighbouring kinds fail.
    EXPECT_FALSE(memory.ReadInt("int64", i));
    // -42 would fit in 64 bits, yet the store refuses to widen it. A kind lost on the way through
    // the document would therefore show up here as a read that succeeds.
    EXPECT_FALSE(memory.ReadInt64("int", l));
    EXPECT_FALSE(memory.ReadDouble("float", d));
    EXPECT_FALSE(memory.ReadFloat("double", f));
    EXPECT_FALSE(memory.ReadInt("flag", i));
    EXPECT_FALSE(memory.ReadString("bytes", text));
    EXPECT_FALSE(memory.ReadData("text", data, size));
}

} // namespace

TEST(XmlDataObjectTypedValues, EveryDataBufferKindRoundTripsThroughADocument)
{
    for (EXmlValuesLayout layout : {kValuesAsAttributes, kValuesAsElements, kValuesAsTypedElements})
    {
        for (const SBufferCase& c : BufferCases())
        {
            SCOPED_TRACE(testing::Message()
                         << "layout " << layout << " kind " << CDataBuffer::TypeName(c.type));
            CDataBuffer source;
            c.write(source);
            // Makes sure the writer produced the kind the case names; otherwise the round trip
            // could pass for the wrong kind.
            ASSERT_EQ(source.GetType(), c.type);
            CXmlDataObject xml("Value", layout);
            EXPECT_TRUE(source.Serialize(xml));

            CXmlDataObject loaded("Value", layout);
            ASSERT_TRUE(loaded.LoadFromText(CompactText(xml).c_str()));
            CDataBuffer target;
            // The target starts out holding a string, so a load that left it untouched would fail:
            // the type would be wrong for the other kinds, and the text would be wrong for String.
            target.WriteString("something else");
            EXPECT_TRUE(target.DeSerialize(loaded));
            EXPECT_EQ(target.GetType(), c.type);
            EXPECT_TRUE(c.equals(target));
        }
    }
}

// A failed load has to leave the buffer empty, not holding its former value or a half-read one.
TEST(XmlDataObjectTypedValues, DataBufferWithoutItsValueFails)
{
    CXmlDataObject xml("Value");
    ASSERT_TRUE(xml.LoadFromText("<Value type=\"Float32\"/>"));
    CDataBuffer buffer;
    EXPECT_FALSE(buffer.DeSerialize(xml));
    EXPECT_EQ(buffer.GetType(), EType::None);

    ASSERT_TRUE(xml.LoadFromText("<Value type=\"Bytes\" value=\"TWF\"/>"));
    // Gives the buffer a value first, so that the None checked below proves the failed load
    // cleared it. "TWF" has three characters, while padded Base64 comes in groups of four.
    buffer.WriteInt(3);
    EXPECT_FALSE(buffer.DeSerialize(xml)) << "malformed Base64 is no block";
    EXPECT_EQ(buffer.GetType(), EType::None);
}

TEST(XmlDataObjectTypedValues, MemoryObjectRoundTripsThroughADocumentAndTheFlatForm)
{
    CMemDataObject source;
    FillMemory(source);

    // Memory -> flat -> memory.
    std::vector<unsigned char> flat(source.GetFlatSize());
    size_t written = 0;
    ASSERT_TRUE(source.WriteFlat(flat.data(), written));
    CMemDataObject fromFlat;
    size_t consumed = flat.size();
    ASSERT_TRUE(fromFlat.ReadFlat(flat.data(), consumed));

    // Memory -> XML file text -> memory.
    CXmlDataObject xml("Memory");
    // Serializes the copy that came out of the flat form, not the source, so a loss in either step
    // reaches the checks on `fromXml`.
    ASSERT_TRUE(fromFlat.Serialize(xml));
    const std::string text = CompactText(xml);
    CXmlDataObject loaded("Memory");
    ASSERT_TRUE(loaded.LoadFromText(text.c_str()));
    CMemDataObject fromXml;
    ASSERT_TRUE(fromXml.DeSerialize(loaded));
    ExpectMemoryValues(fromXml);

    // And back through the flat form (the document lists the names sorted, so
    // only the order of the entries may differ from the first flat form).
    std::vector<unsigned char> again(fromXml.GetFlatSize());
    ASSERT_TRUE(fromXml.WriteFlat(again.data(), written));
    EXPECT_EQ(again.size(), flat.size());
    CMemDataObject last;
    // Set again before the call, since the variable was last used for the first buffer.
    consumed = again.size();
    ASSERT_TRUE(last.ReadFlat(again.data(), consumed));
    ExpectMemoryValues(last);

    // A memory object copied as plain values reads back through the text conversions.
    CXmlDataObject plain("Plain");
    // The document is now read directly by name, without a memory store in between. For 1/3 to
    // compare equal, its text has to carry enough digits to identify the double exactly.
    ASSERT_TRUE(source.CopyTo(plain));
    double d = 0;
    std::int64_t l = 0;
    EXPECT_TRUE(plain.ReadDouble("double", d));
    EXPECT_EQ(d, 1.0 / 3.0);
    EXPECT_TRUE(plain.ReadInt64("int64", l));
    EXPECT_EQ(l, std::numeric_limits<std::int64_t>::max());
}
