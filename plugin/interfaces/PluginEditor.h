#pragma once

// IPluginEditor: a plug-in's own editor as its hosts see it (open inside a
// native window of theirs, close, follow their scale, idle ticks, follow its
// size). CPluginEditor is the editor of a plug-in made from a built-in core:
// it forwards to the plug-in's IPluginGUI, which the plug-in model owns.
//
// The size faces are declared here without the graphics layer's size
// interface, which sits above the plug-in layer.

#include "core/base/Geometry.h"
#include "plugin/interfaces/PluginGUI.h"

namespace Orvel::Audio::Plugin
{

class IPluginEditor
{
public:
    // False when the editor could not open in `parent` (null included).
    virtual bool Open(WinGdi::HWND__* parent) = 0;
    virtual void Close() = 0;
    // The host's scale (1.0 = 100 %).
    virtual bool SetScaleFactor(double factor) = 0;
    virtual void Idle() = 0;
    virtual Core::C2DSize GetSize() const = 0;
    // Fires when the editor wants another size (read GetSize then).
    virtual Core::IEventProvider& GetSizeChangedEvent() const = 0;
    virtual ~IPluginEditor() = default;
};

class CPluginEditor final : public virtual IPluginEditor
{
public:
    // The GUI is not owned and must outlive the editor.
    explicit CPluginEditor(IPluginGUI& gui) : m_gui(gui) {}

    // Opens the GUI in the parent, then shows it.
    bool Open(WinGdi::HWND__* parent) override
    {
        const bool opened = m_gui.Open(parent, nullptr);
        m_gui.SetVisible(true);
        return opened;
    }
    void Close() override { m_gui.Close(); }
    bool SetScaleFactor(double factor) override { return m_gui.SetHostZoom(factor); }
    void Idle() override {}
    Core::C2DSize GetSize() const override { return m_gui.GetWindowSize(); }
    Core::IEventProvider& GetSizeChangedEvent() const override { return m_gui.GetSizeChangedEvent(); }

private:
    IPluginGUI& m_gui;
};

} // namespace Orvel::Audio::Plugin
