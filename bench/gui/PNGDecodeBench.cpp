// PNG loading: a 1024 x 1024 RGBA file (soft gradients with grain and an alpha
// ramp, like a skin's knob strip) decoded into a premultiplied bitmap, beside
// cairo's own PNG loader (cairo_image_surface_create_from_png, same libpng,
// premultiplied ARGB32) on the same file in the same run.

#include "graphics/surface/CairoGdi.h"
#include "graphics/surface/PNGBitmap.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Both benchmarks decode one generated PNG from disk. TestImage writes it on its first call,
// outside the timed loops, and an empty path stands for a failed write, on which a benchmark
// skips. Each iteration loads the image and frees it again, so the time covers file reading,
// decoding, allocation and release.
constexpr int kSide = 1024;

bool WriteTestImage(const std::string& path)
{
    std::vector<std::uint8_t> pixels(std::size_t(kSide) * kSide * 4);
    // The fixed seed gives the same pixels on every run, so timings stay comparable.
    std::uint32_t seed = 1;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            seed = seed * 1664525u + 1013904223u;
            // The top three bits give grain of 0 to 7; the low bits of such a generator repeat in
            // short cycles.
            const int grain = int(seed >> 29);
            std::uint8_t* p = pixels.data() + (std::size_t(y) * kSide + x) * 4;
            p[0] = std::uint8_t((x / 4 + grain) & 255);
            p[1] = std::uint8_t((y / 4 + grain) & 255);
            p[2] = std::uint8_t(((x + y) / 8) & 255);
            // Alpha climbs from 0 to 252 over the first 64 columns, then depends on the row alone:
            // 255 down to 128, repeating every 128 rows, so row 130 gives 253.
            p[3] = std::uint8_t(x < 64 ? x * 4 : 255 - (y & 127));
        }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. The pixels are built before this point, so the
    // return still frees them.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kSide; ++y)
        png_write_row(png, pixels.data() + std::size_t(y) * kSide * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may show only here.
    return std::fclose(file) == 0;
}

const std::string& TestImage()
{
    // Initialised once per process: a failed write is remembered too, not retried.
    static const std::string path = []
    {
        std::string name = "/tmp/orvel-png-bench-" + std::to_string(kSide) + ".png";
        return WriteTestImage(name) ? name : std::string();
    }();
    return path;
}

void BM_LoadPNGBitmap(benchmark::State& state)
{
    const std::string& path = TestImage();
    if (path.empty())
    {
        state.SkipWithError("test image not written");
        return;
    }
    for (auto _ : state)
    {
        bool hasTransparency = false;
        Orvel::WinGdi::HBITMAP bitmap = Orvel::Graphics::LoadPNGBitmap(path.c_str(), &hasTransparency);
        if (bitmap == nullptr)
        {
            state.SkipWithError("not loaded");
            return;
        }
        benchmark::DoNotOptimize(hasTransparency);
        Orvel::WinGdi::DeleteObject(bitmap);
    }
    // Items are pixels, 1,048,576 per iteration.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_LoadPNGBitmap)->Unit(benchmark::kMillisecond);

void BM_CairoPNGLoad(benchmark::State& state)
{
    const std::string& path = TestImage();
    if (path.empty())
    {
        state.SkipWithError("test image not written");
        return;
    }
    for (auto _ : state)
    {
        cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
        // cairo returns an error surface rather than null, so the status is tested, and that
        // surface is destroyed too.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(surface);
            state.SkipWithError("cairo did not load");
            return;
        }
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_surface_destroy(surface);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_CairoPNGLoad)->Unit(benchmark::kMillisecond);

} // namespace
