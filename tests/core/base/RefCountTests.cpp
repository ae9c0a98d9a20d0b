/*
 * Checks reference-counted items and the smart pointer over them. An item starts with one
 * reference that belongs to its creator, and the Release that brings the count to zero destroys
 * the item along with the object it owns. Most tests hold a CShape whose destructor raises an
 * atomic counter, since a destroyed item can no longer be asked anything. The threaded tests use
 * MTRefCountItem, first with balanced pairs of calls and then with a race for the last release.
 */
#include "core/base/RefCount.h"
#include "core/strings/RefCountString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using Orvel::Core::CCharString;
using Orvel::Core::IRefCountItem;
using Orvel::Core::MTRefCountItem;
using Orvel::Core::OwnedPtr;
using Orvel::Core::RefCountItem;
using Orvel::Core::RefCountItemPtr;

// Items own shapes through this base, so its destructor has to be virtual for the CShape
// destructor to run and count.
class IShape
{
public:
    virtual int GetSides() const = 0;
    virtual ~IShape() = default;
};

// Counts its deletions; the counter is atomic because the last release may
// happen on any thread.
class CShape : public IShape
{
public:
    CShape(std::atomic<int>& deletions, int sides) : m_deletions(deletions), m_sides(sides) {}
    ~CShape() override { ++m_deletions; }
    int GetSides() const override { return m_sides; }

private:
    // Only a reference is kept, so the counter must outlive the last release of the shape.
    std::atomic<int>& m_deletions;
    int m_sides;
};

// Takes the concrete item type as a parameter but works through the interface, so single- and
// multi-threaded items go through the same steps. The count runs 1, 2, 1, 0, and only the last
// step may delete. After it the item pointer is dead, so just the counter is read.
template <typename Item>
void ExpectFirstReleaseDestroysItemAndValue()
{
    std::atomic<int> deletions = 0;
    IRefCountItem<const IShape&>* item = new Item(new CShape(deletions, 3));
    EXPECT_EQ(item->GetRefCount(), 1);
    item->AddRef();
    item->Release();
    EXPECT_EQ(deletions, 0);
    item->Release();
    EXPECT_EQ(deletions, 1);
}

TEST(RefCountItemTest, TheReleaseThatReachesZeroDestroysTheOwnedObject)
{
    ExpectFirstReleaseDestroysItemAndValue<RefCountItem<const IShape&, OwnedPtr<IShape>>>();
    ExpectFirstReleaseDestroysItemAndValue<MTRefCountItem<const IShape&, OwnedPtr<IShape>>>();
    ExpectFirstReleaseDestroysItemAndValue<MTRefCountItem<const IShape&, OwnedPtr<const IShape>>>();
}

TEST(RefCountItemTest, AccessorsHandOutTheHeldObjectAsPointerOrReference)
{
    std::atomic<int> deletions = 0;
    auto* shape = new CShape(deletions, 4);
    IRefCountItem<IShape*>* byPointer = new RefCountItem<IShape*, OwnedPtr<IShape>>(shape);
    EXPECT_EQ(byPointer->GetItem(), shape);
    EXPECT_EQ(byPointer->GetConstItem(), shape);
    EXPECT_EQ(byPointer->GetItemRef(), shape);
    byPointer->Release();

    IRefCountItem<IShape&>* byReference = new MTRefCountItem<IShape&, OwnedPtr<IShape>>(new CShape(deletions, 5));
    EXPECT_EQ(byReference->GetItem().GetSides(), 5);
    // The addresses are compared to show that all accessors give the same object and not a copy.
    EXPECT_EQ(&byReference->GetConstItem(), &byReference->GetItem());
    EXPECT_EQ(&byReference->GetItemRef(), &byReference->GetItem());
    byReference->Release();

    // An item may hold null. Releasing it must work and adds nothing to the counter, which ends at
    // 2 for the two real shapes.
    IRefCountItem<IShape*>* empty = new RefCountItem<IShape*, OwnedPtr<IShape>>(nullptr);
    EXPECT_EQ(empty->GetItem(), nullptr);
    empty->Release();

    EXPECT_EQ(deletions, 2);
}

TEST(RefCountItemTest, TextItemHoldsAPrivateCopyAndNeverAnswersNull)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Null text is stored as the empty string, so callers can use the result without a null check.
    const Case cases[] = {{"hello", "hello"}, {"", ""}, {nullptr, ""}};
    for (const Case& c : cases)
    {
        auto* item = new MTRefCountItem<const char*, CCharString>(c.text);
        ASSERT_NE(item->GetItem(), nullptr);
        EXPECT_STREQ(item->GetItem(), c.expected);
        EXPECT_STREQ(item->GetConstItem(), c.expected);
        item->Release();
    }

    char buffer[] = "original";
    auto* item = new MTRefCountItem<const char*, CCharString>(buffer);
    // The new text is shorter than the old, so it fits the buffer. The item must not notice the
    // change.
    std::strcpy(buffer, "changed");
    EXPECT_STREQ(item->GetItem(), "original");
    EXPECT_NE(item->GetItem(), buffer);
    item->Release();
}

