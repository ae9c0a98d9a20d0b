// The factory skins' images: every colour of a program's face comes from its
// SSkinColours, every size from the skin file that shows the image.

#include "programs/data/SkinImages.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Components run from 0 to 1, as cairo takes them.
struct SColour
{
    double r, g, b;
};

// Each program's colours: warm for the amplifier, cool for the receiver.
struct SSkinColours
{
    // SkinColoursOf fills these by position, so a change of the order here has to be made in both
    // of its lists as well.
    SColour tileLight, tileDark, plate, plateEdge, text, dimText, display;
};

SSkinColours SkinColoursOf(const std::string& program)
{
    if (program == "Gritbox")
        return {{0.22, 0.14, 0.08}, {0.15, 0.09, 0.05}, {0.10, 0.07, 0.05}, {0.85, 0.55, 0.18},
                {0.96, 0.90, 0.78}, {0.72, 0.63, 0.50}, {0.07, 0.04, 0.025}};
    // Any name other than Gritbox gets these colours; unknown names are turned down later, in
    // DrawDefaultSkinImages.
    return {{0.07, 0.18, 0.26}, {0.04, 0.12, 0.19}, {0.03, 0.08, 0.13}, {0.35, 0.75, 0.95},
            {0.86, 0.94, 0.98}, {0.54, 0.69, 0.78}, {0.02, 0.05, 0.08}};
}

// Takes over the surface and destroys it whether or not the write succeeds. Callers destroy their
// context first and must not use the surface afterwards.
bool WritePng(cairo_surface_t* surface, const std::filesystem::path& file)
{
    const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// A 32-pixel tile of brushed squares that repeats seamlessly.
bool DrawSkinTile(const SSkinColours& colours, const std::filesystem::path& file)
{
    const int size = 32;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, colours.tileDark.r, colours.tileDark.g, colours.tileDark.b);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, colours.tileLight.r, colours.tileLight.g, colours.tileLight.b);
    // Two squares of 14 pixels, at (1, 1) and (17, 17), each with one dark pixel around it inside
    // its quarter. No square touches the border, so the pattern continues across neighbouring
    // tiles.
    cairo_rectangle(cr, 1, 1, size / 2 - 2, size / 2 - 2);
    cairo_rectangle(cr, size / 2 + 1, size / 2 + 1, size / 2 - 2, size / 2 - 2);
    cairo_fill(cr);
    cairo_destroy(cr);
    return WritePng(surface, file);
}

// The name plate: a framed panel with the product's name, as large as the element that
// shows it.
bool DrawNamePlate(const std::string& program, const SSkinColours& colours, int width, int height,
                   const std::filesystem::path& file)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, colours.plate.r, colours.plate.g, colours.plate.b);
    cairo_paint(cr);
    cairo_set_line_width(cr, 4.0);
    cairo_set_source_rgb(cr, colours.plateEdge.r, colours.plateEdge.g, colours.plateEdge.b);
    // The line is 4 wide and centred 3 pixels inside the edge, so it covers pixels 1 to 5 and
    // leaves a rim of plate colour outside.
    cairo_rectangle(cr, 3, 3, width - 6, height - 6);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // The text size follows the plate: 24 for a height of 48, 45 for a height of 90.
    cairo_set_font_size(cr, height * 0.5);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, program.c_str(), &extents);
    // The bearings are the offset from the text origin to its ink, so subtracting them centres the
    // visible letters in both directions.
    cairo_move_to(cr, (width - extents.width) / 2.0 - extents.x_bearing,
                  (height - extents.height) / 2.0 - extents.y_bearing);
    cairo_set_source_rgb(cr, colours.text.r, colours.text.g, colours.text.b);
    cairo_show_text(cr, program.c_str());
    cairo_destroy(cr);
    return WritePng(surface, file);
}

// A knob's film strip: kKnobFrames frames of `size` pixels, one above the other, the
// pointer sweeping 300 degrees from lower left to lower right, with an arc of the
// program's accent colour that grows with the value.
constexpr int kKnobFrames = 64;

