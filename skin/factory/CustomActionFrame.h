#pragma once

// What the skin model factory wraps around one custom action: the two
// connectors through which the action finds model objects (a recording one
// for the pre-parse pass, a linking one for the built model), the model
// action that publishes it and keeps it running until its asynchronous work
// ends, and the deferred command that connects it at the linking stage.
//
// The GUI connectors of the skin's UI derive from the two connectors and
// answer the model operations as they do. Everything here belongs to the
// thread that builds and owns the skin model.

#include "core/Command.h"
#include "datamodel/capture/links/Action.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::AppEngine
{

class CSkinModelFactory;

// Pre-parse: every identifier asked for is recorded as referenced by the
// element, so that the object is created in the parse pass; nothing is found.
class CPreProAppModel : public virtual IAppModelConnect
{
public:
    explicit CPreProAppModel(CSkinModelFactory& factory) : m_factory(&factory) {}
    Runtime::IDynamicObject* GetObject(const char* identifier) override;
    System::IThreadInvoker* GetThreadInvoker() override;
    System::ITimerProvider* GetTimerProvider() override;

protected:
    CSkinModelFactory& GetFactory() const { return *m_factory; }

private:
    CSkinModelFactory* m_factory;
};

// Linking: identifiers are looked up among the objects of the model being built.
class CLinkAppModel : public virtual IAppModelConnect
{
public:
    explicit CLinkAppModel(CSkinModelFactory& factory) : m_factory(&factory) {}
    Runtime::IDynamicObject* GetObject(const char* identifier) override;
    System::IThreadInvoker* GetThreadInvoker() override;
    System::ITimerProvider* GetTimerProvider() override;

protected:
    CSkinModelFactory& GetFactory() const { return *m_factory; }

private:
    CSkinModelFactory* m_factory;
};

// The published model action over a custom action (owned). An action with a
// completion event stays running from the start of an execution until that
// event fires, one count per execution.
class CCustomActionWrapper : public DataModel::Objects::CAction
{
public:
    explicit CCustomActionWrapper(ICustomAction* action);
    CCustomActionWrapper(const CCustomActionWrapper&) = delete;
    CCustomActionWrapper& operator=(const CCustomActionWrapper&) = delete;
    // Leaves the completion event and deletes the action.
    ~CCustomActionWrapper() override;

    // Leaves the completion event, then disconnects the action; the action
    // stays (it is deleted with the wrapper) but Execute does nothing more.
    void Disconnect() override;
    ICustomAction* GetCustomAction() const { return m_action; }

private:
    void OnExecute();
    void OnCompletion();
    void LeaveCompletionEvent();

    ICustomAction* m_action;
    Core::TCommand<CCustomActionWrapper> m_executeCommand{this, &CCustomActionWrapper::OnExecute};
    Core::ICommand* m_completionListener = nullptr;
    Core::IEventProvider* m_completionEvent = nullptr;
};

// Connects one action at the linking stage, with the model factory's log set
// on the action for the duration of the call.
class CCustomActionConnect : public virtual Core::TIReturnCommand<bool>
{
public:
    CCustomActionConnect(CSkinModelFactory& factory, ICustomAction* action) : m_factory(&factory), m_action(action)
    {
    }
    bool Execute() override;

private:
    CSkinModelFactory* m_factory;
    ICustomAction* m_action;
};

} // namespace Orvel::AppEngine
