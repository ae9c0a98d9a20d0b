/*
 * Wraps an objects dictionary and adds one thing to it: a message when an add fails because the
 * name is taken. Everything else goes straight to the wrapped dictionary, including its events, so
 * listeners are registered with that inner object. The log is a borrowed pointer that may be null.
 */
#include "serialization/AppObjectsDictionary.h"

#include "core/strings/CharString.h"
#include "core/objects/MessageLog.h"

namespace Orvel::Runtime
{

CAppObjectsDictionary::CAppObjectsDictionary(Core::IMessageLog* log) : m_log(log) {}

CAppObjectsDictionary::~CAppObjectsDictionary() = default;

// Returns the former log so that a caller can install its own for a while and then put the old one
// back.
Core::IMessageLog* CAppObjectsDictionary::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = m_log;
    m_log = log;
    return previous;
}

Core::IMessageLog* CAppObjectsDictionary::GetMessageLog() const
{
    return m_log;
}

bool CAppObjectsDictionary::AddObject(const char* name, IDynamicObject* object, int ownership)
{
    // The add is tried first and the cause looked up only on failure. A null name, or a failure
    // under a name not yet in use, returns false without a message.
    if (m_objects.AddObject(name, object, ownership))
        return true;
    // Only a taken identifier is the skin author's mistake worth reporting.
    if (m_log != nullptr && name != nullptr && m_objects.GetObject(name) != nullptr)
    {
        // A second "Knob" gives: 'Knob' : this object identifier already exists, use another
        // identifier.
        Core::CCharString text("'");
        text.AppendString(name);
        text.AppendString("' : this object identifier already exists, use another identifier.");
        m_log->LogMessage(0, text.GetString(), 0);
    }
    return false;
}

IDynamicObject* CAppObjectsDictionary::DetachObject(const char* name, int* ownership)
{
    return m_objects.DetachObject(name, ownership);
}

void CAppObjectsDictionary::Clear()
{
    m_objects.Clear();
}

void CAppObjectsDictionary::RemoveObject(const char* name)
{
    m_objects.RemoveObject(name);
}

IDynamicObject* CAppObjectsDictionary::GetObject(const char* name) const
{
    return m_objects.GetObject(name);
}

Core::IIterator<IDynamicObject>* CAppObjectsDictionary::CreateIterator() const
{
    return m_objects.CreateIterator();
}

Core::IConstIterator<IDynamicObject>* CAppObjectsDictionary::CreateConstIterator() const
{
    return m_objects.CreateConstIterator();
}

Core::IConstValueIterator<const char*>* CAppObjectsDictionary::CreateNamesIterator() const
{
    return m_objects.CreateNamesIterator();
}

Core::TIArgEventProvider<IConstDynamicObjectsDictionary::Entry&>& CAppObjectsDictionary::GetObjectAddedEvent() const
{
    return m_objects.GetObjectAddedEvent();
}

Core::TIArgEventProvider<IConstDynamicObjectsDictionary::Entry&>& CAppObjectsDictionary::GetObjectRemovedEvent() const
{
    return m_objects.GetObjectRemovedEvent();
}

} // namespace Orvel::Runtime
