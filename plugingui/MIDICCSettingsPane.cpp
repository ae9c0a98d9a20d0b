/*
 * Builds a scrollable page that edits the MIDI control settings of a run of parameters, one table
 * row per parameter. Creating the native window builds the controls with the help of a build
 * record on the stack, and destroying it takes them down again. Controls reach a setting through
 * wrappers that call its getters and setters and listen to its changed event. An "All Parameters"
 * row drives whole columns through the links in `m_links`, whose order is a contract between the
 * methods: the use-global link first, then the column links from left to right.
 */
#include "plugingui/MIDICCSettingsPane.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/links/MultipleCaptureObjectLink.h"
#include "datamodel/proxies/FilteredMetadata.h"
#include "graphics/ColorDrawer.h"
#include "graphics/FontManager.h"
#include "gui/controls/GUIParamTextWidget.h"
#include "gui/controls/ParamTextControl.h"
#include "gui/controls/TextLightWidget.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/layout/TableLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/support/ResourcesManager.h"
#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/ParamDropDownList.h"
#include "gui/widgets/TextEditBox.h"
#include "gui/win32/WindowHelpers.h"
#include "plugin/midi/MIDILearners.h"

#include <algorithm>

namespace Orvel::Audio::Plugin
{

using DataModel::Objects::CMultipleCaptureParamLink;
using DataModel::GUIWidgets::CGUIOpacityParamTextWidget;
using DataModel::GUIWidgets::CGUIParamTextControl;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::ICaptureParam;
using Layout::CGroupLayoutCell;
using Layout::CLayoutOptions;
using Layout::EHAlign;
using Layout::ELayoutType;
using Layout::EVAlign;

namespace
{

// The curve names of an input page, by curve value.
constexpr const char* kMIDIPaneInputCurves[DataModel::Objects::kCurveCount] = {
    "Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1", "Fast", "Linear",
    "Slow",   "Slow 1", "Slow 2", "Slow 3", "Slow 4", "Slow 5"};

Graphics::CColor MIDIPaneSystemColour(int kind)
{
    const GUI::SRgb rgb = GUI::GetSystemColor(kind);
    return Graphics::CColor{rgb.red, rgb.green, rgb.blue};
}

CLayoutOptions MIDIPaneAligned(EHAlign h, EVAlign v)
{
    CLayoutOptions options;
    options.SetHAlign(h);
    options.SetVAlign(v);
    return options;
}

// The group grows with its content, so an empty one takes no room of its own and can serve as a
// placeholder in the table.
CGroupLayoutCell* MIDIPaneGroup(int spacing, ELayoutType type)
{
    auto* group = new CGroupLayoutCell(Core::C2DSize(0, 0), 0, 0, spacing, type);
    group->SetAutoWidth(true);
    group->SetAutoHeight(true);
    return group;
}

} // namespace

// The position of a name is the type value it stands for: the list control is filled in this order
// and its parameter runs from 0 to 8. Reordering the names would mislabel stored settings.
const char* const CMIDICCSettingsPane::kTypeNames[IMIDICCSetting::kTypeCount] = {
    "CC",          "CC 14-bit", "NRPN",       "Note Velocity",   "Note On/Off",
    "Note",        "Aftertouch", "Pitch Bend", "Channel Pressure"};

// An output page reads the same table backwards. With 13 curves, value 0 is "Fast 5" on an input
// page and index 13 - 1 - 0 = 12, "Slow 5", on an output page; value 6 is "Linear" on both. A
// value outside the table gives null.
const char* CMIDICCSettingsPane::GetCurveName(int curve, bool output)
{
    if (curve < 0 || curve >= DataModel::Objects::kCurveCount)
        return nullptr;
    return kMIDIPaneInputCurves[output ? DataModel::Objects::kCurveCount - 1 - curve : curve];
}

// What lives only while one build runs: the fonts, the layout cells and the link
// that every control follows.
struct CMIDICCSettingsPane::SBuild
{
    explicit SBuild(GUI::CLightWidgetAdapter& host)
        : normal(Graphics::GetFontManager(), Graphics::GetDefaultSystemFont().GetDescription()), bold(normal),
          column(&host, 15, 5, 6, ELayoutType::Vertical)
    {
        // The weight is set before the bold italic font is copied from this one, so the copy is
        // bold already and needs only the italic flag.
        bold.GetDescription().SetWeight(700);
        boldItalic = std::make_unique<Graphics::CSharedFont>(bold);
        boldItalic->GetDescription().SetItalic(true);
        column.SetAutoLayout(false, false);
        column.SetAutoWidth(true);
        column.SetAutoHeight(true);
    }

