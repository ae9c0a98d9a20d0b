#pragma once

// The undo and redo history of one serialisable object (its target). Each step
// is a complete snapshot of the target's state written against the step
// before it, so values that did not change are stored once for all steps.
// Saving a state equal to the current step adds nothing and keeps the redo
// steps; saving after an undo discards them; above the maximum the oldest step
// is dropped. Undo and redo first save the target's present state when a change
// was noted since the last save (NoteUnsavedChange) and the state differs from
// the current step, so an undo takes back the changes not saved yet, and
// nothing more.
//
// Snapshots and differences carry the context "ApplicativeContext" = "Undo",
// "Incremental" = "true", which the target sees through GetContext.
//
// No lock: every operation, and the target's serialisation it runs, comes from
// one thread at a time. Listeners run on that thread; during an undo or redo
// IsRestoring is true while the target reads the restored state and while the
// state events are notified.

#include "core/threads/EventProvider.h"
#include "core/objects/NamedAttributes.h"
#include "serialization/HistoryManager.h"
#include "plugin/history/IncrementalMemDataObject.h"

#include <atomic>
#include <list>
#include <memory>

namespace Orvel::Serialization
{

class CIncrementalHistoryManager : public virtual IHistoryManager
{
public:
    // The target is not owned and may be null (every operation then does nothing).
    explicit CIncrementalHistoryManager(ISerializable* target);
    CIncrementalHistoryManager(const CIncrementalHistoryManager&) = delete;
    CIncrementalHistoryManager& operator=(const CIncrementalHistoryManager&) = delete;
    // Clears the history first, with its notifications.
    ~CIncrementalHistoryManager() override;

    // Fires after every step added by SaveState.
    virtual Core::IEventProvider& GetStateSavedEvent();

    // -1 (the default): no limit; 0: the history is off. Steps already kept
    // are not dropped by this call; a later save drops one step when over.
    void SetMaxStates(int maximum) { m_maxStates = maximum; }
    // With incremental restore, undo and redo hand the target only the values
    // that differ (a partial stream); without, the whole step.
    void SetIncrementalRestore(bool incremental) { m_incrementalRestore = incremental; }

    int GetStepCount() const { return m_count; }
    // The snapshot of the current step, or null for an empty history.
    const CIncrementalMemDataObject* GetCurrentSnapshot() const;

    bool CanRedo() const override;
    bool CanUndo() const override;
    void Redo() override { Move(false); }
    void Undo() override { Move(true); }
    bool SaveState() override;
    void UpdateState() override;
    void Clear() override;
    bool IsRestoring() const override { return m_restoring; }
    // Tells the history that the target changed in a way its steps record; the next
    // undo or redo saves that change first. Any thread.
    void NoteUnsavedChange() { m_unsavedChange.store(true); }
    Core::IEventProvider& GetRedoStateChangedEvent() override { return m_redoStateChanged; }
    Core::IEventProvider& GetUndoStateChangedEvent() override { return m_undoStateChanged; }

private:
    using CSteps = std::list<std::unique_ptr<CIncrementalMemDataObject>>;

    void Move(bool backwards);

    CSteps m_steps;
    CSteps::iterator m_current = m_steps.end();
    ISerializable* m_target = nullptr;
    int m_count = 0;
    int m_maxStates = -1;
    bool m_incrementalRestore = false;
    bool m_restoring = false;
    std::atomic<bool> m_unsavedChange{false};
    Core::CEventProvider m_undoStateChanged;
    Core::CEventProvider m_redoStateChanged;
    Core::CEventProvider m_stateSaved;
    Core::CNamedAttributes m_context;
};

} // namespace Orvel::Serialization
