// COLLECTION and FOREACH of a model section, built with the real element
// handlers and the real item factory.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/MessageLog.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/persistence/MetadataItems.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"
#include "tests/skin/SkinTestSupport.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using CoreUtilities::CMemMessageLog;
using Lines = std::vector<std::string>;
namespace Obj = DataModel::Objects;

// A model section read from text, with the log, parser, model and factory that it needs. Members
// are built in the order of their declaration, and the factory is handed the log, the parser and
// the model, so it has to stay below them.
struct CCollectionModel
{
    // The factory gets the parser in its own initializer, and the parser gets the factory here,
    // once both exist.
    CCollectionModel() { parser.factory = &factory; }
    bool Load(const std::string& body)
    {
        // The factory reads from a path, so the body goes into a file in the scratch folder. The
        // root element is added here, and callers pass just its content.
        path = folder.Write("model.xml", "<MODEL id='m'>\n" + body + "</MODEL>");
        return factory.Parse(path.c_str(), true);
    }
    Lines Problems() const { return ProblemLines(log); }
    // Callers have to check for null, which is the answer when the model has no such object.
    template <class T>
    T* Get(const char* id)
    {
        return GetTypedObject<T>(*model.GetObjects(), id, false);
    }
    bool Has(const std::string& id) const { return model.GetObjects()->GetObject(id.c_str()) != nullptr; }

    CMemMessageLog log;
    CModelSectionParser parser{&log};
    CSkinModel model{nullptr, nullptr, nullptr, &log};
    CSkinModelFactory factory{&log, parser, model, nullptr};
    Skin::Testing::CScratchFolder folder;
    std::string path;
};

// The command holds the address of this very object, so a counter has to stay where it was made: a
// copied command would go on counting into the first one.
struct CChangeCounter
{
    void OnChange() { ++count; }
    int count = 0;
    Core::TCommand<CChangeCounter> command{this, &CChangeCounter::OnChange};
};

// The items' own parameter, made because it is persistent.
const char* const kItemContent = "<PARAM id='$item_id$.gain' max='10' persistent='true'/>";

TEST(CollectionElements, InitialCountIsClampedIntoTheRange)
{
    struct SCase
    {
        const char* attributes;
        int count;
    };
    // The minimum is applied first and the maximum after it, so the maximum wins if the two
    // contradict each other: 1 is raised to 4 and then cut to 2. The second case shows that a
    // negative count ends at 0, and the last one that a count without limits is taken as it is.
    const SCase cases[] = {
        {"count='5' max_count='3'", 3},
        {"count='-2' min_count='0'", 0},
        {"count='1' min_count='4' max_count='2'", 2},
        {"count='2'", 2},
    };
    for (const SCase& c : cases)
    {
        CCollectionModel loaded;
        ASSERT_TRUE(loaded.Load(std::string("<COLLECTION id='v' ") + c.attributes + ">" + kItemContent +
                                "</COLLECTION>"))
            << c.attributes << "\n"
            << ::testing::PrintToString(loaded.Problems());
        auto* collection = loaded.Get<IConstCollection>("v");
        ASSERT_NE(collection, nullptr) << c.attributes;
        EXPECT_EQ(collection->GetCount(), c.count) << c.attributes;
        // The loop goes one step past the last item, so it also proves that no item too many was
        // made. With a count of 0 it still checks that 'v[0]' is absent.
        for (int index = 0; index <= c.count; ++index)
        {
            const std::string id = "v[" + std::to_string(index) + "].gain";
            EXPECT_EQ(loaded.Has(id), index < c.count) << c.attributes << " " << id;
        }
        // The prototype is built under an identifier with empty brackets and must be taken out of
        // the model again.
        EXPECT_FALSE(loaded.Has("v[].gain")) << "the prototype is gone";
    }
}

