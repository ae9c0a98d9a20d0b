// 3-D objects drawn into a GLX pbuffer context and counted in GL feedback mode (Xvfb
// with Mesa's llvmpipe, which hands filled quads back as two triangles each): the
// drawing order and positions of the tree, the colour surface's mesh counts, styles,
// heights and end colours, the grid's lines, the XY curves' segments and ribbon, and
// the cap of 1024 positions per direction. Needs DISPLAY; skips without.

#include "../plots/PlotTestSupport.h"
#include "gui/opengl/3DColorSurface.h"
#include "gui/opengl/3DGrid.h"
#include "gui/opengl/3DXYZCurves.h"
#include "gui/opengl/GLXConnection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <GL/glx.h>

namespace
{
using namespace Orvel::DataModel::GUIWidgets;
using Orvel::DataModel::Objects::CCaptureCurve;
using Orvel::DataModel::Objects::CCaptureSurface;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::GUI::OpenGL::C3DObjectBase;

struct SFeedbackVertex
{
    float x, y, z, r, g, b, a;
};

// What one draw handed back: points, line segments and triangles with their vertices.
struct SFeedback
{
    std::vector<SFeedbackVertex> points;
    std::vector<std::pair<SFeedbackVertex, SFeedbackVertex>> lines;
    std::vector<std::vector<SFeedbackVertex>> polygons;
    size_t Triangles() const { return polygons.size(); }
};

class X11GL3DObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0')
            GTEST_SKIP() << "no X display (DISPLAY is not set); the test script runs these under Xvfb";
        m_display = static_cast<Display*>(Orvel::GUI::OpenGL::GetGLDisplay());
        ASSERT_NE(m_display, nullptr);
        // One pbuffer and context for the process, like the connection: Mesa's software
        // driver keeps blocks of destroyed pbuffers that the leak check would report.
        static const auto made = [this] {
            const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
            int count = 0;
            GLXFBConfig* configs = glXChooseFBConfig(m_display, DefaultScreen(m_display), attributes, &count);
            std::pair<GLXPbuffer, GLXContext> pair{0, nullptr};
            if (configs == nullptr || count == 0)
                return pair;
            const int size[] = {GLX_PBUFFER_WIDTH, 64, GLX_PBUFFER_HEIGHT, 64, None};
            pair.first = glXCreatePbuffer(m_display, configs[0], size);
            pair.second = glXCreateNewContext(m_display, configs[0], GLX_RGBA_TYPE, nullptr, True);
            XFree(configs);
            return pair;
        }();
        m_pbuffer = made.first;
        m_context = made.second;
        ASSERT_NE(m_context, nullptr);
        // Left current between the tests: each new binding of a pbuffer costs Mesa a block it keeps.
        if (glXGetCurrentContext() != m_context)
        {
            ASSERT_TRUE(glXMakeContextCurrent(m_display, m_pbuffer, m_pbuffer, m_context));
        }
        // The unit cube and well beyond it in view; a model value v lands at window
        // depth 0.5 - v / 20.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 2, -1, 2, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    static double ModelZ(const SFeedbackVertex& v) { return (0.5 - double(v.z)) * 20.0; }

    // Draws the object in feedback mode and sorts what came back.
    SFeedback Capture(C3DObjectBase& object)
    {
        std::vector<GLfloat> buffer(8u << 20);
        glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        object.Draw();
        const GLint used = glRenderMode(GL_RENDER);
        EXPECT_GE(used, 0) << "the feedback buffer overflowed";
        SFeedback out;
        auto vertex = [&](GLint& i) {
            SFeedbackVertex v{buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 3],
                              buffer[i + 4], buffer[i + 5], buffer[i + 6]};
            i += 7;
            return v;
        };
        for (GLint i = 0; i < used;)
        {
            const int token = int(buffer[i++]);
            if (token == GL_POINT_TOKEN)
                out.points.push_back(vertex(i));
            else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            {
                SFeedbackVertex a = vertex(i);
                out.lines.emplace_back(a, vertex(i));
            }
            else if (token == GL_POLYGON_TOKEN)
            {
                const int n = int(buffer[i++]);
                std::vector<SFeedbackVertex> polygon;
                for (int k = 0; k < n; ++k)
                    polygon.push_back(vertex(i));
                out.polygons.push_back(polygon);
            }
            else
            {
                ADD_FAILURE() << "unexpected feedback token " << token;
                break;
            }
        }
        return out;
    }

    Display* m_display = nullptr;
    GLXPbuffer m_pbuffer = 0;
    GLXContext m_context = nullptr;
};

