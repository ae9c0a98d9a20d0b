#pragma once

// CSkinUIFactory: the skin loader. It reads one OVML document (a file or a
// text) twice with the same parser: pass 1 collects every identifier the
// skin refers to (so that pass 2 publishes only what is used, also for
// elements declared further down), pass 2 builds the model and the widgets.
// Connections queued while building are made when SKIN ends. The host
// (skin widget, sub-skin) resets the parser's handlers and the loader after
// every load. GUI thread only.

#include "skinui/handler/SkinUIElementsHandler.h"

namespace Orvel::AppEngine
{

class CModelState;
class ISkinWidget;

class CSkinUIFactory
{
public:
    static constexpr const char* kFatalError = "Fatal error: skin loading failed";

    // Nothing is owned; all outlive the loader. Registers the build handlers
    // and adds the define "_blend_mode_requires_buffering_" = "false".
    CSkinUIFactory(Core::IMessageLog* log, Skin::CSkinParser& parser, ISkinWidget& host,
                   Graphics::CResourcesManagerProxy* resourceProvider, ISkinUI* parentSkinUI);
    CSkinUIFactory(const CSkinUIFactory&) = delete;
    CSkinUIFactory& operator=(const CSkinUIFactory&) = delete;
    ~CSkinUIFactory();

    // Both passes (pass 1 only when no pre-parse is pending); the state (may
    // be null) is applied to the new model. False, with "Fatal error: skin
    // loading failed" at level 0, when either pass failed.
    bool LoadFromFile(const char* path, const CModelState* initialState);
    bool LoadFromText(const char* text, const CModelState* initialState);
    // Pass 1 alone; the next load skips its own.
    bool PreParseFile(const char* path);
    bool PreParseText(const char* text);
    bool IsPreParsed() const { return m_preParsed; }
    // A default root state, empty stacks and no pending pre-parse.
    void Reset();

    CSkinUIElementsHandler& GetHandler() { return m_handler; }

private:
    // "window.opacity" and "window.loaded" of a top-level skin, when referenced.
    bool PublishWindowObjects(const Core::IConstNamedAttributes& attributes);
    // The background drawer, the size and the root widget's place: in the
    // host's native widget, or in the enclosing skin's light container.
    bool AttachRoot(const Core::IConstNamedAttributes& attributes);
    // Header texts, report settings and refresh priority of the host.
    void ApplyHeader(const Core::IConstNamedAttributes& attributes);
    // "right_click_action"; answers the root's mouse-sensitive default.
    bool ApplyRightClick(const Core::IConstNamedAttributes& attributes);
    bool Load(const char* source, bool isFile, const CModelState* initialState);
    // Tells the handler which document is read (sub-skins must not embed it again).
    void NoteDocument(const char* source, bool isFile);
    bool PreParse(const char* source, bool isFile);
    bool PreParseSkin(const Core::IConstNamedAttributes& attributes);
    bool BeginSkin(const Core::IConstNamedAttributes& attributes);
    bool EndSkin();
    void Log(int level, const char* text) const;

    Core::IMessageLog* const m_log;
    Skin::CSkinParser& m_parser;
    bool m_preParsed = false;
    ISkinWidget& m_host;
    bool m_innerCell = false;
    bool m_innerWidget = false;
    CSkinUIElementsHandler m_handler;
};

} // namespace Orvel::AppEngine
