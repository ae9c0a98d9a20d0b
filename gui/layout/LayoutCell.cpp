/*
 * Holds the bookkeeping shared by layout cells: setters record a change, mark the size or position
 * dirty and, when auto layout is on, start a new layout. A size change that matters to the parent
 * climbs through InvalidateLayout until a cell is reached whose own size stands, and from there
 * Place goes down again. Group cells measure children first, then take their own size from the
 * content or the default size. Batches and switched-off auto layout only collect dirty flags,
 * which are worked off later. Sizes stay in each cell's own units, so the helpers at the end
 * convert between child, group and root units.
 */
#include "gui/layout/LayoutCell.h"

#include "core/base/NumericCast.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Orvel::Layout
{

// 2.5 becomes 3 and -2.5 becomes -3; the cast cuts toward zero, so the half has to be moved away
// from zero first.
int RoundLayout(double value)
{
    return Core::SaturatingCast<int>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

// 2.9 becomes 2 and -2.9 becomes -2. Non-negative shares cut this way cannot add up to more than
// their exact total.
int TruncateLayout(double value)
{
    return Core::SaturatingCast<int>(value);
}

// With 7 pixels left over, centre puts 3 before the content and 4 after it. The difference may be
// negative when the content is larger than the room: -7 then gives -3 for centre, so the content
// sticks out on both sides.
int AlignmentShare(int align, int difference)
{
    switch (align)
    {
    case 1:
        return difference / 2;
    case 2:
        return difference;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// CLayoutOptions

CLayoutOptions::CLayoutOptions(const CLayoutOptions& other)
    : ILayoutOptions(), m_hAlign(other.m_hAlign), m_vAlign(other.m_vAlign), m_hPosition(other.m_hPosition),
      m_vPosition(other.m_vPosition), m_hPositionSet(other.m_hPositionSet),
      m_vPositionSet(other.m_vPositionSet), m_width(other.m_width), m_height(other.m_height),
      m_flex(other.m_flex)
{
}

// The event belongs to this record, so the pointer is valid only as long as the options are.
// Changes made before the first request are not replayed.
Core::IEventProvider* CLayoutOptions::GetChangedEvent()
{
    if (!m_changed)
        m_changed = std::make_unique<Core::CEventProvider>();
    return m_changed.get();
}

void CLayoutOptions::NotifyChanged()
{
    if (m_holder != nullptr)
        m_holder->Execute();
    if (m_changed)
        m_changed->Notify();
}

void CLayoutOptions::SetVAlign(EVAlign align)
{
    if (align == m_vAlign)
        return;
    m_vAlign = align;
    NotifyChanged();
}

void CLayoutOptions::SetHAlign(EHAlign align)
{
    if (align == m_hAlign)
        return;
    m_hAlign = align;
    NotifyChanged();
}

void CLayoutOptions::SetHPosition(int position)
{
    // The flag is tested as well as the value, so that a first explicit position of 0 still counts
    // as a change although the member already holds 0.
    if (m_hPositionSet && position == m_hPosition)
        return;
    m_hPosition = position;
    m_hPositionSet = true;
    NotifyChanged();
}

void CLayoutOptions::SetVPosition(int position)
{
    if (m_vPositionSet && position == m_vPosition)
        return;
    m_vPosition = position;
    m_vPositionSet = true;
    NotifyChanged();
}

void CLayoutOptions::SetDouble(double& member, double value)
{
    // Negative values pass, which is how a relative width or height is switched off again: the
    // layout code treats only values from 0.0 up as given.
    if (!std::isfinite(value) || value == member)
        return;
    member = value;
    NotifyChanged();
}

void CLayoutOptions::SetWidth(double width)
{
    SetDouble(m_width, width);
}

void CLayoutOptions::SetHeight(double height)
{
    SetDouble(m_height, height);
}

void CLayoutOptions::SetFlex(double flex)
{
    SetDouble(m_flex, flex);
}

// ---------------------------------------------------------------------------
// CLayoutCell

CLayoutCell::CLayoutCell() = default;

CLayoutCell::SRare::SRare(bool eventsEnabled, const C2DPoint& position, const C2DSize& size)
    : savedPosition(position), savedSize(size)
{
    // Made while the events are held back, the block starts from the present
    // position and size: a listener that arrives now hears of later changes only.
    sizeChanged.SetEnabled(eventsEnabled);
    positionChanged.SetEnabled(eventsEnabled);
}

// Event requests and real changes of a limit or offset come through here. The getters of limits
// and offset do not, so reading them allocates nothing.
CLayoutCell::SRare& CLayoutCell::Rare() const
{
    if (!m_rare)
        m_rare = std::make_unique<SRare>(m_eventsEnabled, m_position, m_size);
    return *m_rare;
}

void CLayoutCell::NotifySizeChanged()
{
    if (m_rare)
        m_rare->sizeChanged.Notify();
}

void CLayoutCell::NotifyPositionChanged()
{
    if (m_rare)
        m_rare->positionChanged.Notify();
}

// A negative limit means no limit in that dimension. A width of 50 with maximum 40 and minimum 60
// is first cut to 40 and then raised to 60.
C2DSize CLayoutCell::ClampToLimits(C2DSize size) const
{
    if (!m_rare)
        return size;
    const C2DSize maxSize = m_rare->maxSize;
    const C2DSize minSize = m_rare->minSize;
    if (maxSize.width >= 0)
        size.width = std::min(size.width, maxSize.width);
    if (maxSize.height >= 0)
        size.height = std::min(size.height, maxSize.height);
    // The minimum comes last so that it wins over a smaller maximum.
    if (minSize.width >= 0)
        size.width = std::max(size.width, minSize.width);
    if (minSize.height >= 0)
        size.height = std::max(size.height, minSize.height);
    return size;
}

// A real change leaves the size dirty, so a group stretched by its parent is measured afresh at
// its next UpdateSize instead of keeping the stretched size as its own wish.
void CLayoutCell::SetSize(const C2DSize& size)
{
    StoreSize(size, false, false);
}

void CLayoutCell::StoreSize(const C2DSize& size, bool measuredWidth, bool measuredHeight)
{
    C2DSize candidate = size;
    // With a fixed width of 100, a request for 150 by 30 becomes 100 by 30. The limits are applied
    // afterwards, so they bind fixed dimensions too.
    if (m_fixedWidth && !measuredWidth)
        candidate.width = m_size.width;
    if (m_fixedHeight && !measuredHeight)
        candidate.height = m_size.height;
    candidate = ClampToLimits(candidate);
    if (candidate == m_size)
        return;
    m_size = candidate;
    m_sizeDirty = true;
    NotifySizeChanged();
}

void CLayoutCell::UpdateLayout()
{
    // Copied because Layout takes a reference, and a Place that stores a new origin would
    // otherwise change its own argument while running. The other callers of Place below copy for
    // the same reason.
    const C2DDoublePoint origin = m_origin;
    Layout(origin);
}

void CLayoutCell::Layout(const C2DDoublePoint& origin)
{
    UpdateSize();
    Place(origin, C2DPoint(0, 0));
}

// Only records the link: no ownership is taken and no layout starts. Both pointers must be
// replaced or cleared before what they point to goes away.
void CLayoutCell::SetParent(IGroupLayoutCell* parent, ILayoutOptions* options)
{
    m_parent = parent;
    m_options = options;
}

void CLayoutCell::Detach()
{
    if (m_parent == nullptr)
        return;
    IGroupLayoutCell* parent = m_parent;
    // Cleared before the removal, since the options may live in the parent's element for this
    // child. RemoveChild is told not to delete, because this cell is still written to after the
    // call.
    m_options = nullptr;
    parent->RemoveChild(this, false);
    m_parent = nullptr;
}

void CLayoutCell::SetDisplay(bool display)
{
    if (display == m_display)
        return;
    m_display = display;
    // Hiding a cell need not change its size, and a hidden cell's size is ignored in
    // InvalidateLayout; this flag is what makes the parent close or open the space.
    m_displayChanged = true;
    InvalidateLayout();
}

bool CLayoutCell::IsDisplayed()
{
    if (!m_display)
        return false;
    return m_parent == nullptr || m_parent->IsDisplayed();
}

void CLayoutCell::SetZoom(double zoom)
{
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    // The size in the cell's own units may stay the same while its size in the parent's units does
    // not, so the size comparison alone would miss this change.
    m_zoomChanged = true;
    InvalidateLayout();
}

// The product of the zooms up to the root: 0.5 inside a group at 2.0 gives 1.0.
double CLayoutCell::GetGlobalZoom()
{
    return m_parent == nullptr ? m_zoom : m_zoom * m_parent->GetGlobalZoom();
}

void CLayoutCell::SetAutoLayout(bool enabled, bool apply)
{
    m_autoLayout = enabled;
    if (!enabled || !apply)
        return;
    // A full layout ends in Place as well, so a pending position needs its own call only when the
    // size is up to date.
    if (m_sizeDirty)
        InvalidateLayout();
    else if (m_positionDirty)
        InvalidatePosition();
}

// Measures this cell again, then either hands the layout to the parent or, if nothing the parent
// depends on has changed, places the cell where it already is. With auto layout off only the dirty
// flag remains.
void CLayoutCell::InvalidateLayout()
{
    m_sizeDirty = true;
    if (!m_autoLayout)
        return;
    // The size may change while measuring and be put back below; listeners should see only the end
    // result. If a caller already holds the events back, the returned value keeps this call from
    // releasing them early.
    const bool eventsWereEnabled = SetEventsEnabled(false);
    const C2DSize oldSize = m_size;
    UpdateSize();
    // With a relative width, an old width of 200 and a measured one of 120, the 200 is restored,
    // so the width does not count as changed. A child with flex keeps the measured size here.
    if (m_options != nullptr && m_options->GetFlex() == 0.0)
    {
        // A dimension given relative to the parent is the parent's to decide.
        C2DSize kept = m_size;
        const bool relativeWidth = m_options->GetWidth() >= 0.0;
        const bool relativeHeight = m_options->GetHeight() >= 0.0;
        if (relativeWidth)
            kept.width = oldSize.width;
        if (relativeHeight)
            kept.height = oldSize.height;
        SetSize(kept);
        // When both dimensions are relative, a zoom change by itself no longer sends the layout to
        // the parent.
        if (relativeWidth && relativeHeight)
            m_zoomChanged = false;
    }
    // A pending size notification counts by itself: InvalidateSize is called after the new size is
    // stored, so the comparison with the old size would find no difference.
    const bool parentMustLayOut =
        m_sizeNotifyPending || (m_display && (m_size != oldSize || m_zoomChanged)) || m_displayChanged;
    if (m_parent != nullptr && parentMustLayOut)
    {
        m_parent->InvalidateLayout();
    }
    else
    {
        const C2DDoublePoint origin = m_origin;
        const C2DPoint position = m_position;
        Place(origin, position);
    }
    m_displayChanged = false;
    m_zoomChanged = false;
    m_sizeNotifyPending = false;
    if (eventsWereEnabled)
        SetEventsEnabled(true);
}

// Returns the former state so that nested callers can restore it; a call that changes nothing must
// not overwrite the saved values.
bool CLayoutCell::SetEventsEnabled(bool enabled)
{
    const bool previous = m_eventsEnabled;
    if (enabled == previous)
        return previous;
    m_eventsEnabled = enabled;
    // Without the block nobody listens: there is nothing to hold back or replay.
    if (!m_rare)
        return previous;
    m_rare->sizeChanged.SetEnabled(enabled);
    m_rare->positionChanged.SetEnabled(enabled);
    if (!enabled)
    {
        // The enabling call compares with these values: a width that goes from 10 to 20 and back
        // while events are held causes no notification.
        m_rare->savedPosition = m_position;
        m_rare->savedSize = m_size;
        return previous;
    }
    // A burst of changes yields at most one notification of each kind.
    if (m_rare->savedSize != m_size)
        m_rare->sizeChanged.Notify();
    if (m_rare->savedPosition != m_position)
        m_rare->positionChanged.Notify();
    return previous;
}

void CLayoutCell::BeginLayoutChange()
{
    // Saturates rather than wrapping: a runaway script must not turn the batch inside out.
    if (m_changeDepth == INT_MAX)
        return;
    ++m_changeDepth;
    // Only the outermost begin saves the setting; an inner one would save the false set here, and
    // auto layout would never come back on.
    if (m_changeDepth == 1)
    {
        m_savedAutoLayout = m_autoLayout;
        m_autoLayout = false;
    }
}

void CLayoutCell::EndLayoutChange()
{
    // An end without a begin is ignored: a depth below zero would make the next
    // begin leave auto layout on and the next end skip the pending layout.
    if (m_changeDepth <= 0)
        return;
    --m_changeDepth;
    // If auto layout was off before the batch, the dirty flags simply stay for a later layout.
    if (m_changeDepth != 0 || !m_savedAutoLayout)
        return;
    m_autoLayout = true;
    if (m_sizeDirty)
        InvalidateLayout();
    else if (m_positionDirty)
        InvalidatePosition();
}

// The flags are set even if the size is already right, since they also guard against later SetSize
// calls. Nothing in this class clears them again.
void CLayoutCell::SetFixedSize(const C2DSize& size)
{
    m_fixedWidth = true;
    m_fixedHeight = true;
    if (size == m_size)
        return;
    const C2DSize clamped = ClampToLimits(size);
    if (clamped == m_size)
        return;
    // Written directly because StoreSize would keep the old value of a dimension that is now
    // fixed.
    m_size = clamped;
    InvalidateSize();
}

void CLayoutCell::SetFixedWidth(const C2DSize& size)
{
    m_fixedWidth = true;
    if (size.width == m_size.width)
        return;
    // The height only fills the argument; its clamped result is dropped.
    const int width = ClampToLimits(C2DSize(size.width, m_size.height)).width;
    if (width == m_size.width)
        return;
    m_size.width = width;
    InvalidateSize();
}

void CLayoutCell::SetFixedHeight(const C2DSize& size)
{
    m_fixedHeight = true;
    if (size.height == m_size.height)
        return;
    const int height = ClampToLimits(C2DSize(m_size.width, size.height)).height;
    if (height == m_size.height)
        return;
    m_size.height = height;
    InvalidateSize();
}

void CLayoutCell::SetMaxSize(const C2DSize& size)
{
    // Comparing with the neutral value avoids creating the rare block for a limit that changes
    // nothing. The present size is not clamped here; the limit acts when a size is next stored.
    if (size == (m_rare ? m_rare->maxSize : C2DSize{-1, -1}))
        return;
    Rare().maxSize = size;
    InvalidateLayout();
}

void CLayoutCell::SetMinSize(const C2DSize& size)
{
    if (size == (m_rare ? m_rare->minSize : C2DSize{-1, -1}))
        return;
    Rare().minSize = size;
    InvalidateLayout();
}

void CLayoutCell::SetOffset(const C2DVector& offset)
{
    if (offset == (m_rare ? m_rare->offset : C2DVector{}))
        return;
    Rare().offset = offset;
    // An offset moves the cell without altering its size, so nothing is measured again.
    InvalidatePosition();
}

// For callers that have already stored a new size. Listeners are notified at once, while the
// layout waits if auto layout is off; the pending flag then carries the change to the parent
// later.
void CLayoutCell::InvalidateSize()
{
    m_sizeDirty = true;
    m_sizeNotifyPending = true;
    NotifySizeChanged();
    if (!m_autoLayout)
        return;
    m_sizeNotifyPending = false;
    if (m_parent != nullptr)
    {
        m_parent->InvalidateLayout();
        return;
    }
    UpdateSize();
    const C2DDoublePoint origin = m_origin;
    const C2DPoint position = m_position;
    Place(origin, position);
}

void CLayoutCell::InvalidatePosition()
{
    m_positionDirty = true;
    if (!m_autoLayout)
        return;
    const C2DDoublePoint origin = m_origin;
    const C2DPoint position = m_position;
    Place(origin, position);
}

void CLayoutCell::StorePosition(const C2DPoint& position, bool clearDirty)
{
    // Cleared before the comparison because a changed offset makes the position dirty while the
    // position itself stays equal.
    if (clearDirty)
        m_positionDirty = false;
    if (position == m_position)
        return;
    m_position = position;
    NotifyPositionChanged();
}

// ---------------------------------------------------------------------------
// CBaseGroupLayoutCell

CBaseGroupLayoutCell::CBaseGroupLayoutCell(int horizontalMargin, int verticalMargin)
    : m_relayout(this, &CBaseGroupLayoutCell::Relayout), m_hMargin(horizontalMargin),
      m_vMargin(verticalMargin)
{
}

void CBaseGroupLayoutCell::SetAutoWidth(bool autoWidth)
{
    if (autoWidth == m_autoWidth)
        return;
    m_autoWidth = autoWidth;
    InvalidateLayout();
}

void CBaseGroupLayoutCell::SetAutoHeight(bool autoHeight)
{
    if (autoHeight == m_autoHeight)
        return;
    m_autoHeight = autoHeight;
    InvalidateLayout();
}

void CBaseGroupLayoutCell::SetAutoSize(bool autoSize)
{
    if (autoSize == m_autoWidth && autoSize == m_autoHeight)
        return;
    m_autoWidth = autoSize;
    m_autoHeight = autoSize;
    InvalidateLayout();
}

// The result tells an override whether anything changed. The width and height setters call this
// directly, so they do not pass through an overridden SetDefaultSize.
bool CBaseGroupLayoutCell::ChangeDefaultSize(const C2DSize& size)
{
    if (size == m_defaultSize)
        return false;
    m_defaultSize = size;
    InvalidateLayout();
    return true;
}

void CBaseGroupLayoutCell::SetDefaultSize(const C2DSize& size)
{
    ChangeDefaultSize(size);
}

void CBaseGroupLayoutCell::SetDefaultWidth(int width)
{
    ChangeDefaultSize(C2DSize(width, m_defaultSize.height));
}

void CBaseGroupLayoutCell::SetDefaultHeight(int height)
{
    ChangeDefaultSize(C2DSize(m_defaultSize.width, height));
}

void CBaseGroupLayoutCell::SetInternalAlign(const CInternalAlign& align)
{
    if (align.h == m_hAlign && align.v == m_vAlign)
        return;
    m_hAlign = align.h;
    m_vAlign = align.v;
    InvalidateLayout();
}

void CBaseGroupLayoutCell::SetInternalHAlign(EHAlign align)
{
    if (align == m_hAlign)
        return;
    m_hAlign = align;
    InvalidateLayout();
}

void CBaseGroupLayoutCell::SetInternalVAlign(EVAlign align)
{
    if (align == m_vAlign)
        return;
    m_vAlign = align;
    InvalidateLayout();
}

void CBaseGroupLayoutCell::SetHMargin(int margin)
{
    if (margin == m_hMargin)
        return;
    m_hMargin = margin;
    InvalidateLayout();
}

void CBaseGroupLayoutCell::SetVMargin(int margin)
{
    if (margin == m_vMargin)
        return;
    m_vMargin = margin;
    InvalidateLayout();
}

void CBaseGroupLayoutCell::UpdateSize()
{
    if (!IsSizeDirty())
        return;
    // Measuring with recursion updates the children before their sizes are read. With content of
    // 120 by 40, auto height off and a default height of 60, the cell asks for 120 by 60.
    ComputeContentSize(true);
    C2DSize size = m_contentSize;
    if (!m_autoWidth)
        size.width = m_defaultSize.width;
    if (!m_autoHeight)
        size.height = m_defaultSize.height;
    // A fixed size applies only to a dimension that is not automatic: an
    // automatic one is always its content's.
    StoreSize(size, m_autoWidth, m_autoHeight);
    // Must follow StoreSize, which marks the size dirty whenever it changes.
    SetSizeDirty(false);
}

C2DSize& CBaseGroupLayoutCell::GetChildSize(C2DSize& out, const CLayoutElement& element, bool recurse)
{
    ILayoutCell* child = element.child;
    if (recurse)
        child->UpdateSize();
    C2DSize size = child->GetSize();
    if (recurse)
    {
        // A child sized relative to the group contributes only its minimum.
        const C2DSize minimum = child->GetMinSize();
        // Counting its present size would make the group's size depend on a child that in turn
        // depends on the group. An unset minimum of -1 counts as 0.
        if (element.options.Width() >= 0.0)
            size.width = std::max(minimum.width, 0);
        if (element.options.Height() >= 0.0)
            size.height = std::max(minimum.height, 0);
    }
    const double zoom = child->GetZoom();
    out = C2DSize(RoundLayout(size.width * zoom), RoundLayout(size.height * zoom));
    return out;
}

C2DSize CBaseGroupLayoutCell::ScaledSizeOf(ILayoutCell* child)
{
    if (child == nullptr)
        return C2DSize(0, 0);
    const C2DSize size = child->GetSize();
    const double zoom = child->GetZoom();
    return C2DSize(RoundLayout(size.width * zoom), RoundLayout(size.height * zoom));
}

// The child may end up with another size than asked for: fixed dimensions and limits apply, and
// rounding happens in both directions. At zoom 2 a width of 33 is stored as 17, which ScaledSizeOf
// reads back as 34.
void CBaseGroupLayoutCell::SetScaledSizeOf(ILayoutCell* child, const C2DSize& size)
{
    if (child == nullptr)
        return;
    const double zoom = child->GetZoom();
    // Written as a negation so that a zoom that is not a number also lands here instead of
    // reaching the division.
    if (!(zoom > 0.0))
    {
        child->SetSize(C2DSize(0, 0));
        return;
    }
    const double inverse = 1.0 / zoom;
    child->SetSize(C2DSize(RoundLayout(size.width * inverse), RoundLayout(size.height * inverse)));
}

C2DDoublePoint CBaseGroupLayoutCell::ChildOrigin(const C2DDoublePoint& origin, const C2DPoint& position,
                                                 double globalZoom)
{
    const double zoom = GetZoom();
    // The offset is in the parent's units, so this cell's own zoom is divided out; a zoom of 0
    // would divide by zero. With zoom 2 and global zoom 3, an offset of 10 adds 15, while margin 4
    // plus position 6 adds 30.
    const double k = zoom == 0.0 ? 1.0 : globalZoom / zoom;
    const C2DVector offset = GetOffset();
    return C2DDoublePoint(
        offset.x * k + (m_hMargin + static_cast<double>(position.x)) * globalZoom + origin.x,
        offset.y * k + (m_vMargin + static_cast<double>(position.y)) * globalZoom + origin.y);
}

} // namespace Orvel::Layout
