// The plug-in settings dialog on the memory backend: how parameters are split over
// pages and tabs, the client size at two text scales, the four ways of closing it,
// the remembered tab and tab selection without a "General" tab.

#include "SettingsDialogFixture.h"

#include "serialization/MemDataObject.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Tests;
using Audio::Plugin::CPluginSettingsDialog;

class PluginSettingsDialog : public SettingsDialogFixture
{
};

// Each direction first gets the page count it would need alone; when the sum passes eight pages,
// both are scaled down. The expected values fit rounding to the nearest: 100 and 400 need 3 and 13
// pages, 3 * 8 / 16 = 1.5 and 13 * 8 / 16 = 6.5, hence 2 and 7. The rounded sum can therefore be
// nine.
TEST_F(PluginSettingsDialog, PageCountsOfDirectionPairs)
{
    struct SCase
    {
        int inputs, outputs;
        int inputPages, outputPages;
    };
    // 11 parameters: 1 page; 43: 1; 44: 2; 100: 3; 150: 5; 400: 13; 620: 20.
    const SCase cases[] = {
        {0, 0, 0, 0},     {11, 0, 1, 0},    {43, 0, 1, 0},   {44, 0, 2, 0},   {100, 0, 3, 0},
        {150, 150, 4, 4}, {100, 400, 2, 7}, {0, 620, 0, 8},  {620, 0, 8, 0},
        // A direction with parameters that the scaling would leave without a page
        // keeps one, taken from the other.
        {11, 620, 1, 7},  {620, 11, 7, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.inputs) + " in, " + std::to_string(c.outputs) + " out");
        // Starting at -1 makes an output that was never written fail even in the cases that expect
        // 0 pages.
        int in = -1;
        int out = -1;
        CPluginSettingsDialog::ComputePageCounts(c.inputs, c.outputs, in, out);
        EXPECT_EQ(in, c.inputPages);
        EXPECT_EQ(out, c.outputPages);
    }
}

// The page counts and row ranges are read right after MakeDialog, without creating the window;
// only the tab titles further down are read after CreateDialog.
TEST_F(PluginSettingsDialog, PagesSplitTheParametersWithTheRemainderOnTheLast)
{
    struct SCase
    {
        int inputs;
        std::vector<int> counts;
    };
    const SCase cases[] = {{11, {11}}, {44, {22, 22}}, {100, {33, 33, 34}}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.inputs);
        MakeDialog(c.inputs, 0, false);
        // This has to stop the test on a mismatch, because the loop below indexes the expected
        // counts by the dialog's own page count.
        ASSERT_EQ(dialog->GetInputPageCount(), int(c.counts.size()));
        // Runs along as the sum of the counts so far, so the pages must join without gap or
        // overlap: 100 parameters start at rows 0, 33 and 66.
        int first = 0;
        for (int i = 0; i < dialog->GetInputPageCount(); ++i)
        {
            EXPECT_EQ(dialog->GetInputPage(i)->GetFirstRow(), first);
            EXPECT_EQ(dialog->GetInputPage(i)->GetRowCount(), c.counts[std::size_t(i)]);
            EXPECT_FALSE(dialog->GetInputPage(i)->IsOutput());
            first += c.counts[std::size_t(i)];
        }
    }

    // Eleven inputs and 620 outputs: the input settings stay reachable.
    MakeDialog(11, 620, false);
    CreateDialog();
    const auto& titles = dialog->GetTabTitles();
    // The 11 inputs alone would scale to 1 * 8 / 21, which rounds to no page. The one page they
    // keep carries the plain title, without a number.
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Control Input"), 1);
    EXPECT_EQ(dialog->GetOutputPageCount(), 7);
    EXPECT_TRUE(dialog->GetOutputPage(0)->IsOutput());
}

