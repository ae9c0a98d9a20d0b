#include "gui/layout/GroupLayoutCell.h"

#include "core/base/SaturatingInt.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Orvel::Layout
{

namespace
{

using Core::AddSaturated;
using Core::SaturateToInt;
using Core::SubtractSaturated;
using Wide = std::int64_t;

// Reads and writes one axis of a size or point, so that rows and columns share code.
int& Main(C2DSize& size, bool horizontal)
{
    return horizontal ? size.width : size.height;
}

int& Cross(C2DSize& size, bool horizontal)
{
    return horizontal ? size.height : size.width;
}

int& Main(C2DPoint& point, bool horizontal)
{
    return horizontal ? point.x : point.y;
}

int& Cross(C2DPoint& point, bool horizontal)
{
    return horizontal ? point.y : point.x;
}

// A child's fixed position along the line (main) and across it (cross), each with
// whether it is set.
struct SFixedPositions
{
    bool mainSet = false;
    bool crossSet = false;
    int mainPosition = 0;
    int crossPosition = 0;
};

SFixedPositions FixedPositions(const CLayoutOptions& options, bool horizontal)
{
    return {horizontal ? options.IsHPositionSet() : options.IsVPositionSet(),
            horizontal ? options.IsVPositionSet() : options.IsHPositionSet(),
            horizontal ? options.HPosition() : options.VPosition(),
            horizontal ? options.VPosition() : options.HPosition()};
}

// Offset of a child of extent `childExtent` in a box of `boxExtent` with
// margins `margin` on both sides, relative to the content box.
int AlignedOffset(int align, int boxExtent, int childExtent, int margin)
{
    switch (align)
    {
    case 1:
        return SaturateToInt((Wide{boxExtent} - childExtent) / 2 - margin);
    case 2:
        return SaturateToInt(Wide{boxExtent} - childExtent - 2 * Wide{margin});
    default:
        return 0;
    }
}

} // namespace

CGroupLayoutCell::CGroupLayoutCell(const C2DSize& defaultSize, int hMargin, int vMargin, int spacing,
                                   ELayoutType type)
    : CBaseGroupLayoutCell(hMargin, vMargin), m_current(m_children.end()), m_spacing(spacing),
      m_effectiveSpacing(spacing), m_type(type)
{
    StoreDefaultSize(defaultSize);
}

CGroupLayoutCell::CGroupLayoutCell(int defaultWidth, int defaultHeight, int hMargin, int vMargin, int spacing,
                                   ELayoutType type)
    : CGroupLayoutCell(C2DSize(defaultWidth, defaultHeight), hMargin, vMargin, spacing, type)
{
}

CGroupLayoutCell::~CGroupLayoutCell()
{
    // Owned children delete their own children in turn; nothing is emptied first.
    for (CLayoutElement& element : m_children)
        ReleaseChild(element);
    m_children.clear();
}

void CGroupLayoutCell::ReleaseChild(CLayoutElement& element)
{
    element.options.SetHolderCommand(nullptr);
    if (element.child == nullptr)
        return;
    if (element.ownership == 1)
        delete element.child;
    else
        element.child->SetParent(nullptr, nullptr);
    element.child = nullptr;
}

void CGroupLayoutCell::SetLayoutType(ELayoutType type)
{
    if (type == m_type)
        return;
    m_type = type;
    InvalidateLayout();
}

void CGroupLayoutCell::SetSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    InvalidateLayout();
}

void CGroupLayoutCell::SetSpacingFlex(double spacingFlex)
{
    if (!std::isfinite(spacingFlex) || spacingFlex == m_spacingFlex)
        return;
    m_spacingFlex = spacingFlex;
    InvalidateLayout();
}

void CGroupLayoutCell::SetReflow(bool reflow)
{
    if (reflow == m_reflow)
        return;
    m_reflow = reflow;
    InvalidateLayout();
}

void CGroupLayoutCell::SetFlip(bool flip)
{
    if (flip == m_flip)
        return;
    m_flip = flip;
    InvalidateLayout();
}

ILayoutOptions* CGroupLayoutCell::AddChild(ILayoutCell* child, const CLayoutOptions& options, int ownership)
{
    if (child == nullptr)
        return nullptr;
    auto element = m_children.emplace(m_current, child, options, ownership);
    child->SetParent(this, &element->options);
    InvalidateLayout();
    element->options.SetHolderCommand(&m_relayout);
    return &element->options;
}

