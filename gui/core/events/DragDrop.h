#pragma once

// Drag and drop inside the framework: drag sources and drop targets, the data
// providers and receivers that write and read a drag's data through a clipboard
// object, the two reusable bases that skins' sources and targets derive from, and
// the small functions with which widgets keep lists of sources and targets and
// switch targets while a drag moves. GUI thread only; nothing is locked, and
// listeners run synchronously inside the operation that changed the state.

#include "core/system/Clipboard.h"
#include "core/base/Collections.h"
#include "core/base/Command.h"
#include "core/threads/Enable.h"
#include "core/threads/EventProvider.h"
#include "core/base/Geometry.h"

#include <list>
#include <map>
#include <set>
#include <string>

namespace Orvel::Graphics
{
class I2DGraphics;
}

namespace Orvel::GUI
{

class IMouseEvent;

using Core::IConstBuffer;
using System::IClipboard;

// The values equal the system's drop effects; sets of them are ORed.
enum DragDropOperation : int
{
    kDragDropNone = 0,
    kDragDropCopy = 1,
    kDragDropMove = 2,
    kDragDropLink = 4
};

class IClipboardDataProvider
{
public:
    // A new iterator over the type names the provider can write; the caller deletes it.
    virtual Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const = 0;
    virtual bool SaveDataForType(IClipboard& clipboard, const char* type) const = 0;
    virtual ~IClipboardDataProvider() = default;
};

class IClipboardDataReceiver
{
public:
    // A new iterator over the type names the receiver can read; the caller deletes it.
    virtual Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const = 0;
    virtual bool CanLoadData(IClipboard& clipboard) const = 0;
    virtual bool LoadData(IClipboard& clipboard) = 0;
    virtual ~IClipboardDataReceiver() = default;
};

// Points are in the coordinates of the widget that holds the source.
class IDragDropSource : public virtual IClipboardDataProvider
{
public:
    // Whether a drag may start from the point.
    virtual bool HitTest(const Core::C2DPoint& point) const = 0;
    // What the drag image is drawn from, at its own size (not owned), or null for none.
    virtual Graphics::I2DGraphics* GetDragImage() const = 0;
    // The image's top-left corner in the caller's coordinates.
    virtual Core::C2DPoint& GetDragImageOrigin(Core::C2DPoint& out) const = 0;
    virtual bool HasDataForType(const char* type) const = 0;
    // The allowed operations; 0 starts no drag.
    virtual int BeginDrag(const Core::C2DPoint& pressPoint, const IMouseEvent& event) = 0;
    // True when the source set the cursor itself.
    virtual bool GiveFeedback(DragDropOperation current) = 0;
    // kDragDropNone after a cancelled or refused drag.
    virtual void EndDrag(DragDropOperation performed) = 0;
};

// The event's position is in the target's coordinates.
class IDragDropTarget
{
public:
    virtual bool HitTest(const Core::C2DPoint& point) const = 0;
    // A new iterator over the accepted type names; the caller deletes it.
    virtual Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const = 0;
    virtual DragDropOperation DragEnter(IClipboard& data, const IMouseEvent& event,
                                        int allowedOperations) = 0;
    virtual DragDropOperation DragOver(IClipboard& data, const IMouseEvent& event, int allowedOperations) = 0;
    // The drag left, or the target is being switched away from.
    virtual void DragLeave() = 0;
    // None refuses the drop.
    virtual DragDropOperation QueryDrop(IClipboard& data, const IMouseEvent& event,
                                        int allowedOperations) = 0;
    virtual DragDropOperation Drop(IClipboard& data, const IMouseEvent& event, int allowedOperations) = 0;
    virtual ~IDragDropTarget() = default;
};

// An enabled flag with its changed event.
class CEnable : public virtual Core::IEnable, public virtual Core::IConstEnable
{
public:
    CEnable() = default;
    CEnable(const CEnable&) = delete;
    CEnable& operator=(const CEnable&) = delete;

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChanged; }
    // Notifies only a change.
    void SetEnabled(bool enabled) override;

private:
    bool m_enabled = true;
    mutable Core::CEventProvider m_enabledChanged;
};

// A drag source that hands each type to the first provider registered for it,
// follows the operation the target offers, and runs move commands after a move.
// Providers, commands and the image stay their registrar's.
class CDragDropSourceBase : public CEnable, public virtual IDragDropSource
{
public:
    CDragDropSourceBase() = default;

    // True when at least one of the provider's types was new.
    bool AddDataProvider(IClipboardDataProvider& provider);
    void AddMoveCommand(Core::ICommand* command) { m_moveCommands.push_back(command); }
    void SetAllowedOperations(int operations) { m_allowedOperations = operations; }
    void SetDragImage(Graphics::I2DGraphics* image) { m_dragImage = image; }

    DragDropOperation GetDragOperation() const { return m_operation; }
    bool IsDragging() const { return m_dragging; }
    Core::IEventProvider& GetDragOperationChangedEvent() { return m_operationChanged; }
    Core::IEventProvider& GetDraggingChangedEvent() { return m_draggingChanged; }

