/*
 * Checks who owns cursors and images handed out by the resource managers, and when the underlying
 * handle or pixels are released. Callers receive separate objects that share one cached resource,
 * so the tests drop holders one at a time and watch the handle or the byte count. Temporary cursor
 * and image files are written first and removed at the end of each test.
 */
#include "gui/support/ResourcesManager.h"

#include "platform/winui/api/winui.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Graphics
{
namespace
{

// A 1 x 1 white cursor file.
std::string WriteCursorFile(const char* name)
{
    std::vector<unsigned char> data = {0, 0, 2, 0, 1, 0, 1, 1, 2, 0, 0, 0, 0, 0, 56, 0, 0, 0, 22, 0, 0, 0};
    // Sixteen bytes are given; the language fills the other 24 with zeros.
    const unsigned char header[40] = {40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0};
    data.insert(data.end(), header, header + 40);
    data.insert(data.end(), {0, 0, 0, 0, 255, 255, 255, 0, 0x80, 0, 0, 0, 0x00, 0, 0, 0});
    const std::string path = ::testing::TempDir() + name;
    // The stream is a temporary, so the file is closed and complete before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
    return path;
}

// A handle counts as alive while the backend can still deliver its image, so this works on a saved
// handle whose owner is gone.
bool CursorAlive(WinGdi::HCURSOR cursor)
{
    WinUi::CursorImage image;
    return WinUi::GetCursorImage(static_cast<WinUi::HCURSOR>(cursor), &image);
}

TEST(ResourcesManager, AFileCursorIsLoadedOnceAndOutlivesThePurgeWhileHeld)
{
    const std::string path = WriteCursorFile("images54_pointer.cur");
    CResourcesManager manager;
    // Each call returns a new object that the caller owns; only the handle inside is shared.
    std::unique_ptr<GUI::ICursor> first(manager.GetCursor(path.c_str()));
    std::unique_ptr<GUI::ICursor> second(manager.GetCursor(path.c_str()));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetHandle(), second->GetHandle());
    EXPECT_EQ(manager.GetCachedCursorCount(), 1);

    // The handle is copied out now because it has to be queried after the last object is deleted.
    const WinGdi::HCURSOR handle = first->GetHandle();
    // Purging empties the cache but takes nothing from the holders, so the handle then lives on
    // their shares alone.
    manager.Purge(false);
    EXPECT_EQ(manager.GetCachedCursorCount(), 0);
    second.reset();
    EXPECT_TRUE(CursorAlive(first->GetHandle())); // a widget still holds it
    first.reset();
    EXPECT_FALSE(CursorAlive(handle)); // the last holder destroyed it

    EXPECT_EQ(manager.GetCursor(""), nullptr);
    // A failed load returns null and leaves no entry in the cache.
    EXPECT_EQ(manager.GetCursor((::testing::TempDir() + "images54_missing.cur").c_str()), nullptr);
    EXPECT_EQ(manager.GetCachedCursorCount(), 0);
    std::remove(path.c_str());
}

TEST(ResourcesManager, SystemCursorsAreSharedAndNeverDestroyedByTheirHolders)
{
    const struct
    {
        int kind;
        WinUi::HCURSOR expected;
    } cases[] = {
        {0, WinUi::LoadCursorA(nullptr, WinUi::IDC_ARROW)},
        {12, WinUi::LoadCursorA(nullptr, WinUi::IDC_IBEAM)},
        {13, WinUi::LoadBuiltInOpenHandCursor()},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<GUI::ICursor> cursor(CreateSystemCursor(c.kind));
        ASSERT_TRUE(cursor) << c.kind;
        EXPECT_EQ(static_cast<WinUi::HCURSOR>(cursor->GetHandle()), c.expected) << c.kind;
        // Both the cursor and its clone are deleted before a new one is requested. The same handle
        // must come back, which shows that neither deletion destroyed it.
        std::unique_ptr<GUI::ICursor> clone(cursor->Clone());
        cursor.reset();
        clone.reset();
        std::unique_ptr<GUI::ICursor> again(CreateSystemCursor(c.kind));
        EXPECT_EQ(static_cast<WinUi::HCURSOR>(again->GetHandle()), c.expected) << c.kind;
    }
    EXPECT_EQ(WinUi::GetStandardCursorId(WinUi::LoadCursorA(nullptr, WinUi::IDC_ARROW)), 32512);
    // Kinds outside the known ones give null, not a default arrow.
    EXPECT_EQ(CreateSystemCursor(14), nullptr);
    EXPECT_EQ(CreateSystemCursor(-1), nullptr);
}

TEST(ResourcesManager, ClosingASkinReleasesTheImagesOnlyItUsed)
{
    const std::string path = ::testing::TempDir() + "images54_skin.png";
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6, 6);
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);

    CResourcesManager global;
    // GetCachedBytes belongs to the concrete class. The cast is unchecked and holds only while the
    // manager returns that type.
    auto* cache = static_cast<CGraphicResourcesManager*>(global.GetGraphicResourcesManager());
    // Declared outside the block so that it outlives both proxies as well as the first resource.
    std::unique_ptr<ISharedImageResource> kept;
    {
        CResourcesManagerProxy closing(&global), open(&global);
        std::unique_ptr<ISharedImageResource> a(
            closing.GetGraphicResourcesManager()->CreateImageResource(path.c_str(), 1.0));
        kept.reset(open.GetGraphicResourcesManager()->CreateImageResource(path.c_str(), 1.0));
        ASSERT_TRUE(a && kept);
    }
    // Both proxies loaded the same path, yet the cache holds one copy: 36 pixels of 4 bytes, 144
    // in all.
    EXPECT_EQ(cache->GetCachedBytes(), 6 * 6 * 4); // the other skin's resource still uses it
    kept.reset();
    global.PurgeIfOverLimit();
    EXPECT_EQ(cache->GetCachedBytes(), 0);
    std::remove(path.c_str());
}

} // namespace
} // namespace Orvel::Graphics
