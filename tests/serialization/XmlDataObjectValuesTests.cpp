/*
 * Pins down how CXmlDataObject turns single values into text and back. Values are written, saved,
 * loaded into a second document and compared, for the main round trip in three layouts. The other
 * tests fix what a read does with text that does not fit: numbers take the leading part that
 * parses and are limited to the range of their type, while broken Base64 and absent names make the
 * read fail and leave the caller's variables alone. Strings and blocks come back as new[] arrays
 * that the caller frees, or go into a buffer the caller provides.
 */
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/serialization/XmlTestText.h"

using namespace Orvel::Serialization;
using Orvel::Tests::Xml::CompactText;
using Orvel::Tests::Xml::Take;

namespace
{

// Gives the raw representation, because == cannot tell -0.0 from 0.0: the first yields
// 0x8000000000000000 and the second 0. Copying with memcpy avoids the aliasing violation of a
// pointer cast.
std::uint64_t Bits(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The integer has the width of a float, so the copy reads no byte beyond the value; -0.0f yields
// 0x80000000.
std::uint32_t Bits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

// All kinds go into one document per layout, so the values also have to survive beside each other.
TEST(XmlDataObjectValues, EveryKindRoundTripsThroughTextInEveryLayout)
{
    // Holds each byte value once. The 256-byte block uses all of it and the shorter blocks a
    // prefix.
    std::vector<unsigned char> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    // 5e-324 is the smallest subnormal double. The largest double has to be printed precisely,
    // since rounding it up to 1.8e308 would read back as infinity.
    const double doubles[] = {0.1,    1.0 / 3.0,    -0.0, 5e-324, std::numeric_limits<double>::max(),
                              -1e300, 123456789.125};
    // 1.4e-45f is the smallest subnormal float. 16777215 is 2^24 - 1 and uses all 24 significant
    // bits; printed with six digits it would come back as 16777200.
    const float floats[] = {0.1f, -0.0f, 1.4e-45f, std::numeric_limits<float>::max(), 16777215.0f, -3.3e-20f};
    const std::int64_t int64s[] = {std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max(), 0};
    const int ints[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1};
    // An XML parser turns a raw line feed or tab inside an attribute into a space, so the
    // attribute layout has to write them as character references. The last string holds a
    // three-byte and a four-byte UTF-8 sequence.
    const char* strings[] = {"", "  padded  ", "a&b<c>\"d\" 'e'", "two\nlines\tand tab",
                             "\xE2\x82\xAC \xF0\x9F\x8E\xB5"};
    // These cover the Base64 endings: one byte needs two padding characters, two bytes need one,
    // three need none, and 256 = 85 * 3 + 1 needs two again.
    const size_t blockSizes[] = {0, 1, 2, 3, 256};

    for (EXmlValuesLayout layout : {kValuesAsAttributes, kValuesAsElements, kValuesAsTypedElements})
    {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        CXmlDataObject xml("Root", layout);
        // Joins a kind letter and an index, such as "d0" or "s4". The read loops rebuild the same
        // names, so each kind needs a letter of its own.
        auto name = [](const char* kind, size_t i) { return std::string(kind) + std::to_string(i); };
        for (size_t i = 0; i < std::size(doubles); ++i)
            ASSERT_TRUE(xml.WriteDouble(name("d", i).c_str(), doubles[i]));
        for (size_t i = 0; i < std::size(floats); ++i)
            ASSERT_TRUE(xml.WriteFloat(name("f", i).c_str(), floats[i]));
        for (size_t i = 0; i < std::size(int64s); ++i)
            ASSERT_TRUE(xml.WriteInt64(name("l", i).c_str(), int64s[i]));
        for (size_t i = 0; i < std::size(ints); ++i)
            ASSERT_TRUE(xml.WriteInt(name("i", i).c_str(), ints[i]));
        for (size_t i = 0; i < std::size(strings); ++i)
            ASSERT_TRUE(xml.WriteString(name("s", i).c_str(), strings[i]));
        for (size_t i = 0; i < std::size(blockSizes); ++i)
            ASSERT_TRUE(xml.WriteData(name("b", i).c_str(), bytes.data(), blockSizes[i]));
        ASSERT_TRUE(xml.WriteBool("yes", true));
        ASSERT_TRUE(xml.WriteBool("no", false));

        // The root name differs from the one that was written, so loading must not depend on it.
        CXmlDataObject loaded("Other", layout);
        ASSERT_TRUE(loaded.LoadFromText(CompactText(xml).c_str()));
        for (size_t i = 0; i < std::size(doubles); ++i)
        {
            // 7 occurs in none of the number tables, so a read that returns true without storing
            // anything is noticed.
            double value = 7;
            EXPECT_TRUE(loaded.ReadDouble(name("d", i).c_str(), value));
            EXPECT_EQ(Bits(value), Bits(doubles[i])) << doubles[i];
        }
        for (size_t i = 0; i < std::size(floats); ++i)
        {
            float value = 7;
            EXPECT_TRUE(loaded.ReadFloat(name("f", i).c_str(), value));
            EXPECT_EQ(Bits(value), Bits(floats[i])) << floats[i];
        }
        for (size_t i = 0; i < std::size(int64s); ++i)
        {
            std::int64_t value = 7;
            EXPECT_TRUE(loaded.ReadInt64(name("l", i).c_str(), value));
            EXPECT_EQ(value, int64s[i]);
        }
        for (size_t i = 0; i < std::size(ints); ++i)
        {
            int value = 7;
            EXPECT_TRUE(loaded.ReadInt(name("i", i).c_str(), value));
            EXPECT_EQ(value, ints[i]);
        }
        for (size_t i = 0; i < std::size(strings); ++i)
        {
            char* text = nullptr;
            EXPECT_TRUE(loaded.ReadString(name("s", i).c_str(), text));
            EXPECT_EQ(Take(text), strings[i]);
        }
        for (size_t i = 0; i < std::size(blockSizes); ++i)
        {
            // The marker pointer and the 99 show that an empty block really sets both outputs, to
            // null and 0. The read below has to be an ASSERT: going on after a failure would hand
            // the marker to unique_ptr, which would delete it.
            void* data = reinterpret_cast<void*>(1);
            size_t size = 99;
            ASSERT_TRUE(loaded.ReadData(name("b", i).c_str(), data, size));
            std::unique_ptr<char[]> owned(static_cast<char*>(data));
            ASSERT_EQ(size, blockSizes[i]);
            if (size == 0)
                EXPECT_EQ(data, nullptr) << "an empty block reads as null";
            else
                EXPECT_EQ(std::memcmp(data, bytes.data(), size), 0);

            void* data32 = nullptr;
            int size32 = -1;
            ASSERT_TRUE(loaded.ReadData32(name("b", i).c_str(), data32, size32));
            // This read makes an allocation of its own, separate from the one above, and so needs
            // its own owner.
            std::unique_ptr<char[]> owned32(static_cast<char*>(data32));
            EXPECT_EQ(static_cast<size_t>(size32), blockSizes[i]);
        }
        // Both flags start as the opposite of what is expected, so an untouched output fails.
        bool yes = false;
        bool no = true;
        EXPECT_TRUE(loaded.ReadBool("yes", yes));
        EXPECT_TRUE(loaded.ReadBool("no", no));
        EXPECT_TRUE(yes);
        EXPECT_FALSE(no);
    }
}

TEST(XmlDataObjectValues, InfinitiesAndNotANumberSurvive)
{
    CXmlDataObject xml("P");
    xml.WriteDouble("inf", std::numeric_limits<double>::infinity());
    xml.WriteDouble("nan", std::numeric_limits<double>::quiet_NaN());
    xml.WriteFloat("ninf", -std::numeric_limits<float>::infinity());
    CXmlDataObject loaded("P");
    ASSERT_TRUE(loaded.LoadFromText(CompactText(xml).c_str()));
    double inf = 0;
    double nan = 0;
    float ninf = 0;
    EXPECT_TRUE(loaded.ReadDouble("inf", inf));
    EXPECT_TRUE(loaded.ReadDouble("nan", nan));
    EXPECT_TRUE(loaded.ReadFloat("ninf", ninf));
    EXPECT_EQ(inf, std::numeric_limits<double>::infinity());
    // NaN is unequal even to itself, so EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_EQ(ninf, -std::numeric_limits<float>::infinity());
}

// A number read succeeds whenever the name exists, even if no digit is found, and then yields
// zero. Callers cannot detect bad text from the return value.
TEST(XmlDataObjectValues, NumbersAreParsedLeniently)
{
    struct Case
    {
        const char* text;
        int asInt;
        std::int64_t asInt64;
        double asDouble;
        bool asBool;
    };
    // Integer reads stop at the first character that is no digit, so "1e3" gives 1 while the
    // double read takes the exponent and gives 1000. A comma is no decimal point. 99999999999
    // exceeds 32 bits and is clamped for int but kept for int64; the twenty nines are clamped for
    // both, and the nearest double to them is -1e20.
    const Case cases[] = {
        {"12abc", 12, 12, 12.0, true},
        {"abc", 0, 0, 0.0, false},
        {"", 0, 0, 0.0, false},
        {"  -7 ", -7, -7, -7.0, true},
        {"+5", 5, 5, 5.0, true},
        {"2", 2, 2, 2.0, true},
        {"0", 0, 0, 0.0, false},
        {"3.75", 3, 3, 3.75, true},
        {"1e3", 1, 1, 1000.0, true},
        {"1,5", 1, 1, 1.0, true},
        {"99999999999", std::numeric_limits<int>::max(), 99999999999LL, 99999999999.0, true},
        {"-99999999999999999999", std::numeric_limits<int>::min(), std::numeric_limits<std::int64_t>::min(),
         -1e20, true},
    };
    for (const Case& c : cases)
    {
        CXmlDataObject xml("P");
        xml.WriteString("v", c.text);
        int asInt = 77;
        std::int64_t asInt64 = 77;
        double asDouble = 77;
        float asFloat = 77;
        bool asBool = !c.asBool;
        EXPECT_TRUE(xml.ReadInt("v", asInt));
        EXPECT_TRUE(xml.ReadInt64("v", asInt64));
        EXPECT_TRUE(xml.ReadDouble("v", asDouble));
        EXPECT_TRUE(xml.ReadFloat("v", asFloat));
        EXPECT_TRUE(xml.ReadBool("v", asBool));
        EXPECT_EQ(asInt, c.asInt) << c.text;
        EXPECT_EQ(asInt64, c.asInt64) << c.text;
        EXPECT_EQ(asDouble, c.asDouble) << c.text;
        // The expectation narrows the double, so it includes the rounding: 99999999999 becomes
        // 99999997952 as a float.
        EXPECT_EQ(asFloat, static_cast<float>(c.asDouble)) << c.text;
        EXPECT_EQ(asBool, c.asBool) << c.text;
    }
}

// Unlike the integer reads, which clamp to the largest value, an overflowing float read gives an
// infinity of the same sign.
TEST(XmlDataObjectValues, FloatReadsSaturateToInfinityBeyondTheFloatRange)
{
    CXmlDataObject xml("P");
    xml.WriteString("huge", "1e300");
    xml.WriteString("tiny", "-1e300");
    // This text lies slightly above the exact largest float, about 3.40282347e38, and has to round
    // down to it. A range check made before the rounding would give infinity.
    xml.WriteString("edge", "3.4028235e38");
    float value = 0;
    EXPECT_TRUE(xml.ReadFloat("huge", value));
    EXPECT_EQ(value, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(xml.ReadFloat("tiny", value));
    EXPECT_EQ(value, -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(xml.ReadFloat("edge", value));
    EXPECT_EQ(value, std::numeric_limits<float>::max());
}

// The recorded kind does not restrict reads in this layout: the text "42.75" serves an int read,
// which stops at the point, as well as a string read.
TEST(XmlDataObjectValues, TypedLayoutReadsAnyKindByItsText)
{
    CXmlDataObject xml("P", kValuesAsTypedElements);
    xml.WriteDouble("d", 42.75);
    int asInt = 0;
    char* asText = nullptr;
    EXPECT_TRUE(xml.ReadInt("d", asInt));
    EXPECT_EQ(asInt, 42);
    EXPECT_TRUE(xml.ReadString("d", asText));
    EXPECT_EQ(Take(asText), "42.75");
}

TEST(XmlDataObjectValues, MissingValuesFailAndLeaveOutputsUntouched)
{
    for (EXmlValuesLayout layout : {kValuesAsAttributes, kValuesAsElements, kValuesAsTypedElements})
    {
        CXmlDataObject xml("P", layout);
        xml.WriteInt("present", 1);
        int i = 5;
        std::int64_t l = 5;
        double d = 5;
        float f = 5;
        bool b = true;
        // Address 1 is a marker that is never dereferenced. A read that set its outputs to null
        // before looking up the name would fail the checks below.
        char* text = reinterpret_cast<char*>(1);
        void* data = reinterpret_cast<void*>(1);
        size_t size = 5;
        int size32 = 5;
        EXPECT_FALSE(xml.ReadInt("absent", i));
        EXPECT_FALSE(xml.ReadInt64("absent", l));
        EXPECT_FALSE(xml.ReadDouble("absent", d));
        EXPECT_FALSE(xml.ReadFloat("absent", f));
        EXPECT_FALSE(xml.ReadBool("absent", b));
        EXPECT_FALSE(xml.ReadString("absent", text));
        EXPECT_FALSE(xml.ReadData("absent", data, size));
        EXPECT_FALSE(xml.ReadData32("absent", data, size32));
        // With a null buffer this call only asks for the size, and an absent name has to fail
        // there too instead of reporting 0.
        EXPECT_FALSE(xml.ReadStringToBuffer("absent", nullptr, size));
        // A null name counts as absent and is not an error of its own.
        EXPECT_FALSE(xml.ReadInt(nullptr, i));
        EXPECT_FALSE(xml.HasValue(nullptr));
        EXPECT_EQ(i, 5);
        EXPECT_EQ(l, 5);
        EXPECT_EQ(d, 5);
        EXPECT_EQ(f, 5);
        EXPECT_TRUE(b);
        EXPECT_EQ(text, reinterpret_cast<char*>(1));
        EXPECT_EQ(data, reinterpret_cast<void*>(1));
        EXPECT_EQ(size, 5u);
        EXPECT_EQ(size32, 5);
    }
}

// "TWFu" is the Base64 of "Man", and most texts damage it. "TWF" and "TWFuT" end in an incomplete
// group, "TW!u" and the non-ASCII one leave the alphabet, "T===" and "====" have too much padding,
// and "TQ==TWFu" goes on after the padding. The last two contain white space, which is not
// skipped.
TEST(XmlDataObjectValues, MalformedBase64FailsToRead)
{
    // Each text is well-formed XML; only the Base64 is broken.
    const char* texts[] = {
        "TWF", "TWFuT", "TW!u", "TW\xC3\xA4", "T===", "====", "TQ==TWFu", "TW u", "TWE=\n"};
    for (EXmlValuesLayout layout : {kValuesAsAttributes, kValuesAsElements, kValuesAsTypedElements})
    {
        for (const char* text : texts)
        {
            SCOPED_TRACE(testing::Message() << "layout " << layout << " text \"" << text << "\"");
            CXmlDataObject xml("P", layout);
            // Stored as a string, because WriteData would encode the text and make it valid.
            xml.WriteString("blob", text);
            void* data = reinterpret_cast<void*>(1);
            size_t size = 5;
            int size32 = 5;
            unsigned char buffer[16] = {};
            EXPECT_FALSE(xml.ReadData("blob", data, size));
            EXPECT_FALSE(xml.ReadData32("blob", data, size32));
            EXPECT_FALSE(xml.ReadStringToBuffer("blob", nullptr, size));
            // A capacity of 5 is enough for anything these texts could hold (1 + 3 = 4 bytes for
            // "TQ==TWFu"), so the failure comes from the text. The size also stays 5, whereas a
            // buffer that is too small gets the needed size back.
            EXPECT_FALSE(xml.ReadStringToBuffer("blob", buffer, size));
            EXPECT_EQ(data, reinterpret_cast<void*>(1));
            EXPECT_EQ(size, 5u);
            EXPECT_EQ(size32, 5);
        }
    }
}

// The size argument goes in as the capacity of the buffer and comes out as the length of the
// block. A null buffer turns the call into a query for that length.
TEST(XmlDataObjectValues, BlockReadsIntoCallerBuffer)
{
    CXmlDataObject xml("P", kValuesAsElements);
    xml.WriteData("man", "Man", 3);
    xml.WriteData("empty", nullptr, 0);

    size_t size = 0;
    EXPECT_TRUE(xml.ReadStringToBuffer("man", nullptr, size));
    EXPECT_EQ(size, 3u);

    char small[2] = {'x', 'x'};
    size = sizeof(small);
    // The call fails but still reports the 3 bytes needed, so a caller can allocate and try again.
    EXPECT_FALSE(xml.ReadStringToBuffer("man", small, size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(small[0], 'x') << "nothing is written into a buffer that is too small";

    char exact[3] = {};
    size = sizeof(exact);
    // No terminator is added, so three bytes fit exactly and the string below needs an explicit
    // length.
    EXPECT_TRUE(xml.ReadStringToBuffer("man", exact, size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::string(exact, 3), "Man");

    // Starts at a nonzero value to show that an empty block sets the size to 0.
    size = 9;
    EXPECT_TRUE(xml.ReadStringToBuffer("empty", exact, size));
    EXPECT_EQ(size, 0u);
}
