#pragma once

// What every layout cell shares: the cell, group and options interfaces, the
// per-child options record, the cell base (size, limits, position, origin,
// zoom, display flag, events and the change cycle that decides when to lay
// out again) and the group base (margins, default size, internal alignment,
// auto size, content size and the child helpers).
//
// Lengths are ints in the cell's own units (pixels at zoom 1); origins are
// doubles in the units of the root of the tree. GUI thread only.

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "core/base/Geometry.h"
#include "graphics/drawing/DrawInterfaces.h"

#include <memory>

namespace Orvel::Core::Align
{
// Stored as ints: unknown values are kept and place at 0.
enum class EHAlign : int
{
    Left = 0,
    Center = 1,
    Right = 2,
};

enum class EVAlign : int
{
    Top = 0,
    Center = 1,
    Bottom = 2,
};
} // namespace Orvel::Core::Align

namespace Orvel::Layout
{

using Core::C2DDoublePoint;
using Core::C2DPoint;
using Core::C2DSize;
using Core::C2DVector;
using Core::Align::EHAlign;
using Core::Align::EVAlign;

// Stored as an int: unknown types measure and place nothing.
enum class ELayoutType : int
{
    Horizontal = 0,
    Vertical = 1,
    Stack = 2,
};

struct CInternalAlign
{
    EHAlign h = EHAlign::Left;
    EVAlign v = EVAlign::Top;
};

// Half away from zero, saturated: the rule for every double that becomes a pixel count.
int RoundLayout(double value);
// Toward zero, saturated: ratios applied to sizes.
int TruncateLayout(double value);
// The part of the room left over (`difference`) that goes before the content for an
// alignment stored as an int: none for near (and unknown values), half for centre,
// all of it for far.
int AlignmentShare(int align, int difference);

class IGroupLayoutCell;
class ILayoutOptions;
class CLayoutOptions;

class ILayoutCell : public virtual Graphics::I2DSize, public virtual Graphics::IConst2DSize
{
public:
    virtual void RemoveAllChildren() = 0;
    virtual void UpdateLayout() = 0;
    virtual void Layout(const C2DDoublePoint& origin) = 0;
    virtual void UpdateSize() = 0;
    virtual void SetParentDisplayed(bool parentDisplayed) = 0;
    virtual void Place(const C2DDoublePoint& origin, const C2DPoint& position) = 0;
    virtual ILayoutCell* GetParent() = 0;
    virtual void SetParent(IGroupLayoutCell* parent, ILayoutOptions* options) = 0;
    virtual void Detach() = 0;
    virtual void SetDisplay(bool display) = 0;
    virtual bool GetDisplay() = 0;
    virtual bool IsDisplayed() = 0;
    virtual void SetZoom(double zoom) = 0;
    virtual double GetZoom() = 0;
    virtual double GetGlobalZoom() = 0;
    virtual void SetAutoLayout(bool enabled, bool apply) = 0;
    virtual bool GetAutoLayout() = 0;
    virtual void InvalidateLayout() = 0;
    virtual bool SetEventsEnabled(bool enabled) = 0;
    virtual void BeginLayoutChange() = 0;
    virtual void EndLayoutChange() = 0;
    virtual C2DPoint GetPosition() = 0;
    virtual Core::IEventProvider* GetPositionChangedEvent() = 0;
    virtual void SetFixedSize(const C2DSize& size) = 0;
    virtual void SetFixedHeight(const C2DSize& size) = 0;
    virtual void SetFixedWidth(const C2DSize& size) = 0;
    virtual void SetMaxSize(const C2DSize& size) = 0;
    virtual C2DSize GetMaxSize() = 0;
    virtual void SetMinSize(const C2DSize& size) = 0;
    virtual C2DSize GetMinSize() = 0;
    virtual C2DVector GetOffset() = 0;
    virtual void SetOffset(const C2DVector& offset) = 0;
};

class IGroupLayoutCell : public virtual ILayoutCell
{
public:
    // ownership 1: the group deletes the child when it removes it or is destroyed.
    virtual ILayoutOptions* AddChild(ILayoutCell* child, const CLayoutOptions& options, int ownership) = 0;
    virtual void RemoveChild(ILayoutCell* child, bool deleteIfOwned) = 0;
    // Later insertions go after this child; null puts them at the front.
    virtual void SetCurrentChild(ILayoutCell* after) = 0;
    virtual ILayoutCell* GetCurrentChild() = 0;
    virtual void SetAutoWidth(bool autoWidth) = 0;
    virtual void SetAutoHeight(bool autoHeight) = 0;
    virtual void SetDefaultSize(const C2DSize& size) = 0;
    virtual void SetDefaultWidth(int width) = 0;
    virtual void SetDefaultHeight(int height) = 0;
    virtual void SetInternalAlign(const CInternalAlign& align) = 0;
    virtual void SetInternalHAlign(EHAlign align) = 0;
    virtual EHAlign GetInternalHAlign() = 0;
    virtual void SetInternalVAlign(EVAlign align) = 0;
    virtual EVAlign GetInternalVAlign() = 0;
    virtual void SetHMargin(int margin) = 0;
    virtual int GetHMargin() = 0;
    virtual void SetVMargin(int margin) = 0;
    virtual int GetVMargin() = 0;
};

class ILayoutOptions
{
public:
    virtual void SetVAlign(EVAlign align) = 0;
    virtual void SetHAlign(EHAlign align) = 0;
    virtual void SetHPosition(int position) = 0;
    virtual void SetVPosition(int position) = 0;
    // Fractions of the parent's size without its margins; negative = none.
    virtual void SetWidth(double width) = 0;
    virtual void SetHeight(double height) = 0;
    virtual void SetFlex(double flex) = 0;
    virtual EVAlign GetVAlign() = 0;
    virtual EHAlign GetHAlign() = 0;
    virtual int GetHPosition() = 0;
    virtual int GetVPosition() = 0;
    virtual double GetWidth() = 0;
    virtual double GetHeight() = 0;
    virtual double GetFlex() = 0;
    virtual Core::IEventProvider* GetChangedEvent() = 0;
    virtual ~ILayoutOptions() = default;
};

// How a group places one child. Copies take the values and get a fresh event.
// Values that are not finite are ignored: they come from skins and would make
// every later pixel computation meaningless.
class CLayoutOptions : public virtual ILayoutOptions
{
public:
    CLayoutOptions() = default;
    CLayoutOptions(const CLayoutOptions& other);
    CLayoutOptions& operator=(const CLayoutOptions&) = delete;

