// The light widget around a custom widget delegate: drawing through a device context
// at the surface's origin and inside its clip, the size both ways, the delegate's
// first say on mouse and key input, and the delegate's life.

#include "gui/widgets/CustomWidgetWrapper.h"

#include "core/base/Command.h"
#include "graphics/surface/AdaptedSurface.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/surface/CairoGdi.h"
#include "gui/win32/messages/NativeEvents.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winui/api/winui.h"
#include "tests/gui/CustomWidgetTestDelegate.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace CwGraphics = Orvel::Graphics;
namespace CwGdi = Orvel::WinGdi;
using Orvel::Tests::CustomWidgetTests::CTestDelegate;
using Orvel::Tests::CustomWidgetTests::SDelegateRecord;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DRectangle;
using Orvel::Core::C2DSize;
using Orvel::GUI::Widgets::CCustomWidgetWrapper;

// Listeners that run a function.
struct SCallCommand : Orvel::Core::ICommand
{
    explicit SCallCommand(std::function<void()> call) : call(std::move(call)) {}
    void Execute() override { call(); }
    std::function<void()> call;
};
template <class Arg>
struct SArgCallCommand : Orvel::Core::TIArgCommand<Arg>
{
    explicit SArgCallCommand(std::function<void(Arg)> call) : call(std::move(call)) {}
    void Execute(Arg arg) override { call(arg); }
    std::function<void(Arg)> call;
};

// A 32-bit DIB section selected into a memory DC.
struct SCustomDibTarget
{
    SCustomDibTarget(int width, int height)
        : bitmap(CwGraphics::CreateDIBSectionBitmap(C2DSize(width, height), 32))
    {
        old = CwGdi::SelectObject(dc, bitmap);
    }
    ~SCustomDibTarget()
    {
        CwGdi::SelectObject(dc, old);
        CwGdi::DeleteDC(dc);
        CwGdi::DeleteObject(bitmap);
    }
    // The points whose pixel has a red component.
    std::vector<std::string> RedPixels() const
    {
        const C2DSize size = CwGraphics::GetBitmapSize(bitmap);
        const auto* pixels = static_cast<const std::uint32_t*>(CwGraphics::GetBitmapBits(bitmap));
        std::vector<std::string> red;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                if ((pixels[y * size.width + x] & 0xFF0000) != 0)
                    red.push_back(std::to_string(x) + "," + std::to_string(y));
        return red;
    }
    CwGdi::HDC dc = CwGdi::CreateCompatibleDC(nullptr);
    CwGdi::HBITMAP bitmap;
    CwGdi::HGDIOBJ old = nullptr;
};

// Fills the rectangle with GDI, in the delegate's own coordinates.
void FillRedWithGdi(CwGdi::HDC dc, const CwGdi::RECT& rectangle)
{
    CwGdi::HBRUSH brush = CwGdi::CreateSolidBrush(0x0000FF); // COLORREF: red in the low byte
    CwGdi::FillRect(dc, &rectangle, brush);
    CwGdi::DeleteObject(brush);
}

TEST(CustomWidgetWrapper, GdiDrawingLandsAtTheSurfaceOriginInsideItsClip)
{
    SDelegateRecord record;
    auto* delegate = new CTestDelegate(&record);
    delegate->onDraw = [](CwGdi::HDC dc) { FillRedWithGdi(dc, CwGdi::RECT{0, 0, 4, 3}); };
    CCustomWidgetWrapper wrapper(delegate);
    wrapper.SetSize({20, 20});

    SCustomDibTarget target(40, 30);
    {
        std::unique_ptr<CwGraphics::IAdaptedDrawSurface> surface(
            CwGraphics::CreateAdaptedSurfaceForDC(target.dc));
        ASSERT_NE(surface, nullptr);
        surface->GetTransform().Translate(10, 5);
        surface->GetPath().Rectangle(2, 1, 10, 9);
        surface->ClipWithPath();
        wrapper.GetWidgetGraphics()->Draw(*surface);
        surface->DetachDC();
    }
    EXPECT_EQ(record.draws, 1);
    EXPECT_EQ(record.scaleX, 1.0);
    EXPECT_EQ(record.scaleY, 1.0);
    // (0, 0)-(4, 3) moved by (10, 5), cut to the clip (12, 6)-(22, 15).
    EXPECT_EQ(target.RedPixels(), (std::vector<std::string>{"12,6", "13,6", "12,7", "13,7"}));
}

