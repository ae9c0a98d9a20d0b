// The value wrappers a skin's layout cells and widgets publish, checked entry
// by entry against the catalogue they belong to: the name under the element's
// id, the kind (parameter or string), read-only or writable, whose event
// notifies a change (the owner's, or the wrapper's own that only its writes
// fire) and whose gesture state it reports (its own here). Each entry changes
// the owner directly; a reader then sees the owner's new state.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicObject.h"
#include "datamodel/capture/CaptureObjects.h"
#include "datamodel/capture/CaptureText.h"
#include "datamodel/controls/ParamControl.h"
#include "core/MessageLog.h"
#include "datamodel/capture/CaptureInterfaces.h"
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
#include "core/Command.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;
namespace Obj = DataModel::Objects;

struct CListener : Core::ICommand
{
    int runs = 0;
    void Execute() override { ++runs; }
};

enum class EKind
{
    Param,
    String
};

enum class EProvider
{
    Owners, // the owner fires it when the value changes
    Own,    // the wrapper's own: an owner change notifies nobody
};

struct SCatalogueEntry
{
    const char* id;
    EKind kind;
    bool writable;
    EProvider provider;
    // Changes the owner's value directly (not through the wrapper).
    std::function<void()> change;
    // What the owner holds afterwards, as the model reads it.
    std::function<double()> ownerValue;
    // The capture object the publisher handed in, whose gesture state the
    // wrapper reports; null: the wrapper's own.
    Core::ICapture* ownerCapture = nullptr;
};

class CWrapperCatalogueTest : public ::testing::Test
{
protected:
    // Owners outlive the skin model whose wrappers refer to them.
    std::list<Layout::CGroupLayoutCell> cells;
    std::vector<std::unique_ptr<GUI::LightWidgets::CBitmapLightWidget>> widgets;
    // A parameter of 0 to 100, shown by a meter and edited by a control.
    Obj::CCaptureParam shown;
    DataModel::Controls::CParamViewer meter{&shown};
    DataModel::Controls::CParamControl control{&shown};
    DataModel::CCaptureText label{"label"};
    Graphics::CTextDrawer text{label, false};
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};

    CWrapperCatalogueTest()
    {
        auto* group = new CRecordingWidgetParser;
        group->onBuild = [this](CSkinUIElementsHandler& h, const Core::IConstNamedAttributes& attributes)
        {
            return h.ApplyGroupLayoutAttributes(
                cells.emplace_back(Core::C2DSize{10, 10}, 0, 0, 0, Layout::ELayoutType::Horizontal), attributes);
        };
        loader.GetHandler().AddCustomWidgetParser("G", group, true);
        auto* widget = new CRecordingWidgetParser;
        widget->onBuild = [this](CSkinUIElementsHandler& h, const Core::IConstNamedAttributes& attributes)
        {
            widgets.push_back(std::make_unique<GUI::LightWidgets::CBitmapLightWidget>());
            return h.ApplyLightWidgetAttributes(*widgets.back(), attributes, false);
        };
        loader.GetHandler().AddCustomWidgetParser("W", widget, true);
        shown.GetWritableInfo().CopyFrom(Obj::CParamInfo(2, 0.0, 100.0, 40.0, "Shown"));
        meter.Bind(&shown);
        control.Bind(&shown);
        auto* meterElement = new CRecordingWidgetParser;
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
    }

    Runtime::IDynamicObject* Object(const char* id)
    {
        return host.data.GetSkinModel().GetObjects()->GetObject(id);
    }

    // Checks one entry; the owner's change runs once.
    void Check(const SCatalogueEntry& entry)
    {
        SCOPED_TRACE(entry.id);
        Runtime::IDynamicObject* object = Object(entry.id);
        ASSERT_NE(object, nullptr) << log.GetCount();
        Core::IValueChangedEventProvider* events = nullptr;
        const Core::IConstCapture* capture = nullptr;
        std::function<double()> read;
        if (entry.kind == EKind::Param)
        {
            auto* param = Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(object);
            ASSERT_NE(param, nullptr);
            EXPECT_EQ(Runtime::GetInterfaceAs<Obj::IConstCaptureString>(object), nullptr);
            EXPECT_EQ(Runtime::GetInterfaceAs<Obj::ICaptureParam>(object) != nullptr, entry.writable);
            events = param;
            capture = param;
            read = [param] { return param->GetValue(); };
        }
        else
        {
            auto* text = Runtime::GetInterfaceAs<Obj::IConstCaptureString>(object);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(object), nullptr);
            EXPECT_EQ(Runtime::GetInterfaceAs<Obj::ICaptureString>(object) != nullptr, entry.writable);
            events = text;
            capture = text;
            read = [text] { return static_cast<double>(std::string(text->GetValue()).size()); };
        }

        CListener changes;
        events->GetValueChangedEvent().AddListener(&changes);
        entry.change();
        EXPECT_EQ(changes.runs > 0, entry.provider == EProvider::Owners) << changes.runs;
        EXPECT_EQ(read(), entry.ownerValue());
        events->GetValueChangedEvent().Disconnect(&changes);

        if (entry.ownerCapture != nullptr)
        {
            // Mirrored both ways, and the owner's state is left as it was.
            Core::ICapture& owner = *entry.ownerCapture;
            EXPECT_EQ(capture->IsCaptured(), owner.IsCaptured());
            const bool was = owner.IsCaptured();
            was ? owner.Release() : owner.Capture();
            EXPECT_EQ(capture->IsCaptured(), !was);
            was ? owner.Capture() : owner.Release();
            EXPECT_EQ(capture->IsCaptured(), was);
            return;
        }
        // No capture object was handed in: the wrapper's own state, which only
        // a gesture begun through a writable wrapper moves.
        EXPECT_FALSE(capture->IsCaptured());
        if (auto* gestures = Runtime::GetInterfaceAs<Core::ICapture>(object); entry.writable && gestures != nullptr)
        {
            gestures->Capture();
            EXPECT_TRUE(capture->IsCaptured());
            gestures->Release();
        }
    }
};

