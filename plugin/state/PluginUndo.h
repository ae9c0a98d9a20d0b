#pragma once

// Turns a plug-in model's undo events into steps of its undo history, one
// step per edit gesture: changes made while any input object is in a gesture
// (a knob held, a MIDI-learned control moving) become one step when the last
// gesture ends; a change outside any gesture is a step of its own. Changes that
// an undo or redo itself makes are never recorded.
//
// The model's events may come from any thread; they only mark a step as due.
// Steps are written by Flush, on the one thread that owns the history (the
// GUI thread, at its timer tick and after its own edits).

#include "core/base/Command.h"

#include <atomic>

namespace Orvel::Audio::Plugin
{

class CAudioPluginInternalsBase;

class CPluginUndoRecorder
{
public:
    // Listens to the model (not owned; it must outlive the recorder, or Close
    // it first) and records the present state as the history's first step.
    explicit CPluginUndoRecorder(CAudioPluginInternalsBase& model);
    CPluginUndoRecorder(const CPluginUndoRecorder&) = delete;
    CPluginUndoRecorder& operator=(const CPluginUndoRecorder&) = delete;
    ~CPluginUndoRecorder();

    // Writes the due step when no gesture is in progress. True when one was written.
    bool Flush();
    // A change waits for its step.
    bool IsStepDue() const { return m_due.load(); }
    void Undo();
    void Redo();

private:
    void OnUndoEvent();

    CAudioPluginInternalsBase& m_model;
    std::atomic<bool> m_due{false};
    Core::TCommand<CPluginUndoRecorder> m_undoCommand{this, &CPluginUndoRecorder::OnUndoEvent};
};

} // namespace Orvel::Audio::Plugin
