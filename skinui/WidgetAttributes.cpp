// The attributes that every widget element understands, and the input and
// state objects that a widget publishes under its id.

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/MessageLog.h"
#include "core/Ownership.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/description/StringInfo.h"
#include "graphics/Cursor.h"
#include "gui/core/LightWidget.h"
#include "gui/core/WidgetDrawers.h"
#include "gui/win32/WidgetBase.h"
#include "gui/core/WidgetInterfaces.h"
#include "gui/support/ResourcesManager.h"
#include "gui/win32/WindowInterfaces.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/ValueWrappers.h"
#include "skin/model/SkinModel.h"
#include "skinui/DragDropCaptures.h"
#include "skinui/DragDropConnect.h"
#include "skinui/SkinUI.h"
#include "skinui/SkinUIElementsHandler.h"
#include "skinui/SkinUIVocabularies.h"
#include "skinui/WidgetInputWrappers.h"
#include "skinui/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

using Obj::CParamInfo;
using CFocusParam =
    DataModel::TCaptureValueWrapper<GUI::IObject, Obj::IConstParamInfo, CParamInfo, bool, bool>;
using COpacityParam =
    DataModel::TCaptureValueWrapper<GUI::IObject, Obj::IConstParamInfo, CParamInfo, float, float>;
using CMouseOverParam = TConstParamWrapper<GUI::IWidgetBase, bool>;
using CCharactersString = DataModel::TConstCaptureValueWrapper<CWidgetKeyEventsWrapper, Obj::IConstStringInfo,
                                                               Obj::CStringInfo, const char*>;

// The system cursors by the name after "system::" (case counts), in kind order.
constexpr const char* kSystemCursors[] = {"normal", "hand",    "cross",  "wait",         "up",
                                          "size",   "size_h",  "size_v", "size_up_left", "size_up_right",
                                          "no",     "working", "Ibeam",  "open_hand"};

// The state of a drag source or a drop target: in progress (0 or 1) and the
// operation (0, 1, 2 or 4), each published when its identifier is not empty.
template <class Capture>
bool PublishDragDropState(CSkinModelFactory& factory, const std::string& activeId, const std::string& operationId,
                          Capture& capture)
{
    ISkinModel& model = factory.GetModel();
    bool result = true;
    if (!activeId.empty())
    {
        auto* active = CreateConstValueWrapper(&capture, &Capture::IsDragging, &capture.GetDraggingChangedEvent(),
                                               nullptr, CParamInfo(0, 0.0, 1.0, 0.0, activeId.c_str()));
        result = model.AddObject(activeId.c_str(), static_cast<Obj::IConstCaptureParam*>(active),
                                 &factory.GetRequiredObjects(), 1);
    }
    if (result && !operationId.empty())
    {
        auto* operation =
            CreateConstValueWrapper(&capture, &Capture::GetOperationCode, &capture.GetDragOperationChangedEvent(),
                                    nullptr, CParamInfo(1, 0.0, 4.0, 0.0, operationId.c_str()));
        result = model.AddObject(operationId.c_str(), static_cast<Obj::IConstCaptureParam*>(operation),
                                 &factory.GetRequiredObjects(), 1);
    }
    return result;
}

} // namespace

// Cursor -------------------------------------------------------------------------------------------

GUI::CCursor* CSkinUIElementsHandler::ResolveCursor(const Core::IConstNamedAttributes& attributes)
{
    const std::unique_ptr<char[]> path(
        Skin::GetPathAttribute(attributes, "cursor", m_parser.GetCurrentDirectory()));
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    const std::string resolved = path.get();
    static constexpr const char kSystem[] = "system::";
    if (const size_t at = resolved.find(kSystem); at != std::string::npos)
    {
        const std::string name = resolved.substr(at + sizeof(kSystem) - 1);
        for (int kind = 0; kind < static_cast<int>(std::size(kSystemCursors)); ++kind)
        {
            if (name == kSystemCursors[kind])
            {
                GUI::ICursor* cursor = Graphics::CreateSystemCursor(kind);
                if (auto* result = dynamic_cast<GUI::CCursor*>(cursor))
                    return result;
                delete cursor;
                return nullptr;
            }
        }
        Log(1, ("'" + name + "': unknown system cursor. Using default cursor instead.").c_str());
        return nullptr;
    }
    GUI::ICursor* cursor = m_resourceProvider != nullptr
                               ? m_resourceProvider->GetCursor(resolved.c_str())
                               : Graphics::GetResourcesManager()->GetCursor(resolved.c_str());
    if (auto* result = dynamic_cast<GUI::CCursor*>(cursor))
        return result;
    delete cursor;
    Log(1, ("'" + resolved + "': could not load cursor. Using default cursor instead.").c_str());
    return nullptr;
}

