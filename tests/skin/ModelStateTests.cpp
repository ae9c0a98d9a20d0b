/*
 * Checks how CModelState is written to and read from data streams, without a model. Most tests
 * build a stream by hand through CWriter and ParamsStream, read it into a state that already holds
 * entries, and see which lists were replaced, emptied or kept. Two things steer the outcome: the
 * version in the stream, and whether the stream is complete or partial, since a missing section
 * means "empty" in a complete one and "unchanged" in a partial one. The later tests look at custom
 * property initialisers and at single entries read outside a state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/StaticFactory.h"
#include "serialization/MemDataObject.h"
#include "serialization/TypeSerializer.h"
#include "serialization/XmlDataObject.h"
#include "skin/model/ModelState.h"
#include "tests/skin/SkinModelTestSupport.h"

// Registration lets the reader create a CTestLevel from nothing but the type id found in a stream.
// Without it, records of this class could be read no better than those of an unknown class.
ORVEL_REGISTER_CLASS(SkinModelTests::CTestLevel, Orvel::DataModel::Objects::IDynamicPropertyValue);

const char* SkinModelTests::CTestLevel::GetTypeId() const
{
    // The same lookup supplies the ids in the hand-built records further down, so a record's type
    // and a live object's type can be matched.
    return Orvel::Runtime::TypeIdOf<CTestLevel>();
}

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using AppEngine::Testing::CPartialView;
using Serialization::CMemDataObject;
using Serialization::CXmlDataObject;
using Serialization::IWriteDataStream;

// Writes what the function writes, as a nested object.
class CWriter : public virtual Serialization::ISerialize
{
public:
    explicit CWriter(std::function<bool(IWriteDataStream&)> write) : m_write(std::move(write)) {}
    // The function's result is passed on unchanged, so a failure inside a nested record can reach
    // the caller of WriteObject.
    bool Serialize(IWriteDataStream& out) const override { return m_write(out); }

private:
    std::function<bool(IWriteDataStream&)> m_write;
};

// A parameter entry record.
bool WriteEntry(IWriteDataStream& out, const char* key, const char* name, double value)
{
    // The && stops at the first failed write, so no value follows a name that could not be
    // written.
    return out.WriteObject(
        key, CWriter([=](IWriteDataStream& entry)
                     { return entry.WriteString("name", name) && entry.WriteDouble("value", value); }));
}

// A stream holding "version" and a "params" section with a count and the given items.
CMemDataObject ParamsStream(int version, int count, const std::vector<std::pair<int, const char*>>& items)
{
    // Count and items are written independently, so a stream can claim more or fewer items than it
    // has. An item's index serves as its key and as its value: {2, "c"} becomes the record "p2"
    // with name "c" and value 2, which later shows which record an entry came from.
    CMemDataObject stream;
    stream.WriteInt("version", version);
    // The lambda refers to the arguments by reference. That holds because the writer is a
    // temporary that is gone once WriteObject returns.
    stream.WriteObject("params", CWriter(
                                     [&](IWriteDataStream& section)
                                     {
                                         section.WriteInt("pCount", count);
                                         for (const auto& [index, name] : items)
                                             WriteEntry(section, ("p" + std::to_string(index)).c_str(), name,
                                                        index);
                                         return true;
                                     }));
    return stream;
}

std::vector<std::string> StateParamNames(const CModelState& state)
{
    // Keeps the stored order, so the tests can check sorting through it.
    std::vector<std::string> names;
    for (const CParamEntry& entry : state.Params())
        names.push_back(entry.name);
    return names;
}

// One entry in each of the eight lists.
void Fill(CModelState& state)
{
    // A name is enough for entries that hold their value directly. Properties, groups and metadata
    // hold a pointer instead, so they are given an object to write.
    state.Params().emplace_back().name = "p";
    state.Curves().emplace_back().name = "c";
    state.Surfaces().emplace_back().name = "s";
    state.Strings().emplace_back().name = "t";
    CPropertyEntry& property = state.Properties().emplace_back();
    property.name = "pr";
    property.value = std::make_shared<SkinModelTests::CTestLevel>(4);
    CCountEntry& count = state.CollectionCounts().emplace_back();
    count.name = "col.count";
    count.value = 3;
    CNestedStateEntry& group = state.Groups().emplace_back();
    group.name = "g";
    group.value = std::make_unique<CModelState>();
    CNestedStateEntry& meta = state.Metadata().emplace_back();
    meta.name = "m.meta";
    meta.value = std::make_unique<CModelState>();
}

std::string Xml(const CModelState& state)
{
    CXmlDataObject xml("State");
    EXPECT_TRUE(state.Serialize(xml));
    char* text = nullptr;
    xml.SaveToText(text);
    // SaveToText hands over an array that the caller must free. The returned string is built from
    // it before this owner goes out of scope, so the text is still valid when copied.
    const std::unique_ptr<char[]> owned(text);
    return text;
}

TEST(ModelState, WrittenFormHoldsOnlyTheNonEmptySections)
{
    CModelState empty;
    // With no entries, only the version is left: no section appears, not even one with a count of
    // zero.
    EXPECT_EQ(Xml(empty), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><State version=\"5\"/>");

    CModelState params;
    CParamEntry& entry = params.Params().emplace_back();
    entry.name = "gain";
    entry.value = 7.5;
    // The count comes first, then one element per entry, keyed by its position: p0, p1 and so on.
    EXPECT_EQ(Xml(params), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><State version=\"5\">"
                           "<params pCount=\"1\"><p0 name=\"gain\" value=\"7.5\"/></params></State>");

    // An empty state read back from a complete stream empties every list.
    CModelState filled;
    // Starting from a full state shows that the lists are really emptied by the read and were not
    // just empty from the beginning.
    Fill(filled);
    CMemDataObject written;
    ASSERT_TRUE(empty.Serialize(written));
    EXPECT_TRUE(filled.DeSerialize(written));
    EXPECT_TRUE(filled.Params().empty() && filled.Curves().empty() && filled.Surfaces().empty() &&
                filled.Strings().empty() && filled.Properties().empty() &&
                filled.CollectionCounts().empty() && filled.Groups().empty() && filled.Metadata().empty());
}

TEST(ModelState, EveryListSurvivesAWriteAndARead)
{
    CModelState state;
    Fill(state);
    state.Strings().front().value.Set("text");
    // Gives the nested state content of its own, so that the check on the read group proves
    // recursion and not only that an entry exists.
    state.Groups().front().value->Params().emplace_back().name = "inner";
    CXmlDataObject xml("State");
    ASSERT_TRUE(state.Serialize(xml));

    CModelState read;
    ASSERT_TRUE(read.DeSerialize(xml));
    EXPECT_EQ(StateParamNames(read), std::vector<std::string>{"p"});
    ASSERT_EQ(read.Strings().size(), 1u);
    EXPECT_STREQ(read.Strings().front().value.Get(), "text");
    ASSERT_EQ(read.Properties().size(), 1u);
    // The reference form of dynamic_cast throws if the object is of another class, so a wrongly
    // created value fails the test here.
    EXPECT_EQ(dynamic_cast<SkinModelTests::CTestLevel&>(*read.Properties().front().value).level, 4);
    ASSERT_EQ(read.CollectionCounts().size(), 1u);
    EXPECT_EQ(read.CollectionCounts().front().value, 3);
    ASSERT_EQ(read.Groups().size(), 1u);
    EXPECT_EQ(StateParamNames(*read.Groups().front().value), std::vector<std::string>{"inner"});
    EXPECT_EQ(read.Metadata().size(), 1u);
    EXPECT_EQ(read.Curves().size(), 1u);
}

TEST(ModelState, OlderVersionsLeaveTheListsTheyDoNotCarry)
{
    CModelState state;
    Fill(state);
    // Version 1 covers parameters, curves and strings, so those lists follow the stream: one is
    // replaced, the others are emptied because the stream has no section for them. Properties,
    // counts, groups and metadata are unknown to that version, and their absence says nothing, so
    // they stay.
    const CMemDataObject version1 = ParamsStream(1, 1, {{0, "new"}});
    EXPECT_TRUE(state.DeSerialize(version1));
    EXPECT_EQ(StateParamNames(state), std::vector<std::string>{"new"});
    EXPECT_TRUE(state.Curves().empty());
    EXPECT_TRUE(state.Strings().empty());
    EXPECT_EQ(state.Properties().size(), 1u);
    EXPECT_EQ(state.CollectionCounts().size(), 1u);
    EXPECT_EQ(state.Groups().size(), 1u);
    EXPECT_EQ(state.Metadata().size(), 1u);

    // A partial stream reads as the newest version and keeps absent sections.
    CModelState partial;
    Fill(partial);
    // The same data as above, but strings now survive: in a partial stream a missing section never
    // clears a list.
    EXPECT_TRUE(partial.DeSerialize(CPartialView(version1)));
    EXPECT_TRUE(partial.IsPartialRead());
    EXPECT_EQ(StateParamNames(partial), std::vector<std::string>{"new"});
    EXPECT_EQ(partial.Strings().size(), 1u);
    EXPECT_EQ(partial.CollectionCounts().size(), 1u);
}

TEST(ModelState, SectionCountsDecideTheEntries)
{
    struct SCase
    {
        const char* label;
        int count;
        std::vector<std::pair<int, const char*>> items;
        bool partial;
        bool result;
        std::vector<std::string> names;
    };
    // The count decides, not the items present. With a count of 2, c, d and e are ignored; zero or
    // less empties the list. In a complete stream a missing item ends the read with failure,
    // keeping what came before it, so a gap at p1 leaves only "a". In a partial stream the gap
    // becomes an entry with an empty name, which sorts first. A huge count must not be taken at
    // its word: the complete read ends at the first missing item, and the partial one leaves the
    // list untouched.
    const SCase cases[] = {
        {"count below items", 2, {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}}, false, true, {"a", "b"}},
        {"zero count", 0, {{0, "a"}}, false, true, {}},
        {"negative count", -1, {{0, "a"}}, false, true, {}},
        {"gap in a complete stream", 3, {{0, "a"}, {2, "c"}}, false, false, {"a"}},
        {"gap in a partial stream", 3, {{0, "a"}, {2, "c"}}, true, true, {"", "a", "c"}},
        {"huge count in a complete stream", INT_MAX, {{0, "a"}, {1, "b"}}, false, false, {"a", "b"}},
        {"huge count in a partial stream", INT_MAX, {{0, "a"}}, true, true, {"old"}},
    };
    for (const SCase& c : cases)
    {
        CModelState state;
        // The earlier entry shows whether the list was replaced. It survives in the last case
        // only.
        state.Params().emplace_back().name = "old";
        const CMemDataObject stream = ParamsStream(5, c.count, c.items);
        const bool result = c.partial ? state.DeSerialize(CPartialView(stream)) : state.DeSerialize(stream);
        EXPECT_EQ(result, c.result) << c.label;
        EXPECT_EQ(StateParamNames(state), c.names) << c.label;
    }
}

TEST(ModelState, EntriesAreSortedByNameAndStable)
{
    CModelState state;
    // The values are the indexes, so the two entries named "a" carry 1 and 3. They must come out
    // in that order, since sorting may not swap equal names. "Z" goes ahead of "a" because names
    // are compared by byte, with capitals lower.
    const CMemDataObject stream = ParamsStream(5, 4, {{0, "z"}, {1, "a"}, {2, "Z"}, {3, "a"}});
    ASSERT_TRUE(state.DeSerialize(stream));
    EXPECT_EQ(StateParamNames(state), (std::vector<std::string>{"Z", "a", "a", "z"}));
    EXPECT_EQ(state.Params()[1].value, 1.0);
    EXPECT_EQ(state.Params()[2].value, 3.0);
}

TEST(ModelState, InitFactoryReachesNestedPropertiesOnceAndPreparesReadValues)
{
    CModelState state;
    // The property sits two levels down, in the metadata of a group, so the factory reaches it
    // only if it is handed on through both kinds of nested state. The references stay valid
    // because nothing more is added to these lists.
    CNestedStateEntry& group = state.Groups().emplace_back();
    group.name = "g";
    group.value = std::make_unique<CModelState>();
    CNestedStateEntry& inner = group.value->Metadata().emplace_back();
    inner.name = "x.meta";
    inner.value = std::make_unique<CModelState>();
    // The property has a name but no value. An initialiser is made for it, yet there is nothing to
    // prepare, which is why the count of prepared values at the end is 1 and not 2.
    inner.value->Properties().emplace_back().name = "deep";

    SkinModelTests::CCountingInitFactory factory;
    state.SetCustomPropertyInitFactory(&factory);
    EXPECT_EQ(factory.made, 1);
    EXPECT_NE(inner.value->Properties().front().GetPostCreateCommand(), nullptr);
    // Setting the same factory again must not replace initialisers that exist already, so the
    // number made stays at 1.
    EXPECT_EQ(state.SetCustomPropertyInitFactory(&factory), &factory);
    EXPECT_EQ(factory.made, 1);
    EXPECT_TRUE(state.ArePropertiesInitialised());

    // Values made while reading are prepared before their own values are read.
    CModelState written;
    CPropertyEntry& property = written.Properties().emplace_back();
    property.name = "tone";
    property.value = std::make_shared<SkinModelTests::CTestLevel>(2);
    CMemDataObject stream;
    ASSERT_TRUE(written.Serialize(stream));
    // The factory has to be known before reading starts, because the values are created, and
    // prepared, during DeSerialize.
    CModelState read(&factory);
    ASSERT_TRUE(read.DeSerialize(stream));
    EXPECT_EQ(factory.prepared, 1);
    EXPECT_EQ(dynamic_cast<SkinModelTests::CTestLevel&>(*read.Properties().front().value).level, 2);
}

} // namespace

namespace
{

// Counts its calls in a shared integer that the test holds as well, so the number can be read
// whether or not the command still exists.
struct CPostCreateCounter : public Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*>
{
    void Execute(DataModel::Objects::IDynamicPropertyValue*) override { ++*count; }
    std::shared_ptr<int> count = std::make_shared<int>(0);
};

// A property entry named "pr" whose typed record "value" holds what `value` writes.
CMemDataObject PropertyEntryStream(std::function<bool(IWriteDataStream&)> value)
{
    // Builds the entry without going through an entry's own Serialize, so the value record can
    // take forms that a normal write would not produce.
    CMemDataObject stream;
    stream.WriteString("name", "pr");
    stream.WriteObject("value", CWriter(std::move(value)));
    return stream;
}

TEST(ModelStateEntries, TypedObjectRecords)
{
    const std::string level = Runtime::TypeIdOf<SkinModelTests::CTestLevel>();
    // The number is captured by copy because the returned writer runs after this call has ended.
    // The records below capture by reference instead, which works since the type id and this
    // helper live as long as the table.
    auto content = [](int value)
    { return CWriter([=](IWriteDataStream& out) { return out.WriteInt("level", value); }); };
    const struct
    {
        const char* name;
        bool startWithObject;
        std::function<bool(IWriteDataStream&)> record;
        bool result;
        int level; // -1: no object afterwards
        bool sameObject;
        int postCreates;
    } cases[] = {
        {"null record", true, [](IWriteDataStream& out) { return out.WriteBool("isNull", true); }, true, -1, false, 0},
        {"unknown class", true,
         [&](IWriteDataStream& out)
         {
             // The record is well formed apart from its class, for which nothing is registered.
             // The read fails and the object held before is dropped, so no stale value stays
             // behind under the new name.
             out.WriteBool("isNull", false);
             out.WriteString("type", "{00000000-0000-0000-0000-00000000dead}");
             return out.WriteObject(Serialization::MakeTypeContentName("{00000000-0000-0000-0000-00000000dead}").c_str(),
                                    content(7));
         },
         false, -1, false, 0},
        {"same class reads in place", true,
         [&](IWriteDataStream& out)
         {
             // The entry already holds an object of this class, so its level goes from 1 to 7 in
             // place. The pointer stays the same and no post-create call is made, as nothing was
             // created.
             out.WriteBool("isNull", false);
             out.WriteString("type", level.c_str());
             return out.WriteObject(Serialization::MakeTypeContentName(level.c_str()).c_str(), content(7));
         },
         true, 7, true, 0},
        {"new object gets the post-create call", false,
         [&](IWriteDataStream& out)
         {
             // The entry starts out empty, so an object must be created, and the command runs
             // exactly once for it.
             out.WriteBool("isNull", false);
             out.WriteString("type", level.c_str());
             return out.WriteObject(Serialization::MakeTypeContentName(level.c_str()).c_str(), content(8));
         },
         true, 8, false, 1},
        {"plain content key of older files", true,
         [&](IWriteDataStream& out)
         {
             // The content is stored under a fixed key here and not under the one derived from the
             // type id; the reader has to accept either.
             out.WriteBool("isNull", false);
             out.WriteString("type", level.c_str());
             return out.WriteObject("content", content(9));
         },
         true, 9, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPropertyEntry entry;
        CPostCreateCounter* counter = new CPostCreateCounter;
        const std::shared_ptr<int> postCreates = counter->count;
        entry.SetPostCreateCommand(counter);
        if (c.startWithObject)
            entry.value = std::make_shared<SkinModelTests::CTestLevel>(1);
        // Kept for comparing addresses later: only the same pointer proves that the object was
        // read in place and not replaced by an equal one.
        const auto* before = entry.value.get();
        EXPECT_EQ(entry.DeSerialize(PropertyEntryStream(c.record)), c.result);
        // The name is expected in the failing case as well, so a bad value record does not undo
        // it.
        EXPECT_EQ(entry.name, "pr");
        if (c.level < 0)
        {
            EXPECT_EQ(entry.value, nullptr);
        }
        else
        {
            ASSERT_NE(entry.value, nullptr);
            EXPECT_EQ(dynamic_cast<SkinModelTests::CTestLevel&>(*entry.value).level, c.level);
        }
        if (c.sameObject)
        {
            EXPECT_EQ(entry.value.get(), before);
        }
        EXPECT_EQ(*postCreates, c.postCreates);
    }
}

TEST(ModelStateEntries, NamedIntegerKeepsItsValuesOnAStreamWithoutThem)
{
    CCountEntry entry;
    entry.name = "voices.count";
    entry.value = 4;
    // The stream has neither of the entry's keys. As the stream is partial, that is no failure,
    // and both fields keep what they had.
    CMemDataObject other;
    other.WriteInt("unrelated", 1);
    EXPECT_TRUE(entry.DeSerialize(CPartialView(other)));
    EXPECT_EQ(entry.name, "voices.count");
    EXPECT_EQ(entry.value, 4);
}

} // namespace
