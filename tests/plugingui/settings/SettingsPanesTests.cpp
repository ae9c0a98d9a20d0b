// The general and MIDI CC panes of the plug-in settings dialog on the memory backend:
// the rows of each mode, the use-global switches, the refresh rate's range, the skin
// file dialog (driven from a helper thread), the page's columns, the All Parameters
// row, learning, the row range and rebuilding.

#include "SettingsDialogFixture.h"

#include "datamodel/proxies/MTSharedMetadata.h"
#include "gui/controls/text/GUIParamTextWidget.h"
#include "gui/controls/params/ParamTextControl.h"
#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/ParamDropDownList.h"
#include "datamodel/processing/MIDIEvent.h"
#include "tests/common/WaitFor.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <unistd.h>

namespace
{

using namespace Orvel;
using namespace Orvel::Tests;
using Audio::Plugin::CGeneralSettingsPane;
using Audio::Plugin::CMIDICCSettingsPane;
using Audio::Plugin::IMIDICCSetting;
namespace T = Orvel::WinUi::Testing;
namespace fs = std::filesystem;

// The text of item `index` of a native list.
std::string ListItem(GUI::IWidget& list, int index)
{
    // The buffer starts as zeros, so a message that writes nothing gives an empty string.
    char text[64] = {};
    WinUi::SendMessageA(list.GetNativeHandle(), WinUi::CB_GETLBTEXT, WinUi::WPARAM(index),
                        reinterpret_cast<WinUi::LPARAM>(text));
    return text;
}

// Reads the text back from the native list at the index the widget reports, so a test compares
// what the user sees and not the stored enum value.
std::string SelectedItem(DataModel::GUIWidgets::CGUISysParamDropDownList& list)
{
    return ListItem(list, list.GetSelectedIndex());
}

// Asks the native window for its text and not the bound value, so a test can tell a stored number
// from its display, such as 33.3 stored and "33" shown. Text beyond 255 characters is cut, because
// the buffer also holds the terminator.
std::string NativeText(GUI::IWidget& widget)
{
    char text[256] = {};
    WinUi::GetWindowTextA(widget.GetNativeHandle(), text, sizeof text);
    return text;
}

// A user's click on a native check box or button.
void Click(GUI::IWidget& widget)
{
    WinUi::SendMessageA(widget.GetNativeHandle(), WinUi::BM_CLICK, 0, 0);
}

// Builds a three-byte control change message. `channel` counts from 1 to 16 while the status byte
// counts from 0: ControlChange(3, 21) gives 0xB2, 21, 64. A channel of 0 would give 0xAF, which is
// no longer a control change. The value byte is fixed, since the learn test checks just the
// channel and the number.
Audio::MIDI::CMIDIEvent ControlChange(int channel, int number)
{
    Audio::MIDI::CMIDIEvent event;
    event.SetSize(3);
    event.GetData()[0] = static_cast<unsigned char>(0xB0 + channel - 1);
    event.GetData()[1] = static_cast<unsigned char>(number);
    event.GetData()[2] = 64;
    return event;
}

class SettingsPanes : public SettingsDialogFixture
{
protected:
    void TearDown() override
    {
        // Runs after every test, also one that an ASSERT ended early, so a test that attached the
        // driver need not detach it on each way out.
        T::AttachTestDriver(false);
        SettingsDialogFixture::TearDown();
    }
};

// General pane ---------------------------------------------------------------------

TEST_F(SettingsPanes, GeneralPaneRowsOfEachMode)
{
    // Preset mode: "Use global skin", a gap, the label, then box and button on a row.
    CGeneralSettingsPane preset(skinFile, &useGlobalSkin, nullptr);
    ShowPane(preset);
    // The pointers given to the constructor choose the rows: a null refresh rate leaves its box
    // out, and the flag pointer brings in the check box. This one is an ASSERT because the
    // position checks below dereference the box.
    ASSERT_NE(preset.GetUseGlobalSkinBox(), nullptr);
    EXPECT_EQ(preset.GetRefreshBox(), nullptr);
    EXPECT_TRUE(preset.GetSkinFileBox().IsCreated());
    EXPECT_TRUE(preset.GetBrowseButton().IsCreated());
    EXPECT_EQ(preset.GetBrowseButton().GetCaption(), "Browse...");
    EXPECT_STREQ(preset.GetSkinFileLabel().GetText().GetValue(), "Skin file path:");
    EXPECT_STREQ(preset.GetUseGlobalSkinLabel().GetText().GetValue(), "Use global skin");
    const Core::C2DPoint check = preset.GetUseGlobalSkinBox()->GetPosition();
    const Core::C2DPoint checkLabel = preset.GetUseGlobalSkinLabel().GetPosition();
    const Core::C2DPoint label = preset.GetSkinFileLabel().GetPosition();
    const Core::C2DPoint box = preset.GetSkinFileBox().GetPosition();
    const Core::C2DPoint browse = preset.GetBrowseButton().GetPosition();
    EXPECT_EQ(check.x, 15);
    EXPECT_GT(checkLabel.x, check.x);
    EXPECT_EQ(label.x, 15);
    // The empty column adds a second spacing of 4 above the label.
    const int checkBottom = std::max(check.y + preset.GetUseGlobalSkinBox()->GetSize().height,
                                     checkLabel.y + preset.GetUseGlobalSkinLabel().GetSize().height);
    // The check box and its label can differ in height, so the gap is measured from the lower of
    // their two bottom edges. Two spacings of 4 make the least distance of 8.
    EXPECT_GE(label.y - checkBottom, 8);
    EXPECT_GT(box.y, label.y);
    EXPECT_EQ(preset.GetSkinFileBox().GetSize().width, 500);
    // The button starts 10 to the right of the file box, whose width is 500.
    EXPECT_EQ(browse.x, box.x + 500 + 10);

    // Global mode without the skin section: only the refresh row.
    CGeneralSettingsPane global(skinFile, nullptr, &refreshRate);
    // Has to come before ShowPane, which builds the controls. The skin file box and button are
    // returned by reference even when they are left out, so their absence shows in IsCreated,
    // while the optional boxes are null pointers.
    global.SetShowSkinSettings(false);
    ShowPane(global);
    EXPECT_EQ(global.GetUseGlobalSkinBox(), nullptr);
    EXPECT_FALSE(global.GetSkinFileBox().IsCreated());
    EXPECT_FALSE(global.GetBrowseButton().IsCreated());
    ASSERT_NE(global.GetRefreshBox(), nullptr);
    EXPECT_STREQ(global.GetRefreshLabel().GetText().GetValue(), "Output data refresh rate:");
    EXPECT_STREQ(global.GetUnitLabel().GetText().GetValue(), "Hz");
    EXPECT_EQ(global.GetRefreshBox()->GetSize().width, 35);
    EXPECT_GT(global.GetRefreshBox()->GetPosition().x, global.GetRefreshLabel().GetPosition().x);
    EXPECT_GT(global.GetUnitLabel().GetPosition().x, global.GetRefreshBox()->GetPosition().x);
}

TEST_F(SettingsPanes, UseGlobalSkinDisablesTheSkinFileControls)
{
    // Collects the three enabled flags in the order label, file box, button, so that one
    // comparison with `all` or `none` covers them together.
    auto skinControlsEnabled = [](CGeneralSettingsPane& pane)
    {
        return std::vector<bool>{pane.GetSkinFileLabel().IsEnabled(), pane.GetSkinFileBox().IsEnabled(),
                                 pane.GetBrowseButton().IsEnabled()};
    };
    const std::vector<bool> all(3, true);
    const std::vector<bool> none(3, false);

    CGeneralSettingsPane pane(skinFile, &useGlobalSkin, nullptr);
    ShowPane(pane);
    EXPECT_EQ(skinControlsEnabled(pane), all);
    // The click goes in at the native box, so this covers the whole path: the box writes the bound
    // flag, and the change of the flag switches the three controls. The second click shows that
    // the way back works too.
    Click(*pane.GetUseGlobalSkinBox());
    EXPECT_TRUE(useGlobalSkin.GetValue());
    EXPECT_EQ(skinControlsEnabled(pane), none);
    Click(*pane.GetUseGlobalSkinBox());
    EXPECT_FALSE(useGlobalSkin.GetValue());
    EXPECT_EQ(skinControlsEnabled(pane), all);

    // A dialog opened with the flag set starts with them disabled.
    useGlobalSkin.SetValue(true);
    // No click follows here, so the disabled state has to come from building the pane with the
    // flag already set.
    CGeneralSettingsPane opened(skinFile, &useGlobalSkin, nullptr);
    ShowPane(opened);
    EXPECT_TRUE(opened.GetUseGlobalSkinBox()->IsChecked());
    EXPECT_EQ(skinControlsEnabled(opened), none);
}

TEST_F(SettingsPanes, RefreshRateIsLimitedAndShownWithoutDecimals)
{
    struct SCase
    {
        const char* typed;
        double stored;
        const char* shown;
    };
    // The typed rate is held to the range from 1 to 500: "1000" becomes 500 and "0" becomes 1. The
    // display drops decimals but the stored value keeps them, so "33.3" is stored whole and shown
    // as "33". The order matters: "abc" is not a number and must leave the value of the case
    // before it, 33.3.
    const SCase cases[] = {{"1000", 500.0, "500"}, {"0", 1.0, "1"}, {"33.3", 33.3, "33"}, {"abc", 33.3, "33"}};
    CGeneralSettingsPane pane(skinFile, nullptr, &refreshRate);
    ShowPane(pane);
    auto& box = *pane.GetRefreshBox();
    EXPECT_EQ(NativeText(box), "50");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Enters the text through the box's text control, so it is parsed and limited like typed
        // input instead of being set on the value directly.
        box.GetParamTextControl().SetValue(c.typed);
        Pump();
        EXPECT_DOUBLE_EQ(refreshRate.GetValue(), c.stored);
        box.Invalidate();
        EXPECT_EQ(NativeText(box), c.shown);
    }
}

