// The WINDOW element without a display: the style word of its window, and a
// window that cannot be added leaving the enclosing levels as they were.

#include <gtest/gtest.h>

#include <string>

#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/win32/windows/GenericWindow.h"
#include "platform/winui/queue/testing.h"
#include "skin/SkinParser.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;

TEST(WindowStyle, WordFromTheStyleAttributes)
{
    struct SCase
    {
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        int flags;
    };
    const SCase cases[] = {
        {{}, 311},
        {{{"enable_close", "false"}}, 310},
        {{{"enable_close", "no"}}, 311},
        {{{"borderless", "1"}, {"dialog_style", "0"}}, 311 + 8 - 256},
        {{{"floating", "true"}, {"enable_resize", "1"}, {"enable_titlebar", "0"}}, 311 + 64 + 128 - 32},
        {{{"background_color", "#102030"}}, 311 + 512},
        {{{"background_color", ""}}, 311},
    };
    for (const SCase& c : cases)
    {
        Core::CNamedAttributes attributes;
        for (const auto& [name, value] : c.attributes)
            attributes.SetValue(name, value);
        GUI::CGenericWindow window;
        window.flags = 0x3FF;
        EXPECT_TRUE(CSkinUIElementsHandler::ApplyWindowStyle(window, attributes));
        EXPECT_EQ(window.flags, c.flags) << c.flags;
        if ((c.flags & 512) != 0)
        {
            EXPECT_EQ(window.GetBackgroundColour().red, 0x10);
            EXPECT_EQ(window.GetBackgroundColour().blue, 0x30);
        }
    }
}

TEST(WindowElement, AWindowThatCannotBeAddedLeavesTheEnclosingLevels)
{
    WinUi::Testing::UseMemoryBackend();
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
    std::vector<Layout::ILayoutCell*> cells;
    auto* element = new CRecordingWidgetParser;
    element->onBuild = [&](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
    {
        cells.push_back(handler.GetCurrentLayoutCell());
        return true;
    };
    loader.GetHandler().AddCustomWidgetParser("P", element, true);
    // The first WIDGET publishes w.visible already, so the window's own fails.
    EXPECT_FALSE(loader.LoadFromText("<SKIN><ROW id='r'><P ref='w.visible'/><WIDGET id='w'/>"
                                     "<WINDOW id='w' title='late'><P/></WINDOW><P/></ROW><P/></SKIN>",
                                     nullptr));
    // Reading goes on inside the failed window, which pushed no level of its own;
    // its end takes nothing of the row's.
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_NE(cells[0], nullptr);
    EXPECT_EQ(cells[1], cells[0]);
    EXPECT_EQ(cells[2], cells[0]) << "the row is still the current cell after the window";
    EXPECT_NE(cells[3], cells[0]);
    EXPECT_EQ(Testing::CountLines(log, "'w.visible' : this object identifier already exists, use another identifier."),
              1);
    host.data.Clear();
}

} // namespace
} // namespace Orvel::AppEngine
