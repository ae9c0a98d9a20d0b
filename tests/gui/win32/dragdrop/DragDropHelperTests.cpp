// A native widget's drag support on the memory backend: the press on a source, the
// threshold of half the drag rectangle, the whole drag through the windowing layer's loop
// to the widget's own drop target, and Escape ending the drag with no operation.

#include "../../DragDropFixtures.h"

#include "gui/win32/dragdrop/DragDropHelper.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::Tests::DragDropTests::CTypeProvider;
using Orvel::Tests::DragDropTests::CTypeReceiver;
using Orvel::Core::C2DPoint;

constexpr const char kHelperNotes[] = "Orvel test helper notes";

// The framework's source base, with its begin and end calls written down.
class CRecordedSource : public CDragDropSourceBase
{
public:
    int BeginDrag(const C2DPoint& press, const IMouseEvent& event) override
    {
        ++begins;
        return refuse ? 0 : CDragDropSourceBase::BeginDrag(press, event);
    }
    void EndDrag(DragDropOperation performed) override
    {
        ends.push_back(performed);
        CDragDropSourceBase::EndDrag(performed);
    }
    int begins = 0;
    bool refuse = false;
    std::vector<DragDropOperation> ends;
};

HWND MakeWindow()
{
    static const bool registered = []
    {
        WNDCLASSEXA description;
        description.lpfnWndProc = DefWindowProcA;
        description.lpszClassName = "OrvelDragHelperTest";
        return RegisterClassExA(&description) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExA(0, "OrvelDragHelperTest", "drag", WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr,
                           nullptr, nullptr);
}

class DragDropHelper : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        window = MakeWindow();
        source.AddDataProvider(provider);
        target.AddDataReceiver(receiver, kDragDropCopy | kDragDropMove);
        helper.SetWindow(window);
        helper.AddDragSource(&source);
        helper.AddDropTarget(&target);
        Testing::PumpUntilIdle(LayerNowMs() + 5000);
    }
    void TearDown() override
    {
        helper.SetWindow(nullptr);
        DestroyWindow(window);
    }

    // Presses the left button at the client point, as the widget would see it.
    void Press(C2DPoint point)
    {
        Testing::MoveMouse(100 + point.x, 100 + point.y);
        Testing::PressButton(0);
        Testing::PumpUntilIdle(LayerNowMs() + 5000);
        CDragDropMouseEvent press(MK_LBUTTON, point);
        ASSERT_TRUE(helper.RememberPress(press));
    }

    // A move to the client point that starts a drag; the hand then ends it.
    bool MoveWithHand(C2DPoint point, bool escape)
    {
        Testing::MoveMouse(100 + point.x, 100 + point.y);
        std::atomic<bool> handDone{false};
        std::thread hand(
            [&]
            {
                Testing::WaitUntilIdle(window, 5000);
                if (escape)
                {
                    Testing::KeyDown(VK_ESCAPE);
                    Testing::KeyUp(VK_ESCAPE);
                }
                Testing::ReleaseButton(0);
                handDone = true;
            });
        CDragDropMouseEvent move(MK_LBUTTON, point);
        const bool started = helper.StartDrag(move);
        // The hand's last input can need an answer from this thread's window (a hit test)
        // after the drag has ended, so this thread keeps dispatching until the hand is done.
        while (!handDone)
            Testing::PumpUntilIdle(LayerNowMs() + 5000);
        hand.join();
        Testing::PumpUntilIdle(LayerNowMs() + 5000);
        return started;
    }

    HWND window = nullptr;
    CTypeProvider provider{{kHelperNotes}};
    CRecordedSource source;
    CTypeReceiver receiver{kHelperNotes};
    CDragDropTargetBase target;
    CWin32DragDropHelper helper;
};

