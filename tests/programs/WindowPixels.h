#pragma once

// Reading a program's window as a user reads it, by its pixels: a window's picture
// taken from the X server, kept and compared as PNG, places found by the colours the
// skin paints them in, and a text read by comparing its ink with the candidates
// drawn by cairo in the skin's font.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Orvel::Tests
{

struct SBox
{
    int x = 0, y = 0, width = 0, height = 0;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// A picture as 0xRRGGBB per pixel, row after row.
struct SPixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;

    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
    bool IsEmpty() const { return rgb.empty(); }
};

inline SPixels CaptureWindow(Display* display, Window window)
{
    SPixels pixels;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return pixels;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.width = attributes.width;
    pixels.height = attributes.height;
    pixels.rgb.resize(static_cast<std::size_t>(pixels.width) * pixels.height);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            pixels.rgb[static_cast<std::size_t>(y) * pixels.width + x] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

inline bool SavePng(const SPixels& pixels, const std::filesystem::path& file)
{
    if (pixels.IsEmpty())
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels.width, pixels.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) = pixels.At(x, y);
    cairo_surface_mark_dirty(surface);
    const bool saved = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return saved;
}

// Empty when the file cannot be read as PNG.
inline SPixels LoadPng(const std::filesystem::path& file)
{
    SPixels pixels;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_flush(surface);
        pixels.width = cairo_image_surface_get_width(surface);
        pixels.height = cairo_image_surface_get_height(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        pixels.rgb.resize(static_cast<std::size_t>(pixels.width) * pixels.height);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                pixels.rgb[static_cast<std::size_t>(y) * pixels.width + x] =
                    *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
    }
    cairo_surface_destroy(surface);
    return pixels;
}

inline int ChannelDistance(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

// How a picture differs from its reference: the share of pixels whose colour is off
// by more than `tolerance` in a channel (1 when the sizes differ).
inline double DifferingShare(const SPixels& picture, const SPixels& reference, int tolerance)
{
    if (picture.width != reference.width || picture.height != reference.height || picture.IsEmpty())
        return 1.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < picture.rgb.size(); ++i)
        differing += ChannelDistance(picture.rgb[i], reference.rgb[i]) > tolerance ? 1 : 0;
    return static_cast<double>(differing) / static_cast<double>(picture.rgb.size());
}

// The smallest box around the pixels of exactly `colour` inside `within` (the whole
// picture when empty).
inline SBox FindColour(const SPixels& pixels, std::uint32_t colour, SBox within = {})
{
    if (within.IsEmpty())
        within = {0, 0, pixels.width, pixels.height};
    int left = pixels.width, top = pixels.height, right = -1, bottom = -1;
    for (int y = std::max(0, within.y); y < std::min(pixels.height, within.y + within.height); ++y)
        for (int x = std::max(0, within.x); x < std::min(pixels.width, within.x + within.width); ++x)
            if (pixels.At(x, y) == colour)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? SBox{} : SBox{left, top, right - left + 1, bottom - top + 1};
}

// The longest horizontal run of exactly `colour`, as a box one pixel high.
inline SBox LongestRun(const SPixels& pixels, std::uint32_t colour)
{
    SBox best;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width;)
        {
            int end = x;
            while (end < pixels.width && pixels.At(end, y) == colour)
                ++end;
            if (end - x > best.width)
                best = {x, y, end - x, 1};
            x = std::max(end, x + 1);
        }
    return best;
}

// Pixels inside `box` that differ from `colour` by more than `tolerance`.
inline int CountOtherThan(const SPixels& pixels, SBox box, std::uint32_t colour, int tolerance)
{
    int count = 0;
    for (int y = std::max(0, box.y); y < std::min(pixels.height, box.y + box.height); ++y)
        for (int x = std::max(0, box.x); x < std::min(pixels.width, box.x + box.width); ++x)
            count += ChannelDistance(pixels.At(x, y), colour) > tolerance ? 1 : 0;
    return count;
}

// The lines of `within`, top first: each band of rows that hold a pixel off
// `background` by more than `tolerance`, as wide as `within`.
inline std::vector<SBox> FindLines(const SPixels& pixels, SBox within, std::uint32_t background,
                                   int tolerance)
{
    std::vector<SBox> lines;
    const int bottom = std::min(pixels.height, within.y + within.height);
    for (int y = std::max(0, within.y); y < bottom; ++y)
    {
        const bool inked = CountOtherThan(pixels, {within.x, y, within.width, 1}, background, tolerance) > 0;
        if (!inked)
            continue;
        if (!lines.empty() && lines.back().y + lines.back().height == y)
            ++lines.back().height;
        else
            lines.push_back({within.x, y, within.width, 1});
    }
    return lines;
}

