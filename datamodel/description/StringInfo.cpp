/*
 * Adds an owned default text to the common object description. Changes go through the setter or
 * one of the copy methods, which update the data silently first and then fire a single event, so
 * listeners see the finished state.
 */
#include "datamodel/description/StringInfo.h"

#include "core/strings/StringFunctions.h"

namespace Orvel::DataModel::Objects
{

CStringInfo::CStringInfo(const char* name, const char* description, const char* defaultText,
                         const Runtime::IClonableNamedObjectsFactory* userData)
    : CObjectInfo(name, description, userData), m_default(Core::DuplicateString(defaultText))
{
}

// The most derived class constructs the virtual bases, so they are named here. The text is read
// from the field because GetDefault() would turn null into "".
CStringInfo::CStringInfo(const CStringInfo& other)
    : IConstObjectInfo(), IObjectInfo(), IConstStringInfo(), IStringInfo(),
      CObjectInfo(other),
      m_default(Core::DuplicateString(other.m_default))
{
}

CStringInfo& CStringInfo::operator=(const CStringInfo& other)
{
    CopyFrom(static_cast<const IConstStringInfo&>(other));
    return *this;
}

CStringInfo::~CStringInfo()
{
    delete[] m_default;
}

const char* CStringInfo::GetDefault() const
{
    return m_default != nullptr ? m_default : "";
}

void CStringInfo::SetDefault(const char* text)
{
    Core::AssignOwnedString(&m_default, text);
    NotifyChanged();
}

void CStringInfo::CopyFrom(const IConstStringInfo& other)
{
    const Runtime::IClonableNamedObjectsFactory* replaced = CopySilently(other);
    // On a self-copy GetDefault() would return the very buffer being replaced, so the text is left
    // alone; the event still fires.
    if (&other != static_cast<const IConstStringInfo*>(this))
        Core::AssignOwnedString(&m_default, other.GetDefault());
    NotifyChanged();
    delete replaced;
}

void CStringInfo::CopyFromKeepingUserData(const IConstStringInfo& other)
{
    // No metadata is taken over, so there is none to delete after the event.
    CopyNameAndDescriptionSilently(other);
    if (&other != static_cast<const IConstStringInfo*>(this))
        Core::AssignOwnedString(&m_default, other.GetDefault());
    NotifyChanged();
}

} // namespace Orvel::DataModel::Objects
