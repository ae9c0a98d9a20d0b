// The drag image and the effect cursors: the source helper's answers, the image window
// that follows the pointer during the loop (its pixels, colour key, place and end), and
// the cursor the loop shows for each effect when the source leaves it the cursor.

#include "OleTestObjects.h"
#include "tests/platform/winui/WindowTestSupport.h"

#include "platform/wingdi/wingdi.h"
#include "platform/winui/exchange/ole.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::Tests::WinUiTest;
namespace T = Orvel::WinUi::Testing;
namespace G = Orvel::WinGdi;

// A data object that stores what is set on it.
class CStoreData final : public CStackDataObject
{
public:
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override { return store.GetData(format, medium); }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return STG_E_MEDIUMFULL; }
    HRESULT QueryGetData(FORMATETC* format) override { return store.QueryGetData(format); }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return DATA_S_SAMEFORMATETC; }
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override
    {
        return refuse ? DV_E_FORMATETC : store.SetData(format, medium, release);
    }

    CGenericDataObjectContainer store;
    bool refuse = false;
};

class CCursorSource final : public CHandDropSource
{
public:
    HRESULT GiveFeedback(DWORD) override { return ownCursor ? S_OK : DRAGDROP_S_USEDEFAULTCURSORS; }
    bool ownCursor = false;
};

// Answers its fixed effect and writes down the cursor each DragOver finds.
class CCursorTarget final : public TStackObject<IDropTarget>
{
public:
    HRESULT DragEnter(IDataObject*, DWORD, POINT, DWORD* effect) override
    {
        *effect &= answer;
        entered = true;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINT, DWORD* effect) override
    {
        cursorsSeen.push_back(GetCursor());
        *effect &= answer;
        return S_OK;
    }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject*, DWORD, POINT, DWORD* effect) override
    {
        *effect &= answer;
        return S_OK;
    }
    DWORD answer = DROPEFFECT_COPY;
    std::atomic<bool> entered{false};
    std::vector<HCURSOR> cursorsSeen;
};

// A 32-bit DIB section of the size, every pixel `argb`, with `inner` in its centre.
G::HBITMAP MakeImage(int width, int height, std::uint32_t argb, std::uint32_t inner)
{
    G::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    G::HBITMAP bitmap = G::CreateDIBSection(nullptr, &info, G::DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i)
        pixels[i] = argb;
    pixels[(height / 2) * width + width / 2] = inner;
    return bitmap;
}

IDragSourceHelper* MakeHelper()
{
    IDragSourceHelper* helper = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                               reinterpret_cast<void**>(&helper)),
              S_OK);
    return helper;
}

class DragImage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T::UseMemoryBackend();
        top = CreateWindowExA(0, RecordingClass(), "T", WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
        T::PumpUntilIdle(LayerNowMs() + 5000);
    }
    void TearDown() override
    {
        RevokeDragDrop(top);
        DestroyWindow(top);
    }

    // Presses at (150, 150), runs the loop while a helper thread moves to (170, 160),
    // calls `during` there and then releases or presses Escape.
    HRESULT Drag(IDropSource& source, bool escape, const std::function<void()>& during)
    {
        T::MoveMouse(150, 150);
        T::PressButton(0);
        T::PumpUntilIdle(LayerNowMs() + 5000);
        std::atomic<bool> handDone{false};
        std::thread hand(
            [&]
            {
                Orvel::Tests::WaitFor([&] { return target.entered || FindImage() != nullptr; },
                                      std::chrono::seconds(10));
                T::WaitUntilIdle(top, 5000);
                T::MoveMouse(170, 160);
                T::WaitUntilIdle(top, 5000);
                during();
                if (escape)
                {
                    T::KeyDown(VK_ESCAPE);
                    T::KeyUp(VK_ESCAPE);
                }
                T::ReleaseButton(0);
                handDone = true;
            });
        if (startCursor != nullptr)
            SetCursor(startCursor);
        DWORD effect = 0;
        const HRESULT result = DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
        cursorAfter = GetCursor();
        while (!handDone)
            T::PumpUntilIdle(LayerNowMs() + 5000);
        hand.join();
        T::PumpUntilIdle(LayerNowMs() + 5000);
        return result;
    }

    static HWND FindImage() { return T::FindWindowByTitle("#OrvelDragImage"); }

    HWND top = nullptr;
    HCURSOR startCursor = nullptr;
    HCURSOR cursorAfter = nullptr;
    CStoreData data;
    CCursorTarget target;
};

