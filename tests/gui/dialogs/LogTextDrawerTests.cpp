/*
 * Checks that a log drawer derives its size from its lines and font, tells listeners when the
 * lines change, and paints the lines at fixed spacing, and that a report can be joined into text
 * and copied to the clipboard. Expected widths are measured with the same font the drawer gets,
 * while expected heights are plain numbers that hold only for a 13 px font. The drawing test reads
 * the bitmap's pixels back. The clipboard test relies on contents surviving from one step to the
 * next, so its steps must stay in order.
 */
#include "gui/dialogs/LogTextDrawer.h"

#include "core/base/Command.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/Font.h"
#include "gui/core/application/TextMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace W = Orvel::WinUi;
using namespace Orvel::GUI::Dialogs;
using Orvel::Core::C2DSize;

// DejaVu Sans (from the tests' fonts.conf) with a character height of 13 px.
Orvel::Graphics::CFont LogTestFont()
{
    Orvel::Graphics::CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(13, 1);
    return Orvel::Graphics::CFont(description);
}

// Rounds to whole pixels, so that the result can be compared with the drawer's integer width.
int MeasuredWidth(const char* text, const Orvel::Graphics::IFont& font)
{
    return static_cast<int>(std::lround(Orvel::GUI::MeasureText(text, &font, nullptr, 13.0).width));
}

struct CCounter : Orvel::Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

TEST(LogTextDrawerTest, SizeFollowsTheLines)
{
    Orvel::Graphics::CFont font = LogTestFont();
    // The heights in the table rest on this value, so a different font stops the test here.
    ASSERT_EQ(font.GetPixelHeight(nullptr), 13.0);
    struct Case
    {
        std::vector<const char*> lines;
        int height; // 10 + lines × 1.5 × 13, rounded half away from zero
    };
    // One line gives 10 + 19.5 = 29.5, so 30; three give 68.5, so 69; two give exactly 49. With no
    // lines only the margin of 10 remains.
    const Case cases[] = {
        {{}, 10},
        {{"only"}, 30},
        {{"l1", "a much longer middle line", "l3"}, 69},
        {{"l1", nullptr, "l2"}, 49}, // a null line is not a line
    };
    for (const Case& c : cases)
    {
        CLogTextDrawer drawer;
        drawer.SetFont(font);
        int widest = 0;
        for (const char* line : c.lines)
        {
            drawer.AddLine(line);
            if (line != nullptr)
                widest = std::max(widest, MeasuredWidth(line, font));
        }
        EXPECT_EQ(drawer.GetSize(), C2DSize(widest + 10, c.height)) << c.lines.size();
    }
}

TEST(LogTextDrawerTest, AddingAndClearingTellTheSizeListeners)
{
    CLogTextDrawer drawer;
    drawer.SetFont(LogTestFont());
    CCounter changes;
    drawer.GetSizeChangedEvent().Connect(&changes);
    drawer.AddLine("first");
    drawer.AddLine(nullptr);
    // The null line was ignored, so it must not notify either: two calls, one change.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(drawer.GetLines(), std::vector<std::string>{"first"});
    drawer.Clear();
    EXPECT_EQ(changes.count, 2);
    EXPECT_TRUE(drawer.GetLines().empty());
    EXPECT_EQ(drawer.GetSize(), C2DSize(10, 10));
    // The event was given the address of a local that is destroyed before the drawer, so it is
    // disconnected first.
    drawer.GetSizeChangedEvent().Disconnect(&changes);
}

// Widths are measured at device size but the report keeps its logical size; bad scales
// change nothing.
TEST(LogTextDrawerTest, ScaleKeepsTheLogicalSize)
{
    CLogTextDrawer drawer;
    drawer.SetFont(LogTestFont());
    for (const char* line : {"l1", "a much longer middle line", "l3"})
        drawer.AddLine(line);
    const C2DSize atOne = drawer.GetSize();
    // The bad scales follow 2.0 on the same drawer. Widths may differ by rounding when measured at
    // another size, hence the tolerance of 2, but the height must stay exactly 69.
    for (double scale : {2.0, 0.0, -1.0, double(NAN)})
    {
        drawer.SetScale(scale);
        EXPECT_EQ(drawer.GetSize().height, 69) << scale;
        EXPECT_NEAR(drawer.GetSize().width, atOne.width, 2) << scale;
    }
}

