// The editor's state inside the plug-in's state, presets and undo steps.

#include "plugingui/editor/AudioPluginSkinGUI.h"

#include "core/strings/CharString.h"
#include "core/files/Paths.h"
#include "serialization/ApplicativeContext.h"
#include "serialization/MemDataObject.h"
#include "plugin/settings/AudioPluginFilePaths.h"

#include <cmath>
#include <memory>

namespace Orvel::Audio::Plugin
{

namespace
{

// Stored in place of the skin folders' own paths, so a saved path still resolves where those
// folders lie elsewhere. DecodeSkinPath looks for exactly the text EncodeSkinPath wrote: change a
// token and the paths in existing states no longer resolve.
constexpr const char* kFactoryToken = "%FACTORY_SKINS_PATH%/";
constexpr const char* kUserToken = "%USER_SKINS_PATH%/";

// Every occurrence of `from` in `text` becomes `to`; true when one did.
bool ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty text is found at every position, so the loop below would never end.
    if (from.empty())
        return false;
    bool replaced = false;
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again: "a" to "aa" turns "ba" into "baa" and stops.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    {
        text.replace(at, from.size(), to);
        replaced = true;
    }
    return replaced;
}

std::string Normalised(const std::string& path)
{
    Core::TDynamicVector<char> text;
    text = path.c_str();
    Core::NormalizePath(text);
    return text.GetString();
}

// The GUI object and its "skin" object always carry a "version": a stream
// without one holds no data (an empty object, or the empty stream that the
// plug-in hands over when its state has no "GUI").
bool HoldsData(const Serialization::IReadDataStream& in)
{
    // Only whether a version can be read counts, not its value. A partial stream counts as data
    // even without one.
    int version = 0;
    return in.IsPartial() || in.ReadInt("version", version);
}

void SetContext(AppEngine::CModelState& state, const Core::IConstNamedAttributes* context)
{
    // Cleared first, so nothing of an earlier context stays behind; a null context leaves the
    // state with an empty one.
    state.Context().Clear();
    if (context != nullptr)
        state.Context().CopyAttributes(*context);
}

} // namespace

void CopyModelState(const AppEngine::CModelState& from, AppEngine::CModelState& to)
{
    // The copy goes through a memory object: `from` is written to it and read back into the
    // emptied `to`. The context is assigned separately at the end, so a caller that wants to keep
    // the context of `to` has to save it first, as ApplyTempState does.
    Serialization::CMemDataObject data;
    from.Serialize(data);
    to.Clear();
    to.DeSerialize(data);
    to.Context() = from.Context();
}

bool CSkinStateSerializer::Serialize(Serialization::IWriteDataStream& out) const
{
    const bool version = out.WriteInt("version", 2);
    // The write stands left of the &&, so the state is written even when the version could not be.
    return out.WriteObject("state", *m_state) && version;
}

bool CSkinStateSerializer::DeSerialize(const Serialization::IReadDataStream& in)
{
    // A stream that has data but no "state" counts as read and is not cleared here; only one
    // without data empties the state and reports failure.
    if (in.ReadObject("state", *m_state) || HoldsData(in))
        return true;
    m_state->Clear();
    return false;
}

// The list of saved states ---------------------------------------------------------------------------------

AppEngine::CModelState& CAudioPluginSkinGUI::LastSkinState()
{
    // Creates the entry on first use, so callers can rely on a valid reference. It points into the
    // list: hold m_lock while using it, and don't keep it past a call that drops or replaces
    // entries.
    if (m_skinStates.empty())
        m_skinStates.push_back(std::make_unique<AppEngine::CModelState>(m_connections.GetCustomPropInitFactory()));
    return *m_skinStates.back();
}

AppEngine::CModelState& CAudioPluginSkinGUI::KeepLastSkinState()
{
    // Newer entries are added at the back, so the older ones are dropped from the front.
    while (m_skinStates.size() > 1)
        m_skinStates.pop_front();
    return LastSkinState();
}