TEST_F(SettingsPanes, BrowseFiltersSkinFilesAndStartsOnlyFromAnExistingFile)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("orvel-settings-browse-" + std::to_string(::getpid()));
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "mine.xml") << "<SKIN/>";
    std::ofstream(folder / "other.xml") << "<SKIN/>";
    T::AttachTestDriver(true);
    CGeneralSettingsPane pane(skinFile, nullptr, nullptr);
    ShowPane(pane);

    struct SCase
    {
        std::string text;
        std::string initialName; // the name box as the dialog opens
        bool choose;
        std::string after;
    };
    const std::string mine = (folder / "mine.xml").string();
    const std::string other = (folder / "other.xml").string();
    // An existing file fills the name box with its file name. A folder or a missing file leaves
    // the name box empty. In the first three cases the dialog is cancelled, and the old path must
    // stay, even one that does not exist. The last case starts from a missing file and picks
    // other.xml, whose full path must then replace the old one.
    const SCase cases[] = {
        {mine, "mine.xml", false, mine},
        {(folder / "sub").string(), "", false, (folder / "sub").string()},
        {(folder / "missing.xml").string(), "", false, (folder / "missing.xml").string()},
        {(folder / "missing.xml").string(), "", true, other},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        skinFile.SetValue(c.text.c_str());
        // "?" is no expected name. If the helper finds no dialog or no edit field, the name check
        // fails instead of matching the empty name that three of the cases expect.
        std::string name = "?";
        std::string filter;
        // OnBrowse returns once its dialog has closed, so another thread has to press the keys.
        // The async policy is needed: a deferred task would not start until driver.get(), which
        // comes after OnBrowse. Capturing locals by reference works because get() ends the task
        // within the same pass of the loop.
        auto driver = std::async(std::launch::async,
                                 [&]
                                 {
                                     WinUi::HWND box = nullptr;
                                     // The dialog appears some time after this thread starts, so
                                     // its title is polled every millisecond until it is found or
                                     // the deadline passes.
                                     for (const Orvel::Tests::CDeadline limit; (box == nullptr) && !limit.Passed();)
                                     {
                                         box = T::FindWindowByTitle("Open");
                                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                     }
                                     // Without a window there is nothing to read or to press;
                                     // `name` and `filter` keep their starting values and the
                                     // checks after the join fail.
                                     if (box == nullptr)
                                         return;
                                     // Waits until the dialog has settled, so that its fields are
                                     // filled before they are read.
                                     T::WaitUntilIdle(box, 2000);
                                     // Walks the direct children of the dialog: the first child,
                                     // then each next sibling until null. Fields are recognised by
                                     // window class, and if a class occurs more than once the last
                                     // one counts.
                                     for (WinUi::HWND child = WinUi::GetWindow(box, WinUi::GW_CHILD);
                                          child != nullptr; child = WinUi::GetWindow(child, WinUi::GW_HWNDNEXT))
                                     {
                                         char cls[32] = {};
                                         char text[256] = {};
                                         WinUi::GetClassNameA(child, cls, sizeof cls);
                                         WinUi::GetWindowTextA(child, text, sizeof text);
                                         if (std::string(cls) == "Edit")
                                             name = text;
                                         if (std::string(cls) == "ComboBox")
                                         {
                                             // Replaces the window text in the buffer with the
                                             // list's first item, which is the filter to check.
                                             WinUi::SendMessageA(child, WinUi::CB_GETLBTEXT, 0,
                                                                 reinterpret_cast<WinUi::LPARAM>(text));
                                             filter = text;
                                         }
                                     }
                                     if (c.choose)
                                         T::TypeText(other.c_str());
                                     // The typed path has to be taken in before the closing key
                                     // arrives.
                                     T::WaitUntilIdle(box, 2000);
                                     const int key = c.choose ? 0x0D : WinUi::VK_ESCAPE;
                                     T::KeyDown(key);
                                     T::KeyUp(key);
                                 });
        pane.OnBrowse();
        // Joins the helper, so `name` and `filter` can be read here without a race. An exception
        // thrown in the helper would come out at this line.
        driver.get();
        EXPECT_EQ(filter, "Skin Files (*.xml)");
        EXPECT_EQ(name, c.initialName);
        EXPECT_STREQ(skinFile.GetValue(), c.after.c_str());
        EXPECT_EQ(pane.GetSkinFileBox().GetNativeText(), c.after);
    }
    std::error_code error;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    fs::remove_all(folder, error);
}