void CGroupLayoutCell::RemoveChild(ILayoutCell* child, bool deleteIfOwned)
{
    auto found = std::find_if(m_children.begin(), m_children.end(),
                              [child](const CLayoutElement& element) { return element.child == child; });
    if (found != m_children.end())
    {
        found->options.SetHolderCommand(nullptr);
        if (found->ownership == 1 && deleteIfOwned)
            delete found->child;
        else if (found->child != nullptr)
            found->child->SetParent(nullptr, nullptr);
        m_children.erase(found);
        m_current = m_children.end();
        InvalidateLayout();
        return;
    }
    m_current = m_children.end();
}

void CGroupLayoutCell::SetCurrentChild(ILayoutCell* after)
{
    if (GetCurrentChild() == after)
        return;
    m_current = m_children.begin();
    if (after == nullptr)
        return;
    auto found = std::find_if(m_children.begin(), m_children.end(),
                              [after](const CLayoutElement& element) { return element.child == after; });
    m_current = found == m_children.end() ? m_children.end() : std::next(found);
}

ILayoutCell* CGroupLayoutCell::GetCurrentChild()
{
    if (m_current == m_children.end())
        return m_children.empty() ? nullptr : m_children.back().child;
    if (m_current == m_children.begin())
        return nullptr;
    return std::prev(m_current)->child;
}

void CGroupLayoutCell::RemoveAllChildren()
{
    for (CLayoutElement& element : m_children)
    {
        element.options.SetHolderCommand(nullptr);
        if (element.child == nullptr)
            continue;
        element.child->RemoveAllChildren();
        ReleaseChild(element);
    }
    m_children.clear();
    m_current = m_children.end();
    InvalidateLayout();
}

void CGroupLayoutCell::SetParentDisplayed(bool parentDisplayed)
{
    const bool shown = parentDisplayed && GetDisplay();
    for (CLayoutElement& element : m_children)
    {
        if (element.child != nullptr)
            element.child->SetParentDisplayed(shown);
    }
}

bool CGroupLayoutCell::SetEventsEnabled(bool enabled)
{
    for (CLayoutElement& element : m_children)
    {
        if (element.child != nullptr)
            element.child->SetEventsEnabled(enabled);
    }
    return CLayoutCell::SetEventsEnabled(enabled);
}

void CGroupLayoutCell::SetAutoLayout(bool enabled, bool apply)
{
    for (CLayoutElement& element : m_children)
    {
        if (element.child != nullptr)
            element.child->SetAutoLayout(enabled, false);
    }
    CLayoutCell::SetAutoLayout(enabled, apply);
}

template <typename Visit>
void CGroupLayoutCell::ForEachOrdered(Visit visit)
{
    if (m_flip)
    {
        for (auto element = m_children.rbegin(); element != m_children.rend(); ++element)
        {
            if (element->child != nullptr)
                visit(*element);
        }
        return;
    }
    for (CLayoutElement& element : m_children)
    {
        if (element.child != nullptr)
            visit(element);
    }
}

template <typename Visit>
void CGroupLayoutCell::ForEachMeasured(bool recurse, Visit visit)
{
    ForEachOrdered(
        [&](CLayoutElement& element)
        {
            if (!TakesPart(element))
                return;
            C2DSize size;
            GetChildSize(size, element, recurse);
            visit(element, size);
        });
}

int CGroupLayoutCell::NextGap(double& remainder) const
{
    const double sum = remainder + m_effectiveSpacing;
    const int gap = RoundLayout(sum);
    remainder = sum - gap;
    return gap;
}

// ---------------------------------------------------------------------------
// Measure

void CGroupLayoutCell::ComputeContentSize(bool recurse)
{
    if (recurse)
        m_effectiveSpacing = m_spacing;
    switch (m_type)
    {
    case ELayoutType::Horizontal:
    case ELayoutType::Vertical:
    {
        const bool horizontal = m_type == ELayoutType::Horizontal;
        if (m_reflow)
            MeasureReflow(recurse, horizontal);
        else
            MeasureLine(recurse, horizontal);
        break;
    }
    case ELayoutType::Stack:
        MeasureStack(recurse);
        break;
    default:
        break;
    }
}

