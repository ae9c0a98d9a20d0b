// The begin handlers of the elements that show text, images and script
// drawings, and of LOAD_FONT.

#include <memory>
#include <string>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "graphics/resources/ImageResources.h"
#include "gui/controls/text/GUIStringEditableViewer.h"
#include "gui/controls/text/GUIStringViewer.h"
#include "gui/controls/text/TextLightWidget.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/widgets/TextEditBox.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinModel.h"
#include "skinui/common/ColorChannels.h"
#include "skinui/common/FontProperties.h"
#include "skinui/elements/ModelConnections.h"
#include "skinui/common/PrivateFonts.h"
#include "skinui/common/ScriptCanvasGraphics.h"
#include "skinui/common/SkinUI.h"
#include "skinui/handler/SkinUIElementsHandler.h"
#include "skinui/loader/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

// An attribute that is present but empty counts as missing here, so string_id="" gives the same
// result as no "string_id" at all.
bool HasValue(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr && value[0] != '\0';
}

} // namespace

// A "string_id" with text selects a viewer bound to a string of the model; otherwise a plain label
// shows the "value" attribute. Both branches leave the widget and its drawer behind, so styling,
// sizing and placement below are the same for the two kinds.
bool CSkinUIElementsHandler::BeginText(const Core::IConstNamedAttributes& attributes)
{
    // The level has to be pushed before the drawer is styled, because ApplyTextAttributes takes
    // font, colour, scale and angle from the current level.
    PushTextStyle(attributes, false);
    GUI::ILightWidget* widget = nullptr;
    Graphics::CTextDrawer* drawer = nullptr;
    if (!HasValue(attributes, "string_id"))
    {
        auto* label = new GUI::LightWidgets::CTextLightWidget(true, false);
        // Only a null "value" is skipped: the label then keeps its initial text, while an empty
        // one is set as an empty string.
        if (const char* value = attributes.GetValue("value"))
            label->GetText().SetValue(value);
        widget = label;
        drawer = &label->GetDrawer();
    }
    else
    {
        auto* viewer = new DataModel::GUIWidgets::CGUIStringViewer(nullptr, true, false);
        // The binding is what gets connected, not the widget itself. "value" is not read in this
        // branch.
        ConnectToModelObject("string_id", viewer->GetBinding(), attributes);
        widget = viewer;
        drawer = &viewer->GetDrawer();
    }
    // Styling comes before sizing because ApplyTextSize measures the text with the font, scale and
    // format set here. It also replaces the automatic size flags that ApplyTextAttributes turns
    // off, so the reverse order would lose them.
    const bool styled = ApplyTextAttributes(*drawer, attributes);
    bool widthGiven = false, heightGiven = false;
    ApplyTextSize(*drawer, attributes, widthGiven, heightGiven);
    // AddLightWidget stands on the left of the && so that the widget is placed even when styling
    // reported a failure; the failure still reaches the caller.
    return AddLightWidget(widget, attributes, false, false, widthGiven, heightGiven, true) && styled;
}

// The editable counterpart of the viewer in BeginText. There is no label to fall back on: the
// field is made and its binding passed to ConnectToModelObject whether or not "string_id" has
// text.
bool CSkinUIElementsHandler::BeginTextField(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* field = new DataModel::GUIWidgets::CGUIStringEditableViewer(nullptr, true, false);
    ConnectToModelObject("string_id", field->GetBinding(), attributes);
    const bool styled = ApplyTextAttributes(field->GetDrawer(), attributes);
    bool widthGiven = false, heightGiven = false;
    ApplyTextSize(field->GetDrawer(), attributes, widthGiven, heightGiven);
    // The result is kept in a variable instead of being returned at once, so the capture source
    // below is registered even when placement or styling failed.
    const bool added = AddLightWidget(field, attributes, true, false, widthGiven, heightGiven, true);
    // Editing the text counts as a gesture of the skin.
    m_skinUI.AddCaptureSource(static_cast<DataModel::Objects::ICaptureString&>(field->GetBinding()));
    return added && styled;
}

