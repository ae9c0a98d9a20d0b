// Objects copied through the desktop clipboard object (memory backend): the
// format names, the document, matching by data type, suffix and category, and
// data from another program that must fail cleanly.

#include "core/objects/ObjectsFactory.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "serialization/DataStream.h"
#include "serialization/ObjectClipboard.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ObjectClipboardTestTypes
{
// Stands for the category in these tests: objects made by category are cast to this type, so the
// factory is registered with it as the interface.
class ITestItem : public virtual Orvel::Serialization::ITypeSerializable
{
};

// The value copied in every test here: two integers, plus a switch that makes reading fail on
// demand.
class CTestPoint : public ITestItem
{
public:
    // Writes x before y, which fixes the attribute order in the exact documents
    // FormatNamesAndDocument compares with.
    bool Serialize(Orvel::Serialization::IWriteDataStream& out) const override
    {
        return out.WriteInt("x", x) && out.WriteInt("y", y);
    }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream& in) override
    {
        // failRead is tested first, so a forced failure returns before either value is read.
        return !failRead && in.ReadInt("x", x) && in.ReadInt("y", y);
    }
    // Defined after the type info declarations below, because its body asks TypeIdOf for this
    // class.
    const char* GetTypeId() const override;

    int x = 0;
    int y = 0;
    bool failRead = false;
};
} // namespace ObjectClipboardTestTypes

// These two ids must stay the same text as kItemCategory and kPointId: the factory is registered
// under the constants, while copied data carries the id from GetTypeId.
ORVEL_DECLARE_TYPE_INFO(ObjectClipboardTestTypes::ITestItem, "ITestItem", "{5E0B7C21-3A94-4F6D-8B12-C4D7E9A0F318}");
ORVEL_DECLARE_TYPE_INFO(ObjectClipboardTestTypes::CTestPoint, "CTestPoint", "{9A2F4D60-B1C8-47E3-A5D9-0E6B3C7F2841}");

const char* ObjectClipboardTestTypes::CTestPoint::GetTypeId() const
{
    return Orvel::Runtime::TypeIdOf<CTestPoint>();
}

namespace
{
using namespace ObjectClipboardTestTypes;
using Orvel::GUI::CClipboard;
using Orvel::Serialization::BuildClipboardFormatName;
using Orvel::Serialization::CObjectClipboard;
namespace T = Orvel::WinUi::Testing;

const char* const kPointId = "{9A2F4D60-B1C8-47E3-A5D9-0E6B3C7F2841}";
const char* const kItemCategory = "{5E0B7C21-3A94-4F6D-8B12-C4D7E9A0F318}";

class ObjectClipboard : public ::testing::Test
{
protected:
    // The backend is chosen before anything touches the clipboard. The emptying at the end matters
    // because FormatNamesAndDocument compares the complete list of formats.
    void SetUp() override
    {
        T::UseMemoryBackend();
        Orvel::Runtime::RegisterObjectFactory(kPointId, kItemCategory,
                                              &Orvel::Runtime::TObjectFactory<CTestPoint, ITestItem>::GetInstance());
        ASSERT_TRUE(m_objects.Clear());
    }
    // Takes back the registration SetUp makes for each test, using the same pair of ids.
    void TearDown() override { Orvel::Runtime::UnregisterObjectFactory(kPointId, kItemCategory); }

    // Lists the formats in the clipboard's own order. The caller owns the iterator, hence the
    // unique_ptr.
    std::vector<std::string> Formats()
    {
        std::vector<std::string> names;
        std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> it(m_clipboard.CreateTypesIterator());
        for (it->First(); !it->IsEnd(); it->Next())
            names.push_back(it->GetCurrent());
        return names;
    }
    std::string Data(const std::string& format)
    {
        std::unique_ptr<Orvel::Core::IConstBuffer> data(m_clipboard.GetData(format.c_str()));
        return data ? std::string(static_cast<const char*>(data->GetData())) : "<none>";
    }

