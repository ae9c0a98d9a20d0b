/*
 * Relays another string object's reads and change events. Each switch, including construction and
 * destruction, goes through SetViewedString, which moves one forwarding command between sources,
 * while the getters ask the current source on each call and cache nothing.
 */
#include "datamodel/controls/StringViewer.h"

#include <cstring>
#include <string>

namespace Orvel::DataModel::Controls
{

CBaseStringViewer::CBaseStringViewer(Objects::IConstCaptureString* string)
{
    SetViewedString(string);
}

CBaseStringViewer::~CBaseStringViewer()
{
    // Detaches the forwarding command, so the followed object, which must still be alive here,
    // cannot notify a destroyed viewer.
    SetViewedString(nullptr);
}

void CBaseStringViewer::SetViewedString(Objects::IConstCaptureString* string)
{
    std::string oldText;
    if (m_viewedString != nullptr)
    {
        m_viewedString->GetValueChangedEvent().Disconnect(&m_forwardCommand);
        const char* text = m_viewedString->GetValue();
        // Copied before the switch, then compared by content: going from nothing to "abc" fires,
        // from nothing to "" does not.
        oldText = text != nullptr ? text : "";
    }
    m_viewedString = string;
    if (string == nullptr)
        return;
    string->GetValueChangedEvent().Connect(&m_forwardCommand);
    const char* newText = string->GetValue();
    if (oldText != (newText != nullptr ? newText : ""))
        m_valueChangedEvent.Notify();
}

const char* CBaseStringViewer::GetValue() const
{
    return m_viewedString != nullptr ? m_viewedString->GetValue() : nullptr;
}

const Objects::IConstStringInfo& CBaseStringViewer::GetInfo() const
{
    return m_viewedString != nullptr ? m_viewedString->GetInfo() : m_emptyInfo;
}

const char* CBaseStringViewer::GetValueText() const
{
    return m_viewedString != nullptr ? m_viewedString->GetValueText() : nullptr;
}

} // namespace Orvel::DataModel::Controls
