/*
 * Shows the skin and refresh-rate settings as a scrollable pane of controls that edit values
 * handed in by the caller. The constructor wraps the optional values and makes their controls;
 * creating the native window then places them in one vertical column, and destroying it undoes the
 * links and the content so that the window can be built again. A reversed link takes the state of
 * the "Use global skin" box and enables the skin file controls only while that box is off. The
 * file box and the Browse button both work on the same skin file value.
 */
#include "plugingui/GeneralSettingsPane.h"

#include "datamodel/capture/links/MultipleCaptureObjectLink.h"
#include "graphics/ColorDrawer.h"
#include "gui/dialogs/FileDialogs.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/win32/WindowHelpers.h"

#include <sys/stat.h>

namespace Orvel::Audio::Plugin
{

using DataModel::Objects::CParamInfo;
using Layout::CGroupLayoutCell;
using Layout::CLayoutOptions;
using Layout::EHAlign;
using Layout::ELayoutType;
using Layout::EVAlign;

namespace
{

Graphics::CColor GeneralPaneSystemColour(int kind)
{
    const GUI::SRgb rgb = GUI::GetSystemColor(kind);
    return Graphics::CColor{rgb.red, rgb.green, rgb.blue};
}

// Null, an empty text, a path that cannot be queried and anything other than a regular file, such
// as a folder, all give false.
bool GeneralPaneIsExistingFile(const char* path)
{
    struct stat info{};
    return path != nullptr && *path != '\0' && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

CLayoutOptions GeneralPaneAligned(EHAlign h, EVAlign v = EVAlign::Top)
{
    CLayoutOptions options;
    options.SetHAlign(h);
    options.SetVAlign(v);
    return options;
}

Layout::ILayoutCell* GeneralPaneCellOf(GUI::IWidget& widget)
{
    return new GUI::CWidgetLayoutCell(&widget, 0, 0, 0, ELayoutType::Vertical);
}

Layout::ILayoutCell* GeneralPaneCellOf(GUI::ILightWidget& widget)
{
    return new GUI::CLightWidgetLayoutCell(&widget, 0, 0, 0, ELayoutType::Vertical);
}

// The group starts at 0 by 0 and takes its width and height from what is put into it, so an empty
// group adds no size of its own, just the parent's spacing around it.
CGroupLayoutCell* GeneralPaneGroup(int spacing, ELayoutType type)
{
    auto* group = new CGroupLayoutCell(Core::C2DSize(0, 0), 0, 0, spacing, type);
    group->SetAutoWidth(true);
    group->SetAutoHeight(true);
    return group;
}

} // namespace

// Both pointers may be null. Without `useGlobalSkin` there is no check box and no link, so the
// skin file controls stay enabled; without `refreshRate` the refresh row is left out. The values
// are used through pointers and references, so they must outlive the pane.
CGeneralSettingsPane::CGeneralSettingsPane(DataModel::TICaptureValue<const char*>& skinFile,
                                           CSettingsBoolValue* useGlobalSkin, CSettingsRealValue* refreshRate)
    : m_skinFile(skinFile), m_events(*this, &CScrollablePane::GetEventsTarget()),
      m_contentRoot(new GUI::LightWidgets::CGraphicsLightWidget(
          new Graphics::CColorDrawer(GeneralPaneSystemColour(3), true), true)),
      m_contentHost(m_contentRoot, true), m_skinFileBox(skinFile)
{
    m_skinFileLabel.GetText().SetValue("Skin file path:");
    m_browseButton.SetCaption("Browse...");
    m_browseButton.GetClickedEvent().AddListener(&m_browseCommand);
    m_useGlobalSkinLabel.GetText().SetValue("Use global skin");
    m_refreshLabel.GetText().SetValue("Output data refresh rate:");
    m_unitLabel.GetText().SetValue("Hz");

    if (useGlobalSkin != nullptr)
    {
        m_skinLink = std::make_unique<DataModel::Objects::CMultipleCaptureParamLink>();
        m_skinLink->SetEnabled(true);
        // Reversed: box on means targets disabled, box off means targets enabled.
        m_skinLink->SetReverse(true);
        // The wrapper listens to the value's changed event, so the check box also follows a change
        // made elsewhere.
        m_useGlobalSkin = std::make_unique<CSettingsBoolWrapper>(
            useGlobalSkin, &CSettingsBoolValue::GetValue, &CSettingsBoolValue::SetValue,
            &useGlobalSkin->GetValueChangedEvent());
        m_useGlobalSkin->GetWritableInfo().CopyFrom(MakeSwitchInfo());
        m_skinLink->AddSource(m_useGlobalSkin.get());
        m_useGlobalSkinBox =
            std::make_unique<DataModel::GUIWidgets::CGUISysParamCheckBox>(m_useGlobalSkin.get(), false);
    }
    if (refreshRate != nullptr)
    {
        // Nothing else writes the copy while the dialog is open: no change source.
        m_refreshRate = std::make_unique<CSettingsRealWrapper>(refreshRate, &CSettingsRealValue::GetValue,
                                                               &CSettingsRealValue::SetValue);
        // The rate runs from 1 to 500 with a default of 20. The format below shows no decimals, so
        // a stored 59.6 reads as "60" in the box.
        m_refreshRate->GetWritableInfo().CopyFrom(CParamInfo(2, 1.0, 500.0, 20.0));
        m_refreshBox = std::make_unique<DataModel::GUIWidgets::CGUISysParamTextEditBox>(m_refreshRate.get(),
                                                                                       &GetThreadInvoker());
        auto& converter = m_refreshBox->GetParamTextControl().GetConverter();
        converter.GetNumberFormat().SetFormat("%.0f");
        converter.SetTemplate("{value}");
    }
}

// The content is detached before the window goes, because the host is a member and not the base
// class's to manage. OnDestroyed is called again by hand for a pane whose window was never
// created; a second run finds little left to do. Then the link goes before the wrapper it reads,
// and each box before the wrapper it shows.
CGeneralSettingsPane::~CGeneralSettingsPane()
{
    SetContent(nullptr, false);
    m_browseButton.GetClickedEvent().Disconnect(&m_browseCommand);
    DestroyNative();
    OnDestroyed();
    m_skinLink.reset();
    m_useGlobalSkinBox.reset();
    m_useGlobalSkin.reset();
    m_refreshBox.reset();
    m_refreshRate.reset();
}

void CGeneralSettingsPane::SetVisible(bool visible)
{
    CScrollablePane::SetVisible(visible);
    // The repaint is posted, not done at once, so it runs after the messages that showing the pane
    // causes. The command is a member, hence false: the invoker must not delete it.
    if (visible && IsCreated())
        GetThreadInvoker().Post(&m_repaintCommand, false);
}

void CGeneralSettingsPane::RepaintContent()
{
    // Without a native window there is nothing to redraw. With one, the child windows are
    // invalidated too, since the edit boxes and buttons are windows of their own.
    if (GetNativeHandle() != nullptr)
        WinUi::RedrawWindow(GetNativeHandle(), nullptr, nullptr,
                            WinUi::RDW_INVALIDATE | WinUi::RDW_ERASE | WinUi::RDW_ALLCHILDREN);
}

bool CGeneralSettingsPane::CEvents::OnCreate(const GUI::IWindowCreateEvent& event)
{
    // The base class goes first; if it refuses the window, no content is built and the creation
    // fails.
    if (!GUI::CWidgetEventsTarget::OnCreate(event))
        return false;
    return m_pane.OnCreated();
}

void CGeneralSettingsPane::CEvents::OnDestroy(const GUI::IEvent& event)
{
    // The pane's content is taken down while the base class still has its window state, the
    // reverse of the order in OnCreate.
    m_pane.OnDestroyed();
    GUI::CWidgetEventsTarget::OnDestroy(event);
}

// The link keeps just a raw pointer to the wrapper, so `m_enabledWrappers` has to own it for as
// long as the link is connected. Without a link the call does nothing and the widget keeps its
// state.
void CGeneralSettingsPane::AddUseGlobalSkinTarget(Core::IEnable& widget)
{
    if (m_skinLink == nullptr)
        return;
    m_enabledWrappers.push_back(MakeEnableWrapper(widget));
    // The link sets the widget at once from the check box.
    m_skinLink->AddTarget(m_enabledWrappers.back().get());
}

bool CGeneralSettingsPane::OnCreated()
{
    // The host window must exist first, because the check box, edit boxes and button below are
    // created as its children.
    m_contentHost.Create(*this);
    SetContent(&m_contentHost, false);
    SetVerticalScrollEnabled(true);
    SetHorizontalScrollEnabled(true);

    // Laid out once: the controls keep their places, the pane scrolls them.
    GUI::CWidgetLayoutCell column(&m_contentHost, 15, 10, 4, ELayoutType::Vertical);
    column.SetAutoLayout(false, false);
    column.SetAutoWidth(true);
    column.SetAutoHeight(true);

    if (m_skinLink != nullptr)
    {
        CGroupLayoutCell* row = GeneralPaneGroup(5, ELayoutType::Horizontal);
        column.AddChild(row, GeneralPaneAligned(EHAlign::Left), 1);
        m_useGlobalSkinBox->Create(m_contentHost);
        m_useGlobalSkinBox->SetVisible(true);
        row->AddChild(GeneralPaneCellOf(*m_useGlobalSkinBox), GeneralPaneAligned(EHAlign::Left, EVAlign::Center), 1);
        m_contentRoot->AddChild(&m_useGlobalSkinLabel, 0, nullptr);
        row->AddChild(GeneralPaneCellOf(m_useGlobalSkinLabel), GeneralPaneAligned(EHAlign::Left, EVAlign::Center),
                      1);
    }

    // The flag is read once per build, so a change made while the window exists does not move the
    // controls already placed.
    if (m_showSkinSettings)
    {
        // An empty column: one more spacing above the skin part.
        column.AddChild(GeneralPaneGroup(0, ELayoutType::Vertical), CLayoutOptions(), 1);
        m_contentRoot->AddChild(&m_skinFileLabel, 0, nullptr);
        column.AddChild(GeneralPaneCellOf(m_skinFileLabel), GeneralPaneAligned(EHAlign::Left), 1);
        CGroupLayoutCell* row = GeneralPaneGroup(10, ELayoutType::Horizontal);
        column.AddChild(row, GeneralPaneAligned(EHAlign::Left), 1);
        m_skinFileBox.Create(m_contentHost);
        // Only the width is set, scaled with the text size; the height stays the one the box chose
        // when it was created.
        m_skinFileBox.SetSize({GUI::ApplyTextScaleFactor(500), m_skinFileBox.GetSize().height});
        m_skinFileBox.SetVisible(true);
        row->AddChild(GeneralPaneCellOf(m_skinFileBox), GeneralPaneAligned(EHAlign::Left, EVAlign::Center), 1);
        m_browseButton.Create(m_contentHost);
        m_browseButton.SetVisible(true);
        row->AddChild(GeneralPaneCellOf(m_browseButton), GeneralPaneAligned(EHAlign::Left, EVAlign::Center), 1);
        AddUseGlobalSkinTarget(m_skinFileLabel);
        AddUseGlobalSkinTarget(m_skinFileBox);
        AddUseGlobalSkinTarget(m_browseButton);
    }

    if (m_refreshBox != nullptr)
    {
        CGroupLayoutCell* row = GeneralPaneGroup(5, ELayoutType::Horizontal);
        column.AddChild(row, GeneralPaneAligned(EHAlign::Left), 1);
        m_contentRoot->AddChild(&m_refreshLabel, 0, nullptr);
        row->AddChild(GeneralPaneCellOf(m_refreshLabel), GeneralPaneAligned(EHAlign::Left, EVAlign::Center), 1);
        m_refreshBox->Create(m_contentHost);
        m_refreshBox->SetSize({GUI::ApplyTextScaleFactor(35), m_refreshBox->GetSize().height});
        m_refreshBox->SetVisible(true);
        row->AddChild(GeneralPaneCellOf(*m_refreshBox), GeneralPaneAligned(EHAlign::Left, EVAlign::Center), 1);
        m_contentRoot->AddChild(&m_unitLabel, 0, nullptr);
        row->AddChild(GeneralPaneCellOf(m_unitLabel), GeneralPaneAligned(EHAlign::Left, EVAlign::Center), 1);
    }

    // The order matters: the layout gives the column its size, the host takes that size, and the
    // scroll bars are then worked out from it. The column itself is a local object and is gone
    // after this call.
    column.UpdateLayout();
    m_contentHost.SetSize(column.GetSize());
    m_contentHost.SetVisible(true);
    UpdateScrollBars(true);
    return true;
}

void CGeneralSettingsPane::OnDestroyed()
{
    if (m_skinLink != nullptr)
    {
        // Targets only: the check box stays the link's source for the next build.
        m_skinLink->Disconnect();
        // Disconnect has dropped the source as well. Without adding it again, the targets of the
        // next build would no longer follow the check box.
        m_skinLink->AddSource(m_useGlobalSkin.get());
    }
    // Safe for the link only after the Disconnect above, since it held raw pointers to these
    // wrappers.
    m_enabledWrappers.clear();
    m_contentHost.ClearContent();
}

void CGeneralSettingsPane::OnBrowse()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.AddFilter(kSkinFilesFilter, "*.xml");
    const char* current = m_skinFile.GetValue();
    // The dialog opens at the current file only if that file exists; an empty or stale path leaves
    // the dialog's own start place.
    if (GeneralPaneIsExistingFile(current))
        dialog.SetInitialFile(current);
    char* chosen = nullptr;
    if (dialog.Show(static_cast<GUI::IWidget*>(this), &chosen) && chosen != nullptr)
        m_skinFile.SetValue(chosen);
    // The path is an array the caller must free. This also runs after a cancelled dialog, where
    // the pointer may still be null and the delete does nothing; the skin file value is then
    // unchanged.
    delete[] chosen;
}

} // namespace Orvel::Audio::Plugin
