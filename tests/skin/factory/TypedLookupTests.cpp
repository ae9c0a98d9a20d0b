/*
 * Checks the helpers through which the factory code finds typed objects, hands over ownership and
 * binds element handlers. The lookup takes an id from the model's dictionary, asks the object for
 * an interface and, if told to, logs why it failed. Adoption and list clearing are judged by a
 * counter that CTracked raises in its destructor. The handler tests bind member functions of
 * CHandlers to a real parser and compare the recorded order of events.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "skin/SkinParser.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"
#include "tests/skin/SkinTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::DataModel::Objects;
using Orvel::Skin::Testing::Messages;

// An object that tells when it is deleted.
class CTracked : public virtual Core::ICommand
{
public:
    // The counter is held by reference, so it must outlive the object; the tests declare it before
    // whatever owns the CTracked objects.
    explicit CTracked(int& deletions) : m_deletions(deletions) {}
    ~CTracked() override { ++m_deletions; }
    void Execute() override {}

private:
    int& m_deletions;
};

TEST(TypedLookup, FindsEachKindAndReportsMissingOrWrongObjectsOnceWhenAsked)
{
    // The objects outlive the model, which detaches from them on destruction.
    CCaptureParam gain;
    CCaptureString name;
    CAction go;
    CSkinCollection voices("voices");
    Core::CEventProvider tick;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    ASSERT_TRUE(model.AddObject("gain", &gain, nullptr, 0));
    ASSERT_TRUE(model.AddObject("name", &name, nullptr, 0));
    ASSERT_TRUE(model.AddObject("go", &go, nullptr, 0));
    ASSERT_TRUE(model.AddObject("voices", static_cast<ICollection*>(&voices), nullptr, 0));
    ASSERT_TRUE(model.AddObject("tick", &tick, nullptr, 0));
    // Whatever the setup may have logged is dropped. The loop clears the log again so that each
    // case sees just its own messages.
    log.Clear();
    const Runtime::IConstAppObjectsDictionary& objects = *model.GetObjects();

    struct SCase
    {
        const char* label;
        std::function<const void*(const char*, bool)> lookup;
        const char* id;
        bool report;
        const void* expected;
        const char* message; // null: nothing logged
    };
    // The pointer argument carries nothing but the type T and is not read, which is why the cases
    // pass a null of the wanted interface. Returning const void* lets lookups of different
    // interfaces share one table.
    const auto as = [&objects]<class T>(T*)
    {
        return [&objects](const char* id, bool report) -> const void*
        { return GetTypedObject<T>(objects, id, report); };
    };
    // The expected address is cast to the same interface as the lookup uses before it becomes a
    // void pointer. An object with several bases can have a different address for each, so a plain
    // &gain might not compare equal. The failing cases separate an object of another kind (gain as
    // a string) from an id that does not exist (gian).
    const SCase cases[] = {
        {"parameter", as((ICaptureParam*)nullptr), "gain", true, static_cast<ICaptureParam*>(&gain), nullptr},
        {"read only parameter", as((IConstCaptureParam*)nullptr), "gain", true,
         static_cast<IConstCaptureParam*>(&gain), nullptr},
        {"string", as((ICaptureString*)nullptr), "name", true, static_cast<ICaptureString*>(&name), nullptr},
        {"action", as((IConstAction*)nullptr), "go", true, static_cast<IConstAction*>(&go), nullptr},
        {"collection", as((IConstCollection*)nullptr), "voices", true,
         static_cast<IConstCollection*>(&voices), nullptr},
        {"event", as((Core::IEventProvider*)nullptr), "tick", true, static_cast<Core::IEventProvider*>(&tick),
         nullptr},
        {"wrong kind", as((ICaptureString*)nullptr), "gain", true, nullptr,
         "0:gain: Unknown string identifier (wrong object type)."},
        {"wrong read only kind", as((IConstCaptureCurve*)nullptr), "name", true, nullptr,
         "0:name: Unknown read only curve identifier (wrong object type)."},
        {"action on a parameter", as((IConstAction*)nullptr), "gain", true, nullptr,
         "0:gain: Unknown action identifier (wrong object type)."},
        {"misspelt", as((ICaptureParam*)nullptr), "gian", true, nullptr,
         "0:gian: Unknown identifier (object does not exist)."},
        {"misspelt object", as((Runtime::IDynamicObject*)nullptr), "gian", true, nullptr,
         "0:gian: Unknown identifier (object does not exist)."},
        {"not reported", as((ICaptureParam*)nullptr), "gian", false, nullptr, nullptr},
        {"wrong kind not reported", as((IConstCollection*)nullptr), "gain", false, nullptr, nullptr},
    };
    for (const SCase& test : cases)
    {
        log.Clear();
        EXPECT_EQ(test.lookup(test.id, test.report), test.expected) << test.label;
        const std::vector<std::string> lines = Messages(log);
        if (test.message == nullptr)
            EXPECT_TRUE(lines.empty()) << test.label << ": " << (lines.empty() ? "" : lines[0]);
        else
            EXPECT_EQ(lines, std::vector<std::string>{test.message}) << test.label;
    }

    // Any kind of object is an "object", also one that offers no capture face.
    Runtime::IDynamicObject* object = GetTypedObject<Runtime::IDynamicObject>(objects, "tick", true);
    ASSERT_NE(object, nullptr);
    // Going back from the general object to its own interface must lead to the very event provider
    // that was added.
    EXPECT_EQ(Runtime::GetInterfaceAs<Core::IEventProvider>(object), &tick);
}

TEST(TypedLookup, WithoutLogFailuresAreSilentNulls)
{
    CCaptureParam gain;
    // The model has no log, so asking for a report must not fail for want of one. The three
    // lookups cover a wrong kind, an unknown id and a null id.
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddObject("gain", &gain, nullptr, 0));
    EXPECT_EQ(GetTypedObject<ICaptureString>(*model.GetObjects(), "gain", true), nullptr);
    EXPECT_EQ(GetTypedObject<ICaptureParam>(*model.GetObjects(), "none", true), nullptr);
    EXPECT_EQ(GetTypedObject<ICaptureParam>(*model.GetObjects(), nullptr, true), nullptr);
}

TEST(TypedLookup, AdoptedObjectsLiveAsLongAsTheModel)
{
    int deletions = 0;
    {
        CSkinModel model(nullptr, nullptr, nullptr, nullptr);
        // The type is given explicitly because the model holds the object as an ICommand, while
        // the argument is a CTracked pointer.
        AdoptOwned<Core::ICommand>(model, new CTracked(deletions));
        AdoptOwned<Core::ICommand>(model, new CTracked(deletions));
        // Null is accepted and adds nothing, so the final count is 2 for three calls.
        AdoptOwned<Core::ICommand>(model, nullptr);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 2);
}

TEST(TypedLookup, ClearingAnOwnedCommandListDeletesEveryCommandOnce)
{
    int deletions = 0;
    // The list has four entries, one of them null, so three deletions are expected.
    std::list<Core::ICommand*> commands{new CTracked(deletions), nullptr, new CTracked(deletions),
                                        new CTracked(deletions)};
    ClearOwnedCommandList(commands);
    EXPECT_EQ(deletions, 3);
    EXPECT_TRUE(commands.empty());
    // The list was emptied along with the deletions, so a second call finds no stale pointers and
    // the count stays at 3.
    ClearOwnedCommandList(commands);
    EXPECT_EQ(deletions, 3);
}

// A handler object in the way the model factory binds its members.
class CHandlers
{
public:
    // Records the id, or a dash without one, before it returns. An element without an id is thus
    // seen in events although its handler reports failure.
    bool Begin(const Core::IConstNamedAttributes& attributes)
    {
        const char* value = attributes.GetValue("id");
        events.push_back(std::string("begin ") + (value != nullptr ? value : "-"));
        return value != nullptr;
    }
    bool End()
    {
        events.emplace_back("end");
        return true;
    }
    // Bound first to ITEM and then replaced; its entry in events would show that the earlier
    // binding was still in use.
    bool Other(const Core::IConstNamedAttributes&)
    {
        events.emplace_back("other");
        return true;
    }

    std::vector<std::string> events;
};

TEST(TypedLookup, BoundHandlersRunInDocumentOrderAndALaterBindingReplacesAnEarlierOne)
{
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    parser.SetRootElementName("SKIN");
    CHandlers handlers;
    EXPECT_TRUE(BindBeginHandler(parser, "SKIN", handlers, &CHandlers::Other));
    EXPECT_TRUE(BindBeginHandler(parser, "ITEM", handlers, &CHandlers::Other));
    // This is the second begin handler for ITEM. From here on Begin runs for it instead of Other,
    // not in addition.
    EXPECT_TRUE(BindBeginHandler(parser, "ITEM", handlers, &CHandlers::Begin));
    EXPECT_TRUE(BindEndHandler(parser, "ITEM", handlers, &CHandlers::End));
    // A null element name is refused, and the bindings made above stay as they are.
    EXPECT_FALSE(BindBeginHandler(parser, nullptr, handlers, &CHandlers::Begin));
    EXPECT_FALSE(BindEndHandler(parser, nullptr, handlers, &CHandlers::End));

    EXPECT_TRUE(parser.ParseText("<SKIN><ITEM id='a'/><ITEM id='b'></ITEM></SKIN>"));
    // The single other comes from SKIN, the rest from the two items. The end handler runs for the
    // short form as well as for an explicit closing tag.
    EXPECT_EQ(handlers.events, (std::vector<std::string>{"other", "begin a", "end", "begin b", "end"}));

    // A begin handler's false is the element's failure, and so the parse's.
    handlers.events.clear();
    EXPECT_FALSE(parser.ParseText("<SKIN><ITEM/></SKIN>"));
    // Entry 0 is the root's other, so the failing ITEM is entry 1. Using at makes a missing entry
    // throw instead of reading past the end.
    EXPECT_EQ(handlers.events.at(1), "begin -");
}

} // namespace
