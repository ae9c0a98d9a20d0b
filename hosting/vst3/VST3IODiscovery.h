#pragma once

// The I/O configurations of a hosted VST 3 class. A plug-in does not list the
// layouts it supports: the host proposes speaker arrangements for all buses
// and keeps those it accepts, with the arrangement of every bus, so that Init
// can apply a chosen configuration later. Discovery runs once per class: its
// result is cached for the rest of the process, and later instances of the
// class make no proposal at all.
//
// Threads: discovery runs on the thread that builds the processor (the GUI
// thread), under one process-wide lock held for look-up, probing and
// insertion, so a second instance waits and then finds the cached result.

#include "datamodel/processing/ProcessInfo.h"
#include "platform/vst3/VST3Processing.h"

#include <vector>

namespace Orvel::Audio::VST3Host
{

struct CVST3BusArrangement
{
    bool active = false;
    Platform::VST3::SpeakerArrangement arrangement = 0;
};
// One entry per audio bus: all input buses, then all output buses.
using CVST3ArrangementRecord = std::vector<CVST3BusArrangement>;

// A class's process description: the main configuration (from the buses'
// default arrangements) and the accepted alternatives in order of discovery,
// each with its arrangement record.
class CVST3ProcessDescription
{
public:
    const DSP::CProcessInfo& GetProcessInfo() const { return m_info; }
    // -1: the main configuration; otherwise an alternative (the caller keeps to
    // the alternatives' count).
    const CVST3ArrangementRecord& GetRecord(int index) const;
    int GetAudioInputBusCount() const { return m_inputBuses; }
    int GetAudioOutputBusCount() const { return m_outputBuses; }
    // The setBusArrangements calls made when the class was discovered.
    int GetProbeCount() const { return m_probes; }

private:
    friend class CVST3IODiscoverer;

    DSP::CProcessInfo m_info;
    CVST3ArrangementRecord m_mainRecord;
    std::vector<CVST3ArrangementRecord> m_records;
    int m_inputBuses = 0;
    int m_outputBuses = 0;
    int m_probes = 0;
};

// The speaker bits of the usual layout for a channel count (0 for none, mono
// for 1, stereo for 2, the surround layouts up to 14 and 24, else the lowest n bits).
Platform::VST3::SpeakerArrangement GetDefaultSpeakerArrangement(int channels);

// The description of the class `classIdText` (32 hex digits): the cached one,
// or one discovered now from the component and its processor and cached.
// Never null; owned by the cache.
const CVST3ProcessDescription* DiscoverVST3IOConfigurations(const char* classIdText,
                                                            Platform::VST3::IComponent* component,
                                                            Platform::VST3::IAudioProcessor* processor);

} // namespace Orvel::Audio::VST3Host
