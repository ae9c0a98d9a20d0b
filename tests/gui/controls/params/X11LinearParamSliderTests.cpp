// The linear slider in a window on a real X server, driven through XTest: a click on the
// track beside the thumb jumps to the clicked row and a drag of the thumb follows the
// pointer, as in the memory-backend tables; the server's picture shows the filled part
// of the track, and a screenshot is kept in the working folder. Needs DISPLAY (the X11*
// suites run under Xvfb); skips without.

#include "../../ParamControlHostFixture.h"
#include "gui/controls/params/LinearParamSlider.h"

#include <gtest/gtest.h>

#include <filesystem>

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
using namespace Orvel::GUI;
using namespace ParamControlTests;
using Orvel::DataModel::GUIWidgets::CSkinLinearParamSlider;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::Graphics::Testing::MakeImageResource;
namespace W = Orvel::WinUi;

constexpr std::uint32_t kEmpty = 0xFF202020u;
constexpr std::uint32_t kFilled = 0xFF20A020u;

class X11LinearParamSlider : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window.SetSize({200, 200});
        window.SetPosition({300, 200});
        ASSERT_TRUE(window.Create(W::HWND(nullptr)));
        root.graphics.red = root.graphics.green = root.graphics.blue = 90;
        param.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.5, "Level"));
        param.SetValue(0.2);
        // Track 10 x 110 with margins of 5 (travel 100), thumb 20 x 5.
        slider = std::make_unique<CSkinLinearParamSlider>(&param, &window.GetTimerProvider());
        auto& graphics = slider->GetSliderGraphics();
        for (int look = 0; look < 4; ++look)
        {
            graphics.GetTrack().GetUnselectedImages().SetImage(
                look, MakeImageResource(10, 110, [](int, int) { return kEmpty; }), nullptr);
            graphics.GetTrack().GetSelectedImages().SetImage(
                look, MakeImageResource(10, 110, [](int, int) { return kFilled; }), nullptr);
            graphics.GetThumb().GetCatalog().SetImage(
                look, MakeImageResource(20, 5, [](int, int) { return 0xFFE0E0E0u; }), nullptr);
        }
        graphics.GetTrack().SetMarginAfter(5);
        graphics.GetTrack().SetMarginBefore(5);
        graphics.GetTrack().UpdateSize();
        graphics.GetThumb().UpdateSize();
        graphics.SetSize(graphics.GetNaturalSize());
        slider->SetPosition({40, 40});
        root.AddChild(slider.get(), 0, nullptr);
        host = std::make_unique<CLightWidgetAdapter>(&root, false);
        ASSERT_TRUE(host->Create(*GetOrCreateWidgetAdapter(window.GetHandle())));
        xwindow = WaitMapped(window.GetHandle());
        ASSERT_NE(xwindow, 0u);
        ::Window child = 0;
        XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &originX, &originY, &child);
        Settle();
    }
    void TearDown() override
    {
        if (slider)
            root.RemoveChild(slider.get());
        host.reset();
        slider.reset();
        window.DestroyNative();
        X11PeerFixture::TearDown();
    }
    // A point of the slider, on the screen.
    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(m_peer, -1, originX + 40 + x, originY + 40 + y, 0);
        Settle();
    }
    void Button(bool down)
    {
        XTestFakeButtonEvent(m_peer, 1, down ? True : False, 0);
        Settle();
    }

    Orvel::Tests::WidgetTests::CHostWindow window;
    Orvel::Tests::LightWidgetTests::CBox root{"R", nullptr, {0, 0, 200, 200}};
    std::unique_ptr<CLightWidgetAdapter> host;
    CCaptureParam param;
    std::unique_ptr<CSkinLinearParamSlider> slider;
    ::Window xwindow = 0;
    int originX = 0, originY = 0;
};

TEST_F(X11LinearParamSlider, AClickOnTheTrackJumpsAndADragFollowsThePointer)
{
    SGestureRecorder gestures(param);
    // Row 55 of the track, away from the thumb (rows 82 to 86 at 0.2): 0.5.
    MoveTo(10, 55);
    Button(true);
    Button(false);
    EXPECT_NEAR(param.GetValue(), 0.5, 1e-9);
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);

    // The thumb now covers rows 52 to 56: dragging it 25 rows down follows the pointer.
    // Past the double-click time first: a second press now would open the fine-edit dialog.
    usleep(W::GetDoubleClickTime() * 1000u + 100000u);
    gestures.Clear();
    MoveTo(10, 54);
    Button(true);
    MoveTo(10, 79);
    Button(false);
    EXPECT_NEAR(param.GetValue(), 0.25, 1e-9);
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);

    // The server shows the fill: selected below row 80 of the track, empty above.
    MoveTo(150, 150);
    Settle();
    EXPECT_EQ(PixelAt(xwindow, 40 + 7, 40 + 100), kFilled & 0xFFFFFFu);
    EXPECT_EQ(PixelAt(xwindow, 40 + 7, 40 + 20), kEmpty & 0xFFFFFFu);
    const std::filesystem::path shot = std::filesystem::current_path() / "X11LinearParamSlider.png";
    ASSERT_TRUE(W::Testing::SnapshotPng(window.GetHandle(), shot.c_str()));
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
}

} // namespace
