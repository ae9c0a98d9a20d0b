// The network device's settings dialog: its skin, the copies between the device and
// the skin's model, and the modal run behind the device's control panel.

#include "app/NetworkAudioDevicePrefsDialog.h"

#include <cmath>
#include <string>

#include "datamodel/capture/base/CaptureInterfaces.h"
#include "gui/core/WidgetAdapter.h"
#include "gui/dialogs/WindowUtilities.h"
#include "skin/model/SkinModel.h"

namespace Orvel::Audio::IO
{

namespace
{

namespace PrefsObj = DataModel::Objects;

// Shown when the window has no title and the skin supplies no name either; CreateStep replaces it
// with the skin's name once the skin is loaded.
constexpr const char* kNetworkPrefsDefaultTitle = "Network Device Settings";

// The skin after its name attribute; the name (the device's name and " Settings")
// goes between the two parts.
constexpr const char* kNetworkPrefsSkinHead =
    R"(<SKIN transparent="true" h_margin="20" v_margin="10" spacing="10" width="320" name=")";

// The text starts by closing the name attribute that the head leaves open. The ids are the link to
// the C++ code: the copy methods look parameters up by them, and RegisterActions supplies the
// actions. A new setting needs its PARAM or STRING, an entry in the trigger's event_ids, and a
// line in both copy methods; without the event entry, editing that setting alone would leave dirty
// at 0 and the edit would be dropped. Enumerations count from 0, so in "Local Host;Network" the
// value 1 is "Network" and shows the rows linked with x==1.
constexpr const char* kNetworkPrefsSkinBody = R"(">
  <DEFINE><CUS_TEXT base_type="TEXT" width="35%" text_h_align="left"/></DEFINE>
  <PARAM id="dirty" type="boolean" default="0"/>
  <PARAM id="has_buffer_size" type="boolean"/>
  <PARAM id="has_drift_comp" type="boolean"/>
  <STRING id="nickname" default="Audio/MIDI server"/>
  <PARAM id="buffer_size" type="integer" min="0" max="4096" value_format=".0" default="128"/>
  <PARAM id="rcv_scope" type="enumeration" enum_values="Local Host;Network"/>
  <PARAM id="rcv_port" type="integer" min="0" max="65535" value_format=".0" default="8080"/>
  <PARAM id="rcv_resampling_quality" type="enumeration" enum_values="Fast;Medium;Best"/>
  <PARAM id="rcv_upnp_enabled" type="enumeration" enum_values="Disabled;Enabled"/>
  <PARAM id="drift_comp_enabled" type="enumeration" enum_values="Disabled;Enabled"/>
  <PARAM id="send_enabled" type="enumeration" enum_values="Disabled;Enabled"/>
  <PARAM id="send_scope" type="enumeration" enum_values="Local Host;Network"/>
  <PARAM id="send_port" type="integer" min="0" max="65535" value_format=".0" default="8081"/>
  <STRING id="send_hostname" default="localhost"/>
  <PARAM id="send_compression" type="enumeration" enum_values="None;Lossless;Lossy UHD;Lossy HD;Lossy;Lossiest"/>
  <ACTION_TRIGGER action_id="dirtify" condition_formula="dirty==0.0"
    event_ids="nickname.value_changed;buffer_size.value_changed;rcv_scope.value_changed;rcv_port.value_changed;rcv_resampling_quality.value_changed;rcv_upnp_enabled.value_changed;drift_comp_enabled.value_changed;send_scope.value_changed;send_port.value_changed;send_hostname.value_changed;send_enabled.value_changed;send_compression.value_changed"/>
  <ROW width="100%">
    <CUS_TEXT value="Display Name:"/><TEXT_EDIT_BOX string_id="nickname" flex="1"/>
  </ROW>
  <ROW id="buffer_size_cell" width="100%" display="false">
    <CUS_TEXT value="Buffer Size:"/><PARAM_TEXT_EDIT_BOX param_id="buffer_size" content="{text_value}" flex="1"/>
  </ROW>
  <COLUMN width="100%" spacing="5">
    <TEXT value="RECEIVE FROM" font_weight="bold" h_align="left"/>
    <ROW width="100%">
      <CUS_TEXT value="Scope:"/><SYSTEM_PARAM_DROPDOWN_LIST param_id="rcv_scope" flex="1"/>
    </ROW>
    <ROW width="100%">
      <CUS_TEXT value="Port:"/><PARAM_TEXT_EDIT_BOX param_id="rcv_port" content="{text_value}" flex="1"/>
    </ROW>
    <ROW width="100%">
      <CUS_TEXT value="Resampling:"/><SYSTEM_PARAM_DROPDOWN_LIST param_id="rcv_resampling_quality" flex="1"/>
    </ROW>
    <ROW id="rcv_upnp_cell" width="100%" display="false">
      <CUS_TEXT value="UPnP Redirect:"/><SYSTEM_PARAM_DROPDOWN_LIST param_id="rcv_upnp_enabled" flex="1"/>
    </ROW>
    <ROW id="drift_comp_cell" width="100%" display="false">
      <CUS_TEXT value="Drift Comp:"/><SYSTEM_PARAM_DROPDOWN_LIST param_id="drift_comp_enabled" flex="1"/>
    </ROW>
  </COLUMN>
  <COLUMN width="100%" spacing="5">
    <ROW h_align="left" spacing="5">
      <SYSTEM_PARAM_CHECKBOX param_id="send_enabled"/>
      <LAYER_STACK>
        <TEXT value="SEND TO" font_weight="bold" h_align="left"/>
        <INVISIBLE_PARAM_BUTTON param_id="send_enabled" width="100%" height="100%"/>
      </LAYER_STACK>
    </ROW>
    <COLUMN id="send_to_cell" width="100%" spacing="5" display="false">
      <ROW width="100%">
        <CUS_TEXT value="Scope:"/><SYSTEM_PARAM_DROPDOWN_LIST param_id="send_scope" flex="1"/>
      </ROW>
      <ROW id="send_hostname_cell" width="100%" display="false">
        <CUS_TEXT value="Hostname/IP:"/><TEXT_EDIT_BOX string_id="send_hostname" flex="1"/>
      </ROW>
      <ROW width="100%">
        <CUS_TEXT value="Port:"/><PARAM_TEXT_EDIT_BOX param_id="send_port" content="{text_value}" flex="1"/>
      </ROW>
      <ROW width="100%">
        <CUS_TEXT value="Compression:"/><SYSTEM_PARAM_DROPDOWN_LIST param_id="send_compression" flex="1"/>
      </ROW>
    </COLUMN>
  </COLUMN>
  <ROW spacing="5">
    <SYSTEM_ACTION_BUTTON action_id="Cancel"/>
    <SYSTEM_ACTION_BUTTON action_id="Apply" default_button="true"/>
  </ROW>
  <PARAM_LINK from="has_buffer_size" to="buffer_size_cell.display" formula="x==1"/>
  <PARAM_LINK from="rcv_scope" to="rcv_upnp_cell.display" formula="x==1"/>
  <PARAM_LINK from="has_drift_comp" to="drift_comp_cell.display" formula="x==1"/>
  <PARAM_LINK from="send_enabled" to="send_to_cell.display" formula="x!=0"/>
  <PARAM_LINK from="send_scope" to="send_hostname_cell.display" formula="x==1"/>
</SKIN>
)";