TEST(CustomWidgetWrapper, DrawIsCalledOnlyWithADeviceContextAndSomethingToDraw)
{
    struct SCase
    {
        const char* name;
        bool withDC;
        bool skipDraw;
        bool hasGraphics;
        double scale;
        int draws;
    };
    const SCase cases[] = {
        {"device context", true, false, true, 2.0, 1},
        {"plain image surface", false, false, true, 1.0, 0},
        {"nothing to draw", true, true, true, 1.0, 0},
        {"no graphics", true, false, false, 1.0, 0},
    };
    for (const SCase& c : cases)
    {
        SDelegateRecord record;
        auto* delegate = new CTestDelegate(&record);
        delegate->skipDraw = c.skipDraw;
        delegate->hasGraphics = c.hasGraphics;
        CCustomWidgetWrapper wrapper(delegate);
        wrapper.SetSize({8, 8});
        SCustomDibTarget target(16, 16);
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
        cairo_t* context = cairo_create(image);
        std::unique_ptr<CwGraphics::IDrawSurface> surface;
        CwGraphics::IAdaptedDrawSurface* adapted = nullptr;
        if (c.withDC)
            surface.reset(adapted = CwGraphics::CreateAdaptedSurfaceForDC(target.dc));
        else
            surface = std::make_unique<CwGraphics::CairoDrawSurface>(context);
        surface->GetTransform().Scale(c.scale, c.scale);
        wrapper.GetWidgetGraphics()->Draw(*surface);
        if (adapted != nullptr)
            adapted->DetachDC();
        surface.reset();
        cairo_destroy(context);
        cairo_surface_destroy(image);
        EXPECT_EQ(record.draws, c.draws) << c.name;
        if (c.draws != 0)
        {
            EXPECT_EQ(record.scaleX, c.scale) << c.name;
            EXPECT_EQ(record.scaleY, c.scale) << c.name;
        }
    }
}

TEST(CustomWidgetWrapper, SizesReachTheDelegateEveryTimeAndItsPreferenceKeepsUnsetSides)
{
    SDelegateRecord record;
    auto* delegate = new CTestDelegate(&record);
    CCustomWidgetWrapper wrapper(delegate);
    int sizeEvents = 0;
    SCallCommand counter([&] { ++sizeEvents; });
    wrapper.GetSizeChangedEvent().AddListener(&counter);

    wrapper.SetSize({30, 20});
    wrapper.SetSize({30, 20});
    wrapper.SetSize({-5, 7});
    EXPECT_EQ(record.widths, (std::vector<int>{30, 30, 0}));
    EXPECT_EQ(record.heights, (std::vector<int>{20, 20, 7}));
    EXPECT_EQ(wrapper.GetSize(), C2DSize(0, 7));
    EXPECT_EQ(sizeEvents, 2);

    wrapper.SetSize({30, 20});
    sizeEvents = 0;
    delegate->preferredWidth = -1;
    delegate->preferredHeight = 40;
    wrapper.SizeChanged();
    EXPECT_EQ(wrapper.GetSize(), C2DSize(30, 40));
    EXPECT_EQ(sizeEvents, 1);
    delegate->preferredHeight = -3;
    wrapper.SizeChanged();
    EXPECT_EQ(wrapper.GetSize(), C2DSize(30, 40)) << "no preference either way keeps the size";
    EXPECT_EQ(sizeEvents, 1);

    delegate->hasGraphics = false;
    delegate->preferredWidth = 90;
    wrapper.SizeChanged();
    EXPECT_EQ(wrapper.GetSize(), C2DSize(30, 40)) << "a delegate without graphics has no preference";
    wrapper.GetSizeChangedEvent().Disconnect(&counter);
}

TEST(CustomWidgetWrapper, InvalidateAsksForThatRectangle)
{
    SDelegateRecord record;
    CCustomWidgetWrapper wrapper(new CTestDelegate(&record));
    wrapper.SetSize({50, 50});
    std::vector<C2DRectangle> rectangles;
    SArgCallCommand<const C2DRectangle&> listener([&](const C2DRectangle& rectangle)
                                                  { rectangles.push_back(rectangle); });
    wrapper.GetRectInvalidatedEvent().AddListener(&listener);
    static_cast<Orvel::GUI::IAppGuiNotifier&>(wrapper).Invalidate(3, 4, 10, 12);
    EXPECT_EQ(rectangles, (std::vector<C2DRectangle>{{3, 4, 10, 12}}));
    wrapper.GetRectInvalidatedEvent().Disconnect(&listener);
}

