// The editor adapter around the test bundle's view (TestVst3HostSide.inc.c):
// resize requests, the scale through the maker's extensions and the run loop
// on the memory backend; the view in the native X child window of a layer
// window, with its pipe and timer served on the GUI thread, in the X11VST3Editor
// suite (the test script runs it under Xvfb; it skips without DISPLAY).

#include "hosting/vst3/VST3EditorAdapter.h"
#include "hosting/vst3/VST3Extensions.h"
#include "platform/winui/api/winui.h"
#include "tests/hosting/vst3/TestVst3Adapter.h"
#include "tests/hosting/vst3/TestVst3Parts.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

// After GoogleTest and the layer's headers: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"

namespace
{
using namespace Orvel::Audio::VST3Host;
using namespace Orvel::Platform::VST3;
namespace WinUi = Orvel::WinUi;
using Orvel::Tests::CTestVst3Parts;

// A plain int is enough: the tests here open, resize and close the editor from the same thread
// that reads the count.
class CVST3SizeEvents : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// A run-loop client of the test's own: counts its calls, may unregister itself.
class CVST3LoopClient final : public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    // Offers no interface at all, so the run loop has to work with the handler pointers it was
    // given at registration.
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return uint32(++refs); }
    // The count is only watched and never deletes, since the client lives on the test's stack. It
    // starts at 1, so whatever is above that is held by the loop.
    uint32 release() override { return uint32(--refs); }
    void onFDIsSet(Linux::FileDescriptor fd) override
    {
        char byte;
        // Reads until the pipe is empty, which needs a non-blocking descriptor; on a blocking one
        // the last read would hang. fdCalls therefore counts bytes, not callbacks: "ab" adds 2.
        while (read(fd, &byte, 1) == 1)
            ++fdCalls;
        thread = WinUi::GetCurrentThreadId();
        // Unregistering from inside the callback is the hard case for the loop, which is still
        // busy with this very handler.
        if (unregisterInside)
            insideResult = loop->unregisterEventHandler(this);
    }
    void onTimer() override
    {
        ++timerCalls;
        if (unregisterInside)
            insideResult = loop->unregisterTimer(this);
    }

    int refs = 1;
    int fdCalls = 0;
    int timerCalls = 0;
    unsigned long thread = 0;
    bool unregisterInside = false;
    // Starts at a value other than kResultOk, so the check for kResultOk shows that a callback
    // really made the call.
    tresult insideResult = -100;
    Linux::IRunLoop* loop = nullptr;
};

// The bundle's exports for the view.
struct SVST3ViewExports
{
    SVST3ViewExports()
    {
        // Finds the bundle only if it is already loaded; otherwise both pointers stay null.
        void* module =
            dlopen(Orvel::Tests::TestVst3BinaryPath("TestVst3Editor").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (module == nullptr)
            return;
        requestResize = reinterpret_cast<int (*)(int, int)>(dlsym(module, "OrvelTestVst3ViewRequestResize"));
        signal = reinterpret_cast<int (*)()>(dlsym(module, "OrvelTestVst3ViewSignal"));
        // Gives back just the reference taken above. The pointers hold as long as the bundle's
        // parts keep it loaded.
        dlclose(module);
    }
    int (*requestResize)(int, int) = nullptr;
    int (*signal)() = nullptr;
};

// The bundle's parts, its view and the adapter around it.
class CVST3EditorFixture
{
public:
    CVST3EditorFixture()
    {
        // On a failure the constructor returns with adapter still null, which is why the tests
        // assert on adapter before they use it.
        if (!parts.IsReady())
            return;
        auto extensions = TVST3Ptr<IZentrikExtensions>::Adopt(QueryVST3Interface<IZentrikExtensions>(parts.Component()));
        IPlugView* view = parts.Controller()->createView("editor");
        if (view == nullptr)
            return;
        adapter = new CVST3EditorAdapter(view, extensions.Get());
        view->release(); // the adapter holds its own
    }
    ~CVST3EditorFixture()
    {
        if (adapter != nullptr)
        {
            // The destructor's body runs before the members are destroyed, so the view is let go
            // while the bundle is still loaded. Shutdown comes before release because others may
            // still hold references to the adapter.
            adapter->Shutdown();
            adapter->release();
        }
    }
    CVST3EditorFixture(const CVST3EditorFixture&) = delete;
    CVST3EditorFixture& operator=(const CVST3EditorFixture&) = delete;

