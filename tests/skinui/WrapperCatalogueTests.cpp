// The value wrappers a skin's layout cells, widgets, drawers, controls and the
// skin itself publish, checked entry by entry against the catalogue they
// belong to: the name under the element's id, the kind (parameter or string),
// read-only or writable, whose event notifies a change (the owner's, or the
// wrapper's own that only its writes fire) and whose gesture state it reports.
// Each entry changes the owner directly; a reader then sees the owner's new
// state.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicObject.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/gestures/CaptureText.h"
#include "datamodel/controls/ParamControl.h"
#include "core/MessageLog.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "graphics/ColorDrawer.h"
#include "graphics/Font.h"
#include "gui/controls/TextDrawer.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/win32/NativeEvents.h"
#include "platform/winui/winui.h"
#include "platform/winui/winui_input.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/SkinUIFactory.h"
#include "skinui/SvgElement.h"
#include "core/Command.h"
#include "tests/datamodel/capture/wrappers/WrapperCatalogueCheck.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;
namespace Obj = DataModel::Objects;

using DataModel::Testing::SCatalogueEntry;

// A skin host whose opacity is kept, so that the skin's opacity object has a
// state to follow.
struct CCatalogueHost : CTestSkinHost
{
    using CTestSkinHost::CTestSkinHost;
    // Storing the value tells no one about it, which is why the catalogue lists the skin's opacity
    // with the wrapper's own event.
    void SetSkinOpacity(double value) override { opacity = value; }
    double GetSkinOpacity() override { return opacity; }
    double opacity = 1.0;
};
using EKind = DataModel::Testing::EWrapperKind;
using EProvider = DataModel::Testing::EWrapperProvider;