// Each mouse operation of the wrapper's target with the name the delegate records.
struct SMouseOperation
{
    const char* name;
    std::function<void(Orvel::GUI::IMouseTarget&)> call;
};

std::vector<SMouseOperation> MouseOperations(Orvel::GUI::IMouseEvent& event,
                                             Orvel::GUI::IMouseWheelEvent& wheel)
{
    using T = Orvel::GUI::IMouseTarget;
    return {
        {"left down", [&](T& t) { t.OnLeftButtonDown(event); }},
        {"left up", [&](T& t) { t.OnLeftButtonUp(event); }},
        {"left click", [&](T& t) { t.OnLeftClick(event); }},
        {"left double", [&](T& t) { t.OnLeftDoubleClick(event); }},
        {"right down", [&](T& t) { t.OnRightButtonDown(event); }},
        {"right up", [&](T& t) { t.OnRightButtonUp(event); }},
        {"right click", [&](T& t) { t.OnRightClick(event); }},
        {"right double", [&](T& t) { t.OnRightDoubleClick(event); }},
        {"enter", [&](T& t) { t.OnMouseEnter(event); }},
        {"move", [&](T& t) { t.OnMouseMove(event); }},
        {"hover", [&](T& t) { t.OnMouseHover(event); }},
        {"leave", [&](T& t) { t.OnMouseLeave(event); }},
        {"drag", [&](T& t) { t.OnMouseDrag(event); }},
        {"wheel", [&](T& t) { t.OnMouseWheel(wheel); }},
    };
}

// Everything the widget's own mouse target announces, as one count.
struct SOwnMouseEvents
{
    explicit SOwnMouseEvents(CCustomWidgetWrapper& widget) : widget(widget)
    {
        widget.GetEventsProvider().AddListener(&listener);
    }
    ~SOwnMouseEvents() { widget.GetEventsProvider().Disconnect(&listener); }
    CCustomWidgetWrapper& widget;
    int count = 0;
    SArgCallCommand<const Orvel::GUI::IEvent&> listener{[this](const Orvel::GUI::IEvent&) { ++count; }};
};

TEST(CustomWidgetWrapper, TheDelegateSeesEveryMouseEventFirstAndWhatItRefusesReachesTheWidget)
{
    Orvel::GUI::CWin32NativeEvent native(nullptr, Orvel::WinUi::WM_LBUTTONDOWN, Orvel::WinUi::MK_LBUTTON, 0,
                                         0);
    Orvel::GUI::CWin32MouseEvent event(native);
    Orvel::GUI::CWin32NativeEvent wheelNative(nullptr, Orvel::WinUi::WM_MOUSEWHEEL, 120 << 16, 0, 0);
    Orvel::GUI::CWin32MouseWheelEvent wheel(wheelNative);
    for (const bool consume : {false, true})
    {
        for (const SMouseOperation& operation : MouseOperations(event, wheel))
        {
            SDelegateRecord record;
            auto* delegate = new CTestDelegate(&record);
            delegate->consumeMouse = consume;
            CCustomWidgetWrapper wrapper(delegate);
            SOwnMouseEvents own(wrapper);
            operation.call(*wrapper.GetMouseTarget());
            EXPECT_EQ(record.calls, std::vector<std::string>{operation.name}) << operation.name;
            EXPECT_EQ(own.count != 0, !consume) << operation.name << (consume ? " consumed" : " refused");
        }
    }

    // A refused press still changes the widget's own state; a consumed one does not.
    for (const bool consume : {false, true})
    {
        SDelegateRecord record;
        auto* delegate = new CTestDelegate(&record);
        delegate->consumeMouse = consume;
        CCustomWidgetWrapper wrapper(delegate);
        wrapper.GetMouseTarget()->OnLeftButtonDown(event);
        EXPECT_EQ(wrapper.IsMouseOver(), !consume);
        EXPECT_EQ(wrapper.GetMouseTarget()->OnMouseDrag(event), consume) << "a consumed drag is handled";
    }
}

// Accepts every key for the widget's own key-pressed event.
struct SAllKeys : Orvel::GUI::IKeyEventFilter
{
    bool IsKeyHandled(const Orvel::GUI::IKeyEvent&) const override { return true; }
};

