// The element handler's stacks: what pass 1 collects, snapshots, the
// insertion records of PopWidgetLevel, the table row's end, and ends that
// pop only what their own begin pushed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "gui/layout/GroupLayoutCell.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModelExposure.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Handler = CSkinUIElementsHandler;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;

// Drives the element handler mostly without a skin: the tests push and pop its stacks by hand and
// read the current values or the depths back. Pre-parsing is checked through the identifiers that
// the model factory regards as required afterwards. Entries on the widget stack and the insertion
// records move together, and closing a level updates the record of the level around it. Two tests
// load or parse real skins, one to collect references and one to see that a failed element leaves
// the surrounding levels in place.
class CHandlerTest : public ::testing::Test
{
protected:
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
    // Refers into loader and must therefore be declared after it.
    Handler& handler = loader.GetHandler();

    bool IsReferenced(const std::string& id) { return handler.GetModelFactory().IsRequired(id.c_str()); }
};

TEST_F(CHandlerTest, PassOneCollectorsReferenceWhatTheElementsName)
{
    struct SCase
    {
        const char* element;
        std::vector<const char*> referenced;
        std::vector<const char*> notReferenced;
    };
    // The rows also fix how a value is read. string_id is one identifier even with a ';' in it,
    // while the attributes ending in _ids are split. "alive" and the dropped_file identifiers are
    // required only together with drop_target_ids, and a persistent viewpoint needs an id to build
    // its six names from. ROW does not collect drag sources at all.
    const SCase cases[] = {
        {"<TEXT string_id='s1;s2'/>", {"s1;s2"}, {"s1"}},
        {"<IMAGE drag_source_ids='a;b'/>", {"a", "b"}, {"alive"}},
        {"<IMAGE drop_target_ids='t1;t2' dropped_file_name_string_ids='f1;f2' dropped_file_path_string_ids='p'/>",
         {"t1", "t2", "alive", "f1", "f2", "p"},
         {}},
        {"<IMAGE dropped_file_name_string_ids='nf'/>", {}, {"nf", "alive"}},
        {"<VIEW_3D id='v' persistent_viewpoint='true'/>",
         {"v.transform.tx", "v.transform.ty", "v.transform.tz", "v.transform.rx", "v.transform.ry",
          "v.transform.rz"},
         {}},
        {"<VIEW_3D id='v' persistent_viewpoint='false'/>", {}, {"v.transform.tx"}},
        {"<VIEW_3D persistent_viewpoint='1'/>", {}, {".transform.tx"}},
        {"<MENU_ITEM action_id='act' checked_param_id='chk' drop_target_ids='d'/>", {"act", "chk", "d", "alive"}, {}},
        {"<FILE_SELECT_MENU file_path_string_id='fp' file_name_string_id='fn' drag_source_ids='z'/>",
         {"fp", "fn"},
         {"z"}},
        {"<CANVAS requires='r1;r2'/>", {"r1", "r2"}, {}},
        {"<XY_ZOOM_SELECT_PAD x_zoom_param_id='xz' y_offset_param_id='yo'/>", {"xz", "yo"}, {}},
        {"<IMAGE_PARAM_MENU_BUTTON param_id='pm' display_param_info_id='di'/>", {"pm", "di"}, {}},
        {"<ROW drag_source_ids='row'/>", {}, {"row"}},
        {"<OVML_WINDOW id='w' drop_target_ids='wd'/>", {"wd", "alive"}, {}},
    };
    for (const SCase& row : cases)
    {
        // A fresh loader per row, because required identifiers stay in the model factory and would
        // make later rows pass or fail wrongly.
        CoreUtilities::CMemMessageLog caseLog;
        Skin::CSkinParser caseParser(&caseLog);
        CTestSkinHost caseHost(&caseLog);
        CSkinUIFactory caseLoader(&caseLog, caseParser, caseHost, nullptr, nullptr);
        const std::string skin = std::string("<SKIN>") + row.element + "</SKIN>";
        // Runs the first pass only; nothing is built, so what is required afterwards comes from
        // the collectors.
        ASSERT_TRUE(caseLoader.PreParseText(skin.c_str())) << row.element;
        const CSkinModelFactory& factory = caseLoader.GetHandler().GetModelFactory();
        for (const char* id : row.referenced)
            EXPECT_TRUE(factory.IsRequired(id)) << row.element << ": " << id;
        for (const char* id : row.notReferenced)
            EXPECT_FALSE(factory.IsRequired(id)) << row.element << ": " << id;
    }
}

