#include "gui/core/events/DragDrop.h"

#include "core/base/StdIterators.h"
#include "gui/win32/messages/NativeEvents.h"

#include <algorithm>
#include <memory>

namespace Orvel::GUI
{

namespace
{
template <typename List, typename T>
bool RemoveFirst(List& list, T* entry)
{
    auto found = std::find(list.begin(), list.end(), entry);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

template <typename T, typename List>
T* FindLatestAt(const List& list, const Core::C2DPoint& point)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it != nullptr && (*it)->HitTest(point))
            return *it;
    return nullptr;
}
} // namespace

void CEnable::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_enabledChanged.Notify();
}

DragDropOperation ChooseOperation(const IMouseEvent& event, int allowed)
{
    auto& mouse = const_cast<IMouseEvent&>(event);
    if (mouse.IsModifierDown(kModifierControl) && (allowed & kDragDropCopy) != 0)
        return kDragDropCopy;
    if (mouse.IsModifierDown(kModifierAlt) && (allowed & kDragDropLink) != 0)
        return kDragDropLink;
    for (DragDropOperation preferred : {kDragDropMove, kDragDropCopy, kDragDropLink})
        if ((allowed & preferred) != 0)
            return preferred;
    return kDragDropNone;
}

// --- source base ---

bool CDragDropSourceBase::AddDataProvider(IClipboardDataProvider& provider)
{
    std::unique_ptr<Core::IConstValueIterator<const char*>> types(provider.BuildSupportedTypesIterator());
    bool added = false;
    if (types == nullptr)
        return false;
    for (types->First(); !types->IsEnd(); types->Next())
        if (const char* type = types->GetCurrent())
            added = m_providers.emplace(type, &provider).second || added;
    return added;
}

bool CDragDropSourceBase::HitTest(const Core::C2DPoint&) const
{
    return IsEnabled();
}

Core::C2DPoint& CDragDropSourceBase::GetDragImageOrigin(Core::C2DPoint& out) const
{
    out = Core::C2DPoint{0, 0};
    return out;
}

bool CDragDropSourceBase::HasDataForType(const char* type) const
{
    if (type == nullptr)
        return false;
    auto found = m_providers.find(type);
    return found != m_providers.end() && found->second != nullptr;
}

void CDragDropSourceBase::SetOperation(DragDropOperation operation)
{
    if (operation == m_operation)
        return;
    m_operation = operation;
    m_operationChanged.Notify();
}

int CDragDropSourceBase::BeginDrag(const Core::C2DPoint&, const IMouseEvent&)
{
    SetOperation(kDragDropNone);
    if (!m_dragging)
    {
        m_dragging = true;
        m_draggingChanged.Notify();
    }
    return m_allowedOperations;
}

bool CDragDropSourceBase::GiveFeedback(DragDropOperation current)
{
    SetOperation(current);
    return false;
}

void CDragDropSourceBase::EndDrag(DragDropOperation performed)
{
    SetOperation(performed);
    if (performed == kDragDropMove && (m_allowedOperations & kDragDropMove) != 0)
        for (Core::ICommand* command : m_moveCommands)
            if (command != nullptr)
                command->Execute();
    if (m_dragging)
    {
        m_dragging = false;
        m_draggingChanged.Notify();
    }
    SetOperation(kDragDropNone);
}

Core::IConstValueIterator<const char*>* CDragDropSourceBase::BuildSupportedTypesIterator() const
{
    return new Core::TStdConstValueIterator<const char*, std::map<std::string, IClipboardDataProvider*>,
                                            Core::CKeyConverter>(m_providers);
}

bool CDragDropSourceBase::SaveDataForType(IClipboard& clipboard, const char* type) const
{
    if (type == nullptr)
        return false;
    auto found = m_providers.find(type);
    if (found == m_providers.end() || found->second == nullptr)
        return false;
    return found->second->SaveDataForType(clipboard, type);
}

// --- target base ---

bool CDragDropTargetBase::AddDataReceiver(IClipboardDataReceiver& receiver, int operations)
{
    m_receivers.push_back({&receiver, operations});
    std::unique_ptr<Core::IConstValueIterator<const char*>> types(receiver.BuildSupportedTypesIterator());
    if (types != nullptr)
        for (types->First(); !types->IsEnd(); types->Next())
            if (const char* type = types->GetCurrent())
                m_acceptedTypes.insert(type);
    return true;
}

bool CDragDropTargetBase::HitTest(const Core::C2DPoint&) const
{
    return IsEnabled();
}

Core::IConstValueIterator<const char*>* CDragDropTargetBase::BuildSupportedTypesIterator() const
{
    return new Core::TStdConstValueIterator<const char*, std::set<std::string>>(m_acceptedTypes);
}

void CDragDropTargetBase::SetOperation(DragDropOperation operation)
{
    if (operation == m_operation)
        return;
    m_operation = operation;
    m_operationChanged.Notify();
}

void CDragDropTargetBase::SetHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_hoveringChanged.Notify();
}

