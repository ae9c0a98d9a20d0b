#pragma once

// Gritbox's face as its process tests drive it: where the factory skin puts what they
// drive, the knobs' frames read from the server's pixels against the film strips, and a
// fixture that points, clicks, drags and takes the face's pixels through XTest on the
// built program.

#include "tests/programs/GritboxFacePixels.h"
#include "tests/programs/ProgramProcessFixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Tests
{

// Where the factory skin puts what the tests drive, in the editor window's pixels at
// 100 %. The reference picture pins the same layout: a change to it refreshes both.
struct SPoint
{
    int x, y;
};
// The face's height (the skin's and the reference picture's).
constexpr int kFaceHeight = 340;
constexpr SPoint kModelDisplay{98, 126};
constexpr SPoint kDriveKnob{310, 138};
constexpr SPoint kBassKnob{394, 128};
constexpr SPoint kBackground{40, 300};
constexpr SPoint kZoomValue{605, 308};

// 200 % typed into the zoom's value box, over the text it shows.
inline const std::vector<KeySym> kTypedZoom200{XK_End,       XK_BackSpace, XK_BackSpace, XK_BackSpace,
                                               XK_BackSpace, XK_BackSpace, XK_2,         XK_0,
                                               XK_0,         XK_Return};

// A knob's film strip as drawn by the data maker: frames one above the other.
struct SStrip
{
    int size = 0;
    int frames = 0;
    std::vector<std::uint32_t> argb;

    static SStrip Load(const std::filesystem::path& png, int frames)
    {
        SStrip strip;
        cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        {
            strip.size = cairo_image_surface_get_width(surface);
            strip.frames = frames;
            const int height = cairo_image_surface_get_height(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < strip.size; ++x)
                    strip.argb.push_back(*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4));
        }
        cairo_surface_destroy(surface);
        return strip;
    }
};

inline int Difference(std::uint32_t a, std::uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
    return sum;
}

// The frame the knob around `centre` shows: the frame, and the place near `centre`,
// whose opaque pixels match the screenshot best. -1 without a strip.
inline int KnobFrame(const SScreenshot& shot, const SStrip& strip, SPoint centre)
{
    int best = -1;
    long bestScore = 0;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx)
        {
            const int left = centre.x + dx - strip.size / 2, top = centre.y + dy - strip.size / 2;
            for (int frame = 0; frame < strip.frames; ++frame)
            {
                long score = 0;
                for (int y = 0; y < strip.size; ++y)
                    for (int x = 0; x < strip.size; ++x)
                    {
                        const std::uint32_t argb =
                            strip.argb[std::size_t((frame * strip.size + y) * strip.size + x)];
                        if ((argb >> 24) == 0xFF)
                            score += Difference(argb & 0xFFFFFF, shot.At(left + x, top + y));
                    }
                if (best < 0 || score < bestScore)
                    best = frame, bestScore = score;
            }
        }
    return best;
}

class X11GritboxFace : public CProgramProcessTest
{
protected:
    // The pointer on the window's point, through XTest as a person's mouse moves it.
    void PointAt(SPoint point)
    {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(m_display, m_editor, DefaultRootWindow(m_display), point.x, point.y + m_top, &x,
                              &y, &child);
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XSync(m_display, False);
    }
    // A left click at a point of `window` (its own pixels).
    void ClickIn(::Window window, SPoint point)
    {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), point.x, point.y, &x, &y,
                              &child);
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        Click(1);
    }
    void Click(unsigned button)
    {
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        XSync(m_display, False);
    }
    // The pointer on entry `index` of the open pop-up menu `level` deep.
    bool PointAtMenuEntry(int level, int index)
    {
        ::Window menu = 0;
        WaitFor([&] { return (menu = FindMenu(m_display, level)) != 0 || !Running(); }, kWindowWait);
        XWindowAttributes attributes{};
        if (menu == 0 || XGetWindowAttributes(m_display, menu, &attributes) == 0)
            return false;
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(m_display, menu, DefaultRootWindow(m_display), 24,
                              kMenuEdge + kMenuItemHeight * index + kMenuItemHeight / 2, &x, &y, &child);
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XSync(m_display, False);
        return true;
    }
    // A double click at `point`, and `keys` typed into the value box it opens, titled
    // `title`; false when no box opened.
    bool TypeIntoBoxAt(SPoint point, const char* title, const std::vector<KeySym>& keys)
    {
        PointAt(point);
        Click(1);
        Click(1);
        const ::Window box = WaitForWindow(title);
        if (box == 0)
            return false;
        for (KeySym key : keys)
            TypeKeyIn(m_display, box, key, false);
        return true;
    }
    // A drag on the knob at `point`, `pixels` upwards, in small steps as a hand moves.
    void DragUp(SPoint point, int pixels)
    {
        PointAt(point);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XSync(m_display, False);
        for (int moved = 4; moved <= pixels; moved += 4)
        {
            PointAt({point.x, point.y - moved});
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }
    // The face's pixels, kept as PNG: the skin fills the bottom kFaceHeight rows of the
    // window, below whatever menu bar the window shows above it.
    SScreenshot Shot(const char* name)
    {
        const std::filesystem::path png = std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / name;
        const SScreenshot whole = TakeScreenshot(m_display, m_editor, png);
        m_top = std::max(0, whole.height - kFaceHeight);
        SScreenshot face;
        face.width = whole.width;
        face.height = whole.height - m_top;
        for (int y = m_top; y < whole.height; ++y)
            for (int x = 0; x < whole.width; ++x)
            {
                face.pixels.push_back(whole.At(x, y));
                face.colours.insert(whole.At(x, y));
            }
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, face.width, face.height);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < face.height; ++y)
            for (int x = 0; x < face.width; ++x)
                *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) = face.At(x, y);
        cairo_surface_mark_dirty(surface);
        face.saved = cairo_surface_write_to_png(surface, png.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        return face;
    }
    // A fresh recording of what comes out while the tone goes in.
    bool Record(CToneProbe& probe)
    {
        probe.StartRecording();
        return WaitFor([&] { return probe.IsRecorded() || !Running(); }, kWindowWait) && Running();
    }
    // The meters once two screenshots in a row agree and the first bar shows sound.
    std::vector<double> SteadyMeters()
    {
        std::vector<double> previous, levels;
        WaitFor(
            [&]
            {
                previous = levels;
                levels = ReadMeters(Shot("Gritbox-meters.png"));
                if (levels.empty() || levels.size() != previous.size() || !Running())
                    return !Running();
                for (std::size_t i = 0; i < levels.size(); ++i)
                    if (std::fabs(levels[i] - previous[i]) > 0.05)
                        return false;
                return levels.front() > kMeterFloorDb + 0.5;
            },
            kWindowWait);
        return levels;
    }

    ::Window m_editor = 0;
    int m_top = 0; // rows above the face: the window's menu bar
};

} // namespace Orvel::Tests
