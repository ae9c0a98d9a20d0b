// The data object of a drag started here (rendering on the first request, the format
// enumeration and its positioning) and the clipboard view of a data object.

#include "../../DragDropFixtures.h"

#include "gui/win32/dragdrop/DragDropData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::Tests::DragDropTests::CTypeProvider;

constexpr const char kText[] = "Orvel::Win32::CF_UNICODETEXT";
constexpr const char kNotes[] = "Orvel test notes";
constexpr const char kPreset[] = "Orvel test preset";

class CCountingProvider : public CTypeProvider
{
public:
    using CTypeProvider::CTypeProvider;
    bool SaveDataForType(IClipboard& clipboard, const char* type) const override
    {
        saved.push_back(type);
        return CTypeProvider::SaveDataForType(clipboard, type);
    }
    mutable std::vector<std::string> saved;
};

struct ObjectRelease
{
    void operator()(IUnknown* object) const { object->Release(); }
};

class DragDataObject : public ::testing::Test
{
protected:
    DragDataObject()
    {
        source.AddDataProvider(provider);
        data.reset(new Win32DragDataObject(source));
    }

    std::vector<UINT> Enumerate(IEnumFORMATETC& formats)
    {
        std::vector<UINT> ids;
        FORMATETC format{};
        while (formats.Next(1, &format, nullptr) == S_OK)
        {
            EXPECT_EQ(format.tymed, TYMED_HGLOBAL);
            EXPECT_EQ(format.lindex, -1);
            ids.push_back(format.cfFormat);
        }
        return ids;
    }

    std::unique_ptr<IEnumFORMATETC, ObjectRelease> Formats()
    {
        IEnumFORMATETC* formats = nullptr;
        EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
        return std::unique_ptr<IEnumFORMATETC, ObjectRelease>(formats);
    }

    CCountingProvider provider{{kText, kNotes, kPreset}};
    CDragDropSourceBase source;
    std::unique_ptr<Win32DragDataObject, ObjectRelease> data;
    const UINT notes = GetClipboardFormatId(kNotes);
    const UINT preset = GetClipboardFormatId(kPreset);
};

TEST_F(DragDataObject, RendersAFormatOnTheFirstRequestOnly)
{
    FORMATETC format = MakeDragFormat(notes);
    for (int request = 0; request < 3; ++request)
    {
        STGMEDIUM medium{};
        ASSERT_EQ(data->GetData(&format, &medium), S_OK);
        auto* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal));
        EXPECT_EQ(std::string(bytes, GlobalSize(medium.hGlobal)), "provider");
        GlobalUnlock(medium.hGlobal);
        ReleaseStgMedium(&medium);
    }
    EXPECT_EQ(provider.saved, std::vector<std::string>{kNotes});
}