TEST_F(DragImage, HelperAnswers)
{
    void* out = &out;
    EXPECT_EQ(CoCreateInstance(CLSID{1}, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(
        CoCreateInstance(CLSID_DragDropHelper, &data, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper, &out),
        CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTarget, &out),
              E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    IDragSourceHelper2* helper2 = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper2,
                               reinterpret_cast<void**>(&helper2)),
              S_OK);
    EXPECT_EQ(helper2->SetFlags(DSH_ALLOWDROPDESCRIPTIONTEXT), S_OK);
    helper2->Release();

    IDragSourceHelper* helper = MakeHelper();
    ASSERT_NE(helper, nullptr);
    G::HBITMAP image = MakeImage(8, 6, 0xFF112233, 0xFF445566);
    G::HDC memory = G::CreateCompatibleDC(nullptr);
    G::HBITMAP opaque = G::CreateCompatibleBitmap(memory, 8, 6);
    G::DeleteDC(memory);
    struct Case
    {
        const char* what;
        G::HBITMAP bitmap;
        LONG width;
        LONG height;
        bool refuse;
        HRESULT result;
    };
    const Case cases[] = {
        {"no bitmap", nullptr, 8, 6, false, E_INVALIDARG},
        {"pixels not addressable", opaque, 8, 6, false, E_INVALIDARG},
        {"larger than the bitmap", image, 9, 6, false, E_INVALIDARG},
        {"empty", image, 0, 6, false, E_INVALIDARG},
        {"data object refuses", image, 8, 6, true, DV_E_FORMATETC},
        {"accepted", image, 8, 6, false, S_OK},
    };
    for (const Case& c : cases)
    {
        data.refuse = c.refuse;
        SHDRAGIMAGE description{SIZE{c.width, c.height}, POINT{2, 3}, c.bitmap, 0};
        EXPECT_EQ(helper->InitializeFromBitmap(&description, &data), c.result) << c.what;
    }
    EXPECT_EQ(data.store.GetCount(), 1u);
    EXPECT_EQ(helper->InitializeFromBitmap(nullptr, &data), E_INVALIDARG);
    // A window that gives no image of its own.
    POINT point{1, 1};
    EXPECT_EQ(helper->InitializeFromWindow(top, &point, &data), E_FAIL);
    EXPECT_EQ(helper->InitializeFromWindow(nullptr, &point, &data), E_INVALIDARG);
    helper->Release();
    G::DeleteObject(image);
    G::DeleteObject(opaque);
}

TEST_F(DragImage, FollowsThePointerDuringTheDragOnly)
{
    struct Case
    {
        const char* what;
        std::uint32_t fill;
        std::uint32_t centre;
        COLORREF key;
        std::uint32_t shownFill;
        std::uint32_t shownCentre;
    };
    const Case cases[] = {
        {"alpha kept", 0x80400000, 0xFF00FF00, 0x00FFFFFF, 0x80400000, 0xFF00FF00},
        {"no alpha: the key colour is transparent", 0x00FFFFFF, 0x000000FF, 0x00FFFFFF, 0x00000000,
         0xFF0000FF},
    };
    for (const Case& c : cases)
    {
        IDragSourceHelper* helper = MakeHelper();
        G::HBITMAP bitmap = MakeImage(20, 10, c.fill, c.centre);
        SHDRAGIMAGE description{SIZE{20, 10}, POINT{5, 4}, bitmap, c.key};
        ASSERT_EQ(helper->InitializeFromBitmap(&description, &data), S_OK) << c.what;
        G::DeleteObject(bitmap);
        helper->Release();

        RECT placed{};
        std::uint32_t fill = 1;
        std::uint32_t centre = 1;
        CCursorSource source;
        const HRESULT result = Drag(source, true,
                                    [&]
                                    {
                                        HWND image = FindImage();
                                        GetWindowRect(image, &placed);
                                        T::ReadPixel(image, 0, 0, &fill);
                                        T::ReadPixel(image, 10, 5, &centre);
                                    });
        EXPECT_EQ(result, DRAGDROP_S_CANCEL) << c.what;
        EXPECT_EQ(placed.left, 165) << c.what;
        EXPECT_EQ(placed.top, 156) << c.what;
        EXPECT_EQ(placed.right, 185) << c.what;
        EXPECT_EQ(placed.bottom, 166) << c.what;
        EXPECT_EQ(fill, c.shownFill) << c.what;
        EXPECT_EQ(centre, c.shownCentre) << c.what;
        EXPECT_EQ(FindImage(), nullptr) << c.what;
    }
}