int CDragDropTargetBase::AcceptedOperations(IClipboard& data, int allowed) const
{
    int accepted = 0;
    for (const SReceiver& entry : m_receivers)
        if (entry.receiver->CanLoadData(data))
            accepted |= entry.operations;
    return accepted & allowed;
}

DragDropOperation CDragDropTargetBase::UpdateDropOperation(IClipboard& data, const IMouseEvent& event,
                                                           int allowed)
{
    DragDropOperation result = ChooseOperation(event, AcceptedOperations(data, allowed));
    SetOperation(result);
    // Only a leave or a drop ends the hovering; an offer of none does not.
    if (!m_hovering && m_operation != kDragDropNone)
        SetHovering(true);
    return result;
}

DragDropOperation CDragDropTargetBase::DragEnter(IClipboard& data, const IMouseEvent& event, int allowed)
{
    return UpdateDropOperation(data, event, allowed);
}

DragDropOperation CDragDropTargetBase::DragOver(IClipboard& data, const IMouseEvent& event, int allowed)
{
    return UpdateDropOperation(data, event, allowed);
}

DragDropOperation CDragDropTargetBase::QueryDrop(IClipboard& data, const IMouseEvent& event, int allowed)
{
    return UpdateDropOperation(data, event, allowed);
}

void CDragDropTargetBase::DragLeave()
{
    SetOperation(kDragDropNone);
    SetHovering(false);
}

DragDropOperation CDragDropTargetBase::Drop(IClipboard& data, const IMouseEvent& event, int allowed)
{
    // The drop takes the allowed bits as offered, not narrowed by the receivers'.
    DragDropOperation result = ChooseOperation(event, allowed);
    SetOperation(result);
    m_dropped.Notify();
    bool loaded = false;
    for (const SReceiver& entry : m_receivers)
        if (entry.receiver->CanLoadData(data))
            loaded = entry.receiver->LoadData(data) || loaded;
    if (!loaded)
        result = kDragDropNone;
    SetOperation(result);
    SetHovering(false);
    SetOperation(kDragDropNone);
    return result;
}

// --- lists ---

void AddDragSourceToList(DragSourceList& list, IDragDropSource* source)
{
    list.push_back(source);
}

bool RemoveDragSourceFromList(DragSourceList& list, IDragDropSource* source)
{
    return RemoveFirst(list, source);
}

void AddDropTargetToList(DropTargetList& list, IDragDropTarget* target)
{
    list.push_back(target);
}

bool RemoveDropTargetFromList(DropTargetList& list, IDragDropTarget* target)
{
    return RemoveFirst(list, target);
}

IDragDropSource* FindDragSourceAt(const DragSourceList& list, const Core::C2DPoint& point)
{
    return FindLatestAt<IDragDropSource>(list, point);
}

IDragDropTarget* FindDropTargetAt(const DropTargetList& list, const Core::C2DPoint& point)
{
    return FindLatestAt<IDragDropTarget>(list, point);
}

// --- target switching ---

namespace
{
// Leaves the current target when it is not the new one; the new one becomes current.
void SwitchTo(IDragDropTarget*& current, IDragDropTarget* target)
{
    if (current != nullptr && current != target)
        current->DragLeave();
    current = target;
}
} // namespace

DragDropOperation DropTargetSwitchEnter(IDragDropTarget*& current, IDragDropTarget* target, IClipboard& data,
                                        const IMouseEvent& event, int allowed)
{
    SwitchTo(current, target);
    return target != nullptr ? target->DragEnter(data, event, allowed) : kDragDropNone;
}

DragDropOperation DropTargetSwitchOver(IDragDropTarget*& current, IDragDropTarget* target, IClipboard& data,
                                       const IMouseEvent& event, int allowed)
{
    if (target == current)
        return target != nullptr ? target->DragOver(data, event, allowed) : kDragDropNone;
    return DropTargetSwitchEnter(current, target, data, event, allowed);
}

void DropTargetSwitchLeave(IDragDropTarget*& current)
{
    if (current != nullptr)
        current->DragLeave();
    current = nullptr;
}

DragDropOperation DropTargetSwitchQueryDrop(IDragDropTarget*& current, IDragDropTarget* target,
                                            IClipboard& data, const IMouseEvent& event, int allowed)
{
    if (target != current)
        DropTargetSwitchEnter(current, target, data, event, allowed);
    if (current != nullptr)
    {
        DragDropOperation answer = current->QueryDrop(data, event, allowed);
        if (answer != kDragDropNone)
            return answer;
    }
    current = nullptr;
    return kDragDropNone;
}

DragDropOperation DropTargetSwitchDrop(IDragDropTarget*& current, IDragDropTarget* target, IClipboard& data,
                                       const IMouseEvent& event, int allowed)
{
    if (target != current)
        DropTargetSwitchEnter(current, target, data, event, allowed);
    DragDropOperation result = current != nullptr ? current->Drop(data, event, allowed) : kDragDropNone;
    current = nullptr;
    return result;
}

} // namespace Orvel::GUI