    Linux::IRunLoop* RunLoop()
    {
        void* face = nullptr;
        // The query adds a reference and the next line gives it back, so the returned pointer is
        // only borrowed and ends with the fixture.
        adapter->queryInterface(Linux::IRunLoop::iid.bytes, &face);
        adapter->release(); // the adapter outlives the test's use of the face
        return static_cast<Linux::IRunLoop*>(face);
    }

    // Declared before exports, because the lookup of the exports finds nothing until the parts
    // have loaded the bundle.
    CTestVst3Parts parts{"TestVst3Editor"};
    CVST3EditorAdapter* adapter = nullptr;
    SVST3ViewExports exports;
};

// Handles at most one waiting message and never blocks. Its false means an empty queue, so an
// empty loop around it runs until nothing is left to dispatch.
bool PeekOne()
{
    WinUi::MSG message;
    if (!WinUi::PeekMessageA(&message, nullptr, 0, 0, WinUi::PM_REMOVE))
        return false;
    WinUi::DispatchMessageA(&message);
    return true;
}

TEST(VST3EditorAdapter, ResizeRequestsScaleAndAParentWithoutNativeWindow)
{
    CVST3EditorFixture editor;
    ASSERT_NE(editor.adapter, nullptr);
    ASSERT_TRUE(editor.exports.requestResize != nullptr);
    CTestVst3Journal* journal = editor.parts.Journal();
    // Building the adapter has already set the frame on the view, once.
    EXPECT_EQ(journal->viewFrameSets, 1);
    CVST3SizeEvents sizes;
    editor.adapter->GetSizeChangedEvent().AddListener(&sizes);

    // The memory backend has no native windows: the view is not touched.
    EXPECT_FALSE(editor.adapter->Open(nullptr));
    WinUi::WNDCLASSEXA description{};
    description.lpfnWndProc = &WinUi::DefWindowProcA;
    description.lpszClassName = "OrvelVST3MemoryParent";
    WinUi::RegisterClassExA(&description);
    WinUi::HWND window =
        WinUi::CreateWindowExA(0, "OrvelVST3MemoryParent", "", 0, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(editor.adapter->Open(window));
    // Both refusals came before the view was attached to anything.
    EXPECT_EQ(journal->viewAttaches, 0);
    WinUi::DestroyWindow(window);

    // A request for a new size: onSize and one event; the same size again: nothing.
    EXPECT_EQ(editor.exports.requestResize(500, 350), kResultOk);
    EXPECT_EQ(journal->onSizeCalls, 1);
    EXPECT_EQ(journal->onSizeWidth, 500);
    EXPECT_EQ(sizes.count, 1);
    EXPECT_EQ(editor.adapter->GetSize().width, 500);
    EXPECT_EQ(editor.adapter->GetSize().height, 350);
    EXPECT_EQ(editor.exports.requestResize(500, 350), kResultOk);
    EXPECT_EQ(journal->onSizeCalls, 1);
    EXPECT_EQ(sizes.count, 1);
    ViewRect rect{0, 0, 10, 10};
    // A request is taken only from the adapter's own view; a null view and a strange one are
    // turned down without an onSize.
    EXPECT_EQ(editor.adapter->resizeView(nullptr, &rect), kInvalidArgument);
    // The address of the rectangle stands for a foreign view. It may only be compared, since a
    // call through it would crash.
    EXPECT_EQ(editor.adapter->resizeView(reinterpret_cast<IPlugView*>(&rect), &rect), kInvalidArgument);
    EXPECT_EQ(journal->onSizeCalls, 1);

    // The scale goes through the maker's extensions.
    EXPECT_TRUE(editor.adapter->SetScaleFactor(1.5));
    EXPECT_EQ(journal->editorScale, 1.5);
    // sizes is destroyed before editor, so it has to leave the event first.
    editor.adapter->GetSizeChangedEvent().Disconnect(&sizes);
}

TEST(VST3EditorAdapter, ThePluginAdapterMakesOneEditorOnlyForAViewThatTakesXWindows)
{
    Orvel::WinUi::Testing::UseMemoryBackend();
    // The modules stand outside the block below, so their journals can still be read after the
    // adapters are gone.
    Orvel::Tests::CTestVst3Module withView("TestVst3Editor");
    Orvel::Tests::CTestVst3Module without("TestVst3Stereo");
    ASSERT_TRUE(withView.IsLoaded() && without.IsLoaded());
    {
        auto adapter = Orvel::Tests::LoadTestVst3(withView, 0x21);
        ASSERT_NE(adapter, nullptr);
        Orvel::Audio::Plugin::IPluginEditor* editor = adapter->GetEditor();
        ASSERT_NE(editor, nullptr);
        // A second request hands out the same editor, and the journal confirms that only one view
        // was made.
        EXPECT_EQ(adapter->GetEditor(), editor);
        EXPECT_EQ(withView.Journal()->viewsCreated, 1);
        EXPECT_TRUE(editor->SetScaleFactor(2.0)); // the adapter's extension interface
        EXPECT_EQ(withView.Journal()->editorScale, 2.0);
        auto plain = Orvel::Tests::LoadTestVst3(without, 0x01);
        ASSERT_NE(plain, nullptr);
        // A plug-in that offers no usable view gets a null editor, which callers have to expect.
        EXPECT_EQ(plain->GetEditor(), nullptr);
    }
    // The view went with the adapter, its frame left first.
    EXPECT_EQ(withView.Journal()->viewFrameSets, 2);
    // No object of the bundle is left alive, so each reference taken on the way was given back.
    EXPECT_EQ(withView.Journal()->liveObjects, 0);
}

TEST(VST3EditorAdapter, TheRunLoopServesDescriptorsAndTimersOnItsThread)
{
    CVST3EditorFixture editor;
    ASSERT_NE(editor.adapter, nullptr);
    Linux::IRunLoop* loop = editor.RunLoop();
    ASSERT_NE(loop, nullptr);
    // Time moves only through Advance, so the timer checks need no waiting and give the same
    // result on each run.
    WinUi::CManualClock clock;
    WinUi::SetLayerClock(&clock);
    int fds[2];
    // The client's read loop ends only because an empty pipe opened this way returns an error
    // instead of blocking.
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    CVST3LoopClient client;
    client.loop = loop;

    EXPECT_EQ(loop->registerEventHandler(nullptr, fds[0]), kInvalidArgument);
    EXPECT_EQ(loop->registerEventHandler(&client, -1), kInvalidArgument);
    // std::async with launch::async runs the call on another thread, and get waits for its answer.
    // The loop refuses to register from a thread that is not its own.
    EXPECT_EQ(std::async(std::launch::async, [&] { return loop->registerEventHandler(&client, fds[0]); }).get(),
              kResultFalse);
    ASSERT_EQ(loop->registerEventHandler(&client, fds[0]), kResultOk);
    ASSERT_EQ(loop->registerTimer(&client, 15), kResultOk);
    // One reference is the client's own, one is for the descriptor and one for the timer. The
    // three refused calls above left none behind.
    EXPECT_EQ(client.refs, 3); // the loop holds the client while registered

    std::thread writer([&] { EXPECT_EQ(write(fds[1], "ab", 2), 2); });
    // The bytes are in the pipe before the first message is pumped, so the loop below cannot run
    // dry too early.
    writer.join();
    while (PeekOne())
    {
    }
    EXPECT_EQ(client.fdCalls, 2);
    EXPECT_EQ(client.thread, WinUi::GetCurrentThreadId());
    // This is exactly the registered interval, so one call is due and not two.
    clock.Advance(15);
    while (PeekOne())
    {
    }
    EXPECT_EQ(client.timerCalls, 1);

    // Each unregisters itself from inside its callback; nothing comes afterwards.
    client.unregisterInside = true;
    // One more byte and one more interval raise the counts to 3 and 2. Each callback then drops
    // its own registration, which takes the references from 3 back to 1.
    EXPECT_EQ(write(fds[1], "c", 1), 1);
    clock.Advance(15);
    while (PeekOne())
    {
    }
    EXPECT_EQ(client.insideResult, kResultOk);
    EXPECT_EQ(client.fdCalls, 3);
    EXPECT_EQ(client.timerCalls, 2);
    EXPECT_EQ(client.refs, 1);
    EXPECT_EQ(write(fds[1], "d", 1), 1);
    // Over six intervals pass and a byte lies unread in the pipe, yet neither count may move.
    clock.Advance(100);
    while (PeekOne())
    {
    }
    EXPECT_EQ(client.fdCalls, 3);
    EXPECT_EQ(client.timerCalls, 2);
    // With nothing registered any more, a further attempt is answered as a bad argument.
    EXPECT_EQ(loop->unregisterEventHandler(&client), kInvalidArgument);
    EXPECT_EQ(loop->unregisterTimer(&client), kInvalidArgument);

    // What a view leaves registered goes with the adapter.
    ASSERT_EQ(loop->registerEventHandler(&client, fds[0]), kResultOk);
    ASSERT_EQ(loop->registerTimer(&client, 10), kResultOk);
    // The fixture's destructor calls Shutdown once more, so it has to bear being repeated.
    editor.adapter->Shutdown();
    EXPECT_EQ(client.refs, 1);
    // The layer must not keep a pointer to the local clock once the test has returned.
    WinUi::SetLayerClock(nullptr);
    // Closed only after Shutdown, when the loop has stopped watching the descriptor.
    close(fds[0]);
    close(fds[1]);
}

class X11VST3Editor : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        // A skip or a fatal failure in the base class only returns from its own SetUp, so it has
        // to be checked here before any window is made.
        if (IsSkipped() || HasFatalFailure())
            return;
        WinUi::WNDCLASSEXA description{};
        description.lpfnWndProc = &WinUi::DefWindowProcA;
        description.lpszClassName = "OrvelVST3EditorHost";
        WinUi::RegisterClassExA(&description);
        m_top = WinUi::CreateWindowExA(0, "OrvelVST3EditorHost", "VST3 editor host", WinUi::WS_OVERLAPPEDWINDOW, 100,
                                       100, 700, 500, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_top, nullptr);
        m_child = WinUi::CreateWindowExA(0, "OrvelVST3EditorHost", "", WinUi::WS_CHILD | WinUi::WS_VISIBLE, 10, 20,
                                         100, 100, m_top, nullptr, nullptr, nullptr);
        ASSERT_NE(m_child, nullptr);
        WinUi::ShowWindow(m_top, WinUi::SW_SHOW);
        // The native window has to be on screen before an editor is opened in it; the returned id
        // is later compared with the parent of the child window.
        m_topX = WaitMapped(m_top);
        ASSERT_NE(m_topX, 0u);
        m_editor = std::make_unique<CVST3EditorFixture>();
        ASSERT_NE(m_editor->adapter, nullptr);
    }
    void TearDown() override
    {
        // The editor goes before the windows, because its view may still sit in the child, and the
        // base class is taken down last.
        m_editor.reset();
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
        // XQueryTree returns zero on failure. The answer is then 0, which matches no real window
        // in the comparisons.
        if (XQueryTree(m_peer, window, &root, &parent, &children, &count) == 0)
            return 0;
        // Xlib allocates the list of children even though only the parent is wanted, and a window
        // without children yields null.
        if (children != nullptr)
            XFree(children);
        return parent;
    }
    XWindowAttributes Attributes(::Window window)
    {
        // Cleared first, so a failed query reads as zeros and not as leftovers from the stack.
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_peer, window, &attributes);
        return attributes;
    }

    WinUi::HWND m_top = nullptr;
    WinUi::HWND m_child = nullptr;
    ::Window m_topX = 0;
    std::unique_ptr<CVST3EditorFixture> m_editor;
};

