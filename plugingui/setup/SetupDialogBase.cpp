/*
 * Builds and tears down the window shared by the MIDI setup dialogs: a table of header labels and
 * controls, each control bound to a parameter found by key in the dialog's model. The table is
 * filled in a fixed order: BeginBuild, then header and control rows, then EndBuild, which lays
 * everything out and drops the cells. Controls report the start and end of an edit through
 * RegisterControl, which ties them to the gesture. Destroying the window or the dialog takes the
 * learner, listeners, labels and widgets down in ClearControls.
 */
#include "plugingui/setup/SetupDialogBase.h"

#include "core/objects/DynamicObject.h"
#include "graphics/drawers/ColorDrawer.h"
#include "gui/controls/text/TextLightWidget.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/ParamDropDownList.h"
#include "gui/widgets/TextEditBox.h"
#include "gui/win32/messages/WindowHelpers.h"

#include <algorithm>
#include <cstring>

namespace Orvel::Audio::Plugin
{

using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::ICaptureParam;
using Layout::CGroupLayoutCell;
using Layout::CLayoutOptions;
using Layout::ELayoutType;

namespace
{

// The window-background colour behind the labels and value fields.
Graphics::I2DGraphics* MakeSetupDialogBackground()
{
    const GUI::SRgb colour = GUI::GetSystemColor(3);
    return new Graphics::CColorDrawer(Graphics::CColor{colour.red, colour.green, colour.blue}, true);
}

CLayoutOptions SetupDialogCellOptions(Layout::EVAlign vertical)
{
    CLayoutOptions options;
    options.SetHAlign(Layout::EHAlign::Center);
    options.SetVAlign(vertical);
    return options;
}

} // namespace

CGUISetupDialogBase::CGUISetupDialogBase(const IConstMIDICCMessage& learnSource, Core::ICapture& gesture,
                                         Core::IEventProvider& settingChanged,
                                         std::unique_ptr<Core::IEnable> learner)
    : m_messageSource(learnSource), m_gesture(gesture), m_events(*this, &CWindow::GetEventsTarget()),
      m_model(&GetTimerProvider(), &GetThreadInvoker(), nullptr, nullptr), m_learner(std::move(learner)),
      m_contentRoot(MakeSetupDialogBackground(), true),
      m_changeProxy(settingChanged, GetTimerProvider(), &GetThreadInvoker())
{
}

// By now a derived class's members are gone, so a derived dialog that owns objects used by the
// model or the controls has to call Shutdown in its own destructor.
CGUISetupDialogBase::~CGUISetupDialogBase()
{
    Shutdown();
}

// The native window goes first and the model's objects last, because the controls are made with
// plain pointers to parameters in the model. ClearControls may already have run from OnDestroy;
// the second pass finds its lists empty.
void CGUISetupDialogBase::Shutdown()
{
    DestroyNative();
    m_model.Disconnect();
    ClearControls();
    m_model.Clear();
}

CParamInfo CGUISetupDialogBase::MakeInfo(int type, double min, double max, double defaultValue, const char* name)
{
    CParamInfo info(type, 0.0, 0.0, 0.0, name);
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(defaultValue);
    return info;
}

void CGUISetupDialogBase::AddToModel(const char* key, ICaptureParam* object)
{
    m_model.AddObject(key, object, nullptr, 1);
}

// Parameters have to be added with AddToModel before their controls. The Add functions below
// answer a null result by making neither control nor cell, so the rest of that row moves one
// column to the left.
ICaptureParam* CGUISetupDialogBase::FindParam(const char* key)
{
    return Runtime::GetInterfaceAs<ICaptureParam>(m_model.GetObjects()->GetObject(key));
}

std::vector<std::string> CGUISetupDialogBase::GetHeaderTexts() const
{
    std::vector<std::string> texts;
    for (GUI::LightWidgets::CTextLightWidget* label : m_headerLabels)
    {
        const char* text = label->GetText().GetValue();
        texts.emplace_back(text != nullptr ? text : "");
    }
    return texts;
}

// Keeps a plain pointer to the control, which must stay alive until UnregisterControls has
// disconnected it.
void CGUISetupDialogBase::RegisterControl(const Core::IConstCapture& control)
{
    m_registeredControls.push_back(&control);
    control.GetCaptureEvent().Connect(&m_captureCommand);
    control.GetReleaseEvent().Connect(&m_releaseCommand);
    // After the capture: a listener of the edit-started event finds the gesture open.
    control.GetCaptureEvent().Connect(&m_notifyCommand);
}

void CGUISetupDialogBase::UnregisterControls()
{
    for (const Core::IConstCapture* control : m_registeredControls)
    {
        control->GetCaptureEvent().Disconnect(&m_captureCommand);
        control->GetReleaseEvent().Disconnect(&m_releaseCommand);
        control->GetCaptureEvent().Disconnect(&m_notifyCommand);
    }
    m_registeredControls.clear();
}

void CGUISetupDialogBase::ClearControls()
{
    // The learner stops first so that it no longer changes the setting while the controls vanish.
    // Listeners are disconnected while the controls still exist, and m_widgets, which owns them,
    // is emptied after the content host. A build left half done is dropped too.
    m_learner->SetEnabled(false);
    UnregisterControls();
    m_headerLabels.clear();
    m_contentHost.ClearContent();
    m_widgets.clear();
    m_build.reset();
}

bool CGUISetupDialogBase::CEvents::OnCreate(const GUI::IWindowCreateEvent& event)
{
    m_dialog.SetCloseOnEscape(true);
    if (!GUI::CWidgetEventsTarget::OnCreate(event))
        return false;
    // The base has handled the creation before the dialog adds its controls. A false from here is
    // passed on as a failed creation.
    return m_dialog.OnCreated();
}

void CGUISetupDialogBase::CEvents::OnDestroy(const GUI::IEvent& event)
{
    GUI::CWidgetEventsTarget::OnDestroy(event);
    // Runs while the controls and labels still exist; ClearControls removes them right after.
    m_dialog.OnDestroyed();
    m_dialog.ClearControls();
}

bool CGUISetupDialogBase::BeginBuild(const std::string& title)
{
    SetTitle(title.c_str());
    // Without a content widget no build is started. The row and cell functions need m_build, so
    // they must not be called after a false.
    GUI::IWidget* client = GUI::GetOrMakeWindowContent(*this);
    if (client == nullptr)
        return false;
    m_build = std::make_unique<SBuild>();
    m_build->root = std::make_unique<GUI::CWidgetLayoutCell>(client, 0, 0, 0, ELayoutType::Vertical);
    m_build->root->SetAutoWidth(true);
    m_build->root->SetAutoHeight(true);
    m_contentHost.Create(*client);
    m_contentHost.SetVisible(true);
    auto* host = new GUI::CWidgetLayoutCell(&m_contentHost, 10, 10, 0, ELayoutType::Vertical);
    host->SetAutoWidth(true);
    host->SetAutoHeight(true);
    m_build->root->AddChild(host, CLayoutOptions(), 1);
    // Host and table are handed to their parent cells; m_build holds the root alone. This plain
    // pointer serves the functions that add rows and is good until EndBuild.
    m_build->table = new Layout::CTableLayoutCell(0, 0, 0, 0, 8, 5);
    m_build->table->SetAutoWidth(true);
    m_build->table->SetAutoHeight(true);
    host->AddChild(m_build->table, CLayoutOptions(), 1);
    m_build->normal = std::make_unique<Graphics::CSharedFont>(Graphics::GetFontManager(),
                                                               Graphics::GetDefaultSystemFont().GetDescription());
    // Bold is a separate copy, so raising its weight to 700, the usual bold weight, leaves the
    // normal font as it is.
    m_build->bold = std::make_unique<Graphics::CSharedFont>(*m_build->normal);
    m_build->bold->GetDescription().SetWeight(700);
    return true;
}

GUI::LightWidgets::CTextLightWidget* CGUISetupDialogBase::MakeLabel(const char* text, const Graphics::IFont& font)
{
    auto* label = new GUI::LightWidgets::CTextLightWidget(true, true);
    label->GetDrawer().SetFont(font);
    label->GetText().SetValue(text);
    m_contentRoot.AddChild(label, 1, nullptr);
    // Listed for GetHeaderTexts in the order made: a column's title, then the text under it. The
    // list does not own the labels.
    m_headerLabels.push_back(label);
    return label;
}

// Each pair is a column's title and the text below it. normalSubLabel is the index of the column
// whose lower text is not bold: with three headers and 1, the middle one is normal; -1 makes them
// all bold.
void CGUISetupDialogBase::AddHeaderRow(const std::vector<std::pair<const char*, const char*>>& headers,
                                       int normalSubLabel)
{
    m_build->table->AddRow(Layout::CTableRowDesc());
    for (std::size_t column = 0; column < headers.size(); ++column)
    {
        auto* group = new CGroupLayoutCell(Core::C2DSize(0, 0), 0, 0, 0, ELayoutType::Vertical);
        group->SetAutoWidth(true);
        group->SetAutoHeight(true);
        const auto& [title, sub] = headers[column];
        // A column with a null title still gets its empty group, which keeps later headers above
        // their controls. Its second text is ignored.
        if (title != nullptr)
        {
            CLayoutOptions centred = SetupDialogCellOptions(Layout::EVAlign::Top);
            group->AddChild(new GUI::CLightWidgetLayoutCell(MakeLabel(title, *m_build->bold), 0, 0, 0,
                                                            ELayoutType::Vertical),
                            centred, 1);
            const Graphics::IFont& subFont = int(column) == normalSubLabel ? *m_build->normal : *m_build->bold;
            group->AddChild(
                new GUI::CLightWidgetLayoutCell(MakeLabel(sub, subFont), 0, 0, 0, ELayoutType::Vertical), centred,
                1);
        }
        m_build->table->AddChild(group, SetupDialogCellOptions(Layout::EVAlign::Top), 1);
    }
}

void CGUISetupDialogBase::BeginControlRow()
{
    m_build->table->AddRow(Layout::CTableRowDesc());
}

// Takes up one column of the current row so that the next control lands under its own header.
void CGUISetupDialogBase::AddEmptyCell()
{
    auto* group = new CGroupLayoutCell(Core::C2DSize(0, 0), 0, 0, 0, ELayoutType::Vertical);
    m_build->table->AddChild(group, SetupDialogCellOptions(Layout::EVAlign::Center), 1);
}

void CGUISetupDialogBase::AddWidgetCell(GUI::IWidget& widget)
{
    auto* cell = new GUI::CWidgetLayoutCell(&widget, 0, 0, 0, ELayoutType::Vertical);
    cell->SetManagesVisibility(true);
    cell->SetWidgetVisible(true);
    m_build->table->AddChild(cell, SetupDialogCellOptions(Layout::EVAlign::Center), 1);
}

void CGUISetupDialogBase::AddLightCell(GUI::ILightWidget* widget)
{
    m_contentRoot.AddChild(widget, 1, nullptr);
    m_build->table->AddChild(new GUI::CLightWidgetLayoutCell(widget, 0, 0, 0, ELayoutType::Vertical),
                             SetupDialogCellOptions(Layout::EVAlign::Center), 1);
}

CGUISysParamCheckBox* CGUISetupDialogBase::AddCheckBox(const char* key, const char* caption, int width)
{
    ICaptureParam* param = FindParam(key);
    if (param == nullptr)
        return nullptr;
    auto box = std::make_unique<CGUISysParamCheckBox>(param, caption != nullptr);
    CGUISysParamCheckBox* made = box.get();
    // Handed to m_widgets before the box is created, so the raw pointer used from here on stays
    // good until ClearControls.
    m_widgets.push_back(std::move(box));
    made->Create(m_contentHost);
    if (caption != nullptr)
        made->SetText(caption);
    // A width of 0 or less keeps the box's own width; the height is kept either way.
    if (width > 0)
        made->SetSize({GUI::ApplyTextScaleFactor(width), made->GetSize().height});
    made->Refresh();
    AddWidgetCell(*made);
    RegisterControl(made->GetParamControl());
    return made;
}

CGUISysParamDropDownList* CGUISetupDialogBase::AddDropDownList(const char* key,
                                                               const std::vector<const char*>& items, int width,
                                                               bool reserve)
{
    ICaptureParam* param = FindParam(key);
    if (param == nullptr)
        return nullptr;
    auto list = std::make_unique<CGUISysParamDropDownList>(param, false);
    CGUISysParamDropDownList* made = list.get();
    m_widgets.push_back(std::move(list));
    made->Create(m_contentHost);
    if (reserve)
    {
        std::size_t longest = 0;
        for (const char* item : items)
            longest = std::max(longest, std::strlen(item));
        // Reserves for the worst case, each item being as long as the longest: 128 items of up to
        // 20 characters ask for 128 entries and 128 * 20 * 2 = 5120. An empty list asks for 0 and
        // 0.
        made->InitStorage(int(items.size()), int(items.size() * longest * 2));
    }
    else
        // Filled while hidden: no redraw per item.
        made->SetVisible(false);
    for (const char* item : items)
        made->AddItem(item);
    made->SetFont(*m_build->normal);
    // The height is read after the font is set, since the font can change it.
    made->SetSize({GUI::ApplyTextScaleFactor(width), made->GetSize().height});
    made->Refresh();
    // Needed for the branch above that hid the list while filling it.
    made->SetVisible(true);
    AddWidgetCell(*made);
    RegisterControl(made->GetParamControl());
    return made;
}

CGUISysParamTextEditBox* CGUISetupDialogBase::AddEditBox(const char* key, int width)
{
    ICaptureParam* param = FindParam(key);
    if (param == nullptr)
        return nullptr;
    auto box = std::make_unique<CGUISysParamTextEditBox>(param, &GetThreadInvoker());
    CGUISysParamTextEditBox* made = box.get();
    m_widgets.push_back(std::move(box));
    made->GetParamTextControl().GetConverter().SetTemplate("{value}");
    made->Create(m_contentHost);
    made->SetSize({GUI::ApplyTextScaleFactor(width), made->GetSize().height});
    AddWidgetCell(*made);
    RegisterControl(made->GetParamTextControl());
    return made;
}

void CGUISetupDialogBase::EndBuild()
{
    // Lays out the whole tree from the root, so all rows must be in by now. The labels and widgets
    // outlive the cells, held by the content root and m_widgets.
    m_build->root->UpdateLayout();
    // Laid out once: moving or showing the window again does not need the cells.
    m_build.reset();
}

} // namespace Orvel::Audio::Plugin
