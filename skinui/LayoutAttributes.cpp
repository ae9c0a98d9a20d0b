// The layout attributes of the elements: group cells, the options of a child
// in its container, the layout cell of a widget element, and the objects that
// publish them under the element's id.

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "core/MessageLog.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "gui/core/LightWidget.h"
#include "gui/core/WidgetInterfaces.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/ActionWrappers.h"
#include "skin/model/SkinModel.h"
#include "skinui/SkinUI.h"
#include "skinui/SkinUIElementsHandler.h"
#include "skinui/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

using Obj::CParamInfo;

template <class Owner, class V>
using TLayoutParam =
    DataModel::TCaptureValueWrapper<Owner, Obj::IConstParamInfo, CParamInfo, V, DataModel::TWrapperSetType<V>>;
// One int of a cell's size, offset or position, read (and written) as the whole structure.
template <class Struct>
using TCellField = DataModel::TCaptureValueSubStructWrapper<Layout::ILayoutCell, Obj::IConstParamInfo, CParamInfo,
                                                            Struct, int>;
using CCellPositionField = DataModel::TConstCaptureValueSubStructWrapper<Layout::ILayoutCell, Obj::IConstParamInfo,
                                                                         CParamInfo, Core::C2DPoint, int>;

} // namespace
} // namespace Orvel::AppEngine

namespace Orvel::AppEngine
{
namespace
{

CParamInfo DescribeLayoutValue(int type, double min, double max, double value, const char* name, const char* texts)
{
    Obj::IParamValueToText* converter = nullptr;
    if (texts != nullptr)
        converter = new Obj::CEnumToText(texts, 0, false);
    else if (type == 1)
        converter = new Obj::CParamValueToText("%.0f", false, "{value}");
    return CParamInfo(type, min, max, value, name, nullptr, nullptr, converter);
}

} // namespace

// One published object of the layout tables ------------------------------------------------------

// Adds the wrapper under <id>.<name> with the description: the object's own
// description attributes, with "min", "max" and "default" when `ranged`.
template <class Wrapper>
static bool AddLayoutObject(CSkinModelFactory& factory, const std::string& subId, const char* name,
                            Wrapper* wrapper, CParamInfo info, bool ranged,
                            const Core::IConstNamedAttributes& attributes)
{
    const bool described = ranged ? factory.ReadRangeAttributes(info, attributes, name)
                                  : factory.ReadObjectInfoAttributesBelow(info, attributes, name);
    wrapper->GetWritableInfo().CopyFrom(info);
    bool added;
    if constexpr (std::is_base_of_v<Obj::ICaptureParam, Wrapper>)
        added = factory.GetModel().AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(wrapper),
                                             &factory.GetRequiredObjects(), 1);
    else
        added = factory.GetModel().AddObject(subId.c_str(), static_cast<Obj::IConstCaptureParam*>(wrapper),
                                             &factory.GetRequiredObjects(), 1);
    return added && described;
}

// Group cells -----------------------------------------------------------------------------------------

