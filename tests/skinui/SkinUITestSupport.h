#pragma once

// A plain host for the skin loader (header fields kept, the skin UI context
// of its own) and a custom element that records what each pass hands it.

#include <cairo.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/win32/windows/Window.h"
#include "skinui/handler/CustomWidgetParser.h"
#include "skinui/handler/GUISkinData.h"
#include "skinui/common/SkinWidget.h"

namespace Orvel::AppEngine::Testing
{

// A PNG of one colour at the given opacity.
inline void WritePng(const std::filesystem::path& path, int width, int height, double alpha)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// A plain closable top-level window to hold a skin widget.
class CTopWindow : public GUI::CWindow
{
public:
    bool CreateStep(WinUi::HWND owner) override
    {
        return CreateNative(owner, GUI::kWindowClosable | GUI::kWindowOverlapped);
    }
};

class CTestSkinHost : public virtual ISkinWidget
{
public:
    // The timers (not owned) end the wheel gestures of the skin's controls.
    explicit CTestSkinHost(Core::IMessageLog* log, System::ITimerProvider* timers = nullptr)
        : data(timers, nullptr, nullptr, nullptr, log)
    {
    }

    GUI::IWidget* GetWidget() override { return nullptr; }
    GUI::ILightWidget& GetRootLightWidget() override { return root; }
    // An absent header text is recorded as "(none)".
    void SetSkinAuthor(const char* text) override { header["author"] = Text(text); }
    void SetSkinComment(const char* text) override { header["comment"] = Text(text); }
    void SetSkinName(const char* text) override { header["name"] = Text(text); }
    void SetSkinLanguageVersion(const char* text) override { header["language_version"] = Text(text); }
    void SetSkinEngineVersion(const char* text) override { header["engine_version"] = Text(text); }
    void SetShowInfo(bool) override {}
    void SetShowWarnings(bool) override {}
    void SetShowMessages(bool) override {}
    void SetLogFilePath(const char* path) override { header["log_file_path"] = path; }
    ISkinUI& GetSkinUI() override { return data; }
    const ISkinUI& GetSkinUI() const override { return data; }
    void SetRefreshPriority(int priority) override { data.SetRefreshPriority(priority); }
    bool IsLoaded() const override { return data.IsLoaded(); }
    Core::IEventProvider& GetLoadedChangedEvent() override { return data.GetLoadedChangedEvent(); }
    // Kept as a skin widget keeps it: the previous one goes.
    void SetGraphics(Graphics::I2DGraphics* drawer) override { graphics.reset(drawer); }
    void SetSkinOpacity(double) override {}
    double GetSkinOpacity() override { return 1.0; }
    // Kept as a skin widget keeps it: an owned command is deleted when replaced.
    void SetRightClickCommand(Core::ICommand* command, bool owned) override
    {
        ownedRightClick.reset(owned ? command : nullptr);
        rightClick = command;
    }
    void SetRightClickCommand(Core::ICommand& command) override { SetRightClickCommand(&command, false); }
    Core::ICommand* GetRightClickCommand() override { return rightClick; }
    static std::string Text(const char* text) { return text != nullptr ? text : "(none)"; }

    std::unique_ptr<Graphics::I2DGraphics> graphics;
    Core::ICommand* rightClick = nullptr;
    std::unique_ptr<Core::ICommand> ownedRightClick;
    GUI::LightWidgets::CBitmapLightWidget root;
    CGUISkinData data;
    std::map<std::string, std::string> header;
};

// Records the attributes of each call; `onBuild` (may be empty) acts in pass 2.
class CRecordingWidgetParser : public virtual ICustomWidgetParser
{
public:
    using Action = std::function<bool(CSkinUIElementsHandler&, const Core::IConstNamedAttributes&)>;

    bool PreParseBegin(CSkinUIElementsHandler& handler,
                       const Core::IConstNamedAttributes& attributes) override
    {
        preParsed.push_back(Copy(attributes));
        if (const char* id = attributes.GetValue("ref"))
            handler.GetModelFactory().AddIdentifiers(id);
        return true;
    }
    bool BuildBegin(CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes) override
    {
        built.push_back(Copy(attributes));
        return onBuild ? onBuild(handler, attributes) : true;
    }

    static std::map<std::string, std::string> Copy(const Core::IConstNamedAttributes& attributes)
    {
        std::map<std::string, std::string> copy;
        for (const char* name : {"ref", "scale", "tag"})
        {
            if (const char* value = attributes.GetValue(name))
                copy[name] = value;
        }
        return copy;
    }

    std::vector<std::map<std::string, std::string>> preParsed;
    std::vector<std::map<std::string, std::string>> built;
    Action onBuild;
};

inline int CountLines(const CoreUtilities::CMemMessageLog& log, const char* text)
{
    int count = 0;
    for (int i = 0; i < log.GetCount(); ++i)
        count += std::string(log.GetText(i)) == text ? 1 : 0;
    return count;
}

} // namespace Orvel::AppEngine::Testing