TEST_F(DragDropHelper, StartsOnlyPastHalfTheDragRectangle)
{
    const int half = GetSystemMetrics(SM_CXDRAG) / 2;
    const C2DPoint press{40, 40};
    struct Case
    {
        C2DPoint to;
        bool exceeded;
    };
    const Case cases[] = {
        {{40 + half, 40}, false},
        {{40 - half, 40 + half}, false},
        {{40 + half + 1, 40}, true},
        {{40, 40 - half - 1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragThresholdExceeded(press, c.to), c.exceeded) << c.to.x << "," << c.to.y;

    Press(press);
    CDragDropMouseEvent near(MK_LBUTTON, {40 + half, 40});
    EXPECT_FALSE(helper.StartDrag(near));
    EXPECT_EQ(source.begins, 0);
    EXPECT_EQ(helper.GetPressedSource(), &source);
}

TEST_F(DragDropHelper, DropsOnTheWidgetsOwnTarget)
{
    Press({40, 40});
    ASSERT_TRUE(MoveWithHand({40 + GetSystemMetrics(SM_CXDRAG) / 2 + 1, 40}, false));
    EXPECT_EQ(source.begins, 1);
    EXPECT_EQ(source.ends, std::vector<DragDropOperation>{kDragDropMove});
    EXPECT_EQ(receiver.loads, 1);
    EXPECT_EQ(helper.GetPressedSource(), nullptr);
    EXPECT_FALSE(CWin32DragDropHelper::IsDragRunning());
}

TEST_F(DragDropHelper, EscapeEndsTheDragWithNoOperation)
{
    Press({40, 40});
    ASSERT_TRUE(MoveWithHand({40, 50}, true));
    EXPECT_EQ(source.ends, std::vector<DragDropOperation>{kDragDropNone});
    EXPECT_EQ(receiver.loads, 0);
}

TEST_F(DragDropHelper, ARefusedBeginStartsNothingAndTheNextMoveAsksAgain)
{
    source.refuse = true;
    Press({40, 40});
    CDragDropMouseEvent move(MK_LBUTTON, {40, 50});
    EXPECT_FALSE(helper.StartDrag(move));
    EXPECT_EQ(helper.GetPressedSource(), &source);
    CDragDropMouseEvent again(MK_LBUTTON, {40, 55});
    EXPECT_FALSE(helper.StartDrag(again));
    EXPECT_EQ(source.begins, 2);
    EXPECT_TRUE(source.ends.empty());
    helper.ForgetPressedSource();
    EXPECT_FALSE(helper.StartDrag(again));
    EXPECT_EQ(source.begins, 2);
}

TEST_F(DragDropHelper, TheWindowIsATargetOnlyWhileItHasTargets)
{
    // Registered now: a second registration is refused.
    EXPECT_EQ(RegisterDragDrop(window, nullptr), E_INVALIDARG);
    EXPECT_TRUE(helper.RemoveDropTarget(&target));
    EXPECT_FALSE(helper.RemoveDropTarget(&target));
    EXPECT_EQ(RevokeDragDrop(window), DRAGDROP_E_NOTREGISTERED);
    helper.AddDropTarget(&target);
    EXPECT_EQ(RevokeDragDrop(window), S_OK);
    helper.RemoveDropTarget(&target);
}

TEST(DragDropMouseEvent, ReadsTheKeyState)
{
    struct Case
    {
        DWORD keyState;
        bool left, right, middle, extra, any, alt, shift, control;
    };
    const Case cases[] = {
        {MK_LBUTTON, true, false, false, false, true, false, false, false},
        {MK_RBUTTON | MK_SHIFT, false, true, false, false, true, false, true, false},
        {MK_MBUTTON | MK_CONTROL | MK_ALT, false, false, true, false, true, true, false, true},
        {0x40, false, false, false, true, true, false, false, false},
        {MK_SHIFT, false, false, false, false, false, false, true, false},
        {MK_ALT, false, false, false, false, false, true, false, false},
    };
    for (const Case& c : cases)
    {
        CDragDropMouseEvent event(c.keyState, {3, 4});
        EXPECT_EQ(event.IsButtonDown(0), c.left) << c.keyState;
        EXPECT_EQ(event.IsButtonDown(1), c.right) << c.keyState;
        EXPECT_EQ(event.IsButtonDown(2), c.middle) << c.keyState;
        EXPECT_EQ(event.IsButtonDown(3), c.extra) << c.keyState;
        EXPECT_FALSE(event.IsButtonDown(4));
        EXPECT_EQ(event.IsAnyButtonDown(), c.any) << c.keyState;
        EXPECT_EQ(event.IsModifierDown(kModifierAlt), c.alt) << c.keyState;
        EXPECT_EQ(event.IsModifierDown(kModifierShift), c.shift) << c.keyState;
        EXPECT_EQ(event.IsModifierDown(kModifierControl), c.control) << c.keyState;
        EXPECT_FALSE(event.IsModifierDown(kModifierNone));
        EXPECT_EQ(event.GetPosition().x, 3);
    }
}

} // namespace
