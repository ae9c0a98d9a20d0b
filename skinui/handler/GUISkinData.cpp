/*
 * Element handlers fill the lists here through the Add methods while a skin is built, and teardown
 * walks them in a fixed order: native windows go first, then the links to the outside are cut,
 * then the objects are deleted. Gesture begins and ends from registered sources and from the
 * context's own Capture and Release meet in one counter, which notifies when it leaves zero and
 * when it returns there. The loaded state combines the own flag with the parent's, so a change on
 * either side is checked before listeners hear of it.
 */
#include "skinui/handler/GUISkinData.h"

#include "gui/core/light/LightWidget.h"
#include "gui/layout/LayoutCell.h"
#include "gui/layout/TableLayoutCell.h"
#include "gui/win32/messages/WindowInterfaces.h"
#include "skinui/common/PrivateFonts.h"

namespace Orvel::AppEngine
{

CGUISkinData::CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                           ISkinUI* parent, DataModel::Objects::ICustomPropertyInitFactory* loaderFactory,
                           Core::IMessageLog* log)
    : m_model(timerProvider, threadInvoker, loaderFactory, log), m_parent(parent)
{
    // The threadInvoker argument goes to the model alone; without a parent the GUI-thread invoker
    // stays null until SetGUIThreadInvoker is called.
    if (m_parent != nullptr)
    {
        m_parent->GetLoadedChangedEvent().AddListener(&m_parentLoadedListener);
        m_parent->AddChildStopCommand(&m_stopCommand);
        m_guiInvoker = m_parent->GetGUIThreadInvoker();
    }
}

CGUISkinData::~CGUISkinData()
{
    // Leaving first keeps the parent's event and stop from reaching a half-cleared context. Clear
    // can still ask the parent for IsLoaded through SetLoaded, so the parent must outlive this
    // object.
    if (m_parent != nullptr)
    {
        m_parent->GetLoadedChangedEvent().Disconnect(&m_parentLoadedListener);
        m_parent->RemoveChildStopCommand(&m_stopCommand);
    }
    Clear();
}

// Gestures ---------------------------------------------------------------------------------

void CGUISkinData::OnCaptureBegin()
{
    // Overlapping gestures count as one: begin, begin, end, end takes the count 1, 2, 1, 0 and
    // notifies capture at the first step and release at the last.
    if (++m_captureCount == 1)
        m_captureEvent.Notify();
}

void CGUISkinData::OnCaptureEnd()
{
    // An end without a begin is dropped; at -1 the next begin would reach 0 instead of 1 and its
    // capture event would be lost.
    if (m_captureCount <= 0)
        return;
    if (--m_captureCount == 0)
        m_releaseEvent.Notify();
}

void CGUISkinData::AddCaptureSource(const Core::IConstCapture& source)
{
    AddCaptureBeginSource(source);
    AddCaptureEndSource(source);
}

void CGUISkinData::AddCaptureBeginSource(const Core::IConstCapture& source)
{
    // An entry that has just the end half is completed here, so AddCaptureSource leaves one entry
    // with both flags. Registering the same source again makes a further entry, which keeps one
    // AddListener per set flag for removal to undo.
    for (SCaptureSource& entry : m_captureSources)
    {
        if (entry.source == &source && !entry.begin)
        {
            entry.begin = true;
            source.GetCaptureEvent().AddListener(&m_captureBeginListener);
            return;
        }
    }
    m_captureSources.push_back({&source, true, false});
    source.GetCaptureEvent().AddListener(&m_captureBeginListener);
}

void CGUISkinData::AddCaptureEndSource(const Core::IConstCapture& source)
{
    for (SCaptureSource& entry : m_captureSources)
    {
        if (entry.source == &source && !entry.end)
        {
            entry.end = true;
            source.GetReleaseEvent().AddListener(&m_captureEndListener);
            return;
        }
    }
    m_captureSources.push_back({&source, false, true});
    source.GetReleaseEvent().AddListener(&m_captureEndListener);
}

