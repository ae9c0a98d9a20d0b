// The WINDOW element of a skin on a real X server: the window opens and hides
// through <id>.visible, takes its owner's input while modal, remembers or forgets
// its position, reports moves, and the close box (WM_DELETE_WINDOW) only hides it.
// Needs DISPLAY (the test script runs the X11* suites under Xvfb); skips without it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DynamicObject.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "gui/core/WidgetAdapter.h"
#include "gui/win32/Window.h"
#include "platform/winui/backend.h"
#include "platform/winui/testing.h"
#include "platform/winui/winui.h"
#include "skin/model/SkinModel.h"
#include "skinui/GUISkinWidget.h"
#include "tests/skinui/SkinUITestSupport.h"

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include <X11/extensions/XTest.h>

namespace
{

namespace W = Orvel::WinUi;
namespace Obj = Orvel::DataModel::Objects;

using CTopWindow = Orvel::AppEngine::Testing::CTopWindow;

// Loads small skins into a widget hosted by a top-level window and compares the skin's parameters
// with what the toolkit and the X server report. Tests reach a parameter by its id in the skin
// model's object table, and each skin names in a P element the ids its test looks up. The X
// connection m_peer injects clicks, sends the close message and queries geometry. Effects arrive
// through events, so the helpers that write or click process them before they return. SCounter is
// the listener that turns value change events into a number.
struct SCounter : Orvel::Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

class X11WindowElement : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        // A skip or fatal failure inside the base SetUp only leaves that function, so it has to be
        // checked here before any window is created.
        if (IsSkipped() || HasFatalFailure())
            return;
        // P names the identifiers that the skin refers to ("ref").
        widget.GetLoader().GetHandler().AddCustomWidgetParser("P", new Orvel::AppEngine::Testing::CRecordingWidgetParser,
                                                              true);
        top.SetSize({400, 300});
        top.SetPosition({100, 100});
        ASSERT_TRUE(top.Create(W::HWND(nullptr)));
        widget.SetSize({400, 300});
        ASSERT_TRUE(widget.Create(*Orvel::GUI::GetOrCreateWidgetAdapter(top.GetHandle())));
        top.SetVisible(true);
        // WaitMapped gives the X window, or 0 if it never got mapped. Injected clicks reach only a
        // mapped window.
        ASSERT_NE(WaitMapped(top.GetHandle()), 0u);
    }
    // GoogleTest runs this after a skipped or failed SetUp too, so the windows may never have been
    // created. The order goes from the inside out: skin, widget, host window, then the fixture's
    // own state.
    void TearDown() override
    {
        widget.UnloadSkin();
        widget.DestroyNative();
        top.DestroyNative();
        X11PeerFixture::TearDown();
    }

    void Load(const std::string& elements)
    {
        // The assertion ends only this helper. The test body goes on, and its lookups then report
        // what is absent.
        ASSERT_TRUE(widget.LoadSkinText(("<SKIN width='400' height='300'>" + elements + "</SKIN>").c_str(),
                                        nullptr, 1.0));
        Pump();
    }
    Obj::ICaptureParam* Param(const char* id)
    {
        auto* object = widget.GetSkinData().GetSkinModel().GetObjects()->GetObject(id);
        return Orvel::Runtime::GetInterfaceAs<Obj::ICaptureParam>(object);
    }
    Obj::IConstCaptureParam* ConstParam(const char* id)
    {
        auto* object = widget.GetSkinData().GetSkinModel().GetObjects()->GetObject(id);
        return Orvel::Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(object);
    }
    // ASSERT macros need a void function, so a parameter that was not found is reported with
    // EXPECT and answered with -1.0, a value no test expects.
    double Value(const char* id)
    {
        Obj::IConstCaptureParam* param = ConstParam(id);
        EXPECT_NE(param, nullptr) << id;
        return param != nullptr ? param->GetValue() : -1.0;
    }
    // Pumps after the write, so callers can check windows and parameters right after it returns.
    void Write(const char* id, double value)
    {
        Obj::ICaptureParam* param = Param(id);
        ASSERT_NE(param, nullptr) << id;
        param->SetValue(value);
        Pump();
    }
    // Takes root coordinates, on the pointer's current screen (-1). Press and release are both
    // sent, so one click changes a mouse_down parameter twice.
    void Click(int x, int y)
    {
        XTestFakeMotionEvent(m_peer, -1, x, y, 0);
        XTestFakeButtonEvent(m_peer, 1, True, 0);
        XTestFakeButtonEvent(m_peer, 1, False, 0);
        Settle();
    }
    // The client origin of the X window in root coordinates.
    std::pair<int, int> ServerPosition(W::HWND window)
    {
        ::Window child = 0;
        int x = 0, y = 0;
        // Maps the window's own (0, 0) to the root, which also holds when a window manager has put
        // the window inside a frame.
        XTranslateCoordinates(m_peer, W::X11WindowOf(window), DefaultRootWindow(m_peer), 0, 0, &x, &y, &child);
        return {x, y};
    }

    // Declared before widget, so the hosted widget is destroyed before its host.
    CTopWindow top;
    Orvel::AppEngine::CGUISkinWidget widget;
};

