// The ruler: which label positions it draws and formats, where the labels land on a
// real bitmap (centred, with a margin, vertical), continuous axes, and defaults far
// outside the area.

#include "PlotTestSupport.h"
#include "gui/plots/Ruler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace Orvel;
using namespace Orvel::DataModel::GUIWidgets;
using DataModel::Objects::CParamInfo;
using Orvel::Tests::OrvelPlotTests::SPlotCanvas;

// The middles of the runs of inked columns (x) or rows (y) of the canvas.
std::vector<double> RulerInkCentres(SPlotCanvas& c, bool rows)
{
    std::vector<bool> inked(std::size_t(rows ? c.height : c.width), false);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.Inked(x, y))
                inked[std::size_t(rows ? y : x)] = true;
    std::vector<double> out;
    // The header does not advance i; both the blank branch and the run loop below must move it, or
    // the scan would not end.
    for (std::size_t i = 0; i < inked.size();)
    {
        if (!inked[i])
        {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < inked.size() && inked[i])
            ++i;
        // Here i is one past the run, so a run over columns 10 to 14 gives (10 + 14) / 2 = 12. A
        // gap inside a label would split it into two centres, which is why the fixture keeps to
        // one-digit labels.
        out.push_back((double(start) + double(i - 1)) / 2.0);
    }
    return out;
}

class RulerTest : public ::testing::Test
{
public:
    RulerTest()
    {
        widget.GetConfig().SetParamInfo(&info);
        widget.GetConfig().SetPositionsCount(5);
        ruler().SetColor({0, 0, 0});
    }
    CGUIRulerGraphics& ruler() { return widget.GetRulerGraphics(); }
    // The returned canvas lives until the next Draw replaces it, so read one drawing before making
    // another.
    SPlotCanvas& Draw(int width, int height)
    {
        ruler().SetSize({width, height});
        canvas = std::make_unique<SPlotCanvas>(width, height);
        ruler().Draw(*canvas->surface);
        return *canvas;
    }

    // Integers 0 to 4: one digit per label.
    CParamInfo info{1, 0.0, 4.0, 0.0, "v"};
    // Declared after info, whose address its config receives, so the widget is destroyed first.
    CGUIRuler widget;
    std::unique_ptr<SPlotCanvas> canvas;
};

TEST(RulerPositionsTest, LabelsStayWithinHalfAStepOfTheArea)
{
    struct Case
    {
        const char* what;
        double count, p0;
        std::vector<double> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The default comes first, then the steps above it, then those below. With 5 positions the
    // step is 0.25 and the limits are -0.125 and 1.125: from 0.3 the walk keeps 1.05 but drops
    // 1.3, then keeps 0.05 but drops -0.2. A far default enters from its own side, so its labels
    // run in one direction.
    const Case cases[] = {
        {"5 from 0", 5, 0.0, {0.0, 0.25, 0.5, 0.75, 1.0}},
        {"5 from the middle", 5, 0.5, {0.5, 0.75, 1.0, 0.25, 0.0}},
        {"zoomed: 3 from 0", 3, 0.0, {0.0, 0.5, 1.0}},
        {"offset default", 5, 0.3, {0.3, 0.55, 0.8, 1.05, 0.05}},
        {"far left", 5, -1000.0, {0.0, 0.25, 0.5, 0.75, 1.0}},
        {"far right", 5, 1000.0, {1.0, 0.75, 0.5, 0.25, 0.0}},
        {"one position", 1, 0.0, {}},
        {"NaN default", 5, nan, {}},
        {"no step", nan, 0.0, {}},
    };
    std::vector<double> got;
    for (const Case& c : cases)
    {
        // The vector is reused, so the empty cases also prove that old positions are cleared.
        ComputeRulerPositions(c.count, c.p0, got);
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-9) << c.what << " #" << i;
    }
}

