#pragma once

// Recording a hosted plug-in's impulse response into a WAV file, so that its
// sound can be reused by a convolution (a cabinet, a room). The capture works
// on a private copy of the slot's plug-in (same state, rendering offline), so
// the instance that is playing is never disturbed.
//
// Files go to the user's documents folder as IRCapture<n>.wav, n being the
// first number whose file does not exist yet: a capture never overwrites an
// earlier one, also not one of an earlier run of the program. A capture that
// fails after it had a plug-in to render says why in the message log.
//
// Everything runs on the skin model's (GUI) thread; Execute blocks it for the
// rendering (at most 30 seconds of audio plus the plug-in's latency).

#include "datamodel/capture/base/CaptureInterfaces.h"
#include "skin/factory/CustomActions.h"

#include <string>

namespace Orvel::Runtime
{
class INamedObjectsFactory;
}
namespace Orvel::Audio::Plugin
{
class IAudioProcessor;
}

namespace Orvel::Audio::PluginHost
{

// Renders the impulse response of `processor` (initialised by the caller) in
// blocks of `maxBlockSize` frames (4096 when it is 0 or less): about one second
// of silence to settle, then one block whose first input sample is 1.0 on every
// input, then silent blocks until about one second of output stays below 1e-10
// or 30 seconds plus the latency have been recorded. The response is trimmed
// after its last audible sample, reduced to one channel when all outputs are
// equal, and written as a 32-bit float WAV file at `path`. True when the file
// was written; false, writing nothing, for a response without one audible
// sample. Leading samples of the plug-in's latency are kept.
bool RenderImpulseResponse(Plugin::IAudioProcessor& processor, double sampleRate, int maxBlockSize,
                           const char* path);

// "<folder>/IRCapture<n>.wav" for the first n >= 1 whose file does not exist.
std::string FindFreeImpulseCapturePath(const char* folder);

class CCapturePluginAsImpulseAction : public virtual AppEngine::ICustomAction
{
public:
    CCapturePluginAsImpulseAction() = default;
    CCapturePluginAsImpulseAction(const CCapturePluginAsImpulseAction&) = delete;
    CCapturePluginAsImpulseAction& operator=(const CCapturePluginAsImpulseAction&) = delete;
    ~CCapturePluginAsImpulseAction() override = default;

    // The slot's identifiers, set before Connect.
    void SetPluginPropertyId(const std::string& id) { m_pluginPropertyId = id; }
    void SetSampleRateParamId(const std::string& id) { m_sampleRateParamId = id; }
    void SetMaxBlockSizeParamId(const std::string& id) { m_maxBlockSizeParamId = id; }

    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    // True when the plug-in property and the sample-rate parameter were found;
    // the block size, the channel and bus counts and "global" are optional.
    bool Connect(AppEngine::IAppModelConnect& model) override;
    void Disconnect() override;
    Core::IEventProvider* GetCompletionEvent() override { return nullptr; }
    // One capture of the plug-in the property holds now; nothing for an empty slot.
    void Execute() override;

    // The file the last successful capture wrote ("" before one).
    const std::string& GetLastCapturePath() const { return m_lastPath; }

private:
    void LogCaptureFailure(const char* why) const;

    std::string m_pluginPropertyId;
    std::string m_sampleRateParamId;
    std::string m_maxBlockSizeParamId;
    Core::IMessageLog* m_log = nullptr;

    const DataModel::Objects::IConstCaptureCustomProperty* m_property = nullptr;
    const DataModel::Objects::IConstCaptureParam* m_sampleRate = nullptr;
    const DataModel::Objects::IConstCaptureParam* m_maxBlockSize = nullptr;
    const DataModel::Objects::IConstCaptureParam* m_connectedInputs = nullptr;
    const DataModel::Objects::IConstCaptureParam* m_connectedOutputs = nullptr;
    const DataModel::Objects::IConstCaptureParam* m_inputBusses = nullptr;
    const DataModel::Objects::IConstCaptureParam* m_outputBusses = nullptr;
    Runtime::INamedObjectsFactory* m_global = nullptr;
    std::string m_lastPath;
};

} // namespace Orvel::Audio::PluginHost