// The handler lowers the count it reads and says so. Building 65536 items would
// make a slow test, so a FOREACH with an unknown source fails the build before
// the count setters run: the lowered count shows in the count parameter's default.
TEST(CollectionElements, AHugeInitialCountIsLoweredToTheLargestItemCount)
{
    struct SCase
    {
        const char* attributes;
        const char* message; // null: none
    };
    // A max_count of 80000 does not lift the limit, so 70000 is lowered all the same. Exactly
    // 65536 is still allowed and has to pass without a message.
    const SCase cases[] = {
        {"count='2147483647'", "1:Collection 'v': count 2147483647 lowered to 65536, the largest item count."},
        {"count='70000' max_count='80000'", "1:Collection 'v': count 70000 lowered to 65536, the largest item count."},
        {"count='65536'", nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CCollectionModel loaded;
        EXPECT_FALSE(loaded.Load(std::string("<COLLECTION id='v' exposed='true' ") + c.attributes + ">" +
                                 kItemContent + "</COLLECTION><FOREACH collection_id='nope'/>"));
        const Lines problems = loaded.Problems();
        const std::string lowered = "lowered to 65536";
        // The failing FOREACH writes to the same log, so the message is searched for instead of
        // comparing the whole list.
        const auto message = std::find_if(problems.begin(), problems.end(), [&](const std::string& line)
                                          { return line.find(lowered) != std::string::npos; });
        if (c.message != nullptr)
            EXPECT_TRUE(message != problems.end() && *message == c.message) << ::testing::PrintToString(problems);
        else
            EXPECT_EQ(message, problems.end()) << ::testing::PrintToString(problems);
        auto* count = loaded.Get<Obj::IConstCaptureParam>("v.count");
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->GetInfo().GetDefault(), kMaxSkinCollectionCount);
        EXPECT_FALSE(loaded.Has("v[0].gain")) << "no count is set after a failed build";
    }
}

TEST(CollectionElements, WritingTheCountAddsAndRemovesItems)
{
    CCollectionModel loaded;
    // The count.* attributes describe the count parameter and don't set the start count. The
    // default of 7 lies above max_count 4 and is still reported unchanged, while the collection
    // starts with 1 item.
    ASSERT_TRUE(loaded.Load(std::string("<COLLECTION id='v' count='1' max_count='4' exposed='true' "
                                        "count.default='7' count.name='Voices'>") +
                            kItemContent + "</COLLECTION>"))
        << ::testing::PrintToString(loaded.Problems());
    auto* count = loaded.Get<Obj::ICaptureParam>("v.count");
    ASSERT_NE(count, nullptr);
    const Obj::IConstParamInfo& info = count->GetInfo();
    EXPECT_EQ(std::string(info.GetName()), "Voices");
    EXPECT_EQ(info.GetMax(), 4.0);
    EXPECT_EQ(info.GetDefault(), 7.0) << "the description's default, not the start count";
    EXPECT_EQ(info.GetType(), 1);
    // Parameters such as 'v[2].gain' exist only while the count covers their item, so the place of
    // the count among the persistent objects matters.
    EXPECT_TRUE(DataModel::HasPersistencePriority(loaded.model.GetObjects()->GetObject("v.count")));
    EXPECT_EQ(count->GetValue(), 1.0);

    CChangeCounter changes;
    count->GetValueChangedEvent().AddListener(&changes.command);
    auto* collection = loaded.Get<IConstCollection>("v");
    ASSERT_NE(collection, nullptr);

    // Writing the parameter drives the collection: from 1 to 3 adds items 1 and 2 and leaves item
    // 0 alone.
    count->SetValue(3.0);
    EXPECT_EQ(collection->GetCount(), 3);
    for (const char* id : {"v[0].gain", "v[1].gain", "v[2].gain"})
        EXPECT_TRUE(loaded.Has(id)) << id;
    ASSERT_NE(collection->GetItem(2), nullptr);
    // An item knows its objects by the name without its own prefix: 'gain' in item 2 is the same
    // object as 'v[2].gain' in the model.
    EXPECT_EQ(collection->GetItem(2)->GetObject("gain"), loaded.model.GetObjects()->GetObject("v[2].gain"));

    // At least one notification is asked for, as the number of changes on the way is left open.
    EXPECT_GE(changes.count, 1) << "the count parameter follows the collection";
    count->SetValue(9.0);
    EXPECT_EQ(count->GetValue(), 4.0) << "clamped by the collection";

    // The write of 9 was cut to 4 and so made 'v[3]' too. Going back to 1 removes items 3, 2 and
    // 1, and item 0 keeps its parameter.
    count->SetValue(1.0);
    EXPECT_EQ(collection->GetCount(), 1);
    EXPECT_TRUE(loaded.Has("v[0].gain"));
    for (const char* id : {"v[1].gain", "v[2].gain", "v[3].gain"})
        EXPECT_FALSE(loaded.Has(id)) << id;
    EXPECT_EQ(loaded.Problems(), Lines{});
    // The counter is declared after the model and destroyed before it, so its command must be off
    // the parameter's event by then.
    Core::ICommand* listener = &changes.command;
    count->GetValueChangedEvent().RemoveListener(listener, false);
}