TEST_F(DragDataObject, AnswersRequestsItCannotServe)
{
    struct Case
    {
        const char* what;
        FORMATETC format;
        HRESULT query;
        HRESULT get;
    };
    const UINT unknown = GetClipboardFormatId("Orvel test nobody offers this");
    FORMATETC asStream = MakeDragFormat(notes);
    asStream.tymed = TYMED_ISTREAM;
    const Case cases[] = {
        {"offered, not rendered yet", MakeDragFormat(preset), S_OK, S_OK},
        {"not offered", MakeDragFormat(unknown), DV_E_CLIPFORMAT, DV_E_CLIPFORMAT},
        {"as a stream", asStream, DV_E_TYMED, DV_E_TYMED},
    };
    for (const Case& c : cases)
    {
        FORMATETC format = c.format;
        EXPECT_EQ(data->QueryGetData(&format), c.query) << c.what;
        STGMEDIUM medium{};
        EXPECT_EQ(data->GetData(&format, &medium), c.get) << c.what;
        if (c.get == S_OK)
            ReleaseStgMedium(&medium);
    }
    FORMATETC format = MakeDragFormat(notes);
    STGMEDIUM medium{};
    EXPECT_EQ(data->GetData(nullptr, &medium), DV_E_FORMATETC);
    EXPECT_EQ(data->GetData(&format, nullptr), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(nullptr), DV_E_FORMATETC);
    EXPECT_EQ(data->GetDataHere(&format, &medium), STG_E_MEDIUMFULL);
    EXPECT_EQ(data->DAdvise(&format, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(0), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_TRUE(provider.saved == std::vector<std::string>{kPreset});
}

TEST_F(DragDataObject, AnswersOnlyItsOwnInterfaces)
{
    void* out = nullptr;
    EXPECT_EQ(data->QueryInterface(IID_IDataObject, &out), S_OK);
    EXPECT_EQ(out, static_cast<IDataObject*>(data.get()));
    EXPECT_EQ(data->Release(), 1u);
    EXPECT_EQ(data->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(data->Release(), 1u);
    EXPECT_EQ(data->QueryInterface(IID_IDropSource, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    FORMATETC in = MakeDragFormat(notes);
    in.ptd = reinterpret_cast<DVTARGETDEVICE*>(&in);
    FORMATETC out2{};
    EXPECT_EQ(data->GetCanonicalFormatEtc(&in, &out2), DATA_S_SAMEFORMATETC);
    EXPECT_EQ(out2.cfFormat, notes);
    EXPECT_EQ(out2.ptd, nullptr);
}

// The source base lists its types by name.
TEST_F(DragDataObject, ListsRenderedFormatsFirstThenEveryTypeOfTheSource)
{
    EXPECT_EQ(Enumerate(*Formats()), (std::vector<UINT>{notes, preset, CF_UNICODETEXT}));

    FORMATETC format = MakeDragFormat(preset);
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    ReleaseStgMedium(&medium);
    EXPECT_EQ(Enumerate(*Formats()), (std::vector<UINT>{preset, notes, preset, CF_UNICODETEXT}));
}

TEST_F(DragDataObject, SkipResetAndCloneKeepThePlace)
{
    FORMATETC format = MakeDragFormat(preset);
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    ReleaseStgMedium(&medium);

    auto whole = Formats();
    FORMATETC three[3]{};
    ULONG fetched = 0;
    ASSERT_EQ(whole->Next(3, three, &fetched), S_OK);
    ASSERT_EQ(fetched, 3u);

    for (ULONG skipped = 0; skipped < 3; ++skipped)
    {
        auto formats = Formats();
        EXPECT_EQ(formats->Skip(skipped), S_OK);
        FORMATETC next{};
        ASSERT_EQ(formats->Next(1, &next, nullptr), S_OK) << skipped;
        EXPECT_EQ(next.cfFormat, three[skipped].cfFormat) << skipped;

        IEnumFORMATETC* clone = nullptr;
        ASSERT_EQ(formats->Clone(&clone), S_OK);
        std::unique_ptr<IEnumFORMATETC, ObjectRelease> owned(clone);
        EXPECT_EQ(Enumerate(*clone), Enumerate(*formats)) << skipped;
    }

    EXPECT_EQ(whole->Reset(), S_OK);
    EXPECT_EQ(Enumerate(*whole), (std::vector<UINT>{preset, notes, preset, CF_UNICODETEXT}));
    FORMATETC past{};
    EXPECT_EQ(whole->Next(1, &past, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

TEST_F(DragDataObject, AnEnumeratorKeepsItsDataObjectAlive)
{
    auto formats = Formats();
    data.reset();
    EXPECT_EQ(Enumerate(*formats), (std::vector<UINT>{notes, preset, CF_UNICODETEXT}));
}

TEST(DataObjectClipboard, ReadsAndWritesThroughTheDataObject)
{
    CDragDropSourceBase source;
    std::unique_ptr<Win32DragDataObject, ObjectRelease> data(new Win32DragDataObject(source));
    Win32DataObjectClipboard clipboard(data.get());

    const char16_t text[] = u"hi";
    EXPECT_FALSE(clipboard.HasData(kText));
    ASSERT_TRUE(clipboard.SetData(text, sizeof(text), kText));
    ASSERT_TRUE(clipboard.SetData("n", 1, kNotes));
    EXPECT_TRUE(clipboard.HasData(kText));
    EXPECT_FALSE(clipboard.SetData("x", 1, nullptr));
    EXPECT_FALSE(clipboard.Clear());
    EXPECT_EQ(clipboard.GetSequenceNumber(), -1);

    // The framework's text name is the system's Unicode text format.
    FORMATETC unicode = MakeDragFormat(CF_UNICODETEXT);
    EXPECT_EQ(data->QueryGetData(&unicode), S_OK);

    std::unique_ptr<IConstBuffer> read(clipboard.GetData(kText));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetSize(), int(sizeof(text)));
    EXPECT_EQ(std::memcmp(read->GetData(), text, sizeof(text)), 0);
    EXPECT_EQ(clipboard.GetData("Orvel test never set"), nullptr);

    std::vector<std::string> names;
    std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> types(clipboard.CreateTypesIterator());
    for (types->First(); !types->IsEnd(); types->Next())
        names.push_back(types->GetCurrent());
    EXPECT_EQ(names, (std::vector<std::string>{kText, kNotes}));

    Win32DataObjectClipboard none(nullptr);
    EXPECT_FALSE(none.SetData("x", 1, kText));
    EXPECT_FALSE(none.HasData(kText));
    EXPECT_EQ(none.GetData(kText), nullptr);
}

TEST(ClipboardFormatNames, MapBothWays)
{
    struct Case
    {
        const char* name;
        UINT fixed; // 0: a registered format
    };
    const Case cases[] = {
        {"Orvel::Win32::CF_UNICODETEXT", CF_UNICODETEXT},
        {"Orvel::Win32::CF_HDROP", CF_HDROP},
        {"Orvel test format names", 0},
    };
    for (const Case& c : cases)
    {
        const UINT id = GetClipboardFormatId(c.name);
        if (c.fixed != 0)
            EXPECT_EQ(id, c.fixed) << c.name;
        else
            EXPECT_GE(id, 0xC000u) << c.name;
        char name[256];
        GetClipboardFormatTypeName(id, name, sizeof(name));
        EXPECT_STREQ(name, c.name);
        char cut[6];
        GetClipboardFormatTypeName(id, cut, sizeof(cut));
        EXPECT_STREQ(cut, std::string(c.name).substr(0, 5).c_str());
    }
    EXPECT_EQ(GetClipboardFormatId(nullptr), 0u);
    char name[8] = "stale";
    GetClipboardFormatTypeName(1, name, sizeof(name));
    EXPECT_STREQ(name, "");
}

} // namespace
