// Screenshots of the layer's dialogs and scroll bars on a real X server, read back from the server and
// compared with the reference images in tests/gui/reference: a pixel matches when no
// channel differs by more than 24; at most 0.5 % of the pixels may differ. The file
// and folder dialogs' folder line (the top 30 rows) is left out, since it names the
// temporary folder. With ORVEL_WRITE_REFERENCES=1 the images are written instead.
// The suite needs DISPLAY and skips without it.

#include "gui/dialogs/FileDialogs.h"
#include "gui/widgets/ColorDialog.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>
#include <unistd.h>

// After GoogleTest and the layer: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
namespace W = Orvel::WinUi;
namespace T = Orvel::WinUi::Testing;
namespace fs = std::filesystem;

// Taken from the source path the compiler was given, so the references are read from and written
// to the source tree.
fs::path ReferenceFolder()
{
    return fs::path(__FILE__).parent_path() / "reference";
}

// The dialog needs a callback, but only its picture matters here.
class CIgnoreColour : public Orvel::GUI::Dialogs::IColorDialogCallback
{
public:
    void SetColor(const Orvel::Graphics::CColor&) override {}
};

// Each test shows a dialog on the main thread while a helper thread photographs and closes it,
// then compares the picture with its reference. The layer and the fixture use separate connections
// to the X server; the helper alone uses the fixture's while a dialog is up.
class X11DialogShots : public ::testing::Test
{
public:
    void SetUp() override
    {
        // An empty DISPLAY counts as unset. TearDown runs after a skip too, so it must cope with
        // members that were never filled.
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no X display (DISPLAY is not set); the test script runs these under Xvfb";
        std::string error;
        ASSERT_TRUE(W::UseX11Backend(&error)) << error;
        T::AttachTestDriver(true);
        m_peer = XOpenDisplay(nullptr);
        ASSERT_NE(m_peer, nullptr);
        // The dialogs list this folder, so its contents are part of the reference images: two
        // folders, two files that match *.preset and one that does not. The process id keeps runs
        // apart.
        folder = fs::temp_directory_path() / ("orvel-shots-" + std::to_string(::getpid()));
        fs::create_directories(folder / "Presets");
        fs::create_directories(folder / "Skins");
        std::ofstream(folder / "Clean.preset") << "x";
        std::ofstream(folder / "Crunch.preset") << "x";
        std::ofstream(folder / "readme.txt") << "x";
    }
    void TearDown() override
    {
        T::AttachTestDriver(false);
        if (m_peer != nullptr)
            XCloseDisplay(m_peer);
        T::UseMemoryBackend();
        std::error_code error;
        // After a skip the path is empty and nothing is removed. The overload with an error code
        // does not throw.
        fs::remove_all(folder, error);
    }

    // Runs `show` while a helper thread waits for the dialog's X window, grabs its
    // pixels and closes it.
    cairo_surface_t* Capture(const char* title, const std::function<void()>& show)
    {
        // Written by the helper and read only after driver.get(), which makes the write visible
        // here. It stays null when no window was found or grabbed.
        cairo_surface_t* shot = nullptr;
        // show() blocks until its window is closed, so finding, grabbing and closing have to run
        // on another thread.
        auto driver =
            std::async(std::launch::async,
                       [&]
                       {
                           W::HWND dialog = nullptr;
                           for (const Orvel::Tests::CDeadline limit; (dialog == nullptr) && !limit.Passed();)
                           {
                               dialog = T::FindWindowByTitle(title);
                               std::this_thread::sleep_for(std::chrono::milliseconds(1));
                           }
                           if (dialog == nullptr)
                               return;
                           ::Window xwindow = 0;
                           // The layer may know the dialog before the server has mapped it, and
                           // XGetImage fails on a window that is not viewable. Resetting xwindow
                           // to 0 on each round means that running out of time skips the grab.
                           for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
                           {
                               xwindow = W::X11WindowOf(dialog);
                               XWindowAttributes attributes{};
                               if (xwindow != 0 && XGetWindowAttributes(m_peer, xwindow, &attributes) &&
                                   attributes.map_state == IsViewable)
                                   break;
                               xwindow = 0;
                               std::this_thread::sleep_for(std::chrono::milliseconds(5));
                           }
                           if (xwindow != 0)
                           {
                               // An idle dialog may still have drawing requests on their way over
                               // the layer's connection, which XSync on the other connection does
                               // not wait for. The pause gives the server time to finish them.
                               T::WaitUntilIdle(dialog, 2000);
                               std::this_thread::sleep_for(std::chrono::milliseconds(200));
                               XSync(m_peer, False);
                               shot = Grab(xwindow);
                           }
                           // Sent even when nothing was grabbed, since show() returns only once
                           // the dialog closes.
                           W::PostMessageA(dialog, W::WM_CLOSE, 0, 0);
                       });
        show();
        driver.get();
        return shot;
    }

