// The top-level windows of a skin: the style of the WINDOW element's window, the
// window attributes with their controller and published objects, and the
// WINDOW and OVML_WINDOW begin handlers.

#include <cstring>
#include <memory>
#include <string>

#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/description/StringInfo.h"
#include "gui/win32/GenericWindow.h"
#include "skin/SkinAttributes.h"
#include "skin/model/SkinModel.h"
#include "skinui/SkinUI.h"
#include "skinui/SkinUIElementsHandler.h"
#include "skinui/WindowController.h"
#include "skinui/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

namespace Obj = DataModel::Objects;
using Obj::CParamInfo;
// V serves as both the type read from the owner and the type written to it, so one getter and
// setter pair of that type is enough.
template <typename Owner, typename V>
using TParam = DataModel::TCaptureValueWrapper<Owner, Obj::IConstParamInfo, CParamInfo, V, V>;
using CTitle = DataModel::TCaptureValueWrapper<CWindowController, Obj::IConstStringInfo, Obj::CStringInfo,
                                               const char*, const char*>;

} // namespace

// Builds the flags from nothing, so flags set on the window earlier are lost. Both begin handlers
// call it before AddWindow, so the style is complete before the window is handed on. It has no
// failing path and answers true throughout.
bool CSkinUIElementsHandler::ApplyWindowStyle(GUI::CGenericWindow& window,
                                              const Core::IConstNamedAttributes& attributes)
{
    struct SBit
    {
        const char* attribute;
        int bit;
        // True: the flag is set unless the attribute reads as false, which suits ordinary features
        // such as the close box. False: the skin must ask for the flag, as with borderless,
        // floating and enable_resize.
        bool unlessFalse;
    };
    static constexpr SBit kBits[] = {
        {"enable_close", GUI::kWindowClosable, true},      {"enable_minimize", GUI::kWindowMinimizeBox, true},
        {"enable_maximize", GUI::kWindowMaximizeBox, true}, {"borderless", GUI::kWindowNoBorder, false},
        {"enable_sys_menu", GUI::kWindowSystemMenu, true},  {"enable_titlebar", GUI::kWindowOverlapped, true},
        {"floating", GUI::kWindowToolWindow, false},        {"enable_resize", GUI::kWindowResizable, false},
        {"dialog_style", GUI::kWindowDialog, true}};
    window.flags = 0;
    for (const SBit& bit : kBits)
    {
        const bool on = bit.unlessFalse ? !Skin::IsValueFalse(attributes, bit.attribute)
                                        : Skin::GetBoolAttribute(attributes, bit.attribute);
        if (on)
            window.flags |= bit.bit;
    }
    // An absent or empty colour leaves both the custom background flag and the window's colour
    // untouched; black serves as the fallback only if CColor's default is black, so do not count
    // on a particular one.
    if (const char* colour = attributes.GetValue("background_color"); colour != nullptr && colour[0] != '\0')
    {
        window.flags |= GUI::kWindowCustomBackground;
        Skin::CColor value;
        Skin::GetColorAttribute(value, attributes, "background_color", Skin::CColor{});
        window.SetBackgroundColour({value.red, value.green, value.blue});
    }
    return true;
}

