#pragma once

// An undo and redo history of steps, each a saved state of one target. The
// plug-in model keeps one (plugin/history); the editor's skin widget records
// steps in it and offers undo and redo over it.

namespace Orvel::Core
{
class IEventProvider;
}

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
    // Records the target's present state as a new step, unless it equals the
    // current step. True when a step was added.
    virtual bool SaveState() = 0;
    // Rewrites the current step with the target's present state (no event, no move).
    virtual void UpdateState() = 0;
    virtual void Clear() = 0;
    // True while an undo or redo hands a step back to the target.
    virtual bool IsRestoring() const = 0;
    virtual Core::IEventProvider& GetRedoStateChangedEvent() = 0;
    virtual Core::IEventProvider& GetUndoStateChangedEvent() = 0;

    virtual ~IHistoryManager() = default;
};

} // namespace Orvel::Serialization