// Unlike the light text widgets, the edit box is a native widget: ApplyEditBoxAttributes styles,
// sizes and places it and publishes its font, so nothing is added to the layout here.
bool CSkinUIElementsHandler::BeginTextEditBox(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* box = new DataModel::GUIWidgets::CGUISysStringEditBox();
    ConnectToModelObject("string_id", box->GetStringControl(), attributes);
    const bool result = ApplyEditBoxAttributes(*box, attributes);
    m_skinUI.AddCaptureSource(static_cast<DataModel::Objects::ICaptureString&>(box->GetStringControl()));
    return result;
}

bool CSkinUIElementsHandler::BeginImage(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* widget = new GUI::LightWidgets::CBitmapLightWidget();
    Graphics::CImageGraphics& drawer = widget->imageDrawer;
    Graphics::ISharedImageResource* image = nullptr;
    Graphics::ISharedImageResource* mouseMask = nullptr;
    // On success the image and its mask go to the drawer together. On failure a mask may already
    // have been loaded, and it is deleted here; if none was, the pointer is still null and the
    // delete does nothing. The widget is placed either way, then without an image.
    if (LoadImageSource(attributes, {"image"}, image, mouseMask))
        drawer.SetImage(image, mouseMask);
    else
        delete mouseMask;
    const bool repeat = Skin::GetBoolAttribute(attributes, "repeat");
    if (repeat)
        drawer.SetFillMode(Graphics::CImageGraphics::kFillRepeat);
    // Tested after "repeat", so stretch is the fill mode that stays when both are true. The layout
    // is still told about "repeat" through AddLightWidget.
    if (Skin::GetBoolAttribute(attributes, "stretch"))
        drawer.SetFillMode(Graphics::CImageGraphics::kFillStretch);
    // The image's own size is the starting point and must be set first, so that ApplyWidgetSize
    // can replace it with the size from the attributes.
    drawer.SizeToImage();
    ApplyWidgetSize(drawer, attributes);
    return AddLightWidget(widget, attributes, false, repeat, true, true, true);
}