// Drawing modes ---------------------------------------------------------------------------------------

bool CSkinUIElementsHandler::ApplyLightWidgetAttributes(GUI::ILightWidget& widget,
                                                        const Core::IConstNamedAttributes& attributes,
                                                        bool mouseSensitive)
{
    const char* buffered = attributes.GetValue("buffered") != nullptr ? "buffered" : "anti_flicker";
    if (Skin::GetBoolAttribute(attributes, buffered))
        widget.SetCacheEnabled(true);
    if (const char* blend = attributes.GetValue("blend_mode"))
        widget.SetDrawingMode(GetBlendMode(blend));
    return ApplyWidgetAttributes(widget, attributes, mouseSensitive, widget.GetGraphics());
}

bool CSkinUIElementsHandler::ApplyNativeWidgetAttributes(GUI::IWidget& widget,
                                                         const Core::IConstNamedAttributes& attributes,
                                                         bool mouseSensitive)
{
    int offscreen = -1;
    if (Skin::IsValueEqual(attributes, "offscreen_type", "card"))
        offscreen = 1;
    else if (Skin::IsValueEqual(attributes, "offscreen_type", "none"))
        offscreen = 0;
    else if (Skin::IsValueEqual(attributes, "offscreen_type", "memory"))
        offscreen = 2;
    for (const char* name : {"anti_flicker", "buffered"})
    {
        if (attributes.GetValue(name) != nullptr && !Skin::GetBoolAttribute(attributes, name))
            offscreen = 0;
    }
    if (offscreen >= 0)
        widget.SetOffscreenMode(offscreen);

    if (attributes.GetValue("redraw_priority") != nullptr)
        widget.SetHighRedrawPriority(Skin::IsValueEqual(attributes, "redraw_priority", "high"));
    else if (m_skinUI.GetRefreshPriority() > 1)
        widget.SetHighRedrawPriority(true);

    // A native drag source shows itself with its children while it is dragged.
    Graphics::I2DGraphics* dragImage = nullptr;
    if (attributes.GetValue("drag_source_ids") != nullptr)
    {
        if (auto* native = dynamic_cast<GUI::CWidgetBase*>(&widget))
        {
            auto* graphics = new GUI::CRecursiveWidgetGraphics(native);
            m_modelFactory.GetModel().AddOwnedObject(new CoreUtilities::TDestroyAdapter<GUI::CRecursiveWidgetGraphics>(graphics));
            dragImage = graphics;
        }
    }
    return ApplyWidgetAttributes(widget, attributes, mouseSensitive, dragImage);
}

double CSkinUIElementsHandler::ReadOpacity(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* text = attributes.GetValue(name);
    const double value = text != nullptr && std::strchr(text, '%') != nullptr
                             ? Skin::GetDoubleValue(attributes, name, 100.0) * 0.01
                             : Skin::GetDoubleValue(attributes, name, 1.0);
    if (!(value >= 0.0))
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

// The common step -----------------------------------------------------------------------------------

std::string CSkinUIElementsHandler::ReferencedSubId(const Core::IConstNamedAttributes& attributes,
                                                    const char* name) const
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr || id[0] == '\0')
        return {};
    std::string subId = std::string(id) + "." + name;
    return m_modelFactory.IsRequired(subId.c_str()) ? subId : std::string();
}