void CGroupLayoutCell::MeasureLine(bool recurse, bool horizontal)
{
    const int mainMargin = horizontal ? GetHMargin() : GetVMargin();
    const int crossMargin = horizontal ? GetVMargin() : GetHMargin();
    // Summed wide: each step stays exact, and the total saturates once.
    Wide extent = mainMargin;
    Wide crossExtent = 0;
    int count = 0;
    int lastGap = 0;
    double remainder = 0.0;
    auto measure = [&](CLayoutElement& element, C2DSize& size)
    {
        ++count;
        const auto [mainSet, crossSet, mainPosition, crossPosition] =
            FixedPositions(element.options, horizontal);
        extent = (mainSet ? Wide{mainPosition} : extent) + Main(size, horizontal);
        lastGap = NextGap(remainder);
        extent += lastGap;
        const Wide need = crossSet ? Wide{crossPosition} + crossMargin + Cross(size, horizontal)
                                   : Wide{Cross(size, horizontal)} + 2 * Wide{crossMargin};
        crossExtent = std::max(crossExtent, need);
    };
    ForEachMeasured(recurse, measure);
    if (count > 0)
        extent -= lastGap;
    extent += mainMargin;
    C2DSize content;
    Main(content, horizontal) = SaturateToInt(extent);
    Cross(content, horizontal) = SaturateToInt(crossExtent);
    SetContentSize(content);
}

void CGroupLayoutCell::MeasureStack(bool recurse)
{
    const int mh = GetHMargin();
    const int mv = GetVMargin();
    C2DSize content(0, 0);
    auto measure = [&](CLayoutElement& element, C2DSize& size)
    {
        const CLayoutOptions& options = element.options;
        const int widthNeed = SaturateToInt(options.IsHPositionSet()
                                                ? Wide{mh} + options.HPosition() + size.width
                                                : Wide{size.width} + 2 * Wide{mh});
        const int heightNeed = SaturateToInt(options.IsVPositionSet()
                                                 ? Wide{mv} + options.VPosition() + size.height
                                                 : Wide{size.height} + 2 * Wide{mv});
        content.width = std::max(content.width, widthNeed);
        content.height = std::max(content.height, heightNeed);
    };
    ForEachMeasured(recurse, measure);
    SetContentSize(content);
}

void CGroupLayoutCell::MeasureReflow(bool recurse, bool horizontal)
{
    const int mainMargin = horizontal ? GetHMargin() : GetVMargin();
    const int crossMargin = horizontal ? GetVMargin() : GetHMargin();
    C2DSize own = GetSize();
    C2DSize defaults = GetDefaultSize();
    C2DSize maximum = GetMaxSize();
    const bool autoMain = horizontal ? GetAutoWidth() : GetAutoHeight();
    const bool fixedMain = horizontal ? IsWidthFixed() : IsHeightFixed();
    int available = 0;
    if (!autoMain && !fixedMain)
    {
        ILayoutOptions* options = GetOptions();
        const bool relative =
            options != nullptr && (horizontal ? options->GetWidth() : options->GetHeight()) >= 0.0;
        available = relative ? Main(own, horizontal) : Main(defaults, horizontal);
    }
    else
    {
        available = Main(maximum, horizontal) >= 0 ? Main(maximum, horizontal) : Main(own, horizontal);
    }
    const Wide limit = Wide{available} - 2 * Wide{mainMargin};

    Wide contentMain = 0;
    Wide contentCross = 0;
    Wide lineExtent = 0;
    Wide lineCross = 0;
    int inLine = 0;
    int lastGap = 0;
    double remainder = 0.0;
    auto measure = [&](CLayoutElement& element, C2DSize& size)
    {
        const auto [mainSet, crossSet, mainPosition, crossPosition] =
            FixedPositions(element.options, horizontal);
        const Wide sizeMain = Main(size, horizontal);
        Wide end = 0;
        if (sizeMain + lineExtent > limit || inLine == 0)
        {
            contentMain = std::max(contentMain, lineExtent);
            contentCross += lineCross + (inLine != 0 ? crossMargin : 0);
            lineCross = 0;
            inLine = 0;
            end = sizeMain + (mainSet ? mainPosition : 0);
        }
        else
        {
            end = mainSet ? sizeMain + mainPosition : sizeMain + lineExtent;
        }
        lastGap = NextGap(remainder);
        lineExtent = end + lastGap;
        const Wide need =
            crossSet ? Wide{crossPosition} + crossMargin + Cross(size, horizontal) : Cross(size, horizontal);
        lineCross = std::max(lineCross, need);
        ++inLine;
    };
    ForEachMeasured(recurse, measure);
    if (inLine > 0)
        lineExtent -= lastGap;
    contentMain = std::max(contentMain, lineExtent) + 2 * Wide{mainMargin};
    contentCross = contentCross + lineCross + 2 * Wide{crossMargin};
    C2DSize content;
    Main(content, horizontal) = SaturateToInt(contentMain);
    Cross(content, horizontal) = SaturateToInt(contentCross);
    SetContentSize(content);
}