// MIDI CC pane ----------------------------------------------------------------------

TEST_F(SettingsPanes, InputAndOutputPagesDifferInTheirColumns)
{
    struct SCase
    {
        bool output;
        std::vector<std::string> headers;
        std::vector<std::string> curves; // items 0, 6, 12
        int channelMin;
    };
    const std::vector<std::string> common1 = {"Parameter Name", "", "", ""};
    // Header texts come in pairs, two lines for each column, with empty strings where a column has
    // no text. The input page has 24 texts, or 12 columns; the output page has 26 because of the
    // additional automation column. The curve names run in opposite order on the two pages, and
    // the lowest channel is 0 on input and 1 on output.
    const SCase cases[] = {
        {false,
         {"Parameter Name", "", "", "", "Enable", "MIDI", "MIDI Control", "Type", "Channel", "(0-16)", "MIDI",
          "Ctrl #", "", "", "", "", "", "", "Control", "Response", "Control", "Min", "Control", "Max"},
         {"Fast 5", "Linear", "Slow 5"},
         0},
        {true,
         {"Parameter Name", "", "", "", "Enable", "Autom.", "Enable", "MIDI", "MIDI Control", "Type", "Channel",
          "(1-16)", "MIDI", "Ctrl #", "", "", "", "", "", "", "Control", "Response", "Control", "Min", "Control",
          "Max"},
         {"Slow 5", "Linear", "Fast 5"},
         1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.output ? "output" : "input");
        // Declared before the pane, which works on these very settings, so that they are destroyed
        // after it.
        CTestParameters params(3);
        CTestSettings settings(3);
        // Set before the pane is built, so row 1 must start with this curve. The same stored value
        // reads "Fast 5" on an input page and "Slow 5" on an output page.
        settings.GetAt(1).SetCurve(DataModel::Objects::kCurveLog3);
        settings.GetAt(2).SetChannel(0);
        CMIDICCSettingsPane pane(source, params, settings, nullptr, 0, -1);
        // The direction decides which columns and lists are built, so it is set before ShowPane.
        // The send-MIDI value is passed on both pages to show that an output page leaves its box
        // out even when it has a value.
        pane.SetOutput(c.output);
        pane.SetSendMIDIOnChange(&sendMIDI);
        ShowPane(pane);
        EXPECT_EQ(pane.GetHeaderTexts(), c.headers);
        ASSERT_EQ(pane.GetBuiltRowCount(), 3);
        auto& row = pane.GetRow(0);
        EXPECT_EQ(row.automation != nullptr, c.output);
        EXPECT_EQ(pane.GetAllParametersRow().automation != nullptr, c.output);
        // With 13 curves, item 6 is the middle one, "Linear", with six curves on either side.
        ASSERT_EQ(row.curve->GetItemCount(), 13);
        EXPECT_EQ((std::vector<std::string>{ListItem(*row.curve, 0), ListItem(*row.curve, 6),
                                            ListItem(*row.curve, 12)}),
                  c.curves);
        EXPECT_EQ(SelectedItem(*row.curve), "Linear");
        EXPECT_EQ(SelectedItem(*pane.GetRow(1).curve), c.output ? "Slow 5" : "Fast 5");
        EXPECT_EQ(SelectedItem(*row.type), "CC");
        EXPECT_EQ(row.type->GetItemCount(), 9);
        EXPECT_EQ(ListItem(*row.type, 8), "Channel Pressure");
        // The All Parameters channel starts at the page's lowest channel; an input
        // row keeps channel 0, an output row shows its lowest.
        EXPECT_EQ(NativeText(*pane.GetAllParametersRow().channel), std::to_string(c.channelMin));
        // Typing "0" is accepted on an input page and raised to 1 on an output page.
        pane.GetRow(2).channel->GetParamTextControl().SetValue("0");
        EXPECT_EQ(settings.GetAt(2).GetChannel(), c.channelMin);
        // Only input pages offer sending MIDI, and a separator goes with it.
        EXPECT_EQ(pane.GetSendMIDIBox() != nullptr, !c.output);
        EXPECT_EQ(pane.GetSeparator() != nullptr, !c.output);
        if (c.output)
        {
            // One click in the All Parameters row has to reach the automation switch of all three
            // settings.
            Click(*pane.GetAllParametersRow().automation);
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(settings.GetAt(i).IsAutomationEnabled()) << i;
        }
        else
        {
            Click(*pane.GetSendMIDIBox());
            EXPECT_TRUE(sendMIDI.GetValue());
            // The value belongs to the fixture and outlives this pass of the loop, so it is put
            // back for the next one.
            sendMIDI.SetValue(false);
        }
    }
}

