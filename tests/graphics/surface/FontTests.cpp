/*
 * Checks font descriptions, fonts, the font manager and cursors, and that the GDI objects behind
 * them live exactly as long as they are used. A description announces its changes; CFont makes a
 * handle of its own from it, while CSharedFont gets its handle from a manager that counts uses by
 * equal description. A changed description takes effect at the next GetHandle, so the tests edit
 * first and then ask. Ownership is judged from outside, by looking up handles and by comparing
 * GetGdiObjectCount with a value taken before the fonts were made.
 */
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/surface/CairoGdi.h"
#include "graphics/surface/Cursor.h"
#include "graphics/surface/FontManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Orvel::Graphics;
namespace WinGdi = Orvel::WinGdi;

namespace
{

struct SCounter : Orvel::Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// Counts the changed events of a description for the lifetime of the counter.
struct SEventCount
{
    // The event is given the address of a member, so a counter has to stay where it was built
    // until its destructor disconnects it.
    explicit SEventCount(CFontDescription& d) : description(d) { d.GetChangedEvent().AddListener(&counter); }
    ~SEventCount() { description.GetChangedEvent().Disconnect(&counter); }
    // Reads and clears in one call, so each check counts just the events since the previous one.
    int Take()
    {
        const int n = counter.count;
        counter.count = 0;
        return n;
    }
    CFontDescription& description;
    SCounter counter;
};

// Makes a system font directly, without a description. A negative height is a character height and
// a positive one a cell height, as in GDI. The caller owns the handle and deletes it.
WinGdi::HFONT MakeFont(const char* face, int height, int weight = 400)
{
    WinGdi::LOGFONTA log;
    log.lfHeight = height;
    log.lfWeight = weight;
    std::strncpy(log.lfFaceName, face, sizeof log.lfFaceName - 1);
    return WinGdi::CreateFontIndirectUtf8(&log);
}

TEST(FontDescriptions, SettersFireOnlyOnRealChanges)
{
    CFontDescription description;
    // Set before the counter is attached, so this change goes uncounted. It also leaves the first
    // step with the same number 12 and a different unit, which proves that the unit alone counts
    // as a change.
    description.SetHeight(12, 0);
    SEventCount events(description);
    struct Step
    {
        const char* what;
        void (*apply)(CFontDescription&);
        int events;
    };
    // The steps run in order on one description, and each expected count depends on the state left
    // by the steps before it. Quality 1 is what a new description already has, hence no event;
    // underline and strike-out are two setters and give two.
    const Step steps[] = {
        {"height 12 in character units", [](CFontDescription& d) { d.SetHeight(12, 1); }, 1},
        {"the same again", [](CFontDescription& d) { d.SetHeight(12, 1); }, 0},
        {"face", [](CFontDescription& d) { d.SetFaceName("DejaVu Sans"); }, 1},
        {"same face", [](CFontDescription& d) { d.SetFaceName("DejaVu Sans"); }, 0},
        {"weight", [](CFontDescription& d) { d.SetWeight(700); }, 1},
        {"italic", [](CFontDescription& d) { d.SetItalic(true); }, 1},
        {"quality unchanged", [](CFontDescription& d) { d.SetQuality(1); }, 0},
        {"underline and strike-out", [](CFontDescription& d) { d.SetUnderline(true), d.SetStrikeOut(true); },
         2},
    };
    for (const Step& step : steps)
    {
        step.apply(description);
        EXPECT_EQ(step.events, events.Take()) << step.what;
    }

    CFontDescription copy(description);
    EXPECT_TRUE(FontDescriptionsEqual(copy, description));
    description.Assign(copy);
    EXPECT_EQ(0, events.Take()) << "assigning an equal description";
    // Changes the copy alone. The single event expected below also shows that copying did not
    // carry the listener along; otherwise this call would count too and Take would return 2.
    copy.SetItalic(false);
    description.Assign(static_cast<const IFontDescription&>(copy));
    EXPECT_EQ(1, events.Take()) << "one event for an italic-only difference";
    // Face, weight, underline and strike-out all go back to their defaults here, yet listeners
    // hear of it once.
    description.Reset();
    EXPECT_EQ(1, events.Take());
    EXPECT_STREQ("", description.GetFaceName());
    EXPECT_EQ(400, description.GetWeight());
    EXPECT_EQ(1, description.GetQuality());
}

TEST(FontManager, EqualDescriptionsShareOneFontUntilTheLastRelease)
{
    CFontManager manager;
    // Taken after the manager exists, so anything its construction might register is not mistaken
    // for a leaked font.
    const std::size_t objects = WinGdi::GetGdiObjectCount();
    // Two separate objects with the same values: sharing has to come from comparing contents, not
    // addresses.
    CFontDescription a, b;
    for (CFontDescription* d : {&a, &b})
    {
        d->SetFaceName("DejaVu Sans");
        d->SetHeight(14, 1);
    }
    WinGdi::HFONT first = manager.AcquireFontHandle(a);
    WinGdi::HFONT second = manager.AcquireFontHandle(b);
    // Without this check two failed requests would compare equal as null and pass as sharing.
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(1, manager.GetEntryCount());

    b.SetWeight(700); // hashes like a: the same face name
    WinGdi::HFONT bold = manager.AcquireFontHandle(b);
    EXPECT_NE(first, bold);
    EXPECT_EQ(2, manager.GetEntryCount());
    manager.ReleaseFontHandle(b);

    // The entry holds two uses, one taken through a and one through b before b turned bold. The
    // manager goes by the description's value, so both are given back through a: 2 to 1 keeps the
    // font, 1 to 0 deletes it.
    manager.ReleaseFontHandle(a);
    EXPECT_NE(nullptr, WinGdi::LookupGdiObject(first)) << "one use left";
    manager.ReleaseFontHandle(a);
    EXPECT_EQ(nullptr, WinGdi::LookupGdiObject(first));
    EXPECT_EQ(0, manager.GetEntryCount());
    manager.ReleaseFontHandle(a); // never acquired any more: nothing happens
    EXPECT_EQ(objects, WinGdi::GetGdiObjectCount());
}

TEST(FontManager, ThreadsAcquiringAndReleasingTogetherLeaveNothingBehind)
{
    CFontManager manager;
    const std::size_t objects = WinGdi::GetGdiObjectCount();
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(10, 1);
    // This use is held for the whole run, so the count cannot fall to zero between one thread's
    // release and another's request. Without it the font could be deleted and remade under another
    // handle, and the comparison with kept would mean nothing.
    WinGdi::HFONT kept = manager.AcquireFontHandle(description);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]
            {
                // Each thread asks with its own copy, so a match again depends on equal values
                // while the threads contend for the manager.
                const CFontDescription mine(description);
                for (int i = 0; i < 500; ++i)
                {
                    if (manager.AcquireFontHandle(mine) != kept)
                        ++mismatches;
                    manager.ReleaseFontHandle(mine);
                }
            });
    }
    // The 4 threads make 500 balanced pairs each, 2000 in all, so after joining just the use
    // behind kept remains. The lambdas refer to locals of this test, which is another reason to
    // wait for them.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
    EXPECT_NE(nullptr, WinGdi::LookupGdiObject(kept));
    manager.ReleaseFontHandle(description);
    EXPECT_EQ(0, manager.GetEntryCount());
    EXPECT_EQ(objects, WinGdi::GetGdiObjectCount());
}