// Registers a one-letter element for each kind of owner, and each applies the handler's attributes
// to an object the fixture holds. A test loads a skin whose "ref" lists make the wrappers appear,
// describes them in a table of entries and passes each to Check. An entry has the id, the kind,
// whether it can be written, whose event it uses, a step that changes the owner and a step that
// gives the expected value.
class CWrapperCatalogueTest : public ::testing::Test
{
protected:
    // Owners outlive the skin model whose wrappers refer to them.
    std::list<Layout::CGroupLayoutCell> cells;
    // The wrappers refer to their owners by address. The list above and the pointers here keep
    // those addresses fixed when more elements are built.
    std::vector<std::unique_ptr<GUI::LightWidgets::CBitmapLightWidget>> widgets;
    // A parameter of 0 to 100, shown by a meter and edited by a control.
    Obj::CCaptureParam shown;
    // The meter and the control are both given the address of the one parameter, so a change to it
    // concerns both.
    DataModel::Controls::CParamViewer meter{&shown};
    DataModel::Controls::CParamControl control{&shown};
    DataModel::CCaptureText label{"label"};
    Graphics::CTextDrawer text{label, false};
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CCatalogueHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};

    CWrapperCatalogueTest()
    {
        auto* group = new CRecordingWidgetParser;
        // Each G gets its own cell, 10 by 10 and horizontal, and a test reaches the latest one
        // with cells.back().
        group->onBuild = [this](CSkinUIElementsHandler& h, const Core::IConstNamedAttributes& attributes)
        {
            // emplace_back returns the new cell in the list, so the attributes go to the stored
            // object and not to a temporary.
            return h.ApplyGroupLayoutAttributes(
                cells.emplace_back(Core::C2DSize{10, 10}, 0, 0, 0, Layout::ELayoutType::Horizontal), attributes);
        };
        loader.GetHandler().AddCustomWidgetParser("G", group, true);
        auto* widget = new CRecordingWidgetParser;
        // Unlike the other elements that share one fixture object, each W makes its own widget. A
        // failure to apply the attributes is returned and so fails the load.
        widget->onBuild = [this](CSkinUIElementsHandler& h, const Core::IConstNamedAttributes& attributes)
        {
            widgets.push_back(std::make_unique<GUI::LightWidgets::CBitmapLightWidget>());
            return h.ApplyLightWidgetAttributes(*widgets.back(), attributes, false);
        };
        loader.GetHandler().AddCustomWidgetParser("W", widget, true);
        // The range is set before the two binds below, so that the meter and the control are bound
        // to a parameter that already runs from 0 to 100.
        shown.GetWritableInfo().CopyFrom(Obj::CParamInfo(2, 0.0, 100.0, 40.0, "Shown"));
        meter.Bind(&shown);
        control.Bind(&shown);
        auto* meterElement = new CRecordingWidgetParser;
        // M always works on the fixture's single meter, as C does on the control and T on the text
        // drawer. A skin should use each of these once.
        meterElement->onBuild = [this](CSkinUIElementsHandler& h, const Core::IConstNamedAttributes& attributes)
        { return h.ApplyMeterAttributes(meter, attributes); };
        loader.GetHandler().AddCustomWidgetParser("M", meterElement, true);
        auto* controlElement = new CRecordingWidgetParser;
        controlElement->onBuild = [this](CSkinUIElementsHandler& h, const Core::IConstNamedAttributes& attributes)
        { return h.ApplyParamControlAttributes(control, attributes, nullptr); };
        loader.GetHandler().AddCustomWidgetParser("C", controlElement, true);
        auto* textElement = new CRecordingWidgetParser;
        textElement->onBuild = [this](CSkinUIElementsHandler& h, const Core::IConstNamedAttributes& attributes)
        { return h.ApplyTextAttributes(text, attributes); };
        loader.GetHandler().AddCustomWidgetParser("T", textElement, true);
        // HOST makes the host's root the light container of what it holds; P
        // refers to the identifiers in "ref".
        auto* hostElement = new CRecordingWidgetParser;
        hostElement->onBuild = [this](CSkinUIElementsHandler& h, const Core::IConstNamedAttributes&)
        {
            // Elements inside HOST become children of host.root, where a test can find the widgets
            // that the loader made itself.
            h.PushWidgetLevel({nullptr, nullptr, &host.root, nullptr}, {});
            return true;
        };
        loader.GetHandler().AddCustomWidgetParser("HOST", hostElement, true);
        loader.GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
    }

    // Gives the published object, or null for an id that no element published.
    Runtime::IDynamicObject* Object(const char* id)
    {
        return host.data.GetSkinModel().GetObjects()->GetObject(id);
    }

    // Compares the published object with its entry. The change step acts on the owner directly, so
    // entries of one table run in order on the same owner and leave their state to the next.
    void Check(const SCatalogueEntry& entry)
    {
        // When a check fails, the trace adds how many messages the load and the checks have
        // logged.
        SCOPED_TRACE(log.GetCount());
        DataModel::Testing::CheckCatalogueEntry(Object(entry.id), entry);
    }
};

