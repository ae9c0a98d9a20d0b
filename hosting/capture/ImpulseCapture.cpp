/*
 * Feeds a single unit sample through a second instance of a slot's plug-in and saves what comes
 * out. Connect looks up the model objects, and Execute turns their current values into processing
 * settings, clones the plug-in through its serialized state and picks a free file name. The
 * renderer then pushes blocks through one fixed pair of input and output buffers, copying each
 * recorded output block into a preallocated recording before the next block replaces it. The
 * recording is trimmed once at the end and written. Failures below Execute come back as false, and
 * Execute turns them into log messages.
 */
#include "hosting/capture/ImpulseCapture.h"

#include "audiodata/AudioData.h"
#include "audiodata/AudioFile.h"
#include "core/strings/CharString.h"
#include "core/files/FileSystem.h"
#include "core/objects/NamedObjectsFactory.h"
#include "core/base/NumericCast.h"
#include "core/objects/ObjectsFactory.h"
#include "core/files/Paths.h"
#include "core/files/ShellFolders.h"
#include "core/objects/TypeInfo.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/ProcessInfo.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "plugin/midi/LinkFunctions.h"
#include "pluginhost/PluginChainSlot.h"
#include "serialization/MemDataObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace Orvel::Audio::PluginHost
{

namespace
{

constexpr int kImpulseDefaultBlock = 4096;
constexpr double kImpulseMaxSeconds = 30.0;
// Relative to the 1.0 impulse this is -200 dB. The same threshold decides when the recording may
// stop and where the result is cut, so the two agree on what counts as audible.
constexpr float kImpulseSilence = 1e-10f;

// `count` zeroed streams of `block` samples each, owned by the streams.
class CImpulseBlockStreams
{
public:
    // A negative count is treated as 0. No streams counts as a successful allocation, so a plug-in
    // without inputs can still be rendered.
    CImpulseBlockStreams(int count, int block) : m_streams(static_cast<std::size_t>(count > 0 ? count : 0))
    {
        // Allocate stands left of the &&, so it runs for each stream even after a failure, while
        // one failure keeps m_ok false.
        for (DSP::CAudioStream& stream : m_streams)
            m_ok = stream.Allocate(static_cast<std::size_t>(block), 0, block, 1) && m_ok;
        // The view is given a pointer to the vector's elements, so m_streams must not be resized
        // afterwards.
        m_view = std::make_unique<DSP::CAudioStreams>(count > 0 ? count : 0,
                                                      m_streams.empty() ? nullptr : m_streams.data(), false);
    }
    bool IsAllocated() const { return m_ok; }
    DSP::CAudioStreams& Streams() { return *m_view; }
    DSP::CAudioStream& At(int index) { return m_streams[static_cast<std::size_t>(index)]; }
    int Count() const { return static_cast<int>(m_streams.size()); }

private:
    std::vector<DSP::CAudioStream> m_streams;
    // Declared after m_streams so that it is destroyed first, while the streams it refers to still
    // exist.
    std::unique_ptr<DSP::CAudioStreams> m_view;
    bool m_ok = true;
};

// No output sample of the block above the silence threshold (or its stream marked silent).
bool ImpulseBlockIsSilent(CImpulseBlockStreams& outputs)
{
    // One audible channel is enough to make the whole block count as audible.
    for (int c = 0; c < outputs.Count(); ++c)
        if (DSP::GetAudibleLength(outputs.At(c), kImpulseSilence) > 0)
            return false;
    return true;
}

// Output lands in the same buffers on each call, so a block worth keeping has to be appended
// before the next call. `block` must not exceed the length the streams were allocated with.
void ProcessImpulseBlock(Plugin::IAudioProcessor& processor, CImpulseBlockStreams& inputs,
                         CImpulseBlockStreams& outputs, int block)
{
    Plugin::CAudioProcessData data;
    data.inputs = &inputs.Streams();
    data.outputs = &outputs.Streams();
    data.sampleCount = block;
    processor.Process(data);
}

// The recording: one channel of `capacity` samples per output, written block by block.
class CImpulseRecording
{
public:
    // Room for the longest response, allocated once. Only the written part is
    // ever read, so the buffers are not cleared: the pages past a short
    // response are never touched.
    CImpulseRecording(int channels, std::uint64_t capacity, double sampleRate)
        : m_data(channels, sampleRate, capacity), m_capacity(capacity)
    {
        for (int c = 0; c < channels && m_ok; ++c)
        {
            // The nothrow form turns a shortage of memory into m_ok == false instead of an
            // exception. The loop stops at the first failure, leaving later channels without a
            // buffer, so IsAllocated must be checked before Append.
            float* samples = new (std::nothrow) float[static_cast<std::size_t>(capacity)];
            m_ok = samples != nullptr;
            if (m_ok)
                m_data.GetStream(c).Set(samples, 0, static_cast<int>(capacity), 1, true,
                                        static_cast<std::size_t>(capacity));
        }
    }
    bool IsAllocated() const { return m_ok; }

    // Copies one block of outputs at the write position and advances it.
    void Append(CImpulseBlockStreams& outputs, int block)
    {
        const int channels = m_data.GetChannelsCount();
        // A block that does not fit is dropped whole and the write position stays. The int cast of
        // m_written below relies on the renderer having refused capacities above the int range.
        if (channels == 0 || m_written + static_cast<std::uint64_t>(block) > m_capacity)
            return;
        std::vector<DSP::CAudioStream> views(static_cast<std::size_t>(channels));
        for (int c = 0; c < channels; ++c)
        {
            DSP::CAudioStream& target = m_data.GetStream(c);
            // Each view addresses the recording's own buffer from m_written on, so the copy lands
            // in place without a temporary buffer.
            views[static_cast<std::size_t>(c)].Set(target.GetBuffer(), static_cast<int>(m_written), block, 1, false);
        }
        DSP::CAudioStreams viewList(channels, views.data(), false);
        DSP::CopyAudioStreams(outputs.Streams(), viewList, block);
        m_written += static_cast<std::uint64_t>(block);
    }

    // Cuts every channel after the last audible sample of any channel, then
    // keeps one channel when all are equal.
    CAudioData& Finish()
    {
        const int channels = m_data.GetChannelsCount();
        int length = 0;
        for (int c = 0; c < channels; ++c)
        {
            // The streams were set up with the full capacity, whose unwritten tail is
            // uninitialised. Shortening them to m_written first keeps the search for the last
            // audible sample out of that tail.
            m_data.GetStream(c).SetSamplesCount(static_cast<int>(m_written));
            length = std::max(length, DSP::GetAudibleLength(m_data.GetStream(c), kImpulseSilence));
        }
        // A second pass, because the common length is known only after all channels were searched.
        // Audible lengths of 100 and 300 samples cut both channels to 300, which keeps them
        // aligned.
        for (int c = 0; c < channels; ++c)
            m_data.GetStream(c).SetSamplesCount(length);
        m_data.SetSamplesCount(static_cast<std::uint64_t>(length));
        bool allEqual = channels >= 2;
        // Comparing neighbours is enough: if 0 equals 1 and 1 equals 2, all three are equal. The
        // first difference ends the loop.
        for (int c = 1; c < channels && allEqual; ++c)
            allEqual = DSP::AudioStreamEquals(m_data.GetStream(c - 1), m_data.GetStream(c), length);
        if (allEqual)
            m_data.SetChannelsCount(1);
        // The reference points into this object and is valid only while the recording lives.
        // Append is not meant to follow, since the streams have been shortened.
        return m_data;
    }

private:
    CAudioData m_data;
    // Both positions count samples per channel, and m_written never exceeds m_capacity.
    std::uint64_t m_capacity = 0;
    std::uint64_t m_written = 0;
    bool m_ok = true;
};

double ImpulseParamValue(const DataModel::Objects::IConstCaptureParam* param, double fallback)
{
    return param != nullptr ? param->GetValue() : fallback;
}

// Parameters hold doubles; the saturating cast limits a value outside the int range instead of
// leaving the conversion undefined.
int ImpulseParamCount(const DataModel::Objects::IConstCaptureParam* param, int fallback)
{
    return param != nullptr ? Core::SaturatingCast<int>(param->GetValue()) : fallback;
}

} // namespace

bool RenderImpulseResponse(Plugin::IAudioProcessor& processor, double sampleRate, int maxBlockSize,
                           const char* path)
{
    // Written as !(rate > 0) so that NaN is refused too; a test for rate <= 0 would let it
    // through.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate) || path == nullptr)
        return false;
    const int block = maxBlockSize > 0 ? maxBlockSize : kImpulseDefaultBlock;
    const DSP::IIOConfiguration& io = processor.GetCurrentIOConfiguration();
    const int ins = io.GetInputs().GetCount();
    const int outs = io.GetOutputs().GetCount();
    if (outs <= 0)
        return false;
    CImpulseBlockStreams inputs(ins, block);
    CImpulseBlockStreams outputs(outs, block);
    if (!inputs.IsAllocated() || !outputs.IsAllocated())
        return false;

    // Rounded to whole blocks. At 48000 Hz with blocks of 512, 93.75 becomes 94 blocks. This count
    // serves twice: as the length of the settling phase and as the run of silent blocks that ends
    // the recording.
    const int settleBlocks = Core::SaturatingCast<int>(sampleRate / block + 0.5);
    const int maxBlocks =
        Core::SaturatingCast<int>((kImpulseMaxSeconds * sampleRate + processor.GetLatency()) / block + 0.5);
    // At least one block, because the impulse block is recorded before the loop checks maxBlocks.
    // At 48000 Hz, blocks of 512 and no latency, 2813 blocks give 1440256 samples per channel.
    const std::uint64_t capacity = static_cast<std::uint64_t>(maxBlocks > 1 ? maxBlocks : 1) *
                                   static_cast<std::uint64_t>(block);
    // The streams take their lengths and offsets as int.
    if (capacity > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return false;
    CImpulseRecording recording(outs, capacity, sampleRate);
    if (!recording.IsAllocated())
        return false;

    // The checks that return early all lie before Start, so none of them can skip the matching
    // Stop.
    processor.Start();
    // The output of these blocks is discarded; only what follows the impulse is recorded.
    for (int i = 0; i < settleBlocks; ++i)
        ProcessImpulseBlock(processor, inputs, outputs, block);

    for (int c = 0; c < ins; ++c)
        inputs.At(c).GetBuffer()[0] = 1.0f;
    ProcessImpulseBlock(processor, inputs, outputs, block);
    recording.Append(outputs, block);
    for (int c = 0; c < ins; ++c)
        inputs.At(c).SetSilent(true);

    int silentRun = 0;
    // Starts at 1 because the impulse block is already recorded, which keeps the total within the
    // capacity. An audible block resets the run, so a pause shorter than the settling time does
    // not cut off a later echo.
    for (int i = 1; i < maxBlocks && silentRun < settleBlocks; ++i)
    {
        ProcessImpulseBlock(processor, inputs, outputs, block);
        recording.Append(outputs, block);
        silentRun = ImpulseBlockIsSilent(outputs) ? silentRun + 1 : 0;
    }
    processor.Stop();

    // A response without one audible sample is not worth a file.
    CAudioData& response = recording.Finish();
    return response.GetSamplesCount() > 0 && SaveAudioFileAsWav(path, response);
}

std::string FindFreeImpulseCapturePath(const char* folder)
{
    // Gaps are filled: with files 1 and 3 present the result is number 2. The test for the largest
    // int ends the search before n could overflow.
    for (int n = 1;; ++n)
    {
        Core::CCharString path(folder != nullptr ? folder : "");
        Core::AppendPathComponent(path, ("IRCapture" + std::to_string(n) + ".wav").c_str());
        if (!System::PathExists(path.GetString()) || n == std::numeric_limits<int>::max())
            return path.GetString();
    }
}

// The action -------------------------------------------------------------------------------------

Core::IMessageLog* CCapturePluginAsImpulseAction::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = m_log;
    m_log = log;
    return previous;
}

bool CCapturePluginAsImpulseAction::Connect(AppEngine::IAppModelConnect& model)
{
    using DataModel::Objects::IConstCaptureCustomProperty;
    using DataModel::Objects::IConstCaptureParam;
    // Clears the pointers of an earlier model first, so a lookup that fails now cannot leave an
    // old object behind. The log must be set before this call for missing objects to be reported.
    Disconnect();
    // The required objects are reported when missing; the optional ones are
    // the slot's to report, which looks them up as well.
    const auto find = [&](const std::string& id, Core::IMessageLog* log) {
        return AppEngine::GetAppModelObject<IConstCaptureParam>(model, id.c_str(), log, "object");
    };
    m_property = AppEngine::GetAppModelObject<IConstCaptureCustomProperty>(model, m_pluginPropertyId.c_str(), m_log,
                                                                           "object");
    m_sampleRate = find(m_sampleRateParamId, m_log);
    m_maxBlockSize = find(m_maxBlockSizeParamId, nullptr);
    m_connectedInputs = find("dsp.connected_inputs_count", nullptr);
    m_connectedOutputs = find("dsp.connected_outputs_count", nullptr);
    m_inputBusses = find("dsp.input_busses_count", nullptr);
    m_outputBusses = find("dsp.output_busses_count", nullptr);
    // Optional, as for the slot: looked up without a message.
    m_global = AppEngine::GetAppModelObject<Runtime::INamedObjectsFactory>(model, "global", nullptr, "object");
    // On false the objects that were found stay set. Execute checks only the property; a missing
    // sample rate then reads as 0.0, which the renderer refuses.
    return m_property != nullptr && m_sampleRate != nullptr;
}

void CCapturePluginAsImpulseAction::Disconnect()
{
    m_property = nullptr;
    m_sampleRate = nullptr;
    m_maxBlockSize = nullptr;
    m_connectedInputs = nullptr;
    m_connectedOutputs = nullptr;
    m_inputBusses = nullptr;
    m_outputBusses = nullptr;
    m_global = nullptr;
}

void CCapturePluginAsImpulseAction::LogCaptureFailure(const char* why) const
{
    if (m_log == nullptr)
        return;
    m_log->LogMessage(0, (std::string("Impulse capture failed: ") + why).c_str(), 0);
}

void CCapturePluginAsImpulseAction::Execute()
{
    if (m_property == nullptr)
        return;
    const DataModel::Objects::IDynamicPropertyValue& value = m_property->GetValue();
    if (value.GetConstInterface(kAudioPluginInterfaceId) == nullptr)
        return; // an empty slot: nothing to capture

    // The state travels through memory, so the playing instance is only read.
    Serialization::CMemDataObject state;
    if (!value.Serialize(state))
    {
        LogCaptureFailure("the plug-in's state could not be saved.");
        return;
    }
    // Created from the value's own type id, so the copy is of the same type and can read the state
    // back.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(
            Runtime::CreateRuntimeObject(value.GetTypeId(), Runtime::kDynamicPropertyValueCategoryId)));
    if (!copy)
    {
        LogCaptureFailure("no second instance of the plug-in could be made.");
        return;
    }

    Plugin::CProcessingSettings settings;
    settings.sampleRate = ImpulseParamValue(m_sampleRate, 0.0);
    // Without a block size the rendering uses blocks of 4096 frames: the copy is
    // prepared for them, so that the plug-in sees the blocks as they are.
    settings.maxBlockSize = ImpulseParamCount(m_maxBlockSize, 0);
    if (settings.maxBlockSize <= 0)
        settings.maxBlockSize = kImpulseDefaultBlock;
    settings.inputChannels = ImpulseParamCount(m_connectedInputs, -1);
    settings.outputChannels = ImpulseParamCount(m_connectedOutputs, -1);
    settings.inputBuses = ImpulseParamCount(m_inputBusses, 0);
    settings.outputBuses = ImpulseParamCount(m_outputBusses, 0);
    settings.offline = 1;
    // Context and settings are applied before the state is restored, and the plug-in is requested
    // from the copy only after both.
    Plugin::ApplyContextInterfaces(*copy, m_property->GetInfo().GetUserData(), m_global, &settings);
    copy->DeSerialize(state);

    // The processor is reached through `copy`, which must therefore outlive the rendering.
    auto* plugin = static_cast<Plugin::IAudioPlugin*>(copy->GetInterface(kAudioPluginInterfaceId));
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    if (processor == nullptr)
    {
        LogCaptureFailure("the second instance of the plug-in could not be loaded.");
        return;
    }
    char* folder = nullptr;
    const bool haveFolder = System::GetDocumentsFolderPath(&folder);
    const std::string path = haveFolder ? FindFreeImpulseCapturePath(folder) : std::string();
    // The path has already been copied into a string, so the buffer is released here for both
    // outcomes; delete[] accepts null.
    delete[] folder;
    if (!haveFolder)
    {
        LogCaptureFailure("the documents folder is not available.");
        return;
    }
    if (!RenderImpulseResponse(*processor, settings.sampleRate, settings.maxBlockSize, path.c_str()))
    {
        LogCaptureFailure(("no response could be rendered into \"" + path + "\".").c_str());
        return;
    }
    // Set only after the file was written, so a failed capture leaves the previous path in place.
    m_lastPath = path;
}

} // namespace Orvel::Audio::PluginHost
