#pragma once

// Shared by the plot tests: a white canvas over a real 32-bit bitmap with pixel reads,
// and model curves and surfaces over test functions (one of which records the x values
// it is asked for).

#include "datamodel/capture/objects/CaptureObjects.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "math/functions/Function.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Orvel::Tests::OrvelPlotTests
{

// A canvas filled with one word (white by default), drawn through a surface of its own.
struct SPlotCanvas
{
    explicit SPlotCanvas(int width, int height, std::uint32_t fill = 0xFFFFFFFFu)
        : bitmap(Orvel::Core::C2DSize(width, height), 32), width(width), height(height)
    {
        auto* bits = static_cast<std::uint32_t*>(bitmap.GetBits());
        std::fill(bits, bits + std::size_t(width) * std::size_t(height), fill);
        surface.reset(bitmap.CreateDrawSurface());
    }
    // The 0xAARRGGBB word.
    std::uint32_t Word(int x, int y)
    {
        surface->Flush();
        return static_cast<const std::uint32_t*>(bitmap.GetBits())[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    std::uint32_t Rgb(int x, int y) { return Word(x, y) & 0xFFFFFFu; }
    bool Inked(int x, int y) { return Rgb(x, y) != 0xFFFFFFu; }
    // Columns of row y that are not white.
    std::vector<int> InkedColumns(int y)
    {
        std::vector<int> out;
        for (int x = 0; x < width; ++x)
            if (Inked(x, y))
                out.push_back(x);
        return out;
    }
    std::vector<int> InkedRows(int x)
    {
        std::vector<int> out;
        for (int y = 0; y < height; ++y)
            if (Inked(x, y))
                out.push_back(y);
        return out;
    }
    int InkCount()
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += Inked(x, y) ? 1 : 0;
        return n;
    }
    // The points of the surface's current path (device pixels once the drawer has
    // restored its transform): moves and lines, in order.
    struct SPathPoint
    {
        bool move;
        double x, y;
    };
    std::vector<SPathPoint> PathPoints()
    {
        auto* context = static_cast<cairo_t*>(surface->GetInterface(Orvel::Graphics::kCairoContextTypeId));
        std::vector<SPathPoint> out;
        cairo_path_t* path = cairo_copy_path(context);
        for (int i = 0; i < path->num_data; i += path->data[i].header.length)
        {
            const cairo_path_data_t& d = path->data[i];
            if (d.header.type == CAIRO_PATH_MOVE_TO || d.header.type == CAIRO_PATH_LINE_TO)
                out.push_back({d.header.type == CAIRO_PATH_MOVE_TO, path->data[i + 1].point.x,
                               path->data[i + 1].point.y});
        }
        cairo_path_destroy(path);
        return out;
    }
    // Restricts later drawing to the rectangle.
    void Clip(double x, double y, double w, double h)
    {
        surface->GetPath().Clear();
        surface->GetPath().Rectangle(x, y, w, h);
        surface->ClipWithPath();
        surface->GetPath().Clear();
    }

    Orvel::Graphics::CDIBBitmap bitmap;
    int width;
    int height;
    std::unique_ptr<Orvel::Graphics::IDrawSurface> surface;
};

// y = f(x); every copy appends the x values it is asked for to the shared log.
class CTestFunction : public virtual Orvel::Math::IFunction
{
public:
    explicit CTestFunction(std::function<double(double)> f,
                           std::shared_ptr<std::vector<double>> log = nullptr)
        : m_f(std::move(f)), m_log(std::move(log))
    {
    }
    CTestFunction(const CTestFunction& other) = default;

    double Evaluate(double x) const override
    {
        if (m_log)
            m_log->push_back(x);
        return m_f(x);
    }
    IFunction* Clone() const override { return new CTestFunction(*this); }
    const char* GetTypeId() const override { return "{5B1E7A10-0000-4000-8000-00000000C076}"; }
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return true; }

private:
    std::function<double(double)> m_f;
    std::shared_ptr<std::vector<double>> m_log;
};

class CTestSurface : public virtual Orvel::Math::IBinaryFunction
{
public:
    explicit CTestSurface(std::function<double(double, double)> f) : m_f(std::move(f)) {}
    double Evaluate(double x, double y) const override { return m_f(x, y); }
    IBinaryFunction* Clone() const override { return new CTestSurface(*this); }
    const char* GetTypeId() const override { return "{5B1E7A10-0000-4000-8000-00000000C077}"; }
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return true; }

private:
    std::function<double(double, double)> m_f;
};

// A curve from x in 0..xMax (real) to y in 0..1 with default y 0.
inline void DescribeCurve(Orvel::DataModel::Objects::CCaptureCurve& curve, const Orvel::Math::IFunction& f,
                          double xMax = 1.0, double yMin = 0.0, double yMax = 1.0, double yDefault = 0.0)
{
    using Orvel::DataModel::Objects::CCurveInfo;
    using Orvel::DataModel::Objects::CParamInfo;
    curve.GetWritableInfo().CopyFrom(CCurveInfo("Curve", "", CParamInfo(2, 0.0, xMax, 0.0, "x"),
                                                CParamInfo(2, yMin, yMax, yDefault, "y"), nullptr));
    curve.SetValue(f);
}

// A surface over x, y in 0..1 with z in 0..1.
inline void DescribeSurface(Orvel::DataModel::Objects::CCaptureSurface& surface,
                            const Orvel::Math::IBinaryFunction& f)
{
    using Orvel::DataModel::Objects::CParamInfo;
    Orvel::DataModel::Objects::CSurfaceInfo info("Surface", "");
    info.SetXInfo(CParamInfo(2, 0.0, 1.0, 0.0, "x"));
    info.SetYInfo(CParamInfo(2, 0.0, 1.0, 0.0, "y"));
    info.SetZInfo(CParamInfo(2, 0.0, 1.0, 0.0, "z"));
    surface.GetWritableInfo().CopyFrom(info);
    surface.SetValue(f);
}

} // namespace Orvel::Tests::OrvelPlotTests
