#include "skin/model/WorkerSkinModel.h"

namespace Orvel::AppEngine
{

CWorkerSkinModel::CWorkerSkinModel()
    : m_model(std::make_unique<CSkinModel>(&m_loop, &m_loop, nullptr, nullptr))
{
}

CWorkerSkinModel::~CWorkerSkinModel()
{
    m_loop.Stop();
    m_model.reset();
}

void CWorkerSkinModel::Enable()
{
    m_loop.Post(&m_enableCommand, false);
}

void CWorkerSkinModel::Disconnect()
{
    // Without a running loop no other thread touches the model: disable it here.
    if (!m_loop.Invoke(&m_disableCommand, false))
        DisableModel();
}

} // namespace Orvel::AppEngine