    // Declared before `bold`, which is copied from it during construction; swapping the two would
    // copy a font that does not exist yet.
    Graphics::CSharedFont normal;
    Graphics::CSharedFont bold;
    std::unique_ptr<Graphics::CSharedFont> boldItalic;
    GUI::CWidgetLayoutCell column;
    Layout::CTableLayoutCell* table = nullptr;
    // Points into `m_links`, which owns the link and outlives this record.
    CMultipleCaptureParamLink* useGlobal = nullptr;
    // Where the adders put their cell: a table cell, or an option row.
    Layout::IGroupLayoutCell* target = nullptr;
    CLayoutOptions cellOptions = MIDIPaneAligned(EHAlign::Left, EVAlign::Center);
    // Whether the adders make their controls follow the use-global link.
    bool linked = true;
};

// The row range is clamped to the parameters that exist, and a negative `rowCount` means all rows
// from `firstRow` on. With 10 parameters, (8, 5) gives rows 8 and 9, (4, -1) gives rows 4 to 9,
// and (12, 3) gives none. The message source, parameters and settings are kept by reference and
// must outlive the pane.
CMIDICCSettingsPane::CMIDICCSettingsPane(const IConstMIDICCMessage& messageSource,
                                         const CSettingsParameters& parameters,
                                         Core::IVector<IMIDICCSetting>& settings,
                                         CSettingsBoolValue* useGlobalSetting, int firstRow, int rowCount)
    : m_messageSource(messageSource), m_parameters(parameters), m_settings(settings),
      m_useGlobalSetting(useGlobalSetting), m_events(*this, &CScrollablePane::GetEventsTarget()),
      m_contentRoot(new GUI::LightWidgets::CGraphicsLightWidget(
          new Graphics::CColorDrawer(MIDIPaneSystemColour(3), true), true)),
      m_contentHost(m_contentRoot, true)
{
    const int n = parameters.GetCount();
    firstRow = std::min(std::max(firstRow, 0), n);
    if (rowCount < 0)
        rowCount = n - firstRow;
    rowCount = std::max(std::min(rowCount, n - firstRow), 0);
    m_firstRow = firstRow;
    m_rowCount = rowCount;
    SetHorizontalLineStep(5);
    SetVerticalLineStep(20);
}

// The content is detached first, as the host is a member of this class. The explicit OnDestroyed
// covers a pane whose window was never created; after a normal teardown it finds the lists empty
// and does nothing more.
CMIDICCSettingsPane::~CMIDICCSettingsPane()
{
    SetContent(nullptr, false);
    DestroyNative();
    OnDestroyed();
}

void CMIDICCSettingsPane::SetVisible(bool visible)
{
    CScrollablePane::SetVisible(visible);
    // Posted so that the redraw comes after the messages caused by showing the pane. The command
    // is a member, so the invoker is told not to delete it.
    if (visible && IsCreated())
        GetThreadInvoker().Post(&m_repaintCommand, false);
}

void CMIDICCSettingsPane::RepaintContent()
{
    if (GetNativeHandle() != nullptr)
        WinUi::RedrawWindow(GetNativeHandle(), nullptr, nullptr,
                            WinUi::RDW_INVALIDATE | WinUi::RDW_ERASE | WinUi::RDW_ALLCHILDREN);
}

bool CMIDICCSettingsPane::CEvents::OnCreate(const GUI::IWindowCreateEvent& event)
{
    // A window the base class refuses gets no content, and the creation fails.
    if (!GUI::CWidgetEventsTarget::OnCreate(event))
        return false;
    return m_pane.OnCreated();
}

void CMIDICCSettingsPane::CEvents::OnDestroy(const GUI::IEvent& event)
{
    // The controls go first, while the base class has not yet dealt with the destruction of the
    // window.
    m_pane.OnDestroyed();
    GUI::CWidgetEventsTarget::OnDestroy(event);
}

// The widgets come in the order in which they were added, which is the order of the build. The
// pointers are valid only until the page is taken down.
std::vector<GUI::ILightWidget*> CMIDICCSettingsPane::GetLightWidgets()
{
    std::vector<GUI::ILightWidget*> widgets;
    for (std::size_t i = 0; i < m_contentRoot->GetChildCount(); ++i)
        widgets.push_back(m_contentRoot->GetChildAt(i));
    return widgets;
}

// Takes over the object until OnDestroyed. The returned reference stays good when the list grows,
// because only the owning pointers move and not the objects they point to.
ICaptureParam& CMIDICCSettingsPane::Keep(std::unique_ptr<ICaptureParam> object)
{
    m_captureObjects.push_back(std::move(object));
    return *m_captureObjects.back();
}

// Without a use-global setting no wrapper is made and the widget stays enabled. Otherwise the
// wrapper is given to Keep, because the link holds only a raw pointer to it.
void CMIDICCSettingsPane::AddUseGlobalSettingTarget(Core::IEnable& widget, CMultipleCaptureParamLink& link)
{
    if (m_useGlobalSetting == nullptr)
        return;
    auto wrapper = MakeEnableWrapper(widget);
    CEnableWrapper* target = wrapper.get();
    Keep(std::move(wrapper));
    // The link is on and reversed: the widget is enabled exactly while the option is off.
    link.AddTarget(target);
}

// Takes over the control and puts its cell at `build.target`, so the caller must have set the
// target before. The width is in unscaled units; 0 keeps the width the control gives itself.
void CMIDICCSettingsPane::AddNative(SBuild& build, std::unique_ptr<GUI::CWidget> widget, int width)
{
    // The reference is taken before the pointer is moved into the list, as `widget` is empty
    // afterwards.
    GUI::CWidget& control = *widget;
    m_widgets.push_back(std::move(widget));
    // Hidden until OnCreated has laid out the whole page, so that controls are not seen at places
    // they are about to leave.
    control.SetVisible(false);
    control.Create(m_contentHost);
    if (width > 0)
        control.SetSize({GUI::ApplyTextScaleFactor(width), control.GetSize().height});
    build.target->AddChild(new GUI::CWidgetLayoutCell(&control, 0, 0, 0, ELayoutType::Vertical), build.cellOptions,
                           1);
    if (build.linked)
        AddUseGlobalSettingTarget(control, *build.useGlobal);
}

// Unlike the control adders, this one takes its cell as an argument, because header and name
// labels go into a group inside a table cell. `linked` both picks the opacity kind of label and
// puts it under the use-global link, so such a label is disabled together with the controls.
GUI::ILightWidget* CMIDICCSettingsPane::AddLabel(SBuild& build, Layout::IGroupLayoutCell& cell, const char* text,
                                                 const Graphics::CSharedFont& font, bool linked)
{
    GUI::LightWidgets::CTextLightWidget* label = nullptr;
    if (linked)
        label = new GUI::LightWidgets::COpacityTextLightWidget(true, true);
    else
        label = new GUI::LightWidgets::CTextLightWidget(true, true);
    label->GetDrawer().SetFont(font);
    label->GetText().SetValue(text);
    m_contentRoot->AddChild(label, 1, nullptr);
    cell.AddChild(new GUI::CLightWidgetLayoutCell(label, 0, 0, 0, ELayoutType::Vertical),
                  MIDIPaneAligned(EHAlign::Left, EVAlign::Center), 1);
    if (linked)
        AddUseGlobalSettingTarget(*label, *build.useGlobal);
    return label;
}

// Cells fill a table row from left to right, so a column without a control still needs a
// placeholder; leaving it out would shift the later cells of the row one column to the left.
void CMIDICCSettingsPane::AddEmptyCell(SBuild& build)
{
    build.table->AddChild(MIDIPaneGroup(0, ELayoutType::Vertical), CLayoutOptions(), 1);
}

// `pushLike` gives the "Learn" button of a row, with a fixed width of 60; a plain box keeps its
// own width. The text is set and the value shown only after AddNative has created the native
// control.
CGUISysParamCheckBox* CMIDICCSettingsPane::AddCheckBox(SBuild& build, ICaptureParam& param, bool pushLike)
{
    auto box = std::make_unique<CGUISysParamCheckBox>(&param, pushLike);
    CGUISysParamCheckBox* made = box.get();
    AddNative(build, std::move(box), pushLike ? 60 : 0);
    if (pushLike)
        made->SetText("Learn");
    made->Refresh();
    return made;
}

// The index of an item is the value of the parameter, so items must be added in value order. For
// curves only the names depend on the direction: item 0 reads "Fast 5" on an input page and "Slow
// 5" on an output page, while the stored value is 0 in both.
CGUISysParamDropDownList* CMIDICCSettingsPane::AddList(SBuild& build, ICaptureParam& param, bool curves)
{
    auto list = std::make_unique<CGUISysParamDropDownList>(&param, false);
    CGUISysParamDropDownList* made = list.get();
    AddNative(build, std::move(list), curves ? 72 : 100);
    if (curves)
    {
        made->InitStorage(DataModel::Objects::kCurveCount, 0);
        for (int curve = 0; curve < DataModel::Objects::kCurveCount; ++curve)
            made->AddItem(GetCurveName(curve, m_isOutput));
    }
    else
    {
        for (const char* name : kTypeNames)
            made->AddItem(name);
    }
    made->SetFont(build.normal);
    made->Refresh();
    return made;
}

CGUISysParamTextEditBox* CMIDICCSettingsPane::AddEditBox(SBuild& build, ICaptureParam& param, int width)
{
    auto box = std::make_unique<CGUISysParamTextEditBox>(&param, &GetThreadInvoker());
    CGUISysParamTextEditBox* made = box.get();
    // The template shows the bare number, without a unit.
    made->GetParamTextControl().GetConverter().SetTemplate("{value}");
    AddNative(build, std::move(box), width);
    return made;
}

// Makes the text field for one end of the range a controller covers. Its description starts as a
// copy of the parameter's own, so the field shows the same range, unit and value texts, and only
// the default and the name are replaced.
CGUIParamTextControl* CMIDICCSettingsPane::AddRangeControl(SBuild& build, int index, bool max)
{
    const DataModel::Objects::IConstParamInfo& d = m_parameters.GetAt(index).GetInfo();
    IMIDICCSetting& setting = m_settings.GetAt(index);

    auto wrapper = max ? std::make_unique<CMIDICCRealWrapper>(&setting, &IMIDICCSetting::GetMax,
                                                              &IMIDICCSetting::SetMax, &setting.GetChangedEvent())
                       : std::make_unique<CMIDICCRealWrapper>(&setting, &IMIDICCSetting::GetMin,
                                                              &IMIDICCSetting::SetMin, &setting.GetChangedEvent());
    CParamInfo& info = wrapper->GetWritableInfo();
    info.CopyFrom(d);
    // For a parameter from 0 to 100 with a default of 50, a reset brings the Min field to 0 and
    // the Max field to 100, not to 50.
    info.SetDefault(max ? info.GetMax() : info.GetMin());
    info.SetName((std::string(max ? "Max " : "Min ") + (d.GetName() != nullptr ? d.GetName() : "")).c_str());
    // A reset looks for "default_value" before the description's default: hiding it
    // makes the field reset to the parameter's minimum or maximum.
    if (const Runtime::IClonableNamedObjectsFactory* userData = d.GetUserData())
        info.AttachUserData(new DataModel::Objects::CFilteredMetadata(
                                const_cast<Runtime::IClonableNamedObjectsFactory*>(userData), "default_value"),
                            true);
    ICaptureParam& param = Keep(std::move(wrapper));

    auto* control = new CGUIParamTextControl(&param, &m_contentHost.GetTimerProvider(), &GetThreadInvoker(), true,
                                             false);
    control->dimWhenDisabled = true;
    // The unit part is left out for a parameter with an empty unit, which would otherwise leave a
    // trailing space.
    control->GetViewer().GetConverter().SetTemplate(*d.GetUnit() != '\0' ? "{text_value} {unit}" : "{text_value}");
    control->GetViewer().GetConverter().GetNumberFormat().SetValueSuffix(true);
    Graphics::CTextDrawer& drawer = control->GetTextGraphics().GetDrawer();
    drawer.SetFont(build.normal);
    Graphics::CTextFormat format;
    format.flags = 1;
    format.verticalAlignment = 1;
    format.horizontalAlignment = 2;
    drawer.SetTextFormat(format);
    drawer.SetAutoSizeFlags(false, true);
    // At least 75 units wide after text scaling, wider if the control already is.
    control->SetSize({std::max(control->GetSize().width, GUI::ApplyTextScaleFactor(75)), 14});
    control->SetPixelRange(100);
    // One cursor is made at the first range field and shared by the later ones. The fields get
    // only a plain pointer, so OnDestroyed frees it after the content is cleared.
    if (m_rangeCursor == nullptr)
        m_rangeCursor.reset(Graphics::CreateSystemCursor(7));
    control->SetCursor(dynamic_cast<GUI::CCursor*>(m_rangeCursor.get()));
    m_contentRoot->AddChild(control, 1, nullptr);
    build.table->AddChild(new GUI::CLightWidgetLayoutCell(control, 0, 0, 0, ELayoutType::Vertical),
                          build.cellOptions, 1);
    AddUseGlobalSettingTarget(*control, *build.useGlobal);
    return control;
}

// Adds a check box with a label above the table and returns its parameter, so that the caller can
// use it as the source of a link. The target is left at this row; the methods that fill table rows
// set it back to the table themselves.
ICaptureParam& CMIDICCSettingsPane::AddOptionRow(SBuild& build, CSettingsBoolValue& value, const char* text, bool linked,
                                       CGUISysParamCheckBox*& boxOut, GUI::ILightWidget*& labelOut)
{
    auto wrapper = std::make_unique<CSettingsBoolWrapper>(&value, &CSettingsBoolValue::GetValue,
                                                          &CSettingsBoolValue::SetValue, &value.GetValueChangedEvent());
    wrapper->GetWritableInfo().CopyFrom(MakeSwitchInfo());
    ICaptureParam& param = Keep(std::move(wrapper));
    CGroupLayoutCell* row = MIDIPaneGroup(5, ELayoutType::Horizontal);
    build.column.AddChild(row, MIDIPaneAligned(EHAlign::Left, EVAlign::Top), 1);
    build.target = row;
    // The "Use global setting" row passes false here: if its box followed the link it feeds,
    // turning it on would disable it and the user could not turn it off again.
    build.linked = linked;
    boxOut = AddCheckBox(build, param, false);
    labelOut = AddLabel(build, *row, text, build.normal, linked);
    // Back to the default, so that controls added after an unlinked row follow the use-global link
    // again.
    build.linked = true;
    return param;
}

// The entries stand for the table columns in order, and the other two row methods must add their
// cells in the same order. An output page has 13 columns; an input page has 12, since it has no
// automation column.
void CMIDICCSettingsPane::AddHeaderRow(SBuild& build)
{
    struct SHeader
    {
        const char* title;
        const char* sub;
    };
    const SHeader headers[] = {{"Parameter Name", nullptr},
                               {nullptr, nullptr},
                               {"Enable", "Autom."},
                               {"Enable", "MIDI"},
                               {"MIDI Control", "Type"},
                               {"Channel", m_isOutput ? "(1-16)" : "(0-16)"},
                               {"MIDI", "Ctrl #"},
                               {nullptr, nullptr},
                               {nullptr, nullptr},
                               {nullptr, nullptr},
                               {"Control", "Response"},
                               {"Control", "Min"},
                               {"Control", "Max"}};
    build.table->AddRow(Layout::CTableRowDesc());
    for (int column = 0; column < int(std::size(headers)); ++column)
    {
        // No placeholder is added here, because the rows of an input page leave this column out as
        // well.
        if (column == 2 && !m_isOutput)
            continue;
        const SHeader& header = headers[column];
        // The cell is added even for an entry without texts, so that the following headers stay
        // above their columns.
        CGroupLayoutCell* cell = MIDIPaneGroup(0, ELayoutType::Vertical);
        build.table->AddChild(cell, MIDIPaneAligned(EHAlign::Left, EVAlign::Top), 1);
        // Two texts are stored per shown column, empty ones included, so the list holds 26 texts
        // on an output page and 24 on an input page.
        m_headerTexts.push_back(header.title != nullptr ? header.title : "");
        m_headerTexts.push_back(header.sub != nullptr ? header.sub : "");
        if (header.title != nullptr)
            AddLabel(build, *cell, header.title, build.bold, true);
        if (header.sub != nullptr)
            AddLabel(build, *cell, header.sub, column == 5 ? build.normal : build.bold, true);
    }
}

// Must run before the first AddParameterRow, which connects its wrappers to the column links made
// here. The controls hold values of their own, starting at the defaults; they do not show what the
// rows contain.
void CMIDICCSettingsPane::AddAllParametersRow(SBuild& build)
{
    build.table->AddRow(Layout::CTableRowDesc());
    // The option rows have left the target at their own row.
    build.target = build.table;
    CGroupLayoutCell* nameCell = MIDIPaneGroup(0, ELayoutType::Vertical);
    build.table->AddChild(nameCell, build.cellOptions, 1);
    m_allRow.name = AddLabel(build, *nameCell, "All Parameters ", *build.boldItalic, true);
    AddEmptyCell(build);

    // Each control edits a parameter of its own, the source of its column's link.
    auto column = [&](const CParamInfo& info) -> ICaptureParam&
    {
        auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
        param->GetWritableInfo().CopyFrom(info);
        param->SetValue(info.GetDefault());
        ICaptureParam& made = Keep(std::move(param));
        // The links are appended in column order after the use-global link at index 0. An output
        // page gets 1 automation, 2 MIDI, 3 type, 4 channel and 5 curve; an input page gets 1
        // MIDI, 2 type, 3 channel and 4 curve.
        auto link = std::make_unique<CMultipleCaptureParamLink>();
        link->AddSource(&made);
        link->SetEnabled(true);
        // Adding the rows later must leave them as they are.
        link->SetModifyOnly(true);
        m_links.push_back(std::move(link));
        return made;
    };
    if (m_isOutput)
        m_allRow.automation = AddCheckBox(build, column(MakeSwitchInfo()), false);
    m_allRow.midi = AddCheckBox(build, column(MakeSwitchInfo()), false);
    m_allRow.type = AddList(build, column(CParamInfo(1, 0, 8, 0)), false);
    // The lowest channel is 1 on an output page and 0 on an input page, as the header says; it is
    // also the default.
    const double channelMin = m_isOutput ? 1.0 : 0.0;
    m_allRow.channel = AddEditBox(build, column(CParamInfo(1, channelMin, 16, channelMin)), 30);
    AddEmptyCell(build); // number
    AddEmptyCell(build); // Learn
    AddEmptyCell(build);
    AddEmptyCell(build);
    m_allRow.curve = AddList(build, column(CParamInfo(1, 0, 12, DataModel::Objects::kCurveLinear)), true);
    AddEmptyCell(build); // min
    AddEmptyCell(build); // max
}

// `index` is used for both the settings and the parameters, so it must be valid in both lists. The
// cells must follow the order of the header, and the links the order of AddAllParametersRow.
void CMIDICCSettingsPane::AddParameterRow(SBuild& build, int index)
{
    IMIDICCSetting& setting = m_settings.GetAt(index);
    Core::IEventProvider* changed = &setting.GetChangedEvent();
    build.table->AddRow(Layout::CTableRowDesc());
    build.target = build.table;
    // The learner is owned by the list, so the reference below stays good when later rows make the
    // list grow.
    m_learners.push_back(std::make_unique<CMIDILearner>(m_messageSource, setting, false));
    CMIDILearner& learner = *m_learners.back();
    SRowControls row;

    auto* name = new CGUIOpacityParamTextWidget(const_cast<DataModel::Objects::IConstCaptureParam*>(
                                                    &m_parameters.GetAt(index)),
                                                &GetThreadInvoker(), true, true);
    // Only the name is displayed; the parameter's value is not edited in this row.
    name->GetViewer().GetConverter().SetTemplate("{display_name}");
    name->GetDrawer().SetFont(build.normal);
    Graphics::CTextFormat left;
    left.horizontalAlignment = 0;
    name->GetDrawer().SetTextFormat(left);
    m_contentRoot->AddChild(name, 1, nullptr);
    build.table->AddChild(new GUI::CLightWidgetLayoutCell(name, 0, 0, 0, ELayoutType::Vertical), build.cellOptions,
                          1);
    AddUseGlobalSettingTarget(*name, *build.useGlobal);
    row.name = name;
    AddEmptyCell(build);

    // Wrappers over the setting: each control shows the setting's value after any
    // change (learning, the setting's clamping, an All Parameters control).
    auto wrap = [&](auto wrapper, const CParamInfo& info, int link) -> ICaptureParam&
    {
        wrapper->GetWritableInfo().CopyFrom(info);
        ICaptureParam& param = Keep(std::move(wrapper));
        if (link >= 0)
            m_links[std::size_t(link)]->AddTarget(&param);
        return param;
    };
    // Column links follow the use-global link in the list, in the order of the columns.
    int link = 1;
    // The counter moves on only for columns that exist. On an output page automation takes link 1
    // and MIDI link 2; on an input page MIDI takes link 1, which is how the numbers match the
    // links in either case.
    if (m_isOutput)
        row.automation = AddCheckBox(
            build,
            wrap(std::make_unique<CMIDICCBoolWrapper>(&setting, &IMIDICCSetting::IsAutomationEnabled,
                                                      &IMIDICCSetting::SetAutomationEnabled, changed),
                 MakeSwitchInfo(), link++),
            false);
    row.midi = AddCheckBox(build,
                           wrap(std::make_unique<CMIDICCBoolWrapper>(&setting, &IMIDICCSetting::IsMIDIEnabled,
                                                                     &IMIDICCSetting::SetMIDIEnabled, changed),
                                MakeSwitchInfo(), link++),
                           false);
    row.type = AddList(build,
                       wrap(std::make_unique<CMIDICCTypeWrapper>(&setting, &IMIDICCSetting::GetType,
                                                                 &IMIDICCSetting::SetType, changed),
                            CParamInfo(1, 0, 8, 0), link++),
                       false);
    const double channelMin = m_isOutput ? 1.0 : 0.0;
    row.channel = AddEditBox(build,
                             wrap(std::make_unique<CMIDICCIntWrapper>(&setting, &IMIDICCSetting::GetChannel,
                                                                      &IMIDICCSetting::SetChannel, changed),
                                  CParamInfo(1, channelMin, 16, channelMin), link++),
                             30);
    // The range ends at 16383, the largest 14-bit number (128 * 128 - 1), whatever type is chosen.
    // There is no column link, so each row keeps a number of its own.
    row.number = AddEditBox(build,
                            wrap(std::make_unique<CMIDICCIntWrapper>(&setting, &IMIDICCSetting::GetNumber,
                                                                     &IMIDICCSetting::SetNumber, changed),
                                 CParamInfo(1, 0, 16383, 0), -1),
                            42);
    // The button's value is the enabled state of the row's learner, so pressing it turns learning
    // on and releasing it turns learning off.
    row.learn = AddCheckBox(build, Keep(MakeEnableWrapper(learner)), true);
    AddEmptyCell(build);
    AddEmptyCell(build);
    // The last column link, hence no increment. The number, Learn, minimum and maximum columns
    // have none.
    row.curve = AddList(build,
                        wrap(std::make_unique<CMIDICCCurveWrapper>(&setting, &IMIDICCSetting::GetCurve,
                                                                   &IMIDICCSetting::SetCurve, changed),
                             CParamInfo(1, 0, 12, DataModel::Objects::kCurveLinear), link),
                        true);
    row.min = AddRangeControl(build, index, false);
    row.max = AddRangeControl(build, index, true);
    m_rows.push_back(row);
}

bool CMIDICCSettingsPane::OnCreated()
{
    // The host stays hidden while the page is built and is shown once everything has its place.
    m_contentHost.SetVisible(false);
    m_contentHost.Create(*this);

    SBuild build(m_contentHost);
    // This link has to be the first in the list, because AddParameterRow counts the column links
    // from 1. The list must therefore be empty here, as OnDestroyed leaves it.
    m_links.push_back(std::make_unique<CMultipleCaptureParamLink>());
    build.useGlobal = m_links.back().get();
    build.useGlobal->SetEnabled(true);
    build.useGlobal->SetReverse(true);

    bool options = false;
    if (m_useGlobalSetting != nullptr)
    {
        GUI::ILightWidget* label = nullptr;
        ICaptureParam& option =
            AddOptionRow(build, *m_useGlobalSetting, "Use global setting", false, m_useGlobalBox, label);
        // The source is connected before the table is built, so the link already has its state
        // when the controls are added. Without a use-global setting it has neither source nor
        // targets and does nothing.
        build.useGlobal->AddSource(&option);
        options = true;
    }
    // The send option appears only on an input page and only when its value was supplied. It
    // follows the use-global link, unlike the row above it.
    if (m_sendMIDIOnChange != nullptr && !m_isOutput)
    {
        AddOptionRow(build, *m_sendMIDIOnChange, "Send MIDI events when parameters values change", true,
                     m_sendMIDIBox, m_sendMIDILabel);
        options = true;
    }
    // The line divides the options from the table, so it is left out when there are no options.
    if (options)
    {
        auto* separator = new GUI::LightWidgets::CGraphicsLightWidget(
            new Graphics::CColorDrawer(MIDIPaneSystemColour(0), false), true);
        separator->SetSize({1, 1});
        m_contentRoot->AddChild(separator, 1, nullptr);
        auto* cell = new GUI::CLightWidgetLayoutCell(separator, 0, 0, 0, ELayoutType::Vertical);
        // Automatic sizing is off so that the cell keeps its height of 1, while the width option
        // stretches the line over the column.
        cell->SetAutoSize(false);
        cell->SetDefaultSize({1, 1});
        CLayoutOptions fullWidth;
        fullWidth.SetWidth(1.0);
        build.column.AddChild(cell, fullWidth, 1);
        m_separator = separator;
    }

    auto* table = new Layout::CTableLayoutCell(0, 0, 0, 0, 3, 3);
    table->SetAutoWidth(true);
    table->SetAutoHeight(true);
    build.column.AddChild(table, MIDIPaneAligned(EHAlign::Left, EVAlign::Top), 1);
    build.table = table;

    AddHeaderRow(build);
    // This row stays empty and sets the headers apart from the All Parameters row, which adds a
    // row of its own.
    build.table->AddRow(Layout::CTableRowDesc());
    AddAllParametersRow(build);
    Layout::CTableRowDesc spacer;
    spacer.height = 5;
    build.table->AddRow(spacer);
    // The constructor clamped against the parameters only, so the settings are checked here. With
    // 10 parameters, 8 settings and rows 5 to 9 requested, the end is 8 and rows 5, 6 and 7 are
    // built.
    const int end = std::min({m_firstRow + m_rowCount, m_settings.GetCount(), m_parameters.GetCount()});
    for (int i = m_firstRow; i < end; ++i)
        AddParameterRow(build, i);

    // Layout first, then the host's size, then the content and scroll bars that depend on that
    // size. The cells go away with `build` on return, while the controls keep the places they were
    // given.
    build.column.UpdateLayout();
    m_contentHost.SetSize(build.column.GetSize());
    SetContent(&m_contentHost, false);
    SetVerticalScrollEnabled(true);
    SetHorizontalScrollEnabled(true);
    // The native controls were created hidden and are shown only now that their places are final.
    for (auto& widget : m_widgets)
        widget->SetVisible(true);
    m_contentHost.SetVisible(true);
    UpdateScrollBars(true);
    return true;
}

void CMIDICCSettingsPane::OnDestroyed()
{
    // Links let go first, so that no value moves while the page is taken down;
    // controls go before the wrappers they show, wrappers before the learners.
    for (auto& link : m_links)
        link->Disconnect();
    // The links hold plain pointers to the wrappers, so they are gone before `m_captureObjects` is
    // cleared below.
    m_links.clear();
    m_widgets.clear();
    m_contentHost.ClearContent();
    m_captureObjects.clear();
    m_learners.clear();
    // The range fields that used this cursor were removed with the content above. The next build
    // makes a new one.
    m_rangeCursor.reset();
    m_headerTexts.clear();
    // The members from here on are only pointers to controls already destroyed; clearing them
    // keeps later calls from reaching dead objects.
    m_useGlobalBox = nullptr;
    m_sendMIDIBox = nullptr;
    m_sendMIDILabel = nullptr;
    m_separator = nullptr;
    m_allRow = SRowControls();
    m_rows.clear();
}

} // namespace Orvel::Audio::Plugin
