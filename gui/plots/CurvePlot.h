#pragma once

// Sampling and drawing of one curve over a plot's area, apart from any widget: the
// geometry (how many samples, how far apart), the samples that a clipped redraw needs,
// and the four ways of drawing them (polyline, per-column minimum and maximum, bars,
// filled area). Coordinates are the plot's own: x along the curve's axis from 0 to
// L - 1, y along the value axis from 0 to V - 1 (value v lies at v x (V - 1)), integer
// coordinates on pixel centres; the caller sets up that transform.

#include <functional>

namespace Orvel::Graphics
{
class IDrawSurface;
}

namespace Orvel::DataModel::GUIWidgets
{

struct SCurvePlotGeometry
{
    int count = 0;        // samples
    double step = 0.0;    // pixels between samples
    int length = 0;       // L: pixels along the curve's axis
    int valueLength = 0;  // V: pixels along the value axis
};

// The samples of a width x height plot: a continuous axis (positionsCount -1) takes
// trunc(L x sampleRate + 0.5) samples 1 / sampleRate apart, a discrete one its count
// with the first and last on the end pixels. False when nothing is to be drawn (an
// empty area, a sample rate of 0 or below, a count of 0 or 1, a step that is not
// above 0 or not finite).
bool ComputeCurvePlotGeometry(int width, int height, bool vertical, double positionsCount, double sampleRate,
                              SCurvePlotGeometry& out);

// The samples that a redraw of the plot's x range [clipX, clipX + clipWidth] needs:
// from the first at or right of clipX - step (but never past the last sample, whose
// stretch to the end point a repaint right of it still needs) to the end bound
// ceil(clipX + clipWidth + step), which never passes L. The first sample is stepped to from 0 by adding the
// step once per skipped sample, never by multiplication, so a partial repaint samples
// exactly the abscissae of a full one (skipping costs one addition per sample, less
// than a full repaint's sampling).
struct SCurveSampleRange
{
    int first = 0;
    double end = 0.0;
    double startX = 0.0; // the first sample's abscissa
};
SCurveSampleRange ComputeCurveSampleRange(const SCurvePlotGeometry& geometry, double clipX, double clipWidth);

// A curve's value lies beyond the plot's edges when it is not finite: +inf at 2,
// -inf and NaN at -1.
double MapCurveValue(double value);

// The curve's normalised value at a normalised x position (x / (L - 1)); the routines
// map what it gives with MapCurveValue.
using CurveSampler = std::function<double(double)>;
// The same for `count` positions at once (values[i] at positions[i]): a routine asks
// for its samples in blocks, so a sampler can hoist what all of them share.
using CurveBatchSampler = std::function<void(const double* positions, double* values, int count)>;

// The four routines share these rules: the abscissa starts at the range's first sample
// (first x step) and advances by adding the step, so a last sample may land a rounding
// error short of L - 1; only abscissae below the range's end bound are sampled; values
// and the baseline are normalised positions scaled by V - 1. Only the path is built and
// painted: colour, width, anti-aliasing and the transform are the caller's. Each
// routine takes a sampler of one position or of a block; both evaluate the same
// samples, in the same order.

// Strokes the samples as one path; when the samples run out short of L - 1 (and not
// because of the end bound) one more point goes to the value at position 1.
void PlotCurvePolyline(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& geometry,
                       const SCurveSampleRange& range, const CurveSampler& sample);
void PlotCurvePolyline(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& geometry,
                       const SCurveSampleRange& range, const CurveBatchSampler& sample);
// One stroked zigzag path over each pixel column's smallest and largest value, for
// many more samples than pixels: at most two points a column. Sampling goes on past the
// count up to the end bound, so the last column is closed like the others.
void PlotCurveMinMaxColumns(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& geometry,
                            const SCurveSampleRange& range, const CurveSampler& sample);
void PlotCurveMinMaxColumns(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& geometry,
                            const SCurveSampleRange& range, const CurveBatchSampler& sample);
// A stroke from the baseline to each sample that differs from it, each stroked on its
// own; sampled up to the end bound whatever the count.
void PlotCurveBars(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& geometry,
                   const SCurveSampleRange& range, const CurveSampler& sample, double baseline);
void PlotCurveBars(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& geometry,
                   const SCurveSampleRange& range, const CurveBatchSampler& sample, double baseline);
// The area between the samples (and the end point, as for the polyline) and the
// baseline, closed at the first sample's baseline point and filled.
void PlotCurveFilled(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& geometry,
                     const SCurveSampleRange& range, const CurveSampler& sample, double baseline);
void PlotCurveFilled(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& geometry,
                     const SCurveSampleRange& range, const CurveBatchSampler& sample, double baseline);

} // namespace Orvel::DataModel::GUIWidgets
