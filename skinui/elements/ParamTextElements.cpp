// The begin handlers of the elements that show a parameter's value as text, edit
// it as text, or put a tooltip over a widget.

#include <memory>
#include <string>

#include "datamodel/capture/gestures/CaptureText.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/controls/ParamTextViewer.h"
#include "datamodel/controls/StringViewer.h"
#include "graphics/surface/FontManager.h"
#include "gui/controls/text/GUIParamTextWidget.h"
#include "gui/controls/params/ParamTextControl.h"
#include "gui/core/light/LightWidget.h"
#include "gui/widgets/TextEditBox.h"
#include "gui/widgets/Tooltip.h"
#include "gui/win32/messages/WindowInterfaces.h"
#include "skin/SkinAttributes.h"
#include "skin/model/SkinModel.h"
#include "skinui/elements/ModelConnections.h"
#include "skinui/common/SkinUI.h"
#include "skinui/handler/SkinUIElementsHandler.h"
#include "skinui/common/SkinWidgetOpenList.h"

namespace Orvel::AppEngine
{

namespace
{

namespace TextWidgets = DataModel::GUIWidgets;

// Makes a tooltip's native tip once the host of its first tool exists: the light
// container, else the native widget, else the window of the element. Nothing is owned.
class CTooltipOpenCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    CTooltipOpenCommand(GUI::Widgets::CTooltipBase* tooltip, GUI::ILightWidget* light, GUI::IWidget* native,
                        GUI::IWindow* window)
        : m_tooltip(tooltip), m_light(light), m_native(native), m_window(window)
    {
    }
    bool Execute() override
    {
        if (m_light != nullptr)
            return m_tooltip->CreateInLightWidget(*m_light);
        if (m_native != nullptr)
            return m_tooltip->Create(*m_native);
        return m_window != nullptr && m_tooltip->CreateInHost(*m_window);
    }

private:
    GUI::Widgets::CTooltipBase* const m_tooltip;
    GUI::ILightWidget* const m_light;
    GUI::IWidget* const m_native;
    GUI::IWindow* const m_window;
};

// The colour of a state attribute; null when absent or without "#" (the default chain
// of the control then applies).
const Graphics::CColor* ParamTextStateColor(const Core::IConstNamedAttributes& attributes, const char* name,
                                            Graphics::CColor& storage)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr || std::string(value).find('#') == std::string::npos)
        return nullptr;
    Skin::CColor color;
    Skin::GetColorAttribute(color, attributes, name, Skin::CColor{});
    storage = Graphics::CColor{color.red, color.green, color.blue};
    return &storage;
}

} // namespace

bool CSkinUIElementsHandler::BeginParamText(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* widget = new TextWidgets::CGUIParamTextWidget(nullptr, m_modelFactory.GetModel().GetThreadInvoker(), true,
                                                    false);
    ConnectToModelObject("param_id", widget->GetViewer(), attributes);
    PublishViewerRefresh(widget->GetViewer(), attributes);
    bool result = ApplyTextAttributes(widget->GetDrawer(), attributes);
    result = m_modelFactory.ReadParamDataToTextAttributes(widget->GetViewer().GetConverter(), attributes, nullptr) &&
             result;
    bool widthGiven = false, heightGiven = false;
    ApplyTextSize(widget->GetDrawer(), attributes, widthGiven, heightGiven);
    return AddLightWidget(widget, attributes, false, false, widthGiven, heightGiven, true) && result;
}

bool CSkinUIElementsHandler::BeginParamTextControl(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    ISkinModel& model = m_modelFactory.GetModel();
    auto* control = new TextWidgets::CGUIParamTextControl(nullptr, model.GetTimerProvider(), model.GetThreadInvoker(),
                                                      true, false);
    if (Skin::IsValueFalse(attributes, "fine_edit_dialog_enabled"))
    {
        control->GetMouseControl().fineEditEnabled = false;
        control->GetKeyboardControl().fineEditEnabled = false;
    }
    // Bound twice: a read-only parameter still shows its text while the edit side
    // reports the wrong type.
    ConnectToModelObject("param_id", control->GetParamControl(), attributes);
    ConnectToModelObject("param_id", control->GetViewer(), attributes);
    PublishViewerRefresh(control->GetViewer(), attributes);

    Graphics::CTextDrawer& drawer = control->GetTextGraphics().GetDrawer();
    bool result = ApplyTextAttributes(drawer, attributes);
    result = m_modelFactory.ReadParamDataToTextAttributes(control->GetViewer().GetConverter(), attributes, nullptr) &&
             result;
    ApplyMouseInputAttributes(control->GetMouseControl(), attributes);

    Graphics::CColor disabled, hover, focus, pushed;
    control->GetTextGraphics().SetSkinStateTextColors(
        GetCurrentTextColor(), ParamTextStateColor(attributes, "text_color_disabled", disabled),
        ParamTextStateColor(attributes, "text_color_hover", hover),
        ParamTextStateColor(attributes, "text_color_focus", focus),
        ParamTextStateColor(attributes, "text_color_pushed", pushed));

    if (const int range = ReadScaledPixelRange(attributes, "pixel_range"); range != -1)
        control->SetPixelRange(range);
    const char* orientation = attributes.GetValue("orientation");
    control->SetHorizontal(orientation != nullptr && std::string(orientation) == "horizontal");

    result = ApplyParamControlAttributes(control->GetParamControl(), attributes, nullptr) && result;
    bool widthGiven = false, heightGiven = false;
    ApplyTextSize(drawer, attributes, widthGiven, heightGiven);
    return AddLightWidget(control, attributes, true, false, widthGiven, heightGiven, true) && result;
}

