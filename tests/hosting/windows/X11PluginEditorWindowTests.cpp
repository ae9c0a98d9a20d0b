// The window that shows a hosted effect's editor, on a real X server with the test
// effect's own X editor: native window, size, idle, title, Escape, keys forwarded to
// the host skin's window. Needs DISPLAY (the test script runs it under Xvfb).

#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/windows/WindowBase.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "hosting/vst2/VSTLoader.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "hosting/windows/PluginEditorWindow.h"
#include "platform/winui/api/winui.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// After GoogleTest and the layer's headers: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using Orvel::Audio::Hosting::CPluginEditorWindow;
namespace WinUi = Orvel::WinUi;
namespace GUI = Orvel::GUI;

constexpr WinUi::WPARAM kKeyA = 0x41;

// The host skin's window, a plain window of the layer seen as a widget through its
// adapter: records the key messages it gets and, when asked, sends each one straight
// back to the editor window (the loop a skin could make).
struct SHostSkinRecord
{
    std::vector<WinUi::UINT> received;
    WinUi::HWND echoTo = nullptr;
};
SHostSkinRecord g_hostSkin;

WinUi::LRESULT HostSkinProcedure(WinUi::HWND window, WinUi::UINT message, WinUi::WPARAM wParam,
                                 WinUi::LPARAM lParam)
{
    if (message == WinUi::WM_KEYDOWN || message == WinUi::WM_KEYUP)
    {
        g_hostSkin.received.push_back(message);
        if (g_hostSkin.echoTo != nullptr)
            WinUi::SendMessageW(g_hostSkin.echoTo, message, wParam, lParam);
        return 0;
    }
    return WinUi::DefWindowProcA(window, message, wParam, lParam);
}

// Counts the size changes the window itself goes through.
class CCountingEditorWindow : public CPluginEditorWindow
{
public:
    using CPluginEditorWindow::CPluginEditorWindow;
    void HandleMessage(GUI::INativeEvent& event) override
    {
        if (event.GetMessageCode() == WinUi::WM_SIZE)
            ++sizes;
        CPluginEditorWindow::HandleMessage(event);
    }
    int sizes = 0;
};

class CCountCommand : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

class X11PluginEditorWindow : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_module.IsLoaded());
        m_module.Journal().editorWidth = 320;
        m_module.Journal().editorHeight = 200;
        m_adapter.reset(LoadVSTPlugin(m_module.Path(), 0));
        ASSERT_NE(m_adapter, nullptr);
        ASSERT_NE(m_adapter->GetEditor(), nullptr);
        g_hostSkin = SHostSkinRecord();
        WinUi::WNDCLASSEXA description{};
        description.lpfnWndProc = &HostSkinProcedure;
        description.lpszClassName = "OrvelEditorWindowHostSkin";
        WinUi::RegisterClassExA(&description);
        m_hostWindow = WinUi::CreateWindowExA(0, "OrvelEditorWindowHostSkin", "Skin", WinUi::WS_OVERLAPPEDWINDOW, 50,
                                              50, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hostWindow, nullptr);
        WinUi::ShowWindow(m_hostWindow, WinUi::SW_SHOW);
        ASSERT_NE(WaitMapped(m_hostWindow), 0u);
        m_hostSkin = GUI::GetOrCreateWidgetAdapter(m_hostWindow);
        ASSERT_NE(m_hostSkin, nullptr);
    }
    void TearDown() override
    {
        m_window.reset();
        m_adapter.reset();
        if (m_hostWindow != nullptr)
            WinUi::DestroyWindow(m_hostWindow);
        X11PeerFixture::TearDown();
    }

protected:
    void Open()
    {
        m_window = std::make_unique<CCountingEditorWindow>(m_hostSkin);
        m_window->SetPosition({200, 150});
        ASSERT_TRUE(m_window->SetEditor(m_adapter->GetEditor(), &m_adapter->GetProductInfo(), m_hostWindow,
                                        false));
        ASSERT_NE(WaitMapped(m_window->GetHandle()), 0u);
        WaitEditorOpens(1);
    }
    // The top-level has its X window only once shown; the editor opens then.
    void WaitEditorOpens(int opens)
    {
        const long long deadline = WinUi::LayerNowMs() + 20000;
        while (m_module.Journal().editorOpens < opens &&
               WinUi::LayerNowMs() < static_cast<std::uint64_t>(deadline))
            WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 60);
        ASSERT_EQ(m_module.Journal().editorOpens, opens);
    }
    std::string NativeTitle()
    {
        char text[256] = {};
        WinUi::GetWindowTextA(m_window->GetHandle(), text, sizeof(text));
        return text;
    }
    ::Window ParentOf(::Window window)
    {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(m_peer, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        return parent;
    }

    CTestVstModule m_module{"TestVstEditor"};
    std::unique_ptr<CVSTPluginAdapter> m_adapter;
    WinUi::HWND m_hostWindow = nullptr;
    GUI::IWidget* m_hostSkin = nullptr;
    std::unique_ptr<CCountingEditorWindow> m_window;
};

