#include "datamodel/description/ObjectInfo.h"

#include "tests/datamodel/FakeMetadata.h"

#include <gtest/gtest.h>

using namespace Orvel::DataModel;
using OrvelTests::CFakeMetadata;
using OrvelTests::TagOf;

TEST(ObjectInfo, UnsetTextsReadAsEmpty)
{
    const CObjectInfo unnamed;
    EXPECT_STREQ(unnamed.GetName(), "");
    EXPECT_STREQ(unnamed.GetDescription(), "");
    EXPECT_EQ(unnamed.GetUserData(), nullptr);

    const CObjectInfo fromInterface(static_cast<const IConstObjectInfo&>(unnamed));
    EXPECT_STREQ(fromInterface.GetName(), "");
    EXPECT_TRUE(fromInterface.HasSameNameAndDescription(unnamed));
    EXPECT_TRUE(unnamed.HasSameNameAndDescription(unnamed));
}

TEST(ObjectInfo, ConstructionAndCopiesCloneTheMetadata)
{
    const CFakeMetadata metadata(3);
    const CObjectInfo info("name", "text", &metadata);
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
    assigned = info;
    EXPECT_EQ(TagOf(assigned.GetUserData()), 3);
    EXPECT_STREQ(assigned.GetName(), "name");
}

TEST(ObjectInfo, SameNameAndDescriptionComparesBytesOnly)
{
    const CFakeMetadata metadata(1);
    const CObjectInfo a("n", "d", &metadata);
    EXPECT_TRUE(a.HasSameNameAndDescription(CObjectInfo("n", "d")));
    EXPECT_FALSE(a.HasSameNameAndDescription(CObjectInfo("N", "d")));
    EXPECT_FALSE(a.HasSameNameAndDescription(CObjectInfo("n", "d ")));
}