TEST(CollectionElements, PreParseReplaysTheContentWithPlaceholderItems)
{
    struct SCase
    {
        const char* attributes;
        Lines echoes;
        Lines problems;
    };
    const char* const once = "TEST_ECHO id=v[] i=0";
    // The content is replayed once with a placeholder item. With preprocess_all, indices 0 to
    // max_count - 1 follow: for a maximum of 4 that makes 1 + 4 = 5 echoes, and the identifier
    // stays 'v[]' in each. 'True' with a capital letter does not switch this on. Without max_count
    // there is no end to count to, so a warning is logged and the load still succeeds.
    const SCase cases[] = {
        {"max_count='4'", {once}, {}},
        {"max_count='4' preprocess_all='true'",
         {once, once, "TEST_ECHO id=v[] i=1", "TEST_ECHO id=v[] i=2", "TEST_ECHO id=v[] i=3"},
         {}},
        {"preprocess_all='True' max_count='2'", {once}, {}},
        {"preprocess_all='true'",
         {once},
         {"1:COLLECTION: static requires valid finite max_count value. directive ignored"}},
    };
    for (const SCase& c : cases)
    {
        CCollectionModel loaded;
        ASSERT_TRUE(loaded.Load(std::string("<COLLECTION id='v' ") + c.attributes +
                                "><TEST_ECHO id='$item_id$' i='$item_index$'/></COLLECTION>"))
            << c.attributes;
        EXPECT_EQ(loaded.parser.echoes, c.echoes) << c.attributes;
        EXPECT_EQ(loaded.Problems(), c.problems) << c.attributes;
    }
}

// The fuzzed document "<MODEL><COLLECTION id='a'>" ends inside the collection
// in the pre-parse pass: nothing it kept carries over into the next section
// that the same parser and factory read.
TEST(CollectionElements, ASectionCutShortInsideACollectionLeavesNothingForTheNext)
{
    for (const char* element : {"COLLECTION", "FOREACH"})
    {
        SCOPED_TRACE(element);
        CCollectionModel loaded;
        // Both identifiers are given, so neither element is turned down for a missing attribute
        // and the input really ends while content is being recorded.
        const std::string cut =
            loaded.folder.Write("cut.xml", std::string("<MODEL><") + element + " id='a' collection_id='c'>");
        EXPECT_FALSE(loaded.factory.Parse(cut.c_str(), true));
        EXPECT_TRUE(loaded.parser.echoes.empty());

        ASSERT_TRUE(loaded.Load("<TEST_ECHO i='1'/>"));
        // If the recording had gone on, the echo would have been stored as content instead of
        // being run. Two lines show one run in the pre-parse and one in the parse.
        EXPECT_EQ(loaded.parser.echoes, (Lines{"TEST_ECHO i=1", "TEST_ECHO i=1"})) << "run in both passes";
    }
}

TEST(CollectionElements, PreParseReplaysStopAtTheElementBudget)
{
    CCollectionModel loaded;
    // Without a budget, preprocess_all would replay the content two billion times. The limit
    // counts the elements that the skin expands to, so the test ends after at most 100 echoes.
    loaded.parser.SetElementBudget(100);
    EXPECT_FALSE(loaded.Load("<COLLECTION id='v' max_count='2000000000' preprocess_all='true'>"
                             "<TEST_ECHO i='$item_index$'/></COLLECTION>"));
    EXPECT_LE(loaded.parser.echoes.size(), 100U);
    // Further lines may follow in the log, so just the first one is compared.
    const Lines problems = loaded.Problems();
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(
        problems[0],
        "0:COLLECTION: the skin expands to more than 100 elements; its further templates and repeats are "
        "not replayed");
}