// Ink as a set of pixels, cropped to its own bounding box.
struct SInk
{
    int width = 0;
    int height = 0;
    std::vector<bool> on;

    bool At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && on[static_cast<std::size_t>(y) * width + x];
    }
};

template <class IsInk>
SInk CropInk(int width, int height, IsInk isInk)
{
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (isInk(x, y))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    SInk ink;
    if (right < 0)
        return ink;
    ink.width = right - left + 1;
    ink.height = bottom - top + 1;
    ink.on.resize(static_cast<std::size_t>(ink.width) * ink.height);
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            ink.on[static_cast<std::size_t>(y) * ink.width + x] = isInk(left + x, top + y);
    return ink;
}

// The ink of a text drawn in `box`: pixels at least halfway from the background
// towards the text's colour.
inline SInk InkOf(const SPixels& pixels, SBox box, std::uint32_t textColour, std::uint32_t background)
{
    const int full = std::max(1, ChannelDistance(textColour, background));
    return CropInk(box.width, box.height,
                   [&](int x, int y)
                   {
                       const int px = box.x + x, py = box.y + y;
                       if (px < 0 || py < 0 || px >= pixels.width || py >= pixels.height)
                           return false;
                       const std::uint32_t c = pixels.At(px, py);
                       return ChannelDistance(c, background) * 2 >= full && ChannelDistance(c, textColour) * 2 < full;
                   });
}

// How a text's edges are smoothed: the framework's own texts are drawn with subpixel
// antialiasing, the native controls' (lists, buttons, message boxes) with grey.
enum class ETextSmoothing
{
    Subpixel,
    Grey
};

// DejaVu Sans resolved for `options` in a face of its own. cairo resolves a face named
// by family once, with the options of its first use: a process that draws texts of
// both smoothings needs a face for the second.
inline cairo_font_face_t* DejaVuSansFor(bool bold, const cairo_font_options_t* options)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    cairo_ft_font_options_substitute(options, pattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return nullptr;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    return face;
}

