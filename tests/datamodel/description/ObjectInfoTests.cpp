/*
 * Covers the basic description object: how unset texts read, how name and description are
 * compared, and how attached metadata is copied. Internally a text can be null while its getter
 * answers empty text, and several cases depend on that difference. Comparison sets the stored
 * texts of one side against the getters of the other, so swapping the sides can change the result.
 */
#include "datamodel/description/ObjectInfo.h"

#include "tests/datamodel/FakeMetadata.h"

#include <gtest/gtest.h>

using namespace Orvel::DataModel;
using Orvel::Tests::CFakeMetadata;
using Orvel::Tests::TagOf;

TEST(ObjectInfo, UnsetTextsReadAsEmpty)
{
    const CObjectInfo unnamed;
    EXPECT_STREQ(unnamed.GetName(), "");
    EXPECT_STREQ(unnamed.GetDescription(), "");
    EXPECT_EQ(unnamed.GetUserData(), nullptr);

    const CObjectInfo fromInterface(static_cast<const IConstObjectInfo&>(unnamed));
    EXPECT_STREQ(fromInterface.GetName(), "");
    // The interface constructor read empty texts through the getters and stored those, so they
    // match the getters of the unset source. An object with unset texts would not match here.
    EXPECT_TRUE(fromInterface.HasSameNameAndDescription(unnamed));
}

// The stored texts are compared with the other's getters: an unset text
// (null) equals only a null text, never "".
TEST(ObjectInfo, AnUnsetTextEqualsOnlyAnUnsetText)
{
    // Supplies real null texts, which the getters of CObjectInfo turn into empty ones. The event
    // is mutable because the const getter returns a non-const reference.
    struct SNullTexts : public IConstObjectInfo
    {
        const char* GetName() const override { return nullptr; }
        const char* GetDescription() const override { return nullptr; }
        const Orvel::Runtime::IClonableNamedObjectsFactory* GetUserData() const override { return nullptr; }
        Orvel::Core::IEventProvider& GetChangedEvent() const override { return changed; }
        mutable Orvel::Core::CEventProvider changed;
    };
    const SNullTexts nullTexts;
    struct SCase
    {
        const char* what;
        CObjectInfo info;
        // Held by reference, so the objects compared against are named locals that outlive the
        // table.
        const IConstObjectInfo& other;
        bool same;
    };
    const CObjectInfo unnamed;
    const CObjectInfo empty("", "");
    // The left side counts by its stored text. Empty against unset is true, since "" meets a
    // getter answering ""; the reverse, unset against empty, is false, since null meets "". One
    // differing text is enough to fail, as the null name case shows.
    const SCase cases[] = {
        {"unset against null getters", CObjectInfo(), nullTexts, true},
        {"unset against itself (its getters give \"\")", CObjectInfo(), unnamed, false},
        {"empty against unset", CObjectInfo("", ""), unnamed, true},
        {"empty against null getters", CObjectInfo("", ""), nullTexts, false},
        {"unset against empty", CObjectInfo(), empty, false},
        {"a null name only", CObjectInfo(nullptr, ""), empty, false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.info.HasSameNameAndDescription(c.other), c.same) << c.what;
}

TEST(ObjectInfo, ConstructionAndCopiesCloneTheMetadata)
{
    const CFakeMetadata metadata(3);
    const CObjectInfo info("name", "text", &metadata);
    // The description keeps a clone, so its pointer differs from the local metadata while the tag
    // stays 3.
    EXPECT_NE(info.GetUserData(), &metadata);
    EXPECT_EQ(TagOf(info.GetUserData()), 3);

    const CObjectInfo copied(info);
    const CObjectInfo fromInterface(static_cast<const IConstObjectInfo&>(info));
    for (const CObjectInfo* copy : {&copied, &fromInterface})
    {
        EXPECT_NE(copy->GetUserData(), info.GetUserData());
        EXPECT_EQ(TagOf(copy->GetUserData()), 3);
        EXPECT_TRUE(copy->HasSameNameAndDescription(info));
    }

    CObjectInfo assigned;
    // Assignment onto an object without metadata must bring over the metadata as well as the
    // texts.
    assigned = info;
    EXPECT_EQ(TagOf(assigned.GetUserData()), 3);
    EXPECT_STREQ(assigned.GetName(), "name");
}

TEST(ObjectInfo, SameNameAndDescriptionComparesBytesOnly)
{
    const CFakeMetadata metadata(1);
    const CObjectInfo a("n", "d", &metadata);
    // Metadata plays no part in this comparison; letter case and trailing spaces do.
    EXPECT_TRUE(a.HasSameNameAndDescription(CObjectInfo("n", "d")));
    EXPECT_FALSE(a.HasSameNameAndDescription(CObjectInfo("N", "d")));
    EXPECT_FALSE(a.HasSameNameAndDescription(CObjectInfo("n", "d ")));
}
