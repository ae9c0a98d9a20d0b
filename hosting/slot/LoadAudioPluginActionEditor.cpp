// The slot's editor window handling. The window class itself
// (CPluginEditorWindow, hosting/windows) and everything that opens, places
// and fills the window are added with it; until then the slot holds no window
// and the operations below that need one find none.

#include "hosting/slot/LoadAudioPluginAction.h"

#include <cmath>

namespace Orvel::Audio::PluginHost
{

namespace
{

constexpr long kNoEditorPositionStored = 9999999;

long RoundSlotPosition(double value)
{
    return static_cast<long>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

} // namespace

bool CLoadAudioPluginAction::IsAlive() const
{
    return m_bound.alive == nullptr || m_bound.alive->GetValue() != 0.0;
}

bool CLoadAudioPluginAction::HasEditorPosition() const
{
    if (m_bound.hPosition == nullptr)
    {
        return false;
    }
    if (RoundSlotPosition(m_bound.hPosition->GetValue()) == kNoEditorPositionStored)
    {
        return false;
    }
    return m_bound.vPosition == nullptr || RoundSlotPosition(m_bound.vPosition->GetValue()) != kNoEditorPositionStored;
}

bool CLoadAudioPluginAction::IsEditorShown() const
{
    if (m_bound.showEditor != nullptr)
    {
        return m_bound.showEditor->GetValue() != 0.0;
    }
    return m_editorWindow != nullptr;
}

void CLoadAudioPluginAction::OnEditorClosed()
{
    if (m_bound.showEditor == nullptr)
    {
        return;
    }
    const bool reaction = m_showEditorReaction;
    m_showEditorReaction = false;
    {
        Core::CLockGuard guard(m_hostLock);
        SetParamGesture(m_bound.showEditor, 0.0);
    }
    m_showEditorReaction = reaction;
}

void CLoadAudioPluginAction::OpenEditorWindow() {}
void CLoadAudioPluginAction::PlaceEditorWindow() {}
void CLoadAudioPluginAction::OnShowEditorParamChanged() {}
void CLoadAudioPluginAction::OnEditorMoved() {}
void CLoadAudioPluginAction::OnSkinWindowChanged() {}
void CLoadAudioPluginAction::OnSkinWindowCreated() {}
void CLoadAudioPluginAction::OnSkinWindowDestroyed() {}
void CLoadAudioPluginAction::OnCenterEditor() {}
void CLoadAudioPluginAction::DropEditorWindow() {}
void CLoadAudioPluginAction::ClearEditorWindowContent() {}
void CLoadAudioPluginAction::CloseEditorNative() {}
void CLoadAudioPluginAction::DeleteGenericEditor() {}
void CLoadAudioPluginAction::SetEditorTitlePrefix(const std::string&) {}
void CLoadAudioPluginAction::ShowEditorWindowForAlive() {}
void CLoadAudioPluginAction::AttachSkinWindowListeners(bool) {}

} // namespace Orvel::Audio::PluginHost
