/*
 * Takes a custom action from recorded names through resolved objects to counted executions. Both
 * connectors work through the factory they point to, so it must outlive them. CCustomActionConnect
 * passes its connector from the stack, valid only during Connect; after that the wrapper adds one
 * running count per asynchronous execution and takes it off at completion.
 */
#include "skin/factory/CustomActionFrame.h"

#include "core/threads/EventProvider.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

Runtime::IDynamicObject* CPreProAppModel::GetObject(const char* identifier)
{
    if (identifier != nullptr && identifier[0] != '\0')
        m_factory->GetRequiredObjects().AddName(identifier);
    // Null even for a name just recorded, so a missing object is the normal answer in this pass.
    return nullptr;
}

System::IThreadInvoker* CPreProAppModel::GetThreadInvoker()
{
    return m_factory->GetModel().GetThreadInvoker();
}

System::ITimerProvider* CPreProAppModel::GetTimerProvider()
{
    return m_factory->GetModel().GetTimerProvider();
}

Runtime::IDynamicObject* CLinkAppModel::GetObject(const char* identifier)
{
    // Not mandatory, so the lookup reports nothing and a caller such as GetAppModelObject words
    // the error itself.
    return GetTypedObject<Runtime::IDynamicObject>(m_factory->GetLookupDictionary(), identifier, false);
}

System::IThreadInvoker* CLinkAppModel::GetThreadInvoker()
{
    return m_factory->GetModel().GetThreadInvoker();
}

System::ITimerProvider* CLinkAppModel::GetTimerProvider()
{
    return m_factory->GetModel().GetTimerProvider();
}

CCustomActionWrapper::CCustomActionWrapper(ICustomAction* action) : m_action(action)
{
    SetCommand(&m_executeCommand, false);
}

CCustomActionWrapper::~CCustomActionWrapper()
{
    // Comes before the delete, since the event was obtained from the action and may go with it.
    LeaveCompletionEvent();
    delete m_action;
}

void CCustomActionWrapper::LeaveCompletionEvent()
{
    if (m_completionEvent != nullptr && m_completionListener != nullptr)
        m_completionEvent->RemoveListener(m_completionListener, true);
    m_completionListener = nullptr;
    m_completionEvent = nullptr;
}

void CCustomActionWrapper::Disconnect()
{
    LeaveCompletionEvent();
    if (m_action != nullptr)
        m_action->Disconnect();
    CAction::Disconnect();
}

void CCustomActionWrapper::OnExecute()
{
    if (m_action == nullptr)
        return;
    if (m_completionListener == nullptr)
    {
        if (Core::IEventProvider* completion = m_action->GetCompletionEvent())
        {
            m_completionListener = new Core::TCommand<CCustomActionWrapper>(this, &CCustomActionWrapper::OnCompletion);
            m_completionEvent = completion;
            // Registered ahead of Execute, so that a completion fired inside it is counted.
            completion->AddListener(m_completionListener);
        }
    }
    m_action->Execute();
    // A completion that fired inside Execute has already taken its count off
    // the one that CAction holds around this call, so the sum still ends at zero.
    if (m_completionListener != nullptr)
        AddRunningCount(1);
}

// One asynchronous execution runs 1 (held by CAction), 2 (added in OnExecute), 1 (CAction lets
// go), 0 (here). A call after LeaveCompletionEvent changes nothing.
void CCustomActionWrapper::OnCompletion()
{
    if (m_completionListener != nullptr)
        AddRunningCount(-1);
}

bool CCustomActionConnect::Execute()
{
    if (m_action == nullptr)
        return true;
    CLinkAppModel connect(*m_factory);
    Core::IMessageLog* previous = m_action->SetMessageLog(m_factory->GetMessageLog());
    const bool result = m_action->Connect(connect);
    m_action->SetMessageLog(previous);
    return result;
}

} // namespace Orvel::AppEngine
