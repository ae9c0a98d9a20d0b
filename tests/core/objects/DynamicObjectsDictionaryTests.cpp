#include "core/objects/DynamicObjectsDictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"

namespace DictionaryTestTypes
{
class IText
{
public:
    virtual const char* Text() const = 0;
    virtual ~IText() = default;
};
} // namespace DictionaryTestTypes

ORVEL_DECLARE_TYPE_INFO(DictionaryTestTypes::IText, "IText", "{30196F3F-B5D5-4571-930A-83D3F0E32D16}");

namespace
{
using namespace Orvel::Runtime;
using DictionaryTestTypes::IText;
using Orvel::Core::IConstIterator;
using Orvel::Core::IConstValueIterator;
using Orvel::Core::IIterator;
using Orvel::Core::TArgCommand;
using Orvel::CoreUtilities::CMemMessageLog;
using Entry = IConstDynamicObjectsDictionary::Entry;

// Objects that record whether they are alive (by address, so that a dead one
// is checked without touching it); with a text they also offer IText.
class CProbe : public CDynamicObject, public IText
{
public:
    CProbe(std::set<const void*>& alive, const char* text = nullptr) : m_alive(alive), m_text(text)
    {
        m_alive.insert(this);
        if (text != nullptr)
            AddTypedInterface<IText>(this, false);
    }
    ~CProbe() override { m_alive.erase(this); }
    const char* Text() const override { return m_text; }

private:
    std::set<const void*>& m_alive;
    const char* m_text;
};

struct SEvent
{
    std::string name;
    const IDynamicObject* object;
    bool objectAlive;
};

class DynamicObjectsDictionaryTest : public testing::Test
{
protected:
    DynamicObjectsDictionaryTest()
    {
        dictionary->GetObjectAddedEvent().AddListener(&onAdded);
        dictionary->GetObjectRemovedEvent().AddListener(&onRemoved);
    }

    CProbe* Make(const char* text = nullptr) { return new CProbe(alive, text); }
    bool IsAlive(const CProbe* probe) const { return alive.count(probe) != 0; }
    // The object of an event must be alive: reaching a dead one is caught by ASan.
    bool IsAlive(const IDynamicObject* object) const { return IsAlive(dynamic_cast<const CProbe*>(object)); }

    void OnAdded(Entry& entry) { added.push_back({entry.name, entry.object, IsAlive(entry.object)}); }
    void OnRemoved(Entry& entry)
    {
        // The entry is still reachable while its removal is announced.
        EXPECT_EQ(watched->GetObject(entry.name), entry.object);
        removed.push_back({entry.name, entry.object, IsAlive(entry.object)});
    }

    std::set<const void*> alive;
    std::vector<SEvent> added;
    std::vector<SEvent> removed;
    TArgCommand<DynamicObjectsDictionaryTest, Entry&> onAdded{this, &DynamicObjectsDictionaryTest::OnAdded};
    TArgCommand<DynamicObjectsDictionaryTest, Entry&> onRemoved{this, &DynamicObjectsDictionaryTest::OnRemoved};
    std::unique_ptr<CDynamicObjectsDictionary> dictionary = std::make_unique<CDynamicObjectsDictionary>();
    CDynamicObjectsDictionary* watched = dictionary.get(); // still set while the dictionary is destroyed
};

std::vector<std::string> Names(const IConstDynamicObjectsDictionary& dictionary)
{
    std::unique_ptr<IConstValueIterator<const char*>> names(dictionary.CreateNamesIterator());
    std::vector<std::string> result;
    for (names->First(); !names->IsEnd(); names->Next())
        result.emplace_back(names->GetCurrent());
    return result;
}

TEST_F(DynamicObjectsDictionaryTest, ADuplicateNameIsRefusedWithoutEventAndTheNewOwnedObjectDeleted)
{
    CProbe* first = Make();
    CProbe* second = Make();
    EXPECT_TRUE(dictionary->AddObject("gain", first, 1));
    EXPECT_FALSE(dictionary->AddObject("gain", second, 1));
    EXPECT_FALSE(IsAlive(second));
    EXPECT_EQ(dictionary->GetObject("gain"), first);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].name, "gain");
    EXPECT_EQ(added[0].object, first);
    EXPECT_TRUE(added[0].objectAlive);

    // A refused object that is not owned stays its owner's business.
    CProbe unowned(alive);
    EXPECT_FALSE(dictionary->AddObject("gain", &unowned, 0));
    EXPECT_TRUE(IsAlive(&unowned));

    // Null names and objects are refused too; an owned one is still disposed of.
    CProbe* orphan = Make();
    EXPECT_FALSE(dictionary->AddObject(nullptr, orphan, 1));
    EXPECT_FALSE(IsAlive(orphan));
    EXPECT_FALSE(dictionary->AddObject("empty", nullptr, 1));
    EXPECT_EQ(added.size(), 1u);
    EXPECT_TRUE(removed.empty());
}

TEST_F(DynamicObjectsDictionaryTest, LookupIsExactAndCaseSensitive)
{
    CProbe* object = Make();
    dictionary->AddObject("Gain", object, 1);
    EXPECT_EQ(dictionary->GetObject("Gain"), object);
    for (const char* name : {"gain", "GAIN", "Gain ", "Gai", ""})
        EXPECT_EQ(dictionary->GetObject(name), nullptr) << name;
    EXPECT_EQ(dictionary->GetObject(nullptr), nullptr);
}