// The skin asks for visible='true', yet a modal window must be hidden after loading. Writing 1 to
// w.visible shows it and disables top; writing 0 enables top again.
TEST_F(X11WindowElement, ModalWindowStartsHiddenAndTakesItsOwnersInputWhileShown)
{
    Load("<WIDGET id='b' width='400' height='300' mouse_sensitive='true'/>"
         "<WINDOW id='w' title='modal window' visible='true' modal='true' width='100' height='80' "
         "h_position='600' v_position='500'/>"
         "<P ref='w.visible;b.mouse_down'/>");
    EXPECT_EQ(W::Testing::FindWindowByTitle("modal window"), nullptr) << "the modal step hides it";
    EXPECT_EQ(Value("w.visible"), 0.0);

    SCounter presses;
    ASSERT_NE(ConstParam("b.mouse_down"), nullptr);
    // Listens before the window opens, so a press that got through to the disabled owner would be
    // counted.
    ConstParam("b.mouse_down")->GetValueChangedEvent().AddListener(&presses);
    Write("w.visible", 1.0);
    W::HWND window = W::Testing::FindWindowByTitle("modal window");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(WaitMapped(window), 0u);
    EXPECT_EQ(Value("w.visible"), 1.0);
    EXPECT_FALSE(W::IsWindowEnabled(top.GetHandle()));
    // top lies at (100, 100), so root (150, 150) is about (50, 50) inside it, over b and well away
    // from the modal window at (600, 500).
    Click(150, 150);
    EXPECT_EQ(presses.count, 0) << "the disabled owner takes no click";

    Write("w.visible", 0.0);
    EXPECT_TRUE(W::IsWindowEnabled(top.GetHandle()));
    Click(150, 150);
    EXPECT_EQ(presses.count, 2) << "down and up again";
    // The parameter lives until the skin is unloaded in TearDown, longer than this local listener.
    ConstParam("b.mouse_down")->GetValueChangedEvent().Disconnect(&presses);
}