TEST_F(X11PluginEditorWindow, TheEditorOpensInTheTopLevelWhoseClientAreaFollowsItsSize)
{
    Open();
    const ::Window top = WinUi::X11WindowOf(m_window->GetHandle());
    EXPECT_EQ(m_module.Journal().editorOpens, 1);
    // The editor's X window lies inside the editor window's own X top-level.
    EXPECT_EQ(ParentOf(ParentOf(m_module.Journal().editorWindow)), top);
    EXPECT_EQ(GUI::GetLogicalClientSize(m_window->GetHandle()), (Orvel::Core::C2DSize{320, 200}));
    EXPECT_EQ(m_window->GetPosition(), (Orvel::Core::C2DPoint{200, 150}));

    // The editor grows itself: the window follows at once.
    const int sizesBefore = m_window->sizes;
    EXPECT_EQ(VSTHostCallback(m_adapter->GetEffect(), Orvel::Platform::VST2::audioMasterSizeWindow, 500, 300,
                              nullptr, 0.0f),
              1);
    EXPECT_EQ(GUI::GetLogicalClientSize(m_window->GetHandle()), (Orvel::Core::C2DSize{500, 300}));
    EXPECT_GT(m_window->sizes, sizesBefore);
    Pump();
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(m_peer, top, &attributes));
    EXPECT_EQ(attributes.width, 500);
    EXPECT_EQ(attributes.height, 300);
    // Same size again, and a move: no resize is issued.
    const int sizesAfter = m_window->sizes;
    m_window->FitToEditor();
    m_window->SetPosition({260, 180});
    Pump();
    EXPECT_EQ(m_window->sizes, sizesAfter);

    // A DPI change takes the suggested place only; the editor keeps deciding the size.
    WinUi::RECT suggested{300, 220, 1000, 1000};
    WinUi::SendMessageW(m_window->GetHandle(), GUI::kDpiChangedMessage, 0, reinterpret_cast<WinUi::LPARAM>(&suggested));
    EXPECT_EQ(m_window->GetPosition(), (Orvel::Core::C2DPoint{300, 220}));
    EXPECT_EQ(GUI::GetLogicalClientSize(m_window->GetHandle()), (Orvel::Core::C2DSize{500, 300}));

    // The editor idles on the window's 50 ms timer.
    const int idleBefore = m_module.Journal().editorIdleCalls;
    const long long deadline = WinUi::LayerNowMs() + 20000;
    while (m_module.Journal().editorIdleCalls < idleBefore + 2 &&
           WinUi::LayerNowMs() < static_cast<std::uint64_t>(deadline))
        WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 60);
    EXPECT_GE(m_module.Journal().editorIdleCalls, idleBefore + 2);
}

TEST_F(X11PluginEditorWindow, TitleIsPrefixNameAndSuffixAndRefreshesOnlyOnChange)
{
    const std::string name = m_adapter->GetProductInfo().GetName();
    ASSERT_FALSE(name.empty());
    Open();
    EXPECT_EQ(NativeTitle(), name);
    m_window->SetTitleParts("FX: Lead / ", " (VST3)");
    EXPECT_EQ(NativeTitle(), "FX: Lead / " + name + " (VST3)");

    // Equal parts leave the native title alone; a changed suffix alone refreshes it.
    WinUi::SetWindowTextA(m_window->GetHandle(), "touched");
    m_window->SetTitleParts("FX: Lead / ", " (VST3)");
    EXPECT_EQ(NativeTitle(), "touched");
    m_window->SetTitleParts("FX: Lead / ", " (VST)");
    EXPECT_EQ(NativeTitle(), "FX: Lead / " + name + " (VST)");
    m_window->SetTitlePrefix("");
    EXPECT_EQ(NativeTitle(), name + " (VST)");

    // Without product information the plug-in is "Plug-In".
    ASSERT_TRUE(m_window->SetEditor(m_adapter->GetEditor(), nullptr, m_hostWindow, true));
    EXPECT_EQ(NativeTitle(), "Plug-In (VST)");
}