// `text` in DejaVu Sans (bold when asked) of `size` pixels, drawn by cairo as the
// framework draws it (`smoothing`) in `textColour` on `background`, as ink.
inline SInk InkOfText(const std::string& text, double size, bool bold, std::uint32_t textColour,
                      std::uint32_t background, ETextSmoothing smoothing = ETextSmoothing::Subpixel)
{
    SPixels drawn;
    drawn.width = static_cast<int>(size * (text.size() + 2));
    drawn.height = static_cast<int>(size * 2);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, drawn.width, drawn.height);
    cairo_t* cr = cairo_create(surface);
    auto source = [cr](std::uint32_t colour)
    {
        cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                             (colour & 0xFF) / 255.0);
    };
    source(background);
    cairo_paint(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(
        options, smoothing == ETextSmoothing::Subpixel ? CAIRO_ANTIALIAS_SUBPIXEL : CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_face_t* face = smoothing == ETextSmoothing::Grey ? DejaVuSansFor(bold, options) : nullptr;
    cairo_font_options_destroy(options);
    if (face != nullptr)
    {
        cairo_set_font_face(cr, face);
        cairo_font_face_destroy(face);
    }
    else
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    source(textColour);
    cairo_move_to(cr, std::round(size * 0.5), std::round(size * 1.4));
    cairo_show_text(cr, text.c_str());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            drawn.rgb.push_back(*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF);
    cairo_surface_destroy(surface);
    return InkOf(drawn, {0, 0, drawn.width, drawn.height}, textColour, background);
}

// How alike two inks are: the share of their pixels they have in common, laid on
// each other by their top left corners (1: the same shape).
inline double Likeness(const SInk& a, const SInk& b)
{
    if (a.on.empty() || b.on.empty())
        return 0.0;
    int both = 0, either = 0;
    for (int y = 0; y < std::max(a.height, b.height); ++y)
        for (int x = 0; x < std::max(a.width, b.width); ++x)
        {
            both += a.At(x, y) && b.At(x, y) ? 1 : 0;
            either += a.At(x, y) || b.At(x, y) ? 1 : 0;
        }
    return static_cast<double>(both) / static_cast<double>(either);
}

struct SReading
{
    std::string text; // empty: no ink, or nothing alike
    double likeness = 0.0;
};

// The candidates of a reading, each drawn at the whole pixel sizes a skin gives its fonts.
struct SDrawnText
{
    const std::string* text;
    SInk ink;
};

inline std::vector<SDrawnText> DrawCandidates(const std::vector<std::string>& candidates,
                                              std::uint32_t textColour, std::uint32_t background, bool bold,
                                              ETextSmoothing smoothing = ETextSmoothing::Subpixel)
{
    std::vector<SDrawnText> drawn;
    for (const std::string& candidate : candidates)
        for (double size = 8.0; size <= 40.0; size += 1.0)
            drawn.push_back({&candidate, InkOfText(candidate, size, bold, textColour, background, smoothing)});
    return drawn;
}

// Which of the drawn candidates `shown` is: the most alike one of about its size.
inline SReading ReadInk(const SInk& shown, const std::vector<SDrawnText>& drawn)
{
    SReading reading;
    if (shown.on.empty())
        return reading;
    for (const SDrawnText& candidate : drawn)
    {
        if (std::abs(candidate.ink.height - shown.height) > 1 ||
            std::abs(candidate.ink.width - shown.width) > 2)
            continue;
        const double likeness = Likeness(shown, candidate.ink);
        if (likeness > reading.likeness)
            reading = {*candidate.text, likeness};
    }
    return reading;
}

// Which of `candidates` the ink in `box` shows: the most alike one wins.
inline SReading ReadText(const SPixels& pixels, SBox box, std::uint32_t textColour, std::uint32_t background,
                         const std::vector<std::string>& candidates, bool bold,
                         ETextSmoothing smoothing = ETextSmoothing::Subpixel)
{
    const SInk shown = InkOf(pixels, box, textColour, background);
    return shown.on.empty() ? SReading{}
                            : ReadInk(shown, DrawCandidates(candidates, textColour, background, bold, smoothing));
}

// The framework's dialogs (the preferences, the message boxes) draw their texts black
// on white.
constexpr std::uint32_t kDialogText = 0x000000;
constexpr std::uint32_t kDialogBackground = 0xFFFFFF;

// A dialog's text read against candidates drawn as the framework draws it: the one it
// shows reads as alike as ink gets, another one of its width about 0.96.
constexpr double kDialogLikeness = 0.98;

// The lines of a dialog's picture, top first, `margin` pixels off the window's edges
// (frames, tab borders): lines of text, and controls as the bands their frames make.
inline std::vector<SBox> DialogLines(const SPixels& window, int margin = 20)
{
    return FindLines(window, {margin, margin, window.width - 2 * margin, window.height - 2 * margin},
                     kDialogBackground, 8);
}

// The ink of the line `line` of a dialog's picture.
inline SInk DialogInk(const SPixels& window, SBox line)
{
    return InkOf(window, {line.x, line.y - 1, line.width, line.height + 2}, kDialogText, kDialogBackground);
}

// Which of `candidates` a line of a dialog's picture shows: the most alike reading
// among its lines.
inline SReading ReadDialogLine(const SPixels& window, const std::vector<std::string>& candidates)
{
    const std::vector<SDrawnText> drawn = DrawCandidates(candidates, kDialogText, kDialogBackground, false);
    SReading best;
    for (const SBox& line : DialogLines(window))
    {
        const SReading reading = ReadInk(DialogInk(window, line), drawn);
        if (reading.likeness > best.likeness)
            best = reading;
    }
    return best;
}

// The face of the framework's push buttons.
constexpr std::uint32_t kButtonFace = 0xEBEBEB;

// The preferences' "Restart Audio Engine" button: the lowest button face in a column
// through the left of the General pane's centred buttons (180 wide), clear of their
// captions.
inline SBox FindRestartButton(const SPixels& shot)
{
    const int x = shot.width / 2 - 80;
    SBox found;
    for (int y = 0; y < shot.height;)
    {
        int end = y;
        while (end < shot.height && shot.At(x, end) == kButtonFace)
            ++end;
        if (end - y >= 15)
            found = FindColour(shot, kButtonFace, {0, y, shot.width, end - y});
        y = std::max(end, y + 1);
    }
    return found;
}

} // namespace Orvel::Tests