TEST_F(CWrapperCatalogueTest, LayoutCellEntries)
{
    // The list feeds the "ref" attribute. Without a reference an object would not be published,
    // and its entry would have nothing to check.
    const char* names[] = {"width",     "height",    "min_width",        "min_height",      "max_width",
                           "max_height", "h_offset",  "v_offset",         "h_position",      "v_position",
                           "scaling",    "display",   "h_margin",         "v_margin",        "internal_h_align",
                           "internal_v_align", "layout_type", "spacing", "reflow"};
    std::string refs;
    // Gives "g.width;g.height;g.min_width" and so on, with no separator before the first name.
    for (const char* name : names)
        refs += std::string(refs.empty() ? "" : ";") + "g." + name;
    // The alignment starts at right so that the later entry, which sets it to left, makes a real
    // change.
    ASSERT_TRUE(loader.LoadFromText(("<SKIN><G id='g' internal_h_align='right' ref='" + refs + "'/></SKIN>").c_str(),
                                    nullptr));
    Layout::CGroupLayoutCell& cell = cells.back();
    using Layout::EHAlign;
    using Layout::EVAlign;
    // Changes of paired fields leave the other field alone: the minimum size goes to {4, 6} and
    // then to {4, 7}, so the height entry moves the height only. The setters of minimum, maximum
    // and offset pair with the wrapper's own event, whereas size and position use the event of the
    // cell.
    const SCatalogueEntry entries[] = {
        // C2DSize field int, rw, the cell's size event.
        {"g.width", EKind::Param, true, EProvider::Owners, [&] { cell.SetSize({31, cell.GetSize().height}); },
         [&] { return double(cell.GetSize().width); }},
        {"g.height", EKind::Param, true, EProvider::Owners, [&] { cell.SetSize({cell.GetSize().width, 17}); },
         [&] { return double(cell.GetSize().height); }},
        {"g.min_width", EKind::Param, true, EProvider::Own, [&] { cell.SetMinSize({4, 6}); },
         [&] { return double(cell.GetMinSize().width); }},
        {"g.min_height", EKind::Param, true, EProvider::Own, [&] { cell.SetMinSize({4, 7}); },
         [&] { return double(cell.GetMinSize().height); }},
        {"g.max_width", EKind::Param, true, EProvider::Own, [&] { cell.SetMaxSize({400, 300}); },
         [&] { return double(cell.GetMaxSize().width); }},
        {"g.max_height", EKind::Param, true, EProvider::Own, [&] { cell.SetMaxSize({400, 301}); },
         [&] { return double(cell.GetMaxSize().height); }},
        // C2DVector field int, rw.
        {"g.h_offset", EKind::Param, true, EProvider::Own, [&] { cell.SetOffset({-5, 2}); },
         [&] { return double(cell.GetOffset().x); }},
        {"g.v_offset", EKind::Param, true, EProvider::Own, [&] { cell.SetOffset({-5, 9}); },
         [&] { return double(cell.GetOffset().y); }},
        // C2DPoint field int, read-only, the cell's position event.
        {"g.h_position", EKind::Param, false, EProvider::Owners, [&] { cell.Place({0.0, 0.0}, {12, 34}); },
         [&] { return double(cell.GetPosition().x); }},
        {"g.v_position", EKind::Param, false, EProvider::Owners, [&] { cell.Place({0.0, 0.0}, {13, 35}); },
         [&] { return double(cell.GetPosition().y); }},
        {"g.scaling", EKind::Param, true, EProvider::Own, [&] { cell.SetZoom(1.5); },
         [&] { return cell.GetZoom(); }},
        {"g.display", EKind::Param, true, EProvider::Own, [&] { cell.SetDisplay(false); },
         [&] { return cell.GetDisplay() ? 1.0 : 0.0; }},
        {"g.h_margin", EKind::Param, true, EProvider::Own, [&] { cell.SetHMargin(-3); },
         [&] { return double(cell.GetHMargin()); }},
        {"g.v_margin", EKind::Param, true, EProvider::Own, [&] { cell.SetVMargin(8); },
         [&] { return double(cell.GetVMargin()); }},
        // Enumerations read as their integer values.
        {"g.internal_h_align", EKind::Param, true, EProvider::Own, [&] { cell.SetInternalHAlign(EHAlign::Left); },
         [&] { return double(static_cast<int>(cell.GetInternalHAlign())); }},
        {"g.internal_v_align", EKind::Param, true, EProvider::Own, [&] { cell.SetInternalVAlign(EVAlign::Bottom); },
         [&] { return double(static_cast<int>(cell.GetInternalVAlign())); }},
        {"g.layout_type", EKind::Param, true, EProvider::Own,
         [&] { cell.SetLayoutType(Layout::ELayoutType::Stack); },
         [&] { return double(static_cast<int>(cell.GetLayoutType())); }},
        {"g.spacing", EKind::Param, true, EProvider::Own, [&] { cell.SetSpacing(6); },
         [&] { return double(cell.GetSpacing()); }},
        {"g.reflow", EKind::Param, true, EProvider::Own, [&] { cell.SetReflow(true); },
         [&] { return cell.GetReflow() ? 1.0 : 0.0; }},
    };
    // Ties the table to the list of names, so a name added to one without the other stops the
    // test.
    ASSERT_EQ(std::size(entries), std::size(names));
    for (const SCatalogueEntry& entry : entries)
        Check(entry);
}

