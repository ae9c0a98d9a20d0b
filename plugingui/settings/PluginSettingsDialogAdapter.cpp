/*
 * Runs the plug-in settings dialog modally over a set of values and brings the results back. Run
 * wraps the values in views and local holders, builds the dialog on top of them, restores the
 * layout, selects a page and then blocks in ShowModal. Afterwards it saves the layout and copies
 * the holders back. The dialog works on references and pointers to Run's locals, so these are
 * declared before it and destroyed after it.
 */
#include "plugingui/settings/PluginSettingsDialogAdapter.h"

#include "core/base/CollectionViews.h"
#include "datamodel/capture/gestures/CaptureText.h"
#include "gui/dialogs/WindowUtilities.h"
#include "plugin/midi/MIDICCMessage.h"
#include "plugingui/settings/PluginSettingsDialog.h"

#include <optional>

namespace Orvel::Audio::Plugin
{

namespace
{

using CSettingsListView = Core::TVectorAdapter<CMIDICCSetting, IMIDICCSetting, std::vector<CMIDICCSetting>>;
using CParameterView = TConstObjectsView<DataModel::Objects::IConstCaptureParam, DataModel::Objects::ICaptureParam>;
using COutputParameterView =
    TConstObjectsView<DataModel::Objects::IConstCaptureParam, DataModel::Objects::IConstCaptureParam>;

// Returns a pointer into the holder, or null when the source is empty. The pointer is good only
// while the holder lives and is not refilled, which is why the holders sit beside the dialog in
// Run.
template <class Value, class T>
Value* SettingsDialogValueOrNull(std::optional<Value>& holder, const std::optional<T>& source)
{
    if (!source.has_value())
        return nullptr;
    holder.emplace(*source);
    return &*holder;
}

template <class Value, class T>
void SettingsDialogValueBack(const std::optional<Value>& holder, std::optional<T>& target)
{
    // The holder was filled only if the optional had a value, so an absent setting stays absent
    // instead of turning into false or 0.
    if (holder.has_value())
        target = holder->GetValue();
}

} // namespace

bool CPluginSettingsDialogAdapter::Run(WinGdi::HWND__* owner, CPluginSettingsValues& values,
                                       Serialization::CMemDataObject& layout)
{
    // Without a message source learning has nothing to hear: an idle message stands in.
    CMIDICCMessage idleSource;
    const IConstMIDICCMessage& source = values.ccSource != nullptr ? *values.ccSource : idleSource;
    DataModel::CCaptureText skinFile(values.skinFile.c_str());
    CParameterView inputParameters(values.params);
    COutputParameterView outputParameters(values.outputParams);
    CSettingsListView inputSettings(values.inputSettings);
    CSettingsListView outputSettings(values.outputSettings);
    std::optional<CSettingsRealValue> refreshRate;
    std::optional<CSettingsBoolValue> useGlobalSkin;
    std::optional<CSettingsBoolValue> useGlobalInput;
    std::optional<CSettingsBoolValue> useGlobalOutput;
    std::optional<CSettingsBoolValue> sendMIDI;

    // C++ leaves the evaluation order of these arguments open; it does not matter, as each call
    // touches a holder of its own.
    CPluginSettingsDialog dialog(source, skinFile, inputParameters, inputSettings, outputParameters, outputSettings,
                                 SettingsDialogValueOrNull(refreshRate, values.outputRefreshRate),
                                 SettingsDialogValueOrNull(useGlobalSkin, values.useGlobalSkin),
                                 SettingsDialogValueOrNull(useGlobalInput, values.useGlobalInputMappings),
                                 SettingsDialogValueOrNull(useGlobalOutput, values.useGlobalOutputMappings),
                                 SettingsDialogValueOrNull(sendMIDI, values.sendMIDIForInputParams));
    dialog.SetShowSkinSettings(values.skinSelection);
    // Kept hidden until title, position, layout and tab are set, so the user does not see the
    // window change.
    dialog.SetVisible(false);
    if (!dialog.Create(owner))
        return false;
    dialog.SetTitle(values.title.c_str());
    GUI::CenterWindow(dialog);
    dialog.DeSerialize(layout);
    // Only the current preset's window is opened on a tab. The dialog counts its
    // tabs as if "General" were always there; the output pages come after every
    // input page.
    const bool presetMode = !values.outputRefreshRate.has_value();
    // The global window ignores the page. For a preset with 3 input pages, page 2 selects tab 1 +
    // 3 = 4, after "General" (0) and the input pages (1 to 3). Page -1 matches no branch and
    // leaves the restored tab.
    if (!presetMode)
    {
    }
    else if (values.page == 0 || values.page == 1)
        dialog.SelectTab(values.page);
    else if (values.page == 2 && dialog.GetOutputPageCount() > 0)
        dialog.SelectTab(1 + dialog.GetInputPageCount());
    dialog.SetVisible(true);
    const bool confirmed = dialog.ShowModal();

    // From here on the results are written back even if the user cancelled; the caller has to
    // check the returned flag before applying them.
    layout.Clear();
    dialog.Serialize(layout);
    // A std::string must not be assigned a null pointer, so a null skin file becomes an empty
    // string.
    values.skinFile = skinFile.GetValue() != nullptr ? skinFile.GetValue() : "";
    SettingsDialogValueBack(refreshRate, values.outputRefreshRate);
    SettingsDialogValueBack(useGlobalSkin, values.useGlobalSkin);
    SettingsDialogValueBack(useGlobalInput, values.useGlobalInputMappings);
    SettingsDialogValueBack(useGlobalOutput, values.useGlobalOutputMappings);
    SettingsDialogValueBack(sendMIDI, values.sendMIDIForInputParams);
    return confirmed;
}

PluginSettingsDialogFactory MakeDefaultPluginSettingsDialogFactory()
{
    return [] { return std::make_unique<CPluginSettingsDialogAdapter>(); };
}

} // namespace Orvel::Audio::Plugin
