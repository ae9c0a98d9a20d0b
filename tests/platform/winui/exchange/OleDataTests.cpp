// The generic data container of data objects: entries kept per format, aspect and index,
// media copied or taken over, the answers of QueryGetData, and references of shared media.

#include "platform/winui/exchange/ole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using namespace Orvel::WinUi;

// A movable block has to be locked to get its address. Just the bytes are copied, without a
// terminating zero, so "abc" makes a block of 3 bytes, and the caller owns it.
HGLOBAL OleBlockOf(const std::string& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// The length comes from GlobalSize, so comparing with "abc" also checks that the block reports
// exactly 3 bytes. A block that cannot be locked gives an empty string.
std::string BytesOf(HGLOBAL block)
{
    auto* data = static_cast<const char*>(GlobalLock(block));
    std::string bytes = data != nullptr ? std::string(data, GlobalSize(block)) : std::string();
    GlobalUnlock(block);
    return bytes;
}

// The defaults ask for the content as a global block; index -1 stands for the whole of it, and no
// target device is named.
FORMATETC Format(CLIPFORMAT format, DWORD tymed = TYMED_HGLOBAL, DWORD aspect = DVASPECT_CONTENT,
                 LONG index = -1)
{
    return FORMATETC{format, nullptr, aspect, index, tymed};
}

// Without a release object, ReleaseStgMedium frees the block itself; with one, it only releases
// that object.
STGMEDIUM Global(HGLOBAL block, IUnknown* release = nullptr)
{
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    medium.pUnkForRelease = release;
    return medium;
}

// A counted object standing for a stream or a release object.
class COleCounted : public IUnknown
{
public:
    HRESULT QueryInterface(const IID&, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count; }
    // Never deletes, so a test can still read the count after it has fallen to zero.
    ULONG Release() override { return --count; }
    ULONG count = 1;
};

TEST(GenericDataContainer, ServesCopiesOfTheDataItWasGiven)
{
    CGenericDataObjectContainer container;
    FORMATETC text = Format(CF_UNICODETEXT);
    HGLOBAL original = OleBlockOf("abc");
    STGMEDIUM given = Global(original);
    // FALSE leaves the medium with the caller, who therefore frees the block on the next line.
    ASSERT_EQ(container.SetData(&text, &given, FALSE), S_OK);
    GlobalFree(original); // the container kept its own copy

    // The second round shows that each GetData hands out a block of its own: releasing the first
    // result does not take the data from the container.
    for (int round = 0; round < 2; ++round)
    {
        STGMEDIUM out{};
        ASSERT_EQ(container.GetData(&text, &out), S_OK);
        EXPECT_EQ(out.tymed, TYMED_HGLOBAL);
        EXPECT_EQ(BytesOf(out.hGlobal), "abc");
        ReleaseStgMedium(&out);
    }
}

TEST(GenericDataContainer, ReplacesTheEntryOfTheSameFormatAndAppendsOthers)
{
    CGenericDataObjectContainer container;
    FORMATETC text = Format(CF_UNICODETEXT);
    FORMATETC drop = Format(CF_HDROP);
    for (auto [format, bytes] : {std::pair{&text, "one"}, std::pair{&drop, "files"}, std::pair{&text, "two"}})
    {
        // TRUE hands the block over to the container, so the test frees none of the three.
        STGMEDIUM medium = Global(OleBlockOf(bytes));
        ASSERT_EQ(container.SetData(format, &medium, TRUE), S_OK);
    }
    // "two" took the place of "one" at index 0 and left the files at index 1, so three calls make
    // two entries.
    ASSERT_EQ(container.GetCount(), 2u);
    EXPECT_EQ(container.GetFormat(0)->cfFormat, CF_UNICODETEXT);
    EXPECT_EQ(container.GetFormat(1)->cfFormat, CF_HDROP);
    EXPECT_EQ(container.GetFormat(2), nullptr);
    STGMEDIUM out{};
    ASSERT_EQ(container.GetData(&text, &out), S_OK);
    EXPECT_EQ(BytesOf(out.hGlobal), "two");
    ReleaseStgMedium(&out);
}

TEST(GenericDataContainer, AnswersEachKindOfRequest)
{
    CGenericDataObjectContainer container;
    FORMATETC text = Format(CF_UNICODETEXT);
    STGMEDIUM medium = Global(OleBlockOf("x"));
    ASSERT_EQ(container.SetData(&text, &medium, TRUE), S_OK);

    // The two calls answer differently, hence two columns: a query ignores the index and names the
    // part that does not match, while GetData needs the index too and answers most mismatches with
    // DV_E_FORMATETC.
    struct Case
    {
        const char* what;
        FORMATETC format;
        HRESULT query;
        HRESULT get;
    };
    const Case cases[] = {
        {"held", Format(CF_UNICODETEXT), S_OK, S_OK},
        {"held, any of several media", Format(CF_UNICODETEXT, TYMED_HGLOBAL | TYMED_ISTREAM), S_OK, S_OK},
        {"held, as a stream", Format(CF_UNICODETEXT, TYMED_ISTREAM), DV_E_TYMED, DV_E_TYMED},
        {"another format", Format(CF_HDROP), DV_E_CLIPFORMAT, DV_E_FORMATETC},
        {"another index", Format(CF_UNICODETEXT, TYMED_HGLOBAL, DVASPECT_CONTENT, 2), S_OK, DV_E_FORMATETC},
        {"not the content", Format(CF_UNICODETEXT, TYMED_HGLOBAL, 4), DV_E_DVASPECT, DV_E_FORMATETC},
    };
    for (const Case& c : cases)
    {
        // The calls take a pointer to a format that is not const, so each case passes a copy.
        FORMATETC format = c.format;
        EXPECT_EQ(container.QueryGetData(&format), c.query) << c.what;
        STGMEDIUM out{};
        EXPECT_EQ(container.GetData(&format, &out), c.get) << c.what;
        if (c.get == S_OK)
            ReleaseStgMedium(&out);
    }
    // A missing format or medium to read from is E_INVALIDARG; a missing place for the result is
    // E_POINTER.
    STGMEDIUM out{};
    EXPECT_EQ(container.GetData(nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(container.GetData(&text, nullptr), E_POINTER);
    EXPECT_EQ(container.QueryGetData(nullptr), E_INVALIDARG);
    EXPECT_EQ(container.SetData(&text, nullptr, TRUE), E_INVALIDARG);

    CGenericDataObjectContainer empty;
    // With no entry at all the answer is DV_E_TYMED, not the DV_E_CLIPFORMAT given when only
    // another format is held.
    EXPECT_EQ(empty.QueryGetData(&text), DV_E_TYMED);
}

TEST(GenericDataContainer, KeepsItsOwnTargetDeviceRecord)
{
    CGenericDataObjectContainer container;
    auto* device = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(16));
    std::memset(device, 0x5A, 16);
    // Written after the fill, which would overwrite it. The size tells how many bytes belong to
    // the record.
    device->tdSize = 16;
    FORMATETC format = Format(CF_UNICODETEXT);
    format.ptd = device;
    STGMEDIUM medium = Global(OleBlockOf("x"));
    ASSERT_EQ(container.SetData(&format, &medium, TRUE), S_OK);
    // The caller's record is gone before the kept one is read, so the container must have copied
    // it. Byte 15, the last of the 16, shows that the copy covers the whole size.
    CoTaskMemFree(device);

    const DVTARGETDEVICE* kept = container.GetFormat(0)->ptd;
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept, device);
    EXPECT_EQ(kept->tdSize, 16u);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(kept)[15], 0x5A);
}

