#pragma once

// The edit side of a string object for widgets: it shows the bound string as a
// CBaseStringViewer does, forwards text and gestures to it, and presents itself as a
// writable string object (what the string edit box and the fine-edit dialog edit).
// The string is not owned. GUI thread only.

#include "datamodel/controls/StringViewer.h"

namespace Orvel::DataModel::Controls
{

class CStringControl : public CBaseStringViewer,
                       public virtual Objects::ICaptureString,
                       public virtual Core::TIConnect<Objects::ICaptureString>,
                       public virtual Core::IDisconnect
{
public:
    // Binds the string (may be null) at once.
    explicit CStringControl(Objects::ICaptureString* string = nullptr);
    // Ends a gesture in progress before the string is forgotten.
    ~CStringControl() override;
    CStringControl(const CStringControl&) = delete;
    CStringControl& operator=(const CStringControl&) = delete;

    // Binds another string, or none with null; a gesture in progress is released
    // first, so the string being left is never kept captured.
    void Bind(Objects::ICaptureString* string);
    void Connect(Objects::ICaptureString& string) override { Bind(&string); }
    void Disconnect() override { Bind(nullptr); }
    Objects::ICaptureString* GetControlledString() const { return m_controlledString; }

    // The gesture: the flag and the control's events change even when unbound; the
    // bound string's gesture begins after the capture event and ends before the
    // release event. A second Capture or a lone Release does nothing.
    void Capture() override;
    void Release() override;
    // Forwarded to the bound string; nothing when unbound. The new text comes back
    // through the string's value-changed event.
    void SetValue(const char* text) override;
    void SetValueFromText(const char* text) override;

    // The read side is the viewer's.
    Core::IEventProvider& GetValueChangedEvent() const override
    {
        return CBaseStringViewer::GetValueChangedEvent();
    }
    const char* GetValue() const override { return CBaseStringViewer::GetValue(); }
    Core::IEventProvider& GetCaptureEvent() const override { return CBaseStringViewer::GetCaptureEvent(); }
    Core::IEventProvider& GetReleaseEvent() const override { return CBaseStringViewer::GetReleaseEvent(); }
    bool IsCaptured() const override { return CBaseStringViewer::IsCaptured(); }
    const Objects::IConstStringInfo& GetInfo() const override { return CBaseStringViewer::GetInfo(); }
    const Objects::IConstStringInfo& GetObjectInfo() const override
    {
        return CBaseStringViewer::GetObjectInfo();
    }
    const char* GetValueText() const override { return CBaseStringViewer::GetValueText(); }

private:
    Objects::ICaptureString* m_controlledString = nullptr;
};

} // namespace Orvel::DataModel::Controls
