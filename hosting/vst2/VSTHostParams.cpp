#include "hosting/vst2/VSTHostParams.h"

#include "core/threads/EventProvider.h"
#include "core/strings/StringFunctions.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "hosting/common/HostedText.h"
#include "hosting/common/PluginParamDescription.h"
#include "platform/vst2/VST2Extensions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Orvel::Audio::VSTHost
{

using namespace Platform::VST2;
using DataModel::Objects::IParamValueToText;

namespace
{

// Buffers handed to the effect are one byte longer than the size asked of it,
// and that byte stays 0: an effect that writes the whole size still ends terminated.
constexpr std::size_t kVSTParamTextSize = 256;

char* NewParamText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

std::string PercentText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.0f", value * 100.0);
    return buffer;
}

// The value as the display extension receives it: 0 for values whose
// exponent bits are all zero (zero and denormals).
float DisplayExtensionValue(double value)
{
    const float f = static_cast<float>(value);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof(bits));
    return (bits & 0x7F800000u) == 0 ? 0.0f : f;
}

// A value the effect gives outside 0..1 (or not a number) is no usable default.
double OpenedParamDefault(float value)
{
    return std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 1.0);
}

bool ParseParamNumber(const char* text, double& value)
{
    double parsed = 0.0;
    if (Core::ParseDouble(text, parsed) <= 0)
        return false;
    value = parsed;
    return true;
}

class CVSTParamValueToText : public IParamValueToText
{
public:
    explicit CVSTParamValueToText(const CVSTHostParamAdapter* adapter) : m_adapter(adapter) {}

    void ValueToText(double value, char** text) const override
    {
        if (text == nullptr)
            return;
        std::string converted;
        *text = m_adapter != nullptr && m_adapter->ValueToText(value, converted) ? NewParamText(converted) : nullptr;
    }
    bool TextToValue(const char* text, double* value) const override
    {
        double converted = 0.0;
        if (m_adapter == nullptr || value == nullptr || !m_adapter->TextToValue(text, converted))
            return false;
        *value = converted;
        return true;
    }
    IParamValueToText* Clone() const override { return new CVSTParamValueToText(m_adapter); }

private:
    const CVSTHostParamAdapter* m_adapter;
};

} // namespace

CVSTHostParamAdapter::CVSTHostParamAdapter()
    : m_info(2, 0.0, 1.0, 0.0, nullptr, nullptr, nullptr, new CVSTParamValueToText(this)),
      m_valueChanged(std::make_unique<System::CMTEventProvider>()),
      m_captureEvent(std::make_unique<System::CMTEventProvider>()),
      m_releaseEvent(std::make_unique<System::CMTEventProvider>())
{
}

CVSTHostParamAdapter::~CVSTHostParamAdapter() = default;

std::string CVSTHostParamAdapter::ReadEffectText(int opcode, std::size_t bufferSize) const
{
    std::vector<char> buffer(bufferSize + 1, 0);
    m_effect->dispatcher(m_effect, opcode, m_index, 0, buffer.data(), 0.0f);
    buffer[bufferSize] = 0;
    return Hosting::MakeHostedTextUTF8(buffer.data());
}

void CVSTHostParamAdapter::ReadDescription()
{
    m_name = ReadEffectText(effGetParamName, kVSTParamTextSize);
    m_unit = ReadEffectText(effGetParamLabel, kVSTParamTextSize);
    m_percent = true;
    if (m_displayExtension)
    {
        std::vector<char> buffer(kVSTParamTextSize + 1, 0);
        const intptr_t answer =
            m_effect->dispatcher(m_effect, effVendorSpecific, ORVEL_VST2_DISPLAY_EXTENSION_INDEX, m_index,
                                 buffer.data(), 0.0f);
        if (answer >= ORVEL_VST2_DISPLAY_EXTENSION_ANSWER && buffer[0] != 0)
            m_percent = false;
    }
    // A fill, not a copy of "%": GCC 12 warns falsely (-Wrestrict) on the copy here.
    if (m_percent)
        m_unit.assign(1, '%');
    m_label = ReadEffectText(effGetParamLabel, kVSTParamTextSize);
}

