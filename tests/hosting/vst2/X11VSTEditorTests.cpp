// A hosted effect's editor on a real X server: it opens in the native child
// window of a layer window, which takes the editor's size. The suite needs
// DISPLAY (the test script runs it under Xvfb with the label "x11") and skips
// without it.

#include "graphics/surface/CairoGdi.h"
#include "hosting/vst2/VSTEditorAdapter.h"
#include "hosting/vst2/VSTLoader.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "platform/winui/api/winui.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// After GoogleTest and the layer's headers: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
namespace WinUi = Orvel::WinUi;

// Counts size events. The event is given this object's address, so the listener has to be removed
// before it is destroyed.
class CSizeEvents : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// Gives each test a shown top window with a child at (10, 20) and a test effect whose editor
// rectangle is preset to 320 x 200. The tests load the adapter themselves, and TearDown takes down
// whatever is left.
class X11VSTEditor : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // checked here before any window is made.
        if (IsSkipped() || HasFatalFailure())
            return;
        WinUi::WNDCLASSEXA description{};
        description.lpfnWndProc = &WinUi::DefWindowProcA;
        description.lpszClassName = "OrvelVSTEditorHost";
        WinUi::RegisterClassExA(&description);
        m_top = WinUi::CreateWindowExA(0, "OrvelVSTEditorHost", "Editor host", WinUi::WS_OVERLAPPEDWINDOW, 100, 100,
                                       600, 500, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_top, nullptr);
        // Made 100 x 100 on purpose unlike the editor's 320 x 200, so a match later shows that
        // opening the editor resized it.
        m_child = WinUi::CreateWindowExA(0, "OrvelVSTEditorHost", "", WinUi::WS_CHILD | WinUi::WS_VISIBLE, 10, 20,
                                         100, 100, m_top, nullptr, nullptr, nullptr);
        ASSERT_NE(m_child, nullptr);
        WinUi::ShowWindow(m_top, WinUi::SW_SHOW);
        m_topX = WaitMapped(m_top);
        ASSERT_NE(m_topX, 0u);
        ASSERT_TRUE(m_module.IsLoaded());
        m_module.Journal().editorWidth = 320;
        m_module.Journal().editorHeight = 200;
    }
    void TearDown() override
    {
        // The adapter goes before the windows, because destroying it closes an editor that may
        // still be open inside them.
        m_adapter.reset();
        // TearDown also runs after a skipped or failed SetUp, when there may be no window yet.
        if (m_top != nullptr)
            WinUi::DestroyWindow(m_top);
        X11PeerFixture::TearDown();
    }

protected:
    ::Window ParentOf(::Window window)
    {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(m_peer, window, &root, &parent, &children, &count) == 0)
            return 0;
        // Xlib allocates the child list, so it must be freed even though only the parent is
        // wanted. It is null for a window without children.
        if (children != nullptr)
            XFree(children);
        return parent;
    }
    unsigned ChildCount(::Window window)
    {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        // Starts at 0, so a query that fills in nothing counts as no children.
        unsigned count = 0;
        XQueryTree(m_peer, window, &root, &parent, &children, &count);
        if (children != nullptr)
            XFree(children);
        return count;
    }

    // Declared before m_adapter and so destroyed after it: the module and its journal stay
    // available while the adapter closes.
    CTestVstModule m_module{"TestVstEditor"};
    std::unique_ptr<CVSTPluginAdapter> m_adapter;
    WinUi::HWND m_top = nullptr;
    WinUi::HWND m_child = nullptr;
    ::Window m_topX = 0;
};

