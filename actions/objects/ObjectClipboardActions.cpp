#include "actions/objects/ObjectClipboardActions.h"

#include "core/objects/NamedAttributes.h"
#include "core/timers/TimerProvider.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "gui/win32/messages/WindowHelpers.h"

namespace Orvel::AppEngine::GUIActions
{

namespace
{

// The object named by the action, or null, reported as lookups are.
Runtime::IDynamicObject* FindClipboardActionObject(IAppModelConnect& model, const std::string& id,
                                                   Core::IMessageLog* log)
{
    Runtime::IDynamicObject* object = model.GetObject(id.c_str());
    if (object == nullptr && log != nullptr)
        log->LogMessage(0, (id + ": Unknown identifier (object does not exist).").c_str(), 0);
    return object;
}

const char* ClipboardActionAttribute(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

} // namespace

CCopyObjectAction::CCopyObjectAction(const char* objectId, const char* applicativeType,
                                     const char* copyContext)
    : m_objectId(objectId != nullptr ? objectId : "")
{
    m_provider.SetApplicativeType(applicativeType);
    m_provider.SetContext(copyContext);
}

bool CCopyObjectAction::Connect(IAppModelConnect& model)
{
    Runtime::IDynamicObject* object = FindClipboardActionObject(model, m_objectId, GetMessageLog());
    if (object != nullptr)
        m_provider.SetObject(object);
    return object != nullptr;
}

void CCopyObjectAction::Execute()
{
    if (!m_provider.HasObject())
        return; // unconnected: the clipboard keeps what it holds
    GUI::IClipboard& clipboard = GUI::GetSystemClipboard();
    clipboard.Clear();
    m_provider.SaveDataForType(clipboard, nullptr);
}

CPasteObjectAction::CPasteObjectAction(const char* objectId, const char* applicativeType,
                                       const char* pasteContext, const char* actionId)
    : m_objectId(objectId != nullptr ? objectId : "")
{
    if (actionId != nullptr)
        m_enabledId = std::string(actionId) + ".enabled";
    m_receiver.SetApplicativeType(applicativeType);
    m_receiver.SetContext(pasteContext);
}

bool CPasteObjectAction::Connect(IAppModelConnect& model)
{
    Runtime::IDynamicObject* object = FindClipboardActionObject(model, m_objectId, GetMessageLog());
    if (object != nullptr)
        m_receiver.SetObject(object);
    auto* alive =
        GetAppModelObject<DataModel::Objects::ICaptureParam>(model, "alive", GetMessageLog(), "object");
    if (alive != nullptr)
        m_receiver.SetAliveParameter(alive);
    m_timers = model.GetTimerProvider();
    if (!m_enabledId.empty())
        m_enabled =
            Runtime::GetInterfaceAs<DataModel::Objects::ICaptureParam>(model.GetObject(m_enabledId.c_str()));
    if (m_enabled != nullptr)
    {
        if (m_timers != nullptr)
            m_timers->AddTimer(500, &m_updateCommand);
        UpdateEnabled();
    }
    return object != nullptr && alive != nullptr;
}

void CPasteObjectAction::Disconnect()
{
    if (m_enabled != nullptr && m_timers != nullptr)
        m_timers->RemoveTimer(&m_updateCommand, false);
    m_receiver.Disconnect();
    m_receiver.SetAliveParameter(nullptr);
    m_enabled = nullptr;
    m_timers = nullptr;
    // A new connection looks at the clipboard afresh.
    m_lastSequence = -1;
}

void CPasteObjectAction::UpdateEnabled()
{
    if (m_enabled == nullptr)
        return;
    GUI::IClipboard& clipboard = GUI::GetSystemClipboard();
    const int sequence = clipboard.GetSequenceNumber();
    if (sequence == m_lastSequence)
        return;
    m_lastSequence = sequence;
    const bool wasCaptured = m_enabled->IsCaptured();
    m_enabled->Capture();
    m_enabled->SetValue(m_receiver.CanLoadData(clipboard) ? 1.0 : 0.0);
    if (!wasCaptured)
        m_enabled->Release();
}

void CPasteObjectAction::Execute()
{
    if (!m_receiver.LoadData(GUI::GetSystemClipboard()))
        GUI::ShowErrorMessageBox(nullptr, "Could not paste data from clipboard.", "Paste Error");
}

ICustomAction* CCopyObjectActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    return new CCopyObjectAction(ClipboardActionAttribute(attributes, "object_id"),
                                 ClipboardActionAttribute(attributes, "applicative_type"),
                                 ClipboardActionAttribute(attributes, "copy_context"));
}

ICustomAction* CPasteObjectActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    return new CPasteObjectAction(ClipboardActionAttribute(attributes, "object_id"),
                                  ClipboardActionAttribute(attributes, "applicative_type"),
                                  ClipboardActionAttribute(attributes, "paste_context"),
                                  attributes.GetValue("id"));
}

} // namespace Orvel::AppEngine::GUIActions