    void SetVAlign(EVAlign align) override;
    void SetHAlign(EHAlign align) override;
    void SetHPosition(int position) override;
    void SetVPosition(int position) override;
    void SetWidth(double width) override;
    void SetHeight(double height) override;
    void SetFlex(double flex) override;
    EVAlign GetVAlign() override { return m_vAlign; }
    EHAlign GetHAlign() override { return m_hAlign; }
    int GetHPosition() override { return m_hPosition; }
    int GetVPosition() override { return m_vPosition; }
    double GetWidth() override { return m_width; }
    double GetHeight() override { return m_height; }
    double GetFlex() override { return m_flex; }
    Core::IEventProvider* GetChangedEvent() override;
    // The group that holds the options hears of each change first, straight
    // through its command (null: none); an options record has only one holder.
    void SetHolderCommand(Core::ICommand* command) { m_holder = command; }

    bool IsHPositionSet() const { return m_hPositionSet; }
    bool IsVPositionSet() const { return m_vPositionSet; }
    // Const reads for the layout passes.
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    double Flex() const { return m_flex; }
    int HPosition() const { return m_hPosition; }
    int VPosition() const { return m_vPosition; }
    EHAlign HAlign() const { return m_hAlign; }
    EVAlign VAlign() const { return m_vAlign; }

private:
    void SetDouble(double& member, double value);
    void NotifyChanged();

