#pragma once

// The receiver product's processor: a filter chain built once from a
// parallel stage, an output gain ("Out ") and an output peak meter. The
// parallel stage holds a pass-through branch (a level, "Thru ") and the
// receive branch: the network receive filter with "Receive" fixed on and only
// the two network scopes offered, a gain and a level ("Rcv ") and a peak
// meter. Parameters, in order: Thru Level, Rcv Scope, Rcv Port, Rcv Buffer,
// Resampling, Drift Comp, Dropouts Reset, uPnP Redirect, Rcv Gain, Rcv Level,
// Out Gain, Latency Comp, MIDI Thru; private input "Offline Support"; input
// string "Nickname" ("Anonymous"); private outputs: the receive filter's six,
// then "Peak" and "Peak Hold" per channel of each meter; output strings
// "Receiving From", "External IP" and one name per channel.
//
// Threads: as CFilterChain. Destruction stops the receive filter's server
// before the children are torn down.

#include "dsp/composition/FilterChain.h"

namespace Orvel::Audio::DSP::Filters
{
class CNetworkServerFilter;
}

namespace PluginsFilters
{

class CNetworkReceiverFilter : public Orvel::Audio::DSP::CFilterChain
{
public:
    // The name senders show as their destination before a nickname is set.
    static constexpr const char* kServerName = "ZT Tidewell";

    explicit CNetworkReceiverFilter(int channelCount);
    CNetworkReceiverFilter(const CNetworkReceiverFilter& other);
    CNetworkReceiverFilter& operator=(const CNetworkReceiverFilter&) = delete;
    ~CNetworkReceiverFilter() override;

    Orvel::Audio::DSP::IFilter* Clone() const override { return new CNetworkReceiverFilter(*this); }

    // The receive filter inside the receive branch (owned by the chain).
    Orvel::Audio::DSP::Filters::CNetworkServerFilter* GetReceiveFilter() const { return m_receiver; }

private:
    Orvel::Audio::DSP::Filters::CNetworkServerFilter* m_receiver = nullptr;
};

// Init policies that copy the request and replace its channel counts: with
// the main configuration's counts, or with those limited to 2.
class CHardWiredInitConfig : public Orvel::Audio::DSP::IAudioInitConfig
{
public:
    Orvel::Audio::DSP::CProcessingSettings&
    AdaptSettings(Orvel::Audio::DSP::CProcessingSettings& result,
                  const Orvel::Audio::DSP::IProcessInfo& processInfo,
                  const Orvel::Audio::DSP::CProcessingSettings& requested) override;
};

class CStereoIOAudioInitConfig : public Orvel::Audio::DSP::IAudioInitConfig
{
public:
    Orvel::Audio::DSP::CProcessingSettings&
    AdaptSettings(Orvel::Audio::DSP::CProcessingSettings& result,
                  const Orvel::Audio::DSP::IProcessInfo& processInfo,
                  const Orvel::Audio::DSP::CProcessingSettings& requested) override;
};

// The process-wide policies.
CHardWiredInitConfig& GetHardWiredInitConfig();
CStereoIOAudioInitConfig& GetStereoIOAudioInitConfig();

} // namespace PluginsFilters
