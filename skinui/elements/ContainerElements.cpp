// The begin handlers of the layout groups (CELL, COLUMN, ROW, LAYER_STACK),
// the tables (TABLE, TABLE_ROW), the plain container widget (WIDGET) and the
// nine-image box (IMAGE_GROUP_BOX).

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/drawers/ColorDrawer.h"
#include "graphics/drawers/GraphicsBase.h"
#include "graphics/resources/ImageResources.h"
#include "gui/controls/images/ImageGroupBox.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/TableLayoutCell.h"
#include "gui/widgets/LightWidgets.h"
#include "skin/SkinAttributes.h"
#include "skinui/common/ColorChannels.h"
#include "skinui/common/SkinUI.h"
#include "skinui/handler/SkinUIElementsHandler.h"
#include "skinui/loader/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

// A strict number truncated to an integer; -1 when absent or empty (the
// dimension is then automatic).
int ReadGroupDimension(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr || text[0] == '\0')
        return -1;
    return static_cast<int>(Skin::GetAttributeStrictNumber(attributes, name, 0.0));
}

} // namespace

// Shared by CELL, COLUMN, ROW and LAYER_STACK, which differ only in the layout type. Builds the
// cell, applies the group attributes and pushes it; the result is true only if both steps worked.
bool CSkinUIElementsHandler::BeginGroup(const Core::IConstNamedAttributes& attributes,
                                        Layout::ELayoutType type)
{
    PushTextStyle(attributes, false);
    const int width = ReadGroupDimension(attributes, "width");
    const int height = ReadGroupDimension(attributes, "height");
    const int margin = Skin::GetIntAttribute(attributes, "margin", 0);
    // A dimension of -1 becomes size 0 here and is marked automatic below; any other negative
    // number also becomes 0 but is not automatic. The common margin is the default for each
    // direction: margin 4 with h_margin 10 gives 10 and 4.
    auto* cell = new Layout::CGroupLayoutCell(Core::C2DSize{width < 0 ? 0 : width, height < 0 ? 0 : height},
                                              Skin::GetIntAttribute(attributes, "h_margin", margin),
                                              Skin::GetIntAttribute(attributes, "v_margin", margin),
                                              Skin::GetIntAttribute(attributes, "spacing", 0), type);
    const bool applied = ApplyGroupLayoutAttributes(*cell, attributes);
    cell->SetAutoWidth(width == -1);
    cell->SetAutoHeight(height == -1);
    // Runs even when the attributes failed, because both results are stored before they are
    // combined.
    const bool pushed = PushLayoutCell(cell, attributes);
    return applied && pushed;
}

bool CSkinUIElementsHandler::BeginCell(const Core::IConstNamedAttributes& attributes)
{
    // Vertical unless layout_type says row or layer_stack, so an absent or unknown value behaves
    // like COLUMN.
    Layout::ELayoutType type = Layout::ELayoutType::Vertical;
    if (Skin::IsValueEqual(attributes, "layout_type", "row"))
        type = Layout::ELayoutType::Horizontal;
    else if (Skin::IsValueEqual(attributes, "layout_type", "layer_stack"))
        type = Layout::ELayoutType::Stack;
    return BeginGroup(attributes, type);
}

bool CSkinUIElementsHandler::BeginColumn(const Core::IConstNamedAttributes& attributes)
{
    return BeginGroup(attributes, Layout::ELayoutType::Vertical);
}

bool CSkinUIElementsHandler::BeginRow(const Core::IConstNamedAttributes& attributes)
{
    return BeginGroup(attributes, Layout::ELayoutType::Horizontal);
}

bool CSkinUIElementsHandler::BeginLayerStack(const Core::IConstNamedAttributes& attributes)
{
    return BeginGroup(attributes, Layout::ELayoutType::Stack);
}

bool CSkinUIElementsHandler::BeginTable(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    const int margin = Skin::GetIntAttribute(attributes, "margin", 0);
    const int spacing = Skin::GetIntAttribute(attributes, "spacing", 0);
    int hSpacing = Skin::GetIntAttribute(attributes, "h_spacing", -1);
    int vSpacing = Skin::GetIntAttribute(attributes, "v_spacing", -1);
    // -1 stands for not given, so an explicit 0 survives: spacing 3 with v_spacing 0 gives
    // hSpacing 3 and vSpacing 0.
    hSpacing = hSpacing == -1 ? spacing : hSpacing;
    vSpacing = vSpacing == -1 ? spacing : vSpacing;
    const int width = Skin::GetIntAttribute(attributes, "width", -1);
    const int height = Skin::GetIntAttribute(attributes, "height", -1);
    auto* table = new Layout::CTableLayoutCell(0, 0, Skin::GetIntAttribute(attributes, "h_margin", margin),
                                               Skin::GetIntAttribute(attributes, "v_margin", margin),
                                               hSpacing, vSpacing);
    // Makes the table current before its rows are read; BeginTableRow finds it through
    // GetCurrentTable.
    PushTable(table);
    ApplyGroupCellAttributes(*table, attributes);
    table->SetAutoWidth(width == -1);
    table->SetAutoHeight(height == -1);
    table->SetFixedSize(Core::C2DSize{width, height});
    return PushLayoutCell(table, attributes);
}

