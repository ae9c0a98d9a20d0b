// The nine-image box: where each piece goes at a size, when the box lets what lies
// beneath show through, fill modes, and pointer events passing through it.

#include "../../LightWidgetHostFixture.h"
#include "gui/controls/images/ImageGroupBox.h"
#include "gui/core/light/LightWidgetRouting.h"
#include "tests/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;
using Orvel::DataModel::GUIWidgets::CGUIImageGroupBox;
using Orvel::DataModel::GUIWidgets::CImageGroupBoxGraphics;
using Orvel::Graphics::Testing::MakeImageResource;

// Gives a nine-piece image box solid-colour images, then asks where its pieces lie, what it
// paints, whether it counts as transparent and what the pointer hits through it. Frame lists nine
// sizes row by row from the top left, and Fill turns such a list into images on the box's
// graphics. The layout and transparency tests set the box size after the images, since the answers
// depend on both together. Pixels are 32-bit words with alpha in the top byte and blue in the
// lowest, which is how single pieces are told apart after drawing.
constexpr std::uint32_t kOpaque = 0xFF336699u;
constexpr std::uint32_t kHalf = 0x80203040u;

// Pieces 0..8 with images of the given sizes; 0 x 0 leaves a piece empty.
void Fill(CImageGroupBoxGraphics& box, const std::array<C2DSize, 9>& sizes, std::uint32_t word = kOpaque,
          int translucentPiece = -1)
{
    for (int piece = 0; piece < 9; ++piece)
    {
        // SetImage is not called at all for such a piece, so it has no image rather than an empty
        // one.
        if (sizes[piece].width == 0)
            continue;
        // The default of -1 equals no piece number, so every image is then opaque. A chosen piece
        // gets both the half-transparent colour and the alpha flag on its resource.
        const bool alpha = piece == translucentPiece;
        box.SetImage(piece,
                     MakeImageResource(sizes[piece].width, sizes[piece].height,
                                       [&](int, int) { return alpha ? kHalf : word; }, alpha),
                     nullptr);
    }
}

std::array<C2DSize, 9> Frame(int corner, int edge)
{
    const C2DSize c{corner, corner};
    return {c, C2DSize{edge, corner}, c, C2DSize{corner, edge}, C2DSize{edge, edge}, C2DSize{corner, edge},
            c, C2DSize{edge, corner}, c};
}

TEST(ImageGroupBox, CornersKeepTheirSizeWhileEdgesAndCentreTakeTheRest)
{
    struct SCase
    {
        C2DSize box;
        int piece;
        C2DPoint position;
        C2DSize size;
    };
    // With 10-pixel corners in a 100 x 60 box the middle is 100 - 10 - 10 = 80 wide and 60 - 10 -
    // 10 = 40 high, and the far corner starts at 90, 50. At 15 x 15 the middle would be 15 - 20 =
    // -5, which becomes 0, while the far corner starts at 15 - 10 = 5.
    const SCase cases[] = {
        {{100, 60}, CImageGroupBoxGraphics::kTopLeft, {0, 0}, {10, 10}},
        {{100, 60}, CImageGroupBoxGraphics::kTop, {10, 0}, {80, 10}},
        {{100, 60}, CImageGroupBoxGraphics::kTopRight, {90, 0}, {10, 10}},
        {{100, 60}, CImageGroupBoxGraphics::kLeft, {0, 10}, {10, 40}},
        {{100, 60}, CImageGroupBoxGraphics::kCenter, {10, 10}, {80, 40}},
        {{100, 60}, CImageGroupBoxGraphics::kRight, {90, 10}, {10, 40}},
        {{100, 60}, CImageGroupBoxGraphics::kBottom, {10, 50}, {80, 10}},
        {{100, 60}, CImageGroupBoxGraphics::kBottomRight, {90, 50}, {10, 10}},
        // Smaller than its corners: the sizes that would be negative are 0 and the
        // corners overlap, the bottom right one drawn last.
        {{15, 15}, CImageGroupBoxGraphics::kTop, {10, 0}, {0, 10}},
        {{15, 15}, CImageGroupBoxGraphics::kLeft, {0, 10}, {10, 0}},
        {{15, 15}, CImageGroupBoxGraphics::kCenter, {10, 10}, {0, 0}},
        {{15, 15}, CImageGroupBoxGraphics::kBottomRight, {5, 5}, {10, 10}},
    };
    for (const SCase& test : cases)
    {
        CImageGroupBoxGraphics box;
        Fill(box, Frame(10, 10));
        box.SetSize(test.box);
        EXPECT_EQ(box.GetPiecePosition(test.piece), test.position) << test.box.width << " piece " << test.piece;
        EXPECT_EQ(box.GetPieceSize(test.piece), test.size) << test.box.width << " piece " << test.piece;
    }

    // The pieces' pixels land where the layout put them, the later piece on top.
    CImageGroupBoxGraphics box;
    std::array<C2DSize, 9> sizes = Frame(10, 10);
    // Each piece carries its number in the blue byte as piece * 20, so the bottom right piece, 8,
    // reads back as 160 and the top left, 0, as 0.
    for (int piece = 0; piece < 9; ++piece)
        box.SetImage(piece,
                     MakeImageResource(sizes[piece].width, sizes[piece].height,
                                       [piece](int, int) { return 0xFF000000u | std::uint32_t(piece * 20); }),
                     nullptr);
    box.SetSize({15, 15});
    Orvel::Graphics::Testing::SCairoImage image(15, 15, 1.0);
    box.Draw(*image.surface);
    EXPECT_EQ(image.Pixel(14, 14) & 0xFF, 160u) << "bottom right over the others";
    EXPECT_EQ(image.Pixel(2, 2) & 0xFF, 0u);
}

