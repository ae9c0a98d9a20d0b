/*
 * Checks how UTF-16 names and values set as XML attributes come back as UTF-8 by name, and what
 * happens to repeated, empty or malformed input.
 */
#include "serialization/XMLNamedAttributes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Orvel::Serialization::CXMLNamedAttributes;

// Lists the names in iteration order, which lets a test check positions as well as presence. The
// caller owns the iterator, hence the unique_ptr.
std::vector<std::string> Names(const CXMLNamedAttributes& attributes)
{
    std::vector<std::string> names;
    const std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> it(attributes.CreateNamesIterator());
    for (it->First(); !it->IsEnd(); it->Next())
        names.emplace_back(it->GetCurrent());
    return names;
}

TEST(XMLNamedAttributes, ConvertsTheParsersTextsToUtf8)
{
    CXMLNamedAttributes attributes;
    attributes.SetXmlValue(u"title", u"Gr\u00FC\u00DFe \U0001F3B5");
    EXPECT_STREQ(attributes.GetValue("title"), "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8E\xB5");
}

TEST(XMLNamedAttributes, ASecondValueReplacesTheFirstInPlace)
{
    CXMLNamedAttributes attributes;
    attributes.SetXmlValue(u"a", u"1");
    attributes.SetXmlValue(u"b", u"2");
    attributes.SetXmlValue(u"a", u"3");
    EXPECT_EQ(attributes.GetCount(), 2);
    EXPECT_STREQ(attributes.GetValue("a"), "3");
    EXPECT_EQ(Names(attributes), (std::vector<std::string>{"a", "b"}));
}

TEST(XMLNamedAttributes, EmptyOrMalformedNamesAndValuesAreIgnored)
{
    // 0xD800 is the first half of a surrogate pair with no second half, so it has no valid UTF-8
    // form.
    const char16_t unpaired[] = {u'x', 0xD800, 0};
    CXMLNamedAttributes attributes;
    attributes.SetXmlValue(u"", u"v");
    attributes.SetXmlValue(nullptr, u"v");
    attributes.SetXmlValue(unpaired, u"v");
    attributes.SetXmlValue(u"bad", unpaired);
    EXPECT_EQ(attributes.GetCount(), 0);

    // A null value is kept as an entry, unlike a malformed one. Only the count shows this, because
    // GetValue returns null here.
    attributes.SetXmlValue(u"n", nullptr);
    EXPECT_EQ(attributes.GetCount(), 1);
    EXPECT_EQ(attributes.GetValue("n"), nullptr);
}

} // namespace
