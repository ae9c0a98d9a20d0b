#pragma once

// A group cell whose own box is a native child widget: the layout moves, sizes,
// shows and hides the widget, and lays the widget's children out inside it.
// The widget's size changes feed back into the layout while auto layout is on,
// so a widget resized from outside (or by the user, for a resizable window)
// relays the tree out. With auto size on, the widget is made large enough that
// its client area, not its outer rectangle, holds the content.

#include "gui/core/events/WidgetInterfaces.h"
#include "gui/layout/WidgetLayoutCellBase.h"

namespace Orvel::GUI
{

class CWidgetLayoutCell : public CWidgetLayoutCellBase
{
public:
    // The widget is not owned and must outlive the cell; the cell starts at the
    // widget's size with auto width and auto height off.
    CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type);
    ~CWidgetLayoutCell() override = default;

    // Set by the creator right after construction.
    void SetPositionsWidget(bool positions) { m_positionsWidget = positions; }
    void SetManagesVisibility(bool manages) { m_managesVisibility = manages; }
    // Stored for the creator only.
    void SetCreatorTag(void* tag) { m_creatorTag = tag; }
    void* GetCreatorTag() const { return m_creatorTag; }
    IWidget* GetWidget() const { return m_widget; }

    void UpdateSize() override;

protected:
    Core::C2DSize GetDefaultSourceSize() override { return m_widget->GetSize(); }

private:
    IWidget* m_widget;
    void* m_creatorTag = nullptr;
};

} // namespace Orvel::GUI