TEST_F(SettingsPanes, AllParametersWritesItsColumnIntoThisPageOnly)
{
    CTestParameters params(6);
    CTestSettings settings(6);
    // Two pages share the same six settings: this one shows rows 0 to 2, and the next starts at 3
    // and, with a count of -1, runs to the end.
    CMIDICCSettingsPane first(source, params, settings, nullptr, 0, 3);
    CMIDICCSettingsPane second(source, params, settings, nullptr, 3, -1);
    ShowPane(first);
    ShowPane(second);
    const auto& all = first.GetAllParametersRow();
    EXPECT_FALSE(all.midi->IsChecked());
    EXPECT_EQ(SelectedItem(*all.type), "CC");
    EXPECT_EQ(SelectedItem(*all.curve), "Linear");

    // A list position is normalized to the range 0 to 1. With nine types, item n sits at n / 8, so
    // 2 / 8 = 0.25 selects the third item.
    all.type->GetParamControl().SetPosition(2.0 / 8.0); // "NRPN"
    Click(*all.midi);
    all.channel->GetParamTextControl().SetValue("7");
    // Position 0.0 selects the first curve, which is stored as kCurveLog3.
    all.curve->GetParamControl().SetPosition(0.0);
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        // Settings 3 to 5 belong to the second page and must keep their starting values.
        const bool here = i < 3;
        EXPECT_EQ(settings.GetAt(i).GetType(), here ? IMIDICCSetting::kNRPN : IMIDICCSetting::kCC);
        EXPECT_EQ(settings.GetAt(i).IsMIDIEnabled(), here);
        EXPECT_EQ(settings.GetAt(i).GetChannel(), here ? 7 : 0);
        EXPECT_EQ(settings.GetAt(i).GetCurve(), here ? DataModel::Objects::kCurveLog3 : DataModel::Objects::kCurveLinear);
    }
    // The rows of the first page follow the written values without a rebuild, while the second
    // page still shows the old type.
    EXPECT_EQ(SelectedItem(*first.GetRow(2).type), "NRPN");
    EXPECT_TRUE(first.GetRow(2).midi->IsChecked());
    EXPECT_EQ(SelectedItem(*second.GetRow(0).type), "CC");
}

