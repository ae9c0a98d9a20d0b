/*
 * Checks the collection classes through their interfaces: vectors that own their elements, value
 * vectors, views that borrow from other vectors, folder trees and iterators over standard
 * containers. Most tests build a small source, flatten the view or iterator under test into a
 * std::vector with ValuesOf, Walk or WalkTexts, and compare the result, so one check covers count,
 * order and content. Address comparisons show where a class refers to its source instead of
 * copying it. Ownership is checked by counting: CThing keeps a live-instance total shared by the
 * tests, CTextsIterator reports its deletion through a pointer, and reference-counted items expose
 * their count.
 */
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/strings/CharString.h"
#include "core/base/CollectionViews.h"
#include "core/base/Collections.h"
#include "core/files/Folder.h"
#include "core/base/RefCount.h"
#include "core/strings/RefCountString.h"
#include "core/base/StdIterators.h"
#include "core/strings/ValueVector.h"
#include "core/base/WrappedPtr.h"

using namespace Orvel::Core;

namespace
{

class IThing
{
public:
    virtual ~IThing() = default;
    virtual int GetValue() const = 0;
    virtual void SetValue(int value) = 0;
};

// Counts live instances, so that tests can see what a collection destroys.
class CThing : public IThing
{
public:
    CThing() { ++s_alive; }
    explicit CThing(int value) : m_value(value) { ++s_alive; }
    // A copy counts as an instance of its own. Without this increment its destructor would push
    // s_alive below the real number.
    CThing(const CThing& other) : IThing(), m_value(other.m_value) { ++s_alive; }
    // Only the value changes hands. No object is born or destroyed here, so s_alive stays as it
    // is.
    CThing& operator=(const CThing& other)
    {
        m_value = other.m_value;
        return *this;
    }
    ~CThing() override { --s_alive; }

    int GetValue() const override { return m_value; }
    void SetValue(int value) override { m_value = value; }

    // One total for the whole process, so tests record it before they create anything and compare
    // against that start value rather than against 0.
    static inline int s_alive = 0;

private:
    int m_value = 0;
};

// An element that can be neither copied nor assigned.
struct CPinned
{
    // Declaring the deleted copy constructor suppresses the implicit default constructor, and a
    // vector needs one to create its slots.
    CPinned() = default;
    CPinned(const CPinned&) = delete;
    CPinned& operator=(const CPinned&) = delete;
    int value = 7;
};

// Grows the collection's inner vector by one slot and writes the value there. The count is read
// before SetCount, so it is the index of the new slot: with 2 elements, slot 2 is written. Growth
// may reallocate, so references to elements taken earlier must not be used after a call.
template<class Collection>
void AppendThing(Collection& collection, int value)
{
    auto& vector = collection.GetVector();
    const int count = vector.GetCount();
    vector.SetCount(count + 1, false);
    vector[count].SetValue(value);
}

// Reads through the const interface only, which lets the same helper serve owned collections,
// mappers, adapters and muxes. An empty vector gives an empty result.
std::vector<int> ValuesOf(const IConstVector<IThing>& vector)
{
    std::vector<int> values;
    for (int i = 0; i < vector.GetCount(); ++i)
        values.push_back(vector.GetAt(i).GetValue());
    return values;
}

// Calls First itself, because a new iterator stands at the end, and leaves the iterator at the
// end. Callers rely on that when they test Next or IsEnd straight afterwards.
template<class T>
std::vector<T> Walk(IConstIterator<T>& iterator)
{
    std::vector<T> values;
    for (iterator.First(); !iterator.IsEnd(); iterator.Next())
        values.push_back(iterator.GetCurrent());
    return values;
}

// Copies each text into a std::string, so that comparisons look at characters and not at
// addresses, and so that the result doesn't depend on the iterator's storage. The iterator must
// not hand out a null text, since std::string can't be built from one.
std::vector<std::string> WalkTexts(IConstValueIterator<const char*>& iterator)
{
    std::vector<std::string> texts;
    for (iterator.First(); !iterator.IsEnd(); iterator.Next())
        texts.emplace_back(iterator.GetCurrent());
    return texts;
}

using CTextItem = MTRefCountItem<const char*, CCharString>;

// A value iterator over fixed texts that records its own deletion.
class CTextsIterator : public IConstValueIterator<const char*>
{
public:
    CTextsIterator(std::vector<std::string> texts, int* deleted) : m_texts(std::move(texts)), m_deleted(deleted) {}
    // Adds to the counter instead of setting a flag, so a missing deletion and a double one both
    // change the total.
    ~CTextsIterator() override { ++*m_deleted; }