// ---------------------------------------------------------------------------
// Placement

void CGroupLayoutCell::Place(const C2DDoublePoint& origin, const C2DPoint& position)
{
    if (!IsDisplayed())
    {
        for (CLayoutElement& element : m_children)
        {
            if (element.child != nullptr)
                element.child->Place(C2DDoublePoint(0.0, 0.0), C2DPoint(0, 0));
        }
        return;
    }
    StoreOrigin(origin);
    StorePosition(position, true);

    std::vector<std::pair<ILayoutCell*, bool>> eventStates;
    eventStates.reserve(m_children.size());
    for (CLayoutElement& element : m_children)
    {
        if (element.child != nullptr)
            eventStates.emplace_back(element.child, element.child->SetEventsEnabled(false));
    }

    const C2DSize own = GetSize();
    const int mh = GetHMargin();
    const int mv = GetVMargin();
    const bool isRow = m_type == ELayoutType::Horizontal;
    const bool isColumn = m_type == ELayoutType::Vertical;
    const bool isStack = m_type == ELayoutType::Stack;

    // Relative sizes, and the total flex.
    double totalFlex = m_spacingFlex;
    bool remeasure = false;
    ForEachOrdered(
        [&](CLayoutElement& element)
        {
            const CLayoutOptions& options = element.options;
            const C2DSize old = ScaledSizeOf(element.child);
            C2DSize wanted = old;
            const bool takesPart = TakesPart(element);
            if (takesPart)
                totalFlex = isStack ? std::max(totalFlex, options.Flex()) : totalFlex + options.Flex();
            if (options.Width() >= 0.0)
            {
                wanted.width = TruncateLayout((double(own.width) - 2.0 * mh) * options.Width());
                remeasure = remeasure || isRow || isStack;
            }
            if (options.Height() >= 0.0)
            {
                wanted.height = TruncateLayout((double(own.height) - 2.0 * mv) * options.Height());
                remeasure = remeasure || isColumn || isStack;
            }
            if (wanted != old)
            {
                remeasure = remeasure || takesPart;
                SetScaledSizeOf(element.child, wanted);
            }
        });
    if (remeasure)
        ComputeContentSize(false);

    if (totalFlex != 0.0 && !m_reflow)
    {
        if (isRow || isColumn)
            ShareLineFlex(totalFlex, isRow);
        else if (isStack)
            ShareStackFlex(totalFlex);
    }

    const double globalZoom = GetGlobalZoom();
    if (isRow || isColumn)
    {
        if (m_reflow)
            PositionReflow(origin, globalZoom, isRow);
        else
            PositionLine(origin, globalZoom, isRow);
    }
    else if (isStack)
    {
        PositionStack(origin, globalZoom);
    }

    for (auto& [child, wasEnabled] : eventStates)
    {
        if (wasEnabled)
            child->SetEventsEnabled(true);
    }
}