// The stream's count goes 1, 2 when it is set, 3 while a result is out, 2 after that is released,
// and 1 once the container is destroyed. The inner block exists so that the container ends before
// the last checks.
TEST(GenericDataContainer, SharesStreamsAndReleaseObjectsByReference)
{
    COleCounted stream;
    COleCounted owner;
    {
        CGenericDataObjectContainer container;
        FORMATETC format = Format(CF_UNICODETEXT, TYMED_ISTREAM);
        STGMEDIUM medium{};
        medium.tymed = TYMED_ISTREAM;
        medium.pstm = &stream;
        medium.pUnkForRelease = &owner;
        ASSERT_EQ(container.SetData(&format, &medium, FALSE), S_OK);
        EXPECT_EQ(stream.count, 2u);
        EXPECT_EQ(owner.count, 2u);

        STGMEDIUM out{};
        ASSERT_EQ(container.GetData(&format, &out), S_OK);
        EXPECT_EQ(out.pstm, &stream);
        EXPECT_EQ(stream.count, 3u);
        ReleaseStgMedium(&out);
        EXPECT_EQ(stream.count, 2u);
        EXPECT_EQ(owner.count, 2u);
    }
    // The container let go of what it held.
    EXPECT_EQ(stream.count, 1u);
    EXPECT_EQ(owner.count, 1u);
}

TEST(GenericDataContainer, ABlockWithAReleaseObjectIsLeftToThatObject)
{
    COleCounted owner;
    HGLOBAL block = OleBlockOf("kept");
    STGMEDIUM medium = Global(block, &owner);
    // The owner's count falls from 1 to 0 and the block stays allocated, so the test can still
    // read it and has to free it.
    ReleaseStgMedium(&medium);
    EXPECT_EQ(owner.count, 0u);
    EXPECT_EQ(BytesOf(block), "kept");
    EXPECT_EQ(medium.tymed, TYMED_NULL);
    GlobalFree(block);
}

} // namespace
