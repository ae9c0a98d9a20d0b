/*
 * Checks a dictionary that stores objects by name and writes a message to an optional log when a
 * name is already taken. Objects that count their own destruction show who owns what: the last
 * argument of AddObject is 1 when the dictionary takes ownership and 0 when the caller keeps it.
 * Further tests exchange the log and follow add, detach, remove and final clearing through the
 * events they raise.
 */
#include "serialization/AppObjectsDictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"

namespace
{
using namespace Orvel::Runtime;
using Orvel::Core::TArgCommand;
using Orvel::CoreUtilities::CMemMessageLog;
using Entry = IConstDynamicObjectsDictionary::Entry;

// Counts destructions in an integer of the test, so ownership can be checked without touching a
// deleted object. That integer must outlive every instance, because the destructor writes to it.
class CCounted : public CDynamicObject
{
public:
    explicit CCounted(int& deletions) : m_deletions(deletions) {}
    ~CCounted() override { ++m_deletions; }

private:
    int& m_deletions;
};

TEST(AppObjectsDictionaryTest, ADuplicateIdentifierIsLoggedOnceAsAnErrorNamingIt)
{
    int deletions = 0;
    CMemMessageLog log;
    CAppObjectsDictionary dictionary(&log);
    auto* first = new CCounted(deletions);

    EXPECT_TRUE(dictionary.AddObject("a", first, 1));
    EXPECT_EQ(log.GetCount(), 0);
    // Ownership passes even when the call fails: the dictionary deletes the refused object, so the
    // caller must not use or delete it afterwards.
    EXPECT_FALSE(dictionary.AddObject("a", new CCounted(deletions), 1));

    ASSERT_EQ(log.GetCount(), 1);
    // Level 0 is the error level.
    EXPECT_EQ(log.GetLevel(0), 0);
    EXPECT_STREQ(log.GetText(0), "'a' : this object identifier already exists, use another identifier.");
    EXPECT_EQ(dictionary.GetObject("a"), first);
    EXPECT_EQ(deletions, 1); // the refused object, owned, is gone

    // A name that is free but refused for another reason is not a duplicate.
    EXPECT_FALSE(dictionary.AddObject("b", nullptr, 0));
    // The count is still 1 from the duplicate, so refusing the null object added no message.
    EXPECT_EQ(log.GetCount(), 1);
}

// Both objects live on the stack and are added with ownership 0, so a delete by the dictionary
// would be an error here.
TEST(AppObjectsDictionaryTest, WithoutLogADuplicateIsRefusedSilently)
{
    int deletions = 0;
    // Never handed to the dictionary. It stays empty, which shows that messages do not reach a log
    // merely because one exists.
    CMemMessageLog notInstalled;
    CAppObjectsDictionary dictionary;
    CCounted kept(deletions);
    CCounted refused(deletions);

    EXPECT_EQ(dictionary.GetMessageLog(), nullptr);
    EXPECT_TRUE(dictionary.AddObject("a", &kept, 0));
    EXPECT_FALSE(dictionary.AddObject("a", &refused, 0));
    EXPECT_EQ(dictionary.GetObject("a"), &kept);
    EXPECT_EQ(deletions, 0); // neither was owned
    EXPECT_EQ(notInstalled.GetCount(), 0);
}

TEST(AppObjectsDictionaryTest, SetMessageLogReturnsTheLogInstalledBefore)
{
    CMemMessageLog first;
    CMemMessageLog second;
    CAppObjectsDictionary dictionary(&first);
    EXPECT_EQ(dictionary.SetMessageLog(&second), &first);
    EXPECT_EQ(dictionary.GetMessageLog(), &second);
    EXPECT_EQ(dictionary.SetMessageLog(nullptr), &second);
    // After null was installed there is no previous log, so null comes back.
    EXPECT_EQ(dictionary.SetMessageLog(&first), nullptr);
}

// Notes events as "+name" and "-name" in one list, so the order between additions and removals can
// be compared too. The names are copied into strings and do not depend on the entry after the
// event.
struct SRecorder
{
    std::vector<std::string> seen;
    void OnAdded(Entry& entry) { seen.push_back(std::string("+") + entry.name); }
    void OnRemoved(Entry& entry) { seen.push_back(std::string("-") + entry.name); }
};

TEST(AppObjectsDictionaryTest, PassesEveryOtherOperationToTheWrappedDictionary)
{
    int deletions = 0;
    SRecorder recorder;
    TArgCommand<SRecorder, Entry&> onAdded(&recorder, &SRecorder::OnAdded);
    TArgCommand<SRecorder, Entry&> onRemoved(&recorder, &SRecorder::OnRemoved);
    // Held by pointer so that the test can destroy it while the recorder and both listeners are
    // still alive to receive the last removal.
    auto dictionary = std::make_unique<CAppObjectsDictionary>();
    IAppObjectsDictionary& face = *dictionary;
    face.GetObjectAddedEvent().AddListener(&onAdded);
    face.GetObjectRemovedEvent().AddListener(&onRemoved);

    face.AddObject("x", new CCounted(deletions), 1);
    face.AddObject("y", new CCounted(deletions), 1);
    face.AddObject("z", new CCounted(deletions), 1);

    std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> names(face.CreateNamesIterator());
    std::string order;
    for (names->First(); !names->IsEnd(); names->Next())
        order += names->GetCurrent();
    EXPECT_EQ(order, "xyz");

    int ownership = 0;
    // Detaching hands the object over together with its ownership flag. It raises the removed
    // event but deletes nothing, so "y" lives on in this pointer and is not in the counts below.
    std::unique_ptr<IDynamicObject> detached(dictionary->DetachObject("y", &ownership));
    EXPECT_EQ(ownership, 1);
    face.RemoveObject("x");
    EXPECT_EQ(deletions, 1);
    dictionary.reset(); // clears "z"
    EXPECT_EQ(deletions, 2);
    // "-z" comes from the destructor, so clearing on destruction raises the removed event as well.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"+x", "+y", "+z", "-y", "-x", "-z"}));
}

} // namespace