bool CSkinUIElementsHandler::BeginParamTextEditBox(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* box = new TextWidgets::CGUISysParamTextEditBox(nullptr, m_modelFactory.GetModel().GetThreadInvoker());
    DataModel::Controls::CParamTextControl& text = box->GetParamTextControl();
    ConnectToModelObject("param_id", text, attributes);
    PublishViewerRefresh(text, attributes);
    const bool described = m_modelFactory.ReadParamDataToTextAttributes(text.GetConverter(), attributes, nullptr);
    const bool attached = ApplyEditBoxAttributes(*box, attributes);
    m_skinUI.AddCaptureSource(text);
    return described && attached;
}

void CSkinUIElementsHandler::AddTooltipTool(Core::TIConstValue<const char*>* source,
                                            const Core::IConstNamedAttributes& attributes)
{
    GUI::Widgets::CTooltipBase* shared = GetCurrentSharedTooltip();
    GUI::ILightWidget* container = GetCurrentLightContainer();
    if (shared != nullptr && container != nullptr && !Skin::IsValueFalse(attributes, "shared"))
    {
        shared->AddArea(*container, source, true);
        return;
    }
    const char* style = attributes.GetValue("tip_style");
    const int balloon = style != nullptr && std::string(style) == "balloon" ? 1 : 0;
    auto* tooltip = new GUI::Widgets::CTooltipBase(source, balloon, true);
    m_skinUI.AddWindow(tooltip);
    // Its own tool now: the widget may get tools of later tooltip elements before the
    // tooltip opens, and opening adds a tool only to a widget that has none.
    if (container != nullptr)
        tooltip->AddArea(*container, source, false);
    tooltip->SetShowOnClick(Skin::GetBoolAttribute(attributes, "show_on_click"));
    // The tooltip's own font, sized in the mode of the text style around it.
    SFontEntry font{std::make_shared<Graphics::CSharedFont>(Graphics::GetFontManager(), GetDefaultTooltipFont()),
                    GetCurrentFont().sizeMode};
    ApplyFontAttributes(font, attributes);
    tooltip->SetFont(*font.font);
    if (ISkinWidgetOpenList* list = GetCurrentOpenList(); list != nullptr && !IsModelOnly())
        list->AddCommand(
            new CTooltipOpenCommand(tooltip, container, GetCurrentNativeWidget(), GetCurrentWindow()));
    // The levels opened inside this one afterwards share it too.
    if (!m_widgets.empty())
        m_widgets.back().sharedTooltip = tooltip;
}

bool CSkinUIElementsHandler::BeginTooltip(const Core::IConstNamedAttributes& attributes)
{
    Core::TIConstValue<const char*>* source = nullptr;
    if (attributes.GetValue("string_id") != nullptr)
    {
        auto* viewer = new DataModel::Controls::CStringViewer();
        ConnectToModelObject("string_id", *viewer, attributes);
        source = viewer;
    }
    else
        source = new DataModel::CCaptureText(attributes.GetValue("text"));
    AddTooltipTool(source, attributes);
    return true;
}

bool CSkinUIElementsHandler::BeginParamTooltip(const Core::IConstNamedAttributes& attributes)
{
    auto* viewer =
        new DataModel::Controls::CParamTextViewer(nullptr, m_skinUI.GetSkinModel().GetThreadInvoker());
    ConnectToModelObject("param_id", *viewer, attributes);
    PublishViewerRefresh(*viewer, attributes);
    const bool result = m_modelFactory.ReadParamDataToTextAttributes(viewer->GetConverter(), attributes, nullptr);
    AddTooltipTool(viewer, attributes);
    return result;
}

} // namespace Orvel::AppEngine
