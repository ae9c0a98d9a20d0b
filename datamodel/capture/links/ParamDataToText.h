#pragma once

// A text template filled with a parameter's data, for text displays and the
// parameter-to-string link. Placeholders: "{value}", "{min}", "{max}",
// "{default}" (numbers through the number format, "%.1f" at first), "{unit}",
// "{name}", "{display_name}", "{comment}", "{text_value}" (the description's
// own converter) and "{as_string}" (the parameter's value text, the template
// at first). "{{" gives "{"; an unknown placeholder and an unclosed "{" are
// copied unchanged; inserted texts are not scanned again.
//
// Metadata: the description's metadata items "unit" and "display_name" (read-
// only strings) take precedence over the unit and the name. With an invoker,
// changes of those items and of the "display_changed" event, which may come on
// any thread, post one refresh at a time to the invoker; the changed event
// then fires on the invoker's thread. A refresh still queued when this object
// is destroyed does nothing when it runs.
//
// Threads: everything but the metadata listeners runs on the owner's thread
// (the invoker's, when there is one). The description and the invoker are not
// owned and must outlive their use.

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/PostedCommandGate.h"
#include "datamodel/description/ParamValueToText.h"

#include <atomic>
#include <string>

namespace Orvel::System
{
class IThreadInvoker;
}
namespace Orvel::Runtime
{
class IClonableNamedObjectsFactory;
}

namespace Orvel::DataModel::Objects
{

class CParamDataToText
{
public:
    // The invoker may be null: metadata changes are then not listened to.
    explicit CParamDataToText(System::IThreadInvoker* invoker);
    CParamDataToText(const CParamDataToText&) = delete;
    CParamDataToText& operator=(const CParamDataToText&) = delete;
    virtual ~CParamDataToText();

    // A different text is copied and fires the changed event; null reads as "".
    void SetTemplate(const char* text);
    const char* GetTemplate() const { return m_template.c_str(); }
    // Binds the description (null unbinds): follows its changes and fetches
    // its metadata items; fires the changed event.
    void SetInfo(const IConstParamInfo* info);

    // *out receives the filled template as a new text (delete[] by the caller),
    // or null when no description is bound. `param` supplies the value.
    virtual void Format(const IConstCaptureParam& param, char** out) const;

    // The formatting of the numeric placeholders; its settings changes fire
    // the changed event.
    CParamValueToText& GetNumberFormat() { return m_numberFormat; }
    // Fires on the owner's thread whenever the text may have changed.
    Core::IEventProvider& GetChangedEvent() const { return m_changedEvent; }

private:
    void Refresh();
    void OnDisplayChanged();
    void UpdateMetadata();
    void DropMetadataItems();
    void AppendPlaceholder(std::string& out, const std::string& name, const IConstCaptureParam& param) const;
    void AppendNumber(std::string& out, double value) const;

    CParamValueToText m_numberFormat{"%.1f", false, "{value}"};
    Core::TCommand<CParamDataToText> m_refreshCommand{this, &CParamDataToText::Refresh};
    Core::TCommand<CParamDataToText> m_displayChangedCommand{this, &CParamDataToText::OnDisplayChanged};
    Core::TCommand<CParamDataToText> m_infoChangedCommand{this, &CParamDataToText::UpdateMetadata};
    std::atomic<bool> m_pendingRefresh{false};
    std::string m_template{"{as_string}"};
    mutable Core::CEventProvider m_changedEvent;
    const IConstParamInfo* m_info = nullptr;
    System::IThreadInvoker* m_invoker;
    IConstCaptureString* m_unitItem = nullptr;
    IConstCaptureString* m_displayNameItem = nullptr;
    Core::IEventProvider* m_displayChangedItem = nullptr;
    const Runtime::IClonableNamedObjectsFactory* m_lastUserData = nullptr;
    CPostedCommandGate m_refreshGate;
};

} // namespace Orvel::DataModel::Objects