void CGroupLayoutCell::ShareLineFlex(double totalFlex, bool horizontal)
{
    C2DSize own = GetSize();
    C2DSize content = GetContentSize();
    const int available = Main(own, horizontal);
    const int natural = Main(content, horizontal);
    if (available == natural)
        return;
    // Negative when the content is larger than the group: flexible children shrink.
    const double unit = (double(available) - natural) / totalFlex;
    double accumulated = 0.0;
    double count = 0.0;
    bool changed = false;
    ForEachOrdered(
        [&](CLayoutElement& element)
        {
            if (!TakesPart(element))
                return;
            count += 1.0;
            const double flex = element.options.Flex();
            if (flex == 0.0)
                return;
            const C2DSize old = ScaledSizeOf(element.child);
            accumulated = unit * flex + accumulated;
            const int share = RoundLayout(accumulated);
            accumulated -= share;
            C2DSize grown = old;
            Main(grown, horizontal) = AddSaturated(Main(grown, horizontal), share);
            if (grown != old)
            {
                SetScaledSizeOf(element.child, grown);
                changed = true;
            }
        });
    const double gaps = count - 1.0;
    if (gaps > 0.0 && m_spacingFlex != 0.0)
    {
        // A row keeps growing its current gaps; a column starts again from the plain spacing.
        const double base = horizontal ? m_effectiveSpacing : m_spacing;
        m_effectiveSpacing = (m_spacingFlex * unit + accumulated) / gaps + base;
        ComputeContentSize(false);
    }
    else if (changed)
    {
        ComputeContentSize(false);
    }
}

void CGroupLayoutCell::ShareStackFlex(double totalFlex)
{
    const C2DSize own = GetSize();
    const double availableWidth = double(own.width) - 2.0 * GetHMargin();
    const double availableHeight = double(own.height) - 2.0 * GetVMargin();
    bool changed = false;
    ForEachOrdered(
        [&](CLayoutElement& element)
        {
            const double flex = element.options.Flex();
            if (!TakesPart(element) || flex == 0.0)
                return;
            const double fraction = flex / totalFlex;
            const C2DSize old = ScaledSizeOf(element.child);
            const C2DSize grown(AddSaturated(old.width, RoundLayout((availableWidth - old.width) * fraction)),
                                AddSaturated(old.height, RoundLayout((availableHeight - old.height) * fraction)));
            if (grown != old)
            {
                SetScaledSizeOf(element.child, grown);
                changed = true;
            }
        });
    if (changed)
        ComputeContentSize(false);
}

void CGroupLayoutCell::PositionLine(const C2DDoublePoint& origin, double globalZoom, bool horizontal)
{
    C2DSize own = GetSize();
    C2DSize content = GetContentSize();
    const int mainMargin = horizontal ? GetHMargin() : GetVMargin();
    const int crossMargin = horizontal ? GetVMargin() : GetHMargin();
    const int available = Main(own, horizontal);
    const int natural = Main(content, horizontal);
    const int crossAvailable = Cross(own, horizontal);
    int cursor = 0;
    if (available != natural)
    {
        const int align =
            horizontal ? static_cast<int>(GetInternalHAlign()) : static_cast<int>(GetInternalVAlign());
        cursor = AlignmentShare(align, SubtractSaturated(available, natural));
    }
    double remainder = 0.0;
    ForEachOrdered(
        [&](CLayoutElement& element)
        {
            if (!TakesPart(element))
            {
                element.child->Place(C2DDoublePoint(0.0, 0.0), C2DPoint(0, 0));
                return;
            }
            const CLayoutOptions& options = element.options;
            const bool mainSet = horizontal ? options.IsHPositionSet() : options.IsVPositionSet();
            const bool crossSet = horizontal ? options.IsVPositionSet() : options.IsHPositionSet();
            if (mainSet)
                cursor = SubtractSaturated(horizontal ? options.HPosition() : options.VPosition(), mainMargin);
            C2DPoint at;
            Main(at, horizontal) = cursor;
            C2DSize size = ScaledSizeOf(element.child);
            if (crossSet)
            {
                Cross(at, horizontal) =
                    SubtractSaturated(horizontal ? options.VPosition() : options.HPosition(), crossMargin);
            }
            else
            {
                const int align =
                    horizontal ? static_cast<int>(options.VAlign()) : static_cast<int>(options.HAlign());
                Cross(at, horizontal) =
                    AlignedOffset(align, crossAvailable, Cross(size, horizontal), crossMargin);
            }
            element.child->Place(ChildOrigin(origin, at, globalZoom), at);
            cursor = SaturateToInt(Wide{Main(at, horizontal)} + NextGap(remainder) + Main(size, horizontal));
        });
}

