/*
 * Checks who deletes what when holders are destroyed, reassigned or copied. Test objects carry an
 * id and add to a per-id count in the fixture when they die, so each test acts on a holder and
 * then reads the counts. Clones get the id of their source plus 100, which tells a copy's object
 * from the original's. Objects that a holder only borrows are deleted by the test itself or live
 * on its stack.
 */
#include "core/base/Ownership.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Orvel::Core::IDestroy;
using Orvel::Core::IVoid;
using Orvel::Core::TOwnership;
using Orvel::Core::TOwnershipWithClone;
using Orvel::CoreUtilities::TDestroyAdapter;

// Counts deletions per object id, so a double delete or a leak shows as a wrong count.
class OwnershipTest : public testing::Test
{
protected:
    class IValue
    {
    public:
        virtual int GetValue() const = 0;
        virtual IValue* Clone() const = 0;
        virtual ~IValue() = default;
    };

    class CValue : public IValue
    {
    public:
        CValue(std::map<int, int>& deletions, int id) : m_deletions(deletions), m_id(id) {}
        // A missing id starts at 0 in the map, so the first deletion makes it 1 and a second one
        // would show as 2.
        ~CValue() override { ++m_deletions[m_id]; }
        int GetValue() const override { return m_id; }
        IValue* Clone() const override { return new CValue(m_deletions, m_id + 100); }

    private:
        std::map<int, int>& m_deletions;
        int m_id;
    };

    IValue* Make(int id) { return new CValue(deletions, id); }
    // Looks the id up with find because operator[] would insert and cannot be called on a const
    // map. An id that never died gives 0.
    int Deleted(int id) const
    {
        auto found = deletions.find(id);
        return found == deletions.end() ? 0 : found->second;
    }

    // Test objects keep a reference to this map, so it must outlive them. As a fixture member it
    // outlasts the locals of a test body.
    std::map<int, int> deletions;
};

TEST_F(OwnershipTest, DestructionDeletesOnlyOwnedObjectsExactlyOnce)
{
    // This object is on the stack, so the borrowing holder must not delete it. The counts are read
    // while it is still alive.
    CValue kept(deletions, 2);
    {
        TOwnership<IValue> owning(Make(1), true);
        TOwnership<IValue> borrowing(&kept, false);
        TOwnership<IValue> empty(nullptr, true);
    }
    EXPECT_EQ(Deleted(1), 1);
    EXPECT_EQ(Deleted(2), 0);
}

TEST_F(OwnershipTest, DeletingThroughIDestroyOrIVoidDeletesTheOwnedObject)
{
    IValue* object = Make(1);
    auto* holder = new TOwnership<IValue>(object, true);
    IVoid* untyped = holder;
    EXPECT_EQ(untyped->GetPointer(), static_cast<void*>(object));
    EXPECT_EQ(untyped->GetConstPointer(), static_cast<const void*>(object));

    // Deleting through the base pointer relies on a virtual destructor that reaches the holder
    // and, through it, the object.
    IDestroy* destroyable = holder;
    delete destroyable;
    EXPECT_EQ(Deleted(1), 1);
}

TEST_F(OwnershipTest, SetDeletesAnOwnedObjectOnlyWhenItIsReplaced)
{
    TOwnership<IValue> holder(Make(1), true);

    // Deleting the old object first would leave the holder with a dangling pointer here.
    holder.Set(holder.GetObject(), true); // the same pointer again
    EXPECT_EQ(Deleted(1), 0);

    holder.Set(Make(2), false); // replaced: the old owned object goes
    EXPECT_EQ(Deleted(1), 1);
    EXPECT_FALSE(holder.IsOwned());

    // The pointer is saved before Set replaces it, because nobody else will free object 2.
    CValue* notOwned = static_cast<CValue*>(holder.GetObject());
    holder.Set(Make(3), true); // the old object was not owned: nothing deleted
    EXPECT_EQ(Deleted(2), 0);
    delete notOwned;

    holder.Set(nullptr, true); // setting null releases an owned object too
    EXPECT_EQ(Deleted(3), 1);
    EXPECT_EQ(holder.GetObject(), nullptr);
}

TEST_F(OwnershipTest, SetSamePointerWithoutOwnershipHandsItBack)
{
    IValue* object = Make(1);
    {
        TOwnership<IValue> holder(object, true);
        // Ownership is given up without a deletion, so the test has to delete the object after the
        // holder is gone.
        holder.Set(object, false);
    }
    EXPECT_EQ(Deleted(1), 0);
    delete object;
}

TEST_F(OwnershipTest, CopyWithCloneOwnsItsOwnObject)
{
    TOwnershipWithClone<const IValue> original(Make(1), true);
    {
        TOwnershipWithClone<const IValue> copy(original);
        ASSERT_NE(copy.GetObject(), nullptr);
        EXPECT_NE(copy.GetObject(), original.GetObject());
        EXPECT_EQ(copy.GetObject()->GetValue(), 101);
        EXPECT_TRUE(copy.IsOwned());
    }
    EXPECT_EQ(Deleted(101), 1);
    EXPECT_EQ(Deleted(1), 0);
    EXPECT_EQ(original.GetObject()->GetValue(), 1);

    // A copy of a borrowing holder still owns its clone, and outlives the original.
    CValue borrowed(deletions, 2);
    // The lender is on the heap so that it can be destroyed before its copy is used.
    auto* lender = new TOwnershipWithClone<const IValue>(&borrowed, false);
    TOwnershipWithClone<const IValue> copy(*lender);
    delete lender;
    EXPECT_EQ(Deleted(2), 0);
    EXPECT_EQ(copy.GetObject()->GetValue(), 102);
}

TEST_F(OwnershipTest, CopyWithCloneOfNullHoldsNullAsOwning)
{
    TOwnershipWithClone<const IValue> empty(nullptr, false);
    TOwnershipWithClone<const IValue> copy(empty);
    EXPECT_EQ(copy.GetObject(), nullptr);
    // The source did not own its null, yet the copy reports ownership: the flag is not taken over
    // from the source.
    EXPECT_TRUE(copy.IsOwned());
}

TEST_F(OwnershipTest, DestroyAdapterDeletesItsObjectWhenDeletedThroughIDestroy)
{
    IDestroy* adapter = new TDestroyAdapter<IValue>(Make(1));
    IDestroy* empty = new TDestroyAdapter<IValue>(nullptr);
    EXPECT_EQ(Deleted(1), 0);
    delete adapter;
    delete empty;
    EXPECT_EQ(Deleted(1), 1);
}

} // namespace
