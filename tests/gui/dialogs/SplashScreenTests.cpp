// The splash screen on the memory backend: an image at half its file size with white
// texts at the corners, repainted at each text change without any message dispatching;
// an image that cannot be read gives no splash.

#include "gui/dialogs/SplashScreen.h"
#include "platform/winui/queue/testing.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;
using Orvel::GUI::Dialogs::CSplashScreen;
namespace fs = std::filesystem;

class SplashScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        folder = fs::temp_directory_path() / ("splash-" + std::to_string(::getpid()));
        fs::create_directories(folder / "Resources");
        // An 800 x 500 dark picture: 400 x 250 at the splash's scale of 0.5.
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 500);
        cairo_t* context = cairo_create(image);
        cairo_set_source_rgb(context, 0.1, 0.1, 0.2);
        cairo_paint(context);
        cairo_destroy(context);
        imagePath = (folder / "Resources" / "splash.png").string();
        ASSERT_EQ(cairo_surface_write_to_png(image, imagePath.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(image);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Whether any pixel of the client rectangle is nearly white.
    static bool HasWhiteIn(HWND window, int left, int top, int right, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
            {
                std::uint32_t argb = 0;
                if (Testing::ReadPixel(window, x, y, &argb) && (argb & 0xFF) > 200 &&
                    ((argb >> 16) & 0xFF) > 200)
                    return true;
            }
        return false;
    }

    fs::path folder;
    std::string imagePath;
};

TEST_F(SplashScreenTest, TextsSitAtTheCornersOfTheImageAndRepaintWithoutAMessageLoop)
{
    CSplashScreen splash;
    ASSERT_EQ(splash.GetLineHeight(), 12);
    ASSERT_TRUE(splash.LoadImage(imagePath.c_str(), 0.5));
    EXPECT_EQ(splash.GetImage().GetSize(), C2DSize(400, 250));
    splash.SetCornerText("Version 1.2.3");
    ASSERT_TRUE(splash.Create(HWND(nullptr)));
    HWND window = splash.GetHandle();

    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 250);
    EXPECT_EQ(splash.GetStatusText().GetPosition(), C2DPoint(10, 228));
    const int cornerWidth = splash.GetCornerText().GetSize().width;
    EXPECT_GT(cornerWidth, 40);
    EXPECT_EQ(splash.GetCornerText().GetPosition(), C2DPoint(400 - cornerWidth - 10, 10));
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, (1920 - 400) / 2); // no owner: centred on the screen
    EXPECT_EQ(outer.top, (1080 - 250) / 2);
    EXPECT_NE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    // Painted at creation: the version is there, no status yet. No message is
    // dispatched from here on.
    EXPECT_TRUE(HasWhiteIn(window, 400 - cornerWidth - 10, 10, 400, 30));
    EXPECT_FALSE(HasWhiteIn(window, 10, 228, 200, 250));
    for (const char* status : {"Loading application...", "Loading audio engine..."})
    {
        const int presented = Testing::GetPresentCount(window);
        splash.SetStatusText(status);
        EXPECT_GT(Testing::GetPresentCount(window), presented) << status;
        EXPECT_TRUE(HasWhiteIn(window, 10, 228, 200, 250)) << status;
    }
}

TEST_F(SplashScreenTest, AnImageThatCannotBeReadGivesNoSplash)
{
    const std::string notAnImage = (folder / "Resources" / "broken.png").string();
    std::ofstream(notAnImage) << "not a picture";
    for (const std::string& path : {(folder / "missing.png").string(), notAnImage, std::string()})
    {
        CSplashScreen splash;
        // As the application starts: the window only with an image.
        if (splash.LoadImage(path.c_str(), 0.5))
            splash.Create(HWND(nullptr));
        EXPECT_FALSE(splash.IsCreated()) << path;
        EXPECT_EQ(splash.GetImage().GetSize(), C2DSize(0, 0)) << path;
    }
}

} // namespace