void CGroupLayoutCell::PositionStack(const C2DDoublePoint& origin, double globalZoom)
{
    const C2DSize own = GetSize();
    const int mh = GetHMargin();
    const int mv = GetVMargin();
    ForEachOrdered(
        [&](CLayoutElement& element)
        {
            const CLayoutOptions& options = element.options;
            const C2DSize size = ScaledSizeOf(element.child);
            C2DPoint at;
            at.x = options.IsHPositionSet()
                       ? SubtractSaturated(options.HPosition(), mh)
                       : AlignedOffset(static_cast<int>(options.HAlign()), own.width, size.width, mh);
            at.y = options.IsVPositionSet()
                       ? SubtractSaturated(options.VPosition(), mv)
                       : AlignedOffset(static_cast<int>(options.VAlign()), own.height, size.height, mv);
            element.child->Place(ChildOrigin(origin, at, globalZoom), at);
        });
}

void CGroupLayoutCell::PositionReflow(const C2DDoublePoint& origin, double globalZoom, bool horizontal)
{
    // The lines are laid out by ordinary groups: a temporary tree of one group
    // per line holding one proxy per child, whose results are copied back.
    const C2DSize own = GetSize();
    const int mh = GetHMargin();
    const int mv = GetVMargin();
    const ELayoutType across = horizontal ? ELayoutType::Vertical : ELayoutType::Horizontal;
    const ELayoutType along = horizontal ? ELayoutType::Horizontal : ELayoutType::Vertical;
    const CInternalAlign align{GetInternalHAlign(), GetInternalVAlign()};

    CGroupLayoutCell lines(C2DSize(0, 0), 0, 0, 0, across);
    lines.SetDefaultSize(own);
    lines.SetSize(own);
    lines.SetAutoLayout(false, false);
    lines.SetHMargin(mh);
    lines.SetVMargin(mv);
    lines.SetSpacing(horizontal ? mv : mh);
    lines.SetAutoWidth(false);
    lines.SetAutoHeight(false);
    lines.SetInternalAlign(align);
    C2DSize linesSize = lines.GetSize();
    const int limit = SaturateToInt(Wide{Main(linesSize, horizontal)} - 2 * Wide{horizontal ? mh : mv});

    struct SPlaced
    {
        ILayoutCell* child;
        CGroupLayoutCell* proxy;
        CGroupLayoutCell* line;
    };
    std::vector<SPlaced> placed;
    CGroupLayoutCell* line = nullptr;
    int cursor = 0;
    double remainder = 0.0;
    ForEachOrdered(
        [&](CLayoutElement& element)
        {
            if (!TakesPart(element))
            {
                element.child->Place(C2DDoublePoint(0.0, 0.0), C2DPoint(0, 0));
                return;
            }
            C2DSize size = ScaledSizeOf(element.child);
            auto* proxy = new CGroupLayoutCell(size, 0, 0, 0, ELayoutType::Vertical);
            proxy->SetAutoWidth(false);
            proxy->SetAutoHeight(false);
            const int sizeMain = Main(size, horizontal);
            if (Wide{sizeMain} + cursor > limit || line == nullptr)
            {
                C2DSize lineDefault(0, 0);
                Main(lineDefault, horizontal) = limit;
                line = new CGroupLayoutCell(lineDefault, 0, 0, m_spacing, along);
                line->SetSpacingFlex(m_spacingFlex);
                line->SetInternalAlign(align);
                if (horizontal)
                    line->SetAutoWidth(false);
                else
                    line->SetAutoHeight(false);
                lines.AddChild(line, CLayoutOptions(), 1);
                cursor = 0;
            }
            line->AddChild(proxy, element.options, 1);
            placed.push_back(SPlaced{element.child, proxy, line});
            const CLayoutOptions& options = element.options;
            const bool mainSet = horizontal ? options.IsHPositionSet() : options.IsVPositionSet();
            const int mainPosition = horizontal ? options.HPosition() : options.VPosition();
            cursor = AddSaturated(sizeMain, mainSet ? mainPosition : cursor);
            cursor = AddSaturated(cursor, NextGap(remainder));
        });

    lines.UpdateLayout();

    for (const SPlaced& item : placed)
    {
        SetScaledSizeOf(item.child, ScaledSizeOf(item.proxy));
        const C2DPoint linePosition = item.line->GetPosition();
        const C2DPoint proxyPosition = item.proxy->GetPosition();
        const C2DPoint at(AddSaturated(linePosition.x, proxyPosition.x), AddSaturated(linePosition.y, proxyPosition.y));
        item.child->Place(ChildOrigin(origin, at, globalZoom), at);
    }
}

} // namespace Orvel::Layout
