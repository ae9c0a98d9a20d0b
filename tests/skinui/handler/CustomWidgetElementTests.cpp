// Elements of registered custom widget factories in small skins: the size and the
// attributes each element is placed with, what the delegate sees while it connects
// in each pass, the build result of a failed connection, replacing a built-in
// element, mouse sensitivity, the widget's own mouse objects, and disconnection
// with the skin.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/objects/DynamicObject.h"
#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/widgets/CustomWidgetWrapper.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/windows/Window.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"
#include "skinui/connect/CustomWidgetConnect.h"
#include "skinui/handler/CustomWidgetParser.h"
#include "skinui/loader/GUISkinWidget.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/gui/CustomWidgetTestDelegate.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Orvel::Tests::CustomWidgetTests::CTestDelegate;
using Orvel::Tests::CustomWidgetTests::SDelegateRecord;
using GUI::Widgets::CCustomWidgetWrapper;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;
namespace Obj = DataModel::Objects;
namespace T = WinUi::Testing;

// Follows custom widget elements from the bare placement calculation to pixels in a window. The
// first test calls MakeCustomWidgetPlacement alone; the next group loads small skins into a test
// host, where an element makes one delegate in the pre-parse pass and another in the link pass.
// The test factory's record, views and creation count gather what the delegates of both passes
// went through, so tests compare them by position or by number. The last group runs a real skin
// widget on the memory backend and reads pixels or walks its widget tree. A skin is discarded
// while the factory still exists, because its delegates report into that factory.
TEST(CustomWidgetPlacement, SizeAndPlacementAttributesFromTheElementAndThePreference)
{
    struct SCase
    {
        const char* width; // the element's attribute; null: absent
        const char* height;
        // Here -1 means no preference, while 0 is a real preference that is written as "0" and
        // fixes the axis.
        int preferredWidth, preferredHeight;
        Core::C2DSize size;
        const char* placedWidth; // in the placement's attributes; null: absent
        const char* placedHeight;
        // An axis is not fixed only when the element gives nothing usable (absent, or read as -1)
        // and the preference is -1 too. A negative size such as "-5" still counts as given: the
        // size becomes 0 and the axis stays fixed.
        bool fixedWidth, fixedHeight;
    };
    // clang-format off
    const SCase cases[] = {
        {nullptr, nullptr, 120,  40, {120, 40}, "120",  "40",    true,  true},  // a preference is added
        {nullptr, nullptr,  -1,  -1, {0, 0},    nullptr, nullptr, false, false}, // automatic from 0
        {nullptr, nullptr,   0,   0, {0, 0},    "0",    "0",     true,  true},  // no graphics: 0 by 0
        {"50",    nullptr, 120,  40, {50, 40},  "50",   "40",    true,  true},  // the element's width is kept
        {"200",   nullptr,  80,  30, {200, 30}, "200",  "30",    true,  true},
        {"-1",    nullptr,  70,  30, {70, 30},  "-1",   "30",    true,  true},  // -1 takes the preference
        {"-1.7",  nullptr,  70,  30, {70, 30},  "-1.7", "30",    true,  true},  // truncated to -1
        {"-1",    nullptr,  -1,  30, {0, 30},   "-1",   "30",    false, true},  // still automatic
        {nullptr, "-5",     10,  20, {10, 0},   "10",   "-5",    true,  true},  // negative sizes become 0
        {"wide",  nullptr,  60,  -1, {60, 0},   "wide", nullptr, true,  false}, // not a number: -1
    };
    // clang-format on
    for (const SCase& c : cases)
    {
        // Absent attributes are left unset rather than set to an empty string, so that the null
        // rows really test absence.
        Core::CNamedAttributes element;
        if (c.width != nullptr)
            element.SetValue("width", c.width);
        if (c.height != nullptr)
            element.SetValue("height", c.height);
        const std::string name = std::string(c.width != nullptr ? c.width : "-") + " x " +
                                 (c.height != nullptr ? c.height : "-") + " preferring " +
                                 std::to_string(c.preferredWidth) + " x " + std::to_string(c.preferredHeight);
        const SCustomWidgetPlacement placement =
            MakeCustomWidgetPlacement(element, c.preferredWidth, c.preferredHeight);
        EXPECT_EQ(placement.size, c.size) << name;
        const char* width = placement.attributes.GetValue("width");
        const char* height = placement.attributes.GetValue("height");
        // Text is compared as std::string, since two char pointers would be compared by address,
        // and "(none)" stands in for a null that no string can be built from. The text and the
        // size may differ: "-1.7" with a preference of 70 is read as -1 and gives a size of 70,
        // yet the attribute stays "-1.7".
        EXPECT_EQ(width != nullptr ? std::string(width) : "(none)",
                  c.placedWidth != nullptr ? c.placedWidth : "(none)")
            << name;
        EXPECT_EQ(height != nullptr ? std::string(height) : "(none)",
                  c.placedHeight != nullptr ? c.placedHeight : "(none)")
            << name;
        EXPECT_EQ(placement.fixedWidth, c.fixedWidth) << name;
        EXPECT_EQ(placement.fixedHeight, c.fixedHeight) << name;
    }
}