bool CSkinUIElementsHandler::ApplyWidgetAttributes(GUI::IWidgetBase& widget,
                                                   const Core::IConstNamedAttributes& attributes,
                                                   bool mouseSensitive, Graphics::I2DGraphics* dragImage)
{
    if (std::unique_ptr<GUI::CCursor> cursor{ResolveCursor(attributes)})
        widget.SetCursor(cursor.get());

    widget.SetVisible(!Skin::IsValueFalse(attributes, "visible"));
    if (attributes.GetValue("auto_focus") != nullptr)
        widget.SetAutoFocus(!Skin::IsValueFalse(attributes, "auto_focus"));
    if (attributes.GetValue("accept_focus") != nullptr)
        widget.SetAcceptFocus(!Skin::IsValueFalse(attributes, "accept_focus"));

    // A passive widget reacts to the mouse only when asked to, unless it is a
    // drag source, which must see the press that starts a drag.
    if (mouseSensitive || attributes.GetValue("drag_source_ids") != nullptr)
        widget.SetMouseSensitive(!Skin::IsValueFalse(attributes, "mouse_sensitive"));
    else
        widget.SetMouseSensitive(Skin::GetBoolAttribute(attributes, "mouse_sensitive"));

    m_modelFactory.ExposeEnabled(widget, attributes, nullptr);

    if (const char* opacity = attributes.GetValue("opacity"); opacity != nullptr && opacity[0] != '\0')
        widget.SetOpacity(static_cast<float>(ReadOpacity(attributes, "opacity")));

    const char* id = attributes.GetValue("id");
    const bool hasId = id != nullptr && id[0] != '\0';
    bool result = true;
    if (const char* sources = attributes.GetValue("drag_source_ids"); sources != nullptr && sources[0] != '\0')
        result = MakeDragSource(widget, attributes, hasId, dragImage);
    if (result && attributes.GetValue("drop_target_ids") != nullptr)
        result = MakeDropTarget(widget, attributes, hasId);
    if (!hasId || !result)
        return result;
    return PublishInputObjects(widget, attributes);
}

// Drag and drop -------------------------------------------------------------------------------------

bool CSkinUIElementsHandler::MakeDragSource(GUI::IWidgetBase& widget, const Core::IConstNamedAttributes& attributes,
                                            bool hasId, Graphics::I2DGraphics* dragImage)
{
    auto* source = new CModelDragSourceCapture;
    m_modelFactory.GetModel().AddOwnedObject(new CoreUtilities::TDestroyAdapter<CModelDragSourceCapture>(source));
    if (attributes.GetValue("drag_operations") != nullptr)
        source->SetAllowedOperations(GetDragOperations(attributes));
    source->SetDragImage(dragImage);
    m_skinUI.AddCaptureSource(*source);
    // Which model objects the drag carries is bound when the objects are linked.
    auto* connect = new CDragSourcesConnect(source, this, &widget);
    connect->ReadAttributes(attributes);
    m_modelFactory.AddLinkCommand(connect);
    if (!hasId)
        return true;
    m_modelFactory.ExposeEnabled(*source, attributes, "drag_");
    return PublishDragDropState(m_modelFactory, ReferencedSubId(attributes, "dragging"),
                                ReferencedSubId(attributes, "drag_operation"), *source);
}

bool CSkinUIElementsHandler::MakeDropTarget(GUI::IWidgetBase& widget, const Core::IConstNamedAttributes& attributes,
                                            bool hasId)
{
    auto* target = new CModelDropTargetCapture;
    m_modelFactory.GetModel().AddOwnedObject(new CoreUtilities::TDestroyAdapter<CModelDropTargetCapture>(target));
    m_skinUI.AddCaptureSource(*target);
    auto* connect = new CDropTargetsConnect(target, this, &widget);
    connect->ReadAttributes(attributes);
    m_modelFactory.AddLinkCommand(connect);
    if (!hasId)
        return true;
    m_modelFactory.ExposeEnabled(*target, attributes, "drop_");
    bool result = PublishDragDropState(m_modelFactory, ReferencedSubId(attributes, "dropping"),
                                       ReferencedSubId(attributes, "drop_operation"), *target);
    if (const std::string subId = ReferencedSubId(attributes, "dropped"); result && !subId.empty())
        result = m_modelFactory.GetModel().AddObject(subId.c_str(), &target->GetDroppedEvent(),
                                                     &m_modelFactory.GetRequiredObjects(), 0);
    return result;
}