TEST_F(CWrapperCatalogueTest, EnumerationsAreWrittenAsInt)
{
    ASSERT_TRUE(loader.LoadFromText("<SKIN><G id='g' ref='g.internal_h_align;g.layout_type'/></SKIN>", nullptr));
    Layout::CGroupLayoutCell& cell = cells.back();
    // The objects are asked for their writable interface, so a null here would also mean that the
    // wrapper cannot be written.
    auto* align = Runtime::GetInterfaceAs<Obj::ICaptureParam>(Object("g.internal_h_align"));
    auto* type = Runtime::GetInterfaceAs<Obj::ICaptureParam>(Object("g.layout_type"));
    ASSERT_NE(align, nullptr);
    ASSERT_NE(type, nullptr);
    // 2.9 is cut to 2, the value of Right. Rounding would give 3 and so another alignment.
    align->SetValue(2.9); // toward zero, as every int write
    EXPECT_EQ(cell.GetInternalHAlign(), Layout::EHAlign::Right);
    type->SetValue(1.0);
    EXPECT_EQ(cell.GetLayoutType(), Layout::ELayoutType::Vertical);
    // Reading gives back the integer value of the enumeration as a double.
    EXPECT_EQ(type->GetValue(), 1.0);
}

TEST_F(CWrapperCatalogueTest, WidgetInputEntries)
{
    ASSERT_TRUE(loader.LoadFromText("<SKIN><W id='w' mouse_sensitive='true' "
                                    "ref='w.mouse_over;w.mouse_down;w.mouse_position.x;w.mouse_position.y'/></SKIN>",
                                    nullptr));
    GUI::LightWidgets::CBitmapLightWidget& widget = *widgets.back();
    // The key state holds both buttons, 1 for left and 2 for right, so mouse_down is expected to
    // read 3.
    GUI::CWin32NativeEvent native(nullptr, WinUi::WM_RBUTTONDOWN, WinUi::MK_LBUTTON | WinUi::MK_RBUTTON, 0, 0);
    GUI::CWin32MouseEvent press(native);
    // Sends the widget's own move event, which the position objects follow, without going through
    // a native message.
    auto move = [&](int x, int y)
    {
        const Core::C2DPoint point{x, y};
        dynamic_cast<Core::TIArgNotify<const Core::C2DPoint&>&>(widget.GetMouseMoveEvent()).Notify(point);
    };
    // The change steps of the position entries store what they sent, and the reading steps return
    // it as the expected value.
    double mouseX = 0.0;
    double mouseY = 0.0;
    // The press comes before the leave for a reason: it makes mouse_over 1, so that leaving has
    // something to set back to 0. Each move changes both coordinates, from (3, 7) to (4, 9), so
    // the y entry also sees a new value.
    const SCatalogueEntry entries[] = {
        // IWidgetBase bool, read-only; CWidgetMouseButtonsState and
        // CWidgetMousePositionWrapper doubles, read-only; all the owner's events.
        {"w.mouse_down", EKind::Param, false, EProvider::Owners,
         [&] { widget.GetMouseTarget()->OnRightButtonDown(press); }, [] { return 3.0; }},
        {"w.mouse_over", EKind::Param, false, EProvider::Owners,
         [&] { widget.GetMouseTarget()->OnMouseLeave(press); }, [] { return 0.0; }},
        {"w.mouse_position.x", EKind::Param, false, EProvider::Owners, [&] { move(3, 7); mouseX = 3.0; },
         [&] { return mouseX; }},
        {"w.mouse_position.y", EKind::Param, false, EProvider::Owners, [&] { move(4, 9); mouseY = 9.0; },
         [&] { return mouseY; }},
    };
    for (const SCatalogueEntry& entry : entries)
        Check(entry);
}

