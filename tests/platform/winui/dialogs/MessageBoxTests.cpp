#include "tests/platform/winui/WindowTestSupport.h"

#include "platform/winui/exchange/clipboard_internal.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
using namespace Orvel::Tests::WinUiTest;
using Orvel::WinUi::Detail::PutClipboardText;
using Orvel::WinUi::Detail::ReadClipboardText;
namespace T = Orvel::WinUi::Testing;

class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T::UseMemoryBackend();
        T::AttachTestDriver(true);
    }
    void TearDown() override
    {
        T::AttachTestDriver(false);
        SetLayerClock(nullptr);
    }
};

TEST_F(MessageBoxTest, AnswersInjectedInput)
{
    struct Case
    {
        const char* name;
        UINT type;
        std::function<void(HWND)> input;
        int expected;
    };
    const Case cases[] = {
        {"enter takes the default", MB_YESNO | MB_DEFBUTTON2, [](HWND) { T::KeyDown(VK_RETURN); }, IDNO},
        {"escape cancels", MB_OKCANCEL, [](HWND) { T::KeyDown(VK_ESCAPE); }, IDCANCEL},
        {"arrows move the focus", MB_YESNOCANCEL,
         [](HWND) {
             T::KeyDown(VK_RIGHT);
             T::KeyDown(VK_RIGHT);
             T::KeyDown(VK_RETURN);
         },
         IDCANCEL},
        {"close button answers cancel", MB_RETRYCANCEL, [](HWND box) { T::RequestClose(box); }, IDCANCEL},
        {"a click answers its button", MB_YESNO,
         [](HWND box) {
             // The second button lies right of the centre of the button row.
             RECT rect;
             GetWindowRect(box, &rect);
             T::MoveMouse((rect.left + rect.right) / 2 + 40, rect.bottom - 12 - 11);
             T::PressButton(0);
             T::ReleaseButton(0);
         },
         IDNO},
    };
    for (const Case& c : cases)
    {
        auto driver = std::async(std::launch::async, [&] {
            HWND box = AwaitWindow(c.name);
            if (box != nullptr)
            {
                T::WaitUntilIdle(box, 2000);
                c.input(box);
            }
            return box != nullptr;
        });
        int answer = MessageBoxA(nullptr, "Question?", c.name, c.type);
        EXPECT_TRUE(driver.get()) << c.name;
        EXPECT_EQ(answer, c.expected) << c.name;
        EXPECT_EQ(T::FindWindowByTitle(c.name), nullptr) << c.name;
    }
}