TEST(FontManager, SharedFontsTakeNewFontsOnlyAfterRealChanges)
{
    // Declared before the fonts so that it is destroyed after them; they give their handles back
    // to it when they go.
    CFontManager manager;
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(11, 1);
    CSharedFont one(manager, description), two(manager, description);
    WinGdi::HFONT shared = one.GetHandle();
    EXPECT_EQ(shared, two.GetHandle());

    one.SetDescription(description); // equal: stays up to date
    EXPECT_EQ(shared, one.GetHandle());
    EXPECT_EQ(1, manager.GetEntryCount());

    // Edits the font's own copy of the description, so neither two nor the local description
    // changes. Afterwards the manager has an entry for height 11, used by two, and one for height
    // 20.
    one.GetDescription().SetHeight(20, 1);
    WinGdi::HFONT larger = one.GetHandle();
    EXPECT_NE(shared, larger);
    EXPECT_EQ(shared, two.GetHandle()) << "the other keeps its font";
    EXPECT_EQ(2, manager.GetEntryCount());
    std::unique_ptr<IFont> clone(two.Clone());
    EXPECT_EQ(shared, clone->GetHandle());
}

// The real manager, noting every request and the height of every return.
class CCountingFontManager : public CFontManager
{
public:
    WinGdi::HFONT AcquireFontHandle(const IFontDescription& description) override
    {
        ++acquired;
        return CFontManager::AcquireFontHandle(description);
    }
    void ReleaseFontHandle(const IFontDescription& description) override
    {
        // The height noted here tells under which description a font is given back, which the
        // handle alone would not show.
        releasedHeights.push_back(description.GetHeight());
        CFontManager::ReleaseFontHandle(description);
    }
    int acquired = 0;
    std::vector<int> releasedHeights;
};

