// Which files an element's image, mask and mouse mask come from, read through a
// skin in a temporary folder whose images the test draws with cairo (and one
// small BMP written by hand), and the IMAGE_GROUP_BOX element that loads nine of
// them.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "graphics/drawers/ImageGraphics.h"
#include "graphics/resources/ImageResources.h"
#include "gui/controls/images/ImageGroupBox.h"
#include "gui/controls/images/PushableImageGraphics.h"
#include "skin/SkinParser.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

namespace fs = std::filesystem;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;
using Testing::WritePng;

// A 24-bit BMP of one colour.
void WriteBmp(const fs::path& path, int width, int height, std::uint8_t grey)
{
    // BMP rows are padded to a multiple of four bytes: a 6 pixel row holds 18 bytes of colour and
    // (18 + 3) & ~3 = 20 with padding, so plate.bmp takes 54 + 20 * 6 = 174 bytes.
    const int stride = (width * 3 + 3) & ~3;
    const std::uint32_t size = 54 + std::uint32_t(stride * height);
    std::ofstream out(path, std::ios::binary);
    auto u16 = [&](std::uint16_t v) { out.put(char(v & 0xFF)).put(char(v >> 8)); };
    // BMP fields are little-endian, so the low half goes out first, as the low byte does in u16.
    // The calls below are joined by the comma operator, which keeps them in the order of the
    // header's fields.
    auto u32 = [&](std::uint32_t v) { u16(std::uint16_t(v & 0xFFFF)), u16(std::uint16_t(v >> 16)); };
    out.put('B').put('M');
    u32(size), u32(0), u32(54), u32(40), u32(std::uint32_t(width)), u32(std::uint32_t(height));
    u16(1), u16(24), u32(0), u32(std::uint32_t(stride * height)), u32(2835), u32(2835), u32(0), u32(0);
    // x counts bytes, not pixels. All three channels get the same value and all rows are alike, so
    // neither the channel order nor the bottom-up row order of a BMP matters here.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < stride; ++x)
            out.put(x < width * 3 ? char(grey) : '\0');
}

class CImageSourceTest : public ::testing::Test
{
protected:
    // The members are built in this order and destroyed in reverse: parser and host take the log,
    // and the loader takes all three, so it must stay below them.
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
    fs::path folder = fs::temp_directory_path() /
                      ("orvel-images-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));

    // What the element I loaded for its "suffix" attribute.
    struct SLoaded
    {
        // The handler hands out raw pointers; holding them here releases the images of one load
        // when the next load or TearDown resets the struct.
        std::unique_ptr<Graphics::ISharedImageResource> image;
        std::unique_ptr<Graphics::ISharedImageResource> mouseMask;
    } loaded;
    // The state drawer is given a pointer to this value, so the value is declared first and
    // outlives it.
    Core::TValue<GUI::PushableWidget::EStateValue, Core::CEventProvider> lookState{GUI::PushableWidget::kNormal};
    std::unique_ptr<DataModel::GUIWidgets::CPushableImageWidgetGraphics> stateDrawer;

    void SetUp() override
    {
        // Each file has a width that tells it apart from its rivals in the tests: 10 for knob.png,
        // 12 for knob_pushed.png, 8 for glass.png and 6 for the BMPs. A width alone then shows
        // which file was chosen.
        fs::create_directories(folder);
        WritePng(folder / "knob.png", 10, 10, 1.0);
        WritePng(folder / "knob_pushed.png", 12, 12, 1.0);
        WritePng(folder / "knob_mask.png", 10, 10, 1.0);
        WritePng(folder / "glass.png", 8, 8, 0.5);
        WriteBmp(folder / "plate.bmp", 6, 6, 200);
        WriteBmp(folder / "plate_mask.bmp", 6, 6, 0);
        WriteBmp(folder / "bare.bmp", 6, 6, 200);
        auto* element = new CRecordingWidgetParser;
        element->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
        {
            // Both pointers start as null because the callback returns true whatever was loaded. A
            // missing image therefore shows up as a null in the struct and not as a failed load.
            Graphics::ISharedImageResource* image = nullptr;
            Graphics::ISharedImageResource* mouseMask = nullptr;
            const char* suffix = attributes.GetValue("suffix");
            handler.LoadImageSource(attributes, {"image", suffix != nullptr ? suffix : ""}, image, mouseMask);
            loaded.image.reset(image);
            loaded.mouseMask.reset(mouseMask);
            return true;
        };
        loader.GetHandler().AddCustomWidgetParser("I", element, true);
        // P loads the five look-state images into a pushable drawer.
        auto* pushable = new CRecordingWidgetParser;
        pushable->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
        {
            stateDrawer = std::make_unique<DataModel::GUIWidgets::CPushableImageWidgetGraphics>(&lookState);
            return handler.LoadPushableStateImages(*stateDrawer, attributes);
        };
        loader.GetHandler().AddCustomWidgetParser("P", pushable, true);
        // HOST_ROOT makes the host's root the light container of what it holds.
        auto* root = new CRecordingWidgetParser;
        root->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            handler.PushWidgetLevel({nullptr, nullptr, &host.root, nullptr}, {});
            return true;
        };
        loader.GetHandler().AddCustomWidgetParser("HOST_ROOT", root, true);
    }
    void TearDown() override
    {
        // The drawer, the images and the host's skin data are released here, while the log, the
        // loader and the state value still exist, and before the folder with their files is
        // deleted.
        stateDrawer.reset();
        loaded = {};
        host.data.Clear();
        std::error_code error;
        // With an error code the call does not throw, so a folder that cannot be removed does not
        // fail a test that has passed.
        fs::remove_all(folder, error);
    }
    bool Load(const std::string& elements)
    {
        const fs::path path = folder / "skin.ovml";
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the loader opens the file. The skin lies in the same folder as the images
        // it names.
        std::ofstream(path) << "<SKIN>" << elements << "</SKIN>";
        // Images of an earlier load are dropped first, so that a skin whose element never ran
        // cannot pass with old results.
        loaded = {};
        const bool result = loader.LoadFromFile(path.c_str(), nullptr);
        return result;
    }
};