TEST(SkinUIElementsHandler, WindowContentAttributes)
{
    Core::CNamedAttributes window;
    // These five act on the window itself and must not be applied a second time to its content.
    for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
        window.SetValue(name, "1");
    window.SetValue("id", "w");
    window.SetValue("mouse_sensitive", "false");
    window.SetValue("src", "x.ovml");
    const Core::CNamedAttributes content = Handler::MakeWindowContentAttributes(window);
    // The suffix keeps the content's identifier distinct from the window's own.
    EXPECT_STREQ(content.GetValue("id"), "w.content");
    // Overwritten, not copied: the content takes the mouse even if the window's attribute says
    // false.
    EXPECT_STREQ(content.GetValue("mouse_sensitive"), "true");
    EXPECT_STREQ(content.GetValue("src"), "x.ovml");
    for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
        EXPECT_EQ(content.GetValue(name), nullptr) << name;

    Core::CNamedAttributes unnamed;
    unnamed.SetValue("id", "");
    // An empty id stays empty instead of turning into ".content", which several unnamed windows
    // would share.
    EXPECT_STREQ(Handler::MakeWindowContentAttributes(unnamed).GetValue("id"), "");
}

TEST_F(CHandlerTest, SnapshotRoundTripsWithoutTheEscapement)
{
    // Without container the cell is a top-level cell, owned by the skin UI.
    auto* cell = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::ELayoutType(0));
    // Starts from an empty state, so everything in the snapshot below comes from the pushes that
    // follow.
    handler.SetRootState(Handler::CHandlerState());
    Core::CNamedAttributes style;
    style.SetValue("text_color", "#102030");
    style.SetValue("font_escapement", "45");
    handler.PushTextStyle(style, false);
    handler.PushLayoutCell(cell, style);
    // Makes sure the angle was really in effect, otherwise the 0 at the end would prove nothing.
    ASSERT_EQ(handler.GetCurrentFontEscapement(), 45.0);

    Handler::CHandlerState snapshot;
    handler.GetCurrentState(snapshot);

    CoreUtilities::CMemMessageLog otherLog;
    Skin::CSkinParser otherParser(&otherLog);
    CTestSkinHost otherHost(&otherLog);
    CSkinUIFactory other(&otherLog, otherParser, otherHost, nullptr, nullptr);
    // A second handler with its own loader takes over the snapshot as the bottom of its stacks,
    // and reading it back must give the same values.
    other.GetHandler().SetRootState(snapshot);
    Handler::CHandlerState again;
    other.GetHandler().GetCurrentState(again);
    // The same pointer, so the snapshot refers to the cell and does not duplicate it.
    EXPECT_EQ(again.layoutCell, cell);
    EXPECT_EQ(again.font.font, snapshot.font.font) << "the font is shared, not copied";
    EXPECT_EQ(again.textColor, (Graphics::CColor{0x10, 0x20, 0x30}));
    EXPECT_EQ(again.insertion, snapshot.insertion);
    EXPECT_EQ(again.widget, snapshot.widget);
    // The escapement is not part of the state, so the second handler begins at 0 although the
    // first one is at 45.
    EXPECT_EQ(other.GetHandler().GetCurrentFontEscapement(), 0.0);
}

