// Restoring a typed record into an ownership holder: what is read in place,
// what is replaced, and that a borrowed object is never changed or taken.
#include "serialization/OwnershipTypeDeSerializer.h"

#include <gtest/gtest.h>

#include "math/functions/Constant.h"
#include "math/compound/FunctionsCombination.h"
#include "math/functions/ScalarFunctions.h"
#include "serialization/XmlDataObject.h"
#include "tests/math/StoredRecords.h"

namespace
{
using namespace Orvel::Math;
using Orvel::Core::TOwnershipWithClone;
using Orvel::Tests::CUnknownTypeRecord;
using Orvel::Tests::ReadView;
using Orvel::Serialization::CTypeSerializer;
using Orvel::Serialization::CXmlDataObject;
using Orvel::Serialization::ISerialize;
using Orvel::Serialization::MakeTypeContentName;
using Orvel::Serialization::TOwnershipWithCloneTypeDeSerializer;

using CConstantHolder = TOwnershipWithClone<const IConstant>;

// An object with no values: the content of a parameterless function.
class CNothing : public ISerialize
{
public:
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return true; }
};

// The typed record of `object` (null allowed) as a document.
CXmlDataObject Record(const ISerialize& writer)
{
    CXmlDataObject record("Record");
    writer.Serialize(record);
    return record;
}

bool Restore(CConstantHolder& holder, const CXmlDataObject& record, bool partial)
{
    TOwnershipWithCloneTypeDeSerializer<IConstant> reader(holder);
    return reader.DeSerialize(ReadView(record, partial));
}

TEST(HolderRestoreTest, OwnedObjectOfTheStoredClassIsUpdatedInPlace)
{
    auto* owned = new CConstant(1.0);
    CConstantHolder holder(owned, true);
    const CConstant five(5.0);
    ASSERT_TRUE(Restore(holder, Record(CTypeSerializer(&five)), false));
    EXPECT_EQ(holder.GetObject(), owned);
    EXPECT_EQ(holder.GetObject()->GetValue(), 5.0);

    // Another class: a new object, the old one deleted (a leak would fail the sanitizer run).
    const CConstantsCombination combination;
    ASSERT_TRUE(Restore(holder, Record(CTypeSerializer(&combination)), false));
    EXPECT_STREQ(holder.GetObject()->GetTypeId(), combination.GetTypeId());
    EXPECT_TRUE(holder.IsOwned());
}

TEST(HolderRestoreTest, BorrowedObjectIsNeverChangedOrTaken)
{
    const CConstant mine(5.0);

    // A partial record without "type" is applied to a clone.
    CConstantHolder partialHolder(&mine, false);
    CXmlDataObject contentOnly("Record");
    contentOnly.WriteObject(MakeTypeContentName(mine.GetTypeId()).c_str(), CConstant(8.0));
    ASSERT_TRUE(Restore(partialHolder, contentOnly, true));
    EXPECT_NE(partialHolder.GetObject(), &mine);
    EXPECT_TRUE(partialHolder.IsOwned());
    EXPECT_EQ(partialHolder.GetObject()->GetValue(), 8.0);

    // A record of the same class on a complete stream makes a new object.
    CConstantHolder completeHolder(&mine, false);
    const CConstant nine(9.0);
    ASSERT_TRUE(Restore(completeHolder, Record(CTypeSerializer(&nine)), false));
    EXPECT_NE(completeHolder.GetObject(), &mine);
    EXPECT_TRUE(completeHolder.IsOwned());
    EXPECT_EQ(completeHolder.GetObject()->GetValue(), 9.0);

    EXPECT_EQ(mine.GetValue(), 5.0);
}

TEST(HolderRestoreTest, ASharedInstanceIsClonedBeforeAPartialRecordChangesIt)
{
    TOwnershipWithClone<const IFunction> holder(GetSinFunction(), false);
    CXmlDataObject contentOnly("Record");
    contentOnly.WriteObject(MakeTypeContentName(GetSinFunction()->GetTypeId()).c_str(), CNothing());
    TOwnershipWithCloneTypeDeSerializer<IFunction> reader(holder);
    ASSERT_TRUE(reader.DeSerialize(ReadView(contentOnly, true)));
    EXPECT_NE(holder.GetObject(), GetSinFunction());
    EXPECT_TRUE(holder.IsOwned());
    EXPECT_STREQ(holder.GetObject()->GetTypeId(), GetSinFunction()->GetTypeId());
}

TEST(HolderRestoreTest, NullRecordEmptiesTheHolder)
{
    CConstantHolder holder(new CConstant(1.0), true);
    ASSERT_TRUE(Restore(holder, Record(CTypeSerializer(nullptr)), false));
    EXPECT_EQ(holder.GetObject(), nullptr);

    // A borrowed object is cloned for a partial record without "type"; the
    // clone is dropped again when the record turns out to be a null.
    const CConstant mine(5.0);
    CConstantHolder borrowed(&mine, false);
    ASSERT_TRUE(Restore(borrowed, Record(CTypeSerializer(nullptr)), true));
    EXPECT_EQ(borrowed.GetObject(), nullptr);
    EXPECT_EQ(mine.GetValue(), 5.0);
}

TEST(HolderRestoreTest, FailedReadLeavesTheHolderAndAnswersThePartialFlag)
{
    const CConstant mine(5.0);
    for (const bool partial : {false, true})
    {
        SCOPED_TRACE(partial);
        auto* owned = new CConstant(1.0);
        CConstantHolder ownedHolder(owned, true);
        EXPECT_EQ(Restore(ownedHolder, Record(CUnknownTypeRecord()), partial), partial);
        EXPECT_EQ(ownedHolder.GetObject(), owned);
        EXPECT_EQ(owned->GetValue(), 1.0);

        // The clone taken for a partial record without "type" is dropped again
        // when its content cannot be read.
        CConstantHolder borrowedHolder(&mine, false);
        EXPECT_EQ(Restore(borrowedHolder, CXmlDataObject("Empty"), partial), partial);
        EXPECT_EQ(borrowedHolder.GetObject(), &mine);
        EXPECT_FALSE(borrowedHolder.IsOwned());
    }
}

} // namespace