TEST_F(X11PluginEditorWindow, EscapeAndTheCloseBoxCloseTheWindowAndTheEditor)
{
    Open();
    CCountCommand closedByUser;
    m_window->GetClosedByUserEvent().AddListener(&closedByUser);
    WinUi::SendMessageW(m_window->GetHandle(), WinUi::WM_KEYDOWN, 0x1B, 0);
    Pump();
    EXPECT_FALSE(m_window->IsCreated());
    EXPECT_EQ(m_module.Journal().editorCloses, 1);
    EXPECT_EQ(closedByUser.count, 1);
    EXPECT_TRUE(g_hostSkin.received.empty()); // Escape is the window's, not the skin's

    // Reopened by a new SetEditor; the window manager's close closes the editor too.
    ASSERT_TRUE(m_window->SetEditor(m_adapter->GetEditor(), &m_adapter->GetProductInfo(), m_hostWindow,
                                    false));
    WaitEditorOpens(2);
    WinUi::SendMessageW(m_window->GetHandle(), WinUi::WM_SYSCOMMAND, WinUi::SC_CLOSE, 0);
    Pump();
    EXPECT_FALSE(m_window->IsCreated());
    EXPECT_EQ(m_module.Journal().editorCloses, 2);
    EXPECT_EQ(closedByUser.count, 2);
    m_window->GetClosedByUserEvent().Disconnect(&closedByUser);
}

TEST_F(X11PluginEditorWindow, KeysReachTheSkinAndAForwardingLoopStopsAfterTwoNestedForwards)
{
    Open();
    WinUi::SendMessageW(m_window->GetHandle(), WinUi::WM_KEYDOWN, kKeyA, 0);
    WinUi::SendMessageW(m_window->GetHandle(), WinUi::WM_KEYUP, kKeyA, 0);
    EXPECT_EQ(g_hostSkin.received, (std::vector<WinUi::UINT>{WinUi::WM_KEYDOWN, WinUi::WM_KEYUP}));

    // The skin sends every key back: the editor window forwards twice, then drops.
    g_hostSkin.received.clear();
    g_hostSkin.echoTo = m_window->GetHandle();
    WinUi::SendMessageW(m_window->GetHandle(), WinUi::WM_KEYDOWN, kKeyA, 0);
    EXPECT_EQ(g_hostSkin.received.size(), 2u);
    WinUi::SendMessageW(m_window->GetHandle(), WinUi::WM_KEYUP, kKeyA, 0);
    EXPECT_EQ(g_hostSkin.received.size(), 4u);
    // The counters are back at 0: the next key is forwarded again.
    g_hostSkin.echoTo = nullptr;
    WinUi::SendMessageW(m_window->GetHandle(), WinUi::WM_KEYDOWN, kKeyA, 0);
    EXPECT_EQ(g_hostSkin.received.size(), 5u);
    EXPECT_TRUE(m_window->IsCreated());
}

TEST_F(X11PluginEditorWindow, WithoutTargetEditorOrOwnerWindowNothingIsForwardedOrCreated)
{
    CPluginEditorWindow window(nullptr);
    EXPECT_FALSE(window.SetEditor(nullptr, nullptr, nullptr, false));
    EXPECT_FALSE(window.IsCreated());
    ASSERT_TRUE(window.SetEditor(m_adapter->GetEditor(), nullptr, nullptr, false));
    WaitEditorOpens(1);
    WinUi::SendMessageW(window.GetHandle(), WinUi::WM_KEYDOWN, kKeyA, 0);
    EXPECT_TRUE(g_hostSkin.received.empty());

    // Detaching by a null editor closes the editor and leaves no native window.
    window.AttachEditor(nullptr, nullptr, m_hostSkin, false);
    EXPECT_FALSE(window.IsCreated());
    EXPECT_EQ(m_module.Journal().editorCloses, 1);
    EXPECT_EQ(window.GetEditor(), nullptr);

    // The slot's entry: the owner widget's native window becomes the owner.
    window.AttachEditor(m_adapter->GetEditor(), nullptr, m_hostSkin, false);
    ASSERT_TRUE(window.IsCreated());
    EXPECT_EQ(WinUi::GetWindow(window.GetHandle(), WinUi::GW_OWNER), m_hostWindow);
}

} // namespace