TEST_F(SettingsPanes, UseGlobalSettingDisablesEverythingButItself)
{
    // Set before the pane is built, so the rows have to start disabled without a click.
    useGlobalInput.SetValue(true);
    CTestParameters params(2);
    CTestSettings settings(2);
    CMIDICCSettingsPane pane(source, params, settings, &useGlobalInput, 0, -1);
    pane.SetSendMIDIOnChange(&sendMIDI);
    ShowPane(pane);
    ASSERT_NE(pane.GetUseGlobalSettingBox(), nullptr);
    ASSERT_NE(pane.GetSeparator(), nullptr);

    // Lists a name and an enabled flag for each control and label, leaving out what is not under
    // test here: the switch itself, its label and the separator. A light widget that is not a text
    // is listed as "widget".
    auto enabledStates = [&]
    {
        std::vector<std::pair<std::string, bool>> states;
        for (const auto& widget : pane.GetNativeControls())
            if (widget.get() != static_cast<GUI::CWidget*>(pane.GetUseGlobalSettingBox()))
                states.emplace_back("control", widget->IsEnabled());
        for (GUI::ILightWidget* widget : pane.GetLightWidgets())
        {
            auto* text = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(widget);
            const std::string name = text != nullptr ? text->GetText().GetValue() : "widget";
            if (name != "Use global setting" && widget != pane.GetSeparator())
                states.emplace_back(name, widget->IsEnabled());
        }
        return states;
    };
    // Builds the expected list from the present one by overwriting the flags, so a comparison can
    // fail just on a flag. An empty list would pass it, which is why the count is checked first:
    // 15 + 1 + 4 + 2 * 9 + 2 = 40.
    auto allStates = [&](bool enabled)
    {
        auto states = enabledStates();
        for (auto& state : states)
            state.second = enabled;
        return states;
    };
    // 15 header labels, the All Parameters label and 4 controls, 2 rows of 9, and the
    // send-MIDI option's box and label.
    EXPECT_EQ(enabledStates().size(), 40u);
    EXPECT_EQ(enabledStates(), allStates(false));
    EXPECT_TRUE(pane.GetUseGlobalSettingBox()->IsEnabled());
    EXPECT_FALSE(pane.GetRow(1).min->IsEnabled());
    EXPECT_FLOAT_EQ(float(pane.GetRow(1).min->GetOpacity()), 0.5f) << "dimmed while disabled";

    // The switch must have stayed enabled for this click to work; it is the user's way back to the
    // page's own settings.
    Click(*pane.GetUseGlobalSettingBox());
    EXPECT_FALSE(useGlobalInput.GetValue());
    EXPECT_EQ(enabledStates(), allStates(true));
    EXPECT_FLOAT_EQ(float(pane.GetRow(1).min->GetOpacity()), 1.0f);
}