TEST(SharedFonts, EqualDescriptionsShareOneFontUntilTheLastOneGoes)
{
    CCountingFontManager manager;
    const std::size_t objects = WinGdi::GetGdiObjectCount();
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(13, 1);
    description.SetWeight(700);
    auto one = std::make_unique<CSharedFont>(manager, description);
    auto two = std::make_unique<CSharedFont>(manager, description);
    WinGdi::HFONT shared = one->GetHandle();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(two->GetHandle(), shared);
    EXPECT_EQ(manager.GetEntryCount(), 1);

    // An equal description asks the manager nothing.
    const int asked = manager.acquired;
    // Both ways of handing over an equal description are tried. Neither may mark the font as
    // changed, or the next GetHandle would go back to the manager and raise acquired.
    two->SetDescription(description);
    two->AssignFont(*one);
    EXPECT_EQ(two->GetHandle(), shared);
    EXPECT_EQ(manager.acquired, asked);

    one.reset();
    ASSERT_NE(WinGdi::LookupGdiObject(shared), nullptr) << "the other still uses it";
    WinGdi::LOGFONTW log{};
    // Reading the font's data back shows that the handle still stands for the bold font, beyond
    // merely being registered.
    ASSERT_NE(WinGdi::GetObject(two->GetHandle(), sizeof log, &log), 0);
    EXPECT_EQ(log.lfWeight, 700);
    two.reset();
    EXPECT_EQ(manager.GetEntryCount(), 0);
    EXPECT_EQ(WinGdi::GetGdiObjectCount(), objects) << "the last release frees it";
}

TEST(SharedFonts, ASizeChangeTakesANewFontAndGivesTheSharedOneBackUnderTheOldDescription)
{
    CCountingFontManager manager;
    const std::size_t objects = WinGdi::GetGdiObjectCount();
    {
        // The inner scope ends the life of the fonts before the manager's, so the counts below can
        // be checked while the manager still exists.
        CFontDescription description;
        description.SetFaceName("DejaVu Sans");
        description.SetHeight(11, 1);
        CSharedFont one(manager, description), two(manager, description);
        WinGdi::HFONT shared = one.GetHandle();
        ASSERT_EQ(two.GetHandle(), shared);

        one.GetDescription().SetHeight(19, 1);
        EXPECT_TRUE(manager.releasedHeights.empty()) << "nothing happens until the font is needed";
        WinGdi::HFONT larger = one.GetHandle();
        EXPECT_NE(larger, shared);
        // The old font must go back under height 11, although the description already says 19. The
        // manager finds entries by description, so a release under 19 would miss the shared entry
        // and leave its count one too high.
        EXPECT_EQ(manager.releasedHeights, std::vector<int>{11});
        EXPECT_EQ(two.GetHandle(), shared);
        ASSERT_NE(WinGdi::LookupGdiObject(shared), nullptr);

        // A clone is a font of its own.
        std::unique_ptr<IFont> clone(two.Clone());
        EXPECT_EQ(clone->GetHandle(), shared);
        // The clone shared the handle of two until now. Its description is separate, so this
        // change must reach neither the height nor the handle of two.
        clone->GetDescription().SetHeight(30, 1);
        EXPECT_NE(clone->GetHandle(), shared);
        EXPECT_EQ(two.GetDescription().GetHeight(), 11);
        EXPECT_EQ(two.GetHandle(), shared);
    }
    // Three fonts were alive at the end of the scope, with heights 19, 11 and 30, so three
    // separate entries had to reach zero.
    EXPECT_EQ(manager.GetEntryCount(), 0) << "the last release frees each font";
    EXPECT_EQ(WinGdi::GetGdiObjectCount(), objects);
}

