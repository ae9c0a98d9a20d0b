#pragma once

// A skin model whose objects live on a thread of their own: a message loop and
// a model whose timer provider and invoker are the loop's. The skin's own
// model owns the worker (as a connection) and sees the worker's exposed
// objects through thread-safe proxies (ImportSkinModel).
//
// The worker's model is filled on the building thread while it is disabled,
// then enabled on the worker thread (Enable posts); from then on its objects
// change only on the worker thread. Disconnect disables it on the worker
// thread before returning; destruction stops the thread before the model's
// objects go.

#include <memory>

#include "core/Command.h"
#include "core/MessageLoop.h"
#include "datamodel/capture/base/Connect.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

class CWorkerSkinModel : public virtual Core::IDisconnect
{
public:
    // The loop is not started yet.
    CWorkerSkinModel();
    CWorkerSkinModel(const CWorkerSkinModel&) = delete;
    CWorkerSkinModel& operator=(const CWorkerSkinModel&) = delete;
    // Stops the loop (waiting for its thread), then destroys the model here.
    ~CWorkerSkinModel() override;

    // Starts the worker thread at a framework priority (-1: unchanged).
    bool Start(float priority) { return m_loop.Start(priority); }
    // Enables the model on the worker thread, later.
    void Enable();
    // Disables the model on the worker thread and waits for it.
    void Disconnect() override;

    CSkinModel& GetModel() { return *m_model; }
    System::CMessageLoop& GetLoop() { return m_loop; }

private:
    void EnableModel() { m_model->SetEnabled(true); }
    void DisableModel() { m_model->SetEnabled(false); }

    System::CMessageLoop m_loop;
    std::unique_ptr<CSkinModel> m_model;
    Core::TCommand<CWorkerSkinModel> m_enableCommand{this, &CWorkerSkinModel::EnableModel};
    Core::TCommand<CWorkerSkinModel> m_disableCommand{this, &CWorkerSkinModel::DisableModel};
};

} // namespace Orvel::AppEngine
