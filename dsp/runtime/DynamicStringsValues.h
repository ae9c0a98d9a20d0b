#pragma once

// The value vector behind a processor's output strings: a list of owned texts
// that IFilter::GetOutputStringsValues can hand out. Reads return the stored
// characters (an unset string reads as "", never null), valid until the next
// SetAt of the same index. One thread at a time.

#include "core/strings/CharString.h"
#include "core/base/Collections.h"
#include "core/base/DynamicVector.h"

namespace Orvel::Audio::DSP
{

class CDynamicStringsValues : public virtual Core::IValueVector<const char*>
{
public:
    // `count` empty strings.
    explicit CDynamicStringsValues(int count = 0);
    CDynamicStringsValues(const CDynamicStringsValues& other);
    CDynamicStringsValues& operator=(const CDynamicStringsValues&) = delete;
    ~CDynamicStringsValues() override = default;

    int GetCount() const override { return m_strings.GetCount(); }
    const char* GetAt(int index) const override;
    // Stores a copy of `text` (null stores ""). Allocates.
    void SetAt(int index, const char* text) override;

private:
    Core::TDynamicVector<Core::CCharString> m_strings;
};

} // namespace Orvel::Audio::DSP