TEST_F(X11WindowElement, PositionsAreKeptMovedAndForgottenOnClose)
{
    // Hidden at first: the given position waits for the first opening.
    Load("<WINDOW id='w' title='placed window' visible='false' width='100' height='80' h_position='600' "
         "v_position='500' reset_position_on_close='true'/>"
         "<P ref='w.visible;w.h_position;w.v_position'/>");
    EXPECT_EQ(Value("w.h_position"), 600.0);
    Write("w.visible", 1.0);
    W::HWND window = W::Testing::FindWindowByTitle("placed window");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(WaitMapped(window), 0u);
    EXPECT_EQ(ServerPosition(window), std::make_pair(600, 500));
    // Under a window manager the client area, not the frame, keeps the position.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(m_peer, W::X11WindowOf(window), &hints, &supplied));
    // USPosition marks the position as the user's choice, which window managers tend to honour.
    // win_gravity counts only when PWinGravity is set.
    EXPECT_NE(hints.flags & USPosition, 0);
    EXPECT_NE(hints.flags & PWinGravity, 0);
    EXPECT_EQ(hints.win_gravity, StaticGravity);

    SCounter xChanges;
    Param("w.h_position")->GetValueChangedEvent().AddListener(&xChanges);
    Write("w.h_position", 120.0);
    EXPECT_EQ(ServerPosition(window).first, 120);
    EXPECT_EQ(xChanges.count, 0) << "a move to the written value reports nothing";
    // The listener hears only corrections made by the window. Going from 600 to 120 counted
    // nothing; 120.4 lands on pixel 120, so the value is set back to 120.0 and counted once.
    Write("w.h_position", 120.4);
    EXPECT_EQ(ServerPosition(window).first, 120);
    EXPECT_EQ(xChanges.count, 1) << "the window ended elsewhere than the value";
    EXPECT_EQ(Value("w.h_position"), 120.0);

    // Beyond the int range but below the unset value: clamped, then kept on the screen.
    Write("w.h_position", 5e12);
    W::RECT far{};
    W::GetWindowRect(window, &far);
    // The right side of a RECT is exclusive, so a window flush with the edge ends at origin plus
    // width. With origin 0 and width 1280, a rect 100 wide would start at 1180, and the parameter
    // must follow that.
    EXPECT_EQ(far.right, W::GetSystemMetrics(W::SM_XVIRTUALSCREEN) + W::GetSystemMetrics(W::SM_CXVIRTUALSCREEN))
        << "at the right edge of the screen";
    EXPECT_EQ(Value("w.h_position"), double(far.left));
    Param("w.h_position")->GetValueChangedEvent().Disconnect(&xChanges);

    Write("w.visible", 0.0);
    // With reset_position_on_close, hiding puts both parameters back to the unset value, so the
    // next opening has no position to restore.
    EXPECT_EQ(Value("w.h_position"), 9007199254740992.0);
    EXPECT_EQ(Value("w.v_position"), 9007199254740992.0);
    Write("w.visible", 1.0);
    ASSERT_NE(WaitMapped(window), 0u);
    W::RECT owner{}, placed{};
    W::GetWindowRect(top.GetHandle(), &owner);
    W::GetWindowRect(window, &placed);
    // Half of the width left over: an owner 400 wide and a window 100 wide give an offset of (400
    // - 100) / 2 = 150.
    EXPECT_EQ(placed.left - owner.left, (owner.right - owner.left - (placed.right - placed.left)) / 2)
        << "centred over its owner";
    EXPECT_EQ(Value("w.h_position"), double(placed.left));
}

TEST_F(X11WindowElement, CloseBoxHidesTheWindowAndVisibleFollows)
{
    Load("<WINDOW id='w' title='closable window' width='100' height='80'/><P ref='w.visible'/>");
    W::HWND window = W::Testing::FindWindowByTitle("closable window");
    ASSERT_NE(window, nullptr);
    const ::Window xwindow = WaitMapped(window);
    ASSERT_NE(xwindow, 0u);
    EXPECT_EQ(Value("w.visible"), 1.0);

    XEvent close{};
    // The message a window manager sends for the close box: format 32 with the protocol atom in
    // the first long. With an empty event mask, the server delivers it to the client that created
    // the window.
    close.xclient.type = ClientMessage;
    close.xclient.window = xwindow;
    close.xclient.message_type = XInternAtom(m_peer, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(m_peer, "WM_DELETE_WINDOW", False));
    XSendEvent(m_peer, xwindow, False, NoEventMask, &close);
    Settle();
    EXPECT_TRUE(W::IsWindow(window)) << "hidden, not destroyed";
    EXPECT_FALSE(W::IsWindowVisible(window));
    EXPECT_EQ(Value("w.visible"), 0.0);
}

} // namespace
