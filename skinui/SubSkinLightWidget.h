#pragma once

// CGUISubSkinLightWidget: a window-less widget that shows a second skin inside
// a skin (OVML_WIDGET). The sub-skin has its own skin model, message log,
// parser and loader, runs on its parent's threads, sees the parent's objects
// that it refers to, and builds its widgets at the place where its element
// stood. Its source is a skin file or an inline OVML text; changing either
// reloads it and keeps the state of its persistent objects.
//
// Every reload request is posted through a cancellable invoker of the
// sub-skin, which alone deletes it: destruction, Unload and Disconnect only
// cancel what is still queued at the parent's invokers, so a queue that
// outlives the sub-skin runs nothing and frees what it holds.
//
// A sub-skin whose file is one of the skins that contain it, or which would
// lie more than kMaxNesting skins deep, is refused with one level-0 line.
//
// GUI thread only, but for the posts that other threads make through the
// parent model's invoker.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CancellableThreadInvoker.h"
#include "core/EventProvider.h"
#include "core/MessageLog.h"
#include "datamodel/capture/base/Connect.h"
#include "gui/core/LightWidget.h"
#include "skin/SkinParser.h"
#include "skinui/GUISkinData.h"
#include "skinui/GUISkinWidget.h"
#include "skinui/SkinUIElementsHandler.h"
#include "skinui/SkinWidget.h"

namespace Orvel::Graphics
{
class CResourcesManagerProxy;
}