TEST_F(SettingsPanes, TheRowRangeIsClampedToTheParametersAndSettings)
{
    struct SCase
    {
        int first, count;
        int settings;
        int builtFirst, built;
    };
    // There are 50 parameters. A first row of 40 leaves 10 rows, and 60 is pulled back to 50,
    // which leaves none. A first row of -3 becomes 0 and still gives the full 5 rows asked for.
    // From 45, a request for 20 is cut to 5. With 30 settings the smaller count wins, so 30 rows
    // are built.
    const SCase cases[] = {
        {40, -1, 50, 40, 10}, {60, -1, 50, 50, 0}, {-3, 5, 50, 0, 5}, {45, 20, 50, 45, 5}, {0, -1, 30, 0, 30},
    };
    CTestParameters params(50);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.count));
        CTestSettings settings(c.settings);
        CMIDICCSettingsPane pane(source, params, settings, nullptr, c.first, c.count);
        ShowPane(pane);
        EXPECT_EQ(pane.GetFirstRow(), c.builtFirst);
        ASSERT_EQ(pane.GetBuiltRowCount(), c.built);
        EXPECT_EQ(pane.GetHeaderTexts().size(), 24u) << "header and All Parameters row always";
        EXPECT_NE(pane.GetAllParametersRow().type, nullptr);
        // A page without rows has no row 0 to look at.
        if (c.built > 0)
        {
            auto* name = dynamic_cast<DataModel::GUIWidgets::CGUIParamTextWidget*>(pane.GetRow(0).name);
            ASSERT_NE(name, nullptr);
            // The name proves that the first row is tied to the right parameter: a first row of 40
            // has to show "P40".
            EXPECT_STREQ(name->GetViewer().GetValue(), ("P" + std::to_string(c.builtFirst)).c_str());
        }
    }
}