// Creates the window's controller, applies the attributes and queues the opening. Nothing is
// opened here: the controller stays unopened until the enclosing list runs its command, so the
// setters below only prepare state. A null window is accepted; the parts that need one are then
// skipped, while the controller, its command and its objects still exist.
bool CSkinUIElementsHandler::ApplyWindowAttributes(GUI::IWindow* window,
                                                   const Core::IConstNamedAttributes& attributes)
{
    ISkinModel& model = m_modelFactory.GetModel();
    auto* controller = new CWindowController(window);
    model.AddConnection(controller, 1);

    // Without the attribute the window keeps the visibility it already has. As the controller is
    // not opened yet, this sets the visibility and neither creates the window nor runs its open
    // list.
    if (attributes.GetValue("visible") != nullptr)
        controller->SetOpen(!Skin::IsValueFalse(attributes, "visible"));
    if (attributes.GetValue("modal") != nullptr)
    {
        const bool modal = Skin::GetBoolAttribute(attributes, "modal");
        // A modal window starts hidden even when the skin also says it is visible: with both
        // attributes true, SetOpen(true) above is undone here. This must therefore stay after the
        // visible step. An owner is enabled again first if the native window already exists.
        if (modal && window != nullptr)
        {
            if (window->GetHandle() != nullptr)
                window->SetOwnerDisabled(false);
            window->SetVisible(false);
        }
        controller->SetModal(modal);
    }
    if (window != nullptr)
    {
        m_modelFactory.ExposeEnabled(*window, attributes, nullptr);
        if (const char* opacity = attributes.GetValue("opacity"); opacity != nullptr && opacity[0] != '\0')
            window->SetOpacity(static_cast<float>(ReadOpacity(attributes, "opacity")));
        window->SetTitle(attributes.GetValue("title"));
    }
    // Queued before the window's own list is pushed below, so that the command lands in the
    // enclosing list. Put into its own list, it would wait for the very opening that it is meant
    // to start.
    GetCurrentOpenList()->AddCommand(controller->MakeOpenCommand());

    const double x = Skin::GetDoubleValue(attributes, "h_position", CWindowController::kUnset);
    const double y = Skin::GetDoubleValue(attributes, "v_position", CWindowController::kUnset);
    // A missing attribute reads as kUnset, which equals the controller's initial value, so the
    // setter is skipped and no changed event fires. With h_position 100 and no v_position, only
    // SetX(100) runs.
    if (x != controller->GetX())
        controller->SetX(x);
    if (y != controller->GetY())
        controller->SetY(y);
    controller->SetResetPositionOnClose(Skin::GetBoolAttribute(attributes, "reset_position_on_close"));

    // From here on, what is declared inside the window queues its commands in the window's own
    // list, which runs when the window opens.
    if (!IsModelOnly())
        m_openLists.push_back(&controller->GetOpenList());

    // The id gates all published objects: without one the window still works, but nothing is
    // published and this counts as success.
    const char* id = attributes.GetValue("id");
    if (id == nullptr || id[0] == '\0')
        return true;
    return PublishWindowObjects(*controller, attributes);
}