TEST(CollectionElements, ItemNameRenamesTheItemDefines)
{
    CCollectionModel loaded;
    // The item name replaces 'item' in both placeholders, which become $voice_id$ and
    // $voice_index$.
    ASSERT_TRUE(loaded.Load("<COLLECTION id='v' item_name='voice' count='2'>"
                            "<TEST_ECHO id='$voice_id$' i='$voice_index$'/>"
                            "<PARAM id='$voice_id$.pan' persistent='true' default='$voice_index$'/>"
                            "</COLLECTION>"));
    // The collection has 2 items, but the list holds a single echo: it comes from the replay in
    // the pre-parse, and building the items adds none.
    EXPECT_EQ(loaded.parser.echoes, Lines{"TEST_ECHO id=v[] i=0"});
    auto* second = loaded.Get<Obj::IConstCaptureParam>("v[1].pan");
    ASSERT_NE(second, nullptr);
    // The index is put into the attributes of each item separately, so the item at index 1 gets a
    // default of 1.
    EXPECT_EQ(second->GetInfo().GetDefault(), 1.0);
}

TEST(CollectionElements, ElementErrors)
{
    struct SCase
    {
        const char* body;
        Lines problems;
    };
    // A missing identifier and an empty one are treated alike. FOREACH can do without an id of its
    // own, as a later test shows, but not without its sources.
    const SCase cases[] = {
        {"<COLLECTION count='2'><PARAM id='x' persistent='true'/></COLLECTION>",
         {"0:Cannot create collection, id field is empty."}},
        {"<COLLECTION id=''/>", {"0:Cannot create collection, id field is empty."}},
        {"<FOREACH id='f'><PARAM id='x' persistent='true'/></FOREACH>",
         {"0:Cannot create \"foreach\" collection, collection_id field is empty."}},
    };
    for (const SCase& c : cases)
    {
        CCollectionModel loaded;
        EXPECT_FALSE(loaded.Load(c.body)) << c.body;
        Lines expected = c.problems;
        expected.push_back("0:Fatal error: model parsing failed");
        EXPECT_EQ(loaded.Problems(), expected) << c.body;
        EXPECT_FALSE(loaded.Has("x")) << "the content is recorded, not parsed: " << c.body;
    }
}

TEST(ForEachElements, PreParseDefinesOneItemPerSource)
{
    CCollectionModel loaded;
    // Each source adds a placeholder that starts with its own identifier, so the content can name
    // the matching items of 'a' and 'b' beside its own item.
    ASSERT_TRUE(loaded.Load("<COLLECTION id='a'/><COLLECTION id='b'/>"
                            "<FOREACH id='f' collection_id='a;b'>"
                            "<TEST_ECHO id='$item_id$' a='$a_item_id$' b='$b_item_id$'/></FOREACH>"))
        << ::testing::PrintToString(loaded.Problems());
    EXPECT_EQ(loaded.parser.echoes, Lines{"TEST_ECHO id=f[] a=a[] b=b[]"});
}

TEST(ForEachElements, ItemsFollowTheSmallestSource)
{
    CCollectionModel loaded;
    // With 2 items in 'a' and 3 in 'b', 'f' gets min(2, 3) = 2 items, because each of its items
    // needs a partner in both sources.
    ASSERT_TRUE(loaded.Load(std::string("<COLLECTION id='a' count='2' exposed='true'>") + kItemContent +
                            "</COLLECTION><COLLECTION id='b' count='3'>" + kItemContent +
                            "</COLLECTION>"
                            "<FOREACH id='f' collection_id='a;b' exposed='true'>"
                            "<PARAM id='$item_id$.mix' max='10' persistent='true' default='$item_index$'/>"
                            "<PARAM_LINK from='$a_item_id$.gain' to='$item_id$.mix'/>"
                            "</FOREACH>"))
        << ::testing::PrintToString(loaded.Problems());
    auto* forEach = loaded.Get<IConstCollection>("f");
    auto* count = loaded.Get<Obj::IConstCaptureParam>("f.count");
    auto* sourceCount = loaded.Get<Obj::ICaptureParam>("a.count");
    ASSERT_NE(forEach, nullptr);
    ASSERT_NE(count, nullptr);
    ASSERT_NE(sourceCount, nullptr);
    EXPECT_EQ(forEach->GetCount(), 2);
    EXPECT_EQ(count->GetValue(), 2.0);
    EXPECT_TRUE(loaded.Has("f[1].mix"));
    EXPECT_FALSE(loaded.Has("f[2].mix"));

    // The item's link reads its own source item.
    auto* gain = loaded.Get<Obj::ICaptureParam>("a[1].gain");
    auto* mix = loaded.Get<Obj::IConstCaptureParam>("f[1].mix");
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(mix, nullptr);
    // The default of 'f[1].mix' is its index, 1, so a value of 6 can reach it only through the
    // link from 'a[1].gain'.
    gain->SetValue(6.0);
    EXPECT_EQ(mix->GetValue(), 6.0);

    // Now min(1, 3) = 1, so 'f' drops its second item by itself, without a write to its own count.
    sourceCount->SetValue(1.0);
    EXPECT_EQ(forEach->GetCount(), 1);
    EXPECT_EQ(count->GetValue(), 1.0);
    EXPECT_FALSE(loaded.Has("f[1].mix"));
    EXPECT_EQ(loaded.Problems(), Lines{});
}