bool DrawKnobStrip(const SSkinColours& colours, bool disabled, int size, const std::filesystem::path& file)
{
    // A 48-pixel knob gives a strip of 48 by 3072 pixels, a 64-pixel knob one of 64 by 4096.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size * kKnobFrames);
    cairo_t* cr = cairo_create(surface);
    const double c = size / 2.0;
    // Angles grow clockwise on screen because y points down: 0.75 pi is lower left, and 1.5 pi
    // (270 degrees) further on is lower right.
    const double start = kPi * 0.75;
    const double sweep = kPi * 1.5;
    // For the arc and the pointer this is opacity; the cap's colours are multiplied by it, so a
    // disabled cap turns darker but stays opaque.
    const double fade = disabled ? 0.45 : 1.0;
    for (int frame = 0; frame < kKnobFrames; ++frame)
    {
        const double top = frame * size;
        // Dividing by the frame count less one makes the last frame land exactly on the end. Frame
        // 0 is at 0.75 pi, frame 21 a third of the way at 1.25 pi, frame 63 at 2.25 pi.
        const double angle = start + sweep * frame / (kKnobFrames - 1);
        // The track, then the lit part of it.
        cairo_set_line_width(cr, 3.0);
        cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.55);
        // The stroke is 3 wide on a radius of c - 3, so its outer edge stays 1.5 pixels inside the
        // frame and does not run into the neighbouring ones.
        cairo_arc(cr, c, top + c, c - 3.0, start, start + sweep);
        cairo_stroke(cr);
        cairo_set_source_rgba(cr, colours.plateEdge.r, colours.plateEdge.g, colours.plateEdge.b, fade);
        // Drawn over the track with the same radius and width. In frame 0 both angles are equal,
        // so the arc has no length.
        cairo_arc(cr, c, top + c, c - 3.0, start, angle);
        cairo_stroke(cr);
        // The cap, lit from above.
        cairo_pattern_t* cap = cairo_pattern_create_linear(0, top + 8.0, 0, top + size - 8.0);
        cairo_pattern_add_color_stop_rgb(cap, 0.0, 0.42 * fade, 0.40 * fade, 0.38 * fade);
        cairo_pattern_add_color_stop_rgb(cap, 1.0, 0.12 * fade, 0.11 * fade, 0.10 * fade);
        cairo_set_source(cr, cap);
        cairo_arc(cr, c, top + c, c - 8.0, 0.0, 2.0 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(cap);
        // The pointer.
        cairo_set_line_width(cr, 3.0);
        // The cap style stays set on the context, so the arcs of the following frames get round
        // ends too.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_source_rgba(cr, colours.text.r, colours.text.g, colours.text.b, fade);
        // The pointer runs from 5 pixels off the centre to c - 11. For 48 pixels that is from 5 to
        // 13, inside the cap's radius of 16.
        cairo_move_to(cr, c + std::cos(angle) * 5.0, top + c + std::sin(angle) * 5.0);
        cairo_line_to(cr, c + std::cos(angle) * (c - 11.0), top + c + std::sin(angle) * (c - 11.0));
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return WritePng(surface, file);
}

// Gritbox's front panel ----------------------------------------------------------------

void SetColour(cairo_t* cr, const SColour& colour, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

void RoundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius)
{
    // Starts a fresh sub-path, so that the first arc is not joined by a line to an earlier current
    // point. The arcs then run clockwise from the top right corner, and cairo adds the straight
    // sides between them. The radius should be at most half the shorter side.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -kPi / 2.0, 0.0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0.0, kPi / 2.0);
    cairo_arc(cr, x + radius, y + height - radius, radius, kPi / 2.0, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

// The level meters: -60 dB at the bottom, 0 dB at the top; the lit bar is green up to
// -18 dB, yellow up to -6 dB and red above. The colours are plain (no gradient), so that
// a screenshot tells lit from unlit exactly.
constexpr int kMeterWidth = 12;
// MeterY, the bar images and the scale all build on this height and the floor below, so their
// positions change together.
constexpr int kMeterHeight = 160;
constexpr double kMeterFloor = -60.0;
constexpr SColour kMeterEdge{0x30 / 255.0, 0x28 / 255.0, 0x20 / 255.0};
constexpr SColour kMeterUnlit{0x0A / 255.0, 0x0A / 255.0, 0x0A / 255.0};

// Linear in dB, measured from the top: 0 gives 0, -6 gives 16, -18 gives 48 and -60 gives 160.
double MeterY(double db)
{
    return kMeterHeight * db / kMeterFloor;
}

void FillPlain(cairo_t* cr, const SColour& colour, double x, double y, double width, double height)
{
    // Without antialiasing the edges hold no mixed colours. The setting stays on the context after
    // the call, so later drawing on the same context is affected too.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetColour(cr, colour);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
}

bool DrawMeterImages(const std::filesystem::path& folder)
{
    // The zones run from top to bottom, and each begins at the level where the one before it ends,
    // so the bar has no gaps.
    const struct
    {
        double top, bottom;
        SColour colour;
    } zones[] = {{0.0, -6.0, {0xE8 / 255.0, 0x48 / 255.0, 0x30 / 255.0}},
                 {-6.0, -18.0, {0xE8 / 255.0, 0xC8 / 255.0, 0x38 / 255.0}},
                 {-18.0, kMeterFloor, {0x3C / 255.0, 0xC8 / 255.0, 0x50 / 255.0}}};
    bool ok = true;
    for (const bool lit : {false, true})
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kMeterWidth, kMeterHeight);
        cairo_t* cr = cairo_create(surface);
        // The whole image gets the edge colour first; the fills after it leave one column of it
        // free on either side.
        FillPlain(cr, kMeterEdge, 0, 0, kMeterWidth, kMeterHeight);
        if (lit)
            for (const auto& zone : zones)
            {
                // Both ends are rounded before the height is taken, so neighbouring zones share a
                // pixel row boundary: red covers 0 to 16, yellow 16 to 48, green 48 to 160.
                const double top = std::round(MeterY(zone.top));
                FillPlain(cr, zone.colour, 1, top, kMeterWidth - 2, std::round(MeterY(zone.bottom)) - top);
            }
        else
            FillPlain(cr, kMeterUnlit, 1, 0, kMeterWidth - 2, kMeterHeight);
        cairo_destroy(cr);
        // The write stands before "&& ok", so the remaining images are still written after a
        // failure, while the result stays false.
        ok = WritePng(surface, folder / (lit ? "meter_lit.png" : "meter_track.png")) && ok;
    }
    // The peak hold: a bright line over a clear track of the same size.
    cairo_surface_t* clear = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kMeterWidth, kMeterHeight);
    // A new ARGB32 surface starts fully transparent, so it is written without any drawing.
    ok = WritePng(clear, folder / "meter_clear.png") && ok;
    cairo_surface_t* hold = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kMeterWidth, 1);
    cairo_t* cr = cairo_create(hold);
    // One pixel high, and as wide as the bar between its two edge columns.
    FillPlain(cr, {0xFA / 255.0, 0xF5 / 255.0, 0xEB / 255.0}, 1, 0, kMeterWidth - 2, 1);
    cairo_destroy(cr);
    ok = WritePng(hold, folder / "meter_hold.png") && ok;
    return ok;
}

