/*
 * Implements a list of owned strings that keeps null out in both directions: SetAt stores "" for
 * null, and GetAt turns a null stored text into "". The copy constructor goes through both, so
 * copies follow the same rule.
 */
#include "dsp/runtime/DynamicStringsValues.h"

namespace Orvel::Audio::DSP
{

CDynamicStringsValues::CDynamicStringsValues(int count)
{
    m_strings.SetCount(count > 0 ? count : 0, true);
}

CDynamicStringsValues::CDynamicStringsValues(const CDynamicStringsValues& other)
{
    m_strings.SetCount(other.GetCount(), true);
    for (int i = 0; i < other.GetCount(); ++i)
        m_strings[i].SetString(other.GetAt(i));
}

const char* CDynamicStringsValues::GetAt(int index) const
{
    const char* text = m_strings[index].GetString();
    return text != nullptr ? text : "";
}

void CDynamicStringsValues::SetAt(int index, const char* text)
{
    m_strings[index].SetString(text != nullptr ? text : "");
}

} // namespace Orvel::Audio::DSP