TEST_F(RulerTest, HorizontalLabelsSitOnTheirPositions)
{
    struct Case
    {
        const char* what;
        int margin;
        bool centred;
        std::vector<double> starts; // where each label's position falls
    };
    // A position p lands at margin + p x (width - 1 - 2 x margin): with margin 10 on 101 columns,
    // 0.25 gives 10 + 0.25 x 80 = 30. The left-aligned case leaves out the fifth label, which
    // would start in the last column, 100.
    const Case cases[] = {
        {"centred", 0, true, {0, 25, 50, 75, 100}},
        {"margin 10", 10, true, {10, 30, 50, 70, 90}},
        {"left-aligned", 0, false, {0, 25, 50, 75}},
    };
    for (const Case& c : cases)
    {
        ruler().SetMargin(c.margin);
        ruler().SetCentered(c.centred);
        SPlotCanvas& drawn = Draw(101, 24);
        EXPECT_EQ(ruler().GetFormattedLabelCount(), 5) << c.what;
        std::vector<double> centres = RulerInkCentres(drawn, false);
        if (c.centred && c.margin == 0)
        {
            // The end labels are half clipped: only the inner three are whole.
            ASSERT_GE(centres.size(), 3u) << c.what;
            centres = std::vector<double>(centres.end() - 4, centres.end() - 1);
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(centres[i], c.starts[i + 1], 2.0) << c.what << " label " << i + 1;
            continue;
        }
        ASSERT_GE(centres.size(), c.starts.size()) << c.what;
        for (std::size_t i = 0; i < c.starts.size(); ++i)
        {
            if (c.centred)
                EXPECT_NEAR(centres[i], c.starts[i], 2.0) << c.what << " label " << i;
            else
                EXPECT_GT(centres[i], c.starts[i]) << c.what << ": starts at its position, label " << i;
        }
    }
}

TEST_F(RulerTest, AVerticalRulerCountsUpFromTheBottom)
{
    ruler().SetOrientation(1);
    SPlotCanvas& drawn = Draw(20, 101);
    const std::vector<double> centres = RulerInkCentres(drawn, true);
    // Positions 1, 0.75, 0.5 and 0.25 lie at rows 0, 25, 50, 75 from the top; the
    // label of 0 is half below the bottom edge.
    ASSERT_GE(centres.size(), 4u);
    // Index 0 is the label at row 0, cut by the top edge, so its centre is not compared.
    EXPECT_NEAR(centres[1], 25.0, 2.5);
    EXPECT_NEAR(centres[2], 50.0, 2.5);
    EXPECT_NEAR(centres[3], 75.0, 2.5);
}

TEST_F(RulerTest, ContinuousZoomedAndUnconnectedAxes)
{
    widget.GetConfig().SetPositionsCount(-1);
    info = CParamInfo(2, 0.0, 4.0, 0.0, "v");
    // The info was overwritten in place and keeps its address, so passing through null makes the
    // second call a new connection to the changed range.
    widget.GetConfig().SetParamInfo(nullptr);
    widget.GetConfig().SetParamInfo(&info);
    // Set again after reconnecting, so the result does not rest on what a new connection does to
    // the count.
    widget.GetConfig().SetPositionsCount(-1);
    Draw(101, 24);
    EXPECT_EQ(ruler().GetFormattedLabelCount(), 101) << "one label per column";

    widget.GetConfig().SetPositionsCount(5);
    // Zoom 2 halves the 4 intervals to 2, leaving 3 visible positions with a step of 0.5: labels
    // at 0, 0.5 and 1, while 1.5 is past the limit of 1.25.
    widget.GetConfig().SetZoom(2.0);
    Draw(101, 24);
    EXPECT_EQ(ruler().GetFormattedLabelCount(), 3) << "3 visible positions, none beyond half a step";

    widget.GetConfig().SetParamInfo(nullptr);
    EXPECT_EQ(Draw(101, 24).InkCount(), 0);
    // The count must fall back to 0 and not keep the 3 of the previous drawing.
    EXPECT_EQ(ruler().GetFormattedLabelCount(), 0);
}

TEST_F(RulerTest, FitHeightToTextKeepsTheWidth)
{
    // 200 is far taller than one line of text, so passing needs a real shrink; the bounds below
    // are loose because the text height depends on the font.
    ruler().SetSize({101, 200});
    ruler().FitHeightToText();
    const Core::C2DSize size = ruler().GetSize();
    EXPECT_EQ(size.width, 101);
    EXPECT_GT(size.height, 5);
    EXPECT_LT(size.height, 60);
}

} // namespace