    bool IsEnd() const override { return m_position < 0; }
    void End() override { m_position = -1; }
    void First() override { m_position = m_texts.empty() ? -1 : 0; }
    void Next() override
    {
        // The position is tested before it is incremented. At the end it is -1, and incrementing
        // that would give 0 and restart the walk. With two texts the position runs 0, 1, and then
        // 2 is turned into -1.
        if (m_position >= 0 && ++m_position >= static_cast<int>(m_texts.size()))
            m_position = -1;
    }
    // Valid only while IsEnd is false: the end position -1 would become a huge index after the
    // cast.
    const char* GetCurrent() const override { return m_texts[static_cast<std::size_t>(m_position)].c_str(); }

private:
    std::vector<std::string> m_texts;
    // Borrowed, and written by the destructor, so the counter must outlive the iterator.
    int* m_deleted;
    int m_position = -1;
};

// Every implementation holds one IConstCount, so a count is reachable without ambiguity.
template<class... Views>
constexpr bool kAllCountOnce = (std::is_convertible_v<Views*, IConstCount*> && ...);
// A pointer to a derived class converts to a base pointer only if that base is unambiguous. A
// class that inherited two separate IConstCount bases would therefore fail here at compile time.
static_assert(kAllCountOnce<TDynamicCollection<CThing, IThing>, TCollection<CThing, IThing>, Vector<int>,
                            TPointersValueVector<const IThing>, ValueVector<const char*, CCharString>,
                            TConstVectorMapper<IThing>, TVectorMapper<IThing>, TVectorAdapter<CThing, IThing>,
                            TConstVectorAdapter<CThing, IThing>, TConstVectorMux<IThing>>);

} // namespace

// Owned vectors ----------------------------------------------------------------

TEST(CollectionOwnedVectors, DynamicCollectionShowsElementsThroughTheInterfaceAndCopiesDeeply)
{
    TDynamicCollection<CThing, IThing> collection;
    EXPECT_EQ(collection.GetCount(), 0);

    AppendThing(collection, 1);
    AppendThing(collection, 2);
    AppendThing(collection, 3);
    IVector<IThing>& vector = collection;
    const IConstCount& count = collection;
    EXPECT_EQ(count.GetCount(), 3);
    vector.GetAt(1).SetValue(20);
    EXPECT_EQ(ValuesOf(collection), (std::vector<int>{1, 20, 3}));

    // Writing 100 into the copy must leave the original's first element at 1, so the elements
    // themselves are duplicated, not pointers to them.
    TDynamicCollection<CThing, IThing> copy(collection);
    copy.GetAt(0).SetValue(100);
    EXPECT_EQ(ValuesOf(copy), (std::vector<int>{100, 20, 3}));
    EXPECT_EQ(ValuesOf(collection), (std::vector<int>{1, 20, 3}));

    collection = copy;
    EXPECT_EQ(ValuesOf(collection), (std::vector<int>{100, 20, 3}));
}

// The last two template arguments select a read-only interface and a storage type that never
// copies elements. The static_assert at the end checks that the collection then refuses to be
// copied as a whole.
TEST(CollectionOwnedVectors, DynamicCollectionOverNonCopyableStorage)
{
    TDynamicCollection<CPinned, CPinned, IConstVector<CPinned>, TNCDynamicVector<CPinned>> collection;
    collection.GetVector().SetCount(2, false);
    const IConstVector<CPinned>& vector = collection;
    ASSERT_EQ(vector.GetCount(), 2);
    EXPECT_EQ(vector.GetAt(1).value, 7);
    static_assert(!std::is_copy_constructible_v<decltype(collection)>);
}

TEST(CollectionOwnedVectors, CollectionCopiesItsSourceKeepsAddressesAndDeletesItsElements)
{
    // Taken outside the inner scope, so the final check covers the source array as well as the
    // collections: all of them must be gone by then.
    const int aliveBefore = CThing::s_alive;
    {
        const CThing source[] = {CThing(4), CThing(5), CThing(6)};
        TCollection<CThing, IThing> collection(3, source);
        EXPECT_EQ(ValuesOf(collection), (std::vector<int>{4, 5, 6}));
        // Held across the write below, to show that changing an element's value doesn't move it to
        // another address.
        const IThing* second = &collection.GetAt(1);

        IVector<IThing>& vector = collection;
        vector.GetAt(1).SetValue(50);
        // The collection copied the array, so writing 50 into its element leaves the source at 5.
        EXPECT_EQ(source[1].GetValue(), 5);
        EXPECT_EQ(&collection.GetAt(1), second);

        TCollection<CThing, IThing> copy(collection);
        copy.GetAt(1).SetValue(500);
        EXPECT_EQ(ValuesOf(collection), (std::vector<int>{4, 50, 6}));
        EXPECT_EQ(ValuesOf(copy), (std::vector<int>{4, 500, 6}));

        TCollection<CThing, IThing> defaults(2);
        EXPECT_EQ(ValuesOf(defaults), (std::vector<int>{0, 0}));
        EXPECT_EQ(TCollection<CThing>(0).GetCount(), 0);
    }
    EXPECT_EQ(CThing::s_alive, aliveBefore);
}

