#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/strings/CharString.h"
#include "core/objects/NamedAttributes.h"
#include "core/base/StdIterators.h"

using namespace Orvel::Core;

namespace
{

using CPair = std::pair<std::string, std::string>;
const char* const kNull = "<null>";

// Every (name, value) pair in iteration order, walking both iterators in step;
// a null value reads as kNull.
std::vector<CPair> PairsOf(const IConstNamedAttributes& attributes)
{
    std::unique_ptr<IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    std::unique_ptr<IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
    std::vector<CPair> pairs;
    for (names->First(), values->First(); !names->IsEnd(); names->Next(), values->Next())
    {
        EXPECT_FALSE(values->IsEnd());
        const char* value = values->GetCurrent();
        pairs.emplace_back(names->GetCurrent(), value ? value : kNull);
    }
    EXPECT_TRUE(values->IsEnd());
    return pairs;
}

// A read-only set over fixed arrays that is not a CNamedAttributes; either
// iterator can be made unavailable. Records how many iterators were deleted.
class CFixedAttributes : public IConstNamedAttributes
{
public:
    CFixedAttributes(std::vector<CCharString> names, std::vector<CCharString> values)
        : m_names(std::move(names)), m_values(std::move(values))
    {
    }

    bool namesAvailable = true;
    bool valuesAvailable = true;
    mutable int created = 0;

    const char* GetValue(const char*) const override { return nullptr; }
    IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return namesAvailable ? Make(m_names) : nullptr;
    }
    IConstValueIterator<const char*>* CreateValuesIterator() const override
    {
        return valuesAvailable ? Make(m_values) : nullptr;
    }

private:
    IConstValueIterator<const char*>* Make(const std::vector<CCharString>& texts) const
    {
        ++created;
        return new TConstValueIteratorCArrayAdapter<const char*, CCharString>(texts.data(),
                                                                             static_cast<int>(texts.size()));
    }

    std::vector<CCharString> m_names;
    std::vector<CCharString> m_values;
};

} // namespace

TEST(NamedAttributes, NamesAreExactBytesAndKeepTheirFirstPlace)
{
    CNamedAttributes attributes;
    attributes.SetValue("Width", "10");
    attributes.SetValue("width", "20");
    attributes.SetValue("Width ", "30");
    attributes.SetValue("height", "5");
    EXPECT_EQ(attributes.GetCount(), 4);
    EXPECT_STREQ(attributes.GetValue("Width"), "10");
    EXPECT_STREQ(attributes.GetValue("width"), "20");
    EXPECT_EQ(attributes.GetValue("WIDTH"), nullptr);

    attributes.SetValue("Width", "11");
    EXPECT_EQ(attributes.GetCount(), 4);
    EXPECT_EQ(PairsOf(attributes),
              (std::vector<CPair>{{"Width", "11"}, {"width", "20"}, {"Width ", "30"}, {"height", "5"}}));
}

TEST(NamedAttributes, RemoveAndClear)
{
    CNamedAttributes attributes;
    attributes.SetValue("a", "1");
    attributes.SetValue("b", "2");
    attributes.SetValue("c", "3");

    attributes.RemoveValue("absent");
    attributes.RemoveValue(nullptr);
    EXPECT_EQ(attributes.GetCount(), 3);

    attributes.RemoveValue("b");
    EXPECT_EQ(attributes.GetValue("b"), nullptr);
    attributes.SetValue("b", "4"); // comes back as the newest attribute
    EXPECT_EQ(PairsOf(attributes), (std::vector<CPair>{{"a", "1"}, {"c", "3"}, {"b", "4"}}));

    attributes.Clear();
    EXPECT_EQ(attributes.GetCount(), 0);
    EXPECT_EQ(attributes.GetValue("a"), nullptr);
    EXPECT_TRUE(PairsOf(attributes).empty());
    attributes.SetValue("a", "5");
    EXPECT_STREQ(attributes.GetValue("a"), "5");
}