TEST_F(CWrapperCatalogueTest, WidgetKeyEntries)
{
    // The handled keys must include both Enter and a, because a key outside the list would fire no
    // event and leave the objects unchanged.
    ASSERT_TRUE(loader.LoadFromText("<SKIN><W id='w' handled_keys='Enter;a' "
                                    "ref='w.key_pressed.key;w.key_pressed.characters;"
                                    "w.key_released.key;w.key_released.characters'/></SKIN>",
                                    nullptr));
    GUI::LightWidgets::CBitmapLightWidget& widget = *widgets.back();
    // The flag alone chooses press or release. This lets WM_CHAR be sent as a release too, which
    // is how the released characters get their text.
    auto key = [&](unsigned message, int code, bool up)
    {
        // A repeat count of 1 makes each message a single key event.
        GUI::CWin32NativeEvent native(nullptr, message, code, 1, 0);
        if (up)
            widget.GetKeyboardTarget()->OnKeyUp(GUI::CWin32KeyEvent(native));
        else
            widget.GetKeyboardTarget()->OnKeyDown(GUI::CWin32KeyEvent(native));
    };
    // The key codes read as their index in the key names ("Enter" is 1, a
    // character key 0); the characters are a string whose length is read.
    const SCatalogueEntry entries[] = {
        // Key events wrappers: double and text, read-only, the owner's events.
        {"w.key_pressed.key", EKind::Param, false, EProvider::Owners,
         [&] { key(WinUi::WM_KEYDOWN, WinUi::VK_RETURN, false); }, [] { return 1.0; }},
        {"w.key_pressed.characters", EKind::String, false, EProvider::Owners,
         [&] { key(WinUi::WM_CHAR, 'a', false); }, [] { return 1.0; }},
        {"w.key_released.key", EKind::Param, false, EProvider::Owners,
         [&] { key(WinUi::WM_KEYUP, WinUi::VK_RETURN, true); }, [] { return 1.0; }},
        {"w.key_released.characters", EKind::String, false, EProvider::Owners,
         [&] { key(WinUi::WM_CHAR, 'a', true); }, [] { return 1.0; }},
    };
    // Enter goes first in each group and is followed by 'a', whose text has length 1, the number
    // expected for the characters.
    for (const SCatalogueEntry& entry : entries)
        Check(entry);
}

TEST_F(CWrapperCatalogueTest, ParamViewerEntries)
{
    // M and C are loaded together though both show the same parameter, so a change made through
    // one entry can also move the other's owner.
    ASSERT_TRUE(loader.LoadFromText("<SKIN><M id='m' ref='m.value'/><C id='c' ref='c.value;c.capturing'/></SKIN>",
                                    nullptr));
    // The last field names the control as the source of the gesture state. The meter's entry
    // leaves it out because a meter is only read.
    const SCatalogueEntry entries[] = {
        // IParamViewer double, read-only: the meter's position event, no gesture.
        {"m.value", EKind::Param, false, EProvider::Owners, [&] { shown.SetValue(75.0); },
         [&] { return meter.GetPosition(); }},
        // The control's double, writable: its position event and its gesture.
        {"c.value", EKind::Param, true, EProvider::Owners, [&] { control.SetPosition(0.25); },
         [&] { return control.GetPosition(); }, &control},
        // IConstCapture bool, read-only: both ends of the control's gesture.
        {"c.capturing", EKind::Param, false, EProvider::Owners, [&] { control.Capture(); },
         [&] { return control.IsCaptured() ? 1.0 : 0.0; }, &control},
    };
    for (const SCatalogueEntry& entry : entries)
        Check(entry);
    // The capturing entry starts a gesture on the control. It is ended here if it is still open,
    // so that the control is not torn down while captured.
    if (control.IsCaptured())
        control.Release();
}

