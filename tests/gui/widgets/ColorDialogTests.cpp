// The colour dialog over the layer's picker on the memory backend, driven from a
// helper thread as a person would: live reports once per new colour, the final colour
// on OK, the initial colour again on cancel, and black custom colours at first.

#include "gui/widgets/ColorDialog.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::WinUi;
using Orvel::Graphics::CColor;
using Orvel::GUI::Dialogs::CColorDialog;
using Orvel::GUI::Dialogs::IColorDialogCallback;
namespace T = Orvel::WinUi::Testing;

class CRecordingCallback : public IColorDialogCallback
{
public:
    void SetColor(const CColor& colour) override { reports.push_back(colour); }
    std::vector<CColor> reports;
};

HWND AwaitDialog()
{
    for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
    {
        if (HWND dialog = T::FindWindowByTitle("Color"))
            return dialog;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

// Client point of basic swatch n (8 per row) and of custom swatch n.
POINT BasicSwatch(int n)
{
    return {10 + (n % 8) * 24 + 12, 10 + (n / 8) * 20 + 10};
}
POINT CustomSwatch(int n)
{
    return {10 + (n % 8) * 24 + 12, 152 + (n / 8) * 20 + 10};
}
constexpr POINT kOkButton{244, 216};
// The red, green and blue boxes (ids 0x2C2-0x2C4), one under the other.
POINT ChannelBox(int channel)
{
    return {268 + 20, 80 + channel * 24 + 10};
}

// The text of the child window with that id.
std::string ChildText(HWND dialog, int id)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongPtrA(child, GWLP_ID) == id)
        {
            char text[32] = {};
            GetWindowTextA(child, text, int(sizeof text));
            return text;
        }
    return "<none>";
}

CColor PixelAt(HWND dialog, POINT p)
{
    std::uint32_t argb = 0;
    T::ReadPixel(dialog, p.x, p.y, &argb);
    return {std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb)};
}

void Click(HWND dialog, POINT p)
{
    RECT rect;
    GetWindowRect(dialog, &rect);
    T::MoveMouse(rect.left + p.x, rect.top + p.y);
    T::PressButton(0);
    T::ReleaseButton(0);
    T::WaitUntilIdle(dialog, 2000);
}

class ColorDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T::UseMemoryBackend();
        T::AttachTestDriver(true);
    }
    void TearDown() override { T::AttachTestDriver(false); }
};

TEST_F(ColorDialogTest, ReportsEachNewColourLiveAndTheFinalOneOnOk)
{
    CColorDialog dialog;
    CColor initial{10, 20, 30};
    dialog.SetInitialColor(&initial);
    CRecordingCallback callback;
    std::vector<CColor> shown;
    CColor custom;
    auto driver = std::async(std::launch::async,
                             [&]
                             {
                                 HWND box = AwaitDialog();
                                 if (box == nullptr)
                                     return;
                                 T::WaitUntilIdle(box, 2000);
                                 custom = PixelAt(box, CustomSwatch(5));
                                 for (int n : {2, 19, 19, 35}) // the same colour twice reports once
                                 {
                                     shown.push_back(PixelAt(box, BasicSwatch(n)));
                                     Click(box, BasicSwatch(n));
                                 }
                                 Click(box, kOkButton);
                             });
    bool confirmed = dialog.Show(nullptr, callback);
    driver.get();
    ASSERT_TRUE(confirmed);
    ASSERT_EQ(shown.size(), 4u);
    std::vector<CColor> expected{shown[0], shown[1], shown[3], shown[3]};
    EXPECT_EQ(callback.reports, expected);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(custom, (CColor{0, 0, 0}));
}