TEST_F(DynamicObjectsDictionaryTest, RemoveAnnouncesWhileAliveThenDeletesOnlyOwnedObjects)
{
    CProbe* owned = Make();
    CProbe unowned(alive);
    dictionary->AddObject("owned", owned, 1);
    dictionary->AddObject("unowned", &unowned, 2); // any flag but 1 means not owned

    dictionary->RemoveObject("owned");
    dictionary->RemoveObject("unowned");
    dictionary->RemoveObject("absent");
    dictionary->RemoveObject(nullptr);

    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0].name, "owned");
    EXPECT_TRUE(removed[0].objectAlive);
    EXPECT_EQ(removed[1].object, &unowned);
    EXPECT_FALSE(IsAlive(owned));
    EXPECT_TRUE(IsAlive(&unowned));
    EXPECT_EQ(dictionary->GetObject("owned"), nullptr);
    EXPECT_TRUE(Names(*dictionary).empty());
}

TEST_F(DynamicObjectsDictionaryTest, DetachHandsBackTheLiveObjectWithItsOwnership)
{
    CProbe* owned = Make();
    CProbe unowned(alive);
    dictionary->AddObject("owned", owned, 1);
    dictionary->AddObject("unowned", &unowned, 0);

    int ownership = -5;
    IDynamicObject* detached = dictionary->DetachObject("owned", &ownership);
    EXPECT_EQ(detached, owned);
    EXPECT_EQ(ownership, 1);
    EXPECT_TRUE(IsAlive(owned));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].object, owned);

    EXPECT_EQ(dictionary->DetachObject("unowned", &ownership), &unowned);
    EXPECT_EQ(ownership, 0);
    EXPECT_EQ(dictionary->DetachObject("owned", &ownership), nullptr);
    EXPECT_EQ(dictionary->DetachObject(nullptr, nullptr), nullptr);

    // The name is free again.
    EXPECT_TRUE(dictionary->AddObject("owned", detached, 1));
    EXPECT_EQ(added.size(), 3u);
}

TEST_F(DynamicObjectsDictionaryTest, ClearAndDestructionAnnounceEveryEntryInInsertionOrderWhileAlive)
{
    const char* names[] = {"zeta", "alpha", "mid"};
    std::vector<IDynamicObject*> objects;
    for (const char* name : names)
    {
        objects.push_back(Make());
        dictionary->AddObject(name, objects.back(), 1);
    }
    EXPECT_EQ(Names(*dictionary), (std::vector<std::string>{"zeta", "alpha", "mid"}));

    dictionary->Clear();
    ASSERT_EQ(removed.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(removed[i].name, names[i]);
        EXPECT_EQ(removed[i].object, objects[i]);
        EXPECT_TRUE(removed[i].objectAlive) << names[i];
    }
    EXPECT_TRUE(alive.empty());
    EXPECT_TRUE(Names(*dictionary).empty());

    removed.clear();
    dictionary->AddObject("last", Make(), 1);
    dictionary.reset();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].name, "last");
    EXPECT_TRUE(removed[0].objectAlive);
    EXPECT_TRUE(alive.empty());
}

TEST_F(DynamicObjectsDictionaryTest, IteratorsWalkTheEntriesInInsertionOrder)
{
    CProbe* b = Make("b");
    CProbe* a = Make("a");
    dictionary->AddObject("b", b, 1);
    dictionary->AddObject("a", a, 1);

    std::unique_ptr<IIterator<IDynamicObject>> objects(dictionary->CreateIterator());
    std::unique_ptr<IConstIterator<IDynamicObject>> constObjects(dictionary->CreateConstIterator());
    EXPECT_TRUE(objects->IsEnd()); // created at the end
    objects->First();
    constObjects->First();
    for (CProbe* expected : {b, a})
    {
        ASSERT_FALSE(objects->IsEnd());
        ASSERT_FALSE(constObjects->IsEnd());
        EXPECT_EQ(&objects->GetCurrent(), expected);
        EXPECT_EQ(&constObjects->GetCurrent(), expected);
        objects->Next();
        constObjects->Next();
    }
    EXPECT_TRUE(objects->IsEnd());
    EXPECT_TRUE(constObjects->IsEnd());

    CDynamicObjectsDictionary empty;
    std::unique_ptr<IConstValueIterator<const char*>> names(empty.CreateNamesIterator());
    names->First();
    EXPECT_TRUE(names->IsEnd());
}

TEST_F(DynamicObjectsDictionaryTest, TypedLookupLogsTheExactFailureTexts)
{
    dictionary->AddObject("title", Make("hello"), 1);
    dictionary->AddObject("gain", Make(), 1); // not a text
    CMemMessageLog log;

    IText* title = GetTypedDictionaryObject<IText>(*dictionary, "title", &log, "string");
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->Text(), "hello");
    EXPECT_EQ(log.GetCount(), 0);

    EXPECT_EQ(GetTypedDictionaryObject<IText>(*dictionary, "missing", &log, "string"), nullptr);
    EXPECT_EQ(GetTypedDictionaryObject<IText>(*dictionary, "gain", &log, "string"), nullptr);
    ASSERT_EQ(log.GetCount(), 2);
    EXPECT_EQ(log.GetLevelCount(0), 2);
    EXPECT_STREQ(log.GetText(0), "missing: Unknown identifier (object does not exist).");
    EXPECT_STREQ(log.GetText(1), "gain: Unknown string identifier (wrong object type).");

    // Without a log the failures are silent.
    EXPECT_EQ(GetTypedDictionaryObject<IText>(*dictionary, "Title", nullptr, "string"), nullptr);
    EXPECT_EQ(log.GetCount(), 2);
}

} // namespace
