#include "gui/core/native/WidgetAdapter.h"

#include "../../WidgetTestWindows.h"
#include "core/base/Command.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using namespace Orvel::Tests::WidgetTests;

class WidgetAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        host = CreateHost();
    }
    void TearDown() override
    {
        DestroyWindow(host);
        EXPECT_EQ(GetWidgetAdapterCount(), 0u);
    }
    HWND host = nullptr;
};

TEST_F(WidgetAdapterTest, AForeignWindowGetsOneAdapterThatDiesWithIt)
{
    HWND foreign = CreateForeignChild(host, 0, 0, 20, 20);
    CWidgetBase* adapter = GetOrCreateWidgetAdapter(foreign);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(GetOrCreateWidgetAdapter(foreign), adapter);
    EXPECT_EQ(GetWidgetAdapterCount(), 1u);
    EXPECT_EQ(adapter->GetNativeHandle(), foreign);
    EXPECT_EQ(GetOrCreateWidgetAdapter(nullptr), nullptr);

    // Messages still reach the window's own procedure through the adapter.
    SendMessageW(foreign, WM_USER + 1, 3, 4);
    EXPECT_EQ(CountSeen(foreign, WM_USER + 1), 1);

    DestroyWindow(foreign);
    EXPECT_EQ(GetWidgetAdapterCount(), 0u);
    EXPECT_EQ(GetWidgetFromWindow(foreign), nullptr);
    EXPECT_EQ(GetOrCreateWidgetAdapter(foreign), nullptr);
}

TEST_F(WidgetAdapterTest, DetachingGivesTheWindowBackAsItWas)
{
    HWND foreign = CreateForeignChild(host, 0, 0, 20, 20);
    LONG_PTR procedure = GetWindowLongPtrW(foreign, GWLP_WNDPROC);
    auto* adapter = static_cast<CWidgetAdapter*>(GetOrCreateWidgetAdapter(foreign));
    EXPECT_NE(GetWindowLongPtrW(foreign, GWLP_WNDPROC), procedure);
    adapter->Detach();
    EXPECT_EQ(GetWindowLongPtrW(foreign, GWLP_WNDPROC), procedure);
    EXPECT_EQ(GetWidgetFromWindow(foreign), nullptr);
    delete adapter;
    EXPECT_TRUE(IsWindow(foreign));
}

TEST_F(WidgetAdapterTest, AChildOfAForeignWindowFindsItsParentThroughAnAdapter)
{
    HWND foreign = CreateForeignChild(host, 0, 0, 100, 100);
    CTestWidget widget;
    ASSERT_TRUE(widget.Create(foreign, 5, 5, 10, 10));
    IWidget* parent = widget.GetParentWidget();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetNativeHandle(), foreign);
    EXPECT_EQ(widget.GetParentWidget(), parent);
    EXPECT_EQ(GetWidgetAdapterCount(), 1u);
}

TEST_F(WidgetAdapterTest, AWindowDestroyedInsideItsOwnMessageDeletesTheAdapterAfterwards)
{
    HWND foreign = CreateForeignChild(host, 0, 0, 20, 20);
    CWidgetBase* adapter = GetOrCreateWidgetAdapter(foreign);
    struct CDestroyer : Orvel::Core::TIArgCommand<const IEvent&>
    {
        HWND window;
        void Execute(const IEvent& event) override
        {
            UINT code = const_cast<IEvent&>(event).GetNativeEvent()->GetMessageCode();
            if (code == WM_USER + 7)
                DestroyWindow(window);
        }
    } destroyer;
    destroyer.window = foreign;
    adapter->GetEventsProvider().AddListener(&destroyer);
    // The adapter is inside its handler for WM_USER + 7 when WM_NCDESTROY arrives.
    SendMessageW(foreign, WM_USER + 7, 0, 0);
    EXPECT_FALSE(IsWindow(foreign));
    EXPECT_EQ(GetWidgetAdapterCount(), 0u);
}