TEST_F(CWrapperCatalogueTest, TextFontAndColourEntries)
{
    // One T publishes both the font and the colour objects, and all of them act on the fixture's
    // text drawer.
    ASSERT_TRUE(loader.LoadFromText("<SKIN><T id='t' ref='t.font_size;t.font_style;t.font_weight;t.font_face;"
                                    "t.text_color.r;t.text_color.g;t.text_color.b'/></SKIN>",
                                    nullptr));
    // Changes one property of the font and keeps the rest, by editing a copy of the current font
    // and setting it back.
    auto changeFont = [&](const std::function<void(Graphics::IFontDescription&)>& change)
    {
        // The clone belongs to the caller and is freed when the step ends.
        std::unique_ptr<Graphics::IFont> font(text.GetFont().Clone());
        change(font->GetDescription());
        text.SetFont(*font);
    };
    // Works on a copy of the colour, so the two channels that are not under test keep their
    // values.
    auto changeColour = [&](const std::function<void(Graphics::CColor&)>& change)
    {
        Graphics::CColor colour = text.GetTextColor();
        change(colour);
        text.SetTextColor(colour);
    };
    // Weight is reported as a flag, so 800 reads as 1, and so does italic for the style. The face
    // is a string and is compared by length: "Serif" gives 5. A colour byte is divided by 255, so
    // 128 reads as about 0.502 and 51 as 0.2. The size entry keeps the height unit that the font
    // already has.
    const SCatalogueEntry entries[] = {
        // Font wrapper: double, int and text, writable; the owner's font has no
        // change event, so the wrapper's own is the one.
        {"t.font_size", EKind::Param, true, EProvider::Own,
         [&] { changeFont([](Graphics::IFontDescription& d) { d.SetHeight(23, d.GetHeightUnit()); }); },
         [] { return 23.0; }},
        {"t.font_style", EKind::Param, true, EProvider::Own,
         [&] { changeFont([](Graphics::IFontDescription& d) { d.SetItalic(true); }); }, [] { return 1.0; }},
        {"t.font_weight", EKind::Param, true, EProvider::Own,
         [&] { changeFont([](Graphics::IFontDescription& d) { d.SetWeight(800); }); }, [] { return 1.0; }},
        {"t.font_face", EKind::String, true, EProvider::Own,
         [&] { changeFont([](Graphics::IFontDescription& d) { d.SetFaceName("Serif"); }); }, [] { return 5.0; }},
        // CColor field double, writable, the colour byte over 255.
        {"t.text_color.r", EKind::Param, true, EProvider::Own, [&] { changeColour([](auto& c) { c.red = 255; }); },
         [] { return 1.0; }},
        {"t.text_color.g", EKind::Param, true, EProvider::Own, [&] { changeColour([](auto& c) { c.green = 128; }); },
         [] { return 0.5019607843137255; }},
        {"t.text_color.b", EKind::Param, true, EProvider::Own, [&] { changeColour([](auto& c) { c.blue = 51; }); },
         [] { return 0.2; }},
    };
    for (const SCatalogueEntry& entry : entries)
        Check(entry);
}