    // Declared before m_objects, which receives its address, so it is constructed first and
    // destroyed last.
    CClipboard m_clipboard;
    CObjectClipboard m_objects{&m_clipboard};
};

TEST_F(ObjectClipboard, FormatNamesAndDocument)
{
    CTestPoint point;
    point.x = 3;
    point.y = -4;
    ASSERT_TRUE(m_objects.CopyObject(point, "Fmt", "Preset"));
    // With a null format id the typed copy takes the object's own type id as suffix, and it adds
    // the DataType attribute that CopyObject leaves out.
    ASSERT_TRUE(m_objects.CopyTypedObject(point, nullptr, "Typed"));
    ASSERT_TRUE(m_objects.CopyObject(point, nullptr, nullptr));
    const std::string plain = "_ZentrikAudio_-[Preset]-Fmt";
    const std::string typed = std::string("_ZentrikAudio_-[Typed]-") + kPointId;
    // Three copies leave three formats in copying order: a copy adds to the clipboard and does not
    // empty it first.
    EXPECT_EQ(Formats(), (std::vector<std::string>{plain, typed, "_ZentrikAudio_-[]-"}));
    std::string built;
    EXPECT_EQ(BuildClipboardFormatName("Fmt", "Preset", built), plain);
    // Null parts count as empty text, so the brackets and the separators remain.
    EXPECT_EQ(BuildClipboardFormatName(nullptr, nullptr, built), "_ZentrikAudio_-[]-");

    EXPECT_EQ(Data(plain), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ClipboardData><Data x=\"3\" y=\"-4\"/></ClipboardData>");
    EXPECT_EQ(Data(typed), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ClipboardData DataType=\"") +
                               kPointId + "\"><Data x=\"3\" y=\"-4\"/></ClipboardData>");
    std::unique_ptr<Orvel::Core::IConstBuffer> stored(m_clipboard.GetData(plain.c_str()));
    EXPECT_EQ(stored->GetSize(), int(Data(plain).size() + 1)); // the NUL is stored
}

TEST_F(ObjectClipboard, MatchingByDataTypeSuffixAndCategory)
{
    CTestPoint point;
    point.x = 7;
    point.y = 8;
    // The stored name is "_ZentrikAudio_-[Points]-" followed by kPointId. The category is not part
    // of it, so a match by category has to go through the factory registration.
    ASSERT_TRUE(m_objects.CopyTypedObject(point, nullptr, "Points"));
    const char other[] = "not ours";
    // Put beside the typed copy, not in its place, so matching has to tell the two apart.
    ASSERT_TRUE(m_clipboard.SetData(other, sizeof(other), "SomeOtherProgramFormat"));
    struct SCase
    {
        const char* formatId;
        const char* dataType;
        bool canPaste;
    };
    // A null format id or data type places no condition on that part. The first row therefore
    // matches even though the name holds "Points".
    const SCase cases[] = {
        {nullptr, nullptr, true},         // any own format
        {kItemCategory, nullptr, true},   // the copied class is registered under the category
        {kPointId, "Points", true},       // the suffix itself
        {kItemCategory, "Other", false},  // wrong data type
        {"{00000000-0000-0000-0000-000000000000}", nullptr, false},
        {"SomeOtherProgramFormat", nullptr, false},
    };
    for (const SCase& row : cases)
        EXPECT_EQ(m_objects.CanPaste(row.formatId, row.dataType), row.canPaste)
            << (row.formatId ? row.formatId : "null") << " " << (row.dataType ? row.dataType : "null");

    CTestPoint pasted;
    ASSERT_TRUE(m_objects.PasteObject(pasted, kItemCategory, "Points"));
    EXPECT_EQ(pasted.x, 7);
    EXPECT_EQ(pasted.y, 8);
    EXPECT_TRUE(m_objects.CanCreatePastedObject(kItemCategory, nullptr));
    // A null format id is enough to paste into an existing object, as the first row above shows,
    // but not to create one: without a category no class is chosen.
    EXPECT_FALSE(m_objects.CanCreatePastedObject(nullptr, nullptr));
    // The caller owns the created object. The dynamic_cast then proves that the concrete class was
    // made from the category alone.
    std::unique_ptr<ITestItem> created(static_cast<ITestItem*>(m_objects.CreatePastedObject(kItemCategory, nullptr)));
    ASSERT_NE(dynamic_cast<CTestPoint*>(created.get()), nullptr);
    EXPECT_EQ(m_objects.CreatePastedObject(nullptr, nullptr), nullptr);

    CTestPoint failing;
    // The format matches and the document is good, so the false can come only from DeSerialize and
    // has to be passed on.
    failing.failRead = true;
    EXPECT_FALSE(m_objects.PasteObject(failing, nullptr, nullptr));
}