TEST(Fonts, FontsRemakeTheirHandleAfterChangesAndCanHandItOver)
{
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(12, 1);
    CFont font(description);
    WinGdi::HFONT handle = font.GetHandle();
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(handle, font.GetHandle());
    // Detaching passes ownership to the caller, which is why the test deletes this handle at the
    // end but leaves the bold one to the font.
    WinGdi::HFONT detached = font.DetachHandle();
    EXPECT_EQ(handle, detached);
    EXPECT_EQ(nullptr, font.GetHandle()) << "clean without a handle until the description changes";
    font.GetDescription().SetWeight(700);
    WinGdi::HFONT bold = font.GetHandle();
    EXPECT_NE(nullptr, bold);
    WinGdi::LOGFONTW log;
    WinGdi::GetObject(bold, sizeof log, &log);
    // Height 12 in unit 1 is a character height, which GDI expresses as a negative number.
    EXPECT_EQ(-12, log.lfHeight);
    EXPECT_EQ(700, log.lfWeight);
    WinGdi::DeleteObject(detached);
}

TEST(Fonts, AFontMadeFromAHandleReportsThatFont)
{
    struct Case
    {
        int lfHeight;
        int height;
        int unit;
    };
    // The sign of lfHeight selects the unit: -15 reads back as 15 in unit 1, and 18 as 18 in unit
    // 0.
    for (const Case& c : {Case{-15, 15, 1}, Case{18, 18, 0}})
    {
        WinGdi::LOGFONTW log;
        log.lfHeight = c.lfHeight;
        log.lfWeight = 700;
        log.lfItalic = 1;
        log.lfQuality = WinGdi::CLEARTYPE_QUALITY;
        std::u16string face = u"DejaVu Serif";
        std::copy(face.begin(), face.end(), log.lfFaceName);
        WinGdi::HFONT handle = WinGdi::CreateFontIndirectW(&log);
        CFont font(handle);
        const IFontDescription& d = font.GetDescription();
        EXPECT_STREQ("DejaVu Serif", d.GetFaceName());
        EXPECT_EQ(c.height, d.GetHeight());
        EXPECT_EQ(c.unit, d.GetHeightUnit());
        EXPECT_EQ(700, d.GetWeight());
        EXPECT_TRUE(d.IsItalic());
        EXPECT_FALSE(d.IsUnderline());
        EXPECT_EQ(2, d.GetQuality());
        // Filling in the description must not count as a change, or this call would replace the
        // given handle with a newly made font.
        EXPECT_EQ(handle, font.GetHandle()) << "the font stays clean";
    }
}