TEST(ImageGroupBox, TransparentWhenAPieceIsOrAGapLetsTheBackgroundThrough)
{
    const C2DSize none{0, 0};
    const C2DSize piece{10, 10};
    struct SCase
    {
        const char* name;
        std::array<C2DSize, 9> sizes;
        int translucent;
        bool transparent;
    };
    // A row or column without any image takes no space, so its neighbours cover the box and
    // nothing shows through. A missing piece in a row or column that other images hold open leaves
    // a real gap.
    const SCase cases[] = {
        {"no image at all", {}, -1, true},
        {"only the centre", {none, none, none, none, piece, none, none, none, none}, -1, false},
        {"all nine opaque", Frame(10, 10), -1, false},
        {"one translucent piece", Frame(10, 10), 4, true},
        {"top row empty", {none, none, none, piece, piece, piece, piece, piece, piece}, -1, false},
        {"top middle empty", {piece, none, piece, piece, piece, piece, piece, piece, piece}, -1, true},
        {"centre empty", {piece, piece, piece, piece, none, piece, piece, piece, piece}, -1, true},
        {"one column with images", {none, piece, none, none, piece, none, none, piece, none}, -1, false},
    };
    for (const SCase& test : cases)
    {
        CImageGroupBoxGraphics box;
        Fill(box, test.sizes, kOpaque, test.translucent);
        // The box must be larger than the images for gaps to exist: 10-pixel corners in 60 x 60
        // leave a hole of 40 x 10 at the top middle and 40 x 40 at the centre.
        box.SetSize({60, 60});
        EXPECT_EQ(box.HasAlpha(), test.transparent) << test.name;
    }
}

TEST(ImageGroupBox, FillModeReachesEdgesAndCentreAndRedrawsOnlyOnAChange)
{
    CImageGroupBoxGraphics box;
    int redraws = 0;
    struct SCounter : Orvel::Core::TIArgCommand<const Orvel::Core::C2DRectangle&>
    {
        explicit SCounter(int& count) : count(count) {}
        void Execute(const Orvel::Core::C2DRectangle&) override { ++count; }
        int& count;
    } counter(redraws);
    box.GetRedrawEvent().AddListener(&counter);
    box.SetFillMode(2);
    // The odd numbers are the four edges and 4 is the centre; corners 0, 2, 6 and 8 are never
    // stretched and keep mode 0.
    for (int piece = 0; piece < 9; ++piece)
        EXPECT_EQ(box.GetPiece(piece).GetFillMode(), piece % 2 == 1 || piece == 4 ? 2 : 0) << piece;
    box.SetFillMode(1);
    box.SetFillMode(1);
    // One notice for mode 2 and one for mode 1, although five pieces change each time; the
    // repeated 1 adds none.
    EXPECT_EQ(redraws, 2);
}

using ImageGroupBoxHost = Orvel::Tests::LightWidgetTests::LightWidgetHostTest;

TEST_F(ImageGroupBoxHost, PointerEventsReachTheWidgetsBeneath)
{
    CGUIImageGroupBox box;
    Fill(box.graphics, Frame(10, 10));
    box.SetPosition({0, 0});
    box.SetSize({300, 200});
    root.AddChild(&box, 0, nullptr);
    EXPECT_EQ(Orvel::GUI::MouseHitTest(root, {5, 5}), &root) << "over a corner of the box";
    EXPECT_EQ(Orvel::GUI::MouseHitTest(root, {30, 30}), &a) << "over the centre of the box";
    // The box is a local and the root belongs to the fixture, so it has to leave the tree before
    // it goes out of scope.
    root.RemoveChild(&box);
}

} // namespace