TEST_F(ObjectClipboard, ADataTypeHoldingTheSeparatorNoLongerMatches)
{
    CTestPoint point;
    // The stored name is "_ZentrikAudio_-[a]-b]-F". Reading ends the data type at the first "]-",
    // which gives data type "a" and suffix "b]-F".
    ASSERT_TRUE(m_objects.CopyObject(point, "F", "a]-b"));
    EXPECT_FALSE(m_objects.CanPaste("F", "a]-b"));
    EXPECT_TRUE(m_objects.CanPaste("b]-F", "a")); // what the name reads as
}

TEST_F(ObjectClipboard, TheCategoryAsSuffixCreatesTheClassTheDataNames)
{
    CTestPoint point;
    // Here the name gives only the category, so the class has to come from the DataType attribute
    // inside the document.
    ASSERT_TRUE(m_objects.CopyTypedObject(point, kItemCategory, nullptr));
    EXPECT_TRUE(m_objects.CanCreatePastedObject(kItemCategory, nullptr));
    std::unique_ptr<ITestItem> created(static_cast<ITestItem*>(m_objects.CreatePastedObject(kItemCategory, nullptr)));
    EXPECT_NE(dynamic_cast<CTestPoint*>(created.get()), nullptr);
}

TEST_F(ObjectClipboard, BadDataFromAnotherProgramFailsCleanly)
{
    // An empty data type and the category as suffix let one name serve both the paste with null
    // arguments and the creation by category.
    const std::string format = std::string("_ZentrikAudio_-[]-") + kItemCategory;
    // Needs the explicit length used in the table: building a string from the bare pointer would
    // stop at the embedded NUL and lose the case.
    static const char kEmbeddedNul[] = "<ClipboardData><Data x=\"1\" y=\"2\"/>\0</ClipboardData>";
    const std::string good = std::string("<ClipboardData DataType=\"") + kPointId + "\"><Data x=\"1\" y=\"2\"/></ClipboardData>";
    // A megabyte attribute beside the values, and elements nested far deeper than any object.
    const std::string huge = "<ClipboardData><Data pad=\"" + std::string(1 << 20, 'p') + "\" x=\"1\" y=\"2\"/></ClipboardData>";
    // The opened elements are never closed, so this text is malformed as well as deep.
    std::string deep = "<ClipboardData><Data x=\"1\" y=\"2\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // Pasting and creating have separate answers because they need different things: pasting needs
    // a readable Data element, creating also needs a DataType that names a registered class.
    struct SCase
    {
        std::string bytes; // put without a terminating NUL
        bool pastes;
        bool creates;
    };
    const SCase cases[] = {
        {good, true, true},
        {good.substr(0, good.size() / 2), false, false}, // cut short
        {"<ClipboardData DataType=\"x\"><Other/></ClipboardData>", false, false},
        {"<ClipboardData><Data x=\"1\" y=\"2\"/></ClipboardData>", true, false}, // no DataType
        {"not xml at all \x01\xff", false, false},
        {huge, true, false},
        {deep, false, false},
        // A NUL inside ends the text there: an unclosed root.
        {std::string(kEmbeddedNul, sizeof(kEmbeddedNul) - 1), false, false},
    };
    for (const SCase& row : cases)
    {
        // Without this a row could be answered by the bytes of the row before it.
        ASSERT_TRUE(m_clipboard.Clear());
        // The size leaves out any NUL, so the reader has to stop at the given length.
        ASSERT_TRUE(m_clipboard.SetData(row.bytes.data(), int(row.bytes.size()), format.c_str()));
        CTestPoint target;
        // No row holds 42, so finding it after a refused paste shows that the target was left
        // alone.
        target.x = 42;
        EXPECT_EQ(m_objects.PasteObject(target, nullptr, nullptr), row.pastes) << row.bytes.substr(0, 60);
        if (!row.pastes)
        {
            EXPECT_EQ(target.x, 42);
        }
        std::unique_ptr<ITestItem> created(
            static_cast<ITestItem*>(m_objects.CreatePastedObject(kItemCategory, nullptr)));
        EXPECT_EQ(created != nullptr, row.creates) << row.bytes.substr(0, 60);
        // The format name is the same for every row, so the differing answers show that this check
        // looks into the document and agrees with what creation really does.
        EXPECT_EQ(m_objects.CanCreatePastedObject(kItemCategory, nullptr), row.creates);
    }
}

} // namespace