void CGUISkinData::RemoveCaptureSource(const Core::IConstCapture& source)
{
    // Drops all entries of the source but leaves the count alone, so a source in mid-gesture must
    // release first, as CSkinUICollectionItem::Disconnect does; otherwise the skin stays captured.
    for (auto it = m_captureSources.begin(); it != m_captureSources.end();)
    {
        if (it->source != &source)
        {
            ++it;
            continue;
        }
        if (it->begin)
            source.GetCaptureEvent().Disconnect(&m_captureBeginListener);
        if (it->end)
            source.GetReleaseEvent().Disconnect(&m_captureEndListener);
        it = m_captureSources.erase(it);
    }
}

// Loaded state -----------------------------------------------------------------------------

bool CGUISkinData::IsLoaded() const
{
    return m_loaded && (m_parent == nullptr || m_parent->IsLoaded());
}

void CGUISkinData::SetLoaded(bool loaded)
{
    if (loaded == m_loaded)
        return;
    // The combined state is compared, not the flag: under an unloaded parent, setting true changes
    // m_loaded but IsLoaded stays false, and no event fires.
    const bool before = IsLoaded();
    m_loaded = loaded;
    if (IsLoaded() != before)
        m_loadedChangedEvent.Notify();
}

void CGUISkinData::ReportProblems()
{
    // The request climbs the parents until a context has a report set; if none has, nothing
    // happens.
    if (m_problemReport != nullptr)
        m_problemReport->Execute();
    else if (m_parent != nullptr)
        m_parent->ReportProblems();
}

void CGUISkinData::OnParentLoadedChanged()
{
    // With the own flag false, IsLoaded is false whatever the parent does, so there is nothing to
    // announce.
    if (m_loaded)
        m_loadedChangedEvent.Notify();
}

// Registrations ----------------------------------------------------------------------------

void CGUISkinData::AddFontFile(const char* path)
{
    // Just records the path; Clear calls RemovePrivateFontFile once per record.
    if (path != nullptr)
        m_fontFiles.emplace_back(path);
}

void CGUISkinData::AddWindow(GUI::ISystemObjectDestroy* window)
{
    // Takes ownership. Nulls are kept out because Stop calls through the entries unchecked.
    if (window != nullptr)
        m_windows.emplace_back(window);
}

void CGUISkinData::AddNativeWidget(GUI::ISystemObjectDestroy* widget)
{
    if (widget != nullptr)
        m_nativeWidgets.emplace_back(widget);
}

void CGUISkinData::AddLightWidget(GUI::ILightWidget* widget)
{
    // Owned although held as a raw pointer: Clear deletes it, so the caller must not.
    if (widget != nullptr)
        m_lightWidgets.push_back(widget);
}

void CGUISkinData::AddTopLevelCell(Layout::ILayoutCell* cell)
{
    if (cell != nullptr)
        m_topLevelCells.push_back(cell);
}

void CGUISkinData::AddParentTableRow(Layout::ITableLayoutRow* row)
{
    if (row != nullptr)
        m_parentTableRows.push_back(row);
}

void CGUISkinData::AddConnection(Core::ICommand* connection)
{
    if (connection != nullptr)
        m_connections.emplace_back(connection);
}

void CGUISkinData::AddChildStopCommand(Core::ICommand* command)
{
    if (command != nullptr)
        m_childStopCommands.push_back(command);
}

void CGUISkinData::RemoveChildStopCommand(Core::ICommand* command)
{
    for (auto it = m_childStopCommands.begin(); it != m_childStopCommands.end(); ++it)
    {
        if (*it == command)
        {
            m_childStopCommands.erase(it);
            return;
        }
    }
}

void CGUISkinData::SetParentOpenList(ISkinWidgetOpenList* list)
{
    if (list != nullptr)
    {
        // The armed state is copied before linking, so the own list joins in the same state as the
        // list it follows.
        m_openList.SetArmed(list->IsArmed());
        m_parentOpenList = list;
        list->AddList(&m_openList);
    }
    else
    {
        m_parentOpenList = nullptr;
        m_openList.Execute();
    }
}

