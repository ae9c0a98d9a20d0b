/*
 * Edits one control's MIDI CC setting through a model of wrappers, in an input form or an output
 * form. The constructor prepares the metadata view first and then the model objects, since the
 * range objects attach that view. OnCreated builds the header and the control row later and finds
 * the objects by key. The form flag decides on the automation field, the channel range, the order
 * of the curve names and the title, so the model and the row must test it alike.
 */
#include "plugingui/setup/ControlSetupDialog.h"

#include "core/base/Ownership.h"
#include "datamodel/persistence/MetadataItems.h"
#include "datamodel/proxies/FilteredMetadata.h"
#include "gui/controls/params/ParamTextControl.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/support/ResourcesManager.h"
#include "plugin/midi/MIDILearners.h"
#include "plugingui/setup/SetupDialogWrapperInstances.h"

#include <algorithm>
#include <cstring>

namespace Orvel::Audio::Plugin
{

using DataModel::Objects::CFilteredMetadata;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamValueCurve;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::ICaptureParam;

namespace
{

constexpr int kControlDialogBoolean = 0;
constexpr int kControlDialogInteger = 1;

// Presents a getter and setter pair of the setting as a parameter with a double value, so that
// bool, int, enum and double members can all sit in one model.
template <typename V>
using TControlSettingWrapper =
    DataModel::TCaptureValueWrapper<IMIDICCSetting, IConstParamInfo, CParamInfo, V, DataModel::TWrapperSetType<V>,
                                    DataModel::DefaultGetValueConverter<V, double, DataModel::TWrapperSetType<V>>>;
using TControlLearnWrapper = DataModel::TCaptureValueWrapper<Core::IEnable, IConstParamInfo, CParamInfo, bool, bool,
                                                             DataModel::DefaultGetValueConverter<bool, double, bool>>;

} // namespace

CGUIControlSetupDialog::CGUIControlSetupDialog(IMIDICCSetting& setting, const IConstMIDICCMessage& learnSource,
                                               const IConstParamInfo& paramInfo, Core::ICapture& gesture,
                                               bool output)
    : CGUISetupDialogBase(learnSource, gesture, setting.GetChangedEvent(),
                          std::make_unique<CMIDILearner>(learnSource, setting, false)),
      m_setting(setting), m_paramInfo(paramInfo), m_isOutput(output)
{
    if (const auto* metadata = paramInfo.GetUserData())
    {
        // The view passes on the parameter's metadata but hides "default_value", because the range
        // fields reset to their own defaults. The const_cast is there only to fit the view's
        // constructor.
        m_metadataView = new CFilteredMetadata(const_cast<Runtime::IClonableNamedObjectsFactory*>(metadata),
                                               "default_value");
        // The model takes ownership through the adapter, so m_metadataView is a plain pointer that
        // must not be deleted here.
        GetModel().AddOwnedObject(new CoreUtilities::TDestroyAdapter<CFilteredMetadata>(m_metadataView));
    }
    // Has to follow the creation of the view: AddRangeObject skips the metadata while
    // m_metadataView is null.
    AddModelObjects();
    GetModel().SetEnabled(true);
}

CGUIControlSetupDialog::~CGUIControlSetupDialog()
{
    Shutdown();
}

std::vector<const char*> CGUIControlSetupDialog::CurveNames(bool output)
{
    std::vector<const char*> names(std::begin(kInputCurveNames), std::end(kInputCurveNames));
    // Only the words are mirrored, not the stored value. Curve value 2 reads "Fast 3" on the input
    // form and "Slow 3" on the output form, while 6, the middle of 13 names, is "Linear" on both.
    if (output)
        std::reverse(names.begin(), names.end());
    return names;
}

void CGUIControlSetupDialog::AddModelObjects()
{
    using S = IMIDICCSetting;
    Core::IEventProvider* changed = &GetChangeProxy();
    auto add = [this](const char* key, auto* wrapper, const CParamInfo& info)
    {
        wrapper->GetWritableInfo().CopyFrom(info);
        AddToModel(key, static_cast<ICaptureParam*>(wrapper));
    };
    // OnCreated adds the check box for this key under the same condition; the two must stay in
    // step.
    if (m_isOutput)
        add("automationEnabled",
            new TControlSettingWrapper<bool>(&m_setting, &S::IsAutomationEnabled, &S::SetAutomationEnabled, changed),
            MakeInfo(kControlDialogBoolean, 0.0, 1.0, 0.0, "automationEnabled"));
    add("midiEnabled", new TControlSettingWrapper<bool>(&m_setting, &S::IsMIDIEnabled, &S::SetMIDIEnabled, changed),
        MakeInfo(kControlDialogBoolean, 0.0, 1.0, 0.0, "midiEnabled"));
    // Values 0 to 8 cover the nine entries of kTypeNames.
    add("type", new TControlSettingWrapper<S::EEventTrigger>(&m_setting, &S::GetType, &S::SetType, changed),
        MakeInfo(kControlDialogInteger, 0.0, 8.0, 0.0, "type"));
    // Output goes to one channel at least; input also listens to "any" (0).
    add("channel", new TControlSettingWrapper<int>(&m_setting, &S::GetChannel, &S::SetChannel, changed),
        m_isOutput ? MakeInfo(kControlDialogInteger, 1.0, 16.0, 1.0, "channel")
                   : MakeInfo(kControlDialogInteger, 0.0, 16.0, 0.0, "channel"));
    // 16383 is the largest 14-bit number, as NRPN needs. The field keeps this one range whatever
    // type is selected.
    add("number", new TControlSettingWrapper<int>(&m_setting, &S::GetNumber, &S::SetNumber, changed),
        MakeInfo(kControlDialogInteger, 0.0, 16383.0, 0.0, "number"));
    // The range matches the 13 curve names, and the default 6 is "Linear".
    add("curve", new TControlSettingWrapper<EParamValueCurve>(&m_setting, &S::GetCurve, &S::SetCurve, changed),
        MakeInfo(kControlDialogInteger, 0.0, 12.0, 6.0, "curve"));
    AddRangeObject("min", false);
    AddRangeObject("max", true);
    // Bound to the learner and its own event, because learning is a state of the dialog and not
    // part of the setting.
    auto* learn = new TControlLearnWrapper(&GetLearner(), &Core::IConstEnable::IsEnabled, &Core::IEnable::SetEnabled,
                                           &GetLearner().GetEnabledChangedEvent());
    add("learn", learn, MakeInfo(kControlDialogBoolean, 0.0, 1.0, 0.0, "learn"));
}

void CGUIControlSetupDialog::AddRangeObject(const char* key, bool isMax)
{
    using S = IMIDICCSetting;
    // Working on a copy gives both fields the parameter's limits without touching the parameter
    // itself. For a range of 20 to 2000, "min" gets the default 20 and "max" gets 2000.
    CParamInfo info(m_paramInfo);
    // A reset returns the field to the end of the range, not to the parameter's default.
    info.SetDefault(isMax ? info.GetMax() : info.GetMin());
    auto* wrapper = isMax ? new TControlSettingWrapper<double>(&m_setting, &S::GetMax, &S::SetMax, &GetChangeProxy())
                          : new TControlSettingWrapper<double>(&m_setting, &S::GetMin, &S::SetMin, &GetChangeProxy());
    wrapper->GetWritableInfo().CopyFrom(info);
    // Attached after CopyFrom, so the copy cannot replace it. Both range fields share this one
    // view, and the model remains its owner.
    if (m_metadataView != nullptr)
        wrapper->GetWritableInfo().AttachUserData(m_metadataView, false);
    AddToModel(key, static_cast<ICaptureParam*>(wrapper));
}

// For a parameter named "cutoff" and shown as "Filter Cutoff", the quoted part is "cutoff / Filter
// Cutoff". If the shown name is null, empty or equal to the name, only the name appears.
std::string CGUIControlSetupDialog::MakeTitle() const
{
    const char* name = m_paramInfo.GetName();
    std::string title = "\"";
    title += name != nullptr ? name : "";
    if (m_paramInfo.GetUserData() != nullptr)
    {
        DataModel::CDisplayNameLookup lookup;
        DataModel::InitDisplayNameLookup(lookup, &m_paramInfo);
        const char* shown = DataModel::GetDisplayNameOrName(lookup);
        // strcmp must not get a null pointer, so a missing name is compared as an empty string.
        if (shown != nullptr && *shown != '\0' && std::strcmp(shown, name != nullptr ? name : "") != 0)
            title += std::string(" / ") + shown;
        // The lookup's object is released by hand, and only after the title has copied the shown
        // text, which may belong to that object.
        DataModel::DeleteHeldObject(lookup);
    }
    title += "\"";
    title += m_isOutput ? " - MIDI & Automation Output Settings" : " - MIDI & Automation Input Settings";
    return title;
}

bool CGUIControlSetupDialog::OnCreated()
{
    if (!BeginBuild(MakeTitle()))
        return false;
    std::vector<std::pair<const char*, const char*>> headers;
    if (m_isOutput)
        headers.emplace_back("Enable", "Autom.");
    headers.emplace_back("Enable", "MIDI");
    headers.emplace_back("MIDI Control", "Type");
    // Taken before "Channel" is added, so the size is that column's index: 2 on the input form, 3
    // on the output form.
    const int channelColumn = int(headers.size());
    headers.emplace_back("Channel", m_isOutput ? "(1-16)" : "(0-16)");
    headers.emplace_back("MIDI", "Ctrl #");
    // Three blank headers stand over the "Learn" box and the two empty cells. They keep
    // "Response", "Min" and "Max" above their controls; a cell added to the row needs a header
    // here too.
    headers.emplace_back(nullptr, nullptr);
    headers.emplace_back(nullptr, nullptr);
    headers.emplace_back(nullptr, nullptr);
    headers.emplace_back("Control", "Response");
    headers.emplace_back("Control", "Min");
    headers.emplace_back("Control", "Max");
    AddHeaderRow(headers, channelColumn);

    // The calls below fill the row from left to right, so their order must follow the headers.
    BeginControlRow();
    if (m_isOutput)
        AddCheckBox("automationEnabled", nullptr, 0);
    AddCheckBox("midiEnabled", nullptr, 0);
    AddDropDownList("type", std::vector<const char*>(std::begin(kTypeNames), std::end(kTypeNames)), 100, false);
    AddEditBox("channel", 30);
    AddEditBox("number", 40);
    AddCheckBox("learn", "Learn", 60);
    AddEmptyCell();
    AddEmptyCell();
    AddDropDownList("curve", CurveNames(m_isOutput), 72, true);
    AddValueField("min");
    AddValueField("max");
    EndBuild();
    return true;
}

void CGUIControlSetupDialog::AddValueField(const char* key)
{
    // The object must already be in the model under this key. If it is not, no cell is added.
    ICaptureParam* param = FindParam(key);
    if (param == nullptr)
        return;
    auto* field = new DataModel::GUIWidgets::CGUIParamTextControl(param, &GetTimerProvider(), &GetThreadInvoker(),
                                                                  false, true);
    auto& converter = field->GetViewer().GetConverter();
    const char* unit = m_paramInfo.GetUnit();
    // A null or empty unit selects the template without the unit, which also avoids a trailing
    // space.
    converter.SetTemplate(unit != nullptr && *unit != '\0' ? "{text_value} {unit}" : "{text_value}");
    converter.GetNumberFormat().SetValueSuffix(true);
    Graphics::CTextDrawer& drawer = field->GetTextGraphics().GetDrawer();
    drawer.SetFont(GetNormalFont());
    Graphics::CTextFormat format;
    format.flags = 1;
    format.verticalAlignment = 1;
    format.horizontalAlignment = 2;
    drawer.SetTextFormat(format);
    drawer.SetAutoSizeFlags(false, true);
    // 70 scaled units are the least width; a field that is already wider keeps its own.
    field->SetSize({std::max(field->GetSize().width, GUI::ApplyTextScaleFactor(70)), 14});
    field->SetPixelRange(100);
    std::unique_ptr<GUI::ICursor> cursor(Graphics::CreateSystemCursor(7));
    field->SetCursor(dynamic_cast<GUI::CCursor*>(cursor.get()));
    AddLightCell(field);
    RegisterControl(field->GetParamControl());
}

} // namespace Orvel::Audio::Plugin