TEST_F(CImageSourceTest, ImageMaskAndMouseMaskOfSmallSkins)
{
    struct SCase
    {
        const char* element;
        int width;         // 0: no image
        bool alpha;        // the loaded image has transparency (its own or its mask's)
        bool mouseMask;
    };
    const SCase cases[] = {
        // A state without its own file falls back to the plain image; one with
        // its own file takes it.
        {"<I image='knob.png' suffix='_hover'/>", 10, false, false},
        {"<I image='knob.png' suffix='_pushed'/>", 12, false, false},
        {"<I image_pushed='knob.png' image='glass.png' suffix='_pushed'/>", 10, false, false},
        {"<I image='missing.png'/>", 0, false, false},
        {"<I/>", 0, false, false},
        // A .bmp takes its _mask.bmp; a .png only when asked.
        {"<I image='plate.bmp'/>", 6, true, true},
        {"<I image='plate.bmp' ignore_mask_files='true'/>", 6, false, false},
        {"<I image='bare.bmp'/>", 6, false, false},
        {"<I image='knob.png'/>", 10, false, false},
        {"<I image='knob.png' ignore_mask_file='false'/>", 10, true, true},
        // An image with alpha gets a mouse mask from it, unless the whole area is to react.
        {"<I image='glass.png'/>", 8, true, true},
        {"<I image='glass.png' opaque_mouse_mask='true'/>", 8, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(Load(c.element));
        // This stops the test when an image is missing against expectation, before the block below
        // would use a null pointer.
        ASSERT_EQ(loaded.image != nullptr, c.width != 0);
        if (c.width != 0)
        {
            Core::C2DSize size;
            loaded.image->GetSize(&size);
            EXPECT_EQ(size.width, c.width);
            EXPECT_EQ(loaded.image->HasAlpha(), c.alpha);
        }
        EXPECT_EQ(loaded.mouseMask != nullptr, c.mouseMask);
        // All cases share one loader and host, so the skin just loaded is cleared before the next
        // one.
        host.data.Clear();
        loader.Reset();
    }
}

TEST_F(CImageSourceTest, GroupBoxSlotsFallBackToThePlainImageAndStretchWhenAsked)
{
    // The top piece spans what the corners leave: 40 - 10 - 10 = 20. It stays 20 in the second
    // case, although glass.png is only 8 wide, because the box and its corners set the size and
    // not the piece's own image.
    struct SCase
    {
        const char* element;
        int fillMode;
        int topWidth;
    };
    const SCase cases[] = {
        {"<IMAGE_GROUP_BOX image='knob.png' width='40' height='30'/>", 1, 20},
        {"<IMAGE_GROUP_BOX image='knob.png' image_top='glass.png' stretch='true' width='40' height='30'/>", 2, 20},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(Load(std::string("<HOST_ROOT>") + c.element + "</HOST_ROOT>"));
        // The caller owns the iterator. The box is expected as the first child of the host's root,
        // since HOST_ROOT pushed that root as the light container.
        std::unique_ptr<Core::I2WaysIterator<GUI::ILightWidget>> children(host.root.CreateChildrenIterator());
        children->First();
        ASSERT_FALSE(children->IsEnd());
        auto* box = dynamic_cast<DataModel::GUIWidgets::CGUIImageGroupBox*>(&children->GetCurrent());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->graphics.GetFillMode(), c.fillMode);
        EXPECT_EQ(box->GetSize(), (Core::C2DSize{40, 30}));
        // The skins name at most two images, so nine non-empty pieces show that each slot without
        // its own attribute took the plain image.
        for (int piece = 0; piece < 9; ++piece)
            EXPECT_NE(box->graphics.GetPiece(piece).GetImageSize().width, 0) << piece;
        EXPECT_EQ(box->graphics.GetPieceSize(1).width, c.topWidth) << "between the 10 px corners";
        EXPECT_FALSE(box->GetMouseSensitive());
        host.data.Clear();
        loader.Reset();
    }
}