bool CSkinUIElementsHandler::ApplyGroupCellAttributes(Layout::IGroupLayoutCell& cell,
                                                      const Core::IConstNamedAttributes& attributes)
{
    using Layout::EHAlign;
    using Layout::EVAlign;
    const EHAlign hAlign = Skin::IsValueEqual(attributes, "internal_h_align", "left")    ? EHAlign::Left
                           : Skin::IsValueEqual(attributes, "internal_h_align", "right") ? EHAlign::Right
                                                                                         : EHAlign::Center;
    const EVAlign vAlign = Skin::IsValueEqual(attributes, "internal_v_align", "top")      ? EVAlign::Top
                           : Skin::IsValueEqual(attributes, "internal_v_align", "bottom") ? EVAlign::Bottom
                                                                                          : EVAlign::Center;
    cell.SetInternalHAlign(hAlign);
    cell.SetInternalVAlign(vAlign);
    cell.SetDisplay(!Skin::IsValueFalse(attributes, "display"));
    cell.SetOffset(
        {Skin::GetIntAttribute(attributes, "h_offset", 0), Skin::GetIntAttribute(attributes, "v_offset", 0)});

    double scaling = 1.0;
    bool scaled = m_parser.GetNumberOrFormula(attributes, "scaling", scaling);
    if (scaled && !std::isfinite(scaling))
    {
        // An infinite or undefined scale would poison every size of the tree.
        Log(0, ("Line " + std::to_string(m_parser.GetCurrentLineNumber()) + ":'" +
                attributes.GetValue("scaling") + "' is an invalid formula.")
                   .c_str());
        scaled = false;
    }
    if (scaled)
        cell.SetZoom(scaling);
    cell.SetMinSize({Skin::GetIntAttribute(attributes, "min_width", -1),
                     Skin::GetIntAttribute(attributes, "min_height", -1)});
    cell.SetMaxSize({Skin::GetIntAttribute(attributes, "max_width", -1),
                     Skin::GetIntAttribute(attributes, "max_height", -1)});
    if (!scaled)
        return false;
    const char* id = attributes.GetValue("id");
    if (id == nullptr || id[0] == '\0')
        return true;

    CSkinModelFactory& factory = m_modelFactory;
    using GroupInt = TLayoutParam<Layout::IGroupLayoutCell, int>;
    using Layout::ILayoutCell;
    struct SStep
    {
        const char* name;
        std::function<bool(const std::string&)> publish;
    };
    const double sizeMax = static_cast<double>(INT_MAX);
    using SizeField = TCellField<Core::C2DSize>;
    using CWidth = DataModel::TIntField<Core::C2DSize, &Core::C2DSize::width>;
    using CHeight = DataModel::TIntField<Core::C2DSize, &Core::C2DSize::height>;
    auto sizeObject = [&](const char* name, const char* label, Core::C2DSize (ILayoutCell::*get)(),
                          void (ILayoutCell::*set)(const Core::C2DSize&), bool height, double min, double max,
                          Core::IEventProvider* event)
    {
        return SStep{name, [=, &cell, &factory, &attributes](const std::string& subId)
                     {
                         auto* field = height ? new SizeField(&cell, get, set, &CHeight::Get, &CHeight::Set, event)
                                              : new SizeField(&cell, get, set, &CWidth::Get, &CWidth::Set, event);
                         return AddLayoutObject(factory, subId, name, field,
                                                DescribeLayoutValue(1, min, max, field->GetValue(), label, nullptr), true,
                                                attributes);
                     }};
    };
    const Core::C2DSize minSize = cell.GetMinSize();
    const Core::C2DSize maxSize = cell.GetMaxSize();
    const SStep steps[] = {
        {"h_margin",
         [&](const std::string& subId)
         {
             return AddLayoutObject(factory, subId, "h_margin",
                                    new GroupInt(&cell, &Layout::IGroupLayoutCell::GetHMargin,
                                                 &Layout::IGroupLayoutCell::SetHMargin),
                                    DescribeLayoutValue(1, Skin::GetIntAttribute(attributes, "min_h_margin", -100),
                                             Skin::GetIntAttribute(attributes, "max_h_margin", 100),
                                             cell.GetHMargin(), "H Margin", nullptr),
                                    true, attributes);
         }},
        {"v_margin",
         [&](const std::string& subId)
         {
             return AddLayoutObject(factory, subId, "v_margin",
                                    new GroupInt(&cell, &Layout::IGroupLayoutCell::GetVMargin,
                                                 &Layout::IGroupLayoutCell::SetVMargin),
                                    DescribeLayoutValue(1, Skin::GetIntAttribute(attributes, "min_v_margin", -100),
                                             Skin::GetIntAttribute(attributes, "max_v_margin", 100),
                                             cell.GetVMargin(), "V Margin", nullptr),
                                    true, attributes);
         }},
        {"internal_h_align",
         [&](const std::string& subId)
         {
             using W = TLayoutParam<Layout::IGroupLayoutCell, EHAlign>;
             return AddLayoutObject(factory, subId, "internal_h_align",
                                    new W(&cell, &Layout::IGroupLayoutCell::GetInternalHAlign,
                                          &Layout::IGroupLayoutCell::SetInternalHAlign),
                                    DescribeLayoutValue(1, 0, 2, static_cast<int>(cell.GetInternalHAlign()),
                                             "Internal H-Align", "left;center;right"),
                                    false, attributes);
         }},
        {"internal_v_align",
         [&](const std::string& subId)
         {
             using W = TLayoutParam<Layout::IGroupLayoutCell, EVAlign>;
             return AddLayoutObject(factory, subId, "internal_v_align",
                                    new W(&cell, &Layout::IGroupLayoutCell::GetInternalVAlign,
                                          &Layout::IGroupLayoutCell::SetInternalVAlign),
                                    DescribeLayoutValue(1, 0, 2, static_cast<int>(cell.GetInternalVAlign()),
                                             "Internal V-Align", "top;center;bottom"),
                                    false, attributes);
         }},
        {"display",
         [&](const std::string& subId)
         {
             using W = TLayoutParam<Layout::ILayoutCell, bool>;
             return AddLayoutObject(
                 factory, subId, "display",
                 new W(&cell, &Layout::ILayoutCell::GetDisplay, &Layout::ILayoutCell::SetDisplay),
                 DescribeLayoutValue(0, 0, 1, cell.GetDisplay() ? 1 : 0, "Display", "false;true"), false, attributes);
         }},
        {"scaling",
         [&](const std::string& subId)
         {
             using W = TLayoutParam<Layout::ILayoutCell, double>;
             return AddLayoutObject(
                 factory, subId, "scaling",
                 new W(&cell, &Layout::ILayoutCell::GetZoom, &Layout::ILayoutCell::SetZoom),
                 CParamInfo(2, 0.0, std::max(100.0, cell.GetZoom()), cell.GetZoom(), "Scaling"), true,
                 attributes);
         }},
        {"width",
         [&](const std::string& subId)
         {
             auto* field = new SizeField(&cell, &ILayoutCell::GetSize, &ILayoutCell::SetSize, &CWidth::Get,
                                         &CWidth::Set, &cell.GetSizeChangedEvent());
             return AddLayoutObject(factory, subId, "width", field,
                                    DescribeLayoutValue(1, minSize.width > 0 ? minSize.width : 0,
                                             maxSize.width < 0 ? sizeMax : maxSize.width, field->GetValue(),
                                             "Width", nullptr),
                                    true, attributes);
         }},
        {"height",
         [&](const std::string& subId)
         {
             auto* field = new SizeField(&cell, &ILayoutCell::GetSize, &ILayoutCell::SetSize, &CHeight::Get,
                                         &CHeight::Set, &cell.GetSizeChangedEvent());
             return AddLayoutObject(factory, subId, "height", field,
                                    DescribeLayoutValue(1, minSize.height > 0 ? minSize.height : 0,
                                             maxSize.height < 0 ? sizeMax : maxSize.height, field->GetValue(),
                                             "Height", nullptr),
                                    true, attributes);
         }},
        sizeObject("min_width", "Min Width", &ILayoutCell::GetMinSize, &ILayoutCell::SetMinSize, false, -1,
                   sizeMax, nullptr),
        sizeObject("min_height", "Min Height", &ILayoutCell::GetMinSize, &ILayoutCell::SetMinSize, true, -1,
                   sizeMax, nullptr),
        sizeObject("max_width", "Max Width", &ILayoutCell::GetMaxSize, &ILayoutCell::SetMaxSize, false, -1,
                   sizeMax, nullptr),
        sizeObject("max_height", "Max Height", &ILayoutCell::GetMaxSize, &ILayoutCell::SetMaxSize, true, -1,
                   sizeMax, nullptr),
        {"h_position",
         [&](const std::string& subId)
         {
             auto* field = new CCellPositionField(&cell, &ILayoutCell::GetPosition,
                                                  &DataModel::TIntField<Core::C2DPoint, &Core::C2DPoint::x>::Get,
                                                  cell.GetPositionChangedEvent());
             return AddLayoutObject(factory, subId, "h_position", field,
                                    DescribeLayoutValue(1, 0, sizeMax, field->GetValue(), "H Position", nullptr), true,
                                    attributes);
         }},
        {"v_position",
         [&](const std::string& subId)
         {
             auto* field = new CCellPositionField(&cell, &ILayoutCell::GetPosition,
                                                  &DataModel::TIntField<Core::C2DPoint, &Core::C2DPoint::y>::Get,
                                                  cell.GetPositionChangedEvent());
             return AddLayoutObject(factory, subId, "v_position", field,
                                    DescribeLayoutValue(1, 0, sizeMax, field->GetValue(), "V Position", nullptr), true,
                                    attributes);
         }},
        // The offsets start at the default 0 whatever the attribute gave.
        {"h_offset",
         [&](const std::string& subId)
         {
             return AddLayoutObject(
                 factory, subId, "h_offset",
                 new TCellField<Core::C2DVector>(&cell, &ILayoutCell::GetOffset, &ILayoutCell::SetOffset,
                                                 &DataModel::TIntField<Core::C2DVector, &Core::C2DVector::x>::Get,
                                                 &DataModel::TIntField<Core::C2DVector, &Core::C2DVector::x>::Set),
                 DescribeLayoutValue(1, 0, sizeMax, 0, "Horizontal Offset", nullptr), true, attributes);
         }},
        {"v_offset",
         [&](const std::string& subId)
         {
             return AddLayoutObject(
                 factory, subId, "v_offset",
                 new TCellField<Core::C2DVector>(&cell, &ILayoutCell::GetOffset, &ILayoutCell::SetOffset,
                                                 &DataModel::TIntField<Core::C2DVector, &Core::C2DVector::y>::Get,
                                                 &DataModel::TIntField<Core::C2DVector, &Core::C2DVector::y>::Set),
                 DescribeLayoutValue(1, 0, sizeMax, 0, "Vertical Offset", nullptr), true, attributes);
         }},
        {"BeginLayoutChange",
         [&](const std::string& subId)
         {
             auto* action =
                 new TActionWrapper<Layout::ILayoutCell>(&cell, &Layout::ILayoutCell::BeginLayoutChange);
             return factory.GetModel().AddObject(subId.c_str(), static_cast<Obj::IConstAction*>(action),
                                                 &factory.GetRequiredObjects(), 1);
         }},
        {"EndLayoutChange",
         [&](const std::string& subId)
         {
             auto* action =
                 new TActionWrapper<Layout::ILayoutCell>(&cell, &Layout::ILayoutCell::EndLayoutChange);
             return factory.GetModel().AddObject(subId.c_str(), static_cast<Obj::IConstAction*>(action),
                                                 &factory.GetRequiredObjects(), 1);
         }},
    };
    for (const SStep& step : steps)
    {
        const std::string subId = ReferencedSubId(attributes, step.name);
        if (!subId.empty() && !step.publish(subId))
            return false;
    }
    return true;
}