TEST(Fonts, PixelHeightIsTheCharacterHeight)
{
    // -13: a character height, no DC needed. 16: a cell height, of which DejaVu Sans
    // leaves 3 pixels of internal leading (whole-pixel em of 13 in a 16-pixel cell).
    struct Case
    {
        int lfHeight;
        double pixels;
    };
    for (const Case& c : {Case{-13, 13}, Case{16, 13}, Case{0, 0}})
    {
        WinGdi::HFONT font = MakeFont("DejaVu Sans", c.lfHeight);
        EXPECT_EQ(c.pixels, GetSysFontPixelHeight(font, nullptr)) << c.lfHeight;
        WinGdi::DeleteObject(font);
    }
    // Measures the same cell font through a DC to confirm the numbers behind the case above: 16
    // pixels of cell less 3 of internal leading give 13.
    WinGdi::HFONT cell = MakeFont("DejaVu Sans", 16);
    WinGdi::HDC dc = WinGdi::CreateCompatibleDC(nullptr);
    WinGdi::SelectObject(dc, cell);
    WinGdi::TEXTMETRICW metrics;
    ASSERT_TRUE(WinGdi::GetTextMetricsW(dc, &metrics));
    EXPECT_EQ(16, metrics.tmHeight);
    EXPECT_EQ(3, metrics.tmInternalLeading);
    EXPECT_EQ(16, metrics.tmAscent + metrics.tmDescent);
    // The DC goes first because the font is still selected into it.
    WinGdi::DeleteDC(dc);
    WinGdi::DeleteObject(cell);
    EXPECT_EQ(0, GetSysFontPixelHeight(nullptr, nullptr));
}

TEST(Fonts, FaceNamesAreCutToThirtyOneBytesOnACharacterBoundary)
{
    struct Case
    {
        std::string face;
        std::string kept;
    };
    const std::string forty(40, 'x');
    // The string has 34 bytes. A plain cut at 31 would keep the first byte of the é without its
    // second, so the name has to end at 30.
    const std::string accents = std::string(30, 'a') + "\xC3\xA9\xC3\xA9"; // é starts at byte 30
    const Case cases[] = {
        {forty, forty.substr(0, 31)},
        {accents, std::string(30, 'a')},
        {"Short", "Short"},
    };
    for (const Case& c : cases)
    {
        CFontDescription description;
        description.SetFaceName(c.face.c_str());
        WinGdi::HFONT font = CreateSysFont(description);
        ASSERT_NE(nullptr, font) << c.face;
        CFontDescription read;
        // Reads the name back from the font itself, since the cut is made on the way into the
        // system font.
        FillFontDescriptionFromSysFont(font, read);
        EXPECT_EQ(c.kept, read.GetFaceName());
        WinGdi::DeleteObject(font);
    }
}

TEST(Fonts, HeightsAtTheIntLimitsSaturate)
{
    // Skins can ask for any height: the conversions stay defined at the extremes.
    struct Case
    {
        int height;
        int unit;
        int lfHeight;
    };
    // Unit 1 negates the height. INT_MIN has no positive counterpart in an int and becomes
    // INT_MAX, INT_MAX becomes -INT_MAX, which fits, and in unit 0 INT_MAX passes through
    // unchanged.
    for (const Case& c : {Case{INT_MIN, 1, INT_MAX}, Case{INT_MAX, 1, -INT_MAX}, Case{INT_MAX, 0, INT_MAX}})
    {
        CFontDescription description;
        description.SetFaceName("DejaVu Sans");
        description.SetHeight(c.height, c.unit);
        WinGdi::HFONT font = CreateSysFont(description);
        ASSERT_NE(nullptr, font);
        WinGdi::LOGFONTW log;
        WinGdi::GetObject(font, sizeof log, &log);
        EXPECT_EQ(c.lfHeight, log.lfHeight);
        WinGdi::HDC dc = WinGdi::CreateCompatibleDC(nullptr);
        WinGdi::SelectObject(dc, font);
        WinGdi::TEXTMETRICW metrics;
        EXPECT_TRUE(WinGdi::GetTextMetricsW(dc, &metrics));
        // At these sizes no exact metrics are expected; a negative value would betray an overflow
        // on the way.
        EXPECT_GE(metrics.tmHeight, 0);
        WinGdi::DeleteDC(dc);
        EXPECT_GE(GetSysFontPixelHeight(font, nullptr), 0);
        CFontDescription read;
        FillFontDescriptionFromSysFont(font, read);
        EXPECT_GE(read.GetHeight(), 0);
        WinGdi::DeleteObject(font);
    }
}

