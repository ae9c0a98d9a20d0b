// The plug-in model's reactions to changes of its objects and of the global
// settings, and its work on the shared worker thread.

#include "plugin/model/AudioPluginInternals.h"

#include "core/threads/CancellableThreadInvoker.h"
#include "core/timers/MessageLoop.h"
#include "core/threads/ThreadInvoker.h"
#include "datamodel/processing/Filter.h"

namespace Orvel::Audio::Plugin
{

// Commands ----------------------------------------------------------------------------------

void CAudioPluginInternalsBase::OnItemChanged()
{
    if (Core::ICommand* notify = m_notify.load())
        notify->Execute();
    m_paramsChanged.Notify();
}

void CAudioPluginInternalsBase::OnParameterChanged()
{
    m_paramsChanged.Notify();
}

void CAudioPluginInternalsBase::OnUndo()
{
    // Until the editor saves it as a step, an undo must first take this change back.
    m_history.NoteUnsavedChange();
    m_undoEvent.Notify();
}

void CAudioPluginInternalsBase::OnCaptureCount()
{
    Core::CLockGuard guard(m_gestureLock);
    if (m_gestures.fetch_add(1) == 0)
        m_editCapture.Capture();
}

void CAudioPluginInternalsBase::OnReleaseCount()
{
    Core::CLockGuard guard(m_gestureLock);
    if (m_gestures.load() == 0)
        return;
    if (m_gestures.fetch_sub(1) == 1)
        m_editCapture.Release();
}

void CAudioPluginInternalsBase::OnStateChangeBegin()
{
    if (m_gui != nullptr)
        m_gui->SuspendSkinModel();
    m_globalModel.BeginStateLoad();
}

void CAudioPluginInternalsBase::OnStateChangeEnd()
{
    m_globalModel.EndStateLoad();
    if (m_gui != nullptr)
        m_gui->ResumeSkinModel();
}

void CAudioPluginInternalsBase::OnInputObjectsChanged()
{
    m_bridge->MarkInputObjectsChanged();
    // A replaced value may be retired: the purge runs until it is freed.
    if (!m_purgeTimerArmed.load())
        m_purgeSignal.Raise();
}

void CAudioPluginInternalsBase::OnUpdateTriggers()
{
    m_bridge->ForceUpdate();
}

void CAudioPluginInternalsBase::OnGlobalInputCCSettings()
{
    if (m_midiInputDefault.GetValue())
        m_staticSettings.GetDefaultSettings().GetInputCCSettings(m_midi.GetInputCCSettings());
}

void CAudioPluginInternalsBase::OnGlobalOutputCCSettings()
{
    if (m_midiOutputDefault.GetValue())
        m_staticSettings.GetDefaultSettings().GetOutputCCSettings(m_midi.GetOutputCCSettings());
}

void CAudioPluginInternalsBase::OnGlobalRefreshRate()
{
    m_bridge->SetOutputRefreshRate(m_staticSettings.GetDefaultSettings().GetOutputRefreshRate(), false);
}

void CAudioPluginInternalsBase::OnGlobalMIDIOut()
{
    if (m_midiInputDefault.GetValue())
        m_midi.SetMIDIOutForInputParamsEnabled(
            m_staticSettings.GetDefaultSettings().IsMIDIOutForInputParamsEnabled());
}

void CAudioPluginInternalsBase::OnSelectedIOConfig()
{
    if (m_core == nullptr || !m_bridge->IsInitialised())
        return;
    m_bridge->BeginProcessTiming();
    InitProcessing(m_bridge->GetSampleRate(), m_bridge->GetInitSettings());
    m_processingReset.Notify();
    m_bridge->EndProcessTiming(0);
}

// Worker thread --------------------------------------------------------------------------------

void CAudioPluginInternalsBase::PurgeInputObjects()
{
    CCoreProcessingBridge& bridge = *m_bridge;
    bridge.GetInputStrings().Purge();
    bridge.GetInputCurves().Purge();
    bridge.GetInputSurfaces().Purge();
    for (int i = 0; i < bridge.GetInputProperties().GetCount(); ++i)
    {
        if (m_options.flag11)
            bridge.GetInputProperties().GetElement(i).BindToThread();
        bridge.GetInputProperties().GetElement(i).Purge();
    }
}

bool CAudioPluginInternalsBase::HasRetiredInputObjects()
{
    CCoreProcessingBridge& bridge = *m_bridge;
    return bridge.GetInputStrings().HasRetired() || bridge.GetInputCurves().HasRetired() ||
           bridge.GetInputSurfaces().HasRetired() || bridge.GetInputProperties().HasRetired();
}

void CAudioPluginInternalsBase::OnPurgeStart()
{
    if (!m_purgeTimerArmed.exchange(true))
        m_worker->AddTimer(kPurgePeriodMs, &m_purgeTimer);
}

void CAudioPluginInternalsBase::OnPurgeTimer()
{
    CCoreProcessingBridge& bridge = *m_bridge;
    if (!m_options.flag11)
        PurgeInputObjects();
    else
    {
        bridge.GetInputStrings().Purge();
        bridge.GetInputCurves().Purge();
        bridge.GetInputSurfaces().Purge();
        // Custom properties live on the GUI thread: purged there.
        if (m_guiPoster != nullptr)
            m_guiPoster->Post(&m_purgeOnGUI, false);
    }
    // Cleared before looking: a change that retires a value from here on finds
    // the timer disarmed and raises the signal again.
    m_purgeTimerArmed.store(false);
    if (HasRetiredInputObjects())
        m_purgeTimerArmed.store(true);
    else
        m_worker->RemoveTimer(&m_purgeTimer, false);
}

void CAudioPluginInternalsBase::OnProgramChangeSignal()
{
    if (m_options.flag12)
    {
        // Program changes belong to the GUI thread: posted there, or left to
        // the GUI's own tick when there is no invoker.
        if (m_guiPoster != nullptr)
            m_guiPoster->Post(&m_programChangesOnGUI, false);
        return;
    }
    RunProgramChanges();
}

void CAudioPluginInternalsBase::RunProgramChanges()
{
    Core::CLockGuard guard(m_presetsServiceLock);
    if (m_presets != nullptr)
        m_presets->RunPendingProgramChanges();
}

bool CAudioPluginInternalsBase::IsGUITickIdle() const
{
    return m_closed.load() || m_guiInvoker != nullptr || !(m_options.flag11 || m_options.flag12);
}

void CAudioPluginInternalsBase::OnGUITick()
{
    if (IsGUITickIdle())
        return;
    if (m_options.flag11)
        PurgeInputObjects();
    if (m_options.flag12)
        RunProgramChanges();
}

} // namespace Orvel::Audio::Plugin
