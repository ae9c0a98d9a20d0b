#include "serialization/StdContainerSerializer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "serialization/MemDataObject.h"
#include "tests/serialization/PartialStream.h"

namespace
{

using namespace Orvel::Serialization;

// An owning list of read texts, as the reader fills it.
class CTextList
{
public:
    CTextList() = default;
    CTextList(std::initializer_list<const char*> texts)
    {
        for (const char* text : texts)
        {
            char* copy = new char[std::strlen(text) + 1];
            std::strcpy(copy, text);
            items.push_back(copy);
        }
    }
    CTextList(const CTextList&) = delete;
    ~CTextList()
    {
        for (char* item : items)
            delete[] item;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const char* item : items)
            texts.emplace_back(item != nullptr ? item : "<null>");
        return texts;
    }

    std::vector<char*> items;
};

CMemDataObject WriteTexts(const std::vector<const char*>& texts)
{
    CMemDataObject out;
    EXPECT_TRUE((TStdContainerSerializer<std::vector<const char*>>(texts, "id").Serialize(out)));
    return out;
}

bool ReadTexts(const IReadDataStream& in, CTextList& list)
{
    TStdContainerDeSerializer<char*, std::vector<char*>> reader(list.items, "id");
    return reader.DeSerialize(in);
}

TEST(StdContainerSerializer, WritesCountAndIndexedItems)
{
    const CMemDataObject out = WriteTexts({"x", "y", "z"});
    int count = 0;
    EXPECT_TRUE(out.ReadInt("idCount", count));
    EXPECT_EQ(count, 3);
    char* text = nullptr;
    ASSERT_TRUE(out.ReadString("id2", text));
    EXPECT_STREQ(text, "z");
    delete[] text;
    EXPECT_FALSE(out.Contains("id3"));
}

TEST(StdContainerSerializer, ReadingFitsTheListToTheCount)
{
    const CMemDataObject out = WriteTexts({"x", "y", "z"});
    struct SCase
    {
        const char* label;
        std::initializer_list<const char*> before;
    };
    const SCase cases[] = {{"longer list", {"a", "b", "c", "d", "e"}}, {"empty list", {}}, {"shorter list", {"a"}}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        CTextList list(c.before);
        EXPECT_TRUE(ReadTexts(out, list));
        EXPECT_EQ(list.Texts(), (std::vector<std::string>{"x", "y", "z"}));
    }
}

TEST(StdContainerSerializer, MissingCountFailsOnCompleteStreamsAndKeepsTheLengthOnPartialOnes)
{
    CMemDataObject noCount;
    noCount.WriteString("id0", "new");

    CTextList complete{"a", "b"};
    EXPECT_FALSE(ReadTexts(noCount, complete));
    EXPECT_EQ(complete.Texts(), (std::vector<std::string>{"a", "b"}));

    CTextList partial{"a", "b"};
    EXPECT_TRUE(ReadTexts(Testing::CPartialReadStream(noCount), partial));
    EXPECT_EQ(partial.Texts(), (std::vector<std::string>{"new", "b"}));
}

TEST(StdContainerSerializer, UnreadableItemsAreDroppedOnlyOnCompleteStreams)
{
    CMemDataObject gap;
    gap.WriteInt("idCount", 3);
    gap.WriteString("id0", "x");
    gap.WriteInt("id1", 1);  // not a text
    gap.WriteString("id2", "z");

    CTextList complete;
    EXPECT_FALSE(ReadTexts(gap, complete));
    EXPECT_EQ(complete.Texts(), (std::vector<std::string>{"x", "z"})) << "later indexes are still read";

    CTextList partial;
    EXPECT_TRUE(ReadTexts(Testing::CPartialReadStream(gap), partial));
    EXPECT_EQ(partial.Texts(), (std::vector<std::string>{"x", "<null>", "z"}));
}

TEST(StdContainerSerializer, ImplausibleCountsFailWithTheListUntouched)
{
    for (int count : {-1, kMaxStdContainerCount + 1})
    {
        SCOPED_TRACE(count);
        CMemDataObject forged;
        forged.WriteInt("idCount", count);
        CTextList list{"a"};
        EXPECT_FALSE(ReadTexts(forged, list));
        EXPECT_EQ(list.Texts(), (std::vector<std::string>{"a"}));
    }
}

// A serialisable item: one int "v"; new items are initialised to 100 + v.
struct SItem : public virtual ISerializable
{
    SItem() = default;
    SItem(const SItem& other) : v(other.v), initialised(other.initialised) {}
    SItem& operator=(const SItem& other)
    {
        v = other.v;
        initialised = other.initialised;
        return *this;
    }
    bool Serialize(IWriteDataStream& out) const override { return out.WriteInt("v", v); }
    bool DeSerialize(const IReadDataStream& in) override { return in.ReadInt("v", v); }

    int v = 0;
    bool initialised = false;
};

class CMarkInitialised : public Orvel::Core::TIArgCommand<SItem&>
{
public:
    void Execute(SItem& item) override { item.initialised = true; }
};

TEST(StdContainerSerializer, IntAndObjectItemsUseTheirOwnKinds)
{
    const std::list<int> numbers{4, 5};
    CMemDataObject out;
    ASSERT_TRUE((TStdContainerSerializer<std::list<int>>(numbers, "n").Serialize(out)));
    std::list<int> readNumbers{9};
    ASSERT_TRUE((TStdContainerDeSerializer<int, std::list<int>>(readNumbers, "n").DeSerialize(out)));
    EXPECT_EQ(readNumbers, numbers);

    std::vector<SItem> items(2);
    items[0].v = 7;
    items[1].v = 8;
    CMemDataObject objects;
    ASSERT_TRUE((TStdContainerSerializer<std::vector<SItem>>(items, "item").Serialize(objects)));
    EXPECT_FALSE(objects.ReadInt("item0", items[0].v)) << "items are child objects";

    std::vector<SItem> readItems(1);
    CMarkInitialised initialiser;
    TStdContainerDeSerializer<SItem, std::vector<SItem>> reader(readItems, "item", &initialiser);
    ASSERT_TRUE(reader.DeSerialize(objects));
    ASSERT_EQ(readItems.size(), 2u);
    EXPECT_EQ(readItems[0].v, 7);
    EXPECT_FALSE(readItems[0].initialised) << "existing items are read in place";
    EXPECT_EQ(readItems[1].v, 8);
    EXPECT_TRUE(readItems[1].initialised);
}

} // namespace