TEST_F(CWrapperCatalogueTest, ViewerConfigurationEntries)
{
    // These are settings of the viewer and not of the parameter it shows, but they are published
    // under the same element id as c.value.
    ASSERT_TRUE(loader.LoadFromText("<SKIN><C id='c' ref='c.positions_count;c.zoom;c.offset'/></SKIN>", nullptr));
    // The expected count is the unzoomed one, so it does not depend on the zoom. The entries share
    // one control: the zoom of 2.5 is still in force when the offset is set. All three changes are
    // announced by the control itself.
    const SCatalogueEntry entries[] = {
        // IParamViewerConfig int and double, writable, each with the viewer's
        // own change event.
        {"c.positions_count", EKind::Param, true, EProvider::Owners, [&] { control.SetPositionsCount(5); },
         [&] { return double(control.GetUnzoomedPositionsCount()); }},
        {"c.zoom", EKind::Param, true, EProvider::Owners, [&] { control.SetZoom(2.5); },
         [&] { return control.GetZoom(); }},
        {"c.offset", EKind::Param, true, EProvider::Owners, [&] { control.SetOffset(0.25); },
         [&] { return control.GetOffset(); }},
    };
    for (const SCatalogueEntry& entry : entries)
        Check(entry);
}

TEST_F(CWrapperCatalogueTest, SkinWindowEntries)
{
    // The window objects belong to the skin and not to an element, so a plain P with references is
    // enough to have them published.
    ASSERT_TRUE(loader.LoadFromText("<SKIN><P ref='window.opacity;window.loaded'/></SKIN>", nullptr));
    // The loaded state is flipped and not set to a fixed value, so the step is a change whatever
    // the load left behind. The opacity goes from the host's initial 1.0 to 0.25.
    const SCatalogueEntry entries[] = {
        // ISkinWidget double, writable, the wrapper's own event: the host has none.
        {"window.opacity", EKind::Param, true, EProvider::Own, [&] { host.SetSkinOpacity(0.25); },
         [&] { return host.GetSkinOpacity(); }},
        // ISkinWidget bool, read-only, the skin's loaded event.
        {"window.loaded", EKind::Param, false, EProvider::Owners, [&] { host.data.SetLoaded(!host.IsLoaded()); },
         [&] { return host.IsLoaded() ? 1.0 : 0.0; }},
    };
    for (const SCatalogueEntry& entry : entries)
        Check(entry);
}

// The colour channels of the drawers that paint a colour: a widget's
// background (the colour drawer) and a text's background.
TEST_F(CWrapperCatalogueTest, BackgroundColourEntries)
{
    // The widget is made by the loader's own WIDGET element and so needs HOST as its container. T
    // acts on the fixture's drawer and can stand outside.
    ASSERT_TRUE(loader.LoadFromText("<SKIN><HOST><WIDGET id='w' background_color='#102030'/></HOST>"
                                    "<T id='t' background_color='#405060'/>"
                                    "<P ref='w.background_color.r;w.background_color.g;w.background_color.b;"
                                    "t.background_color.r;t.background_color.g;t.background_color.b'/></SKIN>",
                                    nullptr));
    // Stops the test here if the widget was not added, since the next line takes child 0.
    ASSERT_EQ(host.root.GetChildCount(), 1u);
    // The background colour is what gives the widget a colour drawer. Any other drawer, or none,
    // gives null.
    auto* drawer = dynamic_cast<Graphics::CColorDrawer*>(host.root.GetChildAt(0)->GetGraphics());
    ASSERT_NE(drawer, nullptr);
    // The channel is a pointer to a member of the colour, so one helper serves red, green and blue
    // and leaves the other two as they were.
    auto paint = [&](std::uint8_t Graphics::CColor::*channel, std::uint8_t value)
    {
        Graphics::CColor colour = drawer->GetColor();
        colour.*channel = value;
        drawer->SetColor(colour);
    };
    // Does the same through the text drawer, which keeps its background colour itself.
    auto paintText = [&](std::uint8_t Graphics::CColor::*channel, std::uint8_t value)
    {
        Graphics::CColor colour = text.GetBackgroundColor();
        colour.*channel = value;
        text.SetBackgroundColor(colour);
    };
    using Graphics::CColor;
    // CColor field double, writable, the wrapper's own event; byte / 255.
    const SCatalogueEntry entries[] = {
        {"w.background_color.r", EKind::Param, true, EProvider::Own, [&] { paint(&CColor::red, 255); },
         [] { return 1.0; }},
        {"w.background_color.g", EKind::Param, true, EProvider::Own, [&] { paint(&CColor::green, 128); },
         [] { return 0.5019607843137255; }},
        {"w.background_color.b", EKind::Param, true, EProvider::Own, [&] { paint(&CColor::blue, 0); },
         [] { return 0.0; }},
        {"t.background_color.r", EKind::Param, true, EProvider::Own, [&] { paintText(&CColor::red, 0); },
         [] { return 0.0; }},
        {"t.background_color.g", EKind::Param, true, EProvider::Own, [&] { paintText(&CColor::green, 255); },
         [] { return 1.0; }},
        {"t.background_color.b", EKind::Param, true, EProvider::Own, [&] { paintText(&CColor::blue, 51); },
         [] { return 0.2; }},
    };
    // Each new byte differs from the one in the skin, so every entry is a visible change: the
    // widget's blue goes from 0x30 to 0, for example, and the text's red from 0x40 to 0.
    for (const SCatalogueEntry& entry : entries)
        Check(entry);
}