// The dB scale between the meters: a tick and a label per step.
bool DrawMeterScale(const SSkinColours& colours, const std::filesystem::path& file)
{
    const int width = 28;
    // Makes the image 172 pixels high against the meter's 160, so the skin has to place it 6
    // pixels above the meter for the ticks to line up.
    const int margin = 6; // room for the labels at both ends
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, kMeterHeight + 2 * margin);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 9.0);
    for (const int db : {0, -6, -12, -18, -24, -36, -48, -60})
    {
        // Uses the same rounding as the bar. The extra half pixel centres the 1-pixel line on a
        // pixel row and keeps it sharp: 0 dB is at 6.5, -48 dB at 134.5.
        const double y = margin + std::round(MeterY(db)) + 0.5;
        SetColour(cr, colours.dimText);
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, 3, y);
        cairo_move_to(cr, width - 3, y);
        cairo_line_to(cr, width, y);
        cairo_stroke(cr);
        // The labels leave out the minus sign, so -12 dB reads 12.
        const std::string label = std::to_string(-db);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, label.c_str(), &extents);
        SetColour(cr, colours.text);
        // Centres the ink of the label between the ticks and, vertically, on the tick's own line.
        cairo_move_to(cr, (width - extents.width) / 2.0 - extents.x_bearing,
                      y - extents.y_bearing - extents.height / 2.0);
        cairo_show_text(cr, label.c_str());
    }
    cairo_destroy(cr);
    return WritePng(surface, file);
}