bool CSkinUIElementsHandler::ApplyGroupLayoutAttributes(Layout::CGroupLayoutCell& cell,
                                                        const Core::IConstNamedAttributes& attributes)
{
    bool result = ApplyGroupCellAttributes(cell, attributes);
    cell.SetReflow(Skin::GetBoolAttribute(attributes, "reflow"));
    cell.SetFlip(Skin::GetBoolAttribute(attributes, "flip"));
    cell.SetSpacingFlex(Skin::GetDoubleValue(attributes, "spacing_flex", 0.0));
    if (!result)
        return false;
    CSkinModelFactory& factory = m_modelFactory;
    using Layout::CGroupLayoutCell;
    if (const std::string subId = ReferencedSubId(attributes, "layout_type"); !subId.empty())
    {
        using W = TLayoutParam<CGroupLayoutCell, Layout::ELayoutType>;
        result = AddLayoutObject(
            factory, subId, "layout_type",
            new W(&cell, &CGroupLayoutCell::GetLayoutType, &CGroupLayoutCell::SetLayoutType),
            DescribeLayoutValue(1, 0, 2, static_cast<int>(cell.GetLayoutType()), "Layout", "horizontal;vertical;stack"),
            true, attributes);
    }
    if (!result)
        return false;
    if (const std::string subId = ReferencedSubId(attributes, "spacing"); !subId.empty())
    {
        result = AddLayoutObject(factory, subId, "spacing",
                                 new TLayoutParam<CGroupLayoutCell, int>(&cell, &CGroupLayoutCell::GetSpacing,
                                                                   &CGroupLayoutCell::SetSpacing),
                                 DescribeLayoutValue(1, Skin::GetIntAttribute(attributes, "min_spacing", -100),
                                          Skin::GetIntAttribute(attributes, "max_spacing", 100),
                                          cell.GetSpacing(), "Spacing", nullptr),
                                 true, attributes);
    }
    if (!result)
        return false;
    if (const std::string subId = ReferencedSubId(attributes, "reflow"); !subId.empty())
    {
        result = AddLayoutObject(factory, subId, "reflow",
                                 new TLayoutParam<CGroupLayoutCell, bool>(&cell, &CGroupLayoutCell::GetReflow,
                                                                    &CGroupLayoutCell::SetReflow),
                                 DescribeLayoutValue(0, 0, 1, cell.GetReflow() ? 1 : 0, "Reflow", "Off;On"), true,
                                 attributes);
    }
    return result;
}