// What a delegate saw during one Connect.
struct SConnectView
{
    bool notifier = false;
    // Holds an entry for each identifier looked up, also for those not found, so a test can
    // compare the whole map.
    std::map<std::string, bool> found; // identifier -> found
    // Null both when the entry is missing and when the listed object is no widget;
    // currentWidgetListed tells the two apart.
    GUI::IWidget* currentWidget = nullptr;
    bool currentWidgetListed = false;
    Core::IMessageLog* log = nullptr;
};

// Makes test delegates configured by the element: "pw" and "ph" the preferred size
// ("none": no graphics), "mouse" "0" for no mouse handler, "needs" the identifiers
// it looks up while connecting (';' between them), "fail" a failing link connection,
// "null" no delegate at all, "paint" a GDI fill far beyond its own size in red.
class CTestWidgetFactory : public GUI::ICustomWidgetFactory
{
public:
    // Runs once per element and pass. The delegate is returned as a raw pointer for the caller to
    // own, but it keeps a pointer to this factory's record and a callback into the factory, so the
    // factory has to outlive it.
    GUI::ICustomWidget* Create(const Core::IConstNamedAttributes& attributes) const override
    {
        // Counted before the null exit, so a refused creation is counted as well.
        ++creations;
        if (attributes.GetValue("null") != nullptr)
            return nullptr;
        auto* delegate = new CTestDelegate(&record);
        const std::string pw = attributes.GetValue("pw") != nullptr ? attributes.GetValue("pw") : "-1";
        // "none" must be recognised before the conversion below, because std::stoi throws on text
        // that is no number.
        delegate->hasGraphics = pw != "none";
        delegate->preferredWidth = delegate->hasGraphics ? std::stoi(pw) : 0;
        delegate->preferredHeight =
            attributes.GetValue("ph") != nullptr ? std::stoi(attributes.GetValue("ph")) : -1;
        delegate->hasMouse = attributes.GetValue("mouse") == nullptr;
        const std::string needs = attributes.GetValue("needs") != nullptr ? attributes.GetValue("needs") : "";
        const bool fail = attributes.GetValue("fail") != nullptr;
        if (attributes.GetValue("paint") != nullptr)
            delegate->onDraw = [](WinGdi::HDC dc)
            {
                // The rectangle starts left of and above the widget and ends far beyond it, so
                // only the clipping and the origin set up by the caller decide which pixels turn
                // red.
                const WinGdi::RECT everything{-100, -100, 1000, 1000};
                WinGdi::HBRUSH brush = WinGdi::CreateSolidBrush(0x0000FF); // red in the low byte
                WinGdi::FillRect(dc, &everything, brush);
                // The brush is created anew on each draw and would leak a GDI handle each time if
                // it were not deleted here.
                WinGdi::DeleteObject(brush);
            };
        // needs and fail are captured by value because the connection happens after Create has
        // returned, when the attributes may be gone.
        delegate->onConnect = [this, needs, fail](IAppGuiConnect& connection)
        {
            SConnectView view;
            view.notifier = connection.GetNotifier() != nullptr;

            view.log = record.logDuringConnect;
            std::size_t start = 0;
            // Splits at ';'. With "w.mouse_down;w.nothing" the first round takes characters 0 to
            // 11 and moves start to 13; the second finds no separator, so end is clamped to the
            // length 22 and start becomes 23, which ends the loop. An empty list makes no lookup.
            while (start < needs.size())
            {
                const std::size_t end = std::min(needs.find(';', start), needs.size());
                const std::string id = needs.substr(start, end - start);
                view.found[id] = connection.GetObject(id.c_str()) != nullptr;
                start = end + 1;
            }
            Runtime::IDynamicObject* current = connection.GetObject(kCurrentWidgetObjectName);
            view.currentWidgetListed = current != nullptr;
            view.currentWidget = Runtime::GetInterfaceAs<GUI::IWidget>(current);
            // Stored before the result is returned, so a connection that fails leaves a view too.
            views.push_back(view);
            // Failing in the pre-parse pass too, whose answer does not count.
            return !fail;
        };
        return delegate;
    }