TEST_F(SettingsPanes, RowFieldsGoThroughTheSettingsRules)
{
    CTestParameters params(2);
    DataModel::Objects::CMTSharedMetadata* metadata = new DataModel::Objects::CMTSharedMetadata();
    params.Param(1).GetWritableInfo().AttachUserData(metadata, true);
    // The default of 2.5 differs from both ends of the range 0 to 10, so a reset that picked it up
    // by mistake would show in the checks below.
    metadata->AddParam("default_value", DataModel::Objects::CParamInfo(2, 0.0, 10.0, 2.5, "Default"));
    CTestSettings settings(2);
    // The limits lie inside the parameter's range, so the resets below have something to change: 4
    // to 0 and 6 to 10.
    settings.GetAt(1).SetMin(4.0);
    settings.GetAt(1).SetMax(6.0);
    CMIDICCSettingsPane pane(source, params, settings, nullptr, 0, -1);
    ShowPane(pane);
    const auto& row = pane.GetRow(1);

    // The setting clamps the number of a "CC" row; the field shows what it kept.
    row.number->GetParamTextControl().SetValue("200");
    EXPECT_EQ(settings.GetAt(1).GetNumber(), 127);
    EXPECT_EQ(NativeText(*row.number), "127");
    // The limit depends on the type, so the type has to change first. As "NRPN" the row takes
    // numbers up to 16383, and 20000 is cut to that; as "CC" it would stop at 127 again.
    row.type->GetParamControl().SetPosition(2.0 / 8.0);
    row.number->GetParamTextControl().SetValue("20000");
    EXPECT_EQ(settings.GetAt(1).GetNumber(), 16383);

    // Min and max are shown in the parameter's units and format; a reset gives the parameter's
    // own minimum and maximum, not its "default_value".
    EXPECT_STREQ(row.min->GetViewer().GetValue(), "4.00 dB");
    row.min->GetParamControl().ResetToDefault();
    EXPECT_DOUBLE_EQ(settings.GetAt(1).GetMin(), 0.0);
    row.max->GetParamControl().ResetToDefault();
    EXPECT_DOUBLE_EQ(settings.GetAt(1).GetMax(), 10.0);
    EXPECT_STREQ(row.max->GetViewer().GetValue(), "10.00 dB");
}