// Options of a child in its container ---------------------------------------------------------------

bool CSkinUIElementsHandler::ApplyLayoutOptions(Layout::ILayoutOptions* options,
                                                const Core::IConstNamedAttributes& attributes)
{
    if (options == nullptr)
        return true;
    using Layout::EHAlign;
    using Layout::EVAlign;
    if (Skin::IsValueEqual(attributes, "h_align", "left"))
        options->SetHAlign(EHAlign::Left);
    else if (Skin::IsValueEqual(attributes, "h_align", "right"))
        options->SetHAlign(EHAlign::Right);
    if (Skin::IsValueEqual(attributes, "v_align", "top"))
        options->SetVAlign(EVAlign::Top);
    else if (Skin::IsValueEqual(attributes, "v_align", "bottom"))
        options->SetVAlign(EVAlign::Bottom);
    if (attributes.GetValue("h_position") != nullptr)
        options->SetHPosition(Skin::GetIntAttribute(attributes, "h_position", 0));
    if (attributes.GetValue("v_position") != nullptr)
        options->SetVPosition(Skin::GetIntAttribute(attributes, "v_position", 0));

    // Only "<number>%" is relative; a plain number of pixels is the cell's.
    auto relative = [&](const char* name, double& out)
    {
        const char* text = attributes.GetValue(name);
        if (text == nullptr || text[0] == '\0' || text[std::strlen(text) - 1] != '%')
            return false;
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end == text)
            return false;
        out = static_cast<float>(value * 0.01);
        return true;
    };
    if (double width = 0.0; relative("width", width))
        options->SetWidth(width);
    if (double height = 0.0; relative("height", height))
        options->SetHeight(height);
    options->SetFlex(Skin::GetFloatValue(attributes, "flex", 0.0f));

    CSkinModelFactory& factory = m_modelFactory;
    using Layout::ILayoutOptions;
    bool result = true;
    if (const std::string subId = ReferencedSubId(attributes, "h_align"); !subId.empty())
        result = AddLayoutObject(
            factory, subId, "h_align",
            new TLayoutParam<ILayoutOptions, EHAlign>(options, &ILayoutOptions::GetHAlign,
                                                &ILayoutOptions::SetHAlign, options->GetChangedEvent()),
            DescribeLayoutValue(1, 0, 2, static_cast<int>(options->GetHAlign()), "H Align", "left;center;right"), false,
            attributes);
    if (!result)
        return false;
    if (const std::string subId = ReferencedSubId(attributes, "v_align"); !subId.empty())
        result = AddLayoutObject(
            factory, subId, "v_align",
            new TLayoutParam<ILayoutOptions, EVAlign>(options, &ILayoutOptions::GetVAlign,
                                                &ILayoutOptions::SetVAlign, options->GetChangedEvent()),
            DescribeLayoutValue(1, 0, 2, static_cast<int>(options->GetVAlign()), "V Align", "top;center;bottom"), false,
            attributes);
    if (!result)
        return false;
    if (const std::string subId = ReferencedSubId(attributes, "flex"); !subId.empty())
        result = AddLayoutObject(factory, subId, "flex",
                                 new TLayoutParam<ILayoutOptions, double>(options, &ILayoutOptions::GetFlex,
                                                                    &ILayoutOptions::SetFlex,
                                                                    options->GetChangedEvent()),
                                 CParamInfo(2, 0.0, 100.0, options->GetFlex(), "Flex", nullptr, nullptr,
                                            new Obj::CParamValueToText("%.0f", false, "{value}")),
                                 true, attributes);
    return result;
}

