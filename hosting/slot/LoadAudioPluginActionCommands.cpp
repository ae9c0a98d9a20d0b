// The slot's menu commands that choose a new plug-in (from a file or the
// clipboard), map all its parameters and pick the slot's colour. Each model
// change is a gesture (capture, set, release), so it is one edit for the
// history and the skin's listeners.

#include "hosting/slot/LoadAudioPluginAction.h"

#include "actions/objects/ObjectClipboardData.h"
#include "core/files/FolderList.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/persistence/CustomPropertySerializers.h"
#include "datamodel/persistence/PropertyValueFiles.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/dialogs/FileDialogs.h"
#include "gui/widgets/ColorDialog.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "hosting/common/PluginFolders.h"
#include "hosting/common/PluginParamDescription.h"
#include "hosting/slot/LoadAudioPluginActionClipboard.h"
#include "hosting/windows/PluginEditorWindow.h"
#include "plugin/midi/LinkFunctions.h"
#include "pluginhost/ParamsMappingTable.h"
#include "serialization/ObjectClipboard.h"
#include "serialization/StdContainerSerializer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace Orvel::Audio::PluginHost
{

using DataModel::Objects::ICaptureParam;
using DataModel::Objects::IDynamicPropertyValue;
using Slot = CLoadAudioPluginAction;

namespace
{

constexpr double kSlotColorScale = 1.0 / 255.0;

WinUi::HWND SlotOwnerWindow(GUI::IWidget* widget)
{
    return widget != nullptr ? widget->GetNativeHandle() : nullptr;
}

// A value that does not offer the pending-load interface counts as fully loaded.
bool SlotNewValuePending(const IDynamicPropertyValue& value)
{
    const auto* pending = Runtime::GetConstInterfaceAs<DataModel::IPendingPropertyValueLoad>(&value);
    return pending != nullptr && pending->IsLoadPending();
}

std::uint8_t SlotColorByte(double value)
{
    // The clamp has to come before the cast, because converting a double outside the byte range is
    // undefined. Adding 0.5 rounds to the nearest step: 0.5 becomes 127.5, then 128; 1.0 becomes
    // 255.5, which truncates to 255; -0.2 becomes 0.
    const double scaled = std::clamp(value * 255.0, 0.0, 255.0);
    return static_cast<std::uint8_t>(scaled + 0.5);
}

// Writes every reported colour into the slot's three parameters at once.
class CSlotColorCallback : public GUI::Dialogs::IColorDialogCallback
{
public:
    explicit CSlotColorCallback(ICaptureParam* const (&color)[3]) : m_color(color) {}
    // Neither checks for null nor captures: OnSelectColor has tested all three parameters and
    // holds their gestures open while this is called.
    void SetColor(const Graphics::CColor& colour) override
    {
        m_color[0]->SetValue(colour.red * kSlotColorScale);
        m_color[1]->SetValue(colour.green * kSlotColorScale);
        m_color[2]->SetValue(colour.blue * kSlotColorScale);
    }

private:
    // A reference to the caller's array, not a copy, so the array must outlive the callback.
    ICaptureParam* const (&m_color)[3];
};

} // namespace

void Slot::OnLoadVST()
{
    std::string folders;
    // Only a missing parameter or a null string falls back to the default folders; an empty string
    // is used as it is. The dialog then starts in the first folder of the list.
    if (m_bound.vstPath != nullptr && m_bound.vstPath->GetValue() != nullptr)
    {
        folders = m_bound.vstPath->GetValue();
    }
    else
    {
        folders = Hosting::GetDefaultVST2FolderList();
    }
    std::vector<std::string> list;
    Core::SplitFolderList(list, folders.c_str());
    OpenPluginFile(Core::GetFolderListEntry(list, 0), "*.so", "VST");
}

void Slot::OnLoadVST3()
{
    // The vector stays alive during the call below, which receives a pointer into its first
    // string.
    const std::vector<std::string> folders = Hosting::GetDefaultVST3Folders();
    // A VST 3 plug-in is a "*.vst3" bundle folder; the dialog accepts one as a file.
    OpenPluginFile(folders.empty() ? nullptr : folders.front().c_str(), "*.vst3", "VST3");
}

// Loads the chosen file completely before it touches the slot, so a cancelled dialog, an unknown
// file type or a failed load changes nothing. After that the data of the old plug-in is reset
// first, and the new value goes into the property last.
void Slot::OpenPluginFile(const char* initialFolder, const char* pattern, const char* formatName)
{
    DataModel::Objects::ICaptureCustomProperty* property = m_bound.pluginProperty;
    if (property == nullptr)
    {
        return;
    }
    GUI::Dialogs::CFileOpenDialog dialog;
    const std::string format = formatName != nullptr ? formatName : "";
    dialog.SetTitle(("Open " + format + " (64-bit)").c_str());
    dialog.SetFileMustExist(true);
    dialog.SetInitialFolder(initialFolder);
    dialog.AddFilter((format + " Plug-In").c_str(), pattern);
    char* chosen = nullptr;
    if (!dialog.Show(m_bound.widget, &chosen) || chosen == nullptr)
    {
        return;
    }
    // Takes ownership of the path the dialog allocated, so the returns below free it with
    // delete[].
    const std::unique_ptr<char[]> path(chosen);
    // The loader is named after the extension ("so_file_loader", "vst3_file_loader"),
    // with "ANY_file_loader" as the fallback; a name without extension has none.
    const std::unique_ptr<DataModel::IDynamicPropertyValueLoader> loader(
        DataModel::FindPropertyFileHandler<DataModel::IDynamicPropertyValueLoader>(property->GetInfo(), path.get(),
                                                                                   "_file_loader", "ANY_file_loader"));
    if (loader == nullptr)
    {
        return;
    }
    const std::unique_ptr<IDynamicPropertyValue> value(loader->Load(path.get()));
    // Choosing the plug-in the slot already holds ends here, which keeps its mapping, name and
    // colour.
    if (value == nullptr || value->Equals(property->GetValue()))
    {
        return;
    }
    AttachNewPluginValue(*value);
    // Mapped indexes refer to the parameters of the old plug-in, so they are dropped before the
    // new one arrives.
    AssignParameter(-1);
    if (IsAlive())
    {
        SetParamGesture(m_bound.bypass, 0.0);
    }
    SetStringGesture(m_bound.customName, "");
    ResetSlotColor();
    StoreNewPluginValue(*value);
}

// Each component returns to the default in its own parameter info, as a separate gesture.
// Components that are not bound are skipped, so a slot with no colour or only part of one is fine.
void Slot::ResetSlotColor()
{
    for (ICaptureParam* component : m_bound.color)
    {
        if (component != nullptr)
        {
            SetParamGesture(component, component->GetInfo().GetDefault());
        }
    }
}

void Slot::RemovePlugin()
{
    DataModel::Objects::ICaptureCustomProperty* property = m_bound.pluginProperty;
    if (property == nullptr)
    {
        return;
    }
    AssignParameter(-1);
    // The name goes with the plug-in: no edit step of its own.
    if (m_bound.customName != nullptr)
    {
        m_bound.customName->SetValue("");
    }
    ResetSlotColor();
    property->Capture();
    property->SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    property->Release();
}

void Slot::CutPlugin()
{
    // The copy must come first: RemovePlugin clears the value, the name and the mapping that
    // CopyPlugin reads.
    CopyPlugin();
    RemovePlugin();
}

void Slot::AttachNewPluginValue(IDynamicPropertyValue& value)
{
    // Without m_delayLoad there is nothing to attach. Both callers do this before
    // StoreNewPluginValue hands the value to the property.
    if (m_delayLoad != nullptr)
    {
        m_delayLoad->AttachPluginExtension(&value);
    }
}

// Expects pluginProperty to be bound; OpenPluginFile and OnPaste have both checked it.
void Slot::StoreNewPluginValue(const IDynamicPropertyValue& value)
{
    DataModel::Objects::ICaptureCustomProperty* property = m_bound.pluginProperty;
    property->Capture();
    property->SetValue(value);
    property->Release();
    // A value still loading shows its editor when the load is done (OnDelayedLoadDone).
    const bool editorOpen = m_editorWindow != nullptr && m_editorWindow->IsCreated();
    // The pending state is read from the value the property now holds, not from the argument. An
    // editor window that already exists is not opened a second time.
    if (!SlotNewValuePending(property->GetValue()) && !editorOpen)
    {
        ShowEditorOrReportError(true, true);
    }
}

// Works in two phases: the clipboard first yields an object of the right class, which gets its
// context and only then its content. Both can fail, and both come before the first change to the
// slot, so a failed paste leaves the plug-in, mapping and name as they were.
void Slot::OnPaste()
{
    DataModel::Objects::ICaptureCustomProperty* property = m_bound.pluginProperty;
    if (property == nullptr)
    {
        return;
    }
    System::IClipboard& system = GUI::GetSystemClipboard();
    Serialization::CObjectClipboard clipboard(&system);
    const char* typeId = Runtime::TypeIdOf<IAudioPluginPropertyValue>();
    std::unique_ptr<IAudioPluginPropertyValue> value(
        static_cast<IAudioPluginPropertyValue*>(clipboard.CreatePastedObject(typeId, "")));
    if (value == nullptr)
    {
        return;
    }
    // The value receives a pointer to these settings, so they must stay in scope while PasteObject
    // fills it.
    CAudioProcessingSettings settings;
    BuildProcessingSettings(settings);
    Plugin::ApplyContextInterfaces(*value, property->GetInfo().GetUserData(), m_bound.global, &settings);
    if (!clipboard.PasteObject(*value, typeId, ""))
    {
        return;
    }
    AttachNewPluginValue(*value);
    AssignParameter(-1);
    if (m_bound.customName != nullptr)
    {
        // A clipboard without a name gives "", which clears the name of the previous plug-in
        // instead of leaving it on the new one.
        const std::string name = ReadSlotClipboardName(system);
        SetStringGesture(m_bound.customName, name.c_str());
    }
    if (m_extraReceiver != nullptr && m_extraReceiver->CanLoadData(system))
    {
        m_extraReceiver->LoadData(system);
    }
    StoreNewPluginValue(*value);
}

void Slot::OnPasteWithMap()
{
    // Must run before the mapping is built, because a successful paste drops the slot's mapping
    // and would undo assignments made earlier.
    OnPaste();
    DataModel::Objects::ICaptureCustomProperty* property = m_bound.mappingProperty;
    if (property == nullptr)
    {
        return;
    }
    std::vector<int> indexes;
    if (!ReadSlotClipboardParamsMap(GUI::GetSystemClipboard(), indexes))
    {
        return;
    }
    // The capture starts only after the list was read, so the returns above leave no gesture open.
    property->Capture();
    // Assignments go into a local copy of the table, and the property is set once at the end, so
    // listeners see one change instead of one per parameter.
    CParamsMappingTable table;
    if (const auto* current = Runtime::GetConstInterfaceAs<CParamsMappingTable>(&property->GetValue()))
    {
        table = *current;
    }
    bool anyAssigned = false;
    // Starts as true so that an empty list does not count as a failed assignment.
    bool lastAssigned = true;
    for (int index : indexes)
    {
        lastAssigned = AssignParameterInTable(table, index);
        // The first failure ends the loop, but earlier assignments stay. With indexes 3, 5, 8 and
        // two free controls, 3 and 5 are mapped, 8 fails, the table is stored with both, and the
        // message below appears.
        if (!lastAssigned)
        {
            break;
        }
        anyAssigned = true;
    }
    if (anyAssigned)
    {
        property->SetValue(table);
    }
    property->Release();
    if (!lastAssigned && m_bound.widget != nullptr)
    {
        GUI::ShowErrorMessageBox(SlotOwnerWindow(m_bound.widget),
                                 "Could not map all parameters: all controls are already assigned.",
                                 "Incomplete Parameter Mapping");
    }
}

void Slot::OnAssignParameter(int paramIndex)
{
    // A false result is reported only for a real parameter index in a slot that has a mapping
    // property. A negative index asks for no control, so "all controls are already assigned" would
    // be the wrong message for it.
    if (AssignParameter(paramIndex) || paramIndex < 0 || m_bound.mappingProperty == nullptr ||
        m_bound.widget == nullptr)
    {
        return;
    }
    GUI::ShowErrorMessageBox(SlotOwnerWindow(m_bound.widget),
                             "Could not map parameter: all controls are already assigned.",
                             "Parameter Mapping Failed");
}

void Slot::OnMapAllParams()
{
    DataModel::Objects::ICaptureCustomProperty* property = m_bound.mappingProperty;
    if (property == nullptr)
    {
        return;
    }
    property->Capture();
    CParamsMappingTable table;
    if (const auto* current = Runtime::GetConstInterfaceAs<CParamsMappingTable>(&property->GetValue()))
    {
        table = *current;
    }
    // Removes the old assignments from the copy first, so the parameters are mapped afresh rather
    // than added to what was there. Without a plug-in or a mapping index the loop below is
    // skipped, and this cleared table is what gets stored.
    AssignParameterInTable(table, -1);
    bool complete = true;
    Plugin::IAudioPlugin* plugin = GetPlugin();
    const bool hasValue = m_bound.constPluginProperty != nullptr &&
                          Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(
                              &m_bound.constPluginProperty->GetValue()) != nullptr;
    if (hasValue && m_config.mappingIndex != -1 && plugin != nullptr)
    {
        const Plugin::CConstParamObjects& params = plugin->GetAudioProcessor()->GetConstParams();
        const int count = params.GetCount();
        for (int i = 0; i < count && complete; ++i)
        {
            // Hidden parameters use up no control and cannot make the mapping incomplete. With
            // parameters 0 to 3, number 1 hidden and two controls, 0 and 2 are mapped, 3 fails and
            // the loop stops.
            if (!Hosting::IsPluginParamHidden(params.GetAt(i).GetInfo()))
            {
                complete = AssignParameterInTable(table, i);
            }
        }
    }
    if (!complete)
    {
        // A bound message parameter takes the notice in place of a message box; the box is the
        // fallback and needs a widget as its owner.
        if (m_bound.message != nullptr)
        {
            SetStringGesture(m_bound.message, "Not enough controls for all parameters.");
        }
        else if (m_bound.widget != nullptr)
        {
            GUI::ShowWarningMessageBox(SlotOwnerWindow(m_bound.widget),
                                       "All parameters could not be mapped: not enough controls available.",
                                       "Not Enough Controls for All Parameters");
        }
    }
    // Stored even when incomplete, so the parameters that did get a control stay mapped.
    property->SetValue(table);
    property->Release();
}

void Slot::OnSelectColor()
{
    ICaptureParam* const(&color)[3] = m_bound.color;
    // All three components are needed, as the callback writes them together without checking.
    if (color[0] == nullptr || color[1] == nullptr || color[2] == nullptr)
    {
        return;
    }
    const Graphics::CColor initial{SlotColorByte(color[0]->GetValue()), SlotColorByte(color[1]->GetValue()),
                                   SlotColorByte(color[2]->GetValue())};
    GUI::Dialogs::CColorDialog dialog;
    dialog.SetInitialColor(&initial);
    for (ICaptureParam* component : color)
    {
        // The gestures stay open for as long as the dialog is shown, so the many colours reported
        // while the user drags form one edit per component. Capture and release must stay paired
        // around both outcomes: a cancel also writes values, and does so before the release.
        component->Capture();
    }
    CSlotColorCallback callback(color);
    if (!dialog.ShowForWidget(m_bound.widget, callback))
    {
        // The dialog previews live; a cancel puts back what was there.
        callback.SetColor(initial);
    }
    for (ICaptureParam* component : color)
    {
        component->Release();
    }
}

} // namespace Orvel::Audio::PluginHost
