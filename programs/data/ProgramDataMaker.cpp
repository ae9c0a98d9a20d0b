// Makes the computed part of a program's "<Program> data" folder at build time: the
// splash image and the default skin's images are drawn with cairo (the skin files
// themselves are staged from the program's sources), Gritbox's cabinet impulse responses are
// computed (decaying noise shaped by a speaker's band and a few cabinet resonances,
// from a fixed seed, so every build makes the same files) and written with libsndfile.
//
//   ProgramDataMaker <Gritbox|Tidewell> <data folder>

#include "programs/data/SkinImages.h"

#include <cairo.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// The drawing calls are not checked one by one; the result is the status of the PNG write at the
// end.
bool DrawSplash(const std::string& program, const std::filesystem::path& file)
{
    const int width = 960;
    const int height = 560;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    const bool amp = program == "Gritbox";
    cairo_pattern_t* background = cairo_pattern_create_linear(0, 0, 0, height);
    if (amp)
    {
        cairo_pattern_add_color_stop_rgb(background, 0.0, 0.16, 0.10, 0.06);
        cairo_pattern_add_color_stop_rgb(background, 1.0, 0.04, 0.03, 0.02);
    }
    else
    {
        cairo_pattern_add_color_stop_rgb(background, 0.0, 0.05, 0.16, 0.24);
        cairo_pattern_add_color_stop_rgb(background, 1.0, 0.01, 0.04, 0.08);
    }
    // cairo_set_source takes its own reference, so the pattern can be released right after
    // painting.
    cairo_set_source(cr, background);
    cairo_paint(cr);
    cairo_pattern_destroy(background);

    // A wave across the picture: a clipped one for the amplifier, a calm one for the receiver.
    cairo_set_line_width(cr, 6.0);
    cairo_set_source_rgba(cr, amp ? 0.95 : 0.35, amp ? 0.55 : 0.75, amp ? 0.15 : 0.95, 0.85);
    // One period is 240 pixels, so the 960 pixels hold four. The loop includes x = width, so the
    // line reaches the right edge.
    for (int x = 0; x <= width; x += 4)
    {
        double y = std::sin(x * 2.0 * kPi / 240.0);
        if (amp)
            y = std::tanh(3.0 * y);
        // Cairo's y grows downwards: the wave swings 70 pixels around 347.2, which is 0.62 of the
        // height. For the amplifier, tanh(3) is about 0.995, so the peaks flatten just below full
        // swing.
        y = height * 0.62 + y * 70.0;
        if (x == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);

    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 96.0);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, program.c_str(), &extents);
    // Subtracting x_bearing centres the inked part of the text and not its starting point, which
    // may lie beside the first glyph's ink.
    cairo_move_to(cr, (width - extents.width) / 2.0 - extents.x_bearing, height * 0.36);
    cairo_set_source_rgb(cr, 0.96, 0.94, 0.90);
    cairo_show_text(cr, program.c_str());

    // The context goes first, but the surface has to live until the PNG is written.
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// xorshift: the same noise on every machine.
struct SNoise
{
    // Must start non-zero: xorshift maps zero to zero, and the noise would then be a constant -1.
    std::uint64_t state;
    double Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The upper 53 bits fit a double exactly. Divided by 2^53 they lie in [0, 1), and after
        // scaling in [-1, 1).
        return double(state >> 11) / double(1ull << 53) * 2.0 - 1.0;
    }
};

// One biquad band-pass or peak section (RBJ forms), run in place.
void Peak(std::vector<double>& x, double rate, double frequency, double q, double gainDb)
{
    // The root of the linear gain, since it enters both numerator and denominator: +6 dB gives
    // about 1.41, and the gain at the centre is its square, about 2. At 0 dB both halves are equal
    // and the signal passes unchanged.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2.0 * kPi * frequency / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double b0 = 1 + alpha * a, b1 = -2 * std::cos(w), b2 = 1 - alpha * a;
    const double a0 = 1 + alpha / a, a1 = -2 * std::cos(w), a2 = 1 - alpha / a;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& s : x)
    {
        // The input s is still needed for x1 after y is computed, so it is overwritten last.
        const double y = (b0 * s + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
        x2 = x1;
        x1 = s;
        y2 = y1;
        y1 = y;
        s = y;
    }
}