void CVSTHostParamAdapter::Setup(AEffect* effect, VSTHostCallbackProc host, int index, bool displayExtension,
                                 bool withMetadata)
{
    m_effect = effect;
    m_host = host;
    m_index = index;
    m_displayExtension = displayExtension;
    if (m_effect == nullptr)
        return;
    ReadDescription();
    m_info.SetName(m_name.c_str());
    m_info.SetUnit(m_unit.c_str());
    // Read once, right after the effect was opened: its own default.
    const float opened = m_effect->getParameter(m_effect, m_index);
    m_info.SetDefault(OpenedParamDefault(opened));
    m_announced.store(opened);
    if (withMetadata)
    {
        auto* metadata = new DataModel::Objects::CMTSharedMetadata();
        m_displayChanged = Hosting::CreatePluginParamDescription(*metadata, m_info);
        m_info.AttachUserData(metadata, true);
        m_metadata = metadata;
    }
}

double CVSTHostParamAdapter::GetValue() const
{
    if (m_effect == nullptr)
        return 0.0;
    if (m_pending.load(std::memory_order_acquire))
        return static_cast<double>(m_pendingValue.load(std::memory_order_relaxed));
    return static_cast<double>(m_effect->getParameter(m_effect, m_index));
}

void CVSTHostParamAdapter::SetValue(double value)
{
    if (m_effect == nullptr)
        return;
    const float f = static_cast<float>(value);
    if (static_cast<float>(GetValue()) == f)
        return;
    GiveToEffect(f);
    // The host callback turns this into OnValueChanged: the event fires once.
    if (m_host != nullptr)
        m_host(m_effect, audioMasterAutomate, m_index, 0, nullptr, f);
}

void CVSTHostParamAdapter::SetValueSilently(double value)
{
    if (m_effect != nullptr)
        GiveToEffect(static_cast<float>(value));
}

void CVSTHostParamAdapter::CallSetParameter(float value)
{
    // An effect may report the value back from inside setParameter, on this
    // thread: that echo is ours. Reports from the effect's other threads
    // meanwhile are its own and count.
    const Hosting::CHostedValueBeingSet being(this);
    m_effect->setParameter(m_effect, m_index, value);
}

void CVSTHostParamAdapter::GiveToEffect(float value)
{
    IVSTParamGate* gate = m_gate.load();
    if (gate == nullptr || gate->OpenDirect(false))
    {
        // A value given now replaces one still waiting.
        m_pending.store(false, std::memory_order_release);
        CallSetParameter(value);
        if (gate != nullptr)
            gate->CloseDirect();
        return;
    }
    m_pendingValue.store(value, std::memory_order_relaxed);
    m_pending.store(true, std::memory_order_release);
    if (m_anyPending != nullptr)
        m_anyPending->store(true, std::memory_order_release);
}

void CVSTHostParamAdapter::ApplyPending()
{
    if (m_effect == nullptr || !m_pending.exchange(false, std::memory_order_acq_rel))
        return;
    CallSetParameter(m_pendingValue.load(std::memory_order_relaxed));
}

void CVSTHostParamAdapter::SetGate(IVSTParamGate* gate, std::atomic<bool>* anyPending)
{
    m_anyPending = anyPending;
    m_gate.store(gate);
}

const char* CVSTHostParamAdapter::GetValueText() const
{
    if (m_effect == nullptr)
        return NewParamText("");
    const std::string display = ReadEffectText(effGetParamDisplay, kVSTParamTextSize + 1);
    if (display.empty())
        return NewParamText(PercentText(GetValue()));
    return NewParamText(m_label.empty() ? display : display + " " + m_label);
}

void CVSTHostParamAdapter::SetValueFromText(const char* text)
{
    if (m_effect == nullptr || text == nullptr)
        return;
    // The effect may take the text itself, and may write into the buffer it is
    // given: it gets a zeroed copy of the size effects assume.
    char copy[kVSTParamTextSize] = {};
    std::strncpy(copy, text, kVSTParamTextSize - 1);
    // The effect sets the value itself when it parses: that call must not
    // meet a block in progress any more than setParameter may. Typing is rare,
    // so this waits for the block rather than handing the text over.
    IVSTParamGate* gate = m_gate.load();
    if (gate != nullptr && !gate->OpenDirect(true))
        return;
    const float before = static_cast<float>(GetValue());
    intptr_t parsed = 0;
    {
        const Hosting::CHostedValueBeingSet being(this);
        parsed = m_effect->dispatcher(m_effect, effString2Parameter, m_index, 0, copy, 0.0f);
    }
    if (parsed != 0)
        m_pending.store(false, std::memory_order_release); // the effect's value is the newest
    const float after = parsed != 0 ? m_effect->getParameter(m_effect, m_index) : before;
    if (gate != nullptr)
        gate->CloseDirect();
    if (parsed != 0)
    {
        // Reported like a change of ours, so that the controls bound to the
        // parameter, the slot's mapping and the preset's changed mark hear it.
        if (after != before && m_host != nullptr)
            m_host(m_effect, audioMasterAutomate, m_index, 0, nullptr, after);
        return;
    }
    double value = 0.0;
    if (!ParseParamNumber(copy, value))
        return;
    SetValue(std::clamp(value * 0.01, m_info.GetMin(), m_info.GetMax()));
}

