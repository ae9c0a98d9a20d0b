// Routing one mouse move through a light-widget host of 500 light widgets, and what
// one light widget costs in memory.
// - flat: 500 boxes of 12 x 12 in a 25 x 20 grid directly under the root;
// - nested: the same boxes in 20 row groups of 25 under the root.
// Each routing benchmark hands one move to the host's mouse target: either to the
// next pixel inside the hovered box (a hit test and a move) or into the next box (a
// hit test, a leave and an enter). The host lives in a window of the layer's memory
// backend, so no display is needed.
// The memory benchmark counts the heap bytes that building 500 boxes under a root
// takes (the widget objects included) and reports bytes per widget.

#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/testing.h"

#include "graphics/drawing/DrawInterfaces.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{
std::atomic<long long> g_allocatedBytes{0};
}

void* operator new(std::size_t size)
{
    g_allocatedBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace
{
using namespace Orvel::GUI;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;

constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr int kBox = 12;

class CPlainGraphics : public Orvel::Graphics::I2DGraphics
{
public:
    void Draw(Orvel::Graphics::IDrawSurface&) override {}
    bool HitTest(const C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return false; }
    C2DSize GetSize() const override { return m_size; }
    Orvel::Core::IEventProvider& GetSizeChangedEvent() const override { return m_changed; }
    void SetSize(const C2DSize& size) override
    {
        if (size == m_size)
            return;
        m_size = size;
        m_changed.Notify();
    }
    I2DDrawer& GetDrawer() override { return *this; }
    bool HasAlpha() override { return true; }
    void ExcludeOpaqueArea(Orvel::Graphics::IDrawSurface&, const C2DPoint&,
                           const Orvel::Core::C2DRectangle&) override
    {
    }
    void SetScale(double) override {}

private:
    C2DSize m_size;
    mutable Orvel::Core::CEventProvider m_changed;
};

class CBox : public CLightWidget
{
public:
    CBox(int x, int y, int width, int height)
    {
        ConnectGraphics();
        SetPosition({x, y});
        SetSize({width, height});
    }
    ~CBox() override { DisconnectGraphics(); }
    Orvel::Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }

private:
    CPlainGraphics m_graphics;
};

class CMoveEvent : public virtual IMouseEvent
{
public:
    INativeEvent* GetNativeEvent() override { return nullptr; }
    C2DPoint GetPosition() override { return position; }
    bool IsModifierDown(int) override { return false; }
    bool IsButtonDown(int) override { return false; }
    bool IsAnyButtonDown() override { return false; }
    C2DPoint position;
};

class CBenchWindow : public CWindow
{
public:
    bool CreateStep(Orvel::WinUi::HWND owner) override
    {
        return CreateNative(owner, kWindowOverlapped | kWindowCustomBackground);
    }
};

// 500 boxes under the root, flat or in row groups, shown in a host.
struct SHostedTree
{
    explicit SHostedTree(bool nested)
    {
        Orvel::WinUi::Testing::UseMemoryBackend();
        window.SetSize({kColumns * kBox + 20, kRows * kBox + 20});
        window.SetPosition({0, 0});
        window.Create(Orvel::WinUi::HWND(nullptr));
        for (int row = 0; row < kRows; ++row)
        {
            ILightWidget* parent = &root;
            int y = row * kBox;
            if (nested)
            {
                auto* group = new CBox(0, row * kBox, kColumns * kBox, kBox);
                root.AddChild(group, 1, nullptr);
                parent = group;
                y = 0;
            }
            for (int column = 0; column < kColumns; ++column)
                parent->AddChild(new CBox(column * kBox, y, kBox - 1, kBox - 1), 1, nullptr);
        }
        host = std::make_unique<CLightWidgetAdapter>(&root, false);
        host->Create(*GetOrCreateWidgetAdapter(window.GetHandle()));
    }
    ~SHostedTree()
    {
        host.reset();
        root.RemoveAllChildren();
    }

    CBenchWindow window;
    CBox root{0, 0, kColumns* kBox, kRows* kBox};
    std::unique_ptr<CLightWidgetAdapter> host;
};

void RouteMove(benchmark::State& state, bool nested, bool acrossWidgets)
{
    SHostedTree tree(nested);
    IMouseTarget& target = tree.host->GetMouseTarget();
    CMoveEvent event;
    // Points in the middle of the grid; the loop walks along a row of boxes.
    int step = 0;
    for (auto _ : state)
    {
        const int box = acrossWidgets ? step % kColumns : 12;
        event.position = {box * kBox + 2 + (acrossWidgets ? 0 : step % 6), 10 * kBox + 5};
        target.OnMouseMove(event);
        ++step;
    }
    state.SetItemsProcessed(state.iterations());
    if (!tree.host->GetInputManager().GetMouseCapture() && tree.root.GetChildCount() == 0)
        state.SkipWithError("the tree was not built");
}

void BM_RouteMoveWithinWidget_Flat(benchmark::State& state)
{
    RouteMove(state, false, false);
}
void BM_RouteMoveAcrossWidgets_Flat(benchmark::State& state)
{
    RouteMove(state, false, true);
}
void BM_RouteMoveWithinWidget_Nested(benchmark::State& state)
{
    RouteMove(state, true, false);
}
void BM_RouteMoveAcrossWidgets_Nested(benchmark::State& state)
{
    RouteMove(state, true, true);
}
BENCHMARK(BM_RouteMoveWithinWidget_Flat);
BENCHMARK(BM_RouteMoveAcrossWidgets_Flat);
BENCHMARK(BM_RouteMoveWithinWidget_Nested);
BENCHMARK(BM_RouteMoveAcrossWidgets_Nested);

void BM_BytesPerLightWidget(benchmark::State& state)
{
    long long bytes = 0;
    for (auto _ : state)
    {
        CBox root(0, 0, kColumns * kBox, kRows * kBox);
        const long long before = g_allocatedBytes.load();
        for (int i = 0; i < kColumns * kRows; ++i)
            root.AddChild(new CBox(i % kColumns * kBox, i / kColumns * kBox, kBox, kBox), 1, nullptr);
        bytes = g_allocatedBytes.load() - before;
        root.RemoveAllChildren();
    }
    state.counters["bytes_per_widget"] = double(bytes) / (kColumns * kRows);
    state.counters["object_bytes"] = double(sizeof(CBox));
}
BENCHMARK(BM_BytesPerLightWidget)->Iterations(3);

} // namespace