// Draws one point at its own place: the order and the positions of the tree.
class CPointObject : public C3DObjectBase
{
protected:
    void DrawObject() override
    {
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
    }
};

TEST_F(X11GL3DObjects, ChildrenDrawInListOrderInsideTheirParentsTranslationAndHiddenOnesNot)
{
    CPointObject root;
    auto* a = new CPointObject;
    auto* b = new CPointObject;
    auto* c = new CPointObject;
    auto* stranger = new CPointObject;
    a->SetPosition(0.25f, 0, 0);
    b->SetPosition(0.5f, 0, 0);
    c->SetPosition(0.75f, 0, 0);
    root.SetPosition(0, 0.5f, 0);
    root.AddChild(a, nullptr);
    root.AddChild(c, stranger); // not a child: appended
    root.AddChild(b, c);        // ahead of c
    auto* grandchild = new CPointObject;
    grandchild->SetPosition(0, 0.25f, 0);
    b->AddChild(grandchild, nullptr);

    // Window x of model x: (x + 1) / 3 x 64.
    auto windowX = [](double x) { return float((x + 1.0) / 3.0 * 64.0); };
    SFeedback drawn = Capture(root);
    ASSERT_EQ(drawn.points.size(), 5u);
    const float expectedX[] = {windowX(0), windowX(0.25), windowX(0.5), windowX(0.5), windowX(0.75)};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(drawn.points[i].x, expectedX[i], 1e-3) << i;
    EXPECT_NEAR(drawn.points[3].y, float(1.75 / 3.0 * 64.0), 1e-3) << "positions add up along the tree";

    b->SetVisible(false);
    EXPECT_EQ(Capture(root).points.size(), 3u) << "a hidden child takes its children with it";
    delete stranger;
}

class X11GL3DColorSurface : public X11GL3DObjects
{
protected:
    void SetUp() override
    {
        X11GL3DObjects::SetUp();
        // From -0.5 at x = 0 to 1.5 at x = 1: a quarter of the mesh lies below, a quarter above.
        Orvel::Tests::OrvelPlotTests::DescribeSurface(surface, Orvel::Tests::OrvelPlotTests::CTestSurface([](double x, double) { return 2 * x - 0.5; }));
    }
    CCaptureSurface surface;
};

TEST_F(X11GL3DColorSurface, TheMeshHasAQuadPerPositionStepCappedAt1024PerDirection)
{
    const struct
    {
        int xCount, yCount;
        size_t quads;
    } cases[] = {{-1, -1, 127 * 127}, {2, -1, 127}, {1, -1, 0}, {-1, 1, 0}, {2000, 2, 1023}, {5, 3000, 4 * 1023}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.xCount) + " x " + std::to_string(c.yCount));
        C3DColorSurface object(&surface);
        object.GetSurfaceViewer().GetXConfig().SetPositionsCount(c.xCount);
        object.GetSurfaceViewer().GetYConfig().SetPositionsCount(c.yCount);
        const SFeedback drawn = Capture(object);
        EXPECT_EQ(drawn.Triangles(), 2 * c.quads);
        if (c.quads == 0)
            continue;
        // However many columns, the mesh spans the whole unit square.
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (const auto& polygon : drawn.polygons)
            for (const auto& v : polygon)
            {
                left = std::min(left, v.x);
                right = std::max(right, v.x);
                bottom = std::min(bottom, v.y);
                top = std::max(top, v.y);
            }
        EXPECT_NEAR(left, 64.0 / 3.0, 1e-2);
        EXPECT_NEAR(right, 128.0 / 3.0, 1e-2);
        EXPECT_NEAR(bottom, 64.0 / 3.0, 1e-2);
        EXPECT_NEAR(top, 128.0 / 3.0, 1e-2);
    }
}

