// The slot's editor window: created on first need and kept across plug-in
// changes, filled with the plug-in's editor (or the generic skin editor for a
// plug-in without one), titled, placed from the two position parameters, and
// kept in step with the show-editor, always-on-top, zoom and "alive" objects and
// with the skin's own window. GUI thread only.

#include "hosting/slot/LoadAudioPluginAction.h"

#include "core/base/Geometry.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "hosting/windows/GenericPluginEditor.h"
#include "hosting/windows/PluginEditorWindow.h"
#include "plugin/interfaces/PluginEditor.h"
#include "pluginhost/PluginEditorScaling.h"

namespace Orvel::Audio::PluginHost
{

namespace
{

// Value of a position parameter that means no place has been saved. It is compared after rounding,
// and PlaceEditorWindow centers the window instead of moving it there.
constexpr long kNoEditorPositionStored = 9999999;

long RoundSlotPosition(double value)
{
    return static_cast<long>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

// The property value's auto-scale option; false for values without the facet.
bool SlotEditorAutoScale(const DataModel::Objects::IConstCaptureCustomProperty* property)
{
    if (property == nullptr)
    {
        return false;
    }
    const auto* scaling = Runtime::GetConstInterfaceAs<IPluginEditorScaling>(&property->GetValue());
    return scaling != nullptr && scaling->GetAutoScale();
}

} // namespace

// A slot without an "alive" parameter counts as alive, so its editor window may be shown and
// placed.
bool CLoadAudioPluginAction::IsAlive() const
{
    return m_bound.alive == nullptr || m_bound.alive->GetValue() != 0.0;
}

// The horizontal parameter is required, while a missing vertical one is accepted. Either one
// holding the marker value means that there is no stored place.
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
    return m_bound.vPosition == nullptr ||
           RoundSlotPosition(m_bound.vPosition->GetValue()) != kNoEditorPositionStored;
}

// The show-editor parameter has the say when it is bound, even if the window is in another state.
// The native window is looked at only for slots without that parameter.
bool CLoadAudioPluginAction::IsEditorShown() const
{
    if (m_bound.showEditor != nullptr)
    {
        return m_bound.showEditor->GetValue() != 0.0;
    }
    return m_editorWindow != nullptr && m_editorWindow->IsCreated();
}

// Carries the user's closing of the window over to the show-editor parameter.
void CLoadAudioPluginAction::OnEditorClosed()
{
    if (m_bound.showEditor == nullptr)
    {
        return;
    }
    const bool reaction = m_showEditorReaction;
    // Writing 0 to the parameter can lead back to OnShowEditorParamChanged, which would then
    // destroy the window while its own closing is still being handled. The cleared flag makes that
    // method return early.
    m_showEditorReaction = false;
    {
        // The inner block releases the lock before the reaction flag is put back.
        Core::CLockGuard guard(m_hostLock);
        SetParamGesture(m_bound.showEditor, 0.0);
    }
    // The earlier value is restored rather than true, so a caller that had already switched the
    // reaction off finds it still off.
    m_showEditorReaction = reaction;
}

// The plug-in's own editor wins. Otherwise the generic editor serves, provided a skin path is
// configured; without one the result is null and the window is opened without an editor.
Plugin::IPluginEditor* CLoadAudioPluginAction::GetPluginEditor(Plugin::IAudioPlugin& plugin)
{
    if (Plugin::IPluginEditor* own = plugin.GetEditor())
    {
        return own;
    }
    if (m_config.genericEditorSkinPath.empty())
    {
        return nullptr;
    }
    // The generic editor is built for one plug-in and reused on later calls without comparing
    // plug-ins. DeleteGenericEditor therefore has to run before the slot asks for the editor of a
    // different plug-in.
    if (m_genericEditor == nullptr)
    {
        // The zoom parameter is in percent: 150 gives a factor of 1.5. Without the parameter the
        // factor is 1.
        const double zoom = m_bound.zoom != nullptr ? m_bound.zoom->GetValue() * 0.01 : 1.0;
        m_genericEditor = new Hosting::CGenericPluginEditor(&plugin, zoom);
        m_genericEditor->SetSkinFile(m_config.genericEditorSkinPath.c_str());
    }
    return m_genericEditor->GetEditor();
}

// Brackets moves made by the program. While the listener is off, OnEditorMoved does not write such
// moves into the position parameters as if the user had dragged the window.
void CLoadAudioPluginAction::AttachEditorMoved(bool attach)
{
    if (m_editorWindow == nullptr)
    {
        return;
    }
    Core::IEventProvider& moved = m_editorWindow->GetMovedEvent();
    if (attach)
    {
        moved.AddListener(&m_editorMoved);
    }
    else
    {
        moved.Disconnect(&m_editorMoved);
    }
}

// Uses m_editorWindow without a null test, so callers must make sure that the window object
// exists.
void CLoadAudioPluginAction::RaiseEditorWindow()
{
    if (m_bound.alwaysOnTop != nullptr && m_bound.alwaysOnTop->GetValue() != 0.0)
    {
        m_editorWindow->MakeTopMost();
    }
    else
    {
        m_editorWindow->BringToFront();
    }
}

// Fills the window while it is hidden, then sizes, raises, places and titles it, and shows it
// last. It does nothing without a loaded plug-in, and it can run again on an existing window,
// which is then reused with new content.
void CLoadAudioPluginAction::OpenEditorWindow()
{
    Plugin::IAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
    {
        return;
    }
    // The listeners are added once, together with the window object, and stay until
    // DropEditorWindow removes them.
    if (m_editorWindow == nullptr)
    {
        m_editorWindow = new Hosting::CPluginEditorWindow(m_bound.widget);
        m_editorWindow->GetClosedByUserEvent().AddListener(&m_editorClosed);
        m_editorWindow->GetMovedEvent().AddListener(&m_editorMoved);
        // On X the editor opens, and gives the window its size, only once the window
        // is shown: the place worked out before is worked out again for that size.
        m_editorWindow->GetEditorOpenedEvent().AddListener(&m_editorOpened);
    }
    m_editorWindow->SetVisible(false);
    const bool autoScale = SlotEditorAutoScale(m_bound.constPluginProperty);

    // Attaching and fitting the editor can move or resize the window; the moved listener is off so
    // that the stored position survives until PlaceEditorWindow reads it.
    AttachEditorMoved(false);
    Plugin::IPluginEditor* editor = GetPluginEditor(*plugin);
    if (editor != nullptr && m_bound.zoom != nullptr)
    {
        // The scale is set before the editor is attached, so that FitToEditor works from the
        // zoomed size.
        editor->SetScaleFactor(m_bound.zoom->GetValue() * 0.01);
    }
    m_editorWindow->AttachEditor(editor, &plugin->GetProductInfo(), m_bound.widget, autoScale);
    // Placed at the editor's size: on X the editor itself opens only once shown.
    m_editorWindow->FitToEditor();
    RaiseEditorWindow();
    AttachEditorMoved(true);
    // Placement follows FitToEditor because keeping the window on the screen depends on its final
    // size.
    PlaceEditorWindow();

    std::string prefix = m_config.displayPrefix;
    const char* custom = m_bound.customName != nullptr ? m_bound.customName->GetValue() : nullptr;
    // An empty custom name is skipped together with its separator. With the display prefix "FX "
    // and the custom name "Lead" the prefix becomes "FX Lead / ".
    if (custom != nullptr && *custom != '\0')
    {
        prefix += custom;
        prefix += " / ";
    }
    const char* format = plugin->GetFormatName();
    const std::string suffix = std::string(" (") + (format != nullptr ? format : "") + ")";
    m_editorWindow->SetTitleParts(prefix.c_str(), suffix.c_str());

    // A slot that is not alive still gets its window prepared, but hidden.
    m_editorWindow->SetVisible(IsAlive());
}

// Moves the window to the stored position, or centers it when the marker value is stored.
// Coordinates without a bound parameter keep their current value, so with neither parameter bound
// the window stays where it is.
void CLoadAudioPluginAction::PlaceEditorWindow()
{
    if (m_editorWindow == nullptr || !IsAlive())
    {
        return;
    }
    const Core::C2DPoint current = m_editorWindow->GetPosition();
    Core::C2DPoint target = current;
    if (m_bound.hPosition != nullptr)
    {
        target.x = static_cast<int>(RoundSlotPosition(m_bound.hPosition->GetValue()));
    }
    if (m_bound.vPosition != nullptr)
    {
        target.y = static_cast<int>(RoundSlotPosition(m_bound.vPosition->GetValue()));
    }
    // Only a really stored place is fitted to the screen area. Fitting the marker value would turn
    // it into an ordinary coordinate, and the test for centering further down would no longer
    // recognise it.
    if (HasEditorPosition())
    {
        Core::C2DRectangle area;
        area.InitRectFromPointAndSize(target, m_editorWindow->GetSize());
        target = GUI::FitPositionToVirtualScreen(area);
    }
    // Leaves early when nothing would change, which also ends the chain when a position parameter
    // merely repeats the current place.
    if (!target.IntPairDiffers(current))
    {
        return;
    }
    AttachEditorMoved(false);
    if (target.x == kNoEditorPositionStored || target.y == kNoEditorPositionStored)
    {
        GUI::CenterWindow(*m_editorWindow);
    }
    else
    {
        m_editorWindow->SetPosition(target);
    }
    AttachEditorMoved(true);
}

// Opens or closes the editor to follow the parameter. It stays passive while OnEditorClosed writes
// the parameter itself, and while no plug-in is loaded.
void CLoadAudioPluginAction::OnShowEditorParamChanged()
{
    if (m_bound.showEditor == nullptr || !m_showEditorReaction || GetPlugin() == nullptr)
    {
        return;
    }
    // Opening also needs the skin widget, which becomes the parent side of the window; without one
    // the request ends in closing.
    if (m_bound.showEditor->GetValue() != 0.0 && m_bound.widget != nullptr)
    {
        OpenEditorWindow();
    }
    else
    {
        CloseEditorNative();
    }
}

void CLoadAudioPluginAction::OnEditorMoved()
{
    if (m_editorWindow == nullptr)
    {
        return;
    }
    const Core::C2DPoint position = m_editorWindow->GetPosition();
    // Forgotten while written: the change notifications that follow must not
    // place the window again.
    DataModel::Objects::ICaptureParam* horizontal = m_bound.hPosition;
    DataModel::Objects::ICaptureParam* vertical = m_bound.vPosition;
    // With both pointers null, PlaceEditorWindow takes the current position as its target and
    // returns without moving anything. Without this, writing x first would place the window at the
    // new x and the old y.
    m_bound.hPosition = nullptr;
    m_bound.vPosition = nullptr;
    SetParamGesture(horizontal, position.x);
    SetParamGesture(vertical, position.y);
    m_bound.hPosition = horizontal;
    m_bound.vPosition = vertical;
}

// Follows the skin widget into a new top-level window. It opens an editor that should be shown but
// has no native window, or gives an open one its new owner.
void CLoadAudioPluginAction::OnSkinWindowChanged()
{
    const bool open = m_editorWindow != nullptr && m_editorWindow->IsCreated();
    // Without a show-editor parameter the wanted state equals the actual one, so the first branch
    // is then not taken.
    const bool shown = m_bound.showEditor != nullptr ? m_bound.showEditor->GetValue() != 0.0 : open;
    if (shown && !open)
    {
        ShowEditor(true, true);
        return;
    }
    if (!open || m_bound.widget == nullptr)
    {
        return;
    }
    WinUi::HWND top = GUI::GetTopLevelOfHandle(m_bound.widget->GetNativeHandle());
    if (top == nullptr)
    {
        return;
    }
    // Changing the owner and raising the window are not user moves, so they run with the listener
    // off. PlaceEditorWindow then does its own switching.
    AttachEditorMoved(false);
    m_editorWindow->SetOwner(top);
    RaiseEditorWindow();
    AttachEditorMoved(true);
    PlaceEditorWindow();
    m_editorWindow->SetVisible(IsAlive());
}

// Reopens only a window object that already exists, bringing the editor back after
// OnSkinWindowDestroyed took its native window away.
void CLoadAudioPluginAction::OnSkinWindowCreated()
{
    if (m_editorWindow != nullptr && m_bound.widget != nullptr && IsEditorShown())
    {
        OpenEditorWindow();
    }
}

// Destroys the native window but leaves the show-editor parameter alone, so OnSkinWindowCreated
// can tell from it that the editor should return.
void CLoadAudioPluginAction::OnSkinWindowDestroyed()
{
    CloseEditorNative();
}

void CLoadAudioPluginAction::OnCenterEditor()
{
    if (m_editorWindow == nullptr || !m_editorWindow->IsCreated())
    {
        ShowEditor(true, true);
    }
    // Tested again because opening can fail to produce a window, for instance when no plug-in is
    // loaded.
    if (m_editorWindow == nullptr)
    {
        return;
    }
    // Unlike in PlaceEditorWindow, the moved listener stays connected, so a move reported by the
    // window is stored as the new position.
    GUI::CenterWindow(*m_editorWindow);
    RaiseEditorWindow();
}

// The listeners go first, so that destroying the native window cannot call back into the slot. The
// pointer is cleared because the other methods take null to mean that there is no window.
void CLoadAudioPluginAction::DropEditorWindow()
{
    if (m_editorWindow == nullptr)
    {
        return;
    }
    m_editorWindow->GetClosedByUserEvent().Disconnect(&m_editorClosed);
    m_editorWindow->GetMovedEvent().Disconnect(&m_editorMoved);
    m_editorWindow->GetEditorOpenedEvent().Disconnect(&m_editorOpened);
    m_editorWindow->DestroyNative();
    delete m_editorWindow;
    m_editorWindow = nullptr;
}

void CLoadAudioPluginAction::ClearEditorWindowContent()
{
    if (m_editorWindow != nullptr)
    {
        m_editorWindow->SetEditor(nullptr, nullptr, nullptr, false);
    }
}

// Keeps the window object and its listeners, so that OpenEditorWindow can use them again;
// DropEditorWindow is the way to remove both.
void CLoadAudioPluginAction::CloseEditorNative()
{
    if (m_editorWindow != nullptr)
    {
        m_editorWindow->DestroyNative();
    }
}

// Afterwards GetPluginEditor builds a new generic editor on demand, with the plug-in and zoom of
// that moment.
void CLoadAudioPluginAction::DeleteGenericEditor()
{
    if (m_genericEditor == nullptr)
    {
        return;
    }
    // The window must let go of the generic editor before it goes.
    if (m_editorWindow != nullptr && m_editorWindow->GetEditor() == m_genericEditor->GetEditor())
    {
        ClearEditorWindowContent();
    }
    delete m_genericEditor;
    m_genericEditor = nullptr;
}

void CLoadAudioPluginAction::SetEditorTitlePrefix(const std::string& prefix)
{
    if (m_editorWindow != nullptr)
    {
        m_editorWindow->SetTitlePrefix(prefix.c_str());
    }
}

// Places the window before showing it, so it does not appear at its old place first. The parameter
// decides the visibility unless it is missing or the reaction to it is switched off, in which case
// the window is shown.
void CLoadAudioPluginAction::ShowEditorWindowForAlive()
{
    if (m_editorWindow == nullptr)
    {
        return;
    }
    PlaceEditorWindow();
    const bool visible =
        m_bound.showEditor == nullptr || !m_showEditorReaction || m_bound.showEditor->GetValue() != 0.0;
    m_editorWindow->SetVisible(visible);
}

void CLoadAudioPluginAction::AttachSkinWindowListeners(bool attach)
{
    GUI::IWidget* widget = m_bound.widget;
    if (widget == nullptr)
    {
        return;
    }
    auto hook = [attach](Core::IEventProvider& event, Core::ICommand& command)
    {
        if (attach)
        {
            event.AddListener(&command);
        }
        else
        {
            event.Disconnect(&command);
        }
    };
    hook(widget->GetTopLevelChangedEvent(), m_skinWindowChanged);
    hook(widget->GetCreatedEvent(), m_skinWindowCreated);
    hook(widget->GetDestroyedEvent(), m_skinWindowDestroyed);
}

} // namespace Orvel::Audio::PluginHost
