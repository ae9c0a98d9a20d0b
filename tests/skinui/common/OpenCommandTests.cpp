// The open commands that the handler queues: native widgets of the memory
// backend opened in their parent when the list runs, a later sibling ordered
// next to the native sibling declared before it, nothing queued in
// model-only builds.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/testing.h"
#include "skin/SkinParser.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

// Calls the elements handler directly, without a skin text, and checks what it queues and what the
// queued commands do. The fixture creates a parent window on the memory backend, then builds
// parser, host and factory around one message log. Tests push a widget level for the parent, add
// widgets or post an open, and then run or count the commands in the host's open lists. The
// resulting sibling order is read back from the backend's child windows.
class CParentWindow : public GUI::CWindow
{
public:
    bool CreateStep(WinUi::HWND owner) override { return CreateNative(owner, GUI::kWindowOverlapped); }
};

GUI::CLightWidgetAdapter* MakeNativeWidget()
{
    auto* widget = new GUI::CLightWidgetAdapter(new GUI::LightWidgets::CBitmapLightWidget, true);
    widget->SetSize({20, 20});
    return widget;
}

class COpenCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend must be chosen before the first window is created.
        WinUi::Testing::UseMemoryBackend();
        window.SetSize({200, 200});
        ASSERT_TRUE(window.Create(WinUi::HWND(nullptr)));
        // The adapter is looked up by native handle, so the window has to exist first.
        parent = GUI::GetOrCreateWidgetAdapter(window.GetHandle());
        ASSERT_NE(parent, nullptr);
    }
    // The parent's child windows, top of the z-order first.
    std::vector<WinUi::HWND> Children()
    {
        std::vector<WinUi::HWND> children;
        for (WinUi::HWND child = WinUi::GetWindow(window.GetHandle(), WinUi::GW_CHILD); child != nullptr;
             child = WinUi::GetWindow(child, WinUi::GW_HWNDNEXT))
            children.push_back(child);
        return children;
    }

    CParentWindow window;
    GUI::CWidgetBase* parent = nullptr;
    // The parser, host and loader below are built from this log, and the loader from the other two
    // as well, so the declaration order matters.
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    Testing::CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
};

TEST_F(COpenCommandTest, LaterNativeSiblingIsOrderedNextToThePreviousOne)
{
    CSkinUIElementsHandler& handler = loader.GetHandler();
    const Core::CNamedAttributes none;
    GUI::CLightWidgetAdapter* first = MakeNativeWidget();
    GUI::CLightWidgetAdapter* late = MakeNativeWidget();

    handler.PushWidgetLevel({nullptr, parent, nullptr, nullptr}, {});
    ASSERT_TRUE(handler.AddNativeWidget(first, none, false, false, false, true, false));
    // A successful AddNativeWidget is paired with a PopWidgetLevel. After it the parent's level is
    // current again, with first recorded as the sibling that late will be ordered against.
    handler.PopWidgetLevel();
    EXPECT_EQ(handler.GetCurrentInsertionPoints().lastNativeWidget, first);
    ASSERT_TRUE(handler.AddNativeWidget(late, none, false, false, false, true, false));
    handler.PopWidgetLevel();

    // A sibling made meanwhile lands at the default place.
    std::unique_ptr<GUI::CLightWidgetAdapter> other(MakeNativeWidget());
    // Opens first but leaves late pending, so that other can be created between them.
    ASSERT_TRUE(host.data.GetWidgetOpenList().RunFirstPending());
    ASSERT_TRUE(other->Create(*parent));
    ASSERT_TRUE(host.data.GetOpenList().Execute());
    ASSERT_TRUE(first->IsCreated());
    ASSERT_TRUE(late->IsCreated());

    const std::vector<WinUi::HWND> children = Children();
    const auto at = [&](GUI::IWidget* widget)
    { return std::find(children.begin(), children.end(), widget->GetNativeHandle()) - children.begin(); };
    ASSERT_EQ(children.size(), 3u);
    // Had late simply gone to the top or the bottom of the z-order, other would lie between the
    // two and the distance would be 2.
    EXPECT_EQ(std::abs(at(first) - at(late)), 1) << "next to its previous sibling, not at the default place";
    other.reset();
}

// The same call queues nothing with the flag set and one entry with it cleared, so the flag alone
// makes the difference.
TEST_F(COpenCommandTest, ModelOnlyBuildQueuesNothing)
{
    CSkinUIElementsHandler& handler = loader.GetHandler();
    handler.GetModelFactory().SetModelOnly(true);
    handler.PushWidgetLevel({nullptr, parent, nullptr, nullptr}, {});
    handler.PostOpenWidget(parent);
    EXPECT_EQ(host.data.GetWidgetOpenList().GetEntryCount(), 0);
    handler.GetModelFactory().SetModelOnly(false);
    handler.PostOpenWidget(parent);
    EXPECT_EQ(host.data.GetWidgetOpenList().GetEntryCount(), 1);
    // Drops the queued command without running it, as parent is already open.
    host.data.GetWidgetOpenList().DeleteCommands();
}

} // namespace
} // namespace Orvel::AppEngine
