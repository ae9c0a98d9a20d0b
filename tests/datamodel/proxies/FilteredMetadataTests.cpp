/*
 * Checks a filter that hides a semicolon-separated list of names from another metadata store.
 * MetadataWith builds the source, NamesOf lists what a factory shows and Finds tries one name by
 * lookup, so both routes into the filter are compared with the same expected names. Objects taken
 * out are handed back through ServesInterface. The filter gets a raw pointer to the source, which
 * the test goes on owning.
 */
#include "datamodel/proxies/FilteredMetadata.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "datamodel/proxies/ProxyInterfaces.h"
#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::DataModel::Objects;
using Orvel::Runtime::IClonableNamedObjectsFactory;
using Orvel::Runtime::INamedObjectsFactory;
using Orvel::Runtime::TypeIdOf;
using Names = std::vector<std::string>;

std::unique_ptr<CMTSharedMetadata> MetadataWith(const Names& names)
{
    auto metadata = std::make_unique<CMTSharedMetadata>();
    for (const std::string& name : names)
        metadata->AddWritableParam(name.c_str(), CParamInfo(2, 0.0, 1.0, 0.5, name.c_str()));
    return metadata;
}

// A null iterator becomes a marker entry, so the comparison fails with a readable text instead of
// a crash. The caller owns the iterator it is given.
Names NamesOf(const INamedObjectsFactory& factory)
{
    Names names;
    std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> it(factory.CreateNamesIterator());
    if (it == nullptr)
        return {"<no iterator>"};
    for (it->First(); !it->IsEnd(); it->Next())
        names.emplace_back(it->GetCurrent());
    return names;
}

// Whether the factory hands out the name's object; the object goes back to it.
bool Finds(const INamedObjectsFactory& factory, const char* name)
{
    const char* id = TypeIdOf<IConstCaptureParam>();
    void* object = factory.GetObject(name, id, nullptr);
    if (object == nullptr)
        return false;
    // Besides checking the identifier, this call gives the object back; without it the object
    // would leak.
    EXPECT_TRUE(factory.ServesInterface(object, id));
    return true;
}

TEST(FilteredMetadataTests, HidesWholeListedNamesFromLookupsAndIterations)
{
    struct SCase
    {
        const char* hidden;
        Names visible;
    };
    // "value" is the end of "default_value" and "default_value2" extends it, so a filter that
    // searched for substrings would hide too much.
    const Names all{"a", "x", "default_value", "b", "default_value2", "y", "value"};
    const SCase cases[] = {
        {"default_value", {"a", "x", "b", "default_value2", "y", "value"}},
        {"a;b", {"x", "default_value", "default_value2", "y", "value"}},
        {"y;default_value;a", {"x", "b", "default_value2", "value"}},
        {"default", all}, // a part of a name hides nothing
        {"", all},        // an empty list hides nothing
        {nullptr, all},
        {";;", all}, // nor do empty items
        {"a;x;default_value;b;default_value2;y;value", {}},
    };
    const auto source = MetadataWith(all);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.hidden != nullptr ? c.hidden : "<null>");
        CFilteredMetadata filter(source.get(), c.hidden);
        EXPECT_EQ(NamesOf(filter), c.visible);
        for (const std::string& name : all)
        {
            const bool visible = std::find(c.visible.begin(), c.visible.end(), name) != c.visible.end();
            EXPECT_EQ(Finds(filter, name.c_str()), visible) << name;
        }
        EXPECT_FALSE(Finds(filter, "missing"));
        EXPECT_FALSE(Finds(filter, ""));
    }
}

// The source order is a, x, b, y: hiding a tests the skip in First, and hiding b tests the skip in
// Next.
TEST(FilteredMetadataTests, ANewIteratorSkipsOnlyOnFirstAndNext)
{
    const auto source = MetadataWith({"a", "x", "b", "y"});
    CFilteredMetadata filter(source.get(), "a;b");
    std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> it(filter.CreateNamesIterator());
    ASSERT_NE(it, nullptr);
    it->First();
    EXPECT_STREQ(it->GetCurrent(), "x");
    it->Next();
    EXPECT_STREQ(it->GetCurrent(), "y");
    it->Next();
    EXPECT_TRUE(it->IsEnd());
    it->First(); // restarts
    EXPECT_STREQ(it->GetCurrent(), "x");
}

TEST(FilteredMetadataTests, ReleasesObjectsOfHiddenNamesThroughTheSource)
{
    const auto source = MetadataWith({"default_value"});
    CFilteredMetadata filter(source.get(), "default_value");
    const char* id = TypeIdOf<IConstCaptureParam>();
    // Taken from the source, because the filter answers null for a hidden name. The filter must
    // still accept the object back.
    void* object = source->GetObject("default_value", id, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(filter.ServesInterface(object, id)); // released, or ASan reports a leak
}

TEST(FilteredMetadataTests, ACloneOutlivesTheFilterAndItsSource)
{
    auto source = MetadataWith({"default_value", "value"});
    auto filter = std::make_unique<CFilteredMetadata>(source.get(), "default_value");
    std::unique_ptr<IClonableNamedObjectsFactory> clone(filter->Clone());
    // Both originals are gone before the clone is used, so a clone that kept a pointer to either
    // would read freed memory.
    filter.reset();
    source.reset();
    EXPECT_EQ(NamesOf(*clone), Names{"value"});
    EXPECT_TRUE(Finds(*clone, "value"));
    EXPECT_FALSE(Finds(*clone, "default_value"));
    // The hidden list must survive a second cloning too, with no filter or source left to copy it
    // from.
    std::unique_ptr<IClonableNamedObjectsFactory> second(clone->Clone());
    EXPECT_EQ(NamesOf(*second), Names{"value"});
}

} // namespace
