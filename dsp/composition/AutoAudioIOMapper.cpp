#include "dsp/composition/AutoAudioIOMapper.h"

#include "datamodel/processing/ProcessInfo.h"

#include <algorithm>
#include <cstring>

namespace Orvel::Audio::DSP
{

CProcessingSettings& CAutoAudioIOMapper::AdaptSettings(CProcessingSettings& result, const IProcessInfo& processInfo,
                                                        const CProcessingSettings& requested)
{
    CProcessingSettings asked = requested;
    if (m_settings.further != nullptr)
    {
        CProcessingSettings further = requested;
        asked = m_settings.further->AdaptSettings(further, processInfo, requested);
    }
    result = asked;
    std::int32_t& inputs = result.inputChannels;
    std::int32_t& outputs = result.outputChannels;
    std::int32_t& inputBuses = result.adapterValue1;
    std::int32_t& outputBuses = result.adapterValue2;
    inputs = std::max(inputs, m_settings.minimumInputs);
    outputs = std::max(outputs, m_settings.minimumOutputs);
    const std::int32_t shared = std::min(inputs, outputs);
    const int processorInputs = processInfo.GetInputs().GetCount();
    const int processorOutputs = processInfo.GetOutputs().GetCount();

    if (outputs < inputs)
    {
        if (processorInputs <= processorOutputs)
        {
            // The processor has no use for the extra inputs.
            inputs = shared;
            inputBuses = 1;
            outputBuses = 1;
        }
        else if (inputs > 0 && inputBuses < 2)
        {
            // The extra inputs are a side chain.
            inputBuses = 2;
        }
    }
    else if (inputs < outputs)
    {
        if (processorInputs >= processorOutputs)
        {
            inputs = shared;
            outputs = shared;
            inputBuses = 1;
            outputBuses = 1;
        }
        else if (outputs > 0 && outputBuses < 2)
        {
            // A processor that widens: one output bus per input's worth of outputs.
            outputBuses = inputs != 0 ? outputs / inputs : 2;
        }
    }
    if (asked.inputChannels == 1 && asked.outputChannels == 2)
    {
        // A mono-to-stereo place runs the processor in stereo.
        inputs = 2;
        outputs = 2;
        inputBuses = 1;
        outputBuses = 1;
    }
    return result;
}

// Factory -----------------------------------------------------------------------------

CAutoAudioIOMappingFactory::CAutoAudioIOMappingFactory(const CAutoAudioIOMapperSettings& settings)
    : m_prototype(std::make_unique<CAutoAudioIOMapper>(settings))
{
}

CAutoAudioIOMappingFactory::CAutoAudioIOMappingFactory(const CAutoAudioIOMappingFactory& other)
    : INamedObjectsFactory(), IClonableNamedObjectsFactory(),
      m_prototype(other.m_prototype ? std::make_unique<CAutoAudioIOMapper>(*other.m_prototype) : nullptr)
{
}

void* CAutoAudioIOMappingFactory::GetObject(const char* name, const char* interfaceId, System::IThreadInvoker*) const
{
    if (name == nullptr || interfaceId == nullptr || std::strcmp(interfaceId, Runtime::TypeIdOf<IAudioInitConfig>()) != 0 ||
        std::strcmp(name, kAudioInitConfigName) != 0)
        return nullptr;
    auto* mapper = m_prototype ? new CAutoAudioIOMapper(*m_prototype) : new CAutoAudioIOMapper();
    return static_cast<IAudioInitConfig*>(mapper);
}

bool CAutoAudioIOMappingFactory::ServesInterface(void* object, const char* interfaceId) const
{
    if (interfaceId == nullptr || std::strcmp(interfaceId, Runtime::TypeIdOf<IAudioInitConfig>()) != 0)
        return false;
    delete static_cast<IAudioInitConfig*>(object);
    return true;
}

} // namespace Orvel::Audio::DSP