// Checks everything the script needs before any widget is made, so each early return leaves just
// the text style level and whatever was registered for "requires". The drawer is built once a
// compiled render command exists.
bool CSkinUIElementsHandler::BeginCanvas(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    ISkinModel& model = m_modelFactory.GetModel();
    IAppScriptEngine* engine = model.GetScriptEngine();
    // Lack of an engine is not treated as an error of the skin: it is logged and the canvas is
    // left out with a result of true. The later early exits, which concern the script itself,
    // return false.
    if (engine == nullptr)
    {
        // Only the text style level was pushed: the element's depth record keeps
        // its end from popping the parent's widget and cell levels.
        Log(0, "No script engine available, cannot use script canvas.");
        return true;
    }
    const char* source = attributes.GetValue("render_script");
    if (source == nullptr || source[0] == '\0')
    {
        Log(0, "render_script attribute is empty");
        return false;
    }
    // The identifiers and namespaces named in "requires" are registered before CompileRenderScript
    // runs, since the script may use them.
    m_modelFactory.AddIdentifiers(attributes.GetValue("requires"), &m_modelFactory.GetExposedObjects());
    m_modelFactory.LoadRequiredNamespaces(attributes.GetValue("requires"));
    // The render script draws through the scripts' drawing binding.
    if (auto* namespaces = dynamic_cast<IScriptNamespaceLoader*>(engine);
        namespaces != nullptr && !namespaces->LoadNamespace("Ov::Graphics"))
    {
        // Reached when the engine has a namespace loader and that loader refuses. An engine
        // without the IScriptNamespaceLoader interface gives a null cast and goes on to
        // compilation.
        Log(0, "The script engine cannot register Ov::Graphics for a script canvas.");
        return false;
    }

    Core::ICommand* render = nullptr;
    if (!CompileRenderScript(*engine, source, attributes, "script canvas", render))
        return false;
    auto* drawer = new CScriptCanvasGraphics(render, Skin::GetBoolAttribute(attributes, "mouse_sensitive"));
    drawer->SetScriptHandlesOpacity(Skin::GetBoolAttribute(attributes, "script_handles_opacity"));
    // Scale, font and text colour come from the style level pushed at the top. They are starting
    // values: the font properties and the colour can be published below for other parts of the
    // skin to use.
    drawer->SetPixelScaleFactor(GetPixelScaleFactor());
    drawer->SetFont(*GetCurrentFont().font);
    drawer->SetTextColor(GetCurrentTextColor());
    // The default is the reverse of the two flags above: a missing attribute leaves the canvas
    // transparent, and it takes a false value to make it opaque.
    drawer->SetTransparent(!Skin::IsValueFalse(attributes, "transparent"));
    // The render command goes with the model: the drawer lets go of it first.
    m_skinUI.AddConnection(new Core::TCommand<Core::IDisconnect>(drawer, &Core::IDisconnect::Disconnect));

    // The widget receives the drawer, but the raw pointer stays in use below and inside the
    // Invalidate action, so the drawer has to outlive both this method and that action's last
    // call.
    auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(drawer, true);
    ApplyWidgetSize(*drawer, attributes);
    bool result = AddLightWidget(widget, attributes, false, true, true, true, true);

    // The published names below are built from the id, so a canvas without one is complete at this
    // point.
    const char* id = attributes.GetValue("id");
    if (id == nullptr || id[0] == '\0')
        return result;
    // An empty name means there is nothing to register, and the action is not created.
    if (const std::string invalidate = ReferencedSubId(attributes, "Invalidate"); !invalidate.empty())
    {
        // The action wraps the drawer's Invalidate, which lets the skin ask for a repaint by name.
        auto* action = new DataModel::Objects::CAction(
            new Core::TCommand<CScriptCanvasGraphics>(drawer, &CScriptCanvasGraphics::Invalidate), true);
        action->GetWritableActionInfo().SetName("Invalidate");
        model.AddObject(invalidate.c_str(), static_cast<DataModel::Objects::IConstAction*>(action),
                        &m_modelFactory.GetRequiredObjects(), 1);
    }
    // The call is on the left of the && so that publishing still happens after an earlier failure,
    // while result keeps that failure. The colour below follows the same pattern.
    result = PublishFontProperties(m_modelFactory, GetPixelScaleFactor(), id, attributes, *drawer) && result;
    // With id="plot" the name is "plot.text_color". Its channels are published just when the
    // factory lists that name as required.
    const std::string colour = std::string(id) + ".text_color";
    if (m_modelFactory.IsRequired(colour.c_str()))
        result = PublishColorChannels(m_modelFactory, colour, attributes, *drawer, &CScriptCanvasGraphics::GetTextColor,
                                      &CScriptCanvasGraphics::SetTextColor) &&
                 result;
    return result;
}

// Makes no widget and, unlike the other handlers here, pushes no text style level.
bool CSkinUIElementsHandler::BeginLoadFont(const Core::IConstNamedAttributes& attributes)
{
    // The path comes back as a heap array, and the unique_ptr frees it with delete[] on every
    // return.
    std::unique_ptr<char[]> path(Skin::GetPathAttribute(attributes, "file", m_parser.GetCurrentDirectory()));
    if (path == nullptr)
    {
        Log(0, "Cannot load font. \"file\" attribute missing.");
        return false;
    }
    // Counted per path: the file stays in the process's fonts while any skin
    // that loaded it lives; only a successful add is the skin's to give back.
    const bool added = AddPrivateFontFile(path.get());
    if (added)
        m_skinUI.AddFontFile(path.get());
    // "ignore_missing" silences any failure to add the file, whatever its cause, and the element
    // then succeeds without a message.
    if (!added && !Skin::IsValueEqual(attributes, "ignore_missing", "true"))
    {
        Log(0, (std::string("Could not load font ") + path.get()).c_str());
        return false;
    }
    return true;
}

} // namespace Orvel::AppEngine