// Publishes an object for each attribute that refers to a sub-id. The first failure ends the work
// with false, and objects added before it stay in the model. Focus and opacity act on the window
// itself and are skipped without one; the others go through the controller, which also works
// without a window.
bool CSkinUIElementsHandler::PublishWindowObjects(CWindowController& controller,
                                                  const Core::IConstNamedAttributes& attributes)
{
    ISkinModel& model = m_modelFactory.GetModel();
    ISkinModelExposure* required = &m_modelFactory.GetRequiredObjects();
    GUI::IWindow* window = controller.GetWindow();
    const auto addParam = [&]<typename Wrapper>(const std::string& subId, Wrapper* wrapper, CParamInfo info,
                                                const char* name, bool ranged)
    {
        // The attributes are read first, but the result is tested only after AddObject, so the
        // wrapper reaches the model even when its description could not be read. The caller then
        // still gets false.
        const bool described = ranged ? m_modelFactory.ReadRangeAttributes(info, attributes, name)
                                      : m_modelFactory.ReadObjectInfoAttributesBelow(info, attributes, name);
        wrapper->GetWritableInfo().CopyFrom(info);
        return model.AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(wrapper), required, 1) &&
               described;
    };

    if (std::string subId = ReferencedSubId(attributes, "focus"); !subId.empty() && window != nullptr)
    {
        auto* wrapper = new TParam<GUI::IObject, bool>(window, &GUI::IObject::HasFocus, &GUI::IObject::SetFocus,
                                                       &window->GetFocusChangedEvent());
        if (!addParam(subId, wrapper, CParamInfo(0, 0.0, 1.0, 0.0, subId.c_str()), "focus", false))
            return false;
    }
    if (std::string subId = ReferencedSubId(attributes, "opacity"); !subId.empty() && window != nullptr)
    {
        auto* wrapper = new TParam<GUI::IObject, float>(window, &GUI::IObject::GetOpacity,
                                                        &GUI::IObject::SetOpacity, &window->GetOpacityChangedEvent());
        // The value given to the info is the window's present opacity, so the opacity attribute
        // must have been applied before publishing.
        if (!addParam(subId, wrapper, CParamInfo(2, 0.0, 1.0, window->GetOpacity(), subId.c_str()), "opacity",
                      false))
            return false;
    }
    if (std::string subId = ReferencedSubId(attributes, "visible"); !subId.empty())
    {
        // Bound to the controller and not to the window, so that a write runs the whole opening or
        // closing, with open list, position and owner state, and not just a change of visibility.
        auto* wrapper = new TParam<CWindowController, bool>(&controller, &CWindowController::IsOpen,
                                                            &CWindowController::SetOpen,
                                                            &controller.GetShownChangedEvent());
        if (!addParam(subId, wrapper, CParamInfo(0, 0.0, 1.0, controller.IsOpen() ? 1.0 : 0.0, subId.c_str()),
                      "visible", false))
            return false;
    }
    if (std::string subId = ReferencedSubId(attributes, "modal"); !subId.empty())
    {
        // No event of the controller: only writes through this object notify.
        auto* wrapper = new TParam<CWindowController, bool>(&controller, &CWindowController::IsModal,
                                                            &CWindowController::SetModal);
        if (!addParam(subId, wrapper, CParamInfo(0, 0.0, 1.0, controller.IsModal() ? 1.0 : 0.0, subId.c_str()),
                      "modal", false))
            return false;
    }
    if (std::string subId = ReferencedSubId(attributes, "title"); !subId.empty())
    {
        // As with modal, no event is passed, so a title set directly on the controller is not
        // announced through this object.
        auto* wrapper = new CTitle(&controller, &CWindowController::GetTitle, &CWindowController::SetTitle);
        Obj::CStringInfo info(subId.c_str());
        const bool described = m_modelFactory.ReadObjectInfoAttributesBelow(info, attributes, "title");
        wrapper->GetWritableInfo().CopyFrom(info);
        if (!(model.AddObject(subId.c_str(), static_cast<Obj::ICaptureString*>(wrapper), required, 1) && described))
            return false;
    }
    struct SPosition
    {
        const char* name;
        const char* label;
        double (CWindowController::*getter)() const;
        void (CWindowController::*setter)(double);
        Core::IEventProvider& (CWindowController::*event)();
    };
    static constexpr SPosition kPositions[] = {
        {"h_position", "H Position", &CWindowController::GetX, &CWindowController::SetX,
         &CWindowController::GetXChangedEvent},
        {"v_position", "V Position", &CWindowController::GetY, &CWindowController::SetY,
         &CWindowController::GetYChangedEvent}};
    for (const SPosition& position : kPositions)
    {
        // An axis without a reference is passed over, and the other one can still be published.
        const std::string subId = ReferencedSubId(attributes, position.name);
        if (subId.empty())
            continue;
        auto* wrapper = new TParam<CWindowController, double>(&controller, position.getter, position.setter,
                                                              &(controller.*position.event)());
        // The text format prints whole numbers: 12.6 is shown as 13, while the stored coordinate
        // keeps its fraction.
        CParamInfo info(1, 0.0, 2147483647.0, (controller.*position.getter)(), position.label, nullptr, nullptr,
                        new Obj::CParamValueToText("%.0f", false, "{value}"));
        if (!addParam(subId, wrapper, info, position.name, true))
            return false;
    }
    return true;
}

// The text style is pushed first, so it is in force when the content begins; without
// inherit_text_style it starts from the skin's root font. If AddWindow fails, the content widget
// is not begun.
bool CSkinUIElementsHandler::BeginWindow(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, !Skin::GetBoolAttribute(attributes, "inherit_text_style"));
    auto* window = new GUI::CGenericWindow;
    window->SetHideOnClose(true);
    ApplyWindowStyle(*window, attributes);
    if (!AddWindow(window, attributes))
        return false;
    const Core::CNamedAttributes content = MakeWindowContentAttributes(attributes);
    return BeginWidget(content);
}

// Differs from BeginWindow in that inherit_text_style is not consulted and the content begins as a
// sub-skin.
bool CSkinUIElementsHandler::BeginSubSkinWindow(const Core::IConstNamedAttributes& attributes)
{
    // A sub-skin window always starts from the skin's own root font.
    PushTextStyle(attributes, true);
    auto* window = new GUI::CGenericWindow;
    window->SetHideOnClose(true);
    ApplyWindowStyle(*window, attributes);
    if (!AddWindow(window, attributes))
        return false;
    const Core::CNamedAttributes content = MakeWindowContentAttributes(attributes);
    return BeginSubSkin(content);
}

} // namespace Orvel::AppEngine