    // Copies the window's pixels into a new surface that the caller has to destroy; null when the
    // server gives no image.
    cairo_surface_t* Grab(::Window xwindow)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_peer, xwindow, &attributes);
        XImage* image = XGetImage(m_peer, xwindow, 0, 0, unsigned(attributes.width),
                                  unsigned(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return nullptr;
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, image->width, image->height);
        unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        // The stride is in bytes, so the row is found on the byte pointer before the cast to
        // 32-bit pixels. The mask keeps the three colour bytes and clears the unused top one.
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
                    std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
        // Cairo must be told about pixels that were written past its drawing calls.
        cairo_surface_mark_dirty(surface);
        XDestroyImage(image);
        return surface;
    }

    // Takes over the shot, so callers must not use it afterwards. Rows above skipRows are not
    // compared, but they are part of a written reference.
    void Compare(cairo_surface_t* shot, const char* name, int skipRows)
    {
        ASSERT_NE(shot, nullptr) << name;
        fs::path reference = ReferenceFolder() / (std::string(name) + ".png");
        const char* write = std::getenv("ORVEL_WRITE_REFERENCES");
        // Only the exact value 1 switches to writing; any other value compares as usual.
        if (write != nullptr && std::string(write) == "1")
        {
            EXPECT_EQ(cairo_surface_write_to_png(shot, reference.c_str()), CAIRO_STATUS_SUCCESS);
            cairo_surface_destroy(shot);
            return;
        }
        cairo_surface_t* expected = cairo_image_surface_create_from_png(reference.c_str());
        // Cairo returns an error surface and not null for a missing or broken file, so the status
        // has to be checked before the pixels are read.
        ASSERT_EQ(cairo_surface_status(expected), CAIRO_STATUS_SUCCESS) << reference;
        int width = cairo_image_surface_get_width(shot);
        int height = cairo_image_surface_get_height(shot);
        // The loops below use the shot's width and height for both surfaces, so a different size
        // must stop here.
        ASSERT_EQ(cairo_image_surface_get_width(expected), width) << name;
        ASSERT_EQ(cairo_image_surface_get_height(expected), height) << name;
        int differing = 0;
        int compared = 0;
        for (int y = skipRows; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                auto at = [&](cairo_surface_t* s)
                {
                    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                                  y * cairo_image_surface_get_stride(s))[x];
                };
                std::uint32_t a = at(shot);
                std::uint32_t b = at(expected);
                ++compared;
                // Goes through blue, green and red. Channel values 64 and 88 differ by 24 and
                // still match, 64 and 89 do not. The break counts a pixel once however many
                // channels differ.
                for (int shift : {0, 8, 16})
                    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24)
                    {
                        ++differing;
                        break;
                    }
            }
        // Whole-number division: 48000 compared pixels allow 240 to differ, and fewer than 200
        // allow none.
        EXPECT_LE(differing, compared / 200)
            << name << ": " << differing << " of " << compared << " pixels differ";
        cairo_surface_destroy(expected);
        cairo_surface_destroy(shot);
    }

    ::Display* m_peer = nullptr;
    fs::path folder;
};

