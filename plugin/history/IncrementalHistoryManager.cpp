#include "plugin/history/IncrementalHistoryManager.h"

#include <iterator>

namespace Orvel::Serialization
{

CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable* target) : m_target(target)
{
    m_context.SetValue("ApplicativeContext", "Undo");
    m_context.SetValue("Incremental", "true");
}

CIncrementalHistoryManager::~CIncrementalHistoryManager()
{
    Clear();
}

Core::IEventProvider& CIncrementalHistoryManager::GetStateSavedEvent()
{
    return m_stateSaved;
}

const CIncrementalMemDataObject* CIncrementalHistoryManager::GetCurrentSnapshot() const
{
    return m_current != m_steps.end() ? m_current->get() : nullptr;
}

bool CIncrementalHistoryManager::CanRedo() const
{
    return m_current != m_steps.end() && std::next(m_current) != m_steps.end();
}

bool CIncrementalHistoryManager::CanUndo() const
{
    return m_current != m_steps.end() && m_current != m_steps.begin();
}

bool CIncrementalHistoryManager::SaveState()
{
    const bool couldUndo = CanUndo();
    const bool couldRedo = CanRedo();
    if (m_target == nullptr || m_maxStates == 0)
        return false;
    m_unsavedChange.store(false);

    const CIncrementalMemDataObject* reference = GetCurrentSnapshot();
    auto snapshot = std::make_unique<CIncrementalMemDataObject>(reference, false, &m_context);
    m_target->Serialize(*snapshot);
    if (snapshot->IsUnchanged())
        return false;

    if (m_current != m_steps.end())
    {
        const CIncrementalMemDataObject* currentReference = (*m_current)->GetReference();
        bool referenceDropped = false;
        for (auto it = std::next(m_current); it != m_steps.end();)
        {
            referenceDropped = referenceDropped || it->get() == currentReference;
            it = m_steps.erase(it);
            --m_count;
        }
        if (referenceDropped)
            (*m_current)->SetReference(nullptr);
    }
    m_steps.push_back(std::move(snapshot));
    m_current = std::prev(m_steps.end());
    ++m_count;

    if (m_maxStates != -1 && m_count > m_maxStates)
    {
        const bool droppedCurrent = m_current == m_steps.begin();
        m_steps.pop_front();
        --m_count;
        if (!m_steps.empty())
            m_steps.front()->SetReference(nullptr);
        if (droppedCurrent)
            m_current = m_steps.begin(); // end() when the list is empty
    }

    m_stateSaved.Notify();
    if (!couldUndo && CanUndo())
        m_undoStateChanged.Notify();
    if (couldRedo)
        m_redoStateChanged.Notify();
    return true;
}

void CIncrementalHistoryManager::Move(bool backwards)
{
    if (m_target == nullptr)
        return;
    // Changes noted but not saved yet (a wheel turn whose gesture is still open, a
    // refresh still due) are a step of their own: an undo takes back exactly them, and
    // the current step keeps the state it recorded. Left out, the undo would go one step
    // further back and write the unsaved changes over the current step. A redo after
    // such changes has nothing left to redo, as after any new change.
    if (m_unsavedChange.exchange(false) && !m_steps.empty() && !m_restoring)
        SaveState();
    if (backwards ? !CanUndo() : !CanRedo())
        return;
    const bool couldMoveOtherWay = backwards ? CanRedo() : CanUndo();
    const auto neighbour = backwards ? std::prev(m_current) : std::next(m_current);

    // Keep what changed since the step was saved, for the way back.
    CIncrementalMemDataObject& left = **m_current;
    left.Clear();
    left.SetReference(neighbour->get());
    left.ResetUnchanged();
    m_target->Serialize(left);

    m_restoring = true;
    m_current = neighbour;
    if (m_incrementalRestore)
    {
        CIncrementalMemDataObject difference(&m_context);
        left.ComputeDifference(**m_current, difference);
        m_target->DeSerialize(difference);
    }
    else
        m_target->DeSerialize(**m_current);

    if (backwards)
    {
        if (!CanUndo())
            m_undoStateChanged.Notify();
        if (!couldMoveOtherWay)
            m_redoStateChanged.Notify();
    }
    else
    {
        if (!CanRedo())
            m_redoStateChanged.Notify();
        if (!couldMoveOtherWay)
            m_undoStateChanged.Notify();
    }
    // What the restore changed is the step itself.
    m_unsavedChange.store(false);
    m_restoring = false;
}

void CIncrementalHistoryManager::UpdateState()
{
    if (m_target == nullptr)
        return;
    if (m_steps.empty())
    {
        SaveState();
        return;
    }
    CIncrementalMemDataObject& current = **m_current;
    current.Clear();
    current.ResetUnchanged();
    m_target->Serialize(current);
}

void CIncrementalHistoryManager::Clear()
{
    const bool couldRedo = CanRedo();
    const bool couldUndo = CanUndo();
    // Newest first, so that no remaining step refers to a destroyed one.
    while (!m_steps.empty())
    {
        m_steps.pop_back();
        --m_count;
    }
    m_current = m_steps.end();
    if (couldRedo)
        m_redoStateChanged.Notify();
    if (couldUndo)
        m_undoStateChanged.Notify();
}

} // namespace Orvel::Serialization