// 100 inputs make three pages; the first is titled "Control Input" and only the later ones are
// numbered. At scale 1.5 the width grows in full, 750 to 1125, but the height only from 600 to
// 750. Without an output page the client area is narrower, 730 instead of 750.
TEST_F(PluginSettingsDialog, TabsAndClientSizeAtTwoTextScales)
{
    struct SCase
    {
        double scale;
        int outputs;
        std::vector<std::string> titles;
        Core::C2DSize client;
    };
    const SCase cases[] = {
        {1.0, 11, {"General", "Control Input", "In (2/3)", "In (3/3)", "Control Output"}, {750, 600}},
        {1.0, 0, {"General", "Control Input", "In (2/3)", "In (3/3)"}, {730, 600}},
        {1.5, 11, {"General", "Control Input", "In (2/3)", "In (3/3)", "Control Output"}, {1125, 750}},
        {1.5, 0, {"General", "Control Input", "In (2/3)", "In (3/3)"}, {1095, 750}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.scale) + " with " + std::to_string(c.outputs) + " outputs");
        // Set before the dialog is made, so that making and creating it both run at this scale.
        WinUi::SetTextScaleFactor(c.scale);
        MakeDialog(100, c.outputs, true);
        CreateDialog();
        EXPECT_EQ(dialog->GetTabTitles(), c.titles);
        EXPECT_EQ(dialog->GetTabs().GetTabCount(), int(c.titles.size()));
        EXPECT_EQ(dialog->GetClientSize(), c.client);
        // The buttons sit at the bottom right, below the tab control.
        const Core::C2DPoint ok = dialog->GetOkButton().GetPosition();
        const Core::C2DPoint cancel = dialog->GetCancelButton().GetPosition();
        EXPECT_LT(ok.x, cancel.x);
        EXPECT_EQ(ok.y, cancel.y);
        // The right edge of Cancel must lie less than 20 pixels from the client's right edge, at
        // either scale.
        EXPECT_GT(cancel.x + dialog->GetCancelButton().GetSize().width, c.client.width - 20);
        EXPECT_GE(ok.y, dialog->GetTabs().GetPosition().y + dialog->GetTabs().GetSize().height);
        dialog.reset();
    }
}

TEST_F(PluginSettingsDialog, OnlyOkAnswersTrueAndTheOwnerIsDisabledMeanwhile)
{
    struct SCase
    {
        const char* how;
        std::function<void(CPluginSettingsDialog&)> close;
        bool result;
    };
    const SCase cases[] = {
        {"Ok", [](CPluginSettingsDialog& d) { d.GetOkButton().Click(); }, true},
        {"Cancel", [](CPluginSettingsDialog& d) { d.GetCancelButton().Click(); }, false},
        {"Escape",
         [](CPluginSettingsDialog& d)
         {
             // The key calls name no window, so the dialog takes the focus first for Escape to
             // reach it.
             WinUi::SetFocus(d.GetHandle());
             WinUi::Testing::KeyDown(WinUi::VK_ESCAPE);
             WinUi::Testing::KeyUp(WinUi::VK_ESCAPE);
         },
         false},
        {"close box", [](CPluginSettingsDialog& d) { WinUi::Testing::RequestClose(d.GetHandle()); }, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.how);
        MakeDialog(11, 2, false);
        CreateDialog();
        // Stays false if the callback never runs, so the check after the modal loop fails then
        // too.
        bool ownerDisabled = false;
        const bool result = RunModal(
            [&]
            {
                // Must be sampled inside the modal run: once RunModal returns, the owner is
                // expected to be enabled again.
                ownerDisabled = !WinUi::IsWindowEnabled(Owner());
                // An edit made before closing: only the opener decides what to keep.
                inputSettings->GetAt(0).SetNumber(9);
                c.close(*dialog);
            });
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(WinUi::IsWindowEnabled(Owner()));
        // Closing ends the window but not the dialog object, which can still be asked until the
        // reset below.
        EXPECT_FALSE(dialog->IsCreated());
        EXPECT_EQ(dialog->GetTabs().GetTabCount(), 0) << "closing removes the tabs";
        dialog.reset();
    }
}

TEST_F(PluginSettingsDialog, TheRememberedTabComesBackAtTheNextOpening)
{
    Serialization::CMemDataObject state;
    MakeDialog(100, 11, false);
    CreateDialog();
    EXPECT_FALSE(dialog->DeSerialize(state)) << "nothing remembered yet";
    EXPECT_EQ(dialog->GetTabs().GetSelectedTab(), 0);
    RunModal(
        [&]
        {
            dialog->SelectTab(2);
            WinUi::Testing::RequestClose(dialog->GetHandle());
        });
    // Saving comes after the close, when the tab control has already lost its tabs, so the index
    // has to come from what the dialog kept.
    ASSERT_TRUE(dialog->Serialize(state));
    int version = -1;
    int tab = -1;
    EXPECT_TRUE(state.ReadInt("v", version));
    EXPECT_EQ(version, 0);
    EXPECT_TRUE(state.ReadInt("tab", tab));
    EXPECT_EQ(tab, 2);

    MakeDialog(100, 11, false);
    CreateDialog();
    EXPECT_TRUE(dialog->DeSerialize(state));
    EXPECT_EQ(dialog->GetTabs().GetSelectedTab(), 2);
    EXPECT_EQ(dialog->GetTabTitles()[2], "In (2/3)");
    // "General" is tab 0, so tab 2 shows input page 1; page 2 belongs to tab 3, which was not
    // shown.
    EXPECT_TRUE(dialog->GetInputPage(1)->IsCreated()) << "the page of the remembered tab is built";
    EXPECT_FALSE(dialog->GetInputPage(2)->IsCreated()) << "pages are built when first shown";
}