TEST(CollectionOwnedVectors, VectorKeepsElementsAcrossSetCountAndHandsOutPointerSlots)
{
    Vector<int> numbers(2);
    numbers.GetAt(0) = 10;
    numbers.GetAt(1) = 11;
    numbers.SetCount(5);
    ASSERT_EQ(numbers.GetCount(), 5);
    EXPECT_EQ(numbers.GetAt(0), 10);
    EXPECT_EQ(numbers.GetAt(1), 11);
    numbers.SetCount(1);
    EXPECT_EQ(numbers.GetCount(), 1);
    // Shrinking to one element brings the capacity down too. The storage may move on SetCount, so
    // don't keep references to slots across it.
    EXPECT_EQ(numbers.GetVector().GetCapacity(), 1);

    CThing a(1);
    CThing b(2);
    // The elements are the pointers themselves, so GetAt returns a reference to a slot and
    // assigning to it re-points the slot. The objects a and b are not written to.
    Vector<IThing*> pointers(1);
    IVector<IThing*>& vector = pointers;
    vector.GetAt(0) = &a;
    EXPECT_EQ(pointers.GetVector()[0], &a);
    vector.GetAt(0) = &b;
    EXPECT_EQ(pointers.GetAt(0)->GetValue(), 2);
}

TEST(CollectionOwnedVectors, PointersValueVectorDereferencesAndOwnsOnlyThePointers)
{
    const int aliveBefore = CThing::s_alive;
    CThing a(1);
    CThing b(2);
    {
        TPointersValueVector<const IThing> functions(2);
        functions.GetVector()[0] = &a;
        functions.GetVector()[1] = &b;
        // The interface's element type is a reference: the slot holds a pointer and GetAt
        // dereferences it, so callers never see the pointer.
        const IConstValueVector<const IThing&>& vector = functions;
        EXPECT_EQ(&vector.GetAt(0), &a);
        EXPECT_EQ(vector.GetAt(1).GetValue(), 2);
    }
    // Both objects are still counted after the vector is gone, hence the start value plus 2. Had
    // the vector deleted what it points to, these stack objects would have been destroyed twice.
    EXPECT_EQ(CThing::s_alive, aliveBefore + 2);

    // Over text pointers: the vector follows the pointer it points to.
    const char* text = "first";
    TPointersValueVector<const char*, const char*> texts(1);
    texts.GetVector()[0] = &text;
    EXPECT_STREQ(texts.GetAt(0), "first");
    text = "second";
    EXPECT_STREQ(texts.GetAt(0), "second");
}

// Value vectors ----------------------------------------------------------------

TEST(CollectionValueVectors, CountedReferencesAreTakenAndGivenBack)
{
    // A new item carries one reference, which belongs to this test. The counts below are that one
    // plus one for each slot that holds the item.
    auto* a = new CTextItem("a");
    auto* b = new CTextItem("b");
    {
        ValueVector<IRefCountItem<const char*>&, RefCountItemPtr<const char*>> items(2);
        IValueVector<IRefCountItem<const char*>&>& vector = items;

        vector.SetAt(0, *a);
        EXPECT_EQ(a->GetRefCount(), 2);
        vector.SetAt(0, *a); // the same item again: still one reference for the slot
        EXPECT_EQ(a->GetRefCount(), 2);
        // Replacing the content of a slot gives the old reference back and takes a new one: a
        // falls from 2 to 1 while b rises from 1 to 2.
        vector.SetAt(0, *b);
        EXPECT_EQ(a->GetRefCount(), 1);
        EXPECT_EQ(b->GetRefCount(), 2);
        EXPECT_EQ(&vector.GetAt(0), b);
        EXPECT_STREQ(vector.GetAt(0).GetItem(), "b");

        vector.SetAt(1, *a);
        {
            // Copying the vector takes a reference for each of its slots. Item a has the test's
            // own, slot 1 and the copy's slot 1, which makes 3, and b reaches 3 in the same way
            // through slot 0.
            auto copy = items;
            EXPECT_EQ(a->GetRefCount(), 3);
            EXPECT_EQ(b->GetRefCount(), 3);
        }
        items.SetCount(1); // dropping slot 1 gives its reference back
        EXPECT_EQ(a->GetRefCount(), 1);
        EXPECT_EQ(b->GetRefCount(), 2);
    }
    EXPECT_EQ(b->GetRefCount(), 1);
    // Gives back the test's own references, the last ones left. Neither pointer may be used after
    // this.
    a->Release();
    b->Release();
}