    EHAlign m_hAlign = EHAlign::Center;
    EVAlign m_vAlign = EVAlign::Center;
    int m_hPosition = 0;
    int m_vPosition = 0;
    bool m_hPositionSet = false;
    bool m_vPositionSet = false;
    double m_width = -1.0;
    double m_height = -1.0;
    double m_flex = 0.0;
    Core::ICommand* m_holder = nullptr;
    // Made on the first request: the holding group needs no event, and other
    // listeners are rare.
    std::unique_ptr<Core::CEventProvider> m_changed;
};

class CLayoutCell : public virtual ILayoutCell
{
public:
    // One child of a group: the child, its options inside the group, and the
    // ownership mode (1: the group deletes the child).
    struct CLayoutElement
    {
        CLayoutElement(ILayoutCell* child, const CLayoutOptions& options, int ownership)
            : child(child), options(options), ownership(ownership)
        {
        }
        ILayoutCell* child;
        CLayoutOptions options;
        int ownership;
    };

    CLayoutCell();
    ~CLayoutCell() override = default;
    CLayoutCell(const CLayoutCell&) = delete;
    CLayoutCell& operator=(const CLayoutCell&) = delete;

    C2DSize GetSize() const override { return m_size; }
    Core::IEventProvider& GetSizeChangedEvent() const override { return Rare().sizeChanged; }
    // Used by parents: fixed dimensions keep their value, the limits apply; starts no layout.
    void SetSize(const C2DSize& size) override;

    void UpdateLayout() override;
    void Layout(const C2DDoublePoint& origin) override;
    void SetParentDisplayed(bool) override {}
    ILayoutCell* GetParent() override { return m_parent; }
    void SetParent(IGroupLayoutCell* parent, ILayoutOptions* options) override;
    void Detach() override;
    void SetDisplay(bool display) override;
    bool GetDisplay() override { return m_display; }
    bool IsDisplayed() override;
    void SetZoom(double zoom) override;
    double GetZoom() override { return m_zoom; }
    double GetGlobalZoom() override;
    void SetAutoLayout(bool enabled, bool apply) override;
    bool GetAutoLayout() override { return m_autoLayout; }
    void InvalidateLayout() override;
    bool SetEventsEnabled(bool enabled) override;
    void BeginLayoutChange() override;
    void EndLayoutChange() override;
    C2DPoint GetPosition() override { return m_position; }
    Core::IEventProvider* GetPositionChangedEvent() override { return &Rare().positionChanged; }
    void SetFixedSize(const C2DSize& size) override;
    void SetFixedHeight(const C2DSize& size) override;
    void SetFixedWidth(const C2DSize& size) override;
    void SetMaxSize(const C2DSize& size) override;
    C2DSize GetMaxSize() override { return m_rare ? m_rare->maxSize : C2DSize{-1, -1}; }
    void SetMinSize(const C2DSize& size) override;
    C2DSize GetMinSize() override { return m_rare ? m_rare->minSize : C2DSize{-1, -1}; }
    C2DVector GetOffset() override { return m_rare ? m_rare->offset : C2DVector{}; }
    void SetOffset(const C2DVector& offset) override;

    virtual void InvalidateSize();
    virtual void InvalidatePosition();

    C2DDoublePoint GetOrigin() const { return m_origin; }
    ILayoutOptions* GetOptions() const { return m_options; }
    bool IsSizeDirty() const { return m_sizeDirty; }
    bool IsPositionDirty() const { return m_positionDirty; }

protected:
    // Stores the position (clearing position dirty when asked) and notifies on change.
    void StorePosition(const C2DPoint& position, bool clearDirty);
    void StoreOrigin(const C2DDoublePoint& origin) { m_origin = origin; }
    C2DSize ClampToLimits(C2DSize size) const;
    // SetSize, except that a measured dimension takes its new value even when fixed.
    void StoreSize(const C2DSize& size, bool measuredWidth, bool measuredHeight);
    void SetSizeDirty(bool dirty) { m_sizeDirty = dirty; }
    IGroupLayoutCell* GetParentGroup() const { return m_parent; }
    bool IsWidthFixed() const { return m_fixedWidth; }
    bool IsHeightFixed() const { return m_fixedHeight; }
    // The batch nesting kept for callers that ask; never negative.
    int GetChangeDepth() const { return m_changeDepth; }

private:
    // What most cells of a tree never use: their events (most have no listener),
    // the limits and offset that few skins set, and the position and size kept
    // while the events are held back. Made on the first request or setting and
    // kept with the cell from then on; until then there is nobody to notify and
    // the limits and offset have their neutral values.
    struct SRare
    {
        explicit SRare(bool eventsEnabled, const C2DPoint& position, const C2DSize& size);
        Core::CEventProvider sizeChanged;
        Core::CEventProvider positionChanged;
        C2DPoint savedPosition;
        C2DSize savedSize;
        C2DVector offset;
        C2DSize maxSize{-1, -1};
        C2DSize minSize{-1, -1};
    };
    SRare& Rare() const;
    void NotifySizeChanged();
    void NotifyPositionChanged();