void CAudioPluginSkinGUI::AdjustSkinStates(const Core::IConstNamedAttributes* context)
{
    if (m_skinStates.empty())
        return;
    // The list holds a state and, behind it, a preset loaded over it. From [state], a first preset
    // gives [state, preset]; a second preset finds a preset at the back and reuses that entry. Any
    // other context reduces the list to its last entry.
    if (!Serialization::IsPresetApplicativeContext(context))
    {
        KeepLastSkinState();
        return;
    }
    if (!Serialization::IsPresetApplicativeContext(&m_skinStates.back()->Context()))
    {
        auto entry = std::make_unique<AppEngine::CModelState>(m_connections.GetCustomPropInitFactory());
        SetContext(*entry, context);
        m_skinStates.push_back(std::move(entry));
    }
}

// On the window's thread: the model belongs to it. The capture goes into a
// local state first, so the lock is held only to store it.
void CAudioPluginSkinGUI::SaveCurrentSkinState(const Core::IConstNamedAttributes* context)
{
    auto captured = std::make_unique<AppEngine::CModelState>(m_connections.GetCustomPropInitFactory());
    m_skinWidget->SaveModelState(*captured, context);
    SetContext(*captured, context);
    Core::CLockGuard guard(m_lock);
    // Leaves exactly one entry, creating it if the list was empty, so back() is valid and the
    // capture becomes the whole list.
    KeepLastSkinState();
    m_skinStates.back() = std::move(captured);
}

void CAudioPluginSkinGUI::RestoreSkinStates(bool apply)
{
    // The entries are copied under the lock and restored from the copies without it, so neither
    // the skin nor the listener is called with m_lock held. They go oldest first, which puts a
    // preset on top of the state it was loaded over.
    std::list<std::unique_ptr<AppEngine::CModelState>> states;
    const bool toSkin = apply || HasWindow();
    {
        Core::CLockGuard guard(m_lock);
        for (const auto& state : m_skinStates)
        {
            auto copy = std::make_unique<AppEngine::CModelState>(m_connections.GetCustomPropInitFactory());
            CopyModelState(*state, *copy);
            states.push_back(std::move(copy));
        }
        // Once the entries go to the skin, only the last is kept. With neither a window nor
        // `apply` the list stays whole, so a later call can still restore all of it in order.
        if (toSkin && !m_skinStates.empty())
            KeepLastSkinState();
    }
    for (const auto& state : states)
    {
        OnSkinStateRestoring(*state);
        if (toSkin)
            m_skinWidget->RestoreModelState(*state);
        OnSkinStateRestored(*state);
    }
}

void CAudioPluginSkinGUI::OnSkinStateRestored(const AppEngine::CModelState& state)
{
    if (ISkinStateListener* listener = m_connections.GetOptions().skinStateListener)
        listener->OnSkinStateRestored(m_connections, state);
}

// Skin paths -----------------------------------------------------------------------------------------------------

