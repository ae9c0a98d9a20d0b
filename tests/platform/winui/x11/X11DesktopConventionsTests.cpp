// What a desktop reads of the layer's windows on a real server: the names, owners and
// types of top-levels, dialogs and pop-ups, the menu bar as a part of its window, and
// the stacking of owned windows above their owners. The suite needs DISPLAY (the test
// script runs it under Xvfb, without a window manager) and skips without it.

#include "tests/platform/winui/WindowTestSupport.h"

#include "core/files/ProgramPaths.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <future>
#include <string>
#include <unistd.h>

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its templates.
#include "tests/common/X11PeerFixture.h"
#include "tests/common/XProperties.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
using namespace Orvel::Tests::WinUiTest;

// The pixel tests compare against this value to tell the client area from the menu strip, so it
// has to stay equal to the colour PaintSolid draws.
constexpr unsigned long kFill = 0xC8285A; // what the recording class paints

// One left press as the layer delivered it; the point is in client coordinates, unpacked from the
// message's lParam.
struct SSeenButton
{
    HWND window;
    POINT point;
};

// The tests act through the Win32 calls and then read the result from the server over m_peer, so
// they check what another X client would see and not the layer's own idea of it.
class X11Desktop : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        // A skip or a fatal failure in the base only returns from the base's SetUp. Without this
        // check the code below would go on as if the connection were there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The lambda holds this fixture's address while the recorder is shared, so TearDown has to
        // clear it before the fixture goes away. It returns true for WM_PAINT only; a press is
        // noted and still reported as not handled.
        CurrentRecorder().handler = [this](HWND w, UINT m, WPARAM, LPARAM lp, LRESULT* result)
        {
            if (m == WM_LBUTTONDOWN)
                buttons.push_back({w, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}});
            if (m != WM_PAINT)
                return false;
            PaintSolid(w);
            *result = 0;
            return true;
        };
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too; clearing the handler is harmless
        // then and m_windows is empty.
        CurrentRecorder().handler = nullptr;
        // Creation order puts owners before what they own. Destroying an owner takes its owned
        // windows with it under Win32 rules, so a later handle may already be gone by its turn,
        // hence IsWindow.
        for (HWND window : m_windows)
            if (IsWindow(window))
                DestroyWindow(window);
        X11PeerFixture::TearDown();
    }

    // A window made here is remembered for TearDown, so a test that leaves early at a failed
    // ASSERT needs no cleanup of its own.
    HWND Make(const char* title, DWORD style, DWORD exStyle, int x, int y, int w, int h, HWND owner = nullptr)
    {
        HWND window = CreateWindowExA(exStyle, RecordingClass(), title, style, x, y, w, h, owner, nullptr,
                                      nullptr, nullptr);
        m_windows.push_back(window);
        return window;
    }

    // A property's items as the server holds them (32-bit items come as longs).
    std::vector<long> ItemsOf(::Window xwindow, const char* property)
    {
        // Qualified because the member hides the free function of the same name inside the class.
        return Orvel::Tests::ItemsOf(m_peer, xwindow, property);
    }

    // Returns an empty string when the property is missing, is not of type UTF8_STRING or is not
    // made of 8-bit items, so a comparison with a title also checks the property's type.
    std::string Utf8PropertyOf(::Window xwindow, const char* property)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string text;
        // The length counts 32-bit units: 1024 of them read at most 4096 bytes, and a longer text
        // would come back cut. When the type differs, the call still succeeds but delivers no
        // items.
        if (XGetWindowProperty(m_peer, xwindow, XInternAtom(m_peer, property, False), 0, 1024, False,
                               XInternAtom(m_peer, "UTF8_STRING", False), &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr && format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        // Outside the condition above, since Xlib can hand back a buffer even when the format is
        // not the wanted one.
        if (data != nullptr)
            XFree(data);
        return text;
    }

    // WM_NAME decoded from its ICCCM encoding to UTF-8.
    std::string IcccmNameOf(::Window xwindow)
    {
        XTextProperty property{};
        std::string text;
        if (XGetWMName(m_peer, xwindow, &property) == 0)
            return text;
        char** list = nullptr;
        int count = 0;
        // A positive result counts characters that could not be converted, and only negative ones
        // are errors. A partly converted name is therefore returned and fails the caller's
        // comparison visibly.
        if (Xutf8TextPropertyToTextList(m_peer, &property, &list, &count) >= Success && count > 0)
            text = list[0];
        if (list != nullptr)
            XFreeStringList(list);
        // The property's bytes and the converted list are separate allocations; the list has its
        // own release call above.
        XFree(property.value);
        return text;
    }

    // Bottom to top, as the server stacks the root's children.
    int StackIndex(::Window xwindow)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // Stays -1 when the window is not a direct child of the root. With root children {owner,
        // dialog} the owner gives 0 and the dialog 1, so the greater index is the window in front.
        int index = -1;
        if (XQueryTree(m_peer, DefaultRootWindow(m_peer), &root, &parent, &children, &count) != 0)
            for (unsigned int i = 0; i < count; ++i)
                if (children[i] == xwindow)
                    index = int(i);
        if (children != nullptr)
            XFree(children);
        return index;
    }

    // Takes a point relative to the X window's own corner, which includes a menu strip if there is
    // one. The press goes through the server's hit testing, so it reaches whatever window is on
    // top there.
    void ClickAt(::Window xwindow, int x, int y)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), x, y, &rootX, &rootY, &child);
        // XTest wants root coordinates, and its button events carry no position, so the pointer
        // has to be moved before the press.
        XTestFakeMotionEvent(m_peer, -1, rootX, rootY, 0);
        XTestFakeButtonEvent(m_peer, 1, True, 0);
        XTestFakeButtonEvent(m_peer, 1, False, 0);
        // Gives the layer the chance to take in the press, so the caller can look at buttons and
        // the stacking right after.
        Settle();
    }

    std::vector<HWND> m_windows;
    // Grows over the whole test; a test that counts presses clears it first.
    std::vector<SSeenButton> buttons;
};