// The layout cell of a widget element ---------------------------------------------------------------

CSkinUIElementsHandler::SLayoutShares
CSkinUIElementsHandler::LayoutSharesOf(const Core::IConstNamedAttributes& attributes) const
{
    const auto relative = [&](const char* name)
    {
        const char* text = attributes.GetValue(name);
        return text != nullptr && text[0] != '\0' && text[std::strlen(text) - 1] == '%';
    };
    SLayoutShares shares{relative("width"), relative("height")};
    if (Skin::GetFloatValue(attributes, "flex", 0.0f) != 0.0f)
    {
        if (auto* line = dynamic_cast<Layout::CGroupLayoutCell*>(GetCurrentLayoutCell()))
        {
            const Layout::ELayoutType type = line->GetLayoutType();
            shares.width = shares.width || type != Layout::ELayoutType::Vertical;
            shares.height = shares.height || type != Layout::ELayoutType::Horizontal;
        }
    }
    return shares;
}

Layout::ILayoutCell* CSkinUIElementsHandler::FinishWidgetLayoutCell(
    GUI::CWidgetLayoutCellBase* cell, const Core::IConstNamedAttributes& attributes, bool autoSize,
    bool widthFromWidget, bool heightFromWidget, Core::C2DSize widgetSize)
{
    const double width = Skin::GetDoubleValue(attributes, "width", -1.0);
    const double height = Skin::GetDoubleValue(attributes, "height", -1.0);
    if (autoSize)
    {
        cell->SetAutoWidth(width == -1.0);
        cell->SetAutoHeight(height == -1.0);
    }
    const double scale = GetPixelScaleFactor();
    auto unscaled = [scale](int pixels)
    { return scale > 0.0 ? static_cast<int>(std::lround(pixels / scale)) : 0; };
    // The widget's size is the cell's only where the layout has no say: a dimension
    // given relative to the container ("35%") or shared out by flex along the
    // container's line is the container's to decide, and a fixed one would refuse it
    // (the cell then starts from the widget's size as its default).
    const SLayoutShares shares = LayoutSharesOf(attributes);
    if (widthFromWidget && !shares.width)
        cell->SetFixedWidth(Core::C2DSize{unscaled(widgetSize.width), 0});
    if (heightFromWidget && !shares.height)
        cell->SetFixedHeight(Core::C2DSize{0, unscaled(widgetSize.height)});
    if (Skin::GetBoolAttribute(attributes, "enable_resize"))
        cell->SetUserResizable(true);

    const bool applied = ApplyGroupLayoutAttributes(*cell, attributes);
    const bool pushed = PushLayoutCell(cell, attributes);
    if (!applied || !pushed)
        return nullptr;
    if (const std::string subId = ReferencedSubId(attributes, "visible"); !subId.empty())
    {
        using W = TLayoutParam<GUI::CWidgetLayoutCellBase, bool>;
        const bool published =
            AddLayoutObject(m_modelFactory, subId, "visible",
                            new W(cell, &GUI::CWidgetLayoutCellBase::IsWidgetVisible,
                                  &GUI::CWidgetLayoutCellBase::SetWidgetVisible),
                            DescribeLayoutValue(0, 0, 1, cell->IsWidgetVisible() ? 1 : 0, subId.c_str(), "Hide;Show"),
                            false, attributes);
        if (!published)
            return nullptr;
    }
    return cell;
}

