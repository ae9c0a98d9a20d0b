// The modal drag loop on the memory backend: targets found through the nearest
// registered ancestor, enter/over/leave/drop in order, Escape cancels, the release drops
// with the effect the target chose, and registration answers.

#include "OleTestObjects.h"
#include "tests/platform/winui/WindowTestSupport.h"

#include "platform/winui/exchange/ole.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::Tests::WinUiTest;
namespace T = Orvel::WinUi::Testing;

// A bare count that starts at one.
class CCounted
{
public:
    ULONG count = 1;
};

// A drop target that writes its calls into the shared log and narrows the offered effects to the
// answer the test set. Offered copy or move (1 | 2 = 3) with the answer copy, it leaves 3 & 1 = 1,
// which the source then logs as "feedback 1".
class CLogTarget : public IDropTarget
{
public:
    explicit CLogTarget(std::vector<std::string>& log) : log(log) {}
    HRESULT QueryInterface(const IID&, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    // Nothing is deleted at zero: the fixture holds the target as a member, and the count is there
    // for the tests to compare.
    ULONG Release() override { return --references; }
    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINT point, DWORD* effect) override
    {
        // Only the address is kept, without a reference, so that a test can compare it with the
        // object it dragged.
        entered = data;
        HRESULT result = Answer("enter", keyState, point, effect);
        // Set after the log entry is written, so the hand, which waits for this flag, cannot move
        // the pointer before the enter is recorded.
        enteredLoop = true;
        return result;
    }
    HRESULT DragOver(DWORD keyState, POINT point, DWORD* effect) override
    {
        return Answer("over", keyState, point, effect);
    }
    HRESULT DragLeave() override
    {
        log.push_back("leave");
        return S_OK;
    }
    HRESULT Drop(IDataObject*, DWORD keyState, POINT point, DWORD* effect) override
    {
        // Must be read before Answer, which masks the same variable in place.
        offeredAtDrop = *effect;
        return Answer("drop", keyState, point, effect);
    }

    std::vector<std::string>& log;
    DWORD answer = DROPEFFECT_COPY;
    DWORD offeredAtDrop = 0;
    IDataObject* entered = nullptr;
    std::atomic<bool> enteredLoop{false}; // for the hand's thread
    ULONG references = 1;

private:
    // The point is logged as it comes in. The tests expect "150,150" for a pointer at (150, 150)
    // of the screen, so targets are given screen coordinates, not those of the window.
    HRESULT Answer(const char* call, DWORD keyState, POINT point, DWORD* effect)
    {
        log.push_back(std::string(call) + " " + std::to_string(point.x) + "," + std::to_string(point.y) +
                      " k" + std::to_string(keyState));
        *effect &= answer;
        return S_OK;
    }
};

class CLogSource : public CHandDropSource
{
public:
    explicit CLogSource(std::vector<std::string>& log) : log(log) {}
    // Logs the effect the loop arrived at after asking the target, so each feedback entry shows
    // the result of the enter, over or leave before it.
    HRESULT GiveFeedback(DWORD effect) override
    {
        log.push_back("feedback " + std::to_string(effect));
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
    std::vector<std::string>& log;
};

// Only its identity matters to the loop.
class CBareData : public CStackDataObject
{
public:
    HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return DATA_S_SAMEFORMATETC; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_INVALIDARG; }
};

// The top-level starts at (100, 100) and the child covers (120, 130) to (170, 170) of the screen.
// The points (150, 150) and (160, 165) both lie in the child, which is never registered, so a call
// that reaches the target has climbed to the parent; (600, 600) lies outside both.
class DragLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T::UseMemoryBackend();
        top = CreateWindowExA(0, RecordingClass(), "T", WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
        child = CreateWindowExA(0, RecordingClass(), "C", WS_CHILD | WS_VISIBLE, 20, 30, 50, 40, top, nullptr,
                                nullptr, nullptr);
        T::PumpUntilIdle(LayerNowMs() + 5000);
    }
    void TearDown() override
    {
        // Gives back the registration's reference while the target member still exists. A test
        // that has revoked already gets an error here, which is ignored.
        RevokeDragDrop(top);
        DestroyWindow(top);
    }

    HWND top = nullptr;
    HWND child = nullptr;
    // Declared before the target and the source, which hold references to it, so that it outlives
    // them.
    std::vector<std::string> log;
    CLogTarget target{log};
    CLogSource source{log};
    CBareData data;
};