TEST_F(MessageBoxTest, DisablesItsOwnerWhileItRuns)
{
    HWND owner = CreateWindowExA(0, RecordingClass(), "Owner", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    std::atomic<bool> ownerDisabled{false};
    auto driver = std::async(std::launch::async, [&] {
        HWND box = AwaitWindow("Modal");
        // The box exists before its loop starts; once its thread idles in the
        // loop, the owner must be disabled.
        T::WaitUntilIdle(box, 2000);
        ownerDisabled = !IsWindowEnabled(owner);
        T::KeyDown(VK_RETURN);
    });
    EXPECT_EQ(MessageBoxA(owner, "text", "Modal", MB_OK), IDOK);
    driver.get();
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST_F(MessageBoxTest, CustomBoxAnswersItsButtonsAndMinusOneAfterItsTimeOut)
{
    CManualClock clock;
    SetLayerClock(&clock);
    // A caption longer than 259 bytes and with multi-byte characters reaches the box whole.
    std::string longCaption(300, 'x');
    longCaption += "\xC3\xA9";
    CustomMessageBox box;
    box.text = "Save changes?";
    box.caption = "Custom";
    box.buttons[0] = "Save";
    box.buttons[1] = longCaption.c_str();
    box.buttonCount = 2;
    box.timeoutSeconds = 5;

    auto second = std::async(std::launch::async, [&] {
        HWND window = AwaitWindow("Custom");
        T::WaitUntilIdle(window, 2000);
        T::KeyDown(VK_TAB);
        T::KeyDown(VK_RETURN);
    });
    EXPECT_EQ(ShowCustomMessageBoxWindow(box), IDCUSTOM1 + 1);
    second.get();

    auto timeout = std::async(std::launch::async, [&] {
        HWND window = AwaitWindow("Custom");
        T::WaitUntilIdle(window, 2000);
        clock.Advance(4000);
        T::WaitUntilIdle(window, 2000);
        bool stillOpen = IsWindow(window) != FALSE;
        clock.Advance(1000);
        return stillOpen;
    });
    EXPECT_EQ(ShowCustomMessageBoxWindow(box), -1);
    EXPECT_TRUE(timeout.get());
}

TEST_F(MessageBoxTest, ALongMessageWrapsIntoATallerBoxOfReadableWidth)
{
    const std::string sentence = "The audio device could not start because its port is held by another program. ";
    struct Case
    {
        const char* name;
        std::string text;
        bool wraps;
    };
    const Case cases[] = {
        {"short", "Disk full", false},
        {"long", sentence + sentence + sentence, true},
        {"one long word", std::string(120, 'W'), false},
    };
    RECT oneLine{};
    for (const Case& c : cases)
    {
        RECT rect{};
        T::MessageBoxView view;
        auto driver = std::async(std::launch::async, [&] {
            HWND box = AwaitWindow(c.name);
            if (box == nullptr)
                return false;
            T::WaitUntilIdle(box, 2000);
            GetWindowRect(box, &rect);
            T::InspectMessageBox(box, view);
            T::KeyDown(VK_RETURN);
            return true;
        });
        EXPECT_EQ(MessageBoxA(nullptr, c.text.c_str(), c.name, MB_OK), IDOK);
        ASSERT_TRUE(driver.get()) << c.name;
        EXPECT_EQ(view.text, c.text) << c.name << ": the box keeps the text it was given";
        if (std::string(c.name) == "short")
            oneLine = rect;
        if (c.wraps)
        {
            EXPECT_LE(rect.right - rect.left, 560) << c.name;
            EXPECT_GE(rect.bottom - rect.top, (oneLine.bottom - oneLine.top) + 2 * 12) << c.name;
        }
        else if (std::string(c.name) != "short")
        {
            EXPECT_EQ(rect.bottom - rect.top, oneLine.bottom - oneLine.top) << c.name << ": a word is not cut";
        }
    }
}

// Ctrl+C puts the box on the clipboard as text and leaves it open; C alone copies nothing.
TEST_F(MessageBoxTest, CtrlCCopiesTheCaptionTheMessageAndTheButtons)
{
    ASSERT_TRUE(PutClipboardText(nullptr, "before"));
    auto driver = std::async(std::launch::async, [&] {
        HWND box = AwaitWindow("Load Error");
        if (box == nullptr)
            return false;
        T::WaitUntilIdle(box, 2000);
        T::KeyDown('C');
        T::KeyUp('C');
        T::WaitUntilIdle(box, 2000);
        std::string text;
        const bool untouched = ReadClipboardText(nullptr, &text) && text == "before";
        T::KeyDown(VK_CONTROL);
        T::KeyDown('C');
        T::KeyUp('C');
        T::KeyUp(VK_CONTROL);
        T::WaitUntilIdle(box, 2000);
        T::KeyDown(VK_ESCAPE);
        return untouched;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "The file \"/a/b.preset\" was not found.", "Load Error", MB_OKCANCEL),
              IDCANCEL);
    EXPECT_TRUE(driver.get()) << "C alone changed the clipboard";
    std::string copied;
    ASSERT_TRUE(ReadClipboardText(nullptr, &copied));
    EXPECT_EQ(copied, "---------------------------\n"
                      "Load Error\n"
                      "---------------------------\n"
                      "The file \"/a/b.preset\" was not found.\n"
                      "---------------------------\n"
                      "OK   Cancel   \n"
                      "---------------------------\n");
}

TEST(HeadlessMessageBoxTest, AnswersTheDefaultAtOnceAndLogsToStderr)
{
    T::UseMemoryBackend();
    T::AttachTestDriver(false);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Disk full", "Error", MB_OKCANCEL | MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, u"Really?", u"Ask", MB_YESNO | MB_DEFBUTTON2), IDNO);
    CustomMessageBox box;
    box.caption = "Choose";
    box.text = "One of two";
    box.buttons[0] = "First";
    box.buttons[1] = "Second";
    box.buttonCount = 2;
    box.timeoutSeconds = 100; // never waited for
    EXPECT_EQ(ShowCustomMessageBoxWindow(box), IDCUSTOM1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: Disk full\nAsk: Really?\nChoose: One of two\n");
}

} // namespace