int RoundNetworkPrefsValue(double value)
{
    // Model values are doubles, and a plain cast would cut 127.9 to 127, where lround gives 128.
    // Halves go away from zero, so 2.5 becomes 3.
    return static_cast<int>(std::lround(value));
}

void ShowNetworkPrefsDialogHook(CNetworkAudioDevice& device, void* parentWindow)
{
    CNetworkAudioDevicePrefsDialog::ShowModal(device, parentWindow);
}

} // namespace

// The skin text is made once, from the name the device has now; a later rename does not reach this
// dialog's title. A null device is accepted: the name is then just " Settings", and both copy
// methods return without doing anything.
CNetworkAudioDevicePrefsDialog::CNetworkAudioDevicePrefsDialog(CNetworkAudioDevice* device)
    : m_events(*this, &CWindow::GetEventsTarget()),
      m_device(device),
      m_skinText(MakeSkinText(device != nullptr ? device->GetName() : "")),
      m_closeCommand(this, &CNetworkAudioDevicePrefsDialog::CloseWindow, &GetThreadInvoker())
{
    m_skinWidget.GetSizeChangedEvent().Connect(&m_sizeCommand);
}

CNetworkAudioDevicePrefsDialog::~CNetworkAudioDevicePrefsDialog()
{
    // Disconnected first, so that a size change while the skin unloads cannot call FollowSkinSize
    // on a dialog that is being destroyed.
    m_skinWidget.GetSizeChangedEvent().Disconnect(&m_sizeCommand);
    // The skin goes before the window it lives in.
    m_skinWidget.UnloadSkin();
}

