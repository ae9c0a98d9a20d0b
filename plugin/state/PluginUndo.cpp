#include "plugin/state/PluginUndo.h"

#include "plugin/model/AudioPluginInternals.h"

namespace Orvel::Audio::Plugin
{

CPluginUndoRecorder::CPluginUndoRecorder(CAudioPluginInternalsBase& model) : m_model(model)
{
    m_model.GetUndoEvent().AddListener(&m_undoCommand);
    if (!m_model.GetHistory().CanUndo() && !m_model.GetHistory().CanRedo())
        m_model.GetHistory().SaveState();
}

CPluginUndoRecorder::~CPluginUndoRecorder()
{
    m_model.GetUndoEvent().Disconnect(&m_undoCommand);
}

void CPluginUndoRecorder::OnUndoEvent()
{
    // What an undo or redo restores is the history's own doing.
    if (!m_model.GetHistory().IsRestoring())
        m_due.store(true);
}

bool CPluginUndoRecorder::Flush()
{
    if (m_model.GetEditCapture().IsCaptured() || m_model.IsStateLoading() || !m_due.exchange(false))
        return false;
    const auto* before = m_model.GetHistory().GetCurrentSnapshot();
    m_model.GetHistory().SaveState();
    return m_model.GetHistory().GetCurrentSnapshot() != before;
}

void CPluginUndoRecorder::Undo()
{
    Flush();
    m_model.GetHistory().Undo();
    m_due.store(false);
}

void CPluginUndoRecorder::Redo()
{
    m_model.GetHistory().Redo();
    m_due.store(false);
}

} // namespace Orvel::Audio::Plugin