    // These three are mutable because Create is const, and so is the factory pointer its callback
    // captures.
    mutable int creations = 0;
    // Shared by all delegates of this factory; its counters add up over passes and loads and are
    // not reset by the fixtures.
    mutable SDelegateRecord record;
    mutable std::vector<SConnectView> views;
};

// Loads skins into a test host without a window. The HOST element puts custom widgets directly
// below host.root, which lets the tests reach them by child index.
class CCustomWidgetElementTest : public ::testing::Test
{
protected:
    // The order of the members matters: parser, host and loader take the address of the log, and
    // loader refers to parser and host, so each must be constructed after what it uses.
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
    // Handed to the handler in the constructor and not deleted by the fixture; this pointer is
    // kept to read the counters and views.
    CTestWidgetFactory* factory = new CTestWidgetFactory;

    CCustomWidgetElementTest()
    {
        // HOST makes the host's root the light container of what it holds.
        auto* hostElement = new CRecordingWidgetParser;
        hostElement->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            // Only the third field is filled, the light container. There is no window, no native
            // widget and no shared tooltip at this level, so the children can only go into
            // host.root.
            handler.PushWidgetLevel({nullptr, nullptr, &host.root, nullptr}, {});
            return true;
        };
        loader.GetHandler().AddCustomWidgetParser("HOST", hostElement, true);
        // EXPECT is used because the fatal ASSERT macros contain a return statement and cannot be
        // used in a constructor.
        EXPECT_TRUE(loader.GetHandler().AddCustomWidgetFactory("CW", factory, true));
    }
    // loader is declared after host and is therefore destroyed before it. Clearing here
    // disconnects and deletes the delegates while loader and factory are still there.
    void TearDown() override { host.data.Clear(); }

    // Clears the log and the views, so that for a single element views[0] is the pre-parse pass
    // and views[1] the link. The creation count, the record and the previous skin are left as they
    // are; a test that loads again calls host.data.Clear() first.
    bool Load(const std::string& elements)
    {
        log.Clear();
        factory->views.clear();
        return loader.LoadFromText(("<SKIN><HOST>" + elements + "</HOST></SKIN>").c_str(), nullptr);
    }
    // Gives null for an index past the last child as well as for a child of another class, so one
    // null check covers both.
    CCustomWidgetWrapper* Wrapper(std::size_t index = 0) const
    {
        return index < host.root.GetChildCount()
                   ? dynamic_cast<CCustomWidgetWrapper*>(host.root.GetChildAt(index))
                   : nullptr;
    }
    Runtime::IDynamicObject* Object(const char* id)
    {
        return host.data.GetSkinModel().GetObjects()->GetObject(id);
    }
};

TEST_F(CCustomWidgetElementTest, ElementsAreSizedFromTheirAttributesAndTheirDelegatesPreference)
{
    struct SCase
    {
        const char* element;
        Core::C2DSize size;
    };
    const SCase cases[] = {
        {"<CW pw='120' ph='20'/>", {120, 20}},
        {"<CW/>", {0, 0}},
        {"<CW pw='none'/>", {0, 0}},
        {"<CW pw='120' ph='20' width='50'/>", {50, 20}},
        {"<CW pw='80' ph='30' width='200'/>", {200, 30}},
        {"<CW pw='80' ph='30' width='-1.7'/>", {80, 30}},
    };
    for (const SCase& c : cases)
    {
        EXPECT_TRUE(Load(c.element)) << c.element;
        // The fatal form stops before the null pointer is used on the next line; TearDown still
        // runs and discards the skin.
        ASSERT_NE(Wrapper(), nullptr) << c.element;
        EXPECT_EQ(Wrapper()->GetSize(), c.size) << c.element;
        // Wrapper() looks at child 0, so the widget of this case has to leave the root before the
        // next one is loaded.
        host.data.Clear();
    }
}