TEST(MTRefCountItemTest, ConcurrentAddAndReleaseKeepTheCountExact)
{
    constexpr int kRounds = 1'000'000;
    std::atomic<int> deletions = 0;
    IRefCountItem<IShape*>* item = new MTRefCountItem<IShape*, OwnedPtr<IShape>>(new CShape(deletions, 3));

    // Each thread pairs its calls while the creator keeps its own reference, so the count moves
    // between 1 and 3 and never reaches zero. A lost update would leave a final count other than 1
    // or destroy the shape early.
    auto churn = [item] {
        for (int i = 0; i < kRounds; ++i)
        {
            item->AddRef();
            item->Release();
        }
    };
    std::thread first(churn);
    std::thread second(churn);
    first.join();
    second.join();

    EXPECT_EQ(item->GetRefCount(), 1);
    EXPECT_EQ(deletions, 0);
    item->Release();
    EXPECT_EQ(deletions, 1);
}

TEST(MTRefCountItemTest, ExactlyOneOfManyReleasingThreadsDestroysTheItem)
{
    constexpr int kThreads = 8;
    std::atomic<int> deletions = 0;
    IRefCountItem<const IShape&>* item =
        new MTRefCountItem<const IShape&, OwnedPtr<IShape>>(new CShape(deletions, 6));
    // Seven added references and the creator's own make eight, one for each thread. They are all
    // taken before any thread starts, because a thread may release as soon as it runs.
    for (int i = 1; i < kThreads; ++i)
        item->AddRef();

    std::atomic<bool> go = false;
    std::atomic<int> sidesSeen = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            // Threads wait here until all of them have been created, which makes their releases
            // likely to overlap.
            while (!go)
                std::this_thread::yield();
            // The read has to come before the release, as the item may be gone right after it.
            sidesSeen += item->GetItem().GetSides(); // every holder may read before it releases
            item->Release();
        });
    go = true;
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(sidesSeen, 6 * kThreads);
    EXPECT_EQ(deletions, 1);
}

class RefCountItemPtrTest : public testing::Test
{
protected:
    using Item = IRefCountItem<IShape*>;
    // The returned item has a count of 1, and that reference is the caller's to release.
    Item* MakeItem(int sides) { return new RefCountItem<IShape*, OwnedPtr<IShape>>(new CShape(deletions, sides)); }

    std::atomic<int> deletions = 0;
};

TEST_F(RefCountItemPtrTest, CopiesShareOneReferenceEachAndTheLastOneDestroys)
{
    Item* item = MakeItem(3);
    {
        // The pointer takes a reference of its own, so the count is 2 until the creator releases.
        RefCountItemPtr<IShape*> first(item);
        item->Release(); // the creator hands its own reference over
        EXPECT_EQ(item->GetRefCount(), 1);

        RefCountItemPtr<IShape*> second(first);
        RefCountItemPtr<IShape*> third;
        third = second;
        EXPECT_EQ(item->GetRefCount(), 3);

        // A move passes the reference on: third becomes null and the count stays 3.
        RefCountItemPtr<IShape*> moved(std::move(third));
        EXPECT_FALSE(third);
        EXPECT_EQ(item->GetRefCount(), 3);
        EXPECT_EQ(moved->GetItem()->GetSides(), 3);
    }
    EXPECT_EQ(deletions, 1);
}

TEST_F(RefCountItemPtrTest, SelfAssignmentKeepsTheItemAlive)
{
    RefCountItemPtr<IShape*> only(MakeItem(3));
    only->Release(); // creator's reference
    // With a count of 1, releasing the old item before taking the new one would destroy it here.
    // The next line tries the same through a raw pointer.
    only = only;
    only = only.Get();
    EXPECT_EQ(only->GetRefCount(), 1);
    EXPECT_EQ(deletions, 0);
    // A self-move must not clear the pointer or drop the reference.
    only = std::move(only);
    EXPECT_EQ(only->GetRefCount(), 1);
    EXPECT_EQ(deletions, 0);
}

TEST_F(RefCountItemPtrTest, AssigningReleasesTheOldItemAfterTakingTheNew)
{
    Item* a = MakeItem(3);
    Item* b = MakeItem(4);
    {
        RefCountItemPtr<IShape*> ptr(a);
        a->Release();
        ptr = b; // a's last reference goes
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(b->GetRefCount(), 2);
        // From here ptr holds the only reference to b, so assigning null destroys it.
        b->Release();

        RefCountItemPtr<IShape*> other;
        ptr = other; // assigning null gives b back
        EXPECT_FALSE(ptr);
    }
    EXPECT_EQ(deletions, 2);
}

} // namespace