bool CSkinUIElementsHandler::PublishInputObjects(GUI::IWidgetBase& widget,
                                                 const Core::IConstNamedAttributes& attributes)
{
    ISkinModel& model = m_modelFactory.GetModel();
    ISkinModelExposure* required = &m_modelFactory.GetRequiredObjects();
    bool result = true;
    // Each description reads the element's "<name>.name", "<name>.comment" and
    // the like; the ranges are fixed.
    auto describe = [&](CParamInfo& info, const char* name)
    { return name == nullptr || m_modelFactory.ReadObjectInfoAttributesBelow(info, attributes, name); };
    auto addConst = [&](const std::string& subId, Obj::IConstCaptureParam* object, bool described)
    {
        const bool added = model.AddObject(subId.c_str(), object, required, 1);
        result = result && added && described;
    };

    if (const std::string subId = ReferencedSubId(attributes, "mouse_over"); !subId.empty())
    {
        auto* wrapper = new CMouseOverParam(&widget, &GUI::IWidgetBase::IsMouseOver,
                                            &widget.GetMouseOverChangedEvent(), nullptr);
        wrapper->GetWritableInfo().CopyFrom(CParamInfo(0, 0.0, 1.0, 0.0, subId.c_str()));
        addConst(subId, static_cast<Obj::IConstCaptureParam*>(wrapper), true);
    }

    // The four position objects share one wrapper, made for the first of them.
    CWidgetMousePositionWrapper* position = nullptr;
    struct SPositionObject
    {
        const char* name;
        double (CWidgetMousePositionWrapper::*getter)() const;
        bool x;
    };
    static constexpr SPositionObject kPositions[] = {
        {"mouse_position.x", &CWidgetMousePositionWrapper::GetX, true},
        {"mouse_position.y", &CWidgetMousePositionWrapper::GetY, false},
        {"mouse_screen_position.x", &CWidgetMousePositionWrapper::GetScreenX, true},
        {"mouse_screen_position.y", &CWidgetMousePositionWrapper::GetScreenY, false}};
    for (const SPositionObject& object : kPositions)
    {
        const std::string subId = ReferencedSubId(attributes, object.name);
        if (subId.empty())
            continue;
        if (position == nullptr)
        {
            position = new CWidgetMousePositionWrapper(widget, GetPixelScaleFactor());
            model.AddOwnedObject(position);
        }
        CParamInfo info(2, -DBL_MAX, DBL_MAX, 0.0, subId.c_str());
        const bool described = describe(info, object.name);
        Core::IEventProvider& changed =
            object.x ? position->GetXChangedEvent() : position->GetYChangedEvent();
        addConst(subId, CreateConstValueWrapper(position, object.getter, &changed, nullptr, info), described);
    }
    if (!result)
        return false;

    if (const std::string subId = ReferencedSubId(attributes, "mouse_down"); !subId.empty())
    {
        auto* buttons = new CWidgetMouseButtonsState(widget);
        model.AddOwnedObject(buttons);
        CParamInfo info(2, 0.0, 4.0, 0.0, subId.c_str());
        const bool described = describe(info, "mouse_down");
        addConst(subId,
                 CreateConstValueWrapper(buttons, &CWidgetMouseButtonsState::GetButtons,
                                         &buttons->GetChangedEvent(), nullptr, info),
                 described);
    }
    if (!result)
        return false;

    const std::string wheelUp = ReferencedSubId(attributes, "mouse_wheel_up");
    const std::string wheelDown = ReferencedSubId(attributes, "mouse_wheel_down");
    if (!wheelUp.empty() || !wheelDown.empty())
    {
        auto* wheel = new CWidgetMouseWheelEventsWrapper(widget);
        model.AddOwnedObject(wheel);
        if (!wheelUp.empty())
            result = model.AddObject(wheelUp.c_str(), &wheel->GetWheelUpEvent(), required, 0) && result;
        if (!wheelDown.empty())
            result = model.AddObject(wheelDown.c_str(), &wheel->GetWheelDownEvent(), required, 0) && result;
    }
    if (!result)
        return false;

    if (const std::string subId = ReferencedSubId(attributes, "mouse_double_clicked"); !subId.empty())
    {
        auto* doubleClick = new CWidgetMouseDoubleClickEventWrapper(widget);
        model.AddOwnedObject(doubleClick);
        result = model.AddObject(subId.c_str(), &doubleClick->GetDoubleClickEvent(), required, 0);
    }
    if (!result || !PublishKeyObjects(widget, attributes, false) ||
        !PublishKeyObjects(widget, attributes, true))
        return false;

    if (const std::string subId = ReferencedSubId(attributes, "focus"); !subId.empty())
    {
        CParamInfo info(0, 0.0, 1.0, 0.0, subId.c_str());
        const bool described = describe(info, "focus");
        auto* wrapper = new CFocusParam(&widget, &GUI::IObject::HasFocus, &GUI::IObject::SetFocus,
                                        &widget.GetFocusChangedEvent());
        wrapper->GetWritableInfo().CopyFrom(info);
        result = model.AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(wrapper), required, 1) &&
                 described;
    }
    if (!result)
        return false;
    if (const std::string subId = ReferencedSubId(attributes, "opacity"); !subId.empty())
    {
        CParamInfo info(2, 0.0, 1.0, widget.GetOpacity(), subId.c_str());
        const bool described = describe(info, "opacity");
        auto* wrapper = new COpacityParam(&widget, &GUI::IObject::GetOpacity, &GUI::IObject::SetOpacity,
                                          &widget.GetOpacityChangedEvent());
        wrapper->GetWritableInfo().CopyFrom(info);
        result = model.AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(wrapper), required, 1) &&
                 described;
    }
    return result;
}

