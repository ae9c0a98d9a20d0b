/*
 * Holds the values of captured input and output objects and tells listeners when they change. An
 * input value lives in a reference-counted item: a new one is swapped in under the shared lock,
 * and the old one goes to a retired list until no reader refers to it. Releasing retired items can
 * be bound to one thread, so that other threads only add to the list. Output objects instead bind
 * to a value of the core and read or write it under the shared lock. In both, listeners are
 * notified after the locks are released.
 */
#include "plugin/bridge/MTCaptureObjectFactories.h"

namespace Orvel::Audio::Plugin
{

// The result is a fresh array even for null, so the caller can free it with delete[] in every
// case. The extra byte carries the terminator: "abc" copies 4 bytes.
char* DuplicateText(const char* text)
{
    const char* source = text != nullptr ? text : "";
    const std::size_t length = std::strlen(source);
    char* copy = new char[length + 1];
    std::memcpy(copy, source, length + 1);
    return copy;
}

// The exchange lets only the call that flips the flag notify. Captures are not counted: after two
// captures, one release already ends the capture and a second one does nothing.
void CFactoryCaptureState::Capture()
{
    if (!m_captured.exchange(true))
        m_captureEvent.Notify();
}

void CFactoryCaptureState::Release()
{
    if (m_captured.exchange(false))
        m_releaseEvent.Notify();
}

// Input objects -------------------------------------------------------------------

template <typename T, typename Info, typename CInfo>
TMTRefCountCaptureObjectFactory<T, Info, CInfo>::~TMTRefCountCaptureObjectFactory()
{
    // Drops this object's own references whatever the count or the thread; an item that a reader
    // still refers to lives on until that reader lets go.
    if (m_current != nullptr)
        m_current->Release();
    Core::CLockGuard guard(m_retiredLock);
    for (Item* item : m_retired)
        item->Release();
    m_retired.clear();
}

template <typename T, typename Info, typename CInfo>
void TMTRefCountCaptureObjectFactory<T, Info, CInfo>::Setup(const Info& description, Core::ILock* sharedLock)
{
    CopyDescriptionSharingUserData(m_info, description);
    // The default is read from the copied description, so the copy comes first. The value is
    // installed before the given lock is stored, so no reader may be using the object yet.
    SetValue(TInfoKind<Info>::GetDefault(m_info));
    m_sharedLock = sharedLock;
}

template <typename T, typename Info, typename CInfo>
void TMTRefCountCaptureObjectFactory<T, Info, CInfo>::Lock()
{
    if (m_sharedLock != nullptr)
        m_sharedLock->Lock();
}

template <typename T, typename Info, typename CInfo>
void TMTRefCountCaptureObjectFactory<T, Info, CInfo>::Unlock()
{
    if (m_sharedLock != nullptr)
        m_sharedLock->Unlock();
}

// Clones the value, so the caller keeps its own. A value equal to the current one returns early,
// without a clone, a change mark or a notification.
template <typename T, typename Info, typename CInfo>
void TMTRefCountCaptureObjectFactory<T, Info, CInfo>::SetValue(T value)
{
    const typename Kind::Pointer given = Kind::ToPointer(value);
    bool unchanged = false;
    {
        // Locked because another thread could replace and retire the current item during the
        // comparison. Cloning happens after the lock is released, so that readers do not wait for
        // it.
        Core::CLockGuard guard(m_sharedLock);
        unchanged = m_current != nullptr && Kind::SameInput(given, Kind::ItemPointer(*m_current));
    }
    if (unchanged)
        return;
    // The command sees the copy before it is installed, while no reader can reach it.
    Copy copy = Kind::Clone(value);
    if (m_postCreate)
        m_postCreate->Execute(copy);
    Install(Kind::MakeItem(copy), nullptr);
}

// Takes ownership of the value instead of cloning it, and does not run the post-create command.
// Null is ignored except for text.
template <typename T, typename Info, typename CInfo>
void TMTRefCountCaptureObjectFactory<T, Info, CInfo>::AdoptValue(Copy value)
{
    if constexpr (!std::is_same_v<T, const char*>)
    {
        if (value == nullptr)
            return;
    }
    bool unchanged = false;
    bool heldItself = false;
    {
        Core::CLockGuard guard(m_sharedLock);
        if (m_current != nullptr)
        {
            const typename Kind::Pointer held = Kind::ItemPointer(*m_current);
            heldItself = held == value;
            unchanged = heldItself || Kind::SameInput(value, held);
        }
    }
    // The current item already owns this pointer; a second item around it would free it twice.
    if (heldItself)
        return;
    if (unchanged)
        Install(nullptr, Kind::MakeItem(value)); // owned now: freed by the purge
    else
        Install(Kind::MakeItem(value), nullptr);
}

// With a fresh item, the current one is replaced and retired; with only a discarded one, the
// current value stays and nobody is notified. The two locks are taken one after the other, never
// nested.
template <typename T, typename Info, typename CInfo>
void TMTRefCountCaptureObjectFactory<T, Info, CInfo>::Install(Item* fresh, Item* discarded)
{
    Item* retired = discarded;
    if (fresh != nullptr)
    {
        Core::CLockGuard guard(m_sharedLock);
        retired = m_current;
        m_current = fresh;
        m_state.MarkChanged();
    }
    {
        Core::CLockGuard guard(m_retiredLock);
        if (retired != nullptr)
            m_retired.push_back(retired);
        PurgeLocked();
    }
    // Notified with both locks released, so a listener can read the new value without this thread
    // still holding them.
    if (fresh != nullptr)
        m_valueChanged.Notify();
}

template <typename T, typename Info, typename CInfo>
void TMTRefCountCaptureObjectFactory<T, Info, CInfo>::Purge()
{
    Core::CLockGuard guard(m_retiredLock);
    PurgeLocked();
}

// The caller holds the retired lock. On a thread other than the bound one nothing is released, and
// items wait for a later purge. Example: a reader holds A when B replaces it; A has count 2 and
// stays, and once the reader lets go, the next purge finds 1 and releases it.
template <typename T, typename Info, typename CInfo>
void TMTRefCountCaptureObjectFactory<T, Info, CInfo>::PurgeLocked()
{
    if (m_checkOwnerThread.load() && std::this_thread::get_id() != m_ownerThread)
        return;
    for (auto it = m_retired.begin(); it != m_retired.end();)
    {
        // Count 1: only this list refers to the item; no new reader can reach
        // it, since it is no longer current.
        if ((*it)->GetRefCount() == 1)
        {
            (*it)->Release();
            it = m_retired.erase(it);
        }
        else
            ++it;
    }
}

template <typename T, typename Info, typename CInfo>
void TMTRefCountCaptureObjectFactory<T, Info, CInfo>::BindToThread()
{
    // The id and the flag change under the lock that purges hold, so a purge never sees one
    // without the other.
    Core::CLockGuard guard(m_retiredLock);
    m_ownerThread = std::this_thread::get_id();
    m_checkOwnerThread.store(true);
}

template <typename T, typename Info, typename CInfo>
void TMTRefCountCaptureObjectFactory<T, Info, CInfo>::UnbindFromThread()
{
    Core::CLockGuard guard(m_retiredLock);
    m_ownerThread = std::thread::id();
    m_checkOwnerThread.store(false);
}

template <typename T, typename Info, typename CInfo>
void TMTRefCountCaptureObjectFactory<T, Info, CInfo>::VisitRetired(const std::function<void(T)>& visit) const
{
    // Held across the visits, so that no purge on another thread releases an item being visited.
    Core::CLockGuard guard(m_retiredLock);
    for (Item* item : m_retired)
        visit(item->GetItem());
}

template <typename T, typename Info, typename CInfo>
void TMTRefCountCaptureObjectFactory<T, Info, CInfo>::SetPostCreate(Core::TIArgCommand<Copy>* command)
{
    // Owns the command from here on; the previous one is deleted.
    m_postCreate.reset(command);
}

template <typename T, typename Info, typename CInfo>
Core::RefCountItemPtr<T> TMTRefCountCaptureObjectFactory<T, Info, CInfo>::GetCurrentItem() const
{
    // Covers both reading the pointer and taking the reference. Between the two, a purge could
    // otherwise find count 1 and release the item.
    Core::CLockGuard guard(m_sharedLock);
    return Core::RefCountItemPtr<T>(m_current);
}

template <typename T, typename Info, typename CInfo>
int TMTRefCountCaptureObjectFactory<T, Info, CInfo>::GetRetiredCount() const
{
    Core::CLockGuard guard(m_retiredLock);
    return static_cast<int>(m_retired.size());
}

template <typename T, typename Info, typename CInfo>
typename TMTRefCountCaptureObjectFactory<T, Info, CInfo>::Copy
TMTRefCountCaptureObjectFactory<T, Info, CInfo>::CreateValue() const
{
    Core::CLockGuard guard(m_sharedLock);
    if (m_current == nullptr)
        return nullptr;
    const typename Kind::Pointer held = Kind::ItemPointer(*m_current);
    // Cloned while still locked, as the held pointer is only good while its item is current.
    return held == nullptr ? nullptr : Kind::Clone(Kind::FromPointer(held));
}

// Text objects give a copy of their value, other kinds the name from their description. The caller
// frees the result with delete[].
template <typename T, typename Info, typename CInfo>
const char* TMTRefCountCaptureObjectFactory<T, Info, CInfo>::CreateValueText() const
{
    if constexpr (std::is_same_v<T, const char*>)
    {
        Core::CLockGuard guard(m_sharedLock);
        return DuplicateText(m_current != nullptr ? Kind::ItemPointer(*m_current) : nullptr);
    }
    else
        return DuplicateText(m_info.GetName());
}

// Output objects ------------------------------------------------------------------

template <typename Info, typename CInfo>
void TMTCaptureObjectFactory<Info, CInfo>::Setup(const Info& description, Pointer coreValue,
                                                 Core::ILock* sharedLock)
{
    CopyDescriptionSharingUserData(m_info, description);
    Bind(coreValue);
    m_sharedLock = sharedLock;
}

// Marks the change but notifies nobody, and takes no lock itself.
template <typename Info, typename CInfo>
void TMTCaptureObjectFactory<Info, CInfo>::Bind(Pointer coreValue)
{
    m_value.Bind(coreValue);
    m_state.MarkChanged();
}

template <typename Info, typename CInfo>
void TMTCaptureObjectFactory<Info, CInfo>::SetValue(T value)
{
    {
        Core::CLockGuard guard(m_sharedLock);
        m_value.SetValue(value);
        // Marked under the same lock as the write, so a reader holding it sees the value and its
        // mark together.
        m_state.MarkChanged();
    }
    m_valueChanged.Notify();
}

template <typename Info, typename CInfo>
typename TMTCaptureObjectFactory<Info, CInfo>::Copy TMTCaptureObjectFactory<Info, CInfo>::CreateValue() const
{
    Core::CLockGuard guard(m_sharedLock);
    return m_value.CreateValue();
}

template <typename Info, typename CInfo>
const char* TMTCaptureObjectFactory<Info, CInfo>::CreateValueText() const
{
    if constexpr (std::is_same_v<T, const char*>)
    {
        Core::CLockGuard guard(m_sharedLock);
        return DuplicateText(m_value.Get());
    }
    else
        return DuplicateText(m_info.GetName());
}

template <typename Info, typename CInfo>
void TMTCaptureObjectFactory<Info, CInfo>::SetValueFromText(const char* text)
{
    if constexpr (std::is_same_v<T, const char*>)
        m_info.SetDefault(text);
}

template <typename Info, typename CInfo>
void TMTCaptureObjectFactory<Info, CInfo>::Lock()
{
    if (m_sharedLock != nullptr)
        m_sharedLock->Lock();
}

template <typename Info, typename CInfo>
void TMTCaptureObjectFactory<Info, CInfo>::Unlock()
{
    if (m_sharedLock != nullptr)
        m_sharedLock->Unlock();
}

// The template bodies are compiled only here, so a further value type needs its own instantiation
// in this list to link.
template class TMTRefCountCaptureObjectFactory<const char*, DataModel::Objects::IConstStringInfo,
                                               DataModel::Objects::CStringInfo>;
template class TMTRefCountCaptureObjectFactory<const Math::IFunction&, DataModel::Objects::IConstCurveInfo,
                                               DataModel::Objects::CCurveInfo>;
template class TMTRefCountCaptureObjectFactory<
    const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo, DataModel::Objects::CSurfaceInfo>;
template class TMTRefCountCaptureObjectFactory<const DataModel::Objects::IDynamicPropertyValue&,
                                               DataModel::Objects::IConstCustomPropertyInfo,
                                               DataModel::Objects::CCustomPropertyInfo>;
template class TMTCaptureObjectFactory<DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo>;
template class TMTCaptureObjectFactory<DataModel::Objects::IConstCurveInfo, DataModel::Objects::CCurveInfo>;
template class TMTCaptureObjectFactory<DataModel::Objects::IConstSurfaceInfo,
                                       DataModel::Objects::CSurfaceInfo>;
template class TMTCaptureObjectFactory<DataModel::Objects::IConstCustomPropertyInfo,
                                       DataModel::Objects::CCustomPropertyInfo>;

} // namespace Orvel::Audio::Plugin