static Layout::ELayoutType LayoutTypeOf(const Core::IConstNamedAttributes& attributes)
{
    if (Skin::IsValueEqual(attributes, "layout_type", "row"))
        return Layout::ELayoutType::Horizontal;
    if (Skin::IsValueEqual(attributes, "layout_type", "layer_stack"))
        return Layout::ELayoutType::Stack;
    return Layout::ELayoutType::Vertical;
}

Layout::ILayoutCell*
CSkinUIElementsHandler::MakeWidgetLayoutCell(GUI::ILightWidget* widget,
                                             const Core::IConstNamedAttributes& attributes, bool autoSize,
                                             bool widthFromWidget, bool heightFromWidget)
{
    const int margin = Skin::GetIntAttribute(attributes, "margin", 0);
    auto* cell = new GUI::CLightWidgetLayoutCell(
        widget, Skin::GetIntAttribute(attributes, "h_margin", margin),
        Skin::GetIntAttribute(attributes, "v_margin", margin),
        Skin::GetIntAttribute(attributes, "spacing", 0), LayoutTypeOf(attributes));
    return FinishWidgetLayoutCell(cell, attributes, autoSize, widthFromWidget, heightFromWidget,
                                  widget->GetSize());
}

Layout::ILayoutCell*
CSkinUIElementsHandler::MakeWidgetLayoutCell(GUI::IWidget* widget,
                                             const Core::IConstNamedAttributes& attributes, bool autoSize,
                                             bool widthFromWidget, bool heightFromWidget)
{
    const int margin = Skin::GetIntAttribute(attributes, "margin", 0);
    auto* cell =
        new GUI::CWidgetLayoutCell(widget, Skin::GetIntAttribute(attributes, "h_margin", margin),
                                   Skin::GetIntAttribute(attributes, "v_margin", margin),
                                   Skin::GetIntAttribute(attributes, "spacing", 0), LayoutTypeOf(attributes));
    return FinishWidgetLayoutCell(cell, attributes, autoSize, widthFromWidget, heightFromWidget,
                                  widget->GetSize());
}

} // namespace Orvel::AppEngine
