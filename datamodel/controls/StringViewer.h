#pragma once

// Read-only string objects that mirror another string object: the value, description
// and value text of the followed object under the viewer's own identity, with the
// followed object's value changes re-fired as the viewer's own. The viewer can be
// switched to another followed object, or to none, at any time; it follows through
// events only and never owns the followed object. The gesture state of the followed
// object is not mirrored: only derived controls capture. One thread (the followed
// object's), no locks.

#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/StringInfo.h"

namespace Orvel::DataModel::Controls
{

class CBaseStringViewer : public virtual TIConstCaptureObject<const char*, Objects::IConstStringInfo>
{
public:
    // Follows the object (may be null) at once.
    explicit CBaseStringViewer(Objects::IConstCaptureString* string = nullptr);
    // Follows nothing first (silently).
    ~CBaseStringViewer() override;
    CBaseStringViewer(const CBaseStringViewer&) = delete;
    CBaseStringViewer& operator=(const CBaseStringViewer&) = delete;

    // Switches the followed object. The value-changed event fires once when the new
    // object's text differs from the previous one's (null counts as empty); switching
    // to null fires nothing.
    void SetViewedString(Objects::IConstCaptureString* string);
    Objects::IConstCaptureString* GetViewedString() const { return m_viewedString; }

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    // Null while nothing is followed.
    const char* GetValue() const override;
    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }
    bool IsCaptured() const override { return m_captured; }
    // An empty description while nothing is followed.
    const Objects::IConstStringInfo& GetInfo() const override;
    const Objects::IConstStringInfo& GetObjectInfo() const override { return GetInfo(); }
    // Null while nothing is followed.
    const char* GetValueText() const override;

protected:
    bool m_captured = false;
    mutable Core::CEventProvider m_captureEvent;
    mutable Core::CEventProvider m_releaseEvent;

private:
    void ForwardValueChange() { m_valueChangedEvent.Notify(); }

    mutable Core::CEventProvider m_valueChangedEvent;
    Objects::IConstCaptureString* m_viewedString = nullptr;
    Core::TCommand<CBaseStringViewer> m_forwardCommand{this, &CBaseStringViewer::ForwardValueChange};
    Objects::CStringInfo m_emptyInfo{"", "", ""};
};

// The binding of a read-only string by identifier: the skin connects it.
class CStringViewer : public CBaseStringViewer,
                      public virtual Core::TIConnect<Objects::IConstCaptureString>,
                      public virtual Core::IDisconnect
{
public:
    explicit CStringViewer(Objects::IConstCaptureString* string = nullptr) : CBaseStringViewer(string) {}

    void Connect(Objects::IConstCaptureString& string) override { SetViewedString(&string); }
    void Disconnect() override { SetViewedString(nullptr); }
};

} // namespace Orvel::DataModel::Controls