TEST_F(CCustomWidgetElementTest, PreParseLookupsBecomeRequiredAndFindNothingWhileTheLinkFindsThem)
{
    // "w.mouse_down" exists only when the skin refers to it: the pre-parse lookup is that reference.
    ASSERT_TRUE(Load("<CW id='w' needs='w.mouse_down;w.nothing'/>"));
    // One element gives two connections, the pre-parse one first.
    ASSERT_EQ(factory->views.size(), 2u);
    const SConnectView& preParse = factory->views[0];
    const SConnectView& link = factory->views[1];
    EXPECT_EQ(preParse.found, (std::map<std::string, bool>{{"w.mouse_down", false}, {"w.nothing", false}}));
    // The same lookup that failed in the first pass succeeds now, because asking for the
    // identifier made it required and the build then created the object. "w.nothing" was asked for
    // as well, but the widget has no such object.
    EXPECT_EQ(link.found, (std::map<std::string, bool>{{"w.mouse_down", true}, {"w.nothing", false}}));
    EXPECT_TRUE(preParse.notifier) << "the pre-parse wrapper's notifier";
    EXPECT_TRUE(link.notifier);
    EXPECT_EQ(preParse.log, nullptr) << "the pre-parse pass is silent";
    EXPECT_EQ(link.log, &log) << "the link writes to the skin's log";
    EXPECT_NE(Object("w.mouse_down"), nullptr);
    EXPECT_EQ(factory->record.deletions, 1) << "the pre-parse delegate is gone";
    EXPECT_EQ(factory->record.disconnects, 1) << "and was disconnected first";
}

TEST_F(CCustomWidgetElementTest, TheCurrentWidgetIsListedOnlyDuringTheLinkAndOnlyWithAHostWidget)
{
    ASSERT_TRUE(Load("<CW/>"));
    ASSERT_EQ(factory->views.size(), 2u);
    EXPECT_FALSE(factory->views[1].currentWidgetListed) << "no host widget: no entry";
    host.data.Clear();

    // Gives the light root a native host widget, which the connection needs before it can list a
    // current widget.
    GUI::CLightWidgetAdapter adapter(&host.root, false);
    ASSERT_TRUE(Load("<CW/>"));
    ASSERT_EQ(factory->views.size(), 2u);
    EXPECT_FALSE(factory->views[0].currentWidgetListed) << "the pre-parse pass has none";
    EXPECT_TRUE(factory->views[1].currentWidgetListed);
    EXPECT_EQ(factory->views[1].currentWidget, &adapter);
    EXPECT_EQ(Object(kCurrentWidgetObjectName), nullptr) << "gone after the link";
    // Discarded here to make room for the next skin, whose root is still hosted by the adapter.
    host.data.Clear();

    // A skin object of that name is neither replaced nor removed.
    ASSERT_TRUE(Load("<MODEL><PARAM id='orvelUI.current_widget'/></MODEL><CW/>"));
    // Listed this time because the lookup finds the skin's own parameter; as that parameter has no
    // widget interface, currentWidget stays null.
    EXPECT_TRUE(factory->views[1].currentWidgetListed);
    EXPECT_EQ(factory->views[1].currentWidget, nullptr) << "the parameter, not a widget";
    EXPECT_NE(Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(Object(kCurrentWidgetObjectName)), nullptr);
    // The adapter is a local and is destroyed before TearDown runs, so the skin is discarded while
    // its host widget still exists.
    host.data.Clear();
}

TEST_F(CCustomWidgetElementTest, FailedConnectionsAndMissingDelegatesFailTheBuild)
{
    struct SCase
    {
        const char* skin;
        bool result;
        int wrappers;
        int creations;
    };
    // The last number counts delegates over both passes. Two elements make 2 x 2 = 4 even though
    // the first fails, because a failed connection in the pre-parse does not stop the load. A null
    // delegate does stop it, after a single creation and with no wrapper.
    const SCase cases[] = {
        {"<CW/>", true, 1, 2},
        {"<CW fail='1'/><CW/>", false, 2, 4}, // the failing widget stays in the layout
        {"<CW null='1'/>", false, 0, 1},      // the failed pre-parse ends the load
    };
    // A registration without factory is refused instead of failing at the first element.
    EXPECT_FALSE(loader.GetHandler().AddCustomWidgetFactory("NONE", nullptr, true));
    for (const SCase& c : cases)
    {
        // Load does not reset this counter, so it is set back for each case.
        factory->creations = 0;
        EXPECT_EQ(Load(c.skin), c.result) << c.skin;
        int wrappers = 0;
        // Every child is looked at, so a child of another class would not be counted as a wrapper.
        for (std::size_t i = 0; i < host.root.GetChildCount(); ++i)
            wrappers += Wrapper(i) != nullptr ? 1 : 0;
        EXPECT_EQ(wrappers, c.wrappers) << c.skin;
        EXPECT_EQ(factory->creations, c.creations) << c.skin;
        host.data.Clear();
    }
}