TEST_F(DragImage, LoopShowsTheEffectCursorUnlessTheSourceSetsOne)
{
    ASSERT_EQ(RegisterDragDrop(top, &target), S_OK);
    const HCURSOR before = LoadCursorA(nullptr, IDC_IBEAM);
    const HCURSOR copy = GetDragEffectCursor(DROPEFFECT_COPY);
    const HCURSOR link = GetDragEffectCursor(DROPEFFECT_LINK);
    EXPECT_NE(copy, nullptr);
    EXPECT_NE(link, nullptr);
    EXPECT_NE(copy, link);
    EXPECT_EQ(GetDragEffectCursor(DROPEFFECT_COPY), copy);
    EXPECT_EQ(GetDragEffectCursor(DROPEFFECT_NONE), LoadCursorA(nullptr, IDC_NO));
    EXPECT_EQ(GetDragEffectCursor(DROPEFFECT_MOVE | DROPEFFECT_COPY), LoadCursorA(nullptr, IDC_ARROW));
    CursorImage drawn;
    ASSERT_TRUE(GetCursorImage(copy, &drawn));
    EXPECT_EQ(drawn.width, 32);
    EXPECT_FALSE(DestroyCursor(copy)) << "the loop's cursors live as long as the process";
    EXPECT_TRUE(GetCursorImage(copy, &drawn));

    struct Case
    {
        const char* what;
        DWORD answer;
        bool ownCursor;
        HCURSOR shown;
    };
    const Case cases[] = {
        {"copy", DROPEFFECT_COPY, false, copy},
        {"move", DROPEFFECT_MOVE, false, LoadCursorA(nullptr, IDC_ARROW)},
        {"refused", DROPEFFECT_NONE, false, LoadCursorA(nullptr, IDC_NO)},
        {"the source's own cursor", DROPEFFECT_COPY, true, before},
    };
    for (const Case& c : cases)
    {
        target.answer = c.answer;
        target.entered = false;
        target.cursorsSeen.clear();
        startCursor = before;
        CCursorSource source;
        source.ownCursor = c.ownCursor;
        Drag(source, false, [] {});
        ASSERT_FALSE(target.cursorsSeen.empty()) << c.what;
        EXPECT_EQ(target.cursorsSeen.front(), c.shown) << c.what;
        EXPECT_EQ(cursorAfter, before) << c.what;
    }
}

IDropTargetHelper* MakeTargetHelper()
{
    IDropTargetHelper* helper = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper,
                               reinterpret_cast<void**>(&helper)),
              S_OK);
    return helper;
}

// Puts a 20 x 10 image with its pointer spot at (5, 4) into the data object.
void PutImage(CStoreData& data)
{
    IDragSourceHelper* helper = MakeHelper();
    G::HBITMAP bitmap = MakeImage(20, 10, 0xFF204060, 0xFF00FF00);
    SHDRAGIMAGE description{SIZE{20, 10}, POINT{5, 4}, bitmap, 0};
    EXPECT_EQ(helper->InitializeFromBitmap(&description, &data), S_OK);
    G::DeleteObject(bitmap);
    helper->Release();
}