TEST_F(X11DialogShots, ColourDialog)
{
    Orvel::GUI::Dialogs::CColorDialog dialog;
    // A fixed starting colour keeps the picture the same on every run.
    Orvel::Graphics::CColor initial{40, 120, 200};
    dialog.SetInitialColor(&initial);
    CIgnoreColour callback;
    // Capture finds the dialog by this exact window title.
    cairo_surface_t* shot = Capture("Color", [&] { dialog.Show(nullptr, callback); });
    Compare(shot, "ColorDialog", 0);
}

TEST_F(X11DialogShots, SaveDialog)
{
    Orvel::GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset As");
    dialog.SetInitialFolder(folder.c_str());
    dialog.AddFilter("Presets Files (*.preset)", "*.preset");
    dialog.AddFilter("All Files", "*.*");
    char* path = nullptr;
    // The typed null selects the Show overload that takes a window as owner. The title repeats the
    // one set above, since Capture searches for it.
    cairo_surface_t* shot =
        Capture("Save Preset As", [&] { dialog.Show(static_cast<Orvel::GUI::IWindow*>(nullptr), &path); });
    // The dialog is closed without a choice; deleting a path that is still null does nothing.
    delete[] path;
    Compare(shot, "SaveDialog", 30);
}

TEST_F(X11DialogShots, FolderDialog)
{
    Orvel::GUI::Dialogs::CFolderSelectDialog dialog;
    dialog.SetInitialFolder(folder.c_str());
    char* path = nullptr;
    cairo_surface_t* shot =
        Capture("Browse For Folder", [&] { dialog.Show(static_cast<Orvel::GUI::IWindow*>(nullptr), &path); });
    delete[] path;
    // Leaves out the 30 rows with the folder line, as its text contains the process id.
    Compare(shot, "FolderDialog", 30);
}

// A plain window holding a child with a vertical bar at position 100 of 0..599 (a page
// of 200): arrows, trough and thumb as the layer draws them.
TEST_F(X11DialogShots, WindowWithAVerticalScrollBar)
{
    static const char* kClass = "ScrollBarShotWindow";
    W::WNDCLASSEXA description;
    description.lpfnWndProc = [](W::HWND window, W::UINT message, W::WPARAM wParam,
                                 W::LPARAM lParam) -> W::LRESULT
    {
        // Destroying the top window destroys the pane as well, and both use this procedure. Only
        // the window without a parent ends the message loop.
        if (message == W::WM_DESTROY && W::GetParent(window) == nullptr)
            W::PostQuitMessage(0);
        return W::DefWindowProcA(window, message, wParam, lParam);
    };
    // A class background may be a system colour number plus one in place of a brush.
    description.hbrBackground = reinterpret_cast<W::HBRUSH>(std::uintptr_t(W::COLOR_WINDOW + 1));
    description.lpszClassName = kClass;
    W::RegisterClassExA(&description);
    cairo_surface_t* shot =
        Capture("Scroll bar",
                [&]
                {
                    W::HWND top = W::CreateWindowExA(0, kClass, "Scroll bar", W::WS_VISIBLE, 100, 100, 200,
                                                     240, nullptr, nullptr, nullptr, nullptr);
                    W::HWND pane = W::CreateWindowExA(0, kClass, "", W::WS_CHILD | W::WS_VISIBLE, 10, 10, 150,
                                                      220, top, nullptr, nullptr, nullptr);
                    W::SCROLLINFO info;
                    info.fMask = W::SIF_ALL;
                    info.nMax = 599;
                    // With a page of 200 the last position is 599 - 200 + 1 = 400, so position 100
                    // puts the thumb a quarter of the way down.
                    info.nPage = 200;
                    info.nPos = 100;
                    W::SetScrollInfo(pane, W::SB_VERT, &info, W::TRUE);
                    W::MSG message;
                    // Takes the place of a dialog's own loop: WM_CLOSE from Capture destroys the
                    // window, the quit message makes GetMessageA return 0, and the lambda returns.
                    while (W::GetMessageA(&message, nullptr, 0, 0) > 0)
                        W::DispatchMessageA(&message);
                });
    Compare(shot, "VerticalScrollBar", 0);
}

} // namespace