// Distinct addresses standing for widgets; PopWidgetLevel only compares them.
struct SFakes
{
    // Index 0 stands for null, which leaves 1 to 7 as usable addresses; a row with a higher index
    // needs a larger array.
    char storage[8] = {};
    template <class T>
    T* Get(int index)
    {
        // The result points at a char and not at a T, so it may be compared but must not be
        // dereferenced.
        return index == 0 ? nullptr : reinterpret_cast<T*>(&storage[index]);
    }
};

TEST_F(CHandlerTest, PopWidgetLevelRecordsTheClosedElementInItsParentsInsertionRecord)
{
    SFakes fake;
    // Indexes into the fakes: 0 is null.
    struct SEntry
    {
        // Equal numbers within one column mean the same object; the same number in another column
        // is unrelated.
        int window, native, light, tooltip;
    };
    struct SRecord
    {
        int window, native, light;
    };
    struct SCase
    {
        const char* name;
        SEntry parent;
        SRecord parentRecord;
        SEntry closed;
        SRecord closedRecord;
        SRecord expected;
        int expectedParentTooltip;
    };
    // In the second row parent and closed level share native widget 1, so the inner last native 5
    // moves out, and light 4 is recorded because it differs from the parent's 3. In the last row
    // the closed level has its own native widget 2: that one is recorded, and neither what it
    // contains nor tooltip 6 leaves it.
    const SCase cases[] = {
        {"a native widget closes: it is the last native", {0, 1, 0, 0}, {0, 0, 0}, {0, 2, 0, 0}, {0, 5, 0}, {0, 2, 0}, 0},
        {"a light widget in the same host passes the host's last native on",
         {0, 1, 3, 0}, {0, 0, 0}, {0, 1, 4, 0}, {0, 5, 0}, {0, 5, 4}, 0},
        {"nothing native inside: the last native stays", {0, 1, 3, 0}, {0, 6, 0}, {0, 1, 4, 0}, {0, 0, 0}, {0, 6, 4}, 0},
        {"the same light container is no new light sibling", {0, 1, 3, 0}, {0, 0, 7}, {0, 1, 3, 0}, {0, 0, 0}, {0, 0, 7}, 0},
        {"a window closes: it is the last window", {1, 0, 0, 0}, {0, 0, 0}, {2, 0, 0, 0}, {5, 0, 0}, {2, 0, 0}, 0},
        {"inside the same window the inner last window passes on", {1, 0, 0, 0}, {0, 0, 0}, {1, 0, 0, 0}, {5, 0, 0}, {5, 0, 0}, 0},
        {"a tooltip shared in the same host goes to the parent level",
         {0, 1, 3, 0}, {0, 0, 0}, {0, 1, 4, 6}, {0, 0, 0}, {0, 0, 4}, 6},
        {"a tooltip of another host stays there", {0, 1, 3, 0}, {0, 0, 0}, {0, 2, 4, 6}, {0, 0, 0}, {0, 2, 4}, 0},
    };
    for (const SCase& row : cases)
    {
        // Removes the parent level that the previous row left on the stack.
        handler.Reset();
        const auto entry = [&](const SEntry& e)
        {
            return Handler::SWidgetEntry{fake.Get<GUI::IWindow>(e.window), fake.Get<GUI::IWidget>(e.native),
                                         fake.Get<GUI::ILightWidget>(e.light), fake.Get<GUI::Widgets::CTooltipBase>(e.tooltip)};
        };
        // The fourth field is null in each record, as no row deals with it.
        const auto record = [&](const SRecord& r)
        {
            return Handler::SInsertionRecord{fake.Get<GUI::IWindow>(r.window), fake.Get<GUI::IWidget>(r.native),
                                             fake.Get<GUI::ILightWidget>(r.light), nullptr};
        };
        // The parent goes first, so that the second push is the one PopWidgetLevel closes.
        handler.PushWidgetLevel(entry(row.parent), record(row.parentRecord));
        handler.PushWidgetLevel(entry(row.closed), record(row.closedRecord));
        handler.PopWidgetLevel();
        EXPECT_EQ(handler.GetCurrentInsertionPoints(), record(row.expected)) << row.name;
        EXPECT_EQ(handler.GetCurrentSharedTooltip(), fake.Get<GUI::Widgets::CTooltipBase>(row.expectedParentTooltip))
            << row.name;
    }
    // With no parent record there is nothing to update, and popping an
    // empty stack does nothing.
    handler.Reset();
    handler.PopWidgetLevel();
    // A single level has no record below it, so this pop covers the case between the empty stack
    // and the rows above.
    handler.PushWidgetLevel({}, {});
    handler.PopWidgetLevel();
    EXPECT_EQ(handler.GetStackDepths().widgets, 0u);
    EXPECT_EQ(handler.GetStackDepths().insertions, 0u);
}