TEST_F(CImageSourceTest, SkinBackgroundImageAsItIsTiledOrStretched)
{
    // Mode 0 draws the image as it is, 1 tiles and 2 stretches; when both attributes are set,
    // stretching wins. Both 'true' and '1' switch an attribute on.
    struct SCase
    {
        const char* attributes;
        int fillMode;
    };
    for (const SCase& c : {SCase{"", 0}, SCase{"repeat='true'", 1}, SCase{"stretch='1'", 2},
                           SCase{"repeat='1' stretch='true'", 2}})
    {
        SCOPED_TRACE(c.attributes);
        const fs::path path = folder / "skin.ovml";
        // The attributes belong to the SKIN tag itself, so Load, which writes a bare SKIN around
        // its elements, cannot be used here.
        std::ofstream(path) << "<SKIN background_image='knob.png' " << c.attributes << "/>";
        ASSERT_TRUE(loader.LoadFromFile(path.c_str(), nullptr));
        auto* drawer = dynamic_cast<Graphics::CImageGraphics*>(host.graphics.get());
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(drawer->GetFillMode(), c.fillMode);
        EXPECT_EQ(drawer->GetImageSize(), (Core::C2DSize{10, 10}));
        host.data.Clear();
        loader.Reset();
    }
}

TEST_F(CImageSourceTest, PushableStateImagesFallBackToThePlainImageSlotBySlot)
{
    struct SCase
    {
        const char* element;
        int widths[5]; // slots 0 disabled, 1 normal, 2 focus, 3 hover, 4 pushed; 0 empty
        // The size of the largest image: 12 from knob_pushed.png in the first two cases, 8 when
        // only the focus image exists, and 0 with none. Without a plain image the other slots stay
        // empty.
        Core::C2DSize size;
    };
    const SCase cases[] = {
        // knob_pushed.png lies beside knob.png: the pushed state takes it.
        {"<P image='knob.png'/>", {10, 10, 10, 10, 12}, {12, 12}},
        {"<P image='knob.png' image_hover='glass.png' image_disabled='plate.bmp'/>", {6, 10, 10, 8, 12}, {12, 12}},
        {"<P image_focus='glass.png'/>", {0, 0, 8, 0, 0}, {8, 8}},
        {"<P/>", {0, 0, 0, 0, 0}, {0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(Load(c.element));
        ASSERT_NE(stateDrawer, nullptr);
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_EQ(stateDrawer->GetDrawer().GetCatalog().GetImageSizeAt(slot).width, c.widths[slot]) << slot;
        EXPECT_EQ(stateDrawer->GetSize(), c.size);
        // Resetting the drawer makes the null check of the next case meaningful: only that case's
        // own P element can fill it again.
        stateDrawer.reset();
        host.data.Clear();
        loader.Reset();
    }
}

} // namespace
} // namespace Orvel::AppEngine