// Adds a row description to the current table instead of creating a layout cell. The text style is
// pushed before the table check, so it is pushed on the failure path as well.
bool CSkinUIElementsHandler::BeginTableRow(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    Layout::CTableLayoutCell* table = GetCurrentTable();
    if (table == nullptr)
    {
        Log(0, "Cannot TABLE_ROW element outside a TABLE element.");
        return false;
    }
    Layout::CTableRowDesc row;
    if (const char* text = attributes.GetValue("height"); text != nullptr && text[0] != '\0')
    {
        char* end = nullptr;
        // The text is known to be non-empty, so its last character can be read. "25%" sets
        // heightRatio to 0.25, "40" sets height to 40.
        if (text[std::strlen(text) - 1] == '%')
        {
            const double value = std::strtod(text, &end);
            // strtod leaves end at text when it finds no number, and the row then keeps its
            // default ratio.
            if (end != text)
                row.heightRatio = static_cast<float>(value * 0.01);
        }
        else
        {
            const long value = std::strtol(text, &end, 10);
            // Conversion stops at the first character that is no digit, so "12.7" gives 12; text
            // without a leading number leaves the default height.
            if (end != text)
                row.height = static_cast<int>(value);
        }
    }
    row.flex = Skin::GetDoubleValue(attributes, "flex", 0.0);
    // Added before the check below, since GetCurrentRow has to name the new row.
    table->AddRow(row);
    // A row in the parent skin's table goes when this skin is cleared.
    if (table == m_rootState.table)
        m_skinUI.AddParentTableRow(table->GetCurrentRow());
    return true;
}

// Makes a light widget over a colour drawer when background_color is given, and over an empty
// drawer otherwise; the steps after that are the same.
bool CSkinUIElementsHandler::BeginWidget(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    Graphics::I2DGraphics* drawer = nullptr;
    bool published = true;
    if (const char* colour = attributes.GetValue("background_color"); colour != nullptr && colour[0] != '\0')
    {
        Skin::CColor value;
        Skin::GetColorAttribute(value, attributes, "background_color", Skin::CColor{});
        auto* colourDrawer = new Graphics::CColorDrawer(Graphics::CColor{value.red, value.green, value.blue}, true);
        drawer = colourDrawer;
        if (const char* id = attributes.GetValue("id"); id != nullptr && id[0] != '\0')
        {
            // With id "panel" the channels are published under "panel.background_color", and only
            // if the model factory requires that name. The typed pointer colourDrawer is needed
            // because GetColor and SetColor belong to CColorDrawer.
            const std::string prefix = std::string(id) + ".background_color";
            if (m_modelFactory.IsRequired(prefix.c_str()))
                published = PublishColorChannels(m_modelFactory, prefix, attributes, *colourDrawer,
                                                  &Graphics::CColorDrawer::GetColor,
                                                  &Graphics::CColorDrawer::SetColor);
        }
    }
    else
    {
        drawer = new Graphics::C2DEmptyGraphics(true, true);
    }
    auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(drawer, true);
    ApplyWidgetSize(*drawer, attributes);
    // AddLightWidget comes first in the condition, so it is called even when publishing the
    // channels failed.
    return AddLightWidget(widget, attributes, false, true, true, true, true) && published;
}

bool CSkinUIElementsHandler::BeginImageGroupBox(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* box = new DataModel::GUIWidgets::CGUIImageGroupBox;
    // The position in this array is the piece number given to SetImage, row by row: "_top_left" is
    // 0, "_center" 4, "_bottom_right" 8.
    static constexpr const char* kSuffixes[] = {"_top_left", "_top",         "_top_right",
                                                "_left",     "_center",      "_right",
                                                "_bottom_left", "_bottom", "_bottom_right"};
    for (int piece = 0; piece < 9; ++piece)
    {
        Graphics::ISharedImageResource* image = nullptr;
        Graphics::ISharedImageResource* mouseMask = nullptr;
        // A piece that does not load is left out and does not fail the box. Its mask was not
        // handed to SetImage, so it is deleted here; deleting null does nothing.
        if (LoadImageSource(attributes, {"image", kSuffixes[piece]}, image, mouseMask))
            box->graphics.SetImage(piece, image, mouseMask);
        else
            delete mouseMask;
    }
    if (Skin::GetBoolAttribute(attributes, "stretch"))
        box->graphics.SetFillMode(Graphics::CImageGraphics::kFillStretch);
    ApplyWidgetSize(box->graphics, attributes);
    return AddLightWidget(box, attributes, false, true, true, true, true);
}

} // namespace Orvel::AppEngine