TEST_F(CWrapperCatalogueTest, LayoutCellEntries)
{
    const char* names[] = {"width",     "height",    "min_width",        "min_height",      "max_width",
                           "max_height", "h_offset",  "v_offset",         "h_position",      "v_position",
                           "scaling",    "display",   "h_margin",         "v_margin",        "internal_h_align",
                           "internal_v_align", "layout_type", "spacing", "reflow"};
    std::string refs;
    for (const char* name : names)
        refs += std::string(refs.empty() ? "" : ";") + "g." + name;
    ASSERT_TRUE(loader.LoadFromText(("<SKIN><G id='g' internal_h_align='right' ref='" + refs + "'/></SKIN>").c_str(),
                                    nullptr));
    Layout::CGroupLayoutCell& cell = cells.back();
    using Layout::EHAlign;
    using Layout::EVAlign;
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
    ASSERT_EQ(std::size(entries), std::size(names));
    for (const SCatalogueEntry& entry : entries)
        Check(entry);
}

TEST_F(CWrapperCatalogueTest, EnumerationsAreWrittenAsInt)
{
    ASSERT_TRUE(loader.LoadFromText("<SKIN><G id='g' ref='g.internal_h_align;g.layout_type'/></SKIN>", nullptr));
    Layout::CGroupLayoutCell& cell = cells.back();
    auto* align = Runtime::GetInterfaceAs<Obj::ICaptureParam>(Object("g.internal_h_align"));
    auto* type = Runtime::GetInterfaceAs<Obj::ICaptureParam>(Object("g.layout_type"));
    ASSERT_NE(align, nullptr);
    ASSERT_NE(type, nullptr);
    align->SetValue(2.9); // toward zero, as every int write
    EXPECT_EQ(cell.GetInternalHAlign(), Layout::EHAlign::Right);
    type->SetValue(1.0);
    EXPECT_EQ(cell.GetLayoutType(), Layout::ELayoutType::Vertical);
    EXPECT_EQ(type->GetValue(), 1.0);
}

TEST_F(CWrapperCatalogueTest, WidgetInputEntries)
{
    ASSERT_TRUE(loader.LoadFromText("<SKIN><W id='w' mouse_sensitive='true' "
                                    "ref='w.mouse_over;w.mouse_down;w.mouse_position.x;w.mouse_position.y'/></SKIN>",
                                    nullptr));
    GUI::LightWidgets::CBitmapLightWidget& widget = *widgets.back();
    GUI::CWin32NativeEvent native(nullptr, WinUi::WM_RBUTTONDOWN, WinUi::MK_LBUTTON | WinUi::MK_RBUTTON, 0, 0);
    GUI::CWin32MouseEvent press(native);
    auto move = [&](int x, int y)
    {
        const Core::C2DPoint point{x, y};
        dynamic_cast<Core::TIArgNotify<const Core::C2DPoint&>&>(widget.GetMouseMoveEvent()).Notify(point);
    };
    double mouseX = 0.0;
    double mouseY = 0.0;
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
    ASSERT_TRUE(loader.LoadFromText("<SKIN><W id='w' handled_keys='Enter;a' "
                                    "ref='w.key_pressed.key;w.key_pressed.characters;"
                                    "w.key_released.key;w.key_released.characters'/></SKIN>",
                                    nullptr));
    GUI::LightWidgets::CBitmapLightWidget& widget = *widgets.back();
    auto key = [&](unsigned message, int code, bool up)
    {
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
    for (const SCatalogueEntry& entry : entries)
        Check(entry);
}

TEST_F(CWrapperCatalogueTest, ParamViewerEntries)
{
    ASSERT_TRUE(loader.LoadFromText("<SKIN><M id='m' ref='m.value'/><C id='c' ref='c.value;c.capturing'/></SKIN>",
                                    nullptr));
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
    if (control.IsCaptured())
        control.Release();
}

TEST_F(CWrapperCatalogueTest, TextFontAndColourEntries)
{
    ASSERT_TRUE(loader.LoadFromText("<SKIN><T id='t' ref='t.font_size;t.font_style;t.font_weight;t.font_face;"
                                    "t.text_color.r;t.text_color.g;t.text_color.b'/></SKIN>",
                                    nullptr));
    auto changeFont = [&](const std::function<void(Graphics::IFontDescription&)>& change)
    {
        std::unique_ptr<Graphics::IFont> font(text.GetFont().Clone());
        change(font->GetDescription());
        text.SetFont(*font);
    };
    auto changeColour = [&](const std::function<void(Graphics::CColor&)>& change)
    {
        Graphics::CColor colour = text.GetTextColor();
        change(colour);
        text.SetTextColor(colour);
    };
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

} // namespace
} // namespace Orvel::AppEngine
