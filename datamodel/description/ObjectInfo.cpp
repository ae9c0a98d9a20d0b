/*
 * Stores name and description as owned char arrays, null while unset, and the metadata in a holder
 * that knows whether it must delete it. Public writes change the stored values first and then call
 * NotifyChanged; where metadata is replaced, a silent helper returns the old object and the caller
 * deletes it last. Derived classes use the same helpers to write their own fields before they
 * notify.
 */
#include "datamodel/description/ObjectInfo.h"

#include "core/strings/StringFunctions.h"

namespace Orvel::DataModel
{

using Runtime::IClonableNamedObjectsFactory;

namespace
{

const IClonableNamedObjectsFactory* CloneOrNull(const IClonableNamedObjectsFactory* data)
{
    return data != nullptr ? data->Clone() : nullptr;
}

// Byte for byte; a null text equals only a null text.
bool SameStoredText(const char* stored, const char* other)
{
    // With one side null the answer is settled here, so StringsEqual gets two real strings.
    if (stored == nullptr || other == nullptr)
        return stored == other;
    return Core::StringsEqual(stored, other);
}

const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

CObjectInfo::CObjectInfo(const char* name, const char* description, const IClonableNamedObjectsFactory* userData)
    : m_name(Core::DuplicateString(name)),
      m_description(Core::DuplicateString(description)),
      m_userData(CloneOrNull(userData), true)
{
}

CObjectInfo::CObjectInfo(const IConstObjectInfo& other)
    : m_name(Core::DuplicateString(other.GetName())),
      m_description(Core::DuplicateString(other.GetDescription())),
      m_userData(CloneOrNull(other.GetUserData()), true)
{
}

CObjectInfo::CObjectInfo(const CObjectInfo& other)
    : IConstObjectInfo(), IObjectInfo(),
      m_name(Core::DuplicateString(other.m_name)),
      m_description(Core::DuplicateString(other.m_description)),
      m_userData(CloneOrNull(other.m_userData.GetObject()), true)
{
}

CObjectInfo::~CObjectInfo()
{
    delete[] m_name;
    delete[] m_description;
}

CObjectInfo& CObjectInfo::operator=(const CObjectInfo& other)
{
    CopyFrom(other);
    return *this;
}

void CObjectInfo::CopyFromKeepingUserData(const IConstObjectInfo& other)
{
    CopyNameAndDescriptionSilently(other);
    NotifyChanged();
}

bool CObjectInfo::HasSameNameAndDescription(const IConstObjectInfo& other) const
{
    // The stored texts, not the getters: an unset text differs from "".
    return SameStoredText(m_name, other.GetName()) && SameStoredText(m_description, other.GetDescription());
}

const char* CObjectInfo::GetName() const
{
    return TextOrEmpty(m_name);
}

const char* CObjectInfo::GetDescription() const
{
    return TextOrEmpty(m_description);
}

const IClonableNamedObjectsFactory* CObjectInfo::GetUserData() const
{
    return m_userData.GetObject();
}

Core::IEventProvider& CObjectInfo::GetChangedEvent() const
{
    return m_changedEvent;
}

void CObjectInfo::SetName(const char* name)
{
    Core::AssignOwnedString(&m_name, name);
    NotifyChanged();
}

void CObjectInfo::SetDescription(const char* text)
{
    Core::AssignOwnedString(&m_description, text);
    NotifyChanged();
}

void CObjectInfo::SetUserData(const IClonableNamedObjectsFactory* data)
{
    // The clone is made before the old metadata is let go, so passing this object's own
    // GetUserData() result works.
    const IClonableNamedObjectsFactory* replaced = ReplaceUserDataSilently(CloneOrNull(data), true);
    NotifyChanged();
    delete replaced;
}

// With `owned` false the caller must keep `data` alive for as long as it is attached. Attaching
// the current object again deletes nothing and just resets the flag, so passing false for it
// leaves its deletion to the caller.
void CObjectInfo::AttachUserData(IClonableNamedObjectsFactory* data, bool owned)
{
    const IClonableNamedObjectsFactory* replaced = ReplaceUserDataSilently(data, owned);
    NotifyChanged();
    delete replaced;
}

void CObjectInfo::CopyFrom(const IConstObjectInfo& other)
{
    const IClonableNamedObjectsFactory* replaced = CopySilently(other);
    NotifyChanged();
    delete replaced;
}

void CObjectInfo::NotifyChanged() const
{
    // Notifies the base's own provider directly; a class that overrides GetChangedEvent with
    // another provider must notify that one itself.
    m_changedEvent.Notify();
}

void CObjectInfo::CopyNameAndDescriptionSilently(const IConstObjectInfo& other)
{
    // Without this return a self-copy would store "" for an unset text, since the getters hide
    // null. Both sides are converted to the shared virtual base, so the addresses match for one
    // object.
    if (&other == static_cast<const IConstObjectInfo*>(this))
        return;
    Core::AssignOwnedString(&m_name, other.GetName());
    Core::AssignOwnedString(&m_description, other.GetDescription());
}

const IClonableNamedObjectsFactory* CObjectInfo::CopySilently(const IConstObjectInfo& other)
{
    CopyNameAndDescriptionSilently(other);
    // A self-copy is not skipped here: the metadata is replaced by its own clone and the old
    // object is returned if it was owned.
    return ReplaceUserDataSilently(CloneOrNull(other.GetUserData()), true);
}

const IClonableNamedObjectsFactory* CObjectInfo::ReplaceUserDataSilently(const IClonableNamedObjectsFactory* data,
                                                                          bool owned)
{
    const IClonableNamedObjectsFactory* previous = m_userData.GetObject();
    // Replacing an owned A by B returns A for deletion; an unowned A, or A replaced by A itself,
    // returns null.
    const bool deletePrevious = m_userData.IsOwned() && previous != data;
    // Taking the ownership away first keeps the holder from deleting the
    // previous object now: it must outlive the notification.
    m_userData.Set(previous, false);
    m_userData.Set(data, owned);
    return deletePrevious ? previous : nullptr;
}

} // namespace Orvel::DataModel