TEST_F(X11VST3Editor, TheViewLivesInTheNativeChildAndItsRunLoopOnTheGUIThread)
{
    if (IsSkipped())
        return;
    CVST3EditorAdapter& adapter = *m_editor->adapter;
    CTestVst3Journal* journal = m_editor->parts.Journal();
    CVST3SizeEvents sizes;
    adapter.GetSizeChangedEvent().AddListener(&sizes);

    ASSERT_TRUE(adapter.Open(m_child));
    const ::Window native = WinUi::GetNativeChildWindow(m_child);
    ASSERT_NE(native, 0u);
    EXPECT_EQ(journal->viewAttaches, 1);
    EXPECT_STREQ(journal->viewType, "X11EmbedWindowID");
    EXPECT_EQ(journal->viewParent, native);
    // The two checks follow the chain from the inside out: the view's window sits in the native
    // child, and that sits in the top window.
    EXPECT_EQ(ParentOf(native), m_topX);
    EXPECT_EQ(ParentOf(journal->viewWindow), native);
    // The child was made 100 by 100; the size now comes from the view, and opening reports it with
    // one event.
    EXPECT_EQ(adapter.GetSize().width, 400);
    EXPECT_EQ(adapter.GetSize().height, 300);
    EXPECT_EQ(sizes.count, 1);
    Pump();
    EXPECT_EQ(Attributes(native).width, 400);
    EXPECT_EQ(Attributes(native).height, 300);
    // Only the size follows the view; the position keeps the 10 given when the child was made.
    EXPECT_EQ(Attributes(native).x, 10);
    EXPECT_EQ(Attributes(native).map_state, IsViewable);

    // A resize request of the view: onSize, one event, the native window follows.
    EXPECT_EQ(m_editor->exports.requestResize(520, 260), kResultOk);
    EXPECT_EQ(journal->onSizeCalls, 1);
    EXPECT_EQ(sizes.count, 2);
    EXPECT_EQ(m_editor->exports.requestResize(520, 260), kResultOk);
    EXPECT_EQ(journal->onSizeCalls, 1);
    EXPECT_EQ(sizes.count, 2);
    Pump();
    EXPECT_EQ(Attributes(native).width, 520);
    EXPECT_EQ(Attributes(native).height, 260);
    WinUi::RECT client{};
    WinUi::GetClientRect(m_child, &client);
    // The layer's own idea of the child has to follow as well, not just the X window.
    EXPECT_EQ(client.right, 520);

    // The view's pipe, written from another thread, and its timer run on this thread
    // while it pumps its messages.
    ASSERT_EQ(journal->runLoopRegistered, 1);
    std::thread([&] { EXPECT_EQ(m_editor->exports.signal(), 1); }).join();
    // Descriptor and timer run on real time here, so the loop waits for both and gives up after 20
    // seconds instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((journal->fdCalls == 0 || journal->timerCalls < 2) && std::chrono::steady_clock::now() < deadline)
    {
        Pump();
        usleep(5000);
    }
    // One signal gives exactly one descriptor call, while the repeating timer may have run more
    // often than the two asked for.
    EXPECT_EQ(journal->fdCalls, 1);
    EXPECT_GE(journal->timerCalls, 2);
    EXPECT_EQ(journal->callbacksOffThread, 0);

    adapter.Close();
    EXPECT_EQ(journal->viewRemovals, 1);
    EXPECT_EQ(adapter.GetSize().width, 0);
    // The three events are the opening, the one effective resize and the closing; the repeated
    // resize added none.
    EXPECT_EQ(sizes.count, 3);
    // Removed, the view unregistered its run loop: nothing more is served.
    const int timerCalls = journal->timerCalls;
    // Ten rounds with a pause of 5 ms give a timer that is still registered at least 50 ms to show
    // itself.
    for (int i = 0; i < 10; ++i)
    {
        Pump();
        usleep(5000);
    }
    EXPECT_EQ(journal->timerCalls, timerCalls);
    adapter.GetSizeChangedEvent().Disconnect(&sizes);

    // It opens again in the same window.
    ASSERT_TRUE(adapter.Open(m_child));
    // The second attachment uses the same adapter and view, so Close must leave both fit for
    // another Open.
    EXPECT_EQ(journal->viewAttaches, 2);
    adapter.Close();
}

TEST_F(X11VST3Editor, AnEditorOpenWhenThePluginGoesIsRemovedFirst)
{
    if (IsSkipped())
        return;
    // The fixture's own editor uses the same bundle, so it goes first and cannot blur the count of
    // live objects below.
    m_editor.reset();
    Orvel::Tests::CTestVst3Module test("TestVst3Editor");
    ASSERT_TRUE(test.IsLoaded());
    auto adapter = Orvel::Tests::LoadTestVst3(test, 0x21);
    ASSERT_NE(adapter, nullptr);
    ASSERT_NE(adapter->GetEditor(), nullptr);
    ASSERT_TRUE(adapter->GetEditor()->Open(m_child));
    EXPECT_EQ(test.Journal()->viewAttaches, 1);
    // The editor is still open and Close was never called: destroying the adapter has to remove
    // the view itself, once, before its objects go.
    adapter.reset();
    EXPECT_EQ(test.Journal()->viewRemovals, 1);
    EXPECT_EQ(test.Journal()->liveObjects, 0);
    Pump();
}

} // namespace
