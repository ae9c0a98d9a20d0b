// What constructing the GL widget base establishes: nothing made yet, no visual, empty
// driver texts, the extension check as given, and no offscreen copy even when the
// widget had asked for one before.

#include "gui/opengl/OpenGLWidgetBase.h"

#include <gtest/gtest.h>

namespace
{
using Orvel::GUI::OpenGL::COpenGLWidgetBase;

class CBareGLView : public COpenGLWidgetBase
{
public:
    explicit CBareGLView(bool checkExtensions) : COpenGLWidgetBase(checkExtensions) {}
    bool CreateNative(const Orvel::GUI::IWidget&) override { return false; }

protected:
    void OnResize() override {}
    void OnRender() override {}
};

TEST(OpenGLWidgetBaseTest, ConstructionLeavesEverythingUnmadeAndDrawsUnbuffered)
{
    for (bool check : {false, true})
    {
        CBareGLView view(check);
        EXPECT_EQ(view.GetRenderingContext(), nullptr);
        EXPECT_EQ(view.GetDeviceContext(), nullptr);
        EXPECT_EQ(view.GetPixelFormat(), -1);
        EXPECT_TRUE(view.GetVendor().empty());
        EXPECT_TRUE(view.GetVersion().empty());
        EXPECT_TRUE(view.GetRenderer().empty());
        EXPECT_EQ(view.GetCheckExtensions(), check);
        EXPECT_EQ(view.GetOffscreenMode(), 0);
        EXPECT_FALSE(view.IsCreated());
    }
}

} // namespace