TEST(Fonts, DefaultFontIsTheSansSerifMessageFont)
{
    IFontDescription& font = GetDefaultFont();
    EXPECT_STREQ("DejaVu Sans", font.GetFaceName()) << "fontconfig's sans-serif in the tests' configuration";
    EXPECT_EQ(12, font.GetHeight());
    EXPECT_EQ(1, font.GetHeightUnit());
    EXPECT_EQ(400, font.GetWeight());
    EXPECT_NE(nullptr, GetDefaultSystemFont().GetHandle());
    // Compares addresses: repeated calls must return the same object, not equal ones.
    EXPECT_EQ(&GetDefaultSystemFont(), &GetDefaultSystemFont());
}

TEST(Fonts, SurfaceDrawsWithAFontAtItsPixelHeight)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(image);
    CairoDrawSurface surface(cr);
    // Gives up the test's own reference at once. The surface is used through GetContext until the
    // end, so it has to hold a reference of its own.
    cairo_destroy(cr);
    CFontDescription description;
    description.SetFaceName("DejaVu Serif");
    description.SetHeight(16, 0);
    // Quality 3 has to reach cairo as text without antialiasing, checked through the font options
    // below.
    description.SetQuality(3);
    CFont font(description);
    surface.GetFont().SetFont(&font);
    cairo_matrix_t matrix;
    cairo_get_font_matrix(surface.GetContext(), &matrix);
    EXPECT_EQ(13, matrix.yy) << "cell 16 less 3 of leading";
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(surface.GetContext(), options);
    EXPECT_EQ(CAIRO_ANTIALIAS_NONE, cairo_font_options_get_antialias(options));
    cairo_font_options_destroy(options);
    // Cairo keeps ownership of the returned face, so it is not destroyed here, unlike the options,
    // which the test created.
    cairo_font_face_t* face = cairo_get_font_face(surface.GetContext());
    EXPECT_EQ(CAIRO_FONT_TYPE_FT, cairo_font_face_get_type(face));
    cairo_font_extents_t line;
    cairo_font_extents(surface.GetContext(), &line);
    EXPECT_GT(line.height, 10);
    // The font is declared after the surface and is destroyed before it, so it is taken out while
    // both still exist.
    surface.GetFont().SetFont(nullptr);
    EXPECT_FALSE(surface.HasError());
    cairo_surface_destroy(image);
}

TEST(Cursors, ClonesKeepTheCursorAliveAfterTheFirstGoes)
{
    // Stands in for a real cursor and reports its own destruction, which makes the moment of
    // release visible.
    struct STestCursor : WinGdi::CGdiObject
    {
        explicit STestCursor(int& d) : deleted(d) {}
        ~STestCursor() override { ++deleted; }
        int& deleted;
    };
    int deleted = 0;
    auto handle = static_cast<WinGdi::HCURSOR>(WinGdi::RegisterGdiObject(new STestCursor(deleted)));
    auto* first = new Orvel::GUI::CCursor(handle);
    std::unique_ptr<Orvel::GUI::ICursor> a(first->Clone()), b(first->Clone());
    // The cursor now has two users left, a and b. The count stays 0 after this delete and after a
    // goes, and becomes 1 with b, so the handle is freed once and by whichever goes last.
    delete first;
    EXPECT_EQ(0, deleted);
    EXPECT_EQ(handle, a->GetHandle());
    a.reset();
    EXPECT_EQ(0, deleted);
    b.reset();
    EXPECT_EQ(1, deleted);

    // A cursor without a handle can be cloned as well, and the clone has none either.
    Orvel::GUI::CCursor none(nullptr);
    std::unique_ptr<Orvel::GUI::ICursor> clone(none.Clone());
    EXPECT_EQ(nullptr, clone->GetHandle());
}

} // namespace
