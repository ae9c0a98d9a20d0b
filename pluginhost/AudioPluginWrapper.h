#pragma once

// Runs a loaded plug-in of any format oversampled: the wrapped plug-in
// processes at the host's rate times a ratio behind two libsamplerate
// converters, while the host keeps seeing a plug-in at its own rate. MIDI
// times, the transport position, the latency and the tail are translated both
// ways, with the converters' delays counted in. A separate ratio and quality
// may apply while rendering offline.
//
// Everything but the processor is the wrapped plug-in's own: state, presets,
// editor, parameters and the bypass pass through unchanged.

#include "audiodata/AudioStreams.h"
#include "datamodel/processing/AudioStream.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "plugin/interfaces/AudioPlugin.h"

#include <memory>
#include <vector>

namespace Orvel::Audio
{
class CMultiChannelResampler;
} // namespace Orvel::Audio

namespace Orvel::Audio::PluginHost
{

class CAudioPluginWrapper : public Plugin::IAudioPlugin
{
public:
    // The processing face: converts each block up, runs the wrapped processor,
    // converts back.
    class CAudioProcessorWrapper : public Plugin::IAudioProcessor
    {
    public:
        // `ratio` (values below 1 count as 1) and converter `quality` (0 fastest,
        // 2 best, other values medium) while processing in real time.
        CAudioProcessorWrapper(Plugin::IAudioProcessor& inner, double ratio, int quality);
        ~CAudioProcessorWrapper() override;
        CAudioProcessorWrapper(const CAudioProcessorWrapper&) = delete;
        CAudioProcessorWrapper& operator=(const CAudioProcessorWrapper&) = delete;

        // Offline ratio 0 and quality -1: as in real time. Takes effect at the
        // next Init, or at the next block whose offline state differs.
        void SetOfflineSettings(double offlineRatio, int offlineQuality);

        // Initialises the wrapped processor at sampleRate x ratio with blocks up
        // to ceil(maxBlockSize x ratio), builds the converters and measures their
        // delays. Allocates; owner's thread, processing stopped.
        void Init(double sampleRate, const Plugin::CAudioInitSettings& settings) override;
        // When the block's offline flag differs from the last Init's or block's
        // and the offline settings differ from the real-time ones, the wrapper
        // re-initialises itself first (on the audio thread, allocating).
        void Process(Plugin::CAudioProcessData& block) override;
        // The wrapped latency at the host rate plus both converters' delays, in
        // host samples, rounded.
        int GetLatency() const override;
        // The wrapped tail at the host rate (through the real-time ratio); a
        // negative tail (endless) passes unchanged.
        int GetTailSize() const override;

        // The effective ratio (at least 1) and quality of the current state.
        double GetEffectiveRatio() const;
        int GetEffectiveQuality() const;
        // Converter delays in host samples; 0 without converters.
        double GetUpLatency() const { return m_upLatency; }
        double GetDownLatency() const { return m_downLatency; }

        const DSP::IProcessInfo& GetProcessInfo() const override;
        const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override;
        void Start() override;
        void Reset() override;
        void Stop() override;
        void SetBypass(bool bypass) override;
        bool IsBypassed() const override;
        Core::IEventProvider* GetBypassChangedEvent() override;
        Plugin::CParamObjects& GetParams() override;
        const Plugin::CConstParamObjects& GetConstParams() const override;
        Plugin::CStringObjects* GetStrings() override;
        const Plugin::CConstStringObjects* GetConstStrings() const override;
        void SetParamValue(int index, double value) override;

    private:
        // Views of one block's samples, one per configured channel: of the host
        // stream in place, or of a scratch stream. What the converters read and write.
        class CStreamEntries : public virtual Core::IVector<DSP::IAudioStream>
        {
        public:
            int GetCount() const override { return static_cast<int>(streams.size()); }
            const DSP::IAudioStream& GetAt(int index) const override { return streams[index]; }
            DSP::IAudioStream& GetAt(int index) override { return streams[index]; }

            std::vector<DSP::CAudioStream> streams;
        };

        void SetupInputs(const Plugin::CAudioProcessData& block, int frames);
        void SetupOutputs(Plugin::CAudioProcessData& block, int frames);
        void PassMIDIIn(const Plugin::CAudioProcessData& block, double ratio, int innerFrames);
        void PassMIDIOut(Plugin::CAudioProcessData& block, double ratio, int innerFrames);

        Plugin::IAudioProcessor& m_inner;

        CStreamEntries m_inputEntries;
        CStreamEntries m_outputEntries;
        DSP::CDynamicAudioStreams m_innerInputs;
        DSP::CDynamicAudioStreams m_innerOutputs;
        // Host-rate stand-ins for host streams that cannot be used in place or are missing.
        DSP::CDynamicAudioStreams m_scratch;
        MIDI::CBufferMIDITarget m_midiIn;
        MIDI::CBufferMIDITarget m_midiOut;

        Plugin::CAudioInitSettings m_settings;
        double m_ratio;
        int m_quality;
        double m_offlineRatio = 0.0;
        int m_offlineQuality = -1;
        bool m_offline = false;
        double m_sampleRate = 1.0;

        std::unique_ptr<CMultiChannelResampler> m_up;
        std::unique_ptr<CMultiChannelResampler> m_down;
        double m_upLatency = 0.0;
        double m_downLatency = 0.0;
    };

    // Takes ownership of `plugin` (not null): it is destroyed with the wrapper.
    CAudioPluginWrapper(Plugin::IAudioPlugin* plugin, double ratio, int quality);
    ~CAudioPluginWrapper() override;
    CAudioPluginWrapper(const CAudioPluginWrapper&) = delete;
    CAudioPluginWrapper& operator=(const CAudioPluginWrapper&) = delete;

    // See CAudioProcessorWrapper::SetOfflineSettings.
    void SetOfflineSettings(double offlineRatio, int offlineQuality);
    Plugin::IAudioPlugin& GetWrappedPlugin() { return *m_plugin; }
    CAudioProcessorWrapper& GetProcessorWrapper() { return m_processor; }

    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
    const char* GetFormatName() const override;
    // The processor wrapper.
    Plugin::IAudioProcessor* GetAudioProcessor() override;
    Plugin::IPluginEditor* GetEditor() override;
    const Core::IConstVector<Plugin::IPreset>* GetFactoryPresets() override;
    DataModel::IFileLoader* GetPresetFileLoader() override;
    DataModel::IFileSaver* GetPresetFileSaver() override;
    Plugin::IPresetsManager* GetPresetsManager() override;
    Plugin::IObjectStateLock* GetStateLock() override;
    Core::IEventProvider* GetParamsChangedEvent() override;
    const Core::IConstCapture* GetEditCapture() override;
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    std::unique_ptr<Plugin::IAudioPlugin> m_plugin;
    CAudioProcessorWrapper m_processor;
};

} // namespace Orvel::Audio::PluginHost