TEST_F(CCustomWidgetElementTest, ACustomImageReplacesTheBuiltInInBothPasses)
{
    // A second factory keeps these counts apart from those of "CW", and its use shows which
    // registration served the element.
    auto* images = new CTestWidgetFactory;
    loader.GetHandler().AddCustomWidgetFactory("IMAGE", images, true);
    ASSERT_TRUE(Load("<IMAGE pw='12' ph='9'/>"));
    EXPECT_EQ(images->creations, 2) << "one delegate per pass";
    EXPECT_EQ(images->views.size(), 2u);
    ASSERT_EQ(host.root.GetChildCount(), 1u);
    ASSERT_NE(Wrapper(), nullptr) << "not a bitmap widget";
    EXPECT_EQ(Wrapper()->GetSize(), (Core::C2DSize{12, 9}));
}

TEST_F(CCustomWidgetElementTest, MouseSensitivityFollowsTheMouseHandlerUnlessTheElementSays)
{
    struct SCase
    {
        const char* element;
        bool sensitive;
    };
    // Covers the four combinations that matter: the default with and without a mouse handler, and
    // the attribute overruling each of them in the opposite direction.
    const SCase cases[] = {
        {"<CW/>", true},
        {"<CW mouse_sensitive='false'/>", false},
        {"<CW mouse='0'/>", false},
        {"<CW mouse='0' mouse_sensitive='true'/>", true},
    };
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(Load(c.element)) << c.element;
        ASSERT_NE(Wrapper(), nullptr) << c.element;
        EXPECT_EQ(Wrapper()->GetMouseSensitive(), c.sensitive) << c.element;
        host.data.Clear();
    }
}

TEST_F(CCustomWidgetElementTest, APressTheDelegateRefusesStillChangesTheWidgetsMouseDownObject)
{
    // A left press at 0, 0 with no window behind it; the event is passed straight to the wrapper's
    // mouse target, so no hit test is involved.
    GUI::CWin32NativeEvent native(nullptr, WinUi::WM_LBUTTONDOWN, WinUi::MK_LBUTTON, 0, 0);
    GUI::CWin32MouseEvent press(native);
    for (const bool consume : {false, true})
    {
        // Loaded anew in each round so that the object starts from 0. The lookup in needs is
        // required, as without a reference "w.mouse_down" would not be created.
        ASSERT_TRUE(Load("<CW id='w' needs='w.mouse_down'/>"));
        ASSERT_NE(Wrapper(), nullptr);
        // The cast holds because the "CW" factory makes nothing but CTestDelegate objects. The
        // flag is set after the load since the factory has no attribute for it.
        static_cast<CTestDelegate*>(Wrapper()->GetCustomWidget())->consumeMouse = consume;
        Wrapper()->GetMouseTarget()->OnLeftButtonDown(press);
        auto* mouseDown = Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(Object("w.mouse_down"));
        ASSERT_NE(mouseDown, nullptr);
        // A consumed press ends at the delegate and leaves 0; a refused one goes on to the
        // wrapper's own handling, which sets 1.
        EXPECT_EQ(mouseDown->GetValue(), consume ? 0.0 : 1.0) << (consume ? "consumed" : "refused");
        host.data.Clear();
    }
}

TEST_F(CCustomWidgetElementTest, DiscardingTheSkinDisconnectsAndDeletesTheDelegate)
{
    ASSERT_TRUE(Load("<CW/>"));
    EXPECT_EQ(factory->record.disconnects, 1) << "the pre-parse delegate only";
    EXPECT_EQ(factory->record.deletions, 1);
    host.data.Clear();
    // One from the pre-parse delegate plus one from the linked delegate that was just discarded.
    EXPECT_EQ(factory->record.disconnects, 2);
    EXPECT_EQ(factory->record.deletions, 2);
}

