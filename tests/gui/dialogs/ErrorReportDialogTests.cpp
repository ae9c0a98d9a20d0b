// The error report window on the memory backend: the report is sized to its lines in
// a scrolling pane, Copy puts the lines on the clipboard, resizing lays the window out
// again, and closing empties the report for the next creation.

#include "../NativeWidgetFixtures.h"
#include "gui/dialogs/ErrorReportDialog.h"
#include "platform/winui/queue/testing.h"

#include "graphics/surface/Font.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;
using Orvel::GUI::Dialogs::CErrorReportDialog;

// DejaVu Sans (from the tests' fonts.conf) with a character height of 13 px.
Orvel::Graphics::CFont TestFont()
{
    Orvel::Graphics::CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(13, 1);
    return Orvel::Graphics::CFont(description);
}

// The clipboard's Unicode text in ASCII ("<none>" without text).
std::string ClipboardText()
{
    if (!OpenClipboard(nullptr))
        return "<closed>";
    std::string text = "<none>";
    if (void* block = GetClipboardData(CF_UNICODETEXT))
    {
        const auto* wide = static_cast<const char16_t*>(GlobalLock(static_cast<HGLOBAL>(block)));
        text.clear();
        for (; wide != nullptr && *wide != 0; ++wide)
            text += *wide < 0x80 ? char(*wide) : '?';
        GlobalUnlock(static_cast<HGLOBAL>(block));
    }
    CloseClipboard();
    return text;
}

struct SBox
{
    int x, y, width, height;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
};

// The widget's window rectangle in the client coordinates of `parent`.
SBox BoxOf(IWidget& widget, IWidget& parent)
{
    RECT window{};
    GetWindowRect(widget.GetNativeHandle(), &window);
    POINT origin{0, 0};
    ClientToScreen(parent.GetNativeHandle(), &origin);
    return {window.left - origin.x, window.top - origin.y, window.right - window.left,
            window.bottom - window.top};
}

class ErrorReportDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        owner.SetSize({600, 400});
        owner.SetPosition({100, 100});
        ASSERT_TRUE(owner.Create(HWND(nullptr)));
    }
    static void Pump() { Testing::PumpUntilIdle(LayerNowMs() + 2000); }

    void Fill()
    {
        dialog.SetTitle("Gritbox Missing Plug-Ins Report");
        dialog.SetMessage("Some plug-ins are missing and could not be loaded:");
        dialog.GetReportDrawer().SetFont(TestFont());
        for (const char* line : {"l1", "l2", "a third, much longer line"})
            dialog.AddLine(line);
    }

    CHostWindow owner;
    CErrorReportDialog dialog;
};

TEST_F(ErrorReportDialogTest, OpensWithTheReportSizedToItsLinesAndCloseAsTheDefault)
{
    EXPECT_EQ(dialog.GetSize(), C2DSize(0, 0));
    Fill();
    ASSERT_TRUE(dialog.Create(owner.GetHandle()));
    Pump();
    RECT outer{};
    GetWindowRect(dialog.GetHandle(), &outer);
    EXPECT_EQ(outer.right - outer.left, 500);
    EXPECT_EQ(outer.bottom - outer.top, 300);
    EXPECT_EQ(dialog.GetReportDrawer().GetSize().height, 69); // 10 + 3 × 1.5 × 13
    EXPECT_EQ(dialog.GetReportHost().GetSize(), dialog.GetReportDrawer().GetSize());
    EXPECT_TRUE(dialog.GetCloseButton().IsDefault());
    EXPECT_FALSE(dialog.GetCopyButton().IsDefault());
    EXPECT_STREQ(dialog.GetMessageLabel().GetText().GetValue(),
                 "Some plug-ins are missing and could not be loaded:");
    EXPECT_EQ(dialog.GetCopyButton().GetCaption(), "Copy");
    EXPECT_EQ(dialog.GetCloseButton().GetCaption(), "Close");
}

TEST_F(ErrorReportDialogTest, ResizingKeepsTheMessageAtTheTopTheButtonsBottomRightAndGivesTheRestToTheReport)
{
    Fill();
    ASSERT_TRUE(dialog.Create(owner.GetHandle()));
    Pump();
    IWidget* content = dialog.GetContent();
    ASSERT_NE(content, nullptr);
    for (C2DSize size : {C2DSize(500, 300), C2DSize(720, 520), C2DSize(420, 260)})
    {
        dialog.SetSize(size);
        Pump();
        RECT client{};
        GetClientRect(dialog.GetHandle(), &client);
        const SBox label = BoxOf(dialog.GetLabelHost(), *content);
        const SBox pane = BoxOf(dialog.GetReportPane(), *content);
        const SBox copy = BoxOf(dialog.GetCopyButton(), *content);
        const SBox close = BoxOf(dialog.GetCloseButton(), *content);
        EXPECT_EQ(label.y, 10) << size.width;
        EXPECT_EQ(close.Right(), client.right - 10) << size.width;
        EXPECT_EQ(close.Bottom(), client.bottom - 10) << size.width;
        EXPECT_EQ(copy.Right(), close.x) << size.width;
        EXPECT_EQ(copy.y, close.y) << size.width;
        EXPECT_EQ(pane.x, 10) << size.width;
        EXPECT_EQ(pane.width, client.right - 20) << size.width;
        EXPECT_EQ(pane.y, label.Bottom() + 10) << size.width;
        EXPECT_EQ(pane.Bottom(), close.y - 10) << size.width;
    }
}

TEST_F(ErrorReportDialogTest, CopyPutsEveryLineEndedByALineFeedOnTheClipboard)
{
    dialog.AddLine("l1");
    dialog.AddLine("l2");
    ASSERT_TRUE(dialog.Create(owner.GetHandle()));
    Pump();
    dialog.GetCopyButton().Click();
    Pump();
    EXPECT_EQ(ClipboardText(), "l1\nl2\n");
    EXPECT_NE(dialog.GetHandle(), nullptr); // Copy leaves the window open
}

TEST_F(ErrorReportDialogTest, CloseEscapeAndTheCloseBoxEmptyTheReportForTheNextCreation)
{
    enum class EClose
    {
        Button,
        Escape,
        CloseBox
    };
    for (EClose close : {EClose::Button, EClose::Escape, EClose::CloseBox})
    {
        Fill();
        ASSERT_TRUE(dialog.Create(owner.GetHandle()));
        Pump();
        switch (close)
        {
        case EClose::Button:
            dialog.GetCloseButton().Click();
            break;
        case EClose::Escape:
            SetFocus(dialog.GetCloseButton().GetNativeHandle());
            Testing::KeyDown(VK_ESCAPE);
            Testing::KeyUp(VK_ESCAPE);
            break;
        case EClose::CloseBox:
            Testing::RequestClose(dialog.GetHandle());
            break;
        }
        Pump();
        EXPECT_EQ(dialog.GetHandle(), nullptr) << int(close);
        EXPECT_TRUE(dialog.GetReportDrawer().GetLines().empty()) << int(close);
    }
    // Created again without new lines: an empty report, nothing to scroll.
    ASSERT_TRUE(dialog.Create(owner.GetHandle()));
    Pump();
    EXPECT_EQ(dialog.GetReportHost().GetSize(), C2DSize(10, 10));
}

} // namespace