TEST_F(SettingsPanes, LearnFillsTheRowWhileDownAndKeepsTheMIDISwitch)
{
    CTestParameters params(2);
    CTestSettings settings(2);
    CMIDICCSettingsPane pane(source, params, settings, nullptr, 0, -1);
    ShowPane(pane);
    const auto& row = pane.GetRow(0);
    EXPECT_EQ(row.learn->GetText(), "Learn");
    // The learn button is a check box drawn as a button, so one click holds it down and a second
    // one releases it.
    EXPECT_TRUE(row.learn->IsPushLike());

    Click(*row.learn);
    EXPECT_TRUE(row.learn->IsChecked());
    // The message goes in at the shared source, which passes it to the row that is learning.
    // Channel and number must arrive both in the setting and in the fields shown.
    source.SetMessage(ControlChange(3, 21), true);
    EXPECT_EQ(settings.GetAt(0).GetChannel(), 3);
    EXPECT_EQ(settings.GetAt(0).GetNumber(), 21);
    EXPECT_EQ(NativeText(*row.channel), "3");
    EXPECT_EQ(NativeText(*row.number), "21");
    source.SetMessage(ControlChange(5, 22), true);
    EXPECT_EQ(NativeText(*row.number), "22") << "learning goes on while the button is down";
    // Learning fills in the channel and number but must not switch MIDI on for the row; that stays
    // the user's choice.
    EXPECT_FALSE(settings.GetAt(0).IsMIDIEnabled());
    EXPECT_FALSE(row.midi->IsChecked());
    EXPECT_EQ(settings.GetAt(1).GetNumber(), 0) << "the other row did not learn";

    Click(*row.learn);
    EXPECT_FALSE(row.learn->IsChecked());
    // With the button up again, the message must be ignored: the number stays at 22 from the last
    // message learned.
    source.SetMessage(ControlChange(6, 30), true);
    EXPECT_EQ(settings.GetAt(0).GetNumber(), 22);
}

TEST_F(SettingsPanes, ARebuildShowsTheSettingsCurrentValues)
{
    CTestParameters params(3);
    CTestSettings settings(3);
    CMIDICCSettingsPane pane(source, params, settings, nullptr, 0, -1);
    ShowPane(pane);
    // Taken as a copy, since the native controls are destroyed before the comparison.
    const std::vector<std::string> headers = pane.GetHeaderTexts();
    // Removes the rows and native controls but leaves the pane object usable, so that it can be
    // created again below.
    pane.DestroyNative();
    EXPECT_EQ(pane.GetBuiltRowCount(), 0);
    EXPECT_TRUE(pane.GetNativeControls().empty());

    // These changes are made while the pane has no controls that could follow them, so the new
    // rows must read the settings when they are built.
    settings.GetAt(2).SetType(IMIDICCSetting::kPitchBend);
    settings.GetAt(2).SetMIDIEnabled(true);
    settings.GetAt(2).SetChannel(9);
    // Builds the same pane object again, in the content of the fixture's last host window.
    ASSERT_TRUE(pane.Create(*GUI::GetOrMakeWindowContent(*hosts.back())));
    EXPECT_EQ(pane.GetHeaderTexts(), headers);
    ASSERT_EQ(pane.GetBuiltRowCount(), 3);
    EXPECT_EQ(SelectedItem(*pane.GetRow(2).type), "Pitch Bend");
    EXPECT_TRUE(pane.GetRow(2).midi->IsChecked());
    EXPECT_EQ(NativeText(*pane.GetRow(2).channel), "9");
}

} // namespace
