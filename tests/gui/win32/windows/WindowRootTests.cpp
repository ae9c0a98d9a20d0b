/*
 * Checks that a window root answers from stored values until a native window exists, and from that
 * window afterwards. Tests set state on a CRootWindow, call its Create to turn the stored values
 * into a native window, and then compare the root's getters with what the window functions report
 * for the handle. Counter is connected to the change events to show that a setter which changes
 * nothing raises none. The fixture selects the memory backend first, because creating a window
 * needs a backend in place.
 */
#include "gui/win32/windows/WindowRoot.h"

#include "gui/win32/messages/WindowHelpers.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;

// The least of a window base: creation applies the stored state, as the framework's
// window classes do.
class CRootWindow : public CWindowRoot
{
public:
    // Destroys whatever native window the test left behind; a window that was never created has no
    // handle and is skipped.
    ~CRootWindow() override
    {
        if (GetHandle() != nullptr)
            DestroyWindow(GetHandle());
    }
    void Create()
    {
        // The static initialiser registers the class once per process, since registering the same
        // name a second time would fail.
        static const char* cls = [] {
            WNDCLASSEXA description;
            description.lpfnWndProc = &DefWindowProcA;
            description.lpszClassName = "WindowRootTest";
            RegisterClassExA(&description);
            return "WindowRootTest";
        }();
        C2DPoint position = GetStoredPosition();
        C2DSize size = GetStoredSize();
        HWND handle = CreateWindowExA(0, cls, GetStoredTitle().c_str(), IsVisible() ? WS_VISIBLE : 0, position.x,
                                      position.y, size.width, size.height, nullptr, nullptr, nullptr, nullptr);
        // The handle is attached only after creation, so messages sent during CreateWindowExA go
        // to DefWindowProcA and not to this object.
        SetHandle(handle);
        // Full opacity needs no call, which leaves such a window without the layered style; a
        // stored 0.5 would be applied here.
        if (GetStoredOpacity() < 1.0f)
            SetWindowOpacity(handle, GetStoredOpacity());
    }

    void UpdateNow() override { UpdateWindow(GetHandle()); }
    // A reference has to be returned and there is none to give, so a test that reaches this stops
    // at once.
    Orvel::System::ITimerProvider& GetTimerProvider() override { std::abort(); }
    Orvel::System::IThreadInvoker& GetThreadInvoker() override { std::abort(); }
    IWidget* GetContent() override { return m_content.GetObject(); }
    void SetContent(IWidget* content, bool owned) override { m_content.Set(content, owned); }
    // For a top-level window this slot holds the owner, not a parent.
    void SetOwner(HWND owner) override { SetWindowLongPtrW(GetHandle(), GWLP_HWNDPARENT, LONG_PTR(owner)); }
    void RunModal(bool) override {}
    void EndModal() override {}
    void SetOwnerDisabled(bool) override {}
    void WindowProc(INativeEvent&) override {}
};

struct Counter : Orvel::Core::ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

class WindowRootTest : public ::testing::Test
{
protected:
    void SetUp() override { Testing::UseMemoryBackend(); }
};

TEST_F(WindowRootTest, StateBeforeCreationIsStoredAndAppliedByCreation)
{
    CRootWindow window;
    window.SetSize({320, 200});
    EXPECT_EQ(window.GetSize(), C2DSize{}); // only the native window has a size
    window.SetPosition({40, 60});
    // Before creation the move works on the stored position: 40 + 10 gives 50 and 60 + 0 stays 60,
    // which is what the created window reports below.
    window.MoveBy({10, 0});
    window.SetTitle("Preferences");
    EXPECT_FALSE(window.HasFocus());
    EXPECT_EQ(window.GetClientSize(), C2DSize{});
    EXPECT_EQ(window.GetScale(), 1.0);
    window.Create();
    EXPECT_EQ(window.GetPosition(), (C2DPoint{50, 60}));
    EXPECT_EQ(window.GetSize(), (C2DSize{320, 200}));
    EXPECT_STREQ(window.GetTitle(), "Preferences");
    window.SetPosition({5, 6});
    // Reads through the handle and not the root's getter, to prove that the setter moved the
    // native window.
    EXPECT_EQ(GetLogicalWindowScreenPosition(window.GetHandle()), (C2DPoint{5, 6}));
    window.SetSize({100, 80});
    EXPECT_EQ(GetLogicalWindowRectSize(window.GetHandle()), (C2DSize{100, 80}));
    window.DestroyNative();
    EXPECT_FALSE(IsWindow(window.GetHandle()));
}

TEST_F(WindowRootTest, OpacityIsClampedAndDecidesTheLayeredStyle)
{
    CRootWindow window;
    Counter changes;
    window.GetOpacityChangedEvent().Connect(&changes);
    window.Create();
    struct Case
    {
        float set;
        float stored;
        bool layered;
    };
    // The order matters, as each row starts from the value the row before left. Opacity is kept in
    // steps of 1/255: 0.999 * 255 is 254.7, which becomes 254, so the value is just under 1 and
    // the window is layered. -2 clamps to 0.
    const Case cases[] = {{1.5f, 1.0f, false}, {0.999f, 254 / 255.0f, true}, {1.0f, 1.0f, false}, {-2, 0, true}};
    for (const Case& c : cases)
    {
        window.SetOpacity(c.set);
        EXPECT_NEAR(window.GetOpacity(), c.stored, 1e-6) << c.set;
        EXPECT_EQ(window.IsTransparent(), c.layered) << c.set;
    }
    EXPECT_EQ(changes.count, 3); // 1.5 clamps to the 1.0 it had
    // The counter is destroyed before the window, so it has to leave the event first.
    window.GetOpacityChangedEvent().Disconnect(&changes);
}

TEST_F(WindowRootTest, FocusVisibilityAndEnablingFollowTheNativeWindow)
{
    CRootWindow window, other;
    window.Create();
    other.Create();
    other.SetFocus(true);
    window.SetFocus(false); // does not have it: the focus stays
    EXPECT_TRUE(other.HasFocus());
    window.SetFocus(true);
    EXPECT_TRUE(window.HasFocus());
    window.SetFocus(false);
    // Giving up the focus leaves it with no window; it does not return to the one that had it
    // before.
    EXPECT_EQ(GetFocus(), nullptr);

    Counter visibility, enabled;
    window.GetVisibilityChangedEvent().Connect(&visibility);
    window.GetEnabledChangedEvent().Connect(&enabled);
    window.SetVisible(false);
    // Hiding a hidden window is no change, so the count below stays at 1.
    window.SetVisible(false);
    EXPECT_FALSE(window.IsShown());
    EXPECT_EQ(visibility.count, 1);
    window.SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(window.GetHandle()));
    EXPECT_EQ(enabled.count, 1);
    window.GetVisibilityChangedEvent().Disconnect(&visibility);
    window.GetEnabledChangedEvent().Disconnect(&enabled);

    window.MakeTopMost();
    EXPECT_NE(GetWindowLongPtrW(window.GetHandle(), GWL_EXSTYLE) & LONG_PTR(WS_EX_TOPMOST), 0);
    window.SetOwner(other.GetHandle());
    EXPECT_EQ(window.GetOwnerHandle(), other.GetHandle());
}

} // namespace