TEST_F(X11GL3DColorSurface, StylesDrawCornersOrOutlinesAndOutOfRangeValuesTakeTheEndColours)
{
    C3DColorSurface object(&surface);
    object.GetSurfaceViewer().GetXConfig().SetPositionsCount(5);
    object.GetSurfaceViewer().GetYConfig().SetPositionsCount(3);
    object.SetLowColor({0, 0, 255});
    object.SetHighColor({255, 0, 0});
    object.SetOpacity(0.5f);

    object.SetDrawStyle(e3DDrawPoints);
    EXPECT_EQ(Capture(object).points.size(), 4u * 8u);
    object.SetDrawStyle(e3DDrawWireframe);
    EXPECT_EQ(Capture(object).lines.size(), 4u * 8u);
    object.SetDrawStyle(e3DDrawSolid);
    const SFeedback drawn = Capture(object);
    ASSERT_EQ(drawn.Triangles(), 2u * 8u);

    int below = 0, above = 0;
    for (const auto& polygon : drawn.polygons)
        for (const auto& v : polygon)
        {
            // Window x 64/3 .. 128/3 is model x 0 .. 1; the height is the unclamped value.
            const double x = v.x / 64.0 * 3.0 - 1.0;
            EXPECT_NEAR(ModelZ(v), 2 * x - 0.5, 1e-3);
            EXPECT_FLOAT_EQ(v.a, 0.5f);
            if (ModelZ(v) < -1e-6)
            {
                ++below;
                EXPECT_EQ(std::make_tuple(v.r, v.g, v.b), std::make_tuple(0.0f, 0.0f, 1.0f));
            }
            if (ModelZ(v) > 1 + 1e-6)
            {
                ++above;
                EXPECT_EQ(std::make_tuple(v.r, v.g, v.b), std::make_tuple(1.0f, 0.0f, 0.0f));
            }
        }
    EXPECT_GT(below, 0);
    EXPECT_GT(above, 0);
}

TEST_F(X11GL3DObjects, TheGridDrawsElevenLinesPerAxisAndPlaneWithTheOriginOnceAndCapsFineAxes)
{
    CParamInfo x(2, 0.0, 1.0, 0.5, "x"), y(2, 0.0, 1.0, 0.0, "y"), z(2, 0.0, 1.0, 1.0, "z");
    C3DGrid grid(&x, &y, &z);
    SFeedback drawn = Capture(grid);
    ASSERT_EQ(drawn.lines.size(), 3u * 2u * 11u);
    // Per axis, in the order x, y, z, a line of each plane per step: 11 steps each, the
    // one through the origin among them once.
    for (int axis = 0; axis < 3; ++axis)
    {
        std::set<long> steps;
        for (size_t i = size_t(axis) * 22u; i < size_t(axis + 1) * 22u; ++i)
        {
            const SFeedbackVertex& a = drawn.lines[i].first;
            const SFeedbackVertex& b = drawn.lines[i].second;
            const float across = axis == 0 ? a.x : axis == 1 ? a.y : a.z;
            EXPECT_FLOAT_EQ(across, axis == 0 ? b.x : axis == 1 ? b.y : b.z) << "a line across its axis";
            steps.insert(std::lround(across * 1e4));
        }
        EXPECT_EQ(steps.size(), 11u) << "axis " << axis;
    }
    grid.GetAxisConfig(0).SetPositionsCount(5000);
    drawn = Capture(grid);
    const size_t acrossX = drawn.lines.size() - 2u * 2u * 11u;
    EXPECT_LE(acrossX, 2u * 1024u);
    EXPECT_GE(acrossX, 2u * 1000u);

    grid.GetAxisConfig(2).SetPositionsCount(1);
    EXPECT_TRUE(Capture(grid).lines.empty()) << "an axis of one position draws nothing";
}

TEST_F(X11GL3DObjects, XYCurvesDrawAPolylineAndARibbonQuadPerSegment)
{
    CCaptureCurve xCurve, yCurve;
    Orvel::Tests::OrvelPlotTests::DescribeCurve(xCurve, Orvel::Tests::OrvelPlotTests::CTestFunction([](double v) { return v; }));
    Orvel::Tests::OrvelPlotTests::DescribeCurve(yCurve, Orvel::Tests::OrvelPlotTests::CTestFunction([](double v) { return v * v; }));
    C3DXYZCurves curves(&xCurve, &yCurve);
    curves.SetColor({255, 0, 0});
    const struct
    {
        int count;
        size_t segments;
    } cases[] = {{1, 0}, {2, 1}, {5, 4}, {1024, 1023}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        curves.SetPositionsCount(c.count);
        const SFeedback drawn = Capture(curves);
        ASSERT_EQ(drawn.lines.size(), c.segments);
        EXPECT_EQ(drawn.Triangles(), 2 * c.segments) << "one ribbon quad per segment";
        for (size_t i = 1; i < drawn.lines.size(); ++i)
            EXPECT_FLOAT_EQ(drawn.lines[i].first.x, drawn.lines[i - 1].second.x) << "one continuous polyline";
        for (const auto& polygon : drawn.polygons)
            EXPECT_FLOAT_EQ(polygon[0].a, 0.5f) << "the ribbon at half the opacity";
    }
}

} // namespace
