/*
 * Checks the stream form of a CNamedAttributes set: the exact XML written, and how a read changes
 * a set that already has pairs. Expected results are compared as text, through ToText for
 * documents and Describe for sets. A complete document must hold everything its count promises or
 * the set stays as it was, while a partial one, made with CPartialXml, changes only what it
 * contains.
 */
#include "skin/NamedAttributesSerializer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/objects/NamedAttributes.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"
#include "tests/skin/SkinTestSupport.h"

namespace
{

using Orvel::Core::CNamedAttributes;
using namespace Orvel::Serialization;

CNamedAttributes MakeSet(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    CNamedAttributes set;
    for (const auto& [name, value] : pairs)
        set.SetValue(name, value);
    return set;
}

std::string Describe(const CNamedAttributes& set)
{
    std::string text;
    // Names and values come from two separate iterators that are moved in step, and only the names
    // are tested for the end. This depends on both running over the pairs in the same order. The
    // caller owns the iterators.
    const std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> names(set.CreateNamesIterator());
    const std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> values(set.CreateValuesIterator());
    for (names->First(), values->First(); !names->IsEnd(); names->Next(), values->Next())
        text += std::string(names->GetCurrent()) + "=" + values->GetCurrent() + ";";
    return text;
}

std::string ToText(const CXmlDataObject& document)
{
    char* text = nullptr;
    document.SaveToText(text);
    // The text is copied before the array is released, as SaveToText leaves freeing it to the
    // caller.
    const std::string result(text);
    delete[] text;
    return result;
}

// A document read back as a partial stream: readers keep what is missing.
class CPartialXml : public CXmlBaseDataObject
{
public:
    // Works on the element of the given document and does not copy it, so the document has to
    // outlive this reader.
    explicit CPartialXml(CXmlDataObject& document)
        : CXmlBaseDataObject(document.GetElement(), kValuesAsAttributes, nullptr, true)
    {
    }
};

TEST(NamedAttributesSerializerTest, WritesPairsInByteOrderOfNames)
{
    struct SCase
    {
        CNamedAttributes set;
        const char* text;
    };
    // Order follows bytes, not the order of insertion: "B" comes before "a", and "a" before the
    // longer "ab". An empty set still writes its section with a count of 0, which matters because
    // a complete read fails when the section is missing.
    const SCase cases[] = {
        {MakeSet({{"b", "2"}, {"a", "1"}}), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><namedValues "
                                            "itemCount=\"2\"><item0 name=\"a\" value=\"1\"/>"
                                            "<item1 name=\"b\" value=\"2\"/></namedValues></Root>"},
        {MakeSet({{"ab", "x"}, {"B", "y"}, {"a", "z"}}),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><namedValues itemCount=\"3\"><item0 name=\"B\" "
         "value=\"y\"/>"
         "<item1 name=\"a\" value=\"z\"/><item2 name=\"ab\" value=\"x\"/></namedValues></Root>"},
        {CNamedAttributes(),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><namedValues itemCount=\"0\"/></Root>"},
    };
    for (const SCase& test : cases)
    {
        CXmlDataObject document("Root");
        ASSERT_TRUE(CNamedAttributesSerializer(test.set).Serialize(document));
        EXPECT_EQ(ToText(document), test.text);
    }
}

TEST(NamedAttributesSerializerTest, ReadingReplacesPairsByPositionAndDropsTheSurplus)
{
    CXmlDataObject document("Root");
    ASSERT_TRUE(CNamedAttributesSerializer(MakeSet({{"b", "2"}, {"a", "1"}})).Serialize(document));

    // Pairs are matched by position, not by name. The first, a=9, becomes a=1; the second, c=3,
    // becomes b=2, name included; d=4 has no counterpart and is dropped.
    CNamedAttributes target = MakeSet({{"a", "9"}, {"c", "3"}, {"d", "4"}});
    EXPECT_TRUE(CNamedAttributesDeSerializer(target).DeSerialize(document));
    EXPECT_EQ(Describe(target), "a=1;b=2;");
}

TEST(NamedAttributesSerializerTest, PartialStreamsKeepWhatIsMissing)
{
    CXmlDataObject document("Root");
    ASSERT_TRUE(document.LoadFromText("<Root><namedValues><item0 name='a' value='5'/></namedValues></Root>"));
    CPartialXml partial(document);
    // The set keeps its pairs sorted, so "a" is at position 0 although it was added second, and
    // item0 changes 9 to 5. With no count in the stream, the pair after it stays.
    CNamedAttributes target = MakeSet({{"c", "3"}, {"a", "9"}});
    EXPECT_TRUE(CNamedAttributesDeSerializer(target).DeSerialize(partial));
    EXPECT_EQ(Describe(target), "a=5;c=3;");

    // Here the whole section is missing, which a partial read accepts as "no change".
    CXmlDataObject empty("Root");
    CPartialXml partialEmpty(empty);
    CNamedAttributes kept = MakeSet({{"z", "1"}, {"y", "2"}});
    EXPECT_TRUE(CNamedAttributesDeSerializer(kept).DeSerialize(partialEmpty));
    EXPECT_EQ(Describe(kept), "y=2;z=1;");
}

TEST(NamedAttributesSerializerTest, AFailedCompleteReadKeepsTheSet)
{
    struct SCase
    {
        const char* document;
    };
    // In turn: no section, an item without a value, and a count of 2 with a single item. In the
    // last one the first item reads well before the failure, so the set may be changed only after
    // everything has been read.
    const SCase cases[] = {
        {"<Root/>"},
        {"<Root><namedValues itemCount='1'><item0 name='a'/></namedValues></Root>"},
        {"<Root><namedValues itemCount='2'><item0 name='a' value='1'/></namedValues></Root>"},
    };
    for (const SCase& test : cases)
    {
        CXmlDataObject document("Root");
        ASSERT_TRUE(document.LoadFromText(test.document));
        CNamedAttributes target = MakeSet({{"keep", "me"}});
        EXPECT_FALSE(CNamedAttributesDeSerializer(target).DeSerialize(document)) << test.document;
        EXPECT_EQ(Describe(target), "keep=me;") << test.document;
    }
}

TEST(NamedAttributesSerializerTest, RoundTripsThroughMemoryDataObjects)
{
    const CNamedAttributes source =
        MakeSet({{"x", "1 & <2>"}, {"name", "\xC3\xA9t\xC3\xA9"}, {"", "empty name"}});
    CMemDataObject stream;
    // The wrapper serves both directions and therefore wants a modifiable set. The source is
    // const, so this wrapper may only be used for writing; reading into it would modify a const
    // object.
    CSerializableNamedAttributes writer(const_cast<CNamedAttributes&>(source));
    ASSERT_TRUE(writer.Serialize(stream));
    CNamedAttributes target;
    CSerializableNamedAttributes reader(target);
    EXPECT_TRUE(reader.DeSerialize(stream));
    EXPECT_EQ(Describe(target), "=empty name;name=\xC3\xA9t\xC3\xA9;x=1 & <2>;");
}

} // namespace