TEST(CollectionValueVectors, CountedReferencesToObjects)
{
    // The item owns the CThing through OwnedPtr and hands it out as a const reference, so the
    // vector counts references to the item and never handles the object's lifetime itself.
    auto* item = new MTRefCountItem<const IThing&, OwnedPtr<IThing>>(new CThing(42));
    {
        ValueVector<IRefCountItem<const IThing&>&, RefCountItemPtr<const IThing&>> items(1);
        items.SetAt(0, *item);
        EXPECT_EQ(items.GetAt(0).GetItem().GetValue(), 42);
        item->Release(); // the vector's reference keeps the item alive
        // The one reference left is the slot's. The item goes away with the vector, so the raw
        // pointer must not be used after this scope.
        EXPECT_EQ(items.GetAt(0).GetRefCount(), 1);
    }
}

TEST(CollectionValueVectors, TextCopiesAreIndependentOfTheCaller)
{
    ValueVector<const char*, CCharString> texts(2);
    // A slot that was never set reads as an empty text, not as null, so callers can use it without
    // a check.
    EXPECT_STREQ(texts.GetAt(0), "");

    char buffer[] = "knob";
    texts.SetAt(0, buffer);
    // Changes the caller's buffer after the call. The slot must still say "knob", which it can
    // only do if it made its own copy.
    buffer[0] = 'K';
    EXPECT_STREQ(texts.GetAt(0), "knob");

    texts.SetAt(1, "x");
    // Null is accepted and clears the slot: "x" is replaced by an empty text.
    texts.SetAt(1, nullptr);
    EXPECT_STREQ(texts.GetAt(1), "");

    // The argument points into the very buffer that the slot is about to replace. The new text has
    // to be copied before the old one is released, or the copy would read freed memory.
    texts.SetAt(0, texts.GetAt(0) + 1); // a text taken from the slot itself
    EXPECT_STREQ(texts.GetAt(0), "nob");

    texts.SetCount(3);
    EXPECT_STREQ(texts.GetAt(0), "nob");
    EXPECT_STREQ(texts.GetAt(2), "");
}

// The second template argument decides how a slot stores its value. With a plain pointer or
// WrappedPtr it keeps an address only, so the vector neither copies nor owns the target, which
// must outlive it.
TEST(CollectionValueVectors, PointerKindsStoreOnlyTheAddress)
{
    const char* text = "shared";
    ValueVector<const char*, const char*> pointers(2);
    // An unset pointer slot is null, unlike a CCharString slot, which reads as an empty text.
    EXPECT_EQ(pointers.GetAt(1), nullptr);
    pointers.SetAt(0, text);
    EXPECT_EQ(pointers.GetAt(0), text);

    CThing thing(3);
    ValueVector<const IThing&, WrappedPtr<const IThing>> objects(1);
    objects.SetAt(0, thing);
    EXPECT_EQ(&objects.GetAt(0), &thing);
    thing.SetValue(4);
    EXPECT_EQ(objects.GetAt(0).GetValue(), 4);
}

TEST(CollectionValueVectors, ArithmeticSlotsStartAtZeroAndSurviveGrowth)
{
    ValueVector<double> values(2);
    EXPECT_EQ(values.GetAt(0), 0.0);
    values.SetAt(1, 2.5);
    values.SetCount(4);
    EXPECT_EQ(values.GetAt(1), 2.5);
    // Slots added by growth are zeroed like those made by the constructor, while the 2.5 stored
    // earlier is carried over.
    EXPECT_EQ(values.GetAt(3), 0.0);

    ValueVector<double> copy(values);
    copy.SetAt(1, 9.0);
    EXPECT_EQ(values.GetAt(1), 2.5);
}

// Mappers, adapters and the mux ---------------------------------------------------