// A running skin widget on the memory backend, hosting the skin's custom widgets.
class CCustomWidgetInSkinWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the window is created, so that the window is drawn into memory and
        // its pixels can be read back.
        T::UseMemoryBackend();
        // The pixel loops below run over exactly this area, 120 by 60; the skin widget is smaller
        // and need not start at the window's corner, so tests measure from a coloured reference
        // widget.
        window.SetSize({120, 60});
        window.SetPosition({50, 50});
        ASSERT_TRUE(window.Create(WinUi::HWND(nullptr)));
        widget.SetSize({80, 40});
        ASSERT_TRUE(widget.Create(*GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
        window.SetVisible(true);
        // Registered after the widget exists and before a skin is loaded, since the loader looks
        // up the element name while it reads the skin.
        ASSERT_TRUE(widget.GetLoader().GetHandler().AddCustomWidgetFactory("CW", factory, true));
    }
    void TearDown() override { widget.UnloadSkin(); }
    std::uint32_t Pixel(int x, int y)
    {
        std::uint32_t argb = 0;
        // The alpha byte is masked off, so a colour reads as 0xRRGGBB. A failed read gives
        // 0xFFFFFFFF, which no masked value can equal, so it is not mistaken for a colour.
        return T::ReadPixel(window.GetHandle(), x, y, &argb) ? argb & 0xFFFFFF : 0xFFFFFFFFu;
    }

    // The first custom widget below the skin widget's root.
    CCustomWidgetWrapper* FindWrapper()
    {
        // Walks the tree with an explicit stack instead of recursion. Widgets that are no
        // CLightWidget are not descended into, and null is returned when no wrapper turns up.
        std::vector<GUI::ILightWidget*> open{&widget.GetRootLightWidget()};
        while (!open.empty())
        {
            GUI::ILightWidget* next = open.back();
            open.pop_back();
            if (auto* wrapper = dynamic_cast<CCustomWidgetWrapper*>(next))
                return wrapper;
            if (auto* light = dynamic_cast<GUI::CLightWidget*>(next))
                for (std::size_t i = 0; i < light->GetChildCount(); ++i)
                    open.push_back(light->GetChildAt(i));
        }
        return nullptr;
    }
    // Pixels from the blue widget's left edge to the green one's, after painting.
    int GreenOffset()
    {
        // Painting is done by queued messages, so the queue is run first, with a deadline two
        // seconds ahead.
        T::PumpUntilIdle(WinUi::LayerNowMs() + 2000);
        int blue = -1, green = -1;
        // The row in which green first appears is still scanned to its end, then the search stops.
        // Both markers are 10 high in the same row, so their left edges are found on the way.
        for (int y = 0; y < 60 && green < 0; ++y)
            for (int x = 0; x < 120; ++x)
            {
                if (Pixel(x, y) == 0x0000FF && blue < 0)
                    blue = x;
                if (Pixel(x, y) == 0x00FF00 && green < 0)
                    green = x;
            }
        // The 10 is the blue widget's own width. Adjoining markers give 0, a cell of 30 between
        // them puts green at blue + 40 and gives 30, and a missing marker gives -1.
        return blue >= 0 && green >= 0 ? green - blue - 10 : -1;
    }

    Testing::CTopWindow window;
    CGUISkinWidget widget;
    CTestWidgetFactory* factory = new CTestWidgetFactory;
};

TEST_F(CCustomWidgetInSkinWidgetTest, GdiDrawingLandsOnTheWidgetsOwnPlaceInTheWindow)
{
    ASSERT_TRUE(widget.LoadSkinText("<SKIN width='80' height='40' background_color='#FFFFFF'><ROW>"
                                    "<WIDGET background_color='#0000FF' width='10' height='10'/>"
                                    "<CW pw='8' ph='6' paint='1'/></ROW></SKIN>",
                                    nullptr, 1.0));
    T::PumpUntilIdle(WinUi::LayerNowMs() + 2000);
    // The minimum search starts at 1000, beyond any column or row of the window, so the first red
    // pixel replaces it.
    int blueX = -1, blueY = -1, red = 0, redX = 1000, redY = 1000;
    for (int y = 0; y < 60; ++y)
    {
        for (int x = 0; x < 120; ++x)
        {
            const std::uint32_t pixel = Pixel(x, y);
            if (pixel == 0x0000FF && blueX < 0)
            {
                blueX = x;
                blueY = y;
            }
            // The brush value 0x0000FF has red in its low byte, while pixels are read back with
            // red in the high byte.
            if (pixel == 0xFF0000)
            {
                ++red;
                redX = std::min(redX, x);
                redY = std::min(redY, y);
            }
        }
    }
    ASSERT_GE(blueX, 0) << "the skin is drawn";
    // 48 pixels exactly: more would mean the fill spilled over, fewer that it was cut too far or
    // shifted.
    EXPECT_EQ(red, 8 * 6) << "the fill is cut to the widget";
    EXPECT_EQ(redX, blueX + 10) << "after the blue widget in the row";
    // The row is as high as the blue widget, so a height of 6 leaves (10 - 6) / 2 = 2 above.
    EXPECT_EQ(redY, blueY + 2) << "centred in the row of 10";
}

