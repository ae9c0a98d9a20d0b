// Cross-thread posting and dispatching on the GUI thread: the windowing layer's
// PostMessage/GetMessage/DispatchMessage, the GUI-thread invoker's Post (a command per
// message), and GLib's g_main_context_invoke as the peer, in the same run. Each
// iteration moves 1e6 messages from a producer thread to the consuming thread.

#include "core/base/Command.h"
#include "gui/win32/system/ThreadInvokers.h"
#include "platform/winui/api/winui.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <atomic>
#include <thread>

namespace
{
using namespace Orvel::WinUi;

// Measures how fast one thread can hand a million small jobs to another by three routes. In each
// benchmark a producer thread posts while the benchmark's own thread runs the message loop, and
// each handled job adds one to g_received. The loop ends when that count reaches kMessages, so a
// lost job would leave the consumer waiting. The counter is shared by all three and is set to zero
// before each producer starts.
constexpr int kMessages = 1000000;

// Relaxed order is enough because only the number matters and no other data is published through
// it.
std::atomic<int> g_received{0};

LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
    {
        g_received.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeCountingWindow()
{
    // Two benchmarks make such windows, but the class is registered only once, on the first call.
    static const char* cls = [] {
        WNDCLASSEXA description;
        description.lpfnWndProc = &CountingProc;
        description.lpszClassName = "WindowMessageBench";
        RegisterClassExA(&description);
        return "WindowMessageBench";
    }();
    return CreateWindowExA(0, cls, "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

void BM_LayerPostAndDispatch(benchmark::State& state)
{
    HWND window = MakeCountingWindow();
    for (auto _ : state)
    {
        g_received = 0;
        std::thread producer([window] {
            // A refused post is repeated with the same i until it is accepted, and the yield gives
            // the consumer time to drain the queue. Skipping it would leave the count short of
            // kMessages.
            for (int i = 0; i < kMessages; ++i)
                while (!PostMessageA(window, WM_USER, WPARAM(i), 0)) // the queue holds 10000
                    std::this_thread::yield();
        });
        MSG message;
        // The count is tested first, because GetMessageA blocks on an empty queue and would not
        // return after the last message.
        while (g_received.load(std::memory_order_relaxed) < kMessages && GetMessageA(&message, nullptr, 0, 0))
            DispatchMessageA(&message);
        // The join comes before the next iteration clears the counter, so no two producers run at
        // once.
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    DestroyWindow(window);
}

class CCount : public Orvel::Core::ICommand
{
public:
    void Execute() override { g_received.fetch_add(1, std::memory_order_relaxed); }
};

void BM_InvokerPost(benchmark::State& state)
{
    HWND owner = MakeCountingWindow();
    Orvel::GUI::CWin32ThreadInvoker invoker(owner);
    // One stateless command on the stack serves all the posts. It has to live until the last of
    // them has run, which the loop below waits for.
    CCount command;
    for (auto _ : state)
    {
        g_received = 0;
        std::thread producer([&] {
            for (int i = 0; i < kMessages; ++i)
                while (!invoker.Post(&command, false))
                    std::this_thread::yield();
        });
        MSG message;
        while (g_received.load(std::memory_order_relaxed) < kMessages && GetMessageA(&message, nullptr, 0, 0))
            DispatchMessageA(&message);
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    DestroyWindow(owner);
}

// Returning G_SOURCE_REMOVE makes each queued call run once; otherwise it would stay in the
// context and be counted again.
gboolean CountOnce(gpointer)
{
    g_received.fetch_add(1, std::memory_order_relaxed);
    return G_SOURCE_REMOVE;
}

void BM_GLibMainContextInvoke(benchmark::State& state)
{
    GMainContext* context = g_main_context_new();
    // The consuming thread owns the context, so the producer's invokes are queued
    // rather than run on the producer's own thread.
    g_main_context_push_thread_default(context);
    g_main_context_acquire(context);
    for (auto _ : state)
    {
        g_received = 0;
        std::thread producer([context] {
            for (int i = 0; i < kMessages; ++i)
                g_main_context_invoke(context, &CountOnce, nullptr);
        });
        // TRUE lets the call block until a source is ready, so the count is checked before each
        // round.
        while (g_received.load(std::memory_order_relaxed) < kMessages)
            g_main_context_iteration(context, TRUE);
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    // The teardown undoes the setup in reverse, and the reference goes last because the other two
    // calls still use the context.
    g_main_context_release(context);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

} // namespace

// The work is split between two threads, so wall time is used in place of the main thread's CPU
// time. Three fixed iterations move three million messages per benchmark.
BENCHMARK(BM_LayerPostAndDispatch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_InvokerPost)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_GLibMainContextInvoke)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
