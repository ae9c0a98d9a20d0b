#pragma once

// A plug-in's editor as the plug-in model and its hosts see it. The model owns
// the editor object, hands it its connections (null before it goes away) and
// keeps the editor's state as the "GUI" child of the plug-in's own state through
// the editor's serialisation faces. Hosts open it inside a native window of
// theirs and follow its size.

#include "core/base/Geometry.h"
#include "serialization/DataStream.h"

// The windowing layer's opaque window handle (WinUi::HWND); only passed through here.
namespace Orvel::WinGdi
{
struct HWND__;
} // namespace Orvel::WinGdi

namespace Orvel::Core
{
class IEventProvider;
class IConstCapture;
} // namespace Orvel::Core

namespace Orvel::Audio::Plugin
{
class IPluginGUIConnections;

class IPluginGUI : public virtual Serialization::ISerialize, public virtual Serialization::IDeSerialize
{
public:
    // Copies the record and wires the editor to the plug-in; null disconnects.
    virtual void SetConnections(const IPluginGUIConnections* connections) = 0;
    // Creates the editor's window inside `parent`, or moves the existing one into
    // it. False when there is no parent or the window cannot be made.
    virtual bool Open(WinGdi::HWND__* parent, void* unused) = 0;
    virtual void SetVisible(bool visible) = 0;
    // In physical pixels of the parent.
    virtual void SetPosition(const Core::C2DPoint& position) = 0;
    virtual void Close() = 0;
    // Always true; factors that are not finite and above zero are ignored.
    virtual bool SetHostZoom(double factor) = 0;
    virtual void SetSize(const Core::C2DSize& size) = 0;
    virtual Core::C2DSize GetWindowSize() const = 0;
    virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
    // Null before Open.
    virtual WinGdi::HWND__* GetNativeWindow() const = 0;
    // Fires when the editor's own state changed (the plug-in's state holds it).
    virtual Core::IEventProvider& GetStateChangedEvent() = 0;
    // Fires after an editor change that the plug-in's undo history should record.
    virtual Core::IEventProvider& GetUndoEvent() = 0;
    // Captured while an edit gesture in the editor is in progress; the plug-in
    // records no undo step before it is released.
    virtual const Core::IConstCapture& GetEditCapture() = 0;
    // The first change event of the loaded skin's model.
    virtual Core::IEventProvider& GetSkinModelEvent() = 0;
    // The loaded skin's data object, or null.
    virtual void* GetSkinData() = 0;
    // Stop and restart the skin model's reactions around a change made from
    // outside (a state load); calls nest.
    virtual void SuspendSkinModel() = 0;
    virtual void ResumeSkinModel() = 0;

    ~IPluginGUI() override = default;
};

// The face of an editor that marks its preset as changed after the user's edits: a
// preset its host loads (a program's preset argument) goes through the editor's own
// load, as its presets menu and "Load..." do, so that the load counts as no change.
class IPluginGUIPresetLoader
{
public:
    // Loads the file in `context` (null lets the presets manager choose) and clears
    // the mark; false when it does not load: the state and the mark stay as they were, and
    // `refusal` (when not null) receives why, in the presets manager's words
    // (IPresetsManager::TryLoadPreset: a new text, delete[] by the caller; null when loaded).
    virtual bool LoadPresetFromFile(const char* path, const char* context, char** refusal) = 0;
    virtual ~IPluginGUIPresetLoader() = default;
};

} // namespace Orvel::Audio::Plugin