std::string CAudioPluginSkinGUI::EncodeSkinPath(const std::string& file) const
{
    std::string path = Normalised(file);
    if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
    {
        // The user folder is tried only when the factory folder does not occur in the path. With a
        // factory folder of "C:\Skins\", the path "C:\Skins\A\b.skin" becomes
        // "%FACTORY_SKINS_PATH%/A\b.skin", and the loop at the end turns the last backslash.
        if (!ReplaceAll(path, paths->GetFactorySkinsFolder(), kFactoryToken))
            ReplaceAll(path, paths->GetUserSkinsFolder(), kUserToken);
    }
    else
    {
        Core::TDynamicVector<char> text;
        text = path.c_str();
        // A path that cannot be made relative to the data folder is stored as it is.
        if (Core::MakePathRelative(text, m_dataFolder.c_str()))
            path = text.GetString();
    }
    // Done last, because the folders above are matched literally, with the separators they come
    // with.
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string CAudioPluginSkinGUI::DecodeSkinPath(const std::string& stored) const
{
    std::string path = stored;
    bool replaced = false;
    if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
    {
        replaced = ReplaceAll(path, kFactoryToken, paths->GetFactorySkinsFolder());
        if (!replaced)
            replaced = ReplaceAll(path, kUserToken, paths->GetUserSkinsFolder());
    }
    Core::TDynamicVector<char> text;
    text = path.c_str();
    Core::NormalizePath(text);
    // A path without a token is taken as relative to the data folder, also when the data paths are
    // known; one whose token was replaced already starts with its folder.
    if (!replaced)
        Core::MakePathAbsolute(text, m_dataFolder.c_str());
    return text.GetString();
}

// Writing ------------------------------------------------------------------------------------------------------------

// A write from another thread has the skin's state captured on the window's
// thread (through its invoker, waiting without the lock); when that thread
// cannot be reached any more, the last saved state is written.
class CAudioPluginSkinGUI::CStateCaptureCommand : public virtual Core::ICommand
{
public:
    CStateCaptureCommand(CAudioPluginSkinGUI& gui, const Core::IConstNamedAttributes* context)
        : m_gui(gui), m_context(context)
    {
    }
    void Execute() override
    {
        // Asked again here, because the window may have gone between the check in Serialize and
        // this call.
        if (m_gui.HasWindow())
            m_gui.SaveCurrentSkinState(m_context);
    }

private:
    CAudioPluginSkinGUI& m_gui;
    // Not a copy: the context must live until the command has run, which holds because Serialize
    // waits for it.
    const Core::IConstNamedAttributes* m_context;
};

bool CAudioPluginSkinGUI::Serialize(Serialization::IWriteDataStream& out) const
{
    auto& self = const_cast<CAudioPluginSkinGUI&>(*this);
    if (HasWindow())
    {
        // The capture is tagged with the stream's context. ApplyGUIState compares that tag later
        // to recognise the undo step the last state was saved for.
        CStateCaptureCommand capture(self, out.GetContext());
        if (m_skinWidget->GetThreadInvoker().IsTargetThread())
            capture.Execute();
        else
            m_skinWidget->GetThreadInvoker().Invoke(&capture, false);
    }
    // Taken only after the capture: SaveCurrentSkinState needs m_lock on the window's thread, so
    // waiting for it with the lock held would block both threads.
    Core::CLockGuard guard(m_lock);
    SerializeGUIState(out);
    return true;
}

void CAudioPluginSkinGUI::SerializeGUIState(Serialization::IWriteDataStream& out) const
{
    auto& self = const_cast<CAudioPluginSkinGUI&>(*this);
    // Serialize already holds this lock when it calls here, so m_lock must allow the same thread
    // to take it again.
    Core::CLockGuard guard(m_lock);
    out.WriteInt("version", 1);
    out.WriteBool("useDefault", m_useDefaultSkin);
    // With the default skin no path is written; the reader then takes the default file set where
    // the state is loaded.
    if (!m_useDefaultSkin)
        out.WriteString("skinFile", EncodeSkinPath(m_skinFile).c_str());
    // The zoom is the window's, not the sound's: presets leave it out, and so do undo
    // steps, so that taking back an edit never changes the window's size.
    if (!Serialization::IsPresetApplicativeContext(out.GetContext()) &&
        !Serialization::IsUndoApplicativeContext(out.GetContext()))
    {
        out.WriteDouble("skinZoom", m_skinZoom);
        if (!m_hostZoomAlwaysFollowed)
            out.WriteBool("followHostZoom", m_followHostZoom);
    }
    out.WriteBool("changedSincePresetLoaded", m_changedSincePresetLoaded);
    // Only the newest entry is written, and an empty one is created if there is none, hence the
    // cast.
    CSkinStateSerializer skin(&self.LastSkinState());
    out.WriteObject("skin", skin);
}

// Reading ------------------------------------------------------------------------------------------------------------

bool CAudioPluginSkinGUI::ReadGUIState(const Serialization::IReadDataStream& in)
{
    const Core::IConstNamedAttributes* context = in.GetContext();
    const bool holdsData = HoldsData(in);
    const bool preset = Serialization::IsPresetApplicativeContext(context);
    const bool undo = Serialization::IsUndoApplicativeContext(context);
    const bool init = Serialization::IsInitApplicativeContext(context);
    // Taken before any member changes, for the comparison at the end that decides whether the skin
    // must be built again.
    const double zoomBefore = GetEffectiveZoom();

    int version = 0;
    in.ReadInt("version", version);
    // Starts from the current setting, which stays when the stream has no such value.
    bool useDefault = GetUseDefaultSkin();
    const bool useDefaultRead = in.ReadBool("useDefault", useDefault);
    std::string file;
    bool fileRead = false;
    if ((useDefaultRead || holdsData) && !useDefault)
    {
        char* text = nullptr;
        if (in.ReadString("skinFile", text) && text != nullptr)
        {
            file = DecodeSkinPath(text);
            fileRead = true;
        }
        // The string read belongs to the caller; deleting null is harmless, so this also covers a
        // failed read.
        delete[] text;
    }
    const std::string global = useDefault ? GetDefaultSkinFile() : std::string();

    bool skinZoomChanged = false;
    bool followChanged = false;
    bool modifiedChanged = false;
    bool fileChanged = false;
    bool defaultChanged = false;
    {
        Core::CLockGuard guard(m_lock);
        defaultChanged = useDefault != m_useDefaultSkin;
        const std::string fileBefore = m_skinFile;
        m_useDefaultSkin = useDefault;
        if (fileRead)
            m_skinFile = file;
        // Matches SerializeGUIState: a zoom found in a preset or undo step is ignored.
        if (!preset && !undo)
        {
            double zoom = m_skinZoom;
            // A zoom that cannot be built with keeps the current one.
            if (in.ReadDouble("skinZoom", zoom) && std::isfinite(zoom) && zoom > 0.0 && zoom != m_skinZoom)
            {
                m_skinZoom = zoom;
                skinZoomChanged = true;
            }
            if (!m_hostZoomAlwaysFollowed)
            {
                bool follow = m_followHostZoom;
                // A missing value keeps the current setting if the stream holds data. Without
                // data, following is switched on for an init context and off for others.
                if (!in.ReadBool("followHostZoom", follow) && !holdsData)
                    follow = init;
                followChanged = follow != m_followHostZoom;
                m_followHostZoom = follow;
            }
        }
        if (m_useDefaultSkin)
            m_skinFile = global;
        // A preset's own mark says nothing about it once loaded: the load frame has
        // cleared the mark, and the file's (older files were saved while marked) stays out.
        if ((version > 0 || holdsData) && !preset)
        {
            bool changed = m_changedSincePresetLoaded;
            if (in.ReadBool("changedSincePresetLoaded", changed) && changed != m_changedSincePresetLoaded)
            {
                m_changedSincePresetLoaded = changed;
                modifiedChanged = true;
            }
        }
        fileChanged = m_skinFile != fileBefore;
    }
    // Listeners are told after the lock is released, so they may call back into the editor.
    if (skinZoomChanged)
        m_skinZoomChangedEvent.Notify();
    if (followChanged)
        m_followHostZoomChangedEvent.Notify();
    if (modifiedChanged)
        m_modifiedChangedEvent.Notify();
    // The values are stored by now; without a window there is just nothing to rebuild.
    if (!HasWindow())
        return false;
    // Zooms are compared in whole percents: 1.001 and 1.004 both round to 100 and need no rebuild,
    // 1.006 rounds to 101 and does.
    return defaultChanged || fileChanged || std::round(GetEffectiveZoom() * 100.0) != std::round(zoomBefore * 100.0);
}

void CAudioPluginSkinGUI::ApplyGUIState(const Serialization::IReadDataStream& in)
{
    const bool reload = ReadGUIState(in);
    const Core::IConstNamedAttributes* context = in.GetContext();
    const bool window = HasWindow();
    const bool holdsData = HoldsData(in);
    bool sameUndo = false;
    if (window && holdsData)
    {
        Core::CLockGuard guard(m_lock);
        const AppEngine::CModelState& last = LastSkinState();
        // The last state was already saved for this same undo step, so it is not captured again.
        sameUndo = Serialization::IsUndoApplicativeContext(&last.Context()) &&
                   Serialization::IsSameApplicativeContext(context, &last.Context());
    }
    // Captured before the stream's skin is read, so a stream that carries no skin state leaves the
    // current values in the entry.
    if (window && holdsData && !sameUndo)
        SaveCurrentSkinState(context);
    else if (window)
    {
        if (reload && !holdsData && Serialization::IsPresetApplicativeContext(context))
        {
            // Captured without a context, so that AdjustSkinStates does not take it for a preset's
            // entry and appends one for the preset behind it.
            SaveCurrentSkinState(nullptr);
            Core::CLockGuard guard(m_lock);
            AdjustSkinStates(context);
        }
    }
    else
    {
        Core::CLockGuard guard(m_lock);
        AdjustSkinStates(context);
    }
    {
        Core::CLockGuard guard(m_lock);
        CSkinStateSerializer skin(&LastSkinState());
        in.ReadObject("skin", skin);
    }
    if (reload && window)
        LoadSkinWithFallback(true);
    else
        RestoreSkinStates();
}

// A state read on another thread waits for the window's thread in a
// temporary state; the invoker deletes the command (and the state with it).
class CAudioPluginSkinGUI::CTempStateCommand : public virtual Core::ICommand
{
public:
    CTempStateCommand(CAudioPluginSkinGUI& gui, std::unique_ptr<CTempState> state)
        : m_gui(gui), m_state(std::move(state))
    {
    }
    void Execute() override { m_gui.ApplyTempState(*m_state); }

private:
    // A plain reference: the editor must outlive a posted command.
    CAudioPluginSkinGUI& m_gui;
    std::unique_ptr<CTempState> m_state;
};

bool CAudioPluginSkinGUI::DeSerialize(const Serialization::IReadDataStream& in)
{
    if (!HasWindow() || m_skinWidget->GetThreadInvoker().IsTargetThread())
    {
        ApplyGUIState(in);
        return true;
    }
    auto temp = std::make_unique<CTempState>(m_connections.GetCustomPropInitFactory());
    // The stream is read completely on the calling thread, which also stores the members and
    // notifies listeners; only the skin's state and the reload decision travel to the window's
    // thread.
    temp->reload = ReadGUIState(in);
    CSkinStateSerializer skin(&temp->state);
    in.ReadObject("skin", skin);
    SetContext(temp->state, in.GetContext());
    // A refused post deletes the command: the skin part of the state is then
    // lost, as the window that would show it is gone.
    m_skinWidget->GetThreadInvoker().Post(new CTempStateCommand(*this, std::move(temp)), true);
    return true;
}

void CAudioPluginSkinGUI::ApplyTempState(CTempState& temp)
{
    // The window may have closed since the state was posted; the list is then prepared as
    // ApplyGUIState does without a window.
    const bool window = HasWindow();
    {
        Core::CLockGuard guard(m_lock);
        if (!window)
            AdjustSkinStates(&temp.state.Context());
        AppEngine::CModelState& last = LastSkinState();
        Core::CNamedAttributes context = last.Context();
        CopyModelState(temp.state, last);
        // CopyModelState has overwritten the entry's context, so its own is put back. The incoming
        // one stays only if the entry had none: 0 attributes against 2 keeps the 2, 1 against 2
        // restores the 1.
        if (context.GetCount() > 0 || temp.state.Context().GetCount() == 0)
            last.Context() = context;
    }
    if (temp.reload && window)
        LoadSkinWithFallback(true);
    else
        RestoreSkinStates();
}

} // namespace Orvel::Audio::Plugin