    mutable std::unique_ptr<SRare> m_rare;
    bool m_sizeDirty = true;
    bool m_positionDirty = false;
    C2DDoublePoint m_origin;
    C2DPoint m_position;
    C2DSize m_size;
    bool m_eventsEnabled = true;
    bool m_autoLayout = false;
    bool m_savedAutoLayout = false;
    int m_changeDepth = 0;
    bool m_display = true;
    bool m_displayChanged = false;
    bool m_zoomChanged = false;
    double m_zoom = 1.0;
    IGroupLayoutCell* m_parent = nullptr;
    ILayoutOptions* m_options = nullptr;
    bool m_fixedWidth = false;
    bool m_fixedHeight = false;
    bool m_sizeNotifyPending = false;
};

class CBaseGroupLayoutCell : public CLayoutCell, public virtual IGroupLayoutCell
{
public:
    CBaseGroupLayoutCell(int horizontalMargin, int verticalMargin);

    void SetAutoWidth(bool autoWidth) override;
    void SetAutoHeight(bool autoHeight) override;
    void SetDefaultSize(const C2DSize& size) override;
    void SetDefaultWidth(int width) override;
    void SetDefaultHeight(int height) override;
    void SetInternalAlign(const CInternalAlign& align) override;
    void SetInternalHAlign(EHAlign align) override;
    EHAlign GetInternalHAlign() override { return m_hAlign; }
    void SetInternalVAlign(EVAlign align) override;
    EVAlign GetInternalVAlign() override { return m_vAlign; }
    void SetHMargin(int margin) override;
    int GetHMargin() override { return m_hMargin; }
    void SetVMargin(int margin) override;
    int GetVMargin() override { return m_vMargin; }

    // Measures the content when the size is dirty and sizes the cell from it
    // (or from the default size in a dimension whose auto size is off).
    void UpdateSize() override;

    virtual void SetAutoSize(bool autoSize);
    virtual void ComputeContentSize(bool recurse) = 0;
    // The child's size in this group's units; with recurse, a dimension sized
    // relative to the group contributes only the child's minimum.
    virtual C2DSize& GetChildSize(C2DSize& out, const CLayoutElement& element, bool recurse);

    C2DSize GetContentSize() const { return m_contentSize; }
    C2DSize GetDefaultSize() const { return m_defaultSize; }
    bool GetAutoWidth() const { return m_autoWidth; }
    bool GetAutoHeight() const { return m_autoHeight; }

protected:
    static C2DSize ScaledSizeOf(ILayoutCell* child);
    static void SetScaledSizeOf(ILayoutCell* child, const C2DSize& size);
    // Where a child placed at `position` of the content box starts, in root units.
    C2DDoublePoint ChildOrigin(const C2DDoublePoint& origin, const C2DPoint& position, double globalZoom);
    void SetContentSize(const C2DSize& size) { m_contentSize = size; }
    // Stores the default size without invalidating, for cells that follow a widget.
    void StoreDefaultSize(const C2DSize& size) { m_defaultSize = size; }
    // Base behaviour of the default-size setters, for overrides that add to it.
    bool ChangeDefaultSize(const C2DSize& size);

    Core::TCommand<CBaseGroupLayoutCell> m_relayout;

private:
    void Relayout() { InvalidateLayout(); }

    int m_hMargin;
    int m_vMargin;
    C2DSize m_defaultSize;
    EHAlign m_hAlign = EHAlign::Left;
    EVAlign m_vAlign = EVAlign::Top;
    bool m_autoWidth = true;
    bool m_autoHeight = true;
    C2DSize m_contentSize;
};

} // namespace Orvel::Layout
