#pragma once

// ISkinWidget: the host of a skin being built, as the skin loader and the
// element handlers see it: the skin widget of a native window, or a sub-skin
// inside another skin. The SKIN element configures it (header texts, report
// settings, refresh priority, right-click command); the handlers reach the
// skin UI context through it. GUI thread only.

#include <string>

#include "datamodel/capture/links/Action.h"

namespace Orvel::Core
{
class ICommand;
class IEventProvider;
} // namespace Orvel::Core
namespace Orvel::Graphics
{
class I2DGraphics;
}
namespace Orvel::GUI
{
class ILightWidget;
class IWidget;
} // namespace Orvel::GUI

namespace Orvel::AppEngine
{

class ISkinUI;

class ISkinWidget
{
public:
    // The native widget that shows the skin (a sub-skin: its host's).
    virtual GUI::IWidget* GetWidget() = 0;
    // The light widget into which the skin's widgets are built.
    virtual GUI::ILightWidget& GetRootLightWidget() = 0;
    virtual void SetSkinAuthor(const char* author) = 0;
    virtual void SetSkinComment(const char* comment) = 0;
    virtual void SetSkinName(const char* name) = 0;
    virtual void SetSkinLanguageVersion(const char* version) = 0;
    virtual void SetSkinEngineVersion(const char* version) = 0;
    virtual void SetShowInfo(bool show) = 0;
    virtual void SetShowWarnings(bool show) = 0;
    virtual void SetShowMessages(bool show) = 0;
    virtual void SetLogFilePath(const char* path) = 0;
    virtual ISkinUI& GetSkinUI() = 0;
    virtual const ISkinUI& GetSkinUI() const = 0;
    // 0 the widget's own timers, 1 "normal" and 2 "high": a timer thread.
    virtual void SetRefreshPriority(int priority) = 0;
    virtual bool IsLoaded() const = 0;
    virtual Core::IEventProvider& GetLoadedChangedEvent() = 0;
    // Replaces (and deletes) the drawing of the root light widget; owned.
    virtual void SetGraphics(Graphics::I2DGraphics* graphics) = 0;
    // The skin's opacity, 0 to 1 (other numbers are clamped); named apart
    // from the widget's own float opacity, which a host also has.
    virtual void SetSkinOpacity(double opacity) = 0;
    virtual double GetSkinOpacity() = 0;
    virtual void SetRightClickCommand(Core::ICommand* command, bool owned) = 0;
    virtual void SetRightClickCommand(Core::ICommand& command) = 0;
    // The right-click command, else the fallback one, else null.
    virtual Core::ICommand* GetRightClickCommand() = 0;
    // An action of the skin's model as the right-click command (not owned);
    // null clears it.
    void SetRightClickAction(DataModel::Objects::IConstAction* action)
    {
        SetRightClickCommand(static_cast<Core::ICommand*>(action), false);
    }
    virtual ~ISkinWidget() = default;
};

// What both kinds of skin widget keep of a skin's header: its texts, and how the
// messages of its loads are reported.
class CSkinWidgetHeader : public virtual ISkinWidget
{
public:
    void SetSkinAuthor(const char* text) override { m_author = Text(text); }
    void SetSkinComment(const char* text) override { m_comment = Text(text); }
    void SetSkinName(const char* text) override { m_name = Text(text); }
    void SetSkinLanguageVersion(const char* text) override { m_languageVersion = Text(text); }
    void SetSkinEngineVersion(const char* text) override { m_engineVersion = Text(text); }
    void SetShowInfo(bool show) override { m_showInfo = show; }
    void SetShowWarnings(bool show) override { m_showWarnings = show; }
    void SetShowMessages(bool show) override { m_showMessages = show; }
    void SetLogFilePath(const char* path) override { m_logFilePath = Text(path); }

    const char* GetSkinAuthor() const { return m_author.c_str(); }
    const char* GetSkinComment() const { return m_comment.c_str(); }
    const char* GetSkinName() const { return m_name.c_str(); }
    const char* GetSkinLanguageVersion() const { return m_languageVersion.c_str(); }
    const char* GetSkinEngineVersion() const { return m_engineVersion.c_str(); }

protected:
    static std::string Text(const char* text) { return text != nullptr ? text : ""; }

    std::string m_author, m_name, m_comment, m_languageVersion, m_engineVersion;
    bool m_showInfo = false;
    bool m_showWarnings = true;
    bool m_showMessages = true;
    std::string m_logFilePath;
};

} // namespace Orvel::AppEngine
