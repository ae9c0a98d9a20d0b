#pragma once

// The undo and redo history of one serialisable object (its target). Each step
// is a complete snapshot of the target's state written against the step
// before it, so values that did not change are stored once for all steps.
// Saving a state equal to the current step adds nothing and keeps the redo
// steps; saving after an undo discards them; above the maximum the oldest step
// is dropped.
//
// Snapshots and differences carry the context "ApplicativeContext" = "Undo",
// "Incremental" = "true", which the target sees through GetContext.
//
// No lock: every operation, and the target's serialisation it runs, comes from
// one thread at a time. Listeners run on that thread; during an undo or redo
// IsRestoring is true while the target reads the restored state and while the
// state events are notified.

#include "core/EventProvider.h"
#include "core/NamedAttributes.h"
#include "plugin/history/IncrementalMemDataObject.h"

#include <list>
#include <memory>

namespace Orvel::Serialization
{

class IHistoryManager
{
public:
    // A current step exists and a newer one follows it.
    virtual bool CanRedo() const = 0;
    // A current step exists and it is not the oldest.
    virtual bool CanUndo() const = 0;
    virtual void Redo() = 0;
    virtual void Undo() = 0;
    // Records the target's present state as a new step, unless it equals the current step.
    virtual void SaveState() = 0;
    // Rewrites the current step with the target's present state (no event, no move).
    virtual void UpdateState() = 0;
    virtual void Clear() = 0;
    // True while an undo or redo hands a step back to the target.
    virtual bool IsRestoring() const = 0;
    virtual Core::IEventProvider& GetRedoStateChangedEvent() = 0;
    virtual Core::IEventProvider& GetUndoStateChangedEvent() = 0;

    virtual ~IHistoryManager() = default;
};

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
    void SaveState() override;
    void UpdateState() override;
    void Clear() override;
    bool IsRestoring() const override { return m_restoring; }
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
    Core::CEventProvider m_undoStateChanged;
    Core::CEventProvider m_redoStateChanged;
    Core::CEventProvider m_stateSaved;
    Core::CNamedAttributes m_context;
};

} // namespace Orvel::Serialization