TEST_F(CCustomWidgetInSkinWidgetTest, WithoutAPreferredWidthTheCellFollowsTheWidgetElseItKeepsTheAddedWidth)
{
    struct SCase
    {
        const char* element;
        int greenBefore, greenAfter; // the green widget's offset from the row's start
    };
    const SCase cases[] = {
        {"<CW ph='10'/>", 0, 30},          // automatic: from 0 to the new preference
        {"<CW pw='20' ph='10'/>", 20, 20}, // "width" "20" was added: the cell keeps it
    };
    for (const SCase& c : cases)
    {
        const std::string skin = std::string("<SKIN width='80' height='40' background_color='#FFFFFF'><ROW>"
                                             "<WIDGET background_color='#0000FF' width='10' height='10'/>") +
                                 c.element +
                                 "<WIDGET background_color='#00FF00' width='10' height='10'/></ROW></SKIN>";
        ASSERT_TRUE(widget.LoadSkinText(skin.c_str(), nullptr, 1.0)) << c.element;
        CCustomWidgetWrapper* wrapper = FindWrapper();
        ASSERT_NE(wrapper, nullptr) << c.element;
        EXPECT_EQ(GreenOffset(), c.greenBefore) << c.element;
        auto* delegate = static_cast<CTestDelegate*>(wrapper->GetCustomWidget());
        // The delegate's answer changes first; SizeChanged then makes the wrapper act on it.
        delegate->preferredWidth = 30;
        wrapper->SizeChanged();
        EXPECT_EQ(GreenOffset(), c.greenAfter) << c.element;
        // Deletes the wrapper and its delegate, so both pointers are fetched again in the next
        // round.
        widget.UnloadSkin();
    }
}

TEST_F(CCustomWidgetInSkinWidgetTest, CollectionItemsFindTheirHostWidgetAndLeaveCleanly)
{
    ASSERT_TRUE(widget.LoadSkinText("<SKIN width='80' height='40'><ROW><COLLECTION id='c' count='2'>"
                                    "<CW pw='5' ph='5'/></COLLECTION></ROW></SKIN>",
                                    nullptr, 1.0));
    int hosted = 0;
    for (const SConnectView& view : factory->views)
    {
        if (view.currentWidgetListed)
        {
            // The items sit in a window here, so the host they find is the skin widget itself.
            EXPECT_EQ(view.currentWidget, &widget);
            ++hosted;
        }
    }
    // Every delegate but the pre-parse one was linked inside an item (the build may
    // make an item more than once).
    EXPECT_EQ(hosted, factory->creations - 1);
    // Keeps the equality above from passing with nothing hosted: count='2' needs at least two
    // linked delegates.
    EXPECT_GE(hosted, 2);
    // The entry is there only while a delegate connects, also when the connection happens inside a
    // collection item.
    EXPECT_EQ(widget.GetSkinData().GetSkinModel().GetObjects()->GetObject(kCurrentWidgetObjectName), nullptr);

    // Removed items take their delegates along; the skin's own disconnection later
    // must not reach them (ASan watches).
    auto* collection = dynamic_cast<CSkinCollection*>(Runtime::GetInterfaceAs<ICollection>(
        widget.GetSkinData().GetSkinModel().GetObjects()->GetObject("c")));
    ASSERT_NE(collection, nullptr);
    collection->SetCount(0);
    // creations includes the pre-parse delegate, so equality means that no delegate is left alive,
    // neither from that pass nor from an item.
    EXPECT_EQ(factory->record.deletions, factory->creations);
    const int disconnects = factory->record.disconnects;
    widget.UnloadSkin();
    // No delegate is left at this point, so unloading must not add a single disconnection.
    EXPECT_EQ(factory->record.disconnects, disconnects);
}

} // namespace
} // namespace Orvel::AppEngine