TEST(CollectionBorrowedViews, MapperPresentsElementsOfSeveralSourcesInMappingOrder)
{
    TDynamicCollection<CThing, IThing, IConstVector<IThing>> sourceA;
    TDynamicCollection<CThing, IThing, IConstVector<IThing>> sourceB;
    for (int value : {10, 11, 12})
        AppendThing(sourceA, value);
    AppendThing(sourceB, 20);

    TConstVectorMapper<IThing> mapper;
    EXPECT_EQ(mapper.GetCount(), 0);
    // AddItem appends one pair of source and index. Position 0 of the mapper then leads to element
    // 2 of sourceA, which is 12, and position 1 to element 0 of sourceB, which is 20.
    mapper.AddItem(sourceA, 2);
    mapper.AddItem(sourceB, 0);
    EXPECT_EQ(ValuesOf(mapper), (std::vector<int>{12, 20}));
    EXPECT_EQ(&mapper.GetAt(0), &sourceA.GetAt(2));

    // Copying a mapper copies the mapping and not the elements: both mappers lead to the same
    // addresses. The sources have to outlive every mapper made from them.
    const TConstVectorMapper<IThing> copy(mapper);
    EXPECT_EQ(&copy.GetAt(0), &sourceA.GetAt(2));
    EXPECT_EQ(&copy.GetAt(1), &sourceB.GetAt(0));

    // An item keeps designating its index when the source changes.
    sourceA.GetVector()[2].SetValue(13);
    EXPECT_EQ(copy.GetAt(0).GetValue(), 13);
}

TEST(CollectionBorrowedViews, WritableMapperWritesThroughToTheSource)
{
    TDynamicCollection<CThing, IThing> source;
    AppendThing(source, 1);
    AppendThing(source, 2);

    TVectorMapper<IThing> mapper;
    // The mapping reverses the source on purpose. Writing to mapper position 0 must land in source
    // element 1, which a mapper that ignored the index would get wrong.
    mapper.AddItem(source, 1);
    mapper.AddItem(source, 0);
    IVector<IThing>& vector = mapper;
    vector.GetAt(0).SetValue(22);
    EXPECT_EQ(ValuesOf(source), (std::vector<int>{1, 22}));
    EXPECT_EQ(ValuesOf(mapper), (std::vector<int>{22, 1}));
}

TEST(CollectionBorrowedViews, AdapterShowsAWindowOfItsContainer)
{
    TDynamicVector<CThing> things(4);
    for (int i = 0; i < 4; ++i)
        things[i].SetValue(i);

    struct Case
    {
        int first;
        int count;
        std::vector<int> expected;
    };
    // A count of -1 means everything from `first` onwards. In the last row `first` equals the
    // container's size, which is allowed and gives an empty view.
    const Case cases[] = {
        {0, -1, {0, 1, 2, 3}},
        {1, -1, {1, 2, 3}}, // the whole rest of the container from `first`
        {1, 2, {1, 2}},
        {4, -1, {}},
    };
    for (const Case& c : cases)
    {
        TVectorAdapter<CThing, IThing> adapter(things, c.first, c.count);
        EXPECT_EQ(ValuesOf(adapter), c.expected) << "first " << c.first << ", count " << c.count;
    }

    // Leaving the count out works like passing -1, so this adapter runs from element 2 to the end
    // of the container.
    TVectorAdapter<CThing, IThing> adapter(things, 2);
    adapter.GetAt(0).SetValue(200);
    EXPECT_EQ(things[2].GetValue(), 200);

    // A -1 count follows the container's current count.
    things.SetCount(6, false);
    // The count is worked out on each call: 6 elements minus a start of 2 gives 4, where it was 2
    // before the container grew.
    EXPECT_EQ(adapter.GetCount(), 4);
}

TEST(CollectionBorrowedViews, ConstAdapterTurnsPointersIntoReferences)
{
    CThing a(1);
    CThing b(2);
    Vector<IThing*> subSystems(2);
    subSystems.GetAt(0) = &a;
    subSystems.GetAt(1) = &b;

    // The container stores IThing pointers, and the converter argument dereferences them on
    // access. The adapter can thus offer the same reference interface as one over stored objects.
    const TConstVectorAdapter<IThing, IThing, Vector<IThing*>, TPointerToRefConverter<IThing>> adapter(subSystems);
    ASSERT_EQ(adapter.GetCount(), 2);
    EXPECT_EQ(&adapter.GetAt(1), &b);

    // A standard vector works as the container too. The window starts at 1, so only the second
    // element, 6, is visible.
    const std::vector<CThing> standard{CThing(5), CThing(6)};
    const TConstVectorAdapter<CThing, IThing, std::vector<CThing>> overStd(standard, 1);
    EXPECT_EQ(ValuesOf(overStd), (std::vector<int>{6}));
}