TEST(ForEachElements, AMissingSourceFailsThePreLinkAndSkipsTheCounts)
{
    CCollectionModel loaded;
    // 'a' is sound and asks for 2 items, but the counts are set after the links of the whole
    // section. One unknown source therefore keeps 'a' empty as well.
    EXPECT_FALSE(loaded.Load(std::string("<COLLECTION id='a' count='2'>") + kItemContent +
                             "</COLLECTION><FOREACH collection_id='a;nope'>" + kItemContent + "</FOREACH>"));
    const Lines problems = loaded.Problems();
    // Other lines may stand in the log too, so the expected one is searched for.
    EXPECT_NE(
        std::find(problems.begin(), problems.end(), "0:nope: Unknown identifier (object does not exist)."),
        problems.end())
        << ::testing::PrintToString(problems);
    auto* source = loaded.Get<IConstCollection>("a");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetCount(), 0) << "no count is set after a failed pre-link";
    EXPECT_FALSE(loaded.Has("a[0].gain"));
}

TEST(CollectionElements, AnItemsErrorsReachTheModelLogAndFailTheBuild)
{
    CCollectionModel loaded;
    // The inner collection has no identifier. The fault shows when the prototype of 'v' is built,
    // which is why the message carries the prefix 'v[]'.
    EXPECT_FALSE(loaded.Load("<COLLECTION id='v' count='1'><COLLECTION/></COLLECTION>"));
    const Lines problems = loaded.Problems();
    EXPECT_NE(
        std::find(problems.begin(), problems.end(), "0:v[]: Cannot create collection, id field is empty."),
        problems.end())
        << ::testing::PrintToString(problems);
    // The collection object itself is made before its prototype fails, so it can be looked up but
    // has no items.
    auto* collection = loaded.Get<IConstCollection>("v");
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->GetCount(), 0) << "a failed prototype fails the build before the counts";
}