// The model's display: a dark window with an edge of the accent colour and a small
// arrow that says it opens a menu.
bool DrawModelDisplay(const SSkinColours& colours, int width, int height, const std::filesystem::path& file)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // Set in by one pixel, because half of the 2-pixel outline falls outside the path and would be
    // cut off at the image border.
    RoundedRectangle(cr, 1, 1, width - 2, height - 2, 5);
    SetColour(cr, colours.display);
    // Keeps the path, so the outline below is drawn along the same shape.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.0);
    SetColour(cr, colours.plateEdge);
    cairo_stroke(cr);
    SetColour(cr, colours.plateEdge);
    // The arrow is placed from the right edge. At 160 by 40 its corners are (142, 17), (152, 17)
    // and (147, 23).
    cairo_move_to(cr, width - 18, height / 2.0 - 3);
    cairo_line_to(cr, width - 8, height / 2.0 - 3);
    cairo_line_to(cr, width - 13, height / 2.0 + 3);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    return WritePng(surface, file);
}

// The model's family as a badge below its display: one frame per model, in the order of
// the model parameter's values (each voice in its legacy and its current form, then the
// bass amplifier), for a meter that shows the frame of the current model.
bool DrawModelFamilies(const std::filesystem::path& file)
{
    const int width = 96, height = 16;
    const struct
    {
        const char* name;
        SColour colour;
    } clean{"CLEAN", {0.31, 0.64, 0.88}}, drive{"DRIVE", {0.88, 0.63, 0.19}},
        highGain{"HIGH GAIN", {0.88, 0.28, 0.19}}, bass{"BASS", {0.56, 0.42, 0.85}};
    // The position is the model's number, so model 3 shows CLEAN again and model 6 BASS. A new
    // model needs an entry at its own position.
    const decltype(clean)* families[] = {&clean, &drive, &highGain, &clean, &drive, &highGain, &bass};
    const int frames = int(std::size(families));
    // The height follows the number of entries: seven frames of 16 pixels make 112.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height * frames);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 9.0);
    for (int frame = 0; frame < frames; ++frame)
    {
        const double top = frame * height;
        // The half-pixel offsets keep the 1-pixel outline sharp, and a radius of 7.5 is half of
        // the 15-pixel height, which makes the ends full half circles.
        RoundedRectangle(cr, 0.5, top + 0.5, width - 1, height - 1, 7.5);
        SetColour(cr, families[frame]->colour, 0.25);
        cairo_fill_preserve(cr);
        // The full colour set here also serves the name drawn below.
        SetColour(cr, families[frame]->colour);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, families[frame]->name, &extents);
        cairo_move_to(cr, (width - extents.width) / 2.0 - extents.x_bearing,
                      top + (height - extents.height) / 2.0 - extents.y_bearing);
        cairo_show_text(cr, families[frame]->name);
    }
    cairo_destroy(cr);
    return WritePng(surface, file);
}

// A thin groove between two groups of controls.
bool DrawSeparator(const SSkinColours& colours, int height, const std::filesystem::path& file)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, height);
    cairo_t* cr = cairo_create(surface);
    // The dark column is on the left and the light one on the right. Each is exactly one pixel
    // wide.
    FillPlain(cr, {0, 0, 0}, 0, 0, 1, height);
    SetColour(cr, colours.tileLight, 1.0);
    cairo_rectangle(cr, 1, 0, 1, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    return WritePng(surface, file);
}