TEST_F(PluginSettingsDialog, WithoutAGeneralTabTabIndicesShiftByOne)
{
    struct SCase
    {
        int requested;
        int selected;
    };
    // A requested index counts as if "General" were there: 2 becomes 1, and both 0 and 1 end at
    // the first tab. The order matters, as one dialog serves all cases: -1 expects the tab
    // selected by the case before it.
    const SCase cases[] = {{0, 0}, {1, 0}, {2, 1}, {-1, 1}};
    MakeDialog(100, 0, false);
    // Comes before CreateDialog, after which the tabs are read.
    dialog->SetShowSkinSettings(false);
    CreateDialog();
    EXPECT_EQ(dialog->GetTabTitles(), (std::vector<std::string>{"Control Input", "In (2/3)", "In (3/3)"}))
        << "a use-global-skin value alone opens no General tab";
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.requested);
        dialog->SelectTab(c.requested);
        EXPECT_EQ(dialog->GetTabs().GetSelectedTab(), c.selected);
    }

    // With the General tab the index is taken as it is.
    MakeDialog(100, 0, false);
    CreateDialog();
    dialog->SelectTab(1);
    EXPECT_EQ(dialog->GetTabs().GetSelectedTab(), 1);
    EXPECT_EQ(dialog->GetTabTitles()[1], "Control Input");
}

} // namespace

namespace
{

using namespace Orvel;
using namespace Orvel::Tests;

// The pixel of the dialog's back buffer at the centre of a widget.
std::uint32_t PixelAtCentreOf(Audio::Plugin::CPluginSettingsDialog& dialog, GUI::CWidget& widget)
{
    Core::C2DPoint widgetOrigin;
    GUI::GetWidgetScreenPosition(widgetOrigin, widget);
    Core::C2DPoint clientOrigin(0, 0);
    // ReadPixel is given client coordinates, so the client origin is subtracted from the widget's
    // screen position. A widget of 80 x 20 at (300, 200) with the client origin at (100, 50) is
    // read at (240, 160).
    GUI::ClientToScreenOfObject(dialog, clientOrigin);
    const Core::C2DSize size = widget.GetSize();
    std::uint32_t argb = 0;
    // EXPECT rather than ASSERT, since a googletest ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(WinUi::Testing::ReadPixel(dialog.GetHandle(), widgetOrigin.x - clientOrigin.x + size.width / 2,
                                          widgetOrigin.y - clientOrigin.y + size.height / 2, &argb));
    return argb;
}

TEST_F(PluginSettingsDialog, APageIsPaintedTheFirstTimeItsTabIsShown)
{
    MakeDialog(100, 0, false);
    CreateDialog();
    // The dialog is shown and pumped on its first tab before the switch, so the input page has its
    // first paint only after the tab change.
    dialog->SetVisible(true);
    Pump();
    dialog->GetTabs().SetCurrentTab(1);
    Pump();
    auto* page = dialog->GetInputPage(0);
    // Row 0 is dereferenced next, so a page without built rows must end the test here.
    ASSERT_GT(page->GetBuiltRowCount(), 0);
    // The Learn button's face and the page's empty area right of the table.
    const std::uint32_t learn = PixelAtCentreOf(*dialog, *page->GetRow(0).learn);
    Core::C2DPoint pageOrigin;
    GUI::GetWidgetScreenPosition(pageOrigin, *page);
    Core::C2DPoint clientOrigin(0, 0);
    GUI::ClientToScreenOfObject(*dialog, clientOrigin);
    std::uint32_t empty = 0;
    // Samples a point 5 pixels in from the page's left edge and 5 up from its bottom, as the
    // background to compare with.
    ASSERT_TRUE(WinUi::Testing::ReadPixel(dialog->GetHandle(), pageOrigin.x - clientOrigin.x + 5,
                                          pageOrigin.y - clientOrigin.y + page->GetSize().height - 5, &empty));
    EXPECT_NE(learn, empty) << "the rows are drawn, not only the page's background";
}

} // namespace