TEST(LogTextDrawerTest, DrawsEachLineOneAndAHalfFontHeightsBelowTheLast)
{
    CLogTextDrawer drawer;
    drawer.SetFont(LogTestFont());
    drawer.AddLine("HHHH");
    drawer.AddLine("HHHH");
    const C2DSize size = drawer.GetSize();
    Orvel::Graphics::CDIBBitmap bitmap(size, 32);
    std::unique_ptr<Orvel::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    // A white ground lets any other colour count as ink below.
    surface->GetSource().SetRGB(1, 1, 1);
    surface->Paint();
    drawer.Draw(*surface);
    // Drawing has to be flushed before the bitmap's bits are read directly.
    surface->Flush();

    // The first and last inked row of each run of inked rows, and the leftmost ink.
    const auto* pixels = static_cast<const std::uint32_t*>(bitmap.GetBits());
    std::vector<std::pair<int, int>> runs;
    int left = size.width;
    for (int y = 0; y < size.height; ++y)
    {
        bool inked = false;
        for (int x = 0; x < size.width; ++x)
            if ((pixels[y * size.width + x] & 0xFFFFFF) != 0xFFFFFF)
            {
                inked = true;
                left = std::min(left, x);
            }
        // An inked row starts a new run unless the row just above it was inked too; otherwise it
        // extends the last run. The blank rows between the two lines of text therefore split them
        // into two runs.
        if (inked && (runs.empty() || runs.back().second != y - 1))
            runs.emplace_back(y, y);
        else if (inked)
            runs.back().second = y;
    }
    ASSERT_EQ(runs.size(), 2u);
    // Capitals stand on the baselines at 13 + 5 and 18 + 19.5.
    EXPECT_EQ(runs[0].second, 17);
    // The second baseline is at 37.5 and the last inked row lies one above it, at 36.5; a half
    // pixel can round either way.
    EXPECT_NEAR(runs[1].second, 36.5, 1.0);
    EXPECT_NEAR(runs[1].first - runs[0].first, 19.5, 1.0);
    EXPECT_NEAR(left, 5, 1);
    // The stems are solid in the system's window text colour: black.
    std::uint32_t darkest = 0xFFFFFF;
    // The smallest colour value is zero only if at least one pixel is fully black, so stems that
    // were merely blended grey would fail.
    for (int i = 0; i < size.width * size.height; ++i)
        darkest = std::min(darkest, pixels[i] & 0xFFFFFF);
    EXPECT_EQ(darkest, 0u);
}

TEST(LogTextDrawerTest, ReportTextEndsEveryLineWithALineFeed)
{
    struct Case
    {
        std::vector<std::string> lines;
        std::string text;
    };
    // The last line gets its line feed as well, and an empty line still counts as a line, whereas
    // no lines give no text at all.
    const Case cases[] = {{{}, ""}, {{"l1", "l2"}, "l1\nl2\n"}, {{"", "x"}, "\nx\n"}};
    for (const Case& c : cases)
        EXPECT_EQ(JoinReportLines(c.lines), c.text);
}

// What the clipboard holds as Unicode text, back in UTF-8 bytes ("<none>" without text).
std::string LogClipboardText()
{
    // A separate marker, so that a clipboard that cannot be opened is not mistaken for one without
    // text.
    if (!W::OpenClipboard(nullptr))
        return "<closed>";
    std::string text = "<none>";
    if (void* block = W::GetClipboardData(W::CF_UNICODETEXT))
    {
        const auto* wide = static_cast<const char16_t*>(W::GlobalLock(static_cast<W::HGLOBAL>(block)));
        text.clear();
        // Units from 0x80 up turn into '?', so only ASCII reports can be compared exactly.
        for (; wide != nullptr && *wide != 0; ++wide)
            text += *wide < 0x80 ? char(*wide) : '?';
        W::GlobalUnlock(static_cast<W::HGLOBAL>(block));
    }
    W::CloseClipboard();
    return text;
}

TEST(LogTextDrawerTest, CopyPutsTheReportOnTheClipboard)
{
    ASSERT_TRUE(CopyReportToClipboard({"l1", "l2"}, nullptr));
    EXPECT_EQ(LogClipboardText(), "l1\nl2\n");
    // Text that is not UTF-8 leaves the clipboard alone.
    EXPECT_FALSE(CopyReportToClipboard({"ok", "\xff"}, nullptr));
    EXPECT_EQ(LogClipboardText(), "l1\nl2\n");
    // So does another thread holding the clipboard open.
    ASSERT_TRUE(W::OpenClipboard(nullptr));
    // Starts as true, so the false expected below can only come from the refused copy.
    bool copied = true;
    std::thread([&] { copied = CopyReportToClipboard({"other"}, nullptr); }).join();
    // Must come before the last check, because LogClipboardText opens the clipboard itself.
    W::CloseClipboard();
    EXPECT_FALSE(copied);
    EXPECT_EQ(LogClipboardText(), "l1\nl2\n");
}

} // namespace
