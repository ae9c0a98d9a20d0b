#include "gui/layout/TableLayoutCell.h"

#include "core/base/SaturatingInt.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Orvel::Layout
{

using Core::AddSaturated;
using Core::SaturateToInt;
using Core::SubtractSaturated;

// ---------------------------------------------------------------------------
// CRow

CTableLayoutCell::CRow::CRow(const CTableRowDesc& desc, CTableLayoutCell* table)
    : heightRatio(std::isfinite(desc.heightRatio) ? desc.heightRatio : -1.0), height(desc.height),
      flex(std::isfinite(desc.flex) ? desc.flex : 0.0), table(table)
{
}

CTableLayoutCell::CRow::~CRow()
{
    for (CLayoutElement& element : elements)
    {
        element.options.SetHolderCommand(nullptr);
        if (element.ownership == 1)
            delete element.child;
    }
}

void CTableLayoutCell::CRow::Remove()
{
    table->RemoveRow(this);
}

// ---------------------------------------------------------------------------
// CTableLayoutCell

CTableLayoutCell::CTableLayoutCell(int defaultWidth, int defaultHeight, int hMargin, int vMargin,
                                   int hSpacing, int vSpacing)
    : CBaseGroupLayoutCell(hMargin, vMargin), m_hSpacing(hSpacing), m_vSpacing(vSpacing),
      m_rowPosition(m_rows.end())
{
    StoreDefaultSize(C2DSize(defaultWidth, defaultHeight));
}

CTableLayoutCell::~CTableLayoutCell()
{
    SetAutoLayout(false, false);
    RemoveAllChildren();
}

void CTableLayoutCell::Resize(Core::TNCDynamicVector<int>& vector, int count)
{
    vector.SetCount(count, false);
    std::fill_n(vector.GetArray(), vector.GetCount(), 0);
}

int CTableLayoutCell::GetColumnWidth(int column) const
{
    return column >= 0 && column < m_columnWidths.GetCount() ? m_columnWidths[column] : -1;
}

int CTableLayoutCell::GetRowHeight(int row) const
{
    return row >= 0 && row < m_rowHeights.GetCount() ? m_rowHeights[row] : -1;
}

CTableLayoutCell::CRow* CTableLayoutCell::CurrentRow()
{
    if (m_rows.empty() || m_rowPosition == m_rows.begin())
        return nullptr;
    if (m_rowPosition == m_rows.end())
        return m_rows.back().get();
    return std::prev(m_rowPosition)->get();
}

void CTableLayoutCell::AddRow(const CTableRowDesc& desc)
{
    auto inserted = m_rows.insert(m_rowPosition, std::make_unique<CRow>(desc, this));
    m_rowPosition = std::next(inserted);
    m_childPosition = (*inserted)->elements.end();
    ++m_rowCount;
    InvalidateLayout();
}

ITableLayoutRow* CTableLayoutCell::GetCurrentRow()
{
    return CurrentRow();
}

void CTableLayoutCell::SetCurrentRow(ITableLayoutRow* row)
{
    if (GetCurrentRow() == row)
        return;
    if (row == nullptr)
    {
        m_rowPosition = m_rows.begin();
        return;
    }
    auto found =
        std::find_if(m_rows.begin(), m_rows.end(),
                     [row](const std::unique_ptr<CRow>& candidate) { return candidate.get() == row; });
    m_rowPosition = found == m_rows.end() ? m_rows.end() : std::next(found);
    if (CRow* current = CurrentRow())
        m_childPosition = current->elements.end();
}

void CTableLayoutCell::RecountColumns()
{
    m_columnCount = 0;
    for (const auto& row : m_rows)
        m_columnCount = std::max(m_columnCount, row->cellCount);
}

void CTableLayoutCell::RemoveRow(ITableLayoutRow* row)
{
    auto found =
        std::find_if(m_rows.begin(), m_rows.end(),
                     [row](const std::unique_ptr<CRow>& candidate) { return candidate.get() == row; });
    bool removed = false;
    if (found != m_rows.end())
    {
        std::unique_ptr<CRow> owned = std::move(*found);
        m_rows.erase(found);
        --m_rowCount;
        if (owned->cellCount >= m_columnCount)
            RecountColumns();
        owned.reset();
        removed = true;
    }
    m_rowPosition = m_rows.end();
    if (!m_rows.empty())
        m_childPosition = m_rows.back()->elements.end();
    if (removed)
        InvalidateLayout();
}

ILayoutOptions* CTableLayoutCell::AddChild(ILayoutCell* child, const CLayoutOptions& options, int ownership)
{
    CRow* row = CurrentRow();
    if (child == nullptr || row == nullptr)
        return nullptr;
    auto element = row->elements.emplace(m_childPosition, child, options, ownership);
    ++row->cellCount;
    m_columnCount = std::max(m_columnCount, row->cellCount);
    child->SetParent(this, &element->options);
    InvalidateLayout();
    element->options.SetHolderCommand(&m_relayout);
    return &element->options;
}

void CTableLayoutCell::RemoveChild(ILayoutCell* child, bool deleteIfOwned)
{
    for (auto& row : m_rows)
    {
        auto found = std::find_if(row->elements.begin(), row->elements.end(),
                                  [child](const CLayoutElement& element) { return element.child == child; });
        if (found == row->elements.end())
            continue;
        found->options.SetHolderCommand(nullptr);
        if (deleteIfOwned && found->ownership == 1)
            delete found->child;
        row->elements.erase(found);
        const int before = row->cellCount--;
        if (before == m_columnCount)
            RecountColumns();
        if (row.get() == CurrentRow())
            m_childPosition = row->elements.end();
        InvalidateLayout();
        return;
    }
}

void CTableLayoutCell::SetCurrentChild(ILayoutCell* after)
{
    if (GetCurrentChild() == after)
        return;
    if (after == nullptr)
    {
        if (CRow* row = CurrentRow())
            m_childPosition = row->elements.begin();
        return;
    }
    for (auto rowIt = m_rows.begin(); rowIt != m_rows.end(); ++rowIt)
    {
        auto& elements = (*rowIt)->elements;
        auto found = std::find_if(elements.begin(), elements.end(),
                                  [after](const CLayoutElement& element) { return element.child == after; });
        if (found != elements.end())
        {
            m_rowPosition = std::next(rowIt);
            m_childPosition = std::next(found);
            return;
        }
    }
    m_rowPosition = m_rows.end();
    if (!m_rows.empty())
        m_childPosition = m_rows.back()->elements.end();
}

ILayoutCell* CTableLayoutCell::GetCurrentChild()
{
    CRow* row = CurrentRow();
    if (row == nullptr)
        return nullptr;
    if (m_childPosition == row->elements.end())
        return row->elements.empty() ? nullptr : row->elements.back().child;
    if (m_childPosition == row->elements.begin())
        return nullptr;
    return std::prev(m_childPosition)->child;
}

void CTableLayoutCell::RemoveAllChildren()
{
    m_rows.clear();
    m_rowPosition = m_rows.end();
    m_columnCount = 0;
    m_rowCount = 0;
    m_columnWidths.SetCount(0, true);
    m_rowHeights.SetCount(0, true);
    InvalidateLayout();
}

template <typename Visit>
void CTableLayoutCell::ForEachChild(Visit visit)
{
    for (auto& row : m_rows)
    {
        for (CLayoutElement& element : row->elements)
        {
            if (element.child != nullptr)
                visit(element.child);
        }
    }
}

void CTableLayoutCell::SetParentDisplayed(bool parentDisplayed)
{
    const bool shown = parentDisplayed && GetDisplay();
    ForEachChild([shown](ILayoutCell* child) { child->SetParentDisplayed(shown); });
}

void CTableLayoutCell::SetAutoLayout(bool enabled, bool apply)
{
    ForEachChild([enabled](ILayoutCell* child) { child->SetAutoLayout(enabled, false); });
    CLayoutCell::SetAutoLayout(enabled, apply);
}

bool CTableLayoutCell::SetEventsEnabled(bool enabled)
{
    const bool previous = CLayoutCell::SetEventsEnabled(enabled);
    ForEachChild([enabled](ILayoutCell* child) { child->SetEventsEnabled(enabled); });
    return previous;
}

// ---------------------------------------------------------------------------
// Measure

void CTableLayoutCell::ComputeContentSize(bool recurse)
{
    if (m_columnCount == 0)
        return;
    Resize(m_columnWidths, m_columnCount);
    if (m_rowHeights.GetCount() != m_rowCount)
        Resize(m_rowHeights, m_rowCount);

    int i = 0;
    for (auto& row : m_rows)
    {
        const bool sizedByCells = !row->HasHeight() && !row->HasRatio();
        if (sizedByCells)
            m_rowHeights[i] = 0;
        int j = 0;
        for (CLayoutElement& element : row->elements)
        {
            if (element.child == nullptr || !element.child->GetDisplay())
                continue;
            C2DSize size;
            GetChildSize(size, element, recurse);
            m_columnWidths[j] = std::max(m_columnWidths[j], size.width);
            if (sizedByCells)
                m_rowHeights[i] = std::max(m_rowHeights[i], size.height);
            ++j;
        }
        if (row->HasHeight())
            m_rowHeights[i] = row->height;
        else if (row->HasRatio() && recurse)
            m_rowHeights[i] = 0;
        ++i;
    }

    long long width = static_cast<long long>(m_columnCount - 1) * m_hSpacing + 2LL * GetHMargin();
    for (int j = 0; j < m_columnCount; ++j)
        width += m_columnWidths[j];
    long long height = static_cast<long long>(m_rowCount - 1) * m_vSpacing + 2LL * GetVMargin();
    i = 0;
    for (auto& row : m_rows)
    {
        if (row->HasHeight())
        {
            m_rowHeights[i] = row->height;
            height += row->height;
        }
        else if (!row->HasRatio())
        {
            height += m_rowHeights[i];
        }
        else if (!recurse && row->heightRatio != 0.0)
        {
            height += m_rowHeights[i];
        }
        ++i;
    }
    SetContentSize(C2DSize(SaturateToInt(width), SaturateToInt(height)));
}

// ---------------------------------------------------------------------------
// Placement

void CTableLayoutCell::Place(const C2DDoublePoint& origin, const C2DPoint& position)
{
    if (!IsDisplayed())
    {
        ForEachChild([](ILayoutCell* child) { child->Place(C2DDoublePoint(0.0, 0.0), C2DPoint(0, 0)); });
        return;
    }
    StoreOrigin(origin);
    StorePosition(position, true);

    std::vector<std::pair<ILayoutCell*, bool>> eventStates;
    ForEachChild([&eventStates](ILayoutCell* child)
                 { eventStates.emplace_back(child, child->SetEventsEnabled(false)); });

    if (m_columnWidths.GetCount() != m_columnCount || m_rowHeights.GetCount() != m_rowCount)
        ComputeContentSize(true);
    if (m_columnWidths.GetCount() == m_columnCount && m_rowHeights.GetCount() == m_rowCount)
    {
        const C2DSize own = GetSize();
        const int mh = GetHMargin();
        const int mv = GetVMargin();

        // Row pass: ratio heights, relative sizes and the largest flex of each column.
        std::vector<double> maxFlex(static_cast<size_t>(m_columnCount), 0.0);
        double rowFlexSum = 0.0;
        bool remeasure = false;
        int i = 0;
        for (auto& row : m_rows)
        {
            if (row->HasRatio() && !row->HasHeight())
            {
                m_rowHeights[i] = TruncateLayout((double(own.height) - 2.0 * mv) * row->heightRatio);
                remeasure = true;
            }
            rowFlexSum += row->flex;
            int j = 0;
            for (CLayoutElement& element : row->elements)
            {
                if (element.child == nullptr)
                    continue;
                const bool displayed = element.child->GetDisplay();
                const C2DSize scaled = ScaledSizeOf(element.child);
                C2DSize wanted = scaled;
                if (element.options.Width() >= 0.0)
                    wanted.width = TruncateLayout((double(own.width) - 2.0 * mh) * element.options.Width());
                if (element.options.Height() >= 0.0)
                    wanted.height = TruncateLayout(m_rowHeights[i] * element.options.Height());
                if (wanted != scaled)
                {
                    SetScaledSizeOf(element.child, wanted);
                    remeasure = remeasure || displayed;
                }
                if (displayed)
                {
                    maxFlex[static_cast<size_t>(j)] =
                        std::max(maxFlex[static_cast<size_t>(j)], element.options.Flex());
                    ++j;
                }
            }
            ++i;
        }
        if (remeasure && m_rowCount > 0)
            ComputeContentSize(false);

        // Vertical sharing; the extra may be negative and then shrinks flexible rows.
        bool relayout = false;
        C2DSize content = GetContentSize();
        if (own.height != content.height)
        {
            const double step = rowFlexSum != 0.0 ? (double(own.height) - content.height) / rowFlexSum : 0.0;
            double remainder = 0.0;
            i = 0;
            for (auto& row : m_rows)
            {
                if (row->flex != 0.0)
                {
                    remainder += step * row->flex;
                    const int share = RoundLayout(remainder);
                    m_rowHeights[i] = AddSaturated(m_rowHeights[i], share);
                    remainder -= share;
                    relayout = true;
                }
                ++i;
            }
        }

        // Horizontal sharing. A column whose largest flex is not positive gets no
        // share: negative flexes alone would otherwise divide by zero.
        double flexSum = 0.0;
        for (double flex : maxFlex)
            flexSum += flex;
        const double step = flexSum != 0.0 ? (double(own.width) - content.width) / flexSum : 0.0;
        i = 0;
        for (auto& row : m_rows)
        {
            double remainder = 0.0;
            int j = 0;
            for (CLayoutElement& element : row->elements)
            {
                if (element.child == nullptr || !element.child->GetDisplay())
                    continue;
                const C2DSize scaled = ScaledSizeOf(element.child);
                C2DSize wanted = scaled;
                const double flex = element.options.Flex();
                const double columnFlex = maxFlex[static_cast<size_t>(j)];
                if (flex != 0.0 && columnFlex > 0.0)
                {
                    remainder += step * flex;
                    const int share = RoundLayout(remainder);
                    remainder -= share;
                    wanted.width = AddSaturated(share, RoundLayout(m_columnWidths[j] * flex / columnFlex));
                }
                if (element.options.Height() >= 0.0)
                    wanted.height = TruncateLayout(m_rowHeights[i] * element.options.Height());
                if (wanted != scaled)
                {
                    SetScaledSizeOf(element.child, wanted);
                    relayout = true;
                }
                ++j;
            }
            ++i;
        }
        if (relayout)
            ComputeContentSize(false);

        // Positioning.
        content = GetContentSize();
        int startX = 0;
        int y = 0;
        if (own.height != content.height)
            y = AlignmentShare(static_cast<int>(GetInternalVAlign()), SubtractSaturated(own.height, content.height));
        if (own.width != content.width)
            startX =
                AlignmentShare(static_cast<int>(GetInternalHAlign()), SubtractSaturated(own.width, content.width));
        const double globalZoom = GetGlobalZoom();
        i = 0;
        for (auto& row : m_rows)
        {
            const int rowTop = y;
            int x = startX;
            int j = 0;
            for (CLayoutElement& element : row->elements)
            {
                if (element.child == nullptr)
                    continue;
                if (!element.child->GetDisplay())
                {
                    element.child->Place(C2DDoublePoint(0.0, 0.0), C2DPoint(0, 0));
                    continue;
                }
                const C2DSize box(m_columnWidths[j], m_rowHeights[i]);
                const C2DSize scaled = ScaledSizeOf(element.child);
                const int childX = AddSaturated(x, AlignmentShare(static_cast<int>(element.options.HAlign()),
                                                                  SubtractSaturated(box.width, scaled.width)));
                const int childY = AddSaturated(y, AlignmentShare(static_cast<int>(element.options.VAlign()),
                                                                  SubtractSaturated(box.height, scaled.height)));
                element.child->Place(ChildOrigin(origin, C2DPoint(childX, childY), globalZoom),
                                     C2DPoint(childX, SubtractSaturated(childY, rowTop)));
                x = SaturateToInt(std::int64_t{x} + box.width + m_hSpacing);
                ++j;
            }
            y = SaturateToInt(std::int64_t{y} + m_rowHeights[i] + m_vSpacing);
            ++i;
        }
    }

    for (auto& [child, wasEnabled] : eventStates)
    {
        if (wasEnabled)
            child->SetEventsEnabled(true);
    }
}

} // namespace Orvel::Layout