TEST_F(DragImage, TheTargetHelperShowsMovesHidesAndRemovesTheImage)
{
    PutImage(data);
    IDropTargetHelper* helper = MakeTargetHelper();
    ASSERT_NE(helper, nullptr);
    POINT at{200, 150};
    EXPECT_EQ(helper->DragEnter(nullptr, &data, &at, DROPEFFECT_COPY), E_INVALIDARG);
    EXPECT_EQ(helper->DragEnter(top, nullptr, &at, DROPEFFECT_COPY), E_INVALIDARG);
    EXPECT_EQ(helper->DragOver(nullptr, DROPEFFECT_COPY), E_INVALIDARG);
    EXPECT_EQ(FindImage(), nullptr);

    // Outside a drag loop the helper shows the data object's own image.
    struct Step
    {
        const char* what;
        std::function<HRESULT()> call;
        bool shown;
        POINT topLeft; // when shown: the pointer minus the image's spot
    };
    POINT over{210, 160};
    const Step steps[] = {
        {"enter", [&] { return helper->DragEnter(top, &data, &at, DROPEFFECT_COPY); }, true, {195, 146}},
        {"over", [&] { return helper->DragOver(&over, DROPEFFECT_COPY); }, true, {205, 156}},
        {"hidden", [&] { return helper->Show(FALSE); }, false, {}},
        {"moved while hidden", [&] { return helper->DragOver(&at, DROPEFFECT_COPY); }, false, {}},
        {"shown again", [&] { return helper->Show(TRUE); }, true, {195, 146}},
        {"leave", [&] { return helper->DragLeave(); }, false, {}},
        {"enter again", [&] { return helper->DragEnter(top, &data, &over, DROPEFFECT_MOVE); }, true, {205, 156}},
        {"drop", [&] { return helper->Drop(&data, &over, DROPEFFECT_MOVE); }, false, {}},
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(step.call(), S_OK) << step.what;
        HWND image = FindImage();
        EXPECT_EQ(image != nullptr, step.shown) << step.what;
        if (image == nullptr || !step.shown)
            continue;
        RECT placed{};
        GetWindowRect(image, &placed);
        EXPECT_EQ(placed.left, step.topLeft.x) << step.what;
        EXPECT_EQ(placed.top, step.topLeft.y) << step.what;
    }
    helper->Release();
}

// A drop target that passes its calls to a target helper and hides the image while
// the pointer moves over it.
class CHelperTarget final : public TStackObject<IDropTarget>
{
public:
    HRESULT DragEnter(IDataObject* data, DWORD, POINT point, DWORD* effect) override
    {
        *effect &= DROPEFFECT_COPY;
        entered = true;
        return helper->DragEnter(window, data, &point, *effect);
    }
    HRESULT DragOver(DWORD, POINT point, DWORD* effect) override
    {
        *effect &= DROPEFFECT_COPY;
        helper->DragOver(&point, *effect);
        return helper->Show(FALSE);
    }
    HRESULT DragLeave() override { return helper->DragLeave(); }
    HRESULT Drop(IDataObject* data, DWORD, POINT point, DWORD* effect) override
    {
        *effect &= DROPEFFECT_COPY;
        dropped = true;
        return helper->Drop(data, &point, *effect);
    }
    IDropTargetHelper* helper = nullptr;
    HWND window = nullptr;
    std::atomic<bool> entered{false};
    bool dropped = false;
};

TEST_F(DragImage, InTheLoopTheTargetHelperHidesTheLoopsImage)
{
    PutImage(data);
    CHelperTarget helped;
    helped.helper = MakeTargetHelper();
    helped.window = top;
    ASSERT_EQ(RegisterDragDrop(top, &helped), S_OK);
    bool shownAfterOver = true;
    CCursorSource source;
    // The fixture's drag waits for its own target's entry or a shown image.
    const HRESULT result = Drag(source, false,
                                [&]
                                {
                                    shownAfterOver = FindImage() != nullptr;
                                });
    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_TRUE(helped.entered);
    EXPECT_FALSE(shownAfterOver) << "the target hid the image while over it";
    EXPECT_TRUE(helped.dropped);
    EXPECT_EQ(FindImage(), nullptr);
    RevokeDragDrop(top);
    helped.helper->Release();
}

} // namespace