TEST(CollectionBorrowedViews, MuxJoinsTwoVectorsAndSwaps)
{
    TDynamicCollection<CThing, IThing> first;
    TDynamicCollection<CThing, IThing> second;
    AppendThing(first, 1);
    AppendThing(first, 2);
    AppendThing(second, 3);

    // The mux keeps only the two addresses, so both vectors must outlive it. An index past the
    // first vector's count goes on in the second: index 2 minus 2 elements gives element 0 of
    // `second`.
    TConstVectorMux<IThing> mux(&first, &second);
    EXPECT_EQ(mux.GetCount(), 3);
    EXPECT_EQ(ValuesOf(mux), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(&mux.GetAt(2), &second.GetAt(0));

    // Exchanges the order of the two parts only. The vectors and their elements stay where they
    // are.
    mux.Swap();
    EXPECT_EQ(ValuesOf(mux), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(mux.GetFirst(), &second);

    // A null part counts as an empty vector, and a default-constructed mux has no parts at all,
    // hence the count of 0 below.
    mux.Set(nullptr, &first);
    EXPECT_EQ(ValuesOf(mux), (std::vector<int>{1, 2}));
    EXPECT_EQ(TConstVectorMux<IThing>().GetCount(), 0);
}

// Folders --------------------------------------------------------------------------

TEST(CollectionFolders, TreeIsReachableThroughTheInterfaceAndCopiesDeeply)
{
    Folder<int> root("Factory");
    root.AddItem(0);
    // This reference is valid only until the next AddFolder on root, which may move the
    // sub-folders. That is why "Bass" gets its items before "Lead" is added.
    Folder<int>& bass = root.AddFolder("Bass");
    bass.AddItem(1);
    bass.AddItem(2);
    root.AddFolder("Lead").AddFolder("Clean").AddItem(3); // growing the sub-folders copies "Bass" over

    const IFolder<int>& tree = root;
    EXPECT_STREQ(tree.GetName(), "Factory");
    ASSERT_EQ(tree.GetFolders().GetCount(), 2);
    const IFolder<int>& first = tree.GetFolders().GetAt(0);
    EXPECT_STREQ(first.GetName(), "Bass");
    ASSERT_EQ(first.GetItems().GetCount(), 2);
    EXPECT_EQ(first.GetItems().GetAt(1), 2);
    // Follows "Lead", then "Clean", then its only item, so nested folders and their items must
    // have survived the growth.
    EXPECT_EQ(tree.GetFolders().GetAt(1).GetFolders().GetAt(0).GetItems().GetAt(0), 3);

    // Made before the changes to root below. The copy must keep the name "Factory" and the item 1
    // while root turns to an empty name and 100.
    Folder<int> copy(root);
    root.SetName(nullptr);
    root.GetFolders().GetAt(0).GetItems().GetAt(0) = 100;
    EXPECT_STREQ(root.GetName(), "");
    EXPECT_STREQ(copy.GetName(), "Factory");
    EXPECT_EQ(copy.GetFolders().GetAt(0).GetItems().GetAt(0), 1);

    Folder<int> assigned;
    assigned = copy;
    EXPECT_STREQ(assigned.GetFolders().GetAt(1).GetFolders().GetAt(0).GetName(), "Clean");
}

// Iterators over standard containers ----------------------------------------------------

TEST(CollectionStdIterators, NewIteratorsStandAtTheEndUntilFirst)
{
    std::vector<int> values{1, 2};
    std::vector<int> empty;
    std::list<int> list{1, 2};
    std::list<int> emptyList;
    std::set<std::string> emptySet;

    TStdConstIterator<int, std::vector<int>> constIterator(values);
    TStdIterator<int, std::vector<int>> iterator(values);
    TStd2WaysIterator<int, std::vector<int>> twoWays(values);
    TStdReverseIterator<int, std::list<int>> reverse(list);
    TStdConstValueIterator<const char*, std::set<std::string>> valueIterator(emptySet);
    // The iterators share the IConstIterator interface, so a single loop can check that they start
    // at the end, leave it with First and return to it with End.
    IConstIterator<int>* iterators[] = {&constIterator, &iterator, &twoWays, &reverse};
    for (IConstIterator<int>* each : iterators)
    {
        EXPECT_TRUE(each->IsEnd());
        each->First();
        EXPECT_FALSE(each->IsEnd());
        each->End();
        EXPECT_TRUE(each->IsEnd());
    }
    EXPECT_TRUE(valueIterator.IsEnd());

    TStdConstIterator<int, std::vector<int>> overEmpty(empty);
    TStd2WaysIterator<int, std::vector<int>> twoWaysOverEmpty(empty);
    TStdReverseIterator<int, std::list<int>> reverseOverEmpty(emptyList);
    IConstIterator<int>* emptyIterators[] = {&overEmpty, &twoWaysOverEmpty, &reverseOverEmpty};
    for (IConstIterator<int>* each : emptyIterators)
    {
        each->First();
        EXPECT_TRUE(each->IsEnd());
        // Next on an empty container must do nothing. Advancing a standard iterator that is
        // already at end() is undefined behaviour, so the wrapper has to test for the end first.
        each->Next();
        EXPECT_TRUE(each->IsEnd());
    }
    valueIterator.First();
    EXPECT_TRUE(valueIterator.IsEnd());
}

TEST(CollectionStdIterators, ForwardIteratorsVisitEveryElementOnceAndStopAtTheEnd)
{
    std::list<int> list{1, 2, 3};
    TStdConstIterator<int, std::list<int>> iterator(list);
    EXPECT_EQ(Walk(iterator), (std::vector<int>{1, 2, 3}));
    iterator.Next(); // at the end: stays there
    EXPECT_TRUE(iterator.IsEnd());

    std::map<std::string, int> map{{"a", 1}, {"b", 2}};
    // CMappedConverter picks the second half of a map entry, so GetCurrent returns a writable
    // reference to the mapped value and the loop multiplies the values inside the map.
    TStdIterator<int, std::map<std::string, int>, CMappedConverter> writer(map);
    for (writer.First(); !writer.IsEnd(); writer.Next())
        writer.GetCurrent() *= 10;
    EXPECT_EQ(map["a"], 10);
    EXPECT_EQ(map["b"], 20);

    std::vector<std::unique_ptr<CThing>> owned;
    owned.push_back(std::make_unique<CThing>(7));
    owned.push_back(std::make_unique<CThing>(8));
    // CDereferenceConverter goes through the unique_ptr to the object, so callers get an IThing
    // reference and the container keeps the ownership.
    TStdConstIterator<IThing, std::vector<std::unique_ptr<CThing>>, CDereferenceConverter> things(owned);
    things.First();
    EXPECT_EQ(&things.GetCurrent(), owned[0].get());
    things.Next();
    EXPECT_EQ(things.GetCurrent().GetValue(), 8);
}

TEST(CollectionStdIterators, TwoWaysIteratorMovesBackToTheEnd)
{
    std::vector<int> values{1, 2, 3};
    TStd2WaysIterator<int, std::vector<int>> iterator(values);
    I2WaysIterator<int>& twoWays = iterator;

    // Last reaches 3 and two steps back reach 1. A third step back goes to the same end state that
    // Next leads to, as there is no separate position before the first element.
    twoWays.Last();
    EXPECT_EQ(twoWays.GetCurrent(), 3);
    twoWays.Previous();
    twoWays.Previous();
    ASSERT_FALSE(twoWays.IsEnd());
    EXPECT_EQ(twoWays.GetCurrent(), 1);
    twoWays.Previous();
    EXPECT_TRUE(twoWays.IsEnd());
    twoWays.Previous(); // at the end: stays there
    EXPECT_TRUE(twoWays.IsEnd());

    twoWays.Last();
    twoWays.GetCurrent() = 30;
    EXPECT_EQ(values[2], 30);
    twoWays.Next();
    EXPECT_TRUE(twoWays.IsEnd());

    std::vector<int> empty;
    TStd2WaysIterator<int, std::vector<int>> overEmpty(empty);
    // On an empty container Last has to leave the iterator at the end, because there is no element
    // before end() to step back to.
    overEmpty.Last();
    EXPECT_TRUE(overEmpty.IsEnd());
}

TEST(CollectionStdIterators, ReverseIteratorRunsFromTheLastElementToTheFirst)
{
    std::list<int> list{1, 2, 3};
    TStdReverseIterator<int, std::list<int>> iterator(list);
    EXPECT_EQ(Walk(static_cast<IConstIterator<int>&>(iterator)), (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(iterator.IsEnd());

    // For this iterator First means the last element of the list, so writing through it changes
    // list.back().
    iterator.First();
    iterator.GetCurrent() = 33;
    EXPECT_EQ(list.back(), 33);
}

TEST(CollectionStdIterators, ValueIteratorsHandOutKeysOrMappedTexts)
{
    std::map<CCharString, int, CCharStringLess> byName;
    // Inserted out of order on purpose. The map sorts by CCharStringLess, so "alpha" must come out
    // first, and CKeyConverter hands out the key of each entry.
    byName.emplace(CCharString("beta"), 2);
    byName.emplace(CCharString("alpha"), 1);
    TStdConstValueIterator<const char*, decltype(byName), CKeyConverter> keys(byName);
    EXPECT_EQ(WalkTexts(keys), (std::vector<std::string>{"alpha", "beta"}));

    // A single entry, because the order of an unordered_map is unspecified and a longer list
    // couldn't be compared reliably.
    std::unordered_map<int, std::string> labels{{1, "one"}};
    TStdConstValueIterator<const char*, decltype(labels), CMappedConverter> mapped(labels);
    EXPECT_EQ(WalkTexts(mapped), (std::vector<std::string>{"one"}));

    std::map<std::string, int> numbers{{"a", 5}};
    TStdConstValueIterator<int, decltype(numbers), CMappedConverter> values(numbers);
    values.First();
    EXPECT_EQ(values.GetCurrent(), 5);
}

TEST(CollectionStdIterators, ArrayAdapterWalksItsStrings)
{
    // The empty string in the middle must be reported as an element. The end is decided by the
    // given length of 3, not by the content.
    const CCharString texts[] = {CCharString("a"), CCharString(), CCharString("c")};
    TConstValueIteratorCArrayAdapter<const char*, CCharString> iterator(texts, 3);
    EXPECT_TRUE(iterator.IsEnd());
    EXPECT_EQ(WalkTexts(iterator), (std::vector<std::string>{"a", "", "c"}));
    iterator.Next();
    EXPECT_TRUE(iterator.IsEnd());

    iterator.First();
    iterator.End();
    EXPECT_TRUE(iterator.IsEnd());

    // A null array is fine with a length of 0: First must go straight to the end without reading
    // from it.
    TConstValueIteratorCArrayAdapter<const char*, CCharString> overNothing(nullptr, 0);
    overNothing.First();
    EXPECT_TRUE(overNothing.IsEnd());
}

TEST(CollectionStdIterators, MuxesWalkTheirIteratorsInTurnAndDeleteThem)
{
    int deleted = 0;
    {
        // The mux takes ownership of both iterators, so they are created with new and never
        // deleted by the test.
        TConstValueIteratorMux<const char*> mux(new CTextsIterator({"a", "b"}, &deleted),
                                                new CTextsIterator({"c"}, &deleted));
        EXPECT_TRUE(mux.IsEnd());
        EXPECT_EQ(WalkTexts(mux), (std::vector<std::string>{"a", "b", "c"}));
        mux.Next();
        EXPECT_TRUE(mux.IsEnd());
        EXPECT_EQ(WalkTexts(mux), (std::vector<std::string>{"a", "b", "c"})); // restartable

        // When the first iterator is empty, First has to move on to the second at once. Stopping
        // there would report the end and lose "z".
        TConstValueIteratorMux<const char*> emptyFirst(new CTextsIterator({}, &deleted),
                                                       new CTextsIterator({"z"}, &deleted));
        EXPECT_EQ(WalkTexts(emptyFirst), (std::vector<std::string>{"z"}));

        TConstValueIteratorMux<const char*> nothing(nullptr, nullptr);
        nothing.First();
        EXPECT_TRUE(nothing.IsEnd());

        TConstValueIteratorStdMux<const char*> chain;
        chain.Add(new CTextsIterator({"1"}, &deleted));
        // A null iterator is skipped, as is the empty one after it, so the walk passes from "1"
        // directly to "2".
        chain.Add(nullptr);
        chain.Add(new CTextsIterator({}, &deleted));
        chain.Add(new CTextsIterator({"2", "3"}, &deleted));
        EXPECT_TRUE(chain.IsEnd());
        EXPECT_EQ(WalkTexts(chain), (std::vector<std::string>{"1", "2", "3"}));

        chain.First();
        chain.Next();
        // End is called in the middle, with the chain on "2", and must put the whole chain at the
        // end and not just the current iterator.
        chain.End();
        EXPECT_TRUE(chain.IsEnd());
    }
    // Two iterators in `mux`, two in `emptyFirst` and three in `chain` make 7; the null entries
    // add nothing.
    EXPECT_EQ(deleted, 7);
}