TEST(NamedAttributes, NullNamesAreIgnoredAndNullValuesAreKept)
{
    CNamedAttributes attributes;
    attributes.SetValue(nullptr, "x");
    EXPECT_EQ(attributes.GetCount(), 0);
    EXPECT_EQ(attributes.GetValue(nullptr), nullptr);

    attributes.SetValue("empty", nullptr);
    attributes.SetValue("text", "");
    EXPECT_EQ(attributes.GetCount(), 2);
    EXPECT_EQ(attributes.GetValue("empty"), nullptr);
    EXPECT_STREQ(attributes.GetValue("text"), "");
    EXPECT_EQ(PairsOf(attributes), (std::vector<CPair>{{"empty", kNull}, {"text", ""}}));

    attributes.SetValue("text", nullptr);
    EXPECT_EQ(attributes.GetValue("text"), nullptr);
    attributes.SetValue("empty", "now set");
    EXPECT_STREQ(attributes.GetValue("empty"), "now set");
}

TEST(NamedAttributes, ValuesAreCopiesEvenOfTheSetsOwnTexts)
{
    char name[] = "key";
    char value[] = "value";
    CNamedAttributes attributes;
    attributes.SetValue(name, value);
    name[0] = 'K';
    value[0] = 'V';
    EXPECT_STREQ(attributes.GetValue("key"), "value");
    EXPECT_EQ(attributes.GetValue("Key"), nullptr);

    // A value taken from the attribute being replaced.
    attributes.SetValue("key", attributes.GetValue("key") + 2);
    EXPECT_STREQ(attributes.GetValue("key"), "lue");
}

TEST(NamedAttributes, IteratorsStartAtTheirEnd)
{
    CNamedAttributes attributes;
    attributes.SetValue("a", "1");
    std::unique_ptr<IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(names->IsEnd());
    names->First();
    ASSERT_FALSE(names->IsEnd());
    EXPECT_STREQ(names->GetCurrent(), "a");
    names->Next();
    EXPECT_TRUE(names->IsEnd());
}

TEST(NamedAttributes, CopiesAreIndependent)
{
    auto source = std::make_unique<CNamedAttributes>();
    source->SetValue("a", "1");
    source->SetValue("b", nullptr);

    CNamedAttributes copy(*source);
    CNamedAttributes assigned;
    assigned.SetValue("stale", "x");
    assigned = *source;
    source->SetValue("a", "changed");
    source->SetValue("c", "3");
    source.reset();

    const std::vector<CPair> expected{{"a", "1"}, {"b", kNull}};
    EXPECT_EQ(PairsOf(copy), expected);
    EXPECT_EQ(PairsOf(assigned), expected);
    EXPECT_EQ(assigned.GetValue("stale"), nullptr);

    assigned = assigned;
    assigned.CopyFrom(assigned);
    const IConstNamedAttributes& self = assigned;
    assigned = self;
    EXPECT_EQ(PairsOf(assigned), expected);
}

TEST(NamedAttributes, CopiesFromAnyAttributeSet)
{
    CFixedAttributes fixed({CCharString("x"), CCharString("y"), CCharString("x")},
                           {CCharString("1"), CCharString("2"), CCharString("3")});

    const CNamedAttributes constructed(fixed);
    EXPECT_EQ(PairsOf(constructed), (std::vector<CPair>{{"x", "3"}, {"y", "2"}}));

    CNamedAttributes merged;
    merged.SetValue("kept", "k");
    merged.SetValue("y", "old");
    merged.CopyAttributes(fixed);
    EXPECT_EQ(PairsOf(merged), (std::vector<CPair>{{"kept", "k"}, {"y", "2"}, {"x", "3"}}));

    CNamedAttributes assigned;
    assigned.SetValue("gone", "g");
    assigned = static_cast<const IConstNamedAttributes&>(fixed);
    EXPECT_EQ(PairsOf(assigned), (std::vector<CPair>{{"x", "3"}, {"y", "2"}}));
}

TEST(NamedAttributes, CopiesNothingWhenAnIteratorCannotBeMade)
{
    CFixedAttributes fixed({CCharString("x")}, {CCharString("1")});
    for (const bool namesAvailable : {false, true})
    {
        fixed.namesAvailable = namesAvailable;
        fixed.valuesAvailable = !namesAvailable;
        CNamedAttributes attributes;
        attributes.SetValue("kept", "k");
        attributes.CopyAttributes(fixed);
        EXPECT_EQ(PairsOf(attributes), (std::vector<CPair>{{"kept", "k"}}));
    }
    // The iterator that was made each time is deleted (leak checks cover it).
    EXPECT_EQ(fixed.created, 2);
}
