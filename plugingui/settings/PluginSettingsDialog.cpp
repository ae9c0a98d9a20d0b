/*
 * Builds a modal settings window around pages that outlive the native window. The constructor
 * splits the MIDI settings into pages. The events target calls OnCreated when the window comes,
 * which fills the tabs, lays them out and connects the buttons, and OnDestroyed when it goes,
 * which empties the tabs and drops the layout but keeps the pages. OnOk and OnCancel set the
 * result before they destroy the window, and ShowModal returns it after the modal loop.
 */
#include "plugingui/settings/PluginSettingsDialog.h"

#include "core/threads/AsyncCommand.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/support/ResourcesManager.h"
#include "graphics/surface/Cursor.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Orvel::Audio::Plugin
{

using Layout::CGroupLayoutCell;
using Layout::CLayoutOptions;
using Layout::EHAlign;
using Layout::ELayoutType;
using Layout::EVAlign;

void CPluginSettingsDialog::ComputePageCounts(int inputCount, int outputCount, int& inputPages, int& outputPages)
{
    // Adding 20 before dividing by 32 opens another page only once 12 parameters would spill over:
    // 43 give 63 / 32 = 1 page, 44 give 2. The first max keeps one page for small counts such as
    // 5, and a count of zero gets none.
    auto pagesOf = [](int count) { return std::max(count > 0 ? 1 : 0, (std::max(count, 0) + 20) / 32); };
    inputPages = pagesOf(inputCount);
    outputPages = pagesOf(outputCount);
    if (inputPages + outputPages >= 9)
    {
        // Both directions shrink by the same factor towards 8 pages, each rounded to the nearest:
        // 10 and 2 pages become 7 and 1. Since halves round up on both sides, the sum can be 9, as
        // when 1 and 15 become 1 and 8.
        const double f = 8.0 / double(inputPages + outputPages);
        const int scaledIn = int(std::trunc(f * inputPages + 0.5));
        const int scaledOut = int(std::trunc(f * outputPages + 0.5));
        inputPages = scaledIn;
        outputPages = scaledOut;
        // A direction with parameters must keep a tab, else its settings cannot be
        // reached: it takes one page from the other direction.
        if (inputCount > 0 && inputPages == 0)
        {
            inputPages = 1;
            outputPages = std::max(outputPages - 1, outputCount > 0 ? 1 : 0);
        }
        if (outputCount > 0 && outputPages == 0)
        {
            // With 640 inputs and 10 outputs the pages start as 20 and 1, scale to 8 and 0, and
            // end here as 7 and 1. The inner max keeps the giving direction from losing its own
            // last page.
            outputPages = 1;
            inputPages = std::max(inputPages - 1, inputCount > 0 ? 1 : 0);
        }
    }
}

// The qualified CWindow::GetEventsTarget call fetches the base window's target for m_events to
// chain to; the dialog's own override would return m_events itself. Page counts follow the
// settings vectors, not the parameter lists.
CPluginSettingsDialog::CPluginSettingsDialog(const IConstMIDICCMessage& messageSource,
                                             DataModel::TICaptureValue<const char*>& skinFile,
                                             const CSettingsParameters& inputParameters,
                                             Core::IVector<IMIDICCSetting>& inputSettings,
                                             const CSettingsParameters& outputParameters,
                                             Core::IVector<IMIDICCSetting>& outputSettings,
                                             CSettingsRealValue* refreshRate, CSettingsBoolValue* useGlobalSkin,
                                             CSettingsBoolValue* useGlobalInput, CSettingsBoolValue* useGlobalOutput,
                                             CSettingsBoolValue* sendMIDI)
    : m_events(*this, &CWindow::GetEventsTarget()), m_generalPane(skinFile, useGlobalSkin, refreshRate)
{
    int inputPages = 0;
    int outputPages = 0;
    ComputePageCounts(inputSettings.GetCount(), outputSettings.GetCount(), inputPages, outputPages);
    MakePages(m_inputPages, inputPages, messageSource, inputParameters, inputSettings, useGlobalInput);
    MakePages(m_outputPages, outputPages, messageSource, outputParameters, outputSettings, useGlobalOutput);
    for (auto& page : m_inputPages)
        if (page != nullptr)
            page->SetSendMIDIOnChange(sendMIDI);
    for (auto& page : m_outputPages)
        if (page != nullptr)
            page->SetOutput(true);
    SetCloseOnEscape(true);
}

CPluginSettingsDialog::~CPluginSettingsDialog()
{
    if (m_okCommand != nullptr)
        m_okButton.GetClickedEvent().Disconnect(m_okCommand.get());
    if (m_cancelCommand != nullptr)
        m_cancelButton.GetClickedEvent().Disconnect(m_cancelCommand.get());
    // The window goes first, while the pages and the events target still exist.
    DestroyNative();
    // The layout cells point at the pages and buttons, so the tree goes before them. OnDestroyed
    // may have dropped it already, and a second reset does nothing.
    m_root.reset();
    m_inputPages.clear();
    m_outputPages.clear();
}

void CPluginSettingsDialog::MakePages(std::vector<std::unique_ptr<CMIDICCSettingsPane>>& pages, int pageCount,
                                      const IConstMIDICCMessage& messageSource,
                                      const CSettingsParameters& parameters, Core::IVector<IMIDICCSetting>& settings,
                                      CSettingsBoolValue* useGlobal)
{
    if (pageCount <= 0)
        return;
    // Integer division gives the size of each page but the last: 100 settings on 3 pages start at
    // 0, 33 and 66, and the last page covers 34. The early return above also keeps this from
    // dividing by zero.
    const int perPage = settings.GetCount() / pageCount;
    for (int i = 0; i < pageCount; ++i)
    {
        // The last page takes the remainder.
        const int count = i + 1 == pageCount ? -1 : perPage;
        pages.push_back(std::make_unique<CMIDICCSettingsPane>(messageSource, parameters, settings, useGlobal,
                                                              i * perPage, count));
    }
}

bool CPluginSettingsDialog::CEvents::OnCreate(const GUI::IWindowCreateEvent& event)
{
    // The chained target goes first; if it refuses the creation, no tabs or buttons are built.
    if (!GUI::CWidgetEventsTarget::OnCreate(event))
        return false;
    return m_dialog.OnCreated();
}

void CPluginSettingsDialog::CEvents::OnDestroy(const GUI::IEvent&)
{
    // The dialog's own end: the chained target does not see it.
    m_dialog.OnDestroyed();
}

void CPluginSettingsDialog::AddPage(GUI::CWidgetLayoutCell& tabCell, GUI::Widgets::CScrollablePane& page,
                                    const std::string& title, int left, int top)
{
    auto* cell = new GUI::CWidgetLayoutCell(&page, 0, 0, 0, ELayoutType::Vertical);
    // The cell sizes the page; the tab control places it and shows it.
    cell->SetPositionsWidget(false);
    CLayoutOptions fill;
    fill.SetWidth(1.0);
    fill.SetHeight(1.0);
    tabCell.AddChild(cell, fill, 1);
    m_tabs.AddTab(&page, title.c_str(), false);
    page.SetPosition({left, top});
    m_tabTitles.push_back(title);
}

bool CPluginSettingsDialog::OnCreated()
{
    // The busy cursor while the tabs are built.
    std::unique_ptr<GUI::ICursor> busy(Graphics::CreateSystemCursor(11));
    const WinUi::HCURSOR previous = WinUi::SetCursor(busy != nullptr ? busy->GetHandle() : nullptr);
    // Puts the previous cursor back on every way out, including the early return below. It is
    // declared after busy and so destroyed before it, which means the busy cursor is no longer set
    // when its object goes.
    struct SRestore
    {
        WinUi::HCURSOR cursor;
        ~SRestore() { WinUi::SetCursor(cursor); }
    } restore{previous};

    GUI::IWidget* client = GUI::GetOrMakeWindowContent(*this);
    if (client == nullptr)
        return false;

    // The window can be created again for the same dialog, so the layout and titles of an earlier
    // one are dropped first.
    m_root.reset();
    m_tabTitles.clear();
    m_root = std::make_unique<GUI::CWidgetLayoutCell>(client, 4, 4, 4, ELayoutType::Vertical);
    // Automatic layout stays off while children are added; one explicit update at the end places
    // them all.
    m_root->SetAutoLayout(false, false);
    m_root->SetAutoWidth(false);
    m_root->SetAutoHeight(false);

    // The height follows only half of the system's text-size increase.
    const int width = GUI::ApplyTextScaleFactor(m_outputPages.empty() ? 730 : 750);
    // If the scaled 600 came to 900, the height would be 750.
    const int height = (GUI::ApplyTextScaleFactor(600) + 600) / 2;
    GUI::SetHandleClientSize(GetHandle(), {width, height});

    // Read before the tabs are refilled and applied again at the end, once the tab count is known.
    const int selected = m_tabs.GetSelectedTab();
    m_tabs.Create(*client);
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    m_tabs.GetPageInsets(left, top, right, bottom);
    // Four insets are reduced to one value per axis: the larger of left and right, and half of top
    // plus bottom rounded up, so that twice the value covers both. A top of 25 and a bottom of 4
    // give 15.
    auto* tabCell =
        new GUI::CWidgetLayoutCell(&m_tabs, std::max(left, right), (top + bottom + 1) / 2, 0, ELayoutType::Stack);
    tabCell->SetAutoWidth(false);
    tabCell->SetAutoHeight(false);
    CLayoutOptions fillRest;
    fillRest.SetWidth(1.0);
    fillRest.SetFlex(1.0);
    m_root->AddChild(tabCell, fillRest, 1);

    // The order General, inputs, outputs fixes the tab indices that SelectTab and the remembered
    // tab refer to.
    if (HasGeneralTab())
        AddPage(*tabCell, m_generalPane, "General", left, top);
    // Only pages after the first are numbered: three input pages are titled "Control Input", "In
    // (2/3)" and "In (3/3)".
    const int inputPages = int(m_inputPages.size());
    for (int i = 0; i < inputPages; ++i)
        if (m_inputPages[std::size_t(i)] != nullptr)
            AddPage(*tabCell, *m_inputPages[std::size_t(i)],
                    i == 0 ? std::string("Control Input")
                           : "In (" + std::to_string(i + 1) + "/" + std::to_string(inputPages) + ")",
                    left, top);
    const int outputPages = int(m_outputPages.size());
    for (int i = 0; i < outputPages; ++i)
        if (m_outputPages[std::size_t(i)] != nullptr)
            AddPage(*tabCell, *m_outputPages[std::size_t(i)],
                    i == 0 ? std::string("Control Output")
                           : "Out (" + std::to_string(i + 1) + "/" + std::to_string(outputPages) + ")",
                    left, top);
    m_tabs.SetVisible(true);

    m_okButton.Create(*client);
    m_okButton.SetCaption("Ok");
    m_cancelButton.Create(*client);
    m_cancelButton.SetCaption("Cancel");
    auto* buttons = new CGroupLayoutCell(Core::C2DSize(0, 0), 2, 2, 5, ELayoutType::Horizontal);
    buttons->SetAutoWidth(true);
    buttons->SetAutoHeight(true);
    buttons->AddChild(new GUI::CWidgetLayoutCell(&m_okButton, 0, 0, 0, ELayoutType::Vertical), CLayoutOptions(), 1);
    buttons->AddChild(new GUI::CWidgetLayoutCell(&m_cancelButton, 0, 0, 0, ELayoutType::Vertical), CLayoutOptions(),
                      1);
    CLayoutOptions right_;
    right_.SetHAlign(EHAlign::Right);
    m_root->AddChild(buttons, right_, 1);
    m_okButton.SetVisible(true);
    m_cancelButton.SetVisible(true);

    m_root->UpdateLayout();
    // From now on every resize of the client area lays the dialog out again.
    m_root->SetAutoLayout(true, true);

    // The commands and their connections are made once and kept when the window goes; without the
    // null checks, creating the window again would add a second listener to each button. The
    // destructor disconnects them.
    if (m_okCommand == nullptr)
    {
        m_okCommand = std::make_unique<System::TAsyncCommand<CPluginSettingsDialog>>(
            this, &CPluginSettingsDialog::OnOk, &GetThreadInvoker());
        m_okButton.GetClickedEvent().AddListener(m_okCommand.get());
    }
    if (m_cancelCommand == nullptr)
    {
        m_cancelCommand = std::make_unique<System::TAsyncCommand<CPluginSettingsDialog>>(
            this, &CPluginSettingsDialog::OnCancel, &GetThreadInvoker());
        m_cancelButton.GetClickedEvent().AddListener(m_cancelCommand.get());
    }

    // A remembered index that no longer fits, such as 6 with only 4 tabs, falls back to the first
    // tab, as does a negative one.
    m_tabs.SetCurrentTab(selected > 0 && selected < m_tabs.GetTabCount() ? selected : 0);
    m_tabs.ShowCurrentPage();
    return true;
}

void CPluginSettingsDialog::OnDestroyed()
{
    // No page is owned by the tab widget: the pages live until the dialog goes.
    m_tabs.RemoveAllTabs();
    // The next OnCreated builds a new tree for its own client widget.
    m_root.reset();
}

void CPluginSettingsDialog::OnOk()
{
    // Set before the window is destroyed, so that ShowModal finds the result when its loop ends.
    m_result = true;
    DestroyNative();
}

void CPluginSettingsDialog::OnCancel()
{
    m_result = false;
    DestroyNative();
}

void CPluginSettingsDialog::SelectTab(int index)
{
    if (index < 0)
        return;
    // Without a General tab the real indices are one lower: 1, the first input page, becomes 0. An
    // index of 0 stays and selects the same first tab.
    if (!HasGeneralTab() && index > 0)
        --index;
    m_tabs.SetCurrentTab(index);
}

bool CPluginSettingsDialog::ShowModal()
{
    RunModal(true);
    return m_result;
}

bool CPluginSettingsDialog::Serialize(Serialization::IWriteDataStream& out) const
{
    // The cast is needed because the tab widget is a const member here. The number written is the
    // widget's own index, without the shift that SelectTab applies.
    const int tab = const_cast<GUI::Widgets::CTabWidget&>(m_tabs).GetSelectedTab();
    return out.WriteInt("v", 0) && out.WriteInt("tab", tab);
}

bool CPluginSettingsDialog::DeSerialize(const Serialization::IReadDataStream& in)
{
    int version = 0;
    int tab = 0;
    // If either value cannot be read, the selection stays as it was and the caller gets false.
    if (!in.ReadInt("v", version) || !in.ReadInt("tab", tab))
        return false;
    m_tabs.SetCurrentTab(tab);
    return true;
}

} // namespace Orvel::Audio::Plugin