TEST_F(X11Desktop, TopLevelsDialogsAndPopupsCarryWhatTheDesktopReadsOfThem)
{
    HWND owner = Make("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 10, 10, 300, 200);
    ::Window ownerX = WaitMapped(owner);
    ASSERT_NE(ownerX, 0u);
    struct Case
    {
        const char* what;
        const char* title;
        DWORD style;
        DWORD exStyle;
        // Decides whether Make gets the owner, and later whether WM_TRANSIENT_FOR is expected.
        bool owned;
        bool managed; // not override-redirect: named, typed and decorated by the manager
        // Null for the unmanaged cases, which leave the loop before the type is read.
        const char* type;
    } cases[] = {
        {"top-level", "Réglages – Grand Écran", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, false, true,
         "_NET_WM_WINDOW_TYPE_NORMAL"},
        {"dialog", "Audio/MIDI Preferences", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, true, true,
         "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"pop-up (a tooltip)", "#tip", WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, true, false, nullptr},
        {"value box (a captionless tool pop-up)", "value", WS_POPUP | WS_BORDER | WS_SYSMENU | WS_VISIBLE,
         WS_EX_TOOLWINDOW, true, false, nullptr},
    };
    char* title = nullptr;
    Orvel::System::GetProgramTitle(&title);
    const std::string program = title;
    // The title comes back as an array that the caller has to release; program keeps a copy.
    delete[] title;
    std::string instance = program;
    // The class hint's two strings differ only in case: a title "myProgram" gives the instance
    // "myprogram" and the class "MyProgram". The unsigned char parameter matters because tolower
    // is undefined for negative values, which bytes of UTF-8 text can be.
    std::transform(instance.begin(), instance.end(), instance.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::string cls = program;
    cls[0] = char(std::toupper(static_cast<unsigned char>(cls[0])));
    char host[256] = {};
    // One byte less than the buffer, so the last zero survives even if a long host name is cut
    // without a terminator.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const Atom deleteWindow = XInternAtom(m_peer, "WM_DELETE_WINDOW", False);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HWND window = Make(c.title, c.style, c.exStyle, 40, 40, 120, 70, c.owned ? owner : nullptr);
        ::Window xwindow = WaitMapped(window);
        ASSERT_NE(xwindow, 0u);
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(m_peer, xwindow, &attributes));
        // Override-redirect is what keeps a window manager away from a window, so the flag must be
        // the exact opposite of managed.
        EXPECT_EQ(attributes.override_redirect == 0, c.managed);
        ::Window transientFor = 0;
        const bool hasTransient = XGetTransientForHint(m_peer, xwindow, &transientFor) != 0;
        // Pop-ups end here: the names, class, process and protocols below are checked for managed
        // windows only.
        if (!c.managed)
        {
            EXPECT_TRUE(ItemsOf(xwindow, "_MOTIF_WM_HINTS").empty()) << "no manager reads it";
            continue;
        }
        XClassHint hint{};
        ASSERT_NE(XGetClassHint(m_peer, xwindow, &hint), 0);
        EXPECT_EQ(std::string(hint.res_name), instance);
        EXPECT_EQ(std::string(hint.res_class), cls);
        XFree(hint.res_name);
        XFree(hint.res_class);
        EXPECT_EQ(Utf8PropertyOf(xwindow, "_NET_WM_NAME"), c.title);
        // A plain Latin-1 WM_NAME could hold the accents of the first title but not its dash, so
        // this comparison needs the encoded form to survive decoding.
        EXPECT_EQ(IcccmNameOf(xwindow), c.title);
        EXPECT_EQ(ItemsOf(xwindow, "_NET_WM_PID"), std::vector<long>{long(getpid())});
        XTextProperty machine{};
        ASSERT_NE(XGetWMClientMachine(m_peer, xwindow, &machine), 0);
        // Built with the item count, as the property's length is what the server reports and not a
        // terminator.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(machine.value), machine.nitems), host);
        XFree(machine.value);
        Atom* protocols = nullptr;
        int count = 0;
        ASSERT_NE(XGetWMProtocols(m_peer, xwindow, &protocols, &count), 0);
        // A manager asks a window to close only if it lists this protocol; otherwise closing it
        // can end the client's whole connection.
        EXPECT_NE(std::find(protocols, protocols + count, deleteWindow), protocols + count);
        XFree(protocols);
        EXPECT_EQ(ItemsOf(xwindow, "_NET_WM_WINDOW_TYPE"), std::vector<long>{long(XInternAtom(m_peer, c.type, False))});
        EXPECT_EQ(hasTransient, c.owned);
        // transientFor is compared only when the hint exists; for the unowned top-level its
        // absence is the expected result.
        if (c.owned)
        {
            EXPECT_EQ(transientFor, ownerX);
        }
        // Decorated; a dialog without minimise or maximise.
        const std::vector<long> dialogHints{3, 4 | 32, 2 | 8 | 16, 0, 0};
        // The unowned top-level is expected to have no such property at all, which ItemsOf shows
        // as an empty list.
        EXPECT_EQ(ItemsOf(xwindow, "_MOTIF_WM_HINTS"), c.owned ? dialogHints : std::vector<long>{});

        // A new title reaches both names.
        SetWindowTextA(window, "Renamed – ü");
        // The names are read straight after this without waiting, so the change has to reach the
        // server within Pump.
        Pump();
        EXPECT_EQ(Utf8PropertyOf(xwindow, "_NET_WM_NAME"), "Renamed – ü");
        EXPECT_EQ(IcccmNameOf(xwindow), "Renamed – ü");
    }
}

// A menu and a drop-down list, pop-ups that no window manager manages, carry what
// compositors and tools read of them: the desktop's menu types, the program's class, a
// name that says the program and what the window is, and their owner.
TEST_F(X11Desktop, MenusAndDropDownListsCarryTheMenuTypesAndTheProgramsName)
{
    HWND owner = Make("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 10, 10, 300, 200);
    const ::Window ownerX = WaitMapped(owner);
    ASSERT_NE(ownerX, 0u);
    // Holds copies of what was read, because the pop-up is already closed when the checks at the
    // end of the test run.
    struct SSeen
    {
        bool shown = false;
        bool overrideRedirect = false;
        std::string instance, cls, name, icccmName;
        std::vector<long> type;
        ::Window transientFor = 0;
    };
    // The viewable pop-up of the owner as the server has it; not shown when none is.
    const auto seenOwned = [&]
    {
        SSeen seen;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(m_peer, DefaultRootWindow(m_peer), &root, &parent, &children, &count) == 0)
            return seen;
        // Stops at the first match from the bottom of the stack, so the owner may have only one
        // such pop-up open at a time.
        for (unsigned int i = 0; i < count && !seen.shown; ++i)
        {
            XWindowAttributes attributes{};
            ::Window transientFor = 0;
            // Skips unmapped windows, windows without an owner hint and those of other owners. The
            // owner itself drops out too, having no hint that names itself.
            if (XGetWindowAttributes(m_peer, children[i], &attributes) == 0 ||
                attributes.map_state != IsViewable ||
                XGetTransientForHint(m_peer, children[i], &transientFor) == 0 || transientFor != ownerX)
                continue;
            seen.shown = true;
            seen.overrideRedirect = attributes.override_redirect != 0;
            seen.transientFor = transientFor;
            XClassHint hint{};
            if (XGetClassHint(m_peer, children[i], &hint) != 0)
            {
                seen.instance = hint.res_name;
                seen.cls = hint.res_class;
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
            // Read as soon as the pop-up is found viewable, so the layer must have set these
            // properties by the time it maps the window.
            seen.name = Utf8PropertyOf(children[i], "_NET_WM_NAME");
            seen.icccmName = IcccmNameOf(children[i]);
            seen.type = ItemsOf(children[i], "_NET_WM_WINDOW_TYPE");
        }
        if (children != nullptr)
            XFree(children);
        return seen;
    };
    const auto waitForOwned = [&]
    {
        SSeen seen;
        // Looks at least once before the deadline counts, then about every millisecond. On a
        // timeout the last snapshot is returned with shown still false, and the caller's ASSERT
        // reports it.
        for (const Orvel::Tests::CDeadline limit; !(seen = seenOwned()).shown && !limit.Passed();)
            usleep(1000);
        return seen;
    };
    struct Case
    {
        const char* what;
        const char* type;
        const char* kind; // the name's word after the program's
        // Opens the pop-up, reads it while it is up and closes it again before returning.
        std::function<SSeen()> open;
    };
    const Case cases[] = {
        {"a menu", "_NET_WM_WINDOW_TYPE_POPUP_MENU", "menu",
         [&]
         {
             HMENU menu = CreatePopupMenu();
             MENUITEMINFOW item{};
             item.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID;
             item.fType = MFT_STRING;
             item.dwTypeData = const_cast<char16_t*>(u"Item");
             item.wID = 1;
             InsertMenuItemW(menu, 0, TRUE, &item);
             // Read while the menu's loop runs; Escape ends it.
             auto driver = std::async(std::launch::async,
                                      [&]
                                      {
                                          // Runs on a second thread because TrackPopupMenu blocks
                                          // the test's thread until the menu closes. Meanwhile
                                          // only this thread may use m_peer; the test's thread
                                          // touches it again after get().
                                          const SSeen seen = waitForOwned();
                                          // Sent even when the wait timed out, since otherwise the
                                          // menu's loop would have nothing to end it and the test
                                          // would hang.
                                          PostMessageA(owner, WM_KEYDOWN, VK_ESCAPE, 0);
                                          return seen;
                                      });
             TrackPopupMenu(menu, TPM_RETURNCMD, 60, 60, 0, owner, nullptr);
             DestroyMenu(menu);
             return driver.get();
         }},
        {"a drop-down list", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "list",
         [&]
         {
             InitCommonControls();
             HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10,
                                          120, 200, owner, nullptr, nullptr, nullptr);
             SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("44100"));
             SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
             // An open list does not block as a menu does, so no second thread is needed. The wait
             // below only sleeps and looks, so the messages that show the list have to be
             // dispatched first.
             Pump();
             const SSeen seen = waitForOwned();
             SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
             DestroyWindow(combo);
             // Lets the list and the combo box really go, so that a later search for the owner's
             // pop-up cannot find them.
             Pump();
             return seen;
         }},
    };
    char* title = nullptr;
    Orvel::System::GetProgramTitle(&title);
    const std::string program = title;
    delete[] title;
    std::string instance = program;
    std::transform(instance.begin(), instance.end(), instance.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::string cls = program;
    cls[0] = char(std::toupper(static_cast<unsigned char>(cls[0])));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const SSeen seen = c.open();
        ASSERT_TRUE(seen.shown);
        EXPECT_TRUE(seen.overrideRedirect);
        EXPECT_EQ(seen.type, std::vector<long>{long(XInternAtom(m_peer, c.type, False))});
        EXPECT_EQ(seen.instance, instance);
        EXPECT_EQ(seen.cls, cls);
        // The name keeps the title's own case, unlike the class hint: "myProgram" gives "myProgram
        // menu" for the first case.
        const std::string name = program + " " + c.kind;
        EXPECT_EQ(seen.name, name);
        EXPECT_EQ(seen.icccmName, name);
        EXPECT_EQ(seen.transientFor, ownerX);
    }
}

