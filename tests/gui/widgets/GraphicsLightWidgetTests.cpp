#include "gui/widgets/LightWidgets.h"

#include "core/base/Command.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/drawers/GraphicsBase.h"
#include "graphics/resources/ImageResources.h"

#include <gtest/gtest.h>

#include <vector>

using Orvel::Core::C2DRectangle;
using Orvel::Core::C2DSize;
using Orvel::GUI::LightWidgets::CGraphicsLightWidget;

namespace
{

// An empty drawer that counts its deletions in a counter that outlives it.
class CCountedDrawer : public Orvel::Graphics::C2DEmptyGraphics
{
public:
    explicit CCountedDrawer(int* deletions) : C2DEmptyGraphics(true, true), m_deletions(deletions) {}
    ~CCountedDrawer() override { ++*m_deletions; }

private:
    int* m_deletions;
};

// What a widget announces: its size changes and the rectangles it invalidates.
struct SWidgetEvents
{
    explicit SWidgetEvents(Orvel::GUI::CLightWidget& widget) : widget(widget)
    {
        widget.GetSizeChangedEvent().AddListener(&sizeCommand);
        widget.GetRectInvalidatedEvent().AddListener(&rectCommand);
    }
    ~SWidgetEvents()
    {
        widget.GetSizeChangedEvent().Disconnect(&sizeCommand);
        widget.GetRectInvalidatedEvent().Disconnect(&rectCommand);
    }
    void OnSize() { ++sizeChanges; }
    void OnRect(const C2DRectangle& rectangle) { rectangles.push_back(rectangle); }

    Orvel::GUI::CLightWidget& widget;
    int sizeChanges = 0;
    std::vector<C2DRectangle> rectangles;
    Orvel::Core::TCommand<SWidgetEvents> sizeCommand{this, &SWidgetEvents::OnSize};
    Orvel::Core::TArgCommand<SWidgetEvents, const C2DRectangle&> rectCommand{this, &SWidgetEvents::OnRect};
};

TEST(GraphicsLightWidget, OwnedDrawerIsDeletedOnceAndAnUnownedOneOutlivesTheWidget)
{
    int deletions = 0;
    {
        CGraphicsLightWidget widget(new CCountedDrawer(&deletions), true);
        EXPECT_NE(nullptr, widget.GetWidgetGraphics());
    }
    EXPECT_EQ(1, deletions);

    deletions = 0;
    CCountedDrawer kept(&deletions);
    {
        CGraphicsLightWidget widget(&kept, false);
        widget.SetSize({8, 6});
    }
    EXPECT_EQ(0, deletions);
    // No longer connected: these must not reach the destroyed widget (ASan watches).
    kept.SetSize({20, 10});
    kept.InvalidateAll();
    EXPECT_EQ(C2DSize(20, 10), kept.GetSize());

    CGraphicsLightWidget empty(nullptr, true);
    EXPECT_EQ(nullptr, empty.GetWidgetGraphics());
    empty.SetSize({5, 5});
    EXPECT_EQ(C2DSize(0, 0), empty.GetSize());
}

TEST(GraphicsLightWidget, SizeAndRedrawsFollowTheDrawerBothWays)
{
    auto* drawer = new Orvel::Graphics::C2DEmptyGraphics(false, true);
    CGraphicsLightWidget widget(drawer, true);
    SWidgetEvents events(widget);

    widget.SetSize({30, 20});
    EXPECT_EQ(C2DSize(30, 20), drawer->GetSize());
    EXPECT_EQ(1, events.sizeChanges);

    events.rectangles.clear();
    drawer->SetSize({12, 7});
    EXPECT_EQ(C2DSize(12, 7), widget.GetSize());
    EXPECT_EQ(2, events.sizeChanges);
    ASSERT_FALSE(events.rectangles.empty()) << "a size change of the drawer redraws the widget";
    EXPECT_EQ(C2DRectangle(0, 0, 30, 20), events.rectangles.front()) << "the area it covered before";

    events.rectangles.clear();
    drawer->InvalidateRect({2, 3, 4, 1});
    ASSERT_EQ(1u, events.rectangles.size());
    EXPECT_EQ(C2DRectangle(2, 3, 4, 1), events.rectangles[0]);
}

} // namespace

namespace
{

TEST(BitmapLightWidget, TheImageDrawerSizesTheWidgetAndTheWidgetSizesTheDrawer)
{
    Orvel::GUI::LightWidgets::CBitmapLightWidget widget;
    SWidgetEvents events(widget);
    EXPECT_EQ(&widget.imageDrawer, widget.GetWidgetGraphics());

    auto* bitmap = new Orvel::Graphics::CDIBBitmap({16, 9}, 32);
    widget.imageDrawer.SetImage(new Orvel::Graphics::CSharedBitmapResource(bitmap, 1.0, false, nullptr, "x"),
                                nullptr);
    widget.imageDrawer.SizeToImage();
    EXPECT_EQ(C2DSize(16, 9), widget.GetSize());
    EXPECT_EQ(1, events.sizeChanges);

    events.rectangles.clear();
    widget.imageDrawer.SetFillMode(Orvel::Graphics::CImageGraphics::kFillRepeat);
    ASSERT_EQ(1u, events.rectangles.size()) << "a drawer setting redraws the widget";
    EXPECT_EQ(C2DRectangle(0, 0, 16, 9), events.rectangles[0]);

    widget.SetSize({40, 3});
    EXPECT_EQ(C2DSize(40, 3), widget.imageDrawer.GetSize());
}

} // namespace
