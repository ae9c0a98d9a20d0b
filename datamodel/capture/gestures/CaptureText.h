#pragma once

// A free-standing writable text with a gesture state: the text that a label widget
// shows, or that a tooltip or a plug-in GUI keeps when no model string is given. It
// owns its text; every write fires the value-changed event, also when the text is
// unchanged, and the gesture state plays no part in writes. GUI thread only.

#include "core/strings/CharString.h"
#include "datamodel/capture/gestures/Capture.h"

namespace Orvel::DataModel
{

class CCaptureText : public CCapture, public virtual TICaptureValue<const char*>
{
public:
    // Copies the text; null starts empty.
    explicit CCaptureText(const char* text = nullptr);
    CCaptureText(const CCaptureText&) = delete;
    CCaptureText& operator=(const CCaptureText&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    // Never null: an empty text reads as "".
    const char* GetValue() const override { return m_text.GetString(); }
    // Replaces the text (null empties it), then notifies the value-changed event.
    void SetValue(const char* text) override;

private:
    Core::TDynamicVector<char> m_text;
    mutable Core::CEventProvider m_valueChanged;
};

} // namespace Orvel::DataModel