TEST_F(ColorDialogTest, TheRedGreenAndBlueBoxesShowAndSetTheColour)
{
    CColorDialog dialog;
    CColor initial{10, 20, 30};
    dialog.SetInitialColor(&initial);
    CRecordingCallback callback;
    struct SSeen
    {
        std::string red, green, blue;
    };
    std::vector<SSeen> seen;
    CColor swatch;
    auto driver = std::async(std::launch::async,
                             [&]
                             {
                                 HWND box = AwaitDialog();
                                 if (box == nullptr)
                                     return;
                                 T::WaitUntilIdle(box, 2000);
                                 auto look = [&] {
                                     T::WaitUntilIdle(box, 2000);
                                     seen.push_back({ChildText(box, 0x2C2), ChildText(box, 0x2C3),
                                                     ChildText(box, 0x2C4)});
                                 };
                                 auto key = [&](int vk) {
                                     T::KeyDown(vk);
                                     T::KeyUp(vk);
                                 };
                                 look(); // 0: the initial colour
                                 Click(box, ChannelBox(0));
                                 key(VK_END);
                                 key(VK_BACK);
                                 key(VK_BACK);
                                 look(); // 1: an empty box reads as 0
                                 T::TypeText("200");
                                 look(); // 2
                                 Click(box, ChannelBox(1));
                                 key(VK_END);
                                 T::TypeText("x9");
                                 look(); // 3: other characters are dropped, 209 stands
                                 T::TypeText("9");
                                 look(); // 4: 2099 is held at 255
                                 swatch = PixelAt(box, BasicSwatch(35));
                                 Click(box, BasicSwatch(35));
                                 look(); // 5: the boxes follow a swatch
                                 Click(box, ChannelBox(2));
                                 key(VK_END);
                                 key(VK_BACK);
                                 T::TypeText("7");
                                 look(); // 6
                                 Click(box, kOkButton);
                             });
    bool confirmed = dialog.Show(nullptr, callback);
    driver.get();
    ASSERT_TRUE(confirmed);
    ASSERT_EQ(seen.size(), 7u);
    auto text = [](int v) { return std::to_string(v); };
    const SSeen expected[] = {
        {"10", "20", "30"},
        {"", "20", "30"},
        {"200", "20", "30"},
        {"200", "209", "30"},
        {"200", "255", "30"},
        {text(swatch.red), text(swatch.green), text(swatch.blue)},
        {text(swatch.red), text(swatch.green), text(swatch.blue / 10 * 10 + 7)},
    };
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i].red, expected[i].red) << i;
        EXPECT_EQ(seen[i].green, expected[i].green) << i;
        EXPECT_EQ(seen[i].blue, expected[i].blue) << i;
    }
    // Every value the boxes went through was reported, in order, then the final colour.
    ASSERT_GE(callback.reports.size(), 6u);
    CColor last{swatch.red, swatch.green, std::uint8_t(swatch.blue / 10 * 10 + 7)};
    EXPECT_EQ(callback.reports.back(), last);
    EXPECT_EQ(callback.reports[callback.reports.size() - 2], last) << "the last live report, then OK's";
    EXPECT_EQ(callback.reports[0], (CColor{1, 20, 30})) << "the first backspace leaves 1";
    EXPECT_EQ(callback.reports[1], (CColor{0, 20, 30}));
}

TEST_F(ColorDialogTest, CancelRestoresTheInitialColourOnlyWhenOneWasSet)
{
    struct Case
    {
        const char* name;
        bool withInitial;
    };
    const Case cases[] = {{"with an initial colour", true}, {"without one", false}};
    for (const Case& c : cases)
    {
        CColorDialog dialog;
        CColor initial{200, 100, 50};
        if (c.withInitial)
            dialog.SetInitialColor(&initial);
        CRecordingCallback callback;
        CColor picked;
        auto driver = std::async(std::launch::async,
                                 [&]
                                 {
                                     HWND box = AwaitDialog();
                                     if (box == nullptr)
                                         return;
                                     T::WaitUntilIdle(box, 2000);
                                     picked = PixelAt(box, BasicSwatch(12));
                                     Click(box, BasicSwatch(12));
                                     T::KeyDown(VK_ESCAPE);
                                     T::KeyUp(VK_ESCAPE);
                                 });
        EXPECT_FALSE(dialog.Show(nullptr, callback)) << c.name;
        driver.get();
        EXPECT_EQ(CommDlgExtendedError(), 0u) << c.name;
        std::vector<CColor> expected{picked};
        if (c.withInitial)
            expected.push_back(initial);
        EXPECT_EQ(callback.reports, expected) << c.name;
    }
}

TEST_F(ColorDialogTest, AHeadlessRunCancelsAtOnce)
{
    T::AttachTestDriver(false);
    CColorDialog dialog;
    CColor initial{1, 2, 3};
    dialog.SetInitialColor(&initial);
    CRecordingCallback callback;
    EXPECT_FALSE(dialog.Show(nullptr, callback));
    EXPECT_EQ(callback.reports, std::vector<CColor>{initial});
}

} // namespace