bool CVSTHostParamAdapter::ValueToText(double value, std::string& text) const
{
    if (m_effect == nullptr)
        return false;
    if (m_displayExtension)
    {
        std::vector<char> buffer(kVSTParamTextSize + 1, 0);
        const intptr_t answer =
            m_effect->dispatcher(m_effect, effVendorSpecific, ORVEL_VST2_DISPLAY_EXTENSION_INDEX, m_index,
                                 buffer.data(), DisplayExtensionValue(value));
        buffer[kVSTParamTextSize - 1] = 0;
        if (answer >= ORVEL_VST2_DISPLAY_EXTENSION_ANSWER && buffer[0] != 0)
        {
            text = Hosting::MakeHostedTextUTF8(buffer.data());
            return true;
        }
    }
    text = PercentText(value);
    return true;
}

bool CVSTHostParamAdapter::TextToValue(const char* text, double& value) const
{
    if (m_effect == nullptr || text == nullptr)
        return false;
    if (m_displayExtension)
    {
        std::vector<char> buffer(kVSTParamTextSize + 1, 0);
        std::strncpy(buffer.data(), text, kVSTParamTextSize - 1);
        const intptr_t answer = m_effect->dispatcher(m_effect, effVendorSpecific, effString2Parameter, m_index,
                                                     buffer.data(), 0.0f);
        buffer[kVSTParamTextSize] = 0;
        if (answer >= ORVEL_VST2_DISPLAY_EXTENSION_ANSWER && buffer[0] != 0)
        {
            double parsed = 0.0;
            ParseParamNumber(buffer.data(), parsed);
            value = parsed;
            return true;
        }
    }
    if (!m_percent)
        return false;
    double parsed = 0.0;
    if (!ParseParamNumber(text, parsed))
        return false;
    value = parsed * 0.01;
    return true;
}

Core::IEventProvider& CVSTHostParamAdapter::GetValueChangedEvent() const
{
    return *m_valueChanged;
}

Core::IEventProvider& CVSTHostParamAdapter::GetCaptureEvent() const
{
    return *m_captureEvent;
}

Core::IEventProvider& CVSTHostParamAdapter::GetReleaseEvent() const
{
    return *m_releaseEvent;
}

void CVSTHostParamAdapter::Capture()
{
    if (m_captured.load())
        return;
    if (m_host != nullptr && m_effect != nullptr)
    {
        // The host callback answers with OnBeginEdit.
        m_host(m_effect, audioMasterBeginEdit, m_index, 0, nullptr, 0.0f);
        if (m_captured.load())
            return;
        OnBeginEdit();
        return;
    }
    // Nobody to tell without a host callback.
    m_captured.store(true);
}

void CVSTHostParamAdapter::Release()
{
    if (!m_captured.load())
        return;
    if (m_host != nullptr && m_effect != nullptr)
    {
        m_host(m_effect, audioMasterEndEdit, m_index, 0, nullptr, 0.0f);
        if (!m_captured.load())
            return;
        OnEndEdit();
        return;
    }
    m_captured.store(false);
}

void CVSTHostParamAdapter::OnBeginEdit()
{
    if (!m_captured.exchange(true))
        m_captureEvent->Notify();
}

void CVSTHostParamAdapter::OnEndEdit()
{
    if (m_captured.exchange(false))
        m_releaseEvent->Notify();
}

void CVSTHostParamAdapter::OnValueChanged()
{
    // During a change of the effect's state the comparison at its end tells the change, once.
    if (Hosting::CHostedValueBeingSet::IsBeingSetHere(this) || (m_stateChanges != nullptr && m_stateChanges->RunsOnThisThread()))
        return;
    // The audio thread neither waits for the listeners' lock nor runs them.
    IVSTParamGate* gate = m_gate.load();
    if (m_reports != nullptr && (Hosting::CHostedBlockScope::IsBlockThread() || (gate != nullptr && gate->IsAudioThread())))
    {
        m_reports->HandOver(m_index);
        return;
    }
    Announce();
}