bool CSkinUIElementsHandler::PublishKeyObjects(GUI::IWidgetBase& widget,
                                               const Core::IConstNamedAttributes& attributes, bool released)
{
    const char* base = released ? "key_released" : "key_pressed";
    const std::string eventId = ReferencedSubId(attributes, base);
    if (eventId.empty())
        return true;
    ISkinModel& model = m_modelFactory.GetModel();
    ISkinModelExposure* required = &m_modelFactory.GetRequiredObjects();
    const char* keys = attributes.GetValue("handled_keys");
    CWidgetKeyEventsWrapper* wrapper =
        released ? static_cast<CWidgetKeyEventsWrapper*>(new CWidgetKeyUpEventsWrapper(widget, keys))
                 : new CWidgetKeyDownEventsWrapper(widget, keys);
    model.AddOwnedObject(wrapper);
    bool result = model.AddObject(eventId.c_str(), &wrapper->GetKeyEvent(), required, 0);

    const std::string keyName = std::string(base) + ".key";
    const std::string keyId = eventId + ".key";
    CParamInfo info(1, 0.0, 38.0, 0.0, keyId.c_str(), nullptr, nullptr,
                    new Obj::CEnumToText(kKeyCodeTexts, 0, false));
    const bool described = m_modelFactory.ReadObjectInfoAttributesBelow(info, attributes, keyName.c_str());
    auto* key = CreateConstValueWrapper(wrapper, &CWidgetKeyEventsWrapper::GetKey,
                                        &wrapper->GetKeyChangedEvent(), nullptr, info);
    // The key code comes with its event, referenced or not.
    result = model.AddObject(keyId.c_str(), static_cast<Obj::IConstCaptureParam*>(key), nullptr, 1) &&
             described && result;

    const std::string charactersName = std::string(base) + ".characters";
    if (const std::string charactersId = ReferencedSubId(attributes, charactersName.c_str());
        !charactersId.empty())
    {
        auto* characters = new CCharactersString(wrapper, &CWidgetKeyEventsWrapper::GetCharacters,
                                                 &wrapper->GetCharactersChangedEvent(), nullptr);
        characters->GetWritableInfo().SetName(charactersId.c_str());
        result = model.AddObject(charactersId.c_str(), static_cast<Obj::IConstCaptureString*>(characters),
                                 required, 1) &&
                 result;
    }
    return result;
}

// Sizes -----------------------------------------------------------------------------------------------

bool CSkinUIElementsHandler::ApplyWidgetSize(Graphics::I2DSize& size,
                                             const Core::IConstNamedAttributes& attributes)
{
    const int width = static_cast<int>(Skin::GetAttributeStrictNumber(attributes, "width", -1.0));
    const int height = static_cast<int>(Skin::GetAttributeStrictNumber(attributes, "height", -1.0));
    const double scale = GetPixelScaleFactor();
    Core::C2DSize current = size.GetSize();
    if (width != -1)
        current.width = static_cast<int>(std::lround(width * scale));
    if (height != -1)
        current.height = static_cast<int>(std::lround(height * scale));
    size.SetSize(current);
    return true;
}

bool CSkinUIElementsHandler::ApplyNativeWidgetSize(GUI::IWidget& widget,
                                                   const Core::IConstNamedAttributes& attributes)
{
    const Core::C2DSize own = widget.GetSize();
    const double width = Skin::GetAttributeStrictNumber(attributes, "width", -1.0);
    const double height = Skin::GetAttributeStrictNumber(attributes, "height", -1.0);
    const int w = width != -1.0 ? static_cast<int>(width) : own.width;
    const int h = height != -1.0 ? static_cast<int>(height) : own.height;
    const double scale = GetPixelScaleFactor();
    widget.SetSize(
        Core::C2DSize{static_cast<int>(std::lround(w * scale)), static_cast<int>(std::lround(h * scale))});
    return true;
}

} // namespace Orvel::AppEngine