// Bypass as a lamp switch, two frames one above the other: lit while the amplifier runs
// (Bypass off, the first frame), dark while it is bypassed.
bool DrawBypassSwitch(const SSkinColours& colours, const std::filesystem::path& file)
{
    const int width = 40, height = 24;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 2 * height);
    cairo_t* cr = cairo_create(surface);
    for (int frame = 0; frame < 2; ++frame)
    {
        const double top = frame * height;
        // The frame number is the Bypass value, so the lit picture has to come first.
        const bool lit = frame == 0;
        RoundedRectangle(cr, 1, top + 1, width - 2, height - 2, 4);
        SetColour(cr, colours.display);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2.0);
        SetColour(cr, colours.plateEdge, lit ? 1.0 : 0.4);
        cairo_stroke(cr);
        // The gradient spans radius 1 to 8 while the lamp is drawn with radius 7, so the rim stops
        // just short of the outer colour.
        cairo_pattern_t* lamp = cairo_pattern_create_radial(width / 2.0, top + height / 2.0, 1, width / 2.0,
                                                            top + height / 2.0, 8);
        if (lit)
        {
            cairo_pattern_add_color_stop_rgb(lamp, 0.0, 1.0, 0.85, 0.55);
            // Deepens the accent towards the rim: Gritbox's green of 0.55 becomes 0.385.
            cairo_pattern_add_color_stop_rgb(lamp, 1.0, colours.plateEdge.r, colours.plateEdge.g * 0.7, 0.05);
        }
        else
        {
            cairo_pattern_add_color_stop_rgb(lamp, 0.0, 0.30, 0.22, 0.16);
            cairo_pattern_add_color_stop_rgb(lamp, 1.0, 0.12, 0.09, 0.07);
        }
        cairo_set_source(cr, lamp);
        cairo_arc(cr, width / 2.0, top + height / 2.0, 7, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(lamp);
    }
    cairo_destroy(cr);
    return WritePng(surface, file);
}

// The preset bar's buttons, 28 pixels square, each as drawn normally, under the mouse
// and pushed: previous and next (arrows), the presets menu (three lines) and save (an
// arrow into a tray).
enum class EPresetIcon
{
    kPrevious,
    kNext,
    kMenu,
    kSave
};

// Draws in the colour already set on the context, so the caller chooses it beforehand. It does set
// the line width itself for the save icon.
void DrawPresetIcon(cairo_t* cr, EPresetIcon icon, double size)
{
    const double c = size / 2.0;
    switch (icon)
    {
    case EPresetIcon::kPrevious:
    case EPresetIcon::kNext:
    {
        // The sign mirrors one triangle for both directions. At size 28 the next arrow has its tip
        // at (19, 14), the previous one at (9, 14).
        const double d = icon == EPresetIcon::kNext ? 1.0 : -1.0;
        cairo_move_to(cr, c - 4 * d, c - 6);
        cairo_line_to(cr, c + 5 * d, c);
        cairo_line_to(cr, c - 4 * d, c + 6);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    }
    case EPresetIcon::kMenu:
        // Three bars of 14 by 2 pixels, 5 apart; at size 28 their tops are at 8, 13 and 18.
        for (int i = -1; i <= 1; ++i)
            cairo_rectangle(cr, c - 7, c + i * 5 - 1, 14, 2);
        cairo_fill(cr);
        break;
    case EPresetIcon::kSave:
        cairo_set_line_width(cr, 2.0);
        // The shaft is stroked on its own, because the arrow head after it is filled. Each stroke
        // or fill clears the path, so the parts do not get joined.
        cairo_move_to(cr, c, c - 7);
        cairo_line_to(cr, c, c + 2);
        cairo_stroke(cr);
        cairo_move_to(cr, c - 4, c - 1);
        cairo_line_to(cr, c, c + 4);
        cairo_line_to(cr, c + 4, c - 1);
        cairo_close_path(cr);
        cairo_fill(cr);
        // The tray is an open line down, across and up again, left unclosed at the top so that the
        // arrow points into it.
        cairo_move_to(cr, c - 7, c + 1);
        cairo_line_to(cr, c - 7, c + 7);
        cairo_line_to(cr, c + 7, c + 7);
        cairo_line_to(cr, c + 7, c + 1);
        cairo_stroke(cr);
        break;
    }
}