TEST_F(CHandlerTest, TableRowEndPopsOnlyTheTextStyle)
{
    Core::CNamedAttributes none;
    // A null cell still takes a place on the stack, which is enough to count depths.
    handler.PushLayoutCell(nullptr, none);
    handler.PushTable(nullptr);
    handler.PushTextStyle(none, false);
    // The second style is the row's own; the first stands for the surrounding element and has to
    // survive.
    handler.PushTextStyle(none, false);
    EXPECT_TRUE(handler.EndTableRow());
    const Handler::SStackDepths depths = handler.GetStackDepths();
    // Two pushed and one popped. Fonts, escapements and text colours are separate stacks that have
    // to move together, while the cell and the table stay for the table's own end.
    EXPECT_EQ(depths.fonts, 1u);
    EXPECT_EQ(depths.escapements, 1u);
    EXPECT_EQ(depths.textColors, 1u);
    EXPECT_EQ(depths.layoutCells, 1u);
    EXPECT_EQ(depths.tables, 1u);
}

TEST_F(CHandlerTest, ElementThatFailsBeforePushingLeavesItsParentsLevelsAlone)
{
    auto* outer = new CRecordingWidgetParser;
    outer->onBuild = [](Handler& h, const Core::IConstNamedAttributes& attributes)
    {
        // One push on each kind of stack, so that a pop too many by a child would show up in one
        // of the depths.
        h.PushTextStyle(attributes, false);
        h.PushLayoutCell(nullptr, attributes);
        h.PushWidgetLevel({}, {});
        return true;
    };
    auto* failing = new CRecordingWidgetParser;
    // Fails without pushing anything, so its end has nothing to pop.
    failing->onBuild = [](Handler&, const Core::IConstNamedAttributes&) { return false; };
    auto* probe = new CRecordingWidgetParser;
    // Written by the probe through references, so these locals have to outlive the load below.
    Handler::SStackDepths seen;
    double escapement = 0.0;
    probe->onBuild = [&](Handler& h, const Core::IConstNamedAttributes&)
    {
        seen = h.GetStackDepths();
        escapement = h.GetCurrentFontEscapement();
        return true;
    };
    handler.AddCustomWidgetParser("OUTER", outer, true);
    handler.AddCustomWidgetParser("FAILING", failing, true);
    handler.AddCustomWidgetParser("PROBE", probe, true);

    // The load reports the failure, yet the siblings after a failed element are still built, or
    // the probe would not run. Two failures make a stray pop easier to see: with one style lost
    // per failure the probe would find 2 - 2 = 0 fonts instead of 2.
    EXPECT_FALSE(loader.LoadFromText(
        "<SKIN><OUTER font_escapement='45'><FAILING/><FAILING/><PROBE/></OUTER></SKIN>", nullptr));
    // SKIN pushed one text style, OUTER a second one, a cell and a widget level.
    EXPECT_EQ(seen.fonts, 2u);
    EXPECT_EQ(seen.layoutCells, 1u);
    EXPECT_EQ(seen.widgets, 1u);
    // OUTER's angle is still on top, which shows that the remaining styles are the right ones and
    // not merely the right number.
    EXPECT_EQ(escapement, 45.0);
}

} // namespace
} // namespace Orvel::AppEngine
