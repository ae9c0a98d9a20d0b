#pragma once

// How many channels and buses a hosted processor runs with when its place in
// a filter offers another layout: a mono place runs a stereo processor in
// stereo, extra inputs are dropped unless the processor takes them (a side
// chain gets a second input bus), and a processor that widens gets as many
// output buses as it multiplies the channels. The bus counts travel in the
// settings' two adapter values (input buses, output buses).
//
// CAutoAudioIOMappingFactory hands such a mapper to whoever asks a
// named-objects factory for "AudioInitConfig" as IAudioInitConfig.

#include "core/objects/NamedObjectsFactory.h"
#include "core/objects/TypeInfo.h"
#include "datamodel/processing/Filter.h"

#include <memory>

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::DSP::IAudioInitConfig, "IAudioInitConfig",
                        "{A0BE585B-1E48-4115-926B-735420DD2024}");

namespace Orvel::Audio::DSP
{

// The name under which the factory serves a mapper.
inline constexpr char kAudioInitConfigName[] = "AudioInitConfig";

struct CAutoAudioIOMapperSettings
{
    // 0 = no minimum.
    std::int32_t minimumInputs = 0;
    std::int32_t minimumOutputs = 0;
    // Applied first; not owned, may be null.
    IAudioInitConfig* further = nullptr;
};

class CAutoAudioIOMapper : public IAudioInitConfig
{
public:
    explicit CAutoAudioIOMapper(const CAutoAudioIOMapperSettings& settings = {}) : m_settings(settings) {}

    const CAutoAudioIOMapperSettings& GetSettings() const { return m_settings; }
    void SetSettings(const CAutoAudioIOMapperSettings& settings) { m_settings = settings; }

    // Channel counts and bus counts (adapter values 1 and 2) for the processor
    // described by processInfo; rate, block size and flag pass unchanged.
    CProcessingSettings& AdaptSettings(CProcessingSettings& result, const IProcessInfo& processInfo,
                                       const CProcessingSettings& requested) override;

private:
    CAutoAudioIOMapperSettings m_settings;
};

class CAutoAudioIOMappingFactory : public Runtime::IClonableNamedObjectsFactory
{
public:
    // Serves mappers without minimums or further configuration.
    CAutoAudioIOMappingFactory() = default;
    // Serves copies of a mapper with these settings.
    explicit CAutoAudioIOMappingFactory(const CAutoAudioIOMapperSettings& settings);
    CAutoAudioIOMappingFactory(const CAutoAudioIOMappingFactory& other);
    ~CAutoAudioIOMappingFactory() override = default;

    // A new mapper (an IAudioInitConfig*) for "AudioInitConfig" asked as
    // IAudioInitConfig; null for any other name or interface.
    void* GetObject(const char* name, const char* interfaceId, System::IThreadInvoker* context) const override;
    // Serves IAudioInitConfig only; deletes the given mapper.
    bool ServesInterface(void* object, const char* interfaceId) const override;
    // The factory lists no names.
    Core::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return new CAutoAudioIOMappingFactory(*this); }

private:
    std::unique_ptr<CAutoAudioIOMapper> m_prototype;
};

} // namespace Orvel::Audio::DSP
