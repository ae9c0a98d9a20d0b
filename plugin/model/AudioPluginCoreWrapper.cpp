#include "plugin/model/AudioPluginCoreWrapper.h"

#include "core/objects/NamedObjectsFactory.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/processing/Filter.h"

namespace Orvel::Audio::Plugin
{

bool IsSelfPluginProperty(const DataModel::Objects::IConstCustomPropertyInfo& info)
{
    const Runtime::IClonableNamedObjectsFactory* metadata = info.GetUserData();
    if (metadata == nullptr)
        return false;
    const std::unique_ptr<DataModel::Objects::IConstCaptureParam> mark(
        Runtime::GetNamedObject<DataModel::Objects::IConstCaptureParam>(*metadata, "self_plugin"));
    return mark != nullptr && mark->GetValue() != 0.0;
}

CAudioPluginCoreWrapper::CAudioProcessor::CAudioProcessor(CAudioPluginInternalsBase& model)
    : m_model(model), m_inputs(*model.GetInputParams())
{
    m_inputs.GetAt(0).GetValueChangedEvent().AddListener(&m_bypassListener);
    m_bypassed.store(m_inputs.GetAt(0).GetValue() > 0.5);
    CMTInputStrings& strings = model.GetBridge().GetInputStrings();
    for (int i = 0; i < strings.GetCount(); ++i)
        m_strings.push_back(std::make_unique<CInputStringView>(strings.GetElement(i)));
}

CAudioPluginCoreWrapper::CAudioProcessor::~CAudioProcessor()
{
    m_inputs.GetAt(0).GetValueChangedEvent().Disconnect(&m_bypassListener);
}

const DSP::IProcessInfo& CAudioPluginCoreWrapper::CAudioProcessor::GetProcessInfo() const
{
    return m_model.GetCore()->GetProcessInfo();
}

const DSP::IIOConfiguration& CAudioPluginCoreWrapper::CAudioProcessor::GetCurrentIOConfiguration() const
{
    return m_model.GetCore()->GetCurrentIOConfiguration();
}

int CAudioPluginCoreWrapper::CAudioProcessor::GetTailSize() const
{
    return m_model.GetCore()->GetTailSize();
}

int CAudioPluginCoreWrapper::CAudioProcessor::GetLatency() const
{
    return m_model.GetCore()->GetLatency();
}

void CAudioPluginCoreWrapper::CAudioProcessor::SetBypass(bool bypass)
{
    const bool before = m_bypassed.exchange(bypass);
    m_inputs.GetAt(0).SetValue(bypass ? 1.0 : 0.0);
    if (before != bypass)
        m_bypassChanged.Notify();
}

void CAudioPluginCoreWrapper::CAudioProcessor::OnBypassParam()
{
    const bool bypass = m_inputs.GetAt(0).GetValue() > 0.5;
    if (m_bypassed.exchange(bypass) != bypass)
        m_bypassChanged.Notify();
}

void CAudioPluginCoreWrapper::CAudioProcessor::SetParamValue(int index, double value)
{
    if (index < 0 || index >= m_inputs.GetCount())
        return;
    m_inputs.GetAt(index).SetValue(value);
}

CAudioPluginCoreWrapper::CAudioPluginCoreWrapper(CAudioPluginInternalsBase& model)
    : m_model(model), m_processor(model)
{
}

const DataModel::Objects::IConstProductInfo& CAudioPluginCoreWrapper::GetProductInfo() const
{
    return m_model.GetProductInfo();
}

const Core::IConstVector<IPreset>* CAudioPluginCoreWrapper::GetFactoryPresets()
{
    return &m_model.GetFactoryPresets();
}

} // namespace Orvel::Audio::Plugin
