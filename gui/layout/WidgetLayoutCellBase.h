#pragma once

// What the native and the light widget layout cells share: a group cell whose
// own box is one widget, which the layout moves, sizes, shows and hides, with
// the widget's children laid out inside it. The widget's size changes feed back
// into the layout while auto layout is on. The widget is positioned and sized in
// pixels of its parent: layout units times the cell's global zoom.
//
// The twins differ in where the default size comes from, in the frame allowance
// (native only), and in how they answer the echo of their own resize and an
// outside resize; each answers through the hooks below. GUI thread only.

#include "gui/layout/GroupLayoutCell.h"

namespace Orvel::GUI
{

class IObject;

class CWidgetLayoutCellBase : public Layout::CGroupLayoutCell
{
public:
    ~CWidgetLayoutCellBase() override;

    // Whether the widget is to be shown while its cell is displayed.
    virtual void SetWidgetVisible(bool visible);
    virtual bool IsWidgetVisible() { return m_widgetVisible; }

    // Set by the creator right after construction: the user resizes the
    // widget (a window), and its size becomes the cell's fixed size.
    void SetUserResizable(bool resizable) { m_userResizable = resizable; }
    bool IsUserResizable() const { return m_userResizable; }

    // An explicit default size (or member) is no longer taken from the widget.
    void SetDefaultSize(const Core::C2DSize& size) override;
    void SetDefaultWidth(int width) override;
    void SetDefaultHeight(int height) override;
    void SetParentDisplayed(bool parentDisplayed) override;
    // The widget's size changes are listened to exactly while auto layout is on.
    void SetAutoLayout(bool enabled, bool apply) override;
    // Defaults not set explicitly come from the widget, then the group's measure.
    void UpdateSize() override;
    void Place(const Core::C2DDoublePoint& origin, const Core::C2DPoint& position) override;

protected:
    // The widget is not owned and must outlive the cell; `defaultSize` is the
    // widget's size as the twin reads it. Auto width and auto height start off.
    CWidgetLayoutCellBase(IObject* widget, const Core::C2DSize& defaultSize, int hMargin, int vMargin, int spacing,
                          Layout::ELayoutType type);

    // The widget's size (pixels) from which default members not set explicitly come.
    virtual Core::C2DSize GetDefaultSourceSize() = 0;
    // The default size taken from the echo of the cell's own resize (`units`:
    // the widget's new size in layout units).
    virtual Core::C2DSize GetEchoDefaultSize(const Core::C2DSize& units) { return units; }
    // After an outside resize of the widget has been taken into the layout.
    virtual void OnOutsideResizeTaken() {}

    // Fills the default members not set explicitly from GetDefaultSourceSize.
    void TakeDefaultSizeFromWidget();
    // `units` with the members set explicitly taken from the default size.
    Core::C2DSize WithExplicitDefaults(const Core::C2DSize& units) const;
    // Resizes the widget to `pixels`, marked as the cell's own resize.
    void ResizeWidget(const Core::C2DSize& pixels);
    // The cell's size (negative members as 0) in pixels of the parent.
    Core::C2DSize GetPixelSize();

    // Pixels of the parent to layout units; (0, 0) for a zoom of 0 or less.
    static Core::C2DSize ToUnits(const Core::C2DSize& pixels, double globalZoom);
    static Core::C2DSize ToPixels(const Core::C2DSize& units, double globalZoom);

    // The native cell's switches; a light cell always positions and shows its widget.
    bool m_positionsWidget = true;
    bool m_managesVisibility = true;

private:
    void OnWidgetSizeChanged();

    bool m_userResizable = false;
    Core::ICommand* m_sizeListener = nullptr;
    IObject* m_object;
    bool m_defaultWidthSet = false;
    bool m_defaultHeightSet = false;
    bool m_widgetVisible;
    bool m_resizingWidget = false;
};

} // namespace Orvel::GUI
