#pragma once

// A group cell that arranges its children in a row, a column or a layer stack,
// shares free space among flexible children (and optionally the gaps), and can
// wrap rows and columns into several lines.

#include "gui/layout/LayoutCell.h"

#include <list>

namespace Orvel::Layout
{

class CGroupLayoutCell : public CBaseGroupLayoutCell
{
public:
    CGroupLayoutCell(const C2DSize& defaultSize, int hMargin, int vMargin, int spacing, ELayoutType type);
    CGroupLayoutCell(int defaultWidth, int defaultHeight, int hMargin, int vMargin, int spacing,
                     ELayoutType type);
    ~CGroupLayoutCell() override;

    void SetLayoutType(ELayoutType type);
    ELayoutType GetLayoutType() const { return m_type; }
    // Negative spacings are accepted: the children then overlap.
    void SetSpacing(int spacing);
    int GetSpacing() const { return m_spacing; }
    // Weight of the gaps in sharing free space; values that are not finite are ignored.
    void SetSpacingFlex(double spacingFlex);
    double GetSpacingFlex() const { return m_spacingFlex; }
    double GetEffectiveSpacing() const { return m_effectiveSpacing; }
    void SetReflow(bool reflow);
    bool GetReflow() const { return m_reflow; }
    void SetFlip(bool flip);
    bool GetFlip() const { return m_flip; }

    ILayoutOptions* AddChild(ILayoutCell* child, const CLayoutOptions& options, int ownership) override;
    void RemoveChild(ILayoutCell* child, bool deleteIfOwned) override;
    void SetCurrentChild(ILayoutCell* after) override;
    ILayoutCell* GetCurrentChild() override;
    void RemoveAllChildren() override;

    void SetParentDisplayed(bool parentDisplayed) override;
    bool SetEventsEnabled(bool enabled) override;
    void SetAutoLayout(bool enabled, bool apply) override;
    void Place(const C2DDoublePoint& origin, const C2DPoint& position) override;
    void ComputeContentSize(bool recurse) override;

private:
    using Elements = std::list<CLayoutElement>;

    // Visits the elements that have a child, in list order or reversed with flip.
    template <typename Visit>
    void ForEachOrdered(Visit visit);
    // Visits, in that order, the elements that take part with their child's size
    // (measured again first with recurse).
    template <typename Visit>
    void ForEachMeasured(bool recurse, Visit visit);
    static bool TakesPart(const CLayoutElement& element) { return element.child->GetDisplay(); }
    void ReleaseChild(CLayoutElement& element);
    // The next whole gap: fractional spacings spread their remainders.
    int NextGap(double& remainder) const;

    void MeasureLine(bool recurse, bool horizontal);
    void MeasureStack(bool recurse);
    void MeasureReflow(bool recurse, bool horizontal);

    void ShareLineFlex(double totalFlex, bool horizontal);
    void ShareStackFlex(double totalFlex);

    void PositionLine(const C2DDoublePoint& origin, double globalZoom, bool horizontal);
    void PositionStack(const C2DDoublePoint& origin, double globalZoom);
    void PositionReflow(const C2DDoublePoint& origin, double globalZoom, bool horizontal);

    Elements m_children;
    Elements::iterator m_current;
    int m_spacing;
    double m_spacingFlex = 0.0;
    double m_effectiveSpacing;
    ELayoutType m_type;
    bool m_reflow = false;
    bool m_flip = false;
};

} // namespace Orvel::Layout
