/*
 * Runs a sub-skin inside a parent skin: a widget with its own model whose content comes from a
 * file (kind 0) or from inline text (kind 1). A new source is loaded at once, queued as a command,
 * or kept until loading is enabled. Every load first clears the old content, then reads the
 * document in two passes and imports the parent objects it refers to in between. If that fails, a
 * default file may take its place. Queued commands refer back to the widget, so they are discarded
 * before it is destroyed.
 */
#include "skinui/loader/SubSkinLightWidget.h"

#include <algorithm>
#include <cstring>

#include "core/objects/DynamicObject.h"
#include "serialization/MemDataObject.h"
#include "core/files/Paths.h"
#include "graphics/drawers/GraphicsBase.h"
#include "gui/layout/LayoutCell.h"
#include "gui/support/LoadReport.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/SkinUIFactory.h"

namespace Orvel::AppEngine
{

namespace
{

std::string Normalised(const std::string& path)
{
    Core::TDynamicVector<char> text;
    text = path.c_str();
    Core::NormalizePath(text);
    return text.GetString();
}

// The sub-skin has its own of these: the parent's are never imported.
bool IsOwnObject(const char* id)
{
    // The match covers the whole name or a dotted member of it: "alive" and "alive.x" match, while
    // "aliveness" does not, because id[5] is 'n'. Equal prefixes prove that id has at least length
    // characters, so reading id[length] stays within the string.
    for (const char* own : {"alive", "window.loaded"})
    {
        const std::size_t length = std::strlen(own);
        if (std::strncmp(id, own, length) == 0 && (id[length] == '\0' || id[length] == '.'))
            return true;
    }
    return false;
}

} // namespace

// A reload waiting in a queue. It holds a plain reference to the widget, which is why the queues
// are emptied in the destructor and in Disconnect. The shared state lives as long as the command
// does and may be null.
class CGUISubSkinLightWidget::CReloadCommand : public virtual Core::ICommand
{
public:
    CReloadCommand(CGUISubSkinLightWidget& owner, std::shared_ptr<CModelState> state)
        : m_owner(owner), m_state(std::move(state))
    {
    }
    void Execute() override { m_owner.ProcessReload(m_state.get()); }

private:
    CGUISubSkinLightWidget& m_owner;
    const std::shared_ptr<CModelState> m_state;
};

// Construction ---------------------------------------------------------------------------------

CGUISubSkinLightWidget::CGUISubSkinLightWidget(ISkinUI& parent, Graphics::CResourcesManagerProxy* resourceProvider,
                                               const CSkinUIElementsHandler::CHandlerState& snapshot,
                                               Skin::CSkinParserContext* parserContext)
    : m_mouseTarget(&CLightWidget::GetInnerMouseTarget()), m_parent(parent),
      m_resourceProvider(resourceProvider), m_snapshot(snapshot), m_context(parserContext),
      m_invoker(parent.GetSkinModel().GetThreadInvoker()),
      m_skinData(parent.GetSkinModel().GetTimerProvider(), &m_invoker, &parent,
                 parent.GetSkinModel().GetCustomPropertyInitFactory(), &m_log),
      m_guiReloads(std::make_unique<System::CCancellableThreadInvoker>(m_skinData.GetGUIThreadInvoker())),
      m_modelReloads(std::make_unique<System::CCancellableThreadInvoker>(parent.GetSkinModel().GetThreadInvoker()))
{
    ConnectGraphics();
    m_skinData.SetProblemReport(&m_itemProblemsReport);
    m_skinData.SetZoom(parent.GetZoom());
    m_skinData.SetWindowScaleFactor(parent.GetWindowScaleFactor());
    m_parent.GetSkinModel().GetEnabledChangedEvent().AddListener(&m_enableFollower);
    // SetGraphics hands back the previous graphics, which is deleted here. The empty one gives the
    // wrapper something to draw with until content is loaded.
    delete wrapper.SetGraphics(new Graphics::C2DEmptyGraphics(true, true));
}

CGUISubSkinLightWidget::~CGUISubSkinLightWidget()
{
    // Queued reloads go first, since they would call into a widget that is being destroyed. The
    // content follows, and the graphics last.
    DiscardQueuedReloads();
    m_deferred = false;
    m_deferredState.reset();
    m_parent.GetSkinModel().GetEnabledChangedEvent().Disconnect(&m_enableFollower);
    UnloadContent();
    DisconnectGraphics();
    delete wrapper.SetGraphics(nullptr);
}

void CGUISubSkinLightWidget::OnParentEnabledChanged()
{
    m_skinData.GetSkinModel().SetEnabled(m_parent.GetSkinModel().IsEnabled());
}

void CGUISubSkinLightWidget::SetRootPath(const char* path)
{
    m_rootPath = Normalised(path != nullptr ? path : "");
}

// Only records the source: unlike SetSource it neither loads nor notifies. The kind is also the
// index into m_sources, so other values are turned away before it is used.
void CGUISubSkinLightWidget::SetInitialSource(const char* text, int kind)
{
    if (kind != 0 && kind != 1)
        return;
    m_sources[kind] = text != nullptr ? text : "";
    m_kind = kind;
}

void CGUISubSkinLightWidget::SetGraphics(Graphics::I2DGraphics* graphics)
{
    // The size is read before the swap and set again afterwards, so the new graphics takes over
    // the size the widget had.
    const Core::C2DSize size = GetSize();
    delete wrapper.SetGraphics(graphics);
    wrapper.SetSize(size);
}

void CGUISubSkinLightWidget::SetRightClickCommand(Core::ICommand* command, bool owned)
{
    m_mouseTarget.SetRightClickCommand(command, owned);
}

void CGUISubSkinLightWidget::SetRightClickCommand(Core::ICommand& command)
{
    m_mouseTarget.SetRightClickCommand(&command, false);
}

// Sources ----------------------------------------------------------------------------------------

void CGUISubSkinLightWidget::SetSource(const char* text, int kind, const CModelState* state)
{
    if (kind != 0 && kind != 1)
        return;
    const std::string value = text != nullptr ? text : "";
    // File paths are compared in normalised form, so two spellings of one path count as the same
    // source. Inline text must match exactly.
    const bool same = kind == m_kind && (kind == 0 ? Normalised(value) == Normalised(m_sources[0])
                                                   : value == m_sources[1]);
    if (same)
    {
        // With an unchanged source, no state means nothing to do. A state is applied to the loaded
        // model without rebuilding it; if nothing is loaded, the request goes on as a normal load.
        if (state == nullptr)
            return;
        if (m_loaded)
        {
            m_skinData.GetSkinModel().ApplyState(*state);
            return;
        }
    }
    // Must be worked out before m_kind is overwritten, as the notifications at the end depend on
    // it.
    const bool kindChanged = kind != m_kind;
    m_sources[kind] = value;
    m_kind = kind;
    m_loaded = false;

    // A copy of the state travels with the request.
    std::shared_ptr<CModelState> copy;
    if (state != nullptr)
    {
        copy = std::make_shared<CModelState>(state->GetCustomPropertyInitFactory());
        Serialization::CMemDataObject data;
        state->Serialize(data);
        copy->DeSerialize(data);
    }

    // Load destroys the current content, so it runs within this call only when nothing is loaded
    // and the own model is not enabled. Otherwise the reload is queued.
    if (!m_skinData.IsLoaded() && !m_skinData.GetSkinModel().IsEnabled() && m_loadEnabled)
        Load(copy.get());
    else if (m_loadEnabled)
    {
        // PostReload receives its own shared pointer, so the copy is still valid here when the
        // queue refuses the command and the load has to be done directly.
        if (!PostReload(copy))
            Load(copy.get());
    }
    else
    {
        // Only the latest request is kept: a newer one replaces the state of an earlier one.
        m_deferred = true;
        m_deferredState = std::move(copy);
    }

    // A switch from file to text raises both events; a new path while the kind stays 0 raises only
    // the first.
    if (kindChanged || kind == 0)
        m_sourceChanged.Notify();
    if (kindChanged || kind == 1)
        m_inlineTextChanged.Notify();
}

bool CGUISubSkinLightWidget::PostReload(std::shared_ptr<CModelState> state)
{
    System::CCancellableThreadInvoker& poster =
        m_skinData.IsLoaded() && m_skinData.GetGUIThreadInvoker() != nullptr ? *m_guiReloads : *m_modelReloads;
    // Counted before posting, because ProcessReload counts down and the command might run before
    // Post returns. A refused command is taken back below.
    ++m_queuedReloads;
    if (poster.Post(new CReloadCommand(*this, std::move(state)), true))
        return true;
    --m_queuedReloads;
    return false;
}

void CGUISubSkinLightWidget::ProcessReload(const CModelState* state)
{
    // The count drops even after Disconnect, when the command no longer loads anything.
    --m_queuedReloads;
    if (m_alive)
        Load(state);
}

void CGUISubSkinLightWidget::DiscardQueuedReloads()
{
    // A reload may sit in either queue, depending on what was loaded when it was posted. Discarded
    // commands do not reach ProcessReload, so the count is set to zero here.
    m_guiReloads->DiscardAll();
    m_modelReloads->DiscardAll();
    m_queuedReloads = 0;
}

// Disabling does not unload anything, it only makes later requests wait. Enabling carries out the
// waiting request, if there is one.
void CGUISubSkinLightWidget::SetLoadEnabled(bool enabled)
{
    if (enabled == m_loadEnabled)
        return;
    m_loadEnabled = enabled;
    if (!enabled || !m_deferred)
        return;
    // The flag and the state are taken out of the members before loading, so the request is not
    // carried out twice.
    m_deferred = false;
    std::shared_ptr<CModelState> state = std::move(m_deferredState);
    if (!m_skinData.IsLoaded() && !m_skinData.GetSkinModel().IsEnabled())
        Load(state.get());
    else
        PostReload(std::move(state));
}

// True can also mean that the request was merely noted: while loading is disabled it waits for
// SetLoadEnabled.
bool CGUISubSkinLightWidget::RequestLoad()
{
    if (m_loaded)
        return true;
    if (!m_loadEnabled)
    {
        m_deferred = true;
        return true;
    }
    if (!m_deferred)
        return Load(nullptr);
    m_deferred = false;
    const std::shared_ptr<CModelState> state = std::move(m_deferredState);
    Load(state.get());
    return true;
}

// Loading ----------------------------------------------------------------------------------------

bool CGUISubSkinLightWidget::SaveModelState(CModelState& state)
{
    return m_skinData.GetSkinModel().CaptureState(state, nullptr);
}

bool CGUISubSkinLightWidget::Load(const CModelState* state)
{
    // A reload keeps the values of the sub-skin's persistent objects.
    CModelState saved(m_skinData.GetSkinModel().GetCustomPropertyInitFactory());
    // A state passed by the caller wins over the current values. Without one, the values are
    // captured here, because UnloadContent clears the model they live in.
    const bool keep = state == nullptr && m_skinData.IsOwnLoaded();
    if (keep)
        SaveModelState(saved);
    const CModelState* applied = keep ? &saved : state;

    // The container stays hidden while its content changes, so nothing flickers.
    Layout::ILayoutCell* container = GetContainer();
    const bool shown = container != nullptr && container->GetDisplay();
    if (container != nullptr)
        container->SetDisplay(false);
    UnloadContent();
    // The display setting has to be back before the build, since LoadSource reads it from the
    // container and passes it to the handler as the root's shown state.
    if (container != nullptr)
        container->SetDisplay(shown);

    // An empty source counts as a successful load with no content.
    bool result = true;
    const std::string& source = m_sources[m_kind];
    if (!source.empty())
    {
        const char* name = m_kind == 1 ? "innerOVML" : nullptr;
        m_parent.AddCaptureSource(m_skinData);
        bool report = true;
        // Keeps ReportItemProblems quiet during the load, so that messages of items end up in the
        // report made below.
        m_loading = true;
        m_restoringState = applied != nullptr;
        result = LoadSource(source, m_kind, applied, report);
        const std::string fileName = m_kind == 0 ? Normalised(m_sources[0]) : std::string();
        // LoadSource clears the report flag when the file does not exist; the default source then
        // gets its chance before anything is reported. A successful load is still reported if it
        // logged messages at level 0.
        if (report && (!result || m_log.GetLevelCount(0) > 0))
            Report(name != nullptr ? name : fileName.c_str());
        m_log.Clear();

        // A failed file falls back whenever a default is set, inline text only if
        // m_fallbackToDefault allows it. The default is always read as a file, and m_sources and
        // m_kind keep the requested source.
        if (!result && (m_kind == 0 || m_fallbackToDefault) && !m_defaultSource.empty())
        {
            UnloadContent();
            // UnloadContent has just removed the capture source, so it is added again for the
            // second attempt.
            m_parent.AddCaptureSource(m_skinData);
            const bool firstReported = report;
            bool ignored = true;
            const std::string fallback = Normalised(m_defaultSource);
            result = LoadSource(fallback, 0, applied, ignored);
            // One report per load: if the first file was missing, problems of the default are
            // reported under its own path; if the first failure was already reported, the
            // default's messages are dropped.
            if (!firstReported && (!result || m_log.GetLevelCount(0) > 0))
                Report(fallback.c_str());
            m_log.Clear();
        }
        m_restoringState = false;
        m_loading = false;
        // A failed build can leave part of the content behind, so it is cleared.
        if (!result)
            UnloadContent();
    }
    if (container != nullptr)
    {
        container->SetDisplay(shown);
        container->UpdateLayout();
    }
    // Set last, because each UnloadContent above resets it to false.
    m_loaded = result;
    return result;
}

void CGUISubSkinLightWidget::Report(const char* name)
{
    // The message box and the log file are independent: either, both or neither may be used.
    if (m_showMessages)
        GUI::ShowLoadReport(m_log, nullptr, m_showWarnings, m_showInfo, name);
    if (!m_logFilePath.empty())
        GUI::WriteLoadReport(m_log, m_logFilePath.c_str(), m_showWarnings, m_showInfo, name);
}

void CGUISubSkinLightWidget::ReportItemProblems()
{
    // A load lists its items' messages in its own report.
    if (m_loading || m_log.GetCount() == 0)
        return;
    Report(m_kind == 1 ? "innerOVML" : Normalised(m_sources[m_kind]).c_str());
    m_log.Clear();
}

void CGUISubSkinLightWidget::PrepareParser(Skin::CSkinParser& parser)
{
    parser.SetContext(*m_context);
    if (!m_rootPath.empty())
    {
        // The root is applied after the context, as a relative root is made absolute against the
        // directory the parser holds at that moment.
        Core::TDynamicVector<char> root;
        root = m_rootPath.c_str();
        Core::MakePathAbsolute(root, parser.GetCurrentDirectory());
        parser.SetCurrentDirectory(root.GetString());
    }
}

// Gives an absolute, normalised path, so that CheckNesting can find a file in the chain by plain
// string comparison.
std::string CGUISubSkinLightWidget::ResolveFile(const Skin::CSkinParser& parser, const std::string& path) const
{
    Core::TDynamicVector<char> text;
    text = path.c_str();
    Core::MakePathAbsolute(text, parser.GetCurrentDirectory());
    Core::NormalizePath(text);
    return text.GetString();
}

bool CGUISubSkinLightWidget::CheckNesting(const std::string& resolvedFile, int kind, Core::IMessageLog& log) const
{
    std::string line;
    // A depth equal to kMaxNesting is still accepted; one more is refused. For inline text this is
    // the only limit, as it has no path to look up in the chain.
    if (m_context->skinDepth > kMaxNesting)
    {
        line = "Sub-skins nest more than " + std::to_string(kMaxNesting) + " levels deep: '" +
               (kind == 0 ? resolvedFile : std::string("innerOVML")) + "' is not loaded.";
    }
    else if (kind == 0 && std::find(m_context->skinChain.begin(), m_context->skinChain.end(), resolvedFile) !=
                              m_context->skinChain.end())
    {
        line = "The sub-skin '" + resolvedFile + "' is one of the skins that contain it: it is not loaded.";
    }
    if (line.empty())
        return true;
    // Logged at level 0, the level Load counts when it decides whether to report.
    log.LogMessage(0, line.c_str(), 0);
    return false;
}

// Needs the identifiers collected by pass 1 and must finish before pass 2 builds elements that use
// them, so LoadSource calls it between the two.
bool CGUISubSkinLightWidget::ImportParentObjects()
{
    ISkinModel& own = m_skinData.GetSkinModel();
    ISkinModel& parent = m_parent.GetSkinModel();
    const ISkinModelExposure* referenced = own.GetRequiredObjects();
    const std::unique_ptr<Core::IIterator<Runtime::IDynamicObject>> items(parent.GetObjects()->CreateIterator());
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(
        parent.GetObjects()->CreateNamesIterator());
    if (items == nullptr || names == nullptr)
        return true;
    bool result = true;
    items->First();
    names->First();
    // The two iterators advance together, because the name at one position belongs to the object
    // at the same position.
    for (; !items->IsEnd() && !names->IsEnd(); items->Next(), names->Next())
    {
        const char* id = names->GetCurrent();
        if (IsOwnObject(id) || !referenced->IsExposed(id))
            continue;
        // AddObject stands before "&& result" so that it is still called after an earlier failure:
        // the remaining objects are added, and the failure is returned at the end.
        result = own.GetObjects()->AddObject(id, &items->GetCurrent(), 0) && result;
    }
    return result;
}

bool CGUISubSkinLightWidget::LoadSource(const std::string& text, int kind, const CModelState* state, bool& report)
{
    // UnloadContent disabled the invoker, so it is enabled again before the new content can post
    // to it.
    m_invoker.SetEnabled(true);
    report = true;
    Skin::CSkinParser parser(&m_log);
    PrepareParser(parser);
    CSkinUIFactory loader(&m_log, parser, *this, m_resourceProvider, nullptr);
    CSkinUIElementsHandler& handler = loader.GetHandler();
    for (const auto& [name, custom] : m_customParsers)
        handler.AddCustomWidgetParser(name.c_str(), custom, false);
    handler.SetRootState(m_snapshot);
    handler.SetRootShown(GetContainer() != nullptr && GetContainer()->GetDisplay());
    const std::string file = kind == 0 ? ResolveFile(parser, text) : std::string();
    const std::string directory = parser.GetCurrentDirectory();

    if (!CheckNesting(file, kind, m_log))
        return false;
    const bool preParsed = kind == 0 ? loader.PreParseFile(file.c_str()) : loader.PreParseText(text.c_str());
    if (!preParsed)
    {
        // A missing file is left to the caller's fallback, while a file that exists but cannot be
        // parsed is worth a report.
        if (kind == 0)
            report = parser.FileExists(file.c_str());
        return false;
    }
    if (!ImportParentObjects())
        return false;

    // Pass 1 works on the same parser, so the context and the starting directory are set again:
    // relative paths in pass 2 then resolve from the same place.
    PrepareParser(parser);
    parser.SetCurrentDirectory(directory.c_str());
    const bool result =
        kind == 0 ? loader.LoadFromFile(file.c_str(), state) : loader.LoadFromText(text.c_str(), state);
    parser.ResetHandlers();
    loader.Reset();
    if (result)
    {
        // The new model runs exactly when the parent's does.
        m_skinData.GetSkinModel().SetEnabled(m_parent.GetSkinModel().IsEnabled());
        m_skinData.SetLoaded(true);
    }
    return result;
}

// Pass 1 alone, with messages going to the caller's log instead of m_log. The old content is
// unloaded first; no parent objects are imported and no default is tried. An empty source
// succeeds.
bool CGUISubSkinLightWidget::PreParse(const char* text, int kind, Core::IMessageLog& log)
{
    UnloadContent();
    if (kind != 0 && kind != 1)
        return false;
    m_sources[kind] = text != nullptr ? text : "";
    m_kind = kind;
    if (m_sources[kind].empty())
        return true;
    Skin::CSkinParser parser(&log);
    PrepareParser(parser);
    CSkinUIFactory loader(&log, parser, *this, m_resourceProvider, nullptr);
    for (const auto& [name, custom] : m_customParsers)
        loader.GetHandler().AddCustomWidgetParser(name.c_str(), custom, false);
    loader.GetHandler().SetRootState(m_snapshot);
    const std::string file = kind == 0 ? ResolveFile(parser, m_sources[0]) : std::string();
    if (!CheckNesting(file, kind, log))
        return false;
    const bool result = kind == 0 ? loader.PreParseFile(file.c_str()) : loader.PreParseText(m_sources[1].c_str());
    parser.ResetHandlers();
    loader.Reset();
    return result;
}

// Unloading ----------------------------------------------------------------------------------------

void CGUISubSkinLightWidget::UnloadContent()
{
    // The invoker is disabled before it is emptied, so nothing new can slip in between. Queued
    // reloads are left alone, since Load itself calls this.
    m_invoker.SetEnabled(false);
    m_invoker.DiscardAll();
    m_parent.RemoveCaptureSource(m_skinData);
    m_skinData.Clear();
    SetGraphics(new Graphics::C2DEmptyGraphics(true, true));
    m_loaded = false;
}

void CGUISubSkinLightWidget::Unload()
{
    // Without this, a reload still in a queue would bring the content back.
    DiscardQueuedReloads();
    UnloadContent();
}

void CGUISubSkinLightWidget::Disconnect()
{
    // From here on ProcessReload loads nothing, even if a command still gets through.
    m_alive = false;
    DiscardQueuedReloads();
    m_invoker.SetEnabled(false);
    m_invoker.DiscardAll();
    m_parent.RemoveCaptureSource(m_skinData);
    m_skinData.Clear();
}

} // namespace Orvel::AppEngine