TEST_F(CWrapperCatalogueTest, SvgEntries)
{
    // All three channels are referenced by name, because each is published separately.
    ASSERT_TRUE(loader.LoadFromText("<SKIN><HOST><svg id='logo' width='20' height='20' viewBox='0 0 20 20' "
                                    "currentcolor='#00FF00'><rect x='0' y='0' width='20' height='20' "
                                    "fill='currentColor'/></svg></HOST>"
                                    "<P ref='logo.innerSVG;logo.currentcolor.r;logo.currentcolor.g;"
                                    "logo.currentcolor.b'/></SKIN>",
                                    nullptr));
    ASSERT_EQ(host.root.GetChildCount(), 1u);
    // Needed to reach the markup and the current colour, which the plain child pointer does not
    // give.
    auto* svg = dynamic_cast<CSvgLightWidget*>(host.root.GetChildAt(0));
    ASSERT_NE(svg, nullptr);
    // Reads the current colour anew on each call, so the changes add up: green, 255 at first,
    // becomes red 128, then loses its green, then gains blue.
    auto colour = [&](std::uint8_t Graphics::CColor::*channel, std::uint8_t value)
    {
        Graphics::CColor current = svg->GetCurrentColour();
        current.*channel = value;
        svg->SetCurrentColour(current);
    };
    // 60 characters long and different from the markup in the skin, so the length expected by the
    // string entry changes.
    const std::string markup = "<svg width='4' height='4'><rect width='4' height='4'/></svg>";
    using Graphics::CColor;
    // The string entry compares only the length with that of the widget's markup. The colour
    // entries start from #00FF00, so red leaves 0, green leaves 255 and blue leaves 0.
    const SCatalogueEntry entries[] = {
        // Text, writable, the wrapper's own event (the widget has none).
        {"logo.innerSVG", EKind::String, true, EProvider::Own, [&] { svg->SetInnerSVG(markup.c_str()); },
         [&] { return double(std::string(svg->GetInnerSVG()).size()); }},
        // CColor field double, writable.
        {"logo.currentcolor.r", EKind::Param, true, EProvider::Own, [&] { colour(&CColor::red, 128); },
         [] { return 0.5019607843137255; }},
        {"logo.currentcolor.g", EKind::Param, true, EProvider::Own, [&] { colour(&CColor::green, 0); },
         [] { return 0.0; }},
        {"logo.currentcolor.b", EKind::Param, true, EProvider::Own, [&] { colour(&CColor::blue, 255); },
         [] { return 1.0; }},
    };
    for (const SCatalogueEntry& entry : entries)
        Check(entry);
    // Compares the text itself, which the entry's length does not cover, and shows that the colour
    // changes after it left the markup alone.
    EXPECT_EQ(svg->GetInnerSVG(), markup);
}

} // namespace
} // namespace Orvel::AppEngine