TEST_F(WidgetAdapterTest, IteratorWalksChildrenFromTheBottomWithAndWithoutForeignWindows)
{
    CTestWidget parent;
    ASSERT_TRUE(parent.Create(host, 0, 0, 100, 100));
    HWND control = CreateForeignChild(parent.GetNativeHandle(), 0, 0, 20, 20);
    CTestWidget framework;
    ASSERT_TRUE(framework.Create(parent.GetNativeHandle(), 30, 0, 20, 20));
    // The framework widget is made last, so it sits above the control.
    ASSERT_EQ(GetWindow(parent.GetNativeHandle(), GW_CHILD), framework.GetNativeHandle());

    std::unique_ptr<CWidgetIterator> own(parent.CreateChildrenIterator(false));
    own->First();
    ASSERT_FALSE(own->IsEnd());
    EXPECT_EQ(own->Current(), static_cast<IWidget*>(&framework));
    own->Next();
    EXPECT_TRUE(own->IsEnd());
    own->Last();
    EXPECT_EQ(own->Current(), static_cast<IWidget*>(&framework));
    own->Previous();
    EXPECT_TRUE(own->IsEnd());
    EXPECT_EQ(GetWidgetAdapterCount(), 0u);

    std::unique_ptr<CWidgetIterator> all(parent.CreateChildrenIterator(true));
    all->First();
    ASSERT_FALSE(all->IsEnd());
    EXPECT_EQ(all->Current()->GetNativeHandle(), control);
    EXPECT_EQ(GetWidgetAdapterCount(), 1u);
    all->Next();
    EXPECT_EQ(all->Current(), static_cast<IWidget*>(&framework));
    all->Next();
    EXPECT_TRUE(all->IsEnd());

    // Down from the top: the topmost first, Previous below it, then the end.
    all->Last();
    EXPECT_EQ(all->Current(), static_cast<IWidget*>(&framework));
    all->Previous();
    EXPECT_EQ(all->Current()->GetNativeHandle(), control);
    all->Previous();
    EXPECT_TRUE(all->IsEnd());
    EXPECT_EQ(all->Current(), nullptr);
    all->Previous();
    EXPECT_TRUE(all->IsEnd());
}

TEST_F(WidgetAdapterTest, IteratorOverAWidgetWithoutChildrenOrWindowIsAtTheEnd)
{
    CTestWidget lonely;
    std::unique_ptr<CWidgetIterator> beforeCreation(lonely.CreateChildrenIterator(true));
    beforeCreation->First();
    EXPECT_TRUE(beforeCreation->IsEnd());
    ASSERT_TRUE(lonely.Create(host, 0, 0, 10, 10));
    std::unique_ptr<CWidgetIterator> empty(lonely.CreateChildrenIterator(true));
    empty->First();
    EXPECT_TRUE(empty->IsEnd());
    empty->Next();
    EXPECT_TRUE(empty->IsEnd());
}

class CThreadNote : public Orvel::Core::ICommand
{
public:
    void Execute() override
    {
        thread = GetCurrentThreadId();
        ++runs;
    }
    std::atomic<DWORD> thread{0};
    std::atomic<int> runs{0};
};

TEST_F(WidgetAdapterTest, CommandsForAnAdapterRunOnTheForeignWindowsThread)
{
    HWND foreign = CreateForeignChild(host, 0, 0, 20, 20);
    CWidgetBase* adapter = GetOrCreateWidgetAdapter(foreign);
    Orvel::System::IThreadInvoker& invoker = adapter->GetThreadInvoker();
    EXPECT_TRUE(invoker.IsTargetThread());
    CThreadNote note;
    auto done = std::async(std::launch::async,
                           [&]
                           {
                               bool ran = invoker.Invoke(&note, false);
                               return ran && note.runs == 1 && !invoker.IsTargetThread();
                           });
    while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        Testing::PumpUntilIdle(LayerNowMs());
    EXPECT_TRUE(done.get());
    EXPECT_EQ(note.thread, GetCurrentThreadId());
    // The adapter's hidden window took the call, not the foreign window.
    EXPECT_EQ(CountSeen(foreign, kInvokerMessage), 0);

    // Once the window is gone the adapter and its invoker are gone with it.
    DestroyWindow(foreign);
    EXPECT_EQ(GetWidgetAdapterCount(), 0u);
}

} // namespace