TEST_F(DragLoop, EndsByDropOrCancelAsTheInputSays)
{
    ASSERT_EQ(RegisterDragDrop(top, &target), S_OK);
    // One reference is the target's own first count, the other is taken by the registration.
    EXPECT_EQ(target.references, 2u);

    enum End
    {
        kRelease,
        kEscape,
        kReleaseOutside
    };
    // One way to end a drag: what the hand does, what the target accepts, and the result, effect
    // and exact calls that must follow.
    struct Case
    {
        const char* what;
        End end;
        DWORD answer;
        HRESULT result;
        DWORD effect;
        std::vector<std::string> calls;
    };
    // In the entries k is the key state: k1 while the left button is held, k0 at the drop because
    // the button is already up. A target that accepts nothing is left, not dropped on, yet the
    // loop still returns DRAGDROP_S_DROP, with no effect.
    const Case cases[] = {
        {"release over the child's registered parent",
         kRelease,
         DROPEFFECT_COPY,
         DRAGDROP_S_DROP,
         DROPEFFECT_COPY,
         {"enter 150,150 k1", "feedback 1", "over 160,165 k1", "feedback 1", "drop 160,165 k0"}},
        {"Escape",
         kEscape,
         DROPEFFECT_COPY,
         DRAGDROP_S_CANCEL,
         DROPEFFECT_NONE,
         {"enter 150,150 k1", "feedback 1", "over 160,165 k1", "feedback 1", "leave"}},
        {"release over a target that accepts nothing",
         kRelease,
         DROPEFFECT_NONE,
         DRAGDROP_S_DROP,
         DROPEFFECT_NONE,
         {"enter 150,150 k1", "feedback 0", "over 160,165 k1", "feedback 0", "leave"}},
        {"release outside every target",
         kReleaseOutside,
         DROPEFFECT_COPY,
         DRAGDROP_S_DROP,
         DROPEFFECT_NONE,
         {"enter 150,150 k1", "feedback 1", "over 160,165 k1", "feedback 1", "leave", "feedback 0"}},
    };
    for (const Case& c : cases)
    {
        // The target stays registered through the cases, so its log, answer and flag are set anew
        // for each one.
        log.clear();
        target.answer = c.answer;
        target.enteredLoop = false;
        T::MoveMouse(150, 150);
        // The button has to be down before the loop starts, since the source answers a key state
        // without the left button with a drop.
        T::PressButton(0);
        T::PumpUntilIdle(LayerNowMs() + 5000);
        // The rest comes while the loop holds the grab, as a person's hand would.
        std::atomic<bool> handDone{false};
        // DoDragDrop keeps this thread until the drag ends, so the rest of the input has to come
        // from another one.
        std::thread hand(
            [&]
            {
                // The hand moves once the loop has taken the drag in, not before it starts.
                Orvel::Tests::WaitFor([&] { return bool(target.enteredLoop); }, std::chrono::seconds(10));
                T::WaitUntilIdle(top, 5000);
                T::MoveMouse(160, 165);
                // Waiting after each move lets the loop take it in before the next input, which
                // keeps the order of the log fixed.
                T::WaitUntilIdle(top, 5000);
                if (c.end == kEscape)
                {
                    T::KeyDown(VK_ESCAPE);
                    T::KeyUp(VK_ESCAPE);
                }
                else if (c.end == kReleaseOutside)
                {
                    T::MoveMouse(600, 600);
                    T::WaitUntilIdle(top, 5000);
                }
                // Escape has ended its drag by now, but the button is still let go, so that the
                // next case can press it again.
                T::ReleaseButton(0);
                handDone = true;
            });
        // A value no case expects, so an effect left unwritten would fail the comparison.
        DWORD effect = 0xFF;
        EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), c.result) << c.what;
        // The hand's last input can need an answer from this thread's window (a hit test)
        // after the loop has ended, so this thread keeps dispatching until the hand is done.
        while (!handDone)
            T::PumpUntilIdle(LayerNowMs() + 5000);
        // The hand uses locals of this round by reference, so it must end before they go out of
        // scope.
        hand.join();
        EXPECT_EQ(effect, c.effect) << c.what;
        EXPECT_EQ(log, c.calls) << c.what;
        EXPECT_EQ(target.entered, &data) << c.what;
        EXPECT_EQ(GetCapture(), nullptr) << c.what;
        T::PumpUntilIdle(LayerNowMs() + 5000);
    }
    // Four drags later the count is the same, so the loop kept no reference to the target.
    EXPECT_EQ(target.references, 2u);
}

// The source allows copy, move and link (1 | 2 | 4 = 7), the target answers move on entering, and
// the drop is then offered 2, not 7.
TEST_F(DragLoop, DropIsOfferedWhatTheTargetLastChose)
{
    ASSERT_EQ(RegisterDragDrop(top, &target), S_OK);
    target.answer = DROPEFFECT_MOVE;
    T::MoveMouse(150, 150);
    T::PressButton(0);
    T::PumpUntilIdle(LayerNowMs() + 5000);
    // The release comes before the loop starts, so the drag ends by itself and needs no second
    // thread.
    T::ReleaseButton(0);
    DWORD effect = 0;
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect),
              DRAGDROP_S_DROP);
    EXPECT_EQ(target.offeredAtDrop, DROPEFFECT_MOVE);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
}

TEST_F(DragLoop, RegistrationAnswers)
{
    EXPECT_EQ(RegisterDragDrop(top, nullptr), E_INVALIDARG);
    EXPECT_EQ(RegisterDragDrop(nullptr, &target), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(RegisterDragDrop(top, &target), S_OK);
    EXPECT_EQ(RegisterDragDrop(top, &target), DRAGDROP_E_ALREADYREGISTERED);
    // The refused calls took no reference: only the one successful registration counts.
    EXPECT_EQ(target.references, 2u);
    EXPECT_EQ(RevokeDragDrop(top), S_OK);
    EXPECT_EQ(target.references, 1u);
    EXPECT_EQ(RevokeDragDrop(top), DRAGDROP_E_NOTREGISTERED);
    DWORD effect = 0;
    EXPECT_EQ(DoDragDrop(nullptr, &source, DROPEFFECT_COPY, &effect), E_INVALIDARG);
}

} // namespace