void OnePole(std::vector<double>& x, double rate, double frequency, bool highPass)
{
    // The closer the pole is to 1, the lower the corner: 90 Hz at 48000 Hz gives about 0.988.
    const double c = std::exp(-2.0 * kPi * frequency / rate);
    double state = 0.0;
    for (double& s : x)
    {
        state = (1.0 - c) * s + c * state;
        // The high-pass is the input minus its own low-pass, so one state serves both modes.
        s = highPass ? s - state : state;
    }
}

struct SCabinet
{
    const char* name;
    double low;      // speaker's low cut, Hz
    double high;     // speaker's high roll-off, Hz
    double body;     // cabinet resonance, Hz
    double presence; // upper-mid peak, Hz
    double decay;    // seconds to -60 dB
    std::uint64_t seed;
};

bool WriteCabinet(const SCabinet& cabinet, const std::filesystem::path& file)
{
    const double rate = 48000.0;
    // A quarter of a second, 12000 samples.
    const int length = int(rate * 0.25);
    std::vector<double> ir(std::size_t(length), 0.0);
    SNoise noise{cabinet.seed};
    // The exponent reaches -3 when the time equals the decay, which is a factor of 0.001 or -60
    // dB. With a decay of 0.060 s that is sample 2880.
    for (int i = 0; i < length; ++i)
        ir[std::size_t(i)] = noise.Next() * std::pow(10.0, -3.0 * (i / rate) / cabinet.decay);
    // A direct pulse well above the noise, which stays within 1. It is added before the filters so
    // that they shape it too.
    ir[0] += 4.0;
    OnePole(ir, rate, cabinet.low, true);
    // Three passes of a one-pole filter give a roll-off approaching 18 dB per octave instead of 6.
    for (int pass = 0; pass < 3; ++pass)
        OnePole(ir, rate, cabinet.high, false);
    Peak(ir, rate, cabinet.body, 2.0, 6.0);
    Peak(ir, rate, cabinet.presence, 1.5, 4.0);
    // Measured after all filters, because they change the level. Scaling by this value puts the
    // largest sample at 0.9 in magnitude.
    double peak = 0.0;
    for (double s : ir)
        peak = std::max(peak, std::fabs(s));
    std::vector<float> samples(ir.size());
    for (std::size_t i = 0; i < ir.size(); ++i)
        samples[i] = float(ir[i] / peak * 0.9);

    SF_INFO info{};
    info.samplerate = int(rate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    if (out == nullptr)
        return false;
    // A short write counts as a failure, and the file is closed in either case.
    const bool ok =
        sf_writef_float(out, samples.data(), sf_count_t(samples.size())) == sf_count_t(samples.size());
    sf_close(out);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 stands for wrong usage, 1 for anything that could not be made.
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: ProgramDataMaker <Gritbox|Tidewell> <data folder>\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::filesystem::path folder = argv[2];
    std::error_code error;
    std::filesystem::create_directories(folder / "Resources", error);
    std::filesystem::create_directories(folder / "Presets", error);
    if (!error)
        std::filesystem::create_directories(folder / "Skins", error);
    if (error)
    {
        std::fprintf(stderr, "ProgramDataMaker: cannot make %s\n", folder.c_str());
        return 1;
    }
    if (!DrawSplash(program, folder / "Resources" / "splash.png"))
    {
        std::fprintf(stderr, "ProgramDataMaker: cannot write the splash image\n");
        return 1;
    }
    // This also ends the run for a program name other than the two in the usage line, because the
    // function returns false for it.
    if (!DrawDefaultSkinImages(program, folder / "Skins"))
    {
        std::fprintf(stderr, "ProgramDataMaker: cannot draw the default skin's images\n");
        return 1;
    }
    if (program == "Gritbox")
    {
        const SCabinet cabinets[] = {
            {"1x12 Open Back", 90.0, 5200.0, 110.0, 2400.0, 0.060, 0x9E3779B97F4A7C15ull},
            {"2x12 Closed", 75.0, 4600.0, 95.0, 2000.0, 0.080, 0xC2B2AE3D27D4EB4Full},
            {"4x12 Closed", 65.0, 4100.0, 85.0, 1700.0, 0.110, 0x165667B19E3779F9ull},
        };
        std::filesystem::create_directories(folder / "Impulses" / "Cabinets", error);
        // A folder that could not be created shows up here, when sf_open fails in WriteCabinet.
        for (const SCabinet& cabinet : cabinets)
            if (!WriteCabinet(cabinet,
                              folder / "Impulses" / "Cabinets" / (std::string(cabinet.name) + ".wav")))
            {
                std::fprintf(stderr, "ProgramDataMaker: cannot write the cabinet %s\n", cabinet.name);
                return 1;
            }
    }
    return 0;
}