TEST_F(X11VSTEditor, TheEditorOpensInANativeChildOfTheRectanglesSize)
{
    m_adapter.reset(LoadVSTPlugin(m_module.Path(), 0));
    ASSERT_NE(m_adapter, nullptr);
    Orvel::Audio::Plugin::IPluginEditor* editor = m_adapter->GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->Open(nullptr));
    CSizeEvents sizes;
    // Added before Open, so that the change from no size to 320 x 200 is counted as the first
    // event.
    editor->GetSizeChangedEvent().AddListener(&sizes);

    ASSERT_TRUE(editor->Open(m_child));
    // One open, not two: the refused Open(nullptr) above never reached the effect.
    EXPECT_EQ(m_module.Journal().editorOpens, 1);
    const ::Window native = WinUi::GetNativeChildWindow(m_child);
    ASSERT_NE(native, 0u);
    // The windows nest in three levels: the top window, the native child made for m_child, and in
    // it the window the effect creates.
    EXPECT_EQ(m_module.Journal().editorParent, native);
    EXPECT_EQ(ParentOf(native), m_topX);
    EXPECT_EQ(ParentOf(m_module.Journal().editorWindow), native);
    EXPECT_EQ(editor->GetSize().width, 320);
    EXPECT_EQ(editor->GetSize().height, 200);
    EXPECT_EQ(sizes.count, 1);
    Pump();
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(m_peer, native, &attributes));
    EXPECT_EQ(attributes.width, 320);
    EXPECT_EQ(attributes.height, 200);
    // X gives the position relative to the parent window, so these are the child's creation
    // coordinates: taking the editor's size must not move it.
    EXPECT_EQ(attributes.x, 10);
    EXPECT_EQ(attributes.y, 20);
    EXPECT_EQ(attributes.map_state, IsViewable);
    WinUi::RECT client{};
    WinUi::GetClientRect(m_child, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);

    // While polled, a null rectangle keeps the size and a new one is taken.
    m_module.Journal().rectAnswerNull = 1;
    // This width must not be seen yet. As long as the rectangle comes back null, Idle leaves the
    // size at 320 and raises no event.
    m_module.Journal().editorWidth = 100;
    editor->Idle();
    EXPECT_EQ(editor->GetSize().width, 320);
    m_module.Journal().rectAnswerNull = 0;
    m_module.Journal().editorWidth = 400;
    editor->Idle();
    EXPECT_EQ(editor->GetSize().width, 400);
    // One event from opening and one from 320 to 400; the poll with the null rectangle added none.
    EXPECT_EQ(sizes.count, 2);
    // Idle has run twice by now, and the trace holds the same pair twice.
    EXPECT_EQ(std::string(m_module.Journal().idleOrder), "ieie");

    // A size request of the effect is taken and ends the polling.
    AEffect* effect = m_adapter->GetEffect();
    // Calls the host callback as the effect would, with the width as index and the height as
    // value. The answer 1 means the request was taken.
    EXPECT_EQ(VSTHostCallback(effect, Orvel::Platform::VST2::audioMasterSizeWindow, 500, 300, nullptr, 0.0f), 1);
    EXPECT_EQ(editor->GetSize().width, 500);
    EXPECT_EQ(editor->GetSize().height, 300);
    // A poll would pick up 111, so a width that stays at 500 shows that polling has ended.
    m_module.Journal().editorWidth = 111;
    editor->Idle();
    EXPECT_EQ(editor->GetSize().width, 500);
    Pump();
    ASSERT_TRUE(XGetWindowAttributes(m_peer, native, &attributes));
    EXPECT_EQ(attributes.width, 500);
    EXPECT_EQ(attributes.height, 300);

    editor->Close();
    EXPECT_EQ(m_module.Journal().editorCloses, 1);
    EXPECT_EQ(editor->GetSize().width, 0);
    // Closing again is allowed and doesn't reach the effect: its count stays at 1.
    editor->Close();
    EXPECT_EQ(m_module.Journal().editorCloses, 1);
    // The listener is a local, while the adapter and its event live on until TearDown, so it has
    // to be removed here.
    Orvel::Core::ICommand* listener = &sizes;
    editor->GetSizeChangedEvent().RemoveListener(listener, false);

    // The native child goes with its layer window.
    WinUi::DestroyWindow(m_child);
    m_child = nullptr;
    Pump();
    EXPECT_EQ(ChildCount(m_topX), 0u);
}

TEST_F(X11VSTEditor, ClosingTheAdapterClosesAnOpenEditor)
{
    m_adapter.reset(LoadVSTPlugin(m_module.Path(), 0));
    ASSERT_NE(m_adapter, nullptr);
    ASSERT_TRUE(m_adapter->GetEditor()->Open(m_child));
    EXPECT_FALSE(m_adapter->GetEditor()->SetScaleFactor(2.0)); // no maker's extensions
    // No Close comes first: destroying the adapter must close the editor and then the effect, once
    // each. The journal can still be read because m_module remains loaded.
    m_adapter.reset();
    EXPECT_EQ(m_module.Journal().editorCloses, 1);
    EXPECT_EQ(m_module.Journal().closes, 1);
}

TEST_F(X11VSTEditor, AnLSPEditorOpensIdlesAndCloses)
{
    const char* path = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
    if (access(path, R_OK) != 0)
        GTEST_SKIP() << "lsp-plugins-vst is not installed";
    m_adapter.reset(LoadVSTPlugin(path, 0));
    ASSERT_NE(m_adapter, nullptr);
    Orvel::Audio::Plugin::IPluginEditor* editor = m_adapter->GetEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->Open(m_child));
    const ::Window native = WinUi::GetNativeChildWindow(m_child);
    // The size is checked only after twenty rounds of idling and pumping, in which the effect and
    // the window layer can work off their pending events.
    for (int i = 0; i < 20; ++i)
    {
        editor->Idle();
        Pump();
    }
    EXPECT_GT(editor->GetSize().width, 0);
    EXPECT_GT(editor->GetSize().height, 0);
    EXPECT_GE(ChildCount(native), 1u); // the effect's own window
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(m_peer, native, &attributes));
    // The size of a real effect isn't known in advance, so the native window is compared with what
    // the editor reports.
    EXPECT_EQ(attributes.width, editor->GetSize().width);
    editor->Close();
    Pump();
    EXPECT_EQ(editor->GetSize().width, 0);
}

// The effect keeps cairo fonts of its own past the end of main: the program, which
// draws with cairo too, must still quit cleanly after hosting its editor.
TEST_F(X11VSTEditor, TheProgramQuitsCleanlyAfterAnLSPEditorDrewWithCairo)
{
    const char* path = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
    if (access(path, R_OK) != 0)
        GTEST_SKIP() << "lsp-plugins-vst is not installed";
    // In this style GoogleTest starts the test program anew for the child process and runs this
    // test again up to EXPECT_EXIT. The child thus goes through SetUp itself and has its own X
    // connection and windows, where a plain fork would share the parent's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child only, so the parent's m_adapter stays empty. A failed open
    // leaves through _Exit(2), which skips exit handlers and can't pass for success. The normal
    // path uses std::exit, because the exit handlers and static destructors it runs are what is
    // being tested: a crash in them would not give code 0.
    EXPECT_EXIT(
        {
            // Our own cairo statics, as any window's text makes them.
            Orvel::Graphics::EnsureCairoInitialised();
            m_adapter.reset(LoadVSTPlugin(path, 0));
            if (m_adapter == nullptr || m_adapter->GetEditor() == nullptr ||
                !m_adapter->GetEditor()->Open(m_child))
                std::_Exit(2);
            for (int i = 0; i < 20; ++i)
            {
                m_adapter->GetEditor()->Idle();
                Pump();
            }
            m_adapter->GetEditor()->Close();
            m_adapter.reset();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