TEST(CollectionElements, AnItemAnswersItsObjectsUntilItIsDisconnected)
{
    CCollectionModel loaded;
    ASSERT_TRUE(loaded.Load(std::string("<COLLECTION id='voices' count='4'>") + kItemContent + "</COLLECTION>"))
        << ::testing::PrintToString(loaded.Problems());
    auto* collection = loaded.Get<IConstCollection>("voices");
    ASSERT_NE(collection, nullptr);
    // Indices start at 0, so 3 is the last of the 4 items.
    ICollectionItem* item = collection->GetItem(3);
    ASSERT_NE(item, nullptr);
    Runtime::IDynamicObject* gain = loaded.model.GetObjects()->GetObject("voices[3].gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(item->GetObject("gain"), gain);
    // A name that the item doesn't have gives null, not an error.
    EXPECT_EQ(item->GetObject("pan"), nullptr);

    // Takes the item's objects out of the model. The gain pointer from above is not used after
    // this, since its object may be gone; the checks ask by identifier instead.
    item->Disconnect();
    EXPECT_FALSE(loaded.Has("voices[3].gain"));
    EXPECT_TRUE(loaded.Has("voices[2].gain")) << "the other items keep theirs";
    item->Disconnect(); // a second time changes nothing
    EXPECT_TRUE(loaded.Has("voices[2].gain"));
}

TEST(CollectionElements, SkinVariablesAreReplacedWhenRecordedItemParametersPerItem)
{
    // Without imported variables the items still see k: it was replaced when
    // the content was recorded; the index is replaced for each item.
    CCollectionModel loaded;
    // $k$ and $item_index$ are replaced at different times, so both items get 7 for 'k', while 'i'
    // becomes 0 and 1. The maximum of 100 leaves room for these defaults.
    ASSERT_TRUE(loaded.Load("<VARIABLE id='k' value='7'/>"
                            "<COLLECTION id='v' count='2' import_variables='false'>"
                            "<PARAM id='$item_id$.k' persistent='true' max='100' default='$k$'/>"
                            "<PARAM id='$item_id$.i' persistent='true' max='100' default='$item_index$'/>"
                            "</COLLECTION>"))
        << ::testing::PrintToString(loaded.Problems());
    for (int index : {0, 1})
    {
        const std::string id = "v[" + std::to_string(index) + "]";
        auto* k = loaded.Get<Obj::IConstCaptureParam>((id + ".k").c_str());
        auto* i = loaded.Get<Obj::IConstCaptureParam>((id + ".i").c_str());
        ASSERT_NE(k, nullptr) << id;
        ASSERT_NE(i, nullptr) << id;
        EXPECT_EQ(k->GetInfo().GetDefault(), 7.0) << id;
        EXPECT_EQ(i->GetInfo().GetDefault(), double(index)) << id;
    }
}

TEST(CollectionElements, ATemplateInTheContentIsDefinedAnewInEveryItem)
{
    CCollectionModel loaded;
    // The template stands inside the content and is defined again for each item. The empty problem
    // list below matters as much as the objects: these repeated definitions must not be reported
    // as duplicates.
    ASSERT_TRUE(loaded.Load("<COLLECTION id='v' count='3'>"
                            "<TEMPLATE id='IT'><PARAM id='$pid$' persistent='true'/></TEMPLATE>"
                            "<IT pid='$item_id$.t'/></COLLECTION>"))
        << ::testing::PrintToString(loaded.Problems());
    for (const char* id : {"v[0].t", "v[1].t", "v[2].t"})
        EXPECT_TRUE(loaded.Has(id)) << id;
    EXPECT_EQ(loaded.Problems(), Lines{});
}

TEST(CollectionElements, AFaultyItemStaysAndTheItemsAfterItAreStillMade)
{
    // Item 1 declares an identifier that the model already has.
    CCollectionModel loaded;
    // The plain parameter is in the model before the count is set and the items are made, so the
    // clash shows up at item 1. The result of Load is left unchecked, since the test is about the
    // state that remains.
    loaded.Load("<PARAM id='v[1].g' persistent='true' default='0.5'/>"
                "<COLLECTION id='v' count='3'><PARAM id='$item_id$.g' persistent='true'/></COLLECTION>");
    EXPECT_EQ(loaded.Problems(),
              Lines{"0:'v[1].g' : this object identifier already exists, use another identifier."});
    auto* collection = loaded.Get<IConstCollection>("v");
    ASSERT_NE(collection, nullptr);
    // The failed item counts too. If it were dropped, the item after it would move to index 1 and
    // no longer match its 'v[2]' identifiers.
    EXPECT_EQ(collection->GetCount(), 3);
    ASSERT_NE(collection->GetItem(1), nullptr) << "the faulty item keeps its slot";
    ASSERT_NE(collection->GetItem(2), nullptr);
    // Item 2 was made after the clash and is complete: its 'g' is the object that the model holds.
    EXPECT_EQ(loaded.model.GetObjects()->GetObject("v[2].g"), collection->GetItem(2)->GetObject("g"));
    auto* kept = loaded.Get<Obj::IConstCaptureParam>("v[1].g");
    ASSERT_NE(kept, nullptr);
    // The 0.5 comes from the parameter declared outside the collection, so it shows which of the
    // two declarations won.
    EXPECT_EQ(kept->GetInfo().GetDefault(), 0.5) << "the model's own object stays";
    // Item 1 may answer null or an object of its own, but it must not pass off the model's
    // parameter as its own.
    EXPECT_NE(collection->GetItem(1)->GetObject("g"), loaded.model.GetObjects()->GetObject("v[1].g"));
}

} // namespace