std::string CNetworkAudioDevicePrefsDialog::MakeSkinText(const char* deviceName)
{
    std::string name = deviceName != nullptr ? deviceName : "";
    name += " Settings";
    // The name lands in an attribute: markup characters are escaped.
    std::string escaped;
    // Each source character is looked at once, so the ampersands that the replacements bring in
    // are not escaped again: A&B becomes A&amp;B. A single quote can stay as it is because the
    // attribute is delimited by double quotes. Bytes outside ASCII pass through unchanged, which
    // keeps UTF-8 names whole.
    for (const char c : name)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return kNetworkPrefsSkinHead + escaped + kNetworkPrefsSkinBody;
}

void CNetworkAudioDevicePrefsDialog::FollowSkinSize()
{
    // Runs on the skin's size changes and once at the end of CreateStep. An empty size is ignored,
    // so the window does not collapse while the skin has no extent.
    const Core::C2DSize size = m_skinWidget.GetSize();
    if (size.width > 0 && size.height > 0)
        SetSize(size);
}

void CNetworkAudioDevicePrefsDialog::CloseWindow()
{
    // The handle test turns a second close request into a no-op. Destroying the window raises the
    // destroy event, and it is there, not here, that edits are written to the device.
    if (GetHandle() != nullptr)
        DestroyNative();
}

void CNetworkAudioDevicePrefsDialog::Dirtify()
{
    // Run by the skin's action trigger when a listed value changes while dirty is 0. The flag
    // decides in CopyModelToDevice whether anything is written back.
    SetParam("dirty", 1.0);
}

void CNetworkAudioDevicePrefsDialog::Cancel()
{
    // The flag has to be cleared before the close, because closing leads to CopyModelToDevice,
    // which writes nothing when dirty is 0. In the opposite order the cancelled edits could still
    // reach the device.
    SetParam("dirty", 0.0);
    m_closeCommand.Execute();
}

void CNetworkAudioDevicePrefsDialog::RegisterActions()
{
    // These ids must be in the model before the skin text is loaded, since its buttons and its
    // trigger refer to them by name.
    AppEngine::ISkinModel& model = m_skinWidget.GetSkinData().GetSkinModel();
    const auto add = [&](const char* id, const char* shownAs, Core::ICommand& command)
    {
        auto* action = new PrefsObj::CAction(&command, false);
        action->GetWritableActionInfo().SetName(shownAs);
        model.AddObject(id, static_cast<PrefsObj::IConstAction*>(action), nullptr, 1);
    };
    add("CloseWindow", "CloseWindow", m_closeCommand);
    add("dirtify", "dirtify", m_dirtifyCommand);
    add("Cancel", "Cancel", m_cancelCommand);
    // Apply has no saving code of its own: it runs the same command as CloseWindow, and the edits
    // are stored when the window is destroyed. Cancel differs just in clearing the dirty flag
    // first.
    add("Apply", "Ok", m_closeCommand);
}