void CVSTHostParamAdapter::NotifyValueChanged()
{
    Announce();
}

void CVSTHostParamAdapter::Announce()
{
    m_announced.store(static_cast<float>(GetValue()));
    m_valueChanged->Notify();
}

void CVSTHostParamAdapter::TakeHandedOverReport()
{
    if (m_effect == nullptr)
        return;
    // A value the host told already (a load's own event, the same value
    // reported again) is no change.
    const float value = static_cast<float>(GetValue());
    if (!Hosting::SameReportedValue(m_announced.exchange(value), value))
        m_valueChanged->Notify();
}

void CVSTHostParamAdapter::RefreshInfo()
{
    if (m_effect == nullptr)
        return;
    CVSTHostParamAdapter fresh;
    fresh.Setup(m_effect, nullptr, m_index, m_displayExtension, false);
    // The default stays the value the effect was opened with.
    fresh.m_info.SetDefault(m_info.GetDefault());
    if (m_metadata != nullptr)
        Hosting::UpdatePluginParamDescription(*m_metadata, fresh.GetInfo());
    if (auto* notify = dynamic_cast<Core::INotify*>(m_displayChanged))
        notify->Notify();
}

CVSTHostParamsAdapter::CVSTHostParamsAdapter(AEffect* effect, VSTHostCallbackProc host, bool displayExtension)
    : m_count(effect != nullptr ? std::max(effect->numParams, 0) : 0),
      m_params(std::make_unique<CVSTHostParamAdapter[]>(static_cast<std::size_t>(m_count))),
      m_reports(m_count, *this), m_stateChanges(*this, m_count, &m_reports)
{
    for (int i = 0; i < m_count; ++i)
    {
        m_params[i].Setup(effect, host, i, displayExtension, true);
        m_params[i].SetStateChanges(&m_stateChanges);
        m_params[i].SetReports(&m_reports);
    }
}

void CVSTHostParamsAdapter::TakeHandedOverReport(int index)
{
    m_params[index].TakeHandedOverReport();
}

bool CVSTHostParamsAdapter::OnAudioThread() const
{
    IVSTParamGate* gate = m_gate.load();
    return Hosting::CHostedBlockScope::IsBlockThread() || (gate != nullptr && gate->IsAudioThread());
}

void CVSTHostParamsAdapter::OnEffectGesture(int opcode, int index)
{
    if (index < 0 || index >= m_count || (opcode != audioMasterBeginEdit && opcode != audioMasterEndEdit))
        return;
    // The audio thread neither waits for the listeners' lock nor runs them.
    if (OnAudioThread())
    {
        m_reports.HandOverCall(opcode, index, opcode == audioMasterEndEdit ? index : -1);
        return;
    }
    if (opcode == audioMasterBeginEdit)
        m_params[index].OnBeginEdit();
    else
        m_params[index].OnEndEdit();
}

void CVSTHostParamsAdapter::OnUpdateDisplay()
{
    // Every description is read from the effect and its listeners told: never on the audio thread.
    if (OnAudioThread())
        m_reports.HandOverCall(audioMasterUpdateDisplay, 0);
    else
        RefreshInfos();
}

void CVSTHostParamsAdapter::TakeHandedOverCall(int code, int argument)
{
    if (code == audioMasterUpdateDisplay)
    {
        RefreshInfos();
        return;
    }
    if (argument < 0 || argument >= m_count || !m_params[argument].HasEffect())
        return;
    if (code == audioMasterBeginEdit)
        m_params[argument].OnBeginEdit();
    else if (code == audioMasterEndEdit)
        m_params[argument].OnEndEdit();
}

void CVSTHostParamsAdapter::RefreshInfos()
{
    for (int i = 0; i < m_count; ++i)
        m_params[i].RefreshInfo();
}

void CVSTHostParamsAdapter::SetGate(IVSTParamGate* gate)
{
    m_gate.store(gate);
    for (int i = 0; i < m_count; ++i)
        m_params[i].SetGate(gate, &m_anyPending);
}

void CVSTHostParamsAdapter::ApplyPendingValues()
{
    if (!m_anyPending.exchange(false, std::memory_order_acq_rel))
        return;
    for (int i = 0; i < m_count; ++i)
        m_params[i].ApplyPending();
}

} // namespace Orvel::Audio::VSTHost
