#pragma once

// A group cell whose own box is a native child widget: the layout moves, sizes,
// shows and hides the widget, and lays the widget's children out inside it.
// The widget's size changes feed back into the layout while auto layout is on,
// so a widget resized from outside (or by the user, for a resizable window)
// relays the tree out. The widget is positioned and sized in pixels of its
// parent: layout units times the cell's global zoom.

#include "gui/core/WidgetInterfaces.h"
#include "gui/layout/GroupLayoutCell.h"

namespace Orvel::GUI
{

class CWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
    // The widget is not owned and must outlive the cell; the cell starts at the
    // widget's size with auto width and auto height off.
    CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type);
    ~CWidgetLayoutCell() override;

    virtual void SetWidgetVisible(bool visible);
    virtual bool IsWidgetVisible() { return m_widgetVisible; }

    // Set by the creator right after construction.
    void SetUserResizable(bool resizable) { m_userResizable = resizable; }
    bool IsUserResizable() const { return m_userResizable; }
    void SetPositionsWidget(bool positions) { m_positionsWidget = positions; }
    void SetManagesVisibility(bool manages) { m_managesVisibility = manages; }
    // Stored for the creator only.
    void SetCreatorTag(void* tag) { m_creatorTag = tag; }
    void* GetCreatorTag() const { return m_creatorTag; }
    IWidget* GetWidget() const { return m_widget; }

    void SetDefaultSize(const Core::C2DSize& size) override;
    void SetDefaultWidth(int width) override;
    void SetDefaultHeight(int height) override;
    void SetParentDisplayed(bool parentDisplayed) override;
    void SetAutoLayout(bool enabled, bool apply) override;
    void UpdateSize() override;
    void Place(const Core::C2DDoublePoint& origin, const Core::C2DPoint& position) override;

private:
    void OnWidgetSizeChanged();
    // Pixels of the parent to layout units; (0, 0) for a zoom of 0 or less.
    static Core::C2DSize ToUnits(const Core::C2DSize& pixels, double globalZoom);
    static Core::C2DSize ToPixels(const Core::C2DSize& units, double globalZoom);

    bool m_userResizable = false;
    bool m_positionsWidget = true;
    bool m_managesVisibility = true;
    Core::ICommand* m_sizeListener = nullptr;
    IWidget* m_widget;
    void* m_creatorTag = nullptr;
    bool m_defaultWidthSet = false;
    bool m_defaultHeightSet = false;
    bool m_widgetVisible;
    bool m_resizingWidget = false;
};

} // namespace Orvel::GUI