bool CNetworkAudioDevicePrefsDialog::CreateStep(WinUi::HWND owner)
{
    // Stays false until every step has succeeded, so the destroy event of a window that failed
    // halfway copies nothing to the device.
    m_created = false;
    const bool native = CreateAsDialog(owner, kWindowFlags);
    const char* title = GetTitle();
    // Remembered before the default title is set, because afterwards the window would look titled
    // and the skin's name could no longer replace the default. A title the caller chose is kept.
    const bool untitled = title == nullptr || title[0] == '\0';
    if (untitled)
        SetTitle(kNetworkPrefsDefaultTitle);
    if (!native || GetHandle() == nullptr)
        return false;

    // A skin left from an earlier creation is dropped first, so the actions and the parameters go
    // into a fresh load.
    m_skinWidget.UnloadSkin();
    RegisterActions();
    if (!m_skinWidget.LoadSkinText(m_skinText.c_str(), nullptr, 1.0))
    {
        // No half-made dialog stays on screen, and nothing is written back.
        DestroyNative();
        return false;
    }
    if (untitled && m_skinWidget.GetSkinName()[0] != '\0')
        SetTitle(m_skinWidget.GetSkinName());
    // The model is filled after the load, which defines the parameters, and before the skin's
    // widget is created, so the controls start with the device's values and not the skin's
    // defaults.
    CopyDeviceToModel();
    if (!m_skinWidget.Create(*GUI::GetOrCreateWidgetAdapter(GetHandle())))
        return false;
    // The skin starts with its window and then delivers the value changes of the
    // copy to its edit trigger: a fresh dialog is clean all the same.
    SetParam("dirty", 0.0);
    // Called directly because the skin may have reached its size without the size event having
    // fired since the window exists.
    FollowSkinSize();
    m_created = true;
    return true;
}

void CNetworkAudioDevicePrefsDialog::CEvents::OnDestroy(const GUI::IEvent& event)
{
    GUI::CWidgetEventsTarget::OnDestroy(event);
    // Whatever closed the window (the skin's buttons, the close box, the owner), the
    // edits that were not cancelled go back once.
    if (m_dialog.m_created)
    {
        // Cleared before the copy, so a destroy event that arrives while the device is being
        // updated does not start a second one. The copy reads the skin's model, which must
        // therefore still be loaded at this point.
        m_dialog.m_created = false;
        m_dialog.CopyModelToDevice();
    }
}

double CNetworkAudioDevicePrefsDialog::GetParam(const char* id, double fallback)
{
    // An id that yields no numeric parameter gives the fallback and no error, so a misspelt id
    // goes unnoticed here. SetParam likewise ignores such an id.
    auto* param = Runtime::GetInterfaceAs<PrefsObj::IConstCaptureParam>(
        m_skinWidget.GetSkinData().GetSkinModel().GetObjects()->GetObject(id));
    return param != nullptr ? param->GetValue() : fallback;
}

void CNetworkAudioDevicePrefsDialog::SetParam(const char* id, double value)
{
    if (auto* param = Runtime::GetInterfaceAs<PrefsObj::ICaptureParam>(
            m_skinWidget.GetSkinData().GetSkinModel().GetObjects()->GetObject(id)))
        param->SetValue(value);
}

void CNetworkAudioDevicePrefsDialog::CopyDeviceToModel()
{
    if (m_device == nullptr)
        return;
    CNetworkAudioDevice& device = *m_device;
    auto* objects = m_skinWidget.GetSkinData().GetSkinModel().GetObjects();
    if (auto* nickname = Runtime::GetInterfaceAs<PrefsObj::ICaptureString>(objects->GetObject("nickname")))
        nickname->SetValue(device.GetDisplayName().c_str());
    // The device's "local" flag is the inverse of the list index: local is 0, "Local Host", and
    // otherwise 1, "Network". CopyModelToDevice turns it back by comparing with 0.
    SetParam("rcv_scope", device.IsServerLocal() ? 0.0 : 1.0);
    SetParam("rcv_port", device.GetServerPort());
    SetParam("rcv_resampling_quality", device.GetServerResamplingQuality());
    SetParam("rcv_upnp_enabled", device.IsServerUPnPEnabled() ? 1.0 : 0.0);
    SetParam("send_enabled", device.IsClientEnabled() ? 1.0 : 0.0);
    SetParam("send_scope", device.IsClientLocal() ? 0.0 : 1.0);
    SetParam("send_port", device.GetClientPort());
    if (auto* host = Runtime::GetInterfaceAs<PrefsObj::ICaptureString>(objects->GetObject("send_hostname")))
        host->SetValue(device.GetClientHostName().c_str());
    SetParam("send_compression", device.GetClientAudioCompression());
    // The has_ parameters drive the display of their rows through the skin's links. When the
    // device offers no buffer size, its row stays hidden and the parameter keeps the skin's
    // default of 128, which is not written back either.
    const bool offersBufferSize = device.HasPreferredBufferSize();
    SetParam("has_buffer_size", offersBufferSize ? 1.0 : 0.0);
    if (offersBufferSize)
        SetParam("buffer_size", device.GetPreferredBufferSize());
    const bool offersDriftComp = device.OffersDriftCompensation();
    SetParam("has_drift_comp", offersDriftComp ? 1.0 : 0.0);
    if (offersDriftComp)
        SetParam("drift_comp_enabled", device.GetDriftCompensation() ? 1.0 : 0.0);
    // Last, because the assignments above count as value changes and may have set the flag through
    // the skin's trigger.
    SetParam("dirty", 0.0);
}