// Stop, disconnect, clear ------------------------------------------------------------------

void CGUISkinData::Stop()
{
    // The wrapper objects stay listed, so a Stop from the parent followed by Clear calls
    // DestroyNative on them twice.
    for (const auto& window : m_windows)
        window->DestroyNative();
    for (const auto& widget : m_nativeWidgets)
        widget->DestroyNative();
    // A child may leave the list while it stops.
    const std::list<Core::ICommand*> children = m_childStopCommands;
    for (Core::ICommand* child : children)
        child->Execute();
}

void CGUISkinData::Disconnect()
{
    for (const SCaptureSource& entry : m_captureSources)
    {
        if (entry.begin)
            entry.source->GetCaptureEvent().Disconnect(&m_captureBeginListener);
        if (entry.end)
            entry.source->GetReleaseEvent().Disconnect(&m_captureEndListener);
    }
    m_captureSources.clear();

    if (m_parentOpenList != nullptr)
    {
        m_parentOpenList->RemoveList(&m_openList);
        m_parentOpenList = nullptr;
    }
    m_openList.DeleteCommands();

    // Parts bound to model objects let go of them while the objects still exist:
    // a viewer that unbinds stops listening to the description it followed.
    for (const auto& connection : m_connections)
        connection->Execute();
    m_connections.clear();

    m_model.Clear();
    // Loaded-changed listeners run here with the model already cleared but the cells and light
    // widgets still attached.
    SetLoaded(false);

    if (!m_topLevelCells.empty())
    {
        // The skin's cells stop following their widgets and laying out before they
        // are hidden and released: each hide would lay the holder out again, and a
        // cell still listening to a widget must let go before the widget is deleted.
        for (Layout::ILayoutCell* cell : m_topLevelCells)
            cell->SetAutoLayout(false, false);
        for (Layout::ILayoutCell* cell : m_topLevelCells)
            cell->SetDisplay(false);
        // The first cell's parent stands for the holder of them all. The cells stay listed after
        // detaching and Clear runs Disconnect again, hence the null checks.
        Layout::ILayoutCell* holder = m_topLevelCells.front()->GetParent();
        const bool holderShown = holder != nullptr && holder->GetDisplay();
        if (holder != nullptr)
            holder->SetDisplay(false);
        for (Layout::ILayoutCell* cell : m_topLevelCells)
            cell->Detach();
        // A holder that was hidden beforehand stays hidden; one that was shown is laid out after
        // the last cell has left.
        if (holderShown)
        {
            holder->SetDisplay(true);
            holder->UpdateLayout();
        }
    }

    for (GUI::ILightWidget* widget : m_lightWidgets)
    {
        // Both directions of the link are cut, so Clear can delete the widgets in list order even
        // when one contained another.
        if (GUI::ILightWidget* parent = widget->GetParent())
            parent->RemoveChild(widget);
        widget->SetParent(nullptr, 0, nullptr);
    }
}

void CGUISkinData::Clear()
{
    Stop();
    Disconnect();
    m_model.Clear();

    m_windows.clear();
    m_nativeWidgets.clear();
    for (GUI::ILightWidget* widget : m_lightWidgets)
        delete widget;
    m_lightWidgets.clear();
    for (Layout::ILayoutCell* cell : m_topLevelCells)
        delete cell;
    m_topLevelCells.clear();
    // Rows are removed, not deleted, unlike the cells above.
    for (Layout::ITableLayoutRow* row : m_parentTableRows)
        row->Remove();
    m_parentTableRows.clear();

    // Fonts go last, after the windows and widgets that may use them.
    for (const std::string& path : m_fontFiles)
        RemovePrivateFontFile(path.c_str());
    m_fontFiles.clear();
}

} // namespace Orvel::AppEngine