namespace Orvel::AppEngine
{

class CModelState;
class ICustomWidgetParser;

class CGUISubSkinLightWidget : private SGraphicsWrapperHolder,
                               public GUI::CLightWidget,
                               public CSkinWidgetHeader,
                               public virtual Core::IDisconnect
{
public:
    // Skins a sub-skin may lie below the skin of its own; one level more is refused.
    static constexpr int kMaxNesting = 16;
    using CustomParsers = std::vector<std::pair<std::string, ICustomWidgetParser*>>;

    // The parent and the resource provider are not owned and outlive the
    // widget; the parser context (not null) is taken over.
    CGUISubSkinLightWidget(ISkinUI& parent, Graphics::CResourcesManagerProxy* resourceProvider,
                           const CSkinUIElementsHandler::CHandlerState& snapshot,
                           Skin::CSkinParserContext* parserContext);
    CGUISubSkinLightWidget(const CGUISubSkinLightWidget&) = delete;
    CGUISubSkinLightWidget& operator=(const CGUISubSkinLightWidget&) = delete;
    // Cancels the queued reloads, leaves the parent model's event, unloads.
    ~CGUISubSkinLightWidget() override;

    // Settings made by the element before the first load ---------------------------------

    void SetFallbackToDefault(bool fallback) { m_fallbackToDefault = fallback; }
    // Not owned; registered into every loader the sub-skin makes.
    void SetCustomElementHandlers(const CustomParsers& parsers) { m_customParsers = parsers; }
    // Normalised; relative paths of the sub-skin are resolved against it.
    void SetRootPath(const char* path);
    // The "src" of the element: the file loaded when another fails.
    void SetDefaultSource(const char* path) { m_defaultSource = path != nullptr ? path : ""; }
    const char* GetDefaultSource() const { return m_defaultSource.c_str(); }
    // The first source, without loading: kind 0 a file path, 1 an OVML text.
    void SetInitialSource(const char* text, int kind);

    // Sources and loading -------------------------------------------------------------------

    // A new source (kind 0 file, 1 text) with a state to apply after the load
    // (may be null). An equivalent path or the same text does not reload; with
    // a state after a successful load only the state is applied.
    void SetSource(const char* text, int kind, const CModelState* state);
    const char* GetSource() const { return m_sources[m_kind].c_str(); }
    int GetSourceKind() const { return m_kind; }
    // What <id>.src and <id>.innerOVML read (null when the other kind is shown)
    // and write.
    const char* GetFileSource() const { return m_kind == 0 ? m_sources[0].c_str() : nullptr; }
    const char* GetInlineSource() const { return m_kind == 1 ? m_sources[1].c_str() : nullptr; }
    void SetFileSource(const char* path) { SetSource(path, 0, nullptr); }
    void SetInlineSource(const char* text) { SetSource(text, 1, nullptr); }
    void SetLoadEnabled(bool enabled);
    bool IsLoadEnabled() const { return m_loadEnabled; }
    // The post-open command of the element: true at once when loaded.
    bool RequestLoad();
    bool Load(const CModelState* state);
    // Cancels the queued reloads, then unloads the content.
    void Unload();
    // Pass 1 alone, into the given log (the pre-load of the enclosing skin's
    // pass 1); an empty text succeeds.
    bool PreParse(const char* text, int kind, Core::IMessageLog& log);
    bool SaveModelState(CModelState& state);
    // The parent model disconnects: queued reloads run no load any more.
    void Disconnect() override;
    bool IsAlive() const { return m_alive; }
    // Whether a load under way writes a given state into the new model.
    bool IsRestoringState() const { return m_restoringState; }

    Core::IEventProvider& GetSourceChangedEvent() { return m_sourceChanged; }
    Core::IEventProvider& GetInlineTextChangedEvent() { return m_inlineTextChanged; }
    CGUISkinData& GetSkinData() { return m_skinData; }
    CoreUtilities::CMemMessageLog& GetMessageLog() { return m_log; }
    // Reload requests handed to the parent's invokers and not yet run.
    int GetQueuedReloadCount() const { return m_queuedReloads; }

    // ISkinWidget: no native widget, no window opacity, no refresh priority.
    GUI::IWidget* GetWidget() override { return nullptr; }
    GUI::ILightWidget& GetRootLightWidget() override { return *this; }
    ISkinUI& GetSkinUI() override { return m_skinData; }
    const ISkinUI& GetSkinUI() const override { return m_skinData; }
    void SetRefreshPriority(int) override {}
    bool IsLoaded() const override { return m_skinData.IsLoaded(); }
    Core::IEventProvider& GetLoadedChangedEvent() override { return m_skinData.GetLoadedChangedEvent(); }
    void SetGraphics(Graphics::I2DGraphics* graphics) override;
    void SetSkinOpacity(double) override {}
    double GetSkinOpacity() override { return 1.0; }
    void SetRightClickCommand(Core::ICommand* command, bool owned) override;
    void SetRightClickCommand(Core::ICommand& command) override;
    Core::ICommand* GetRightClickCommand() override { return m_mouseTarget.GetRightClickCommand(); }


    // CLightWidget
    Graphics::I2DGraphics* GetWidgetGraphics() override { return &wrapper; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_mouseTarget; }

private:
    class CReloadCommand;

    // The request's command, on the thread it was posted to.
    void ProcessReload(const CModelState* state);
    // Posts a reload through the poster of the chosen thread; false when
    // nothing could take it.
    bool PostReload(std::shared_ptr<CModelState> state);
    void DiscardQueuedReloads();
    // Unload without touching the queued reloads (a reload unloads first).
    void UnloadContent();
    bool LoadSource(const std::string& text, int kind, const CModelState* state, bool& report);
    // The parser and the loader's settings shared by loads and pre-parses.
    void PrepareParser(Skin::CSkinParser& parser);
    // A file source made absolute against the parser's directory and normalised.
    std::string ResolveFile(const Skin::CSkinParser& parser, const std::string& path) const;
    // False, with one level-0 line, when the sub-skin lies too deep or its
    // file is one of the skins that contain it.
    bool CheckNesting(const std::string& resolvedFile, int kind, Core::IMessageLog& log) const;
    bool ImportParentObjects();
    void Report(const char* name);
    // The report of what collection items logged while the sub-skin runs.
    void ReportItemProblems();
    void OnParentEnabledChanged();
    Layout::ILayoutCell* GetContainer() const { return m_snapshot.layoutCell; }

    std::string m_defaultSource;
    std::string m_sources[2];
    int m_kind = 0;
    bool m_loadEnabled = true;
    bool m_fallbackToDefault = false;
    CSkinWidgetMouseTarget m_mouseTarget;
    ISkinUI& m_parent;
    Graphics::CResourcesManagerProxy* const m_resourceProvider;
    const CSkinUIElementsHandler::CHandlerState m_snapshot;
    const std::unique_ptr<Skin::CSkinParserContext> m_context;
    CoreUtilities::CMemMessageLog m_log;
    bool m_loading = false;
    Core::TCommand<CGUISubSkinLightWidget> m_itemProblemsReport{this, &CGUISubSkinLightWidget::ReportItemProblems};
    System::CCancellableThreadInvoker m_invoker;
    CGUISkinData m_skinData;
    Core::TCommand<CGUISubSkinLightWidget> m_enableFollower{this, &CGUISubSkinLightWidget::OnParentEnabledChanged};
    Core::CEventProvider m_sourceChanged;
    Core::CEventProvider m_inlineTextChanged;
    bool m_loaded = false;
    bool m_alive = true;
    bool m_restoringState = false;
    std::string m_rootPath;
    // The reload posters: over the skin UI's GUI-thread invoker and over the
    // parent model's invoker.
    std::unique_ptr<System::CCancellableThreadInvoker> m_guiReloads;
    std::unique_ptr<System::CCancellableThreadInvoker> m_modelReloads;
    int m_queuedReloads = 0;
    // A reload asked for while loading is disabled (its state may be null).
    bool m_deferred = false;
    std::shared_ptr<CModelState> m_deferredState;
    CustomParsers m_customParsers;
};

} // namespace Orvel::AppEngine