void CNetworkAudioDevicePrefsDialog::CopyModelToDevice()
{
    // With no edits, or after Cancel, the device is left alone and no change notice goes out.
    if (m_device == nullptr || GetParam("dirty", 0.0) == 0.0)
        return;
    CNetworkAudioDevice& device = *m_device;
    auto* objects = m_skinWidget.GetSkinData().GetSkinModel().GetObjects();
    // The fallback passed in is the device's current value, so a parameter missing from the model
    // writes back what the device already has. With buffer_size at 256.0 the result is the integer
    // 256.
    const auto value = [&](const char* id, int fallback)
    { return RoundNetworkPrefsValue(GetParam(id, fallback)); };
    if (auto* nickname = Runtime::GetInterfaceAs<PrefsObj::IConstCaptureString>(objects->GetObject("nickname")))
        device.SetDisplayName(nickname->GetValue() != nullptr ? nickname->GetValue() : "");
    device.SetServerLocal(value("rcv_scope", device.IsServerLocal() ? 0 : 1) == 0);
    device.SetServerPort(value("rcv_port", device.GetServerPort()));
    device.SetServerResamplingQuality(value("rcv_resampling_quality", device.GetServerResamplingQuality()));
    // A bool fallback becomes 1 or 0 and is compared with 0 again, so it comes through unchanged.
    device.SetServerUPnPEnabled(value("rcv_upnp_enabled", device.IsServerUPnPEnabled()) != 0);
    device.SetClientEnabled(value("send_enabled", device.IsClientEnabled()) != 0);
    device.SetClientAudioCompression(value("send_compression", device.GetClientAudioCompression()));
    device.SetClientLocal(value("send_scope", device.IsClientLocal() ? 0 : 1) == 0);
    device.SetClientPort(value("send_port", device.GetClientPort()));
    if (auto* host = Runtime::GetInterfaceAs<PrefsObj::IConstCaptureString>(objects->GetObject("send_hostname")))
        device.SetClientHostName(host->GetValue() != nullptr ? host->GetValue() : "");
    // The device is asked again instead of reading has_buffer_size, so the setter is called just
    // when the device itself offers the setting.
    if (device.HasPreferredBufferSize())
        device.SetBufferSize(value("buffer_size", device.GetPreferredBufferSize()));
    if (device.OffersDriftCompensation())
        device.SetDriftCompensation(value("drift_comp_enabled", device.GetDriftCompensation()) != 0);
    // One notice after all the setters, so whoever reacts to it finds the complete new settings
    // and not a mixture of old and new.
    device.NotifySettingsChanged();
}

void CNetworkAudioDevicePrefsDialog::ShowModal(CNetworkAudioDevice& device, void* parentWindow)
{
    // The dialog lives on this stack frame, and the device must outlast the call, because the
    // destroy event writes to it. If creation fails, the method returns without showing anything
    // or reporting it.
    CNetworkAudioDevicePrefsDialog dialog(&device);
    // Kept hidden until it has its final size and is centred, so the user does not see it move.
    dialog.SetVisible(false);
    if (!dialog.Create(static_cast<WinUi::HWND>(parentWindow)))
        return;
    dialog.BringToFront();
    GUI::CenterWindow(dialog);
    dialog.SetVisible(true);
    dialog.RunModal(true);
}

void RegisterNetworkAudioDevicePrefsDialog()
{
    // Has to run before a device's control panel is opened for that panel to show this dialog. The
    // hook is a plain function pointer, so a small free function passes the call on to ShowModal.
    SetNetworkControlPanelHook(&ShowNetworkPrefsDialogHook);
}

} // namespace Orvel::Audio::IO
