// "audio-midi-setup.xml" lives in the user's settings folder, where anything
// may have been left: whatever it holds must read into a running engine
// without faults (forged map counts, rates and tempos that cannot run, unknown
// mode names, device lists) and write back out.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/objects/MessageLog.h"
#include "engine/AudioMIDIEngine.h"
#include "serialization/XmlDataObject.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/FakeDevices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel;
    Serialization::CXmlDataObject document("Config");
    if (!document.LoadFromText(reinterpret_cast<const char*>(data), static_cast<std::ptrdiff_t>(size)))
        return 0;

    Tests::CFakeAudioSystem audio;
    Tests::CFakeMIDISystem midi;
    midi.AddInput("Keys;A");
    midi.AddInput("Pads");
    midi.AddOutput("Synth");
    Tests::CEngineTestProcessor processor(2, 2);
    auto& alternatives = processor.GetInfo().GetAlternatives().GetVector();
    alternatives.SetCount(2, false);
    alternatives[0] = Audio::DSP::CIOConfiguration(2, 2, "Stereo");
    alternatives[1] = Audio::DSP::CIOConfiguration(4, 2, "Quad");
    Audio::Engine::CAudioMIDIEngine engine(audio, midi);
    CoreUtilities::CMemMessageLog log;
    engine.SetMessageLog(&log);
    engine.AttachProcessor(&processor);
    engine.Init();
    // A session is open, so the reader reopens it on what it read.
    engine.OpenSession(false);
    engine.ReadSettings(document);

    // What the processor and the transport got must be able to run.
    const double rate = engine.GetSampleRate();
    const double tempo = engine.GetTempo();
    if (!std::isfinite(rate) || rate <= 0.0 || !std::isfinite(tempo) || tempo < 0.0 ||
        !std::isfinite(processor.lastRate) || processor.lastRate <= 0.0)
        std::abort();

    Serialization::CXmlDataObject out("Config");
    engine.WriteSettings(out);
    char* text = nullptr;
    out.SaveToText(text);
    delete[] text;
    return 0;
}