    // The enabled flag, wherever the point is.
    bool HitTest(const Core::C2DPoint& point) const override;
    Graphics::I2DGraphics* GetDragImage() const override { return m_dragImage; }
    Core::C2DPoint& GetDragImageOrigin(Core::C2DPoint& out) const override;
    bool HasDataForType(const char* type) const override;
    int BeginDrag(const Core::C2DPoint& pressPoint, const IMouseEvent& event) override;
    // Always false: the system's cursors.
    bool GiveFeedback(DragDropOperation current) override;
    void EndDrag(DragDropOperation performed) override;
    Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override;
    bool SaveDataForType(IClipboard& clipboard, const char* type) const override;

private:
    void SetOperation(DragDropOperation operation);

    std::map<std::string, IClipboardDataProvider*> m_providers;
    std::list<Core::ICommand*> m_moveCommands;
    DragDropOperation m_operation = kDragDropNone;
    bool m_dragging = false;
    Core::CEventProvider m_draggingChanged;
    Core::CEventProvider m_operationChanged;
    Graphics::I2DGraphics* m_dragImage = nullptr;
    int m_allowedOperations = kDragDropCopy | kDragDropMove;
};

// A drop target that offers the operations of the receivers able to load the data,
// chosen by the modifier keys. Receivers stay their registrar's.
class CDragDropTargetBase : public CEnable, public virtual IDragDropTarget
{
public:
    CDragDropTargetBase() = default;

    // Always true; the receiver's types join the accepted ones.
    bool AddDataReceiver(IClipboardDataReceiver& receiver, int operations);

    DragDropOperation GetDragOperation() const { return m_operation; }
    bool IsDragging() const { return m_hovering; }
    Core::IEventProvider& GetDragOperationChangedEvent() { return m_operationChanged; }
    Core::IEventProvider& GetDraggingChangedEvent() { return m_hoveringChanged; }
    // Notified at each drop, before the data is loaded.
    Core::IEventProvider& GetDroppedEvent() { return m_dropped; }

    bool HitTest(const Core::C2DPoint& point) const override;
    Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override;
    DragDropOperation DragEnter(IClipboard& data, const IMouseEvent& event, int allowedOperations) override;
    DragDropOperation DragOver(IClipboard& data, const IMouseEvent& event, int allowedOperations) override;
    void DragLeave() override;
    DragDropOperation QueryDrop(IClipboard& data, const IMouseEvent& event, int allowedOperations) override;
    // Offers every receiver that can load the data; none when no receiver loaded it.
    DragDropOperation Drop(IClipboard& data, const IMouseEvent& event, int allowedOperations) override;

private:
    struct SReceiver
    {
        IClipboardDataReceiver* receiver;
        int operations;
    };

    int AcceptedOperations(IClipboard& data, int allowed) const;
    DragDropOperation UpdateDropOperation(IClipboard& data, const IMouseEvent& event, int allowed);
    void SetOperation(DragDropOperation operation);
    void SetHovering(bool hovering);

    std::list<SReceiver> m_receivers;
    std::set<std::string> m_acceptedTypes;
    DragDropOperation m_operation = kDragDropNone;
    bool m_hovering = false;
    Core::CEventProvider m_hoveringChanged;
    Core::CEventProvider m_operationChanged;
    Core::CEventProvider m_dropped;
};

// Control with copy allowed: copy; else Alt with link allowed: link; else move,
// copy, link in that order of preference; none when nothing is allowed.
DragDropOperation ChooseOperation(const IMouseEvent& event, int allowed);

// Lists of sources and targets keep insertion order; removal unlinks the first
// equal entry and answers whether there was one.
using DragSourceList = std::list<IDragDropSource*>;
using DropTargetList = std::list<IDragDropTarget*>;
void AddDragSourceToList(DragSourceList& list, IDragDropSource* source);
bool RemoveDragSourceFromList(DragSourceList& list, IDragDropSource* source);
void AddDropTargetToList(DropTargetList& list, IDragDropTarget* target);
bool RemoveDropTargetFromList(DropTargetList& list, IDragDropTarget* target);
// The most recently added entry that takes the point; null when none does.
IDragDropSource* FindDragSourceAt(const DragSourceList& list, const Core::C2DPoint& point);
IDragDropTarget* FindDropTargetAt(const DropTargetList& list, const Core::C2DPoint& point);

// Switching the current target (held in `current`) while a drag moves; `target` is
// the one now under the cursor (may be null).
DragDropOperation DropTargetSwitchEnter(IDragDropTarget*& current, IDragDropTarget* target, IClipboard& data,
                                        const IMouseEvent& event, int allowed);
DragDropOperation DropTargetSwitchOver(IDragDropTarget*& current, IDragDropTarget* target, IClipboard& data,
                                       const IMouseEvent& event, int allowed);
void DropTargetSwitchLeave(IDragDropTarget*& current);
// A refusal forgets the target, so a following drop enters it again.
DragDropOperation DropTargetSwitchQueryDrop(IDragDropTarget*& current, IDragDropTarget* target,
                                            IClipboard& data, const IMouseEvent& event, int allowed);
DragDropOperation DropTargetSwitchDrop(IDragDropTarget*& current, IDragDropTarget* target, IClipboard& data,
                                       const IMouseEvent& event, int allowed);

} // namespace Orvel::GUI