TEST(CustomWidgetWrapper, KeysGoToTheDelegateFirstItsKeyQueryIsFinalAndCharactersBypassIt)
{
    using Orvel::WinUi::WM_CHAR;
    using Orvel::WinUi::WM_KEYDOWN;
    Orvel::GUI::CWin32NativeEvent downNative(nullptr, WM_KEYDOWN, 0x41, 0, 0);
    Orvel::GUI::CWin32KeyEvent down(downNative);
    Orvel::GUI::CWin32NativeEvent charNative(nullptr, WM_CHAR, 'a', 0, 0);
    Orvel::GUI::CWin32KeyEvent character(charNative);

    for (const bool consume : {false, true})
    {
        SDelegateRecord record;
        auto* delegate = new CTestDelegate(&record);
        delegate->consumeKeys = consume;
        delegate->keyHandled = false;
        CCustomWidgetWrapper wrapper(delegate);
        SAllKeys filter;
        int pressed = 0;
        SArgCallCommand<const Orvel::GUI::IKeyEvent&> listener([&](const Orvel::GUI::IKeyEvent&)
                                                               { ++pressed; });
        wrapper.GetKeyPressedEvent(&filter).AddListener(&listener);
        Orvel::GUI::IKeyboardTarget& target = *wrapper.GetKeyboardTarget();

        EXPECT_FALSE(target.IsKeyHandled(down))
            << "the delegate's no stands although the widget takes every key";
        target.OnKeyDown(down);
        EXPECT_EQ(pressed, consume ? 0 : 1);
        EXPECT_TRUE(target.IsKeyHandled(character)) << "characters are the widget's own question";
        target.OnKeyDown(character);
        EXPECT_EQ(pressed, consume ? 1 : 2) << "characters always reach the widget";
        EXPECT_EQ(record.calls, (std::vector<std::string>{"is handled", "key down"}));
        wrapper.GetKeyPressedEvent(&filter).Disconnect(&listener);
    }

    // Without a keyboard handler the widget's own target answers.
    SDelegateRecord record;
    auto* delegate = new CTestDelegate(&record);
    delegate->hasKeyboard = false;
    CCustomWidgetWrapper wrapper(delegate);
    SAllKeys filter;
    SArgCallCommand<const Orvel::GUI::IKeyEvent&> listener([](const Orvel::GUI::IKeyEvent&) {});
    wrapper.GetKeyPressedEvent(&filter).AddListener(&listener);
    EXPECT_TRUE(wrapper.GetKeyboardTarget()->IsKeyHandled(down));
    wrapper.GetKeyPressedEvent(&filter).Disconnect(&listener);
}

TEST(CustomWidgetWrapper, FocusChangesReachTheDelegateAndTheWidget)
{
    SDelegateRecord record;
    CCustomWidgetWrapper wrapper(new CTestDelegate(&record));
    int focusEvents = 0;
    SCallCommand counter([&] { ++focusEvents; });
    wrapper.GetFocusChangedEvent().AddListener(&counter);
    Orvel::GUI::CWin32NativeEvent native(nullptr, Orvel::WinUi::WM_SETFOCUS, 0, 0, 0);
    Orvel::GUI::Private::CEvent event(native);
    wrapper.GetKeyboardTarget()->OnFocusGained(event);
    wrapper.GetKeyboardTarget()->OnFocusLost(event);
    EXPECT_EQ(record.calls, (std::vector<std::string>{"focus gained", "focus lost"}));
    EXPECT_EQ(focusEvents, 2);
    wrapper.GetFocusChangedEvent().Disconnect(&counter);
}

TEST(CustomWidgetWrapper, TheDelegateIsDisconnectedOnRequestAndDeletedOnceWithTheWrapper)
{
    SDelegateRecord record;
    {
        CCustomWidgetWrapper wrapper(new CTestDelegate(&record));
        static_cast<Orvel::Core::IDisconnect&>(wrapper).Disconnect();
        EXPECT_EQ(record.disconnects, 1);
        EXPECT_EQ(record.deletions, 0);
    }
    EXPECT_EQ(record.deletions, 1);

    // Without a delegate the wrapper is a plain light widget.
    CCustomWidgetWrapper empty(nullptr);
    empty.SetSize({5, 6});
    empty.SizeChanged();
    empty.Disconnect();
    EXPECT_EQ(empty.GetSize(), C2DSize(5, 6));
    EXPECT_FALSE(empty.GetWidgetGraphics()->HitTest(C2DPoint{1, 1}));
    Orvel::GUI::CWin32NativeEvent native(nullptr, Orvel::WinUi::WM_LBUTTONDOWN, Orvel::WinUi::MK_LBUTTON, 0,
                                         0);
    Orvel::GUI::CWin32MouseEvent event(native);
    empty.GetMouseTarget()->OnLeftButtonDown(event);
    EXPECT_TRUE(empty.IsMouseOver());
}

} // namespace