TEST_F(X11Desktop, AnOwnedWindowShownBeforeItsOwnerNamesItOnceTheOwnerIsMapped)
{
    // Created without WS_VISIBLE, so the dialog is mapped while its owner is still hidden and has
    // to get its owner hint later.
    HWND owner = Make("Late owner", WS_OVERLAPPEDWINDOW, 0, 10, 10, 300, 200);
    HWND dialog = Make("Early dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 60, 60, 120, 70, owner);
    ::Window dialogX = WaitMapped(dialog);
    ASSERT_NE(dialogX, 0u);
    ShowWindow(owner, SW_SHOWNA);
    ::Window ownerX = WaitMapped(owner);
    ASSERT_NE(ownerX, 0u);
    ::Window transientFor = 0;
    // No further wait after the owner is seen mapped: the hint on the older dialog has to be in
    // place by then.
    ASSERT_NE(XGetTransientForHint(m_peer, dialogX, &transientFor), 0);
    EXPECT_EQ(transientFor, ownerX);
    EXPECT_GT(StackIndex(dialogX), StackIndex(ownerX)) << "the owner mapped later is raised below its dialog";
}

// Without a window manager nothing else keeps a dialog above its owner: windows mapped
// in one pass stack as the layer orders them, and a click on the owner raises what it
// owns again after something raised the owner over it.
TEST_F(X11Desktop, OwnedWindowsStayAboveTheirOwnerWhenMappedTogetherAndWhenItIsClicked)
{
    HWND owner = Make("Owner", WS_OVERLAPPEDWINDOW, 0, 100, 100, 400, 300);
    // Nothing waits between showing the dialog and showing the owner, so both are still pending
    // when the first WaitMapped runs.
    HWND dialog = Make("Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 150, 150, 120, 80, owner);
    // The owner is shown last, so the layer has it in front of its dialog.
    ShowWindow(owner, SW_SHOW);
    ::Window ownerX = WaitMapped(owner);
    ::Window dialogX = WaitMapped(dialog);
    ASSERT_NE(ownerX, 0u);
    ASSERT_NE(dialogX, 0u);
    EXPECT_GT(StackIndex(dialogX), StackIndex(ownerX)) << "mapped together";

    // The raise comes from the peer's connection and not through a layer call, which puts the
    // owner in front against the layer's order.
    XRaiseWindow(m_peer, ownerX);
    XSync(m_peer, False);
    // Makes sure the order really is reversed; otherwise the check after the click would pass
    // without proving anything.
    ASSERT_LT(StackIndex(dialogX), StackIndex(ownerX));
    // The owner starts near 100,100, so the point is about 450,350 on the root, while the dialog
    // covers roughly 150 to 270 across and 150 to 230 down.
    ClickAt(ownerX, 350, 250); // away from the dialog
    EXPECT_GT(StackIndex(dialogX), StackIndex(ownerX)) << "after a click on the owner";
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.back().window, owner);
}

// The bar lies inside its window's X window, over the strip above the client area:
// a window manager puts its title bar above both. The client area's pixels and clicks
// stay where the layer has them, also when the bar comes after the window was mapped.
TEST_F(X11Desktop, AMenuBarIsAPartOfItsWindowAboveTheClientArea)
{
    HWND window = Make("With a menu", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 200, 150, 320, 200);
    ::Window xwindow = WaitMapped(window);
    ASSERT_NE(xwindow, 0u);
    // The bar has no items; the strip is expected for the attached menu alone.
    HMENU bar = CreateMenu();
    ASSERT_TRUE(SetMenu(window, bar));
    Settle();

    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(m_peer, xwindow, &attributes));
    int x = 0, y = 0;
    ::Window child = 0;
    // Asks for the corner in root coordinates, since the position in the attributes is relative to
    // the X parent, which need not be the root under a window manager.
    XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, origin.x);
    // ClientToScreen gives the client area's corner, so the X window starts one strip higher and
    // is one strip taller: a client area 160 high makes an X window 180 high.
    EXPECT_EQ(y, origin.y - 20) << "the window begins at its menu strip";
    EXPECT_EQ(attributes.width, client.right);
    EXPECT_EQ(attributes.height, client.bottom + 20);

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ASSERT_NE(XQueryTree(m_peer, xwindow, &root, &parent, &children, &count), 0);
    // Fatal, as the first child is read right below.
    ASSERT_EQ(count, 1u) << "the bar is the window's one X child";
    XWindowAttributes strip{};
    ASSERT_TRUE(XGetWindowAttributes(m_peer, children[0], &strip));
    XFree(children);
    // A child's position is relative to its parent, so 0,0 is the window's own corner and not the
    // root's.
    EXPECT_EQ(strip.x, 0);
    EXPECT_EQ(strip.y, 0);
    EXPECT_EQ(strip.width, client.right);
    EXPECT_EQ(strip.height, 20);
    EXPECT_EQ(strip.map_state, IsViewable);

    EXPECT_NE(PixelAt(xwindow, 5, 5), kFill) << "the bar, not the client area, at the top";
    // The strip takes rows 0 to 19, which makes row 20 the client area's row 0.
    EXPECT_EQ(PixelAt(xwindow, 5, 20), kFill) << "the client area's first row below the strip";
    // The last column and row of the X window: the height is client.bottom + 20, so the last row
    // is client.bottom + 19. It shows that the client area is not cut off by the strip's height.
    EXPECT_EQ(PixelAt(xwindow, client.right - 1, client.bottom + 19), kFill);

    buttons.clear();
    // Row 60 of the X window is row 40 of the client area. A layer that forgot the strip would
    // report 60.
    ClickAt(xwindow, 30, 20 + 40);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].window, window);
    EXPECT_EQ(buttons[0].point.x, 30);
    EXPECT_EQ(buttons[0].point.y, 40);

    // Taken away again, the window shrinks back to its client area.
    SetMenu(window, nullptr);
    // A menu set on a window is destroyed along with it; once detached it belongs to the caller
    // again, so it is released here and only after SetMenu let go of it.
    DestroyMenu(bar);
    Settle();
    // Read again, because taking the bar away may change the client area's own height.
    GetClientRect(window, &client);
    ASSERT_TRUE(XGetWindowAttributes(m_peer, xwindow, &attributes));
    EXPECT_EQ(attributes.height, client.bottom);
    // The same point showed the bar before; now it has to be client area, painted anew.
    EXPECT_EQ(PixelAt(xwindow, 5, 5), kFill);
}

} // namespace