bool DrawPresetButtons(const SSkinColours& colours, const std::filesystem::path& folder)
{
    const int size = 28;
    const struct
    {
        EPresetIcon icon;
        const char* name;
    } buttons[] = {{EPresetIcon::kPrevious, "preset_previous"},
                   {EPresetIcon::kNext, "preset_next"},
                   {EPresetIcon::kMenu, "preset_menu"},
                   {EPresetIcon::kSave, "preset_save"}};
    const struct
    {
        // Appended to the button's name, so the skin finds files such as preset_next.png,
        // preset_next_hover.png and preset_next_pushed.png.
        const char* suffix;
        double light;
    } states[] = {{"", 0.0}, {"_hover", 0.12}, {"_pushed", -0.06}};
    bool ok = true;
    for (const auto& button : buttons)
        for (const auto& state : states)
        {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
            cairo_t* cr = cairo_create(surface);
            RoundedRectangle(cr, 1, 1, size - 2, size - 2, 4);
            const SColour panel = colours.display;
            // The pushed state can take a dark channel below zero: Gritbox's blue of 0.025 less
            // 0.06 is held at 0.
            cairo_set_source_rgb(cr, std::clamp(panel.r + state.light, 0.0, 1.0),
                                 std::clamp(panel.g + state.light, 0.0, 1.0),
                                 std::clamp(panel.b + state.light, 0.0, 1.0));
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1.0);
            SetColour(cr, colours.plateEdge, 0.6);
            cairo_stroke(cr);
            // Only the hover state has a positive light, so the icon takes the accent colour under
            // the mouse and the text colour otherwise.
            SetColour(cr, state.light > 0.0 ? colours.plateEdge : colours.text);
            DrawPresetIcon(cr, button.icon, size);
            cairo_destroy(cr);
            ok = WritePng(surface, folder / (std::string(button.name) + state.suffix + ".png")) && ok;
        }
    return ok;
}

} // namespace

// The folder must exist already, since nothing here creates it.
bool DrawDefaultSkinImages(const std::string& program, const std::filesystem::path& folder)
{
    const SSkinColours colours = SkinColoursOf(program);
    // The first failure ends the chain, so later images are not attempted and those written before
    // it stay in the folder.
    if (!DrawSkinTile(colours, folder / "tile.png") ||
        !DrawKnobStrip(colours, false, 48, folder / "knob.png") ||
        !DrawKnobStrip(colours, true, 48, folder / "knob_disabled.png") ||
        !DrawPresetButtons(colours, folder))
        return false;
    if (program == "Gritbox")
        return DrawNamePlate(program, colours, 208, 48, folder / "nameplate.png") &&
               DrawKnobStrip(colours, false, 64, folder / "knob_large.png") &&
               DrawKnobStrip(colours, true, 64, folder / "knob_large_disabled.png") &&
               DrawMeterImages(folder) && DrawMeterScale(colours, folder / "meter_scale.png") &&
               DrawModelDisplay(colours, 160, 40, folder / "model_display.png") &&
               DrawModelFamilies(folder / "model_families.png") &&
               DrawSeparator(colours, 176, folder / "separator.png") &&
               DrawBypassSwitch(colours, folder / "bypass.png");
    // The receiver needs only a plate on top of the common images.
    if (program == "Tidewell")
        return DrawNamePlate(program, colours, 828, 90, folder / "nameplate.png");
    // An unknown name gets here with the common images already written, and the caller learns of
    // it through the false result.
    return false;
}
