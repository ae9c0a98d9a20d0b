#pragma once

// The host context our VST 3 plug-ins get at initialize: the basic host
// application (messages, attribute lists, interface support) under our name.
// Owned by the plug-in adapter, deleted after the plug-in was terminated.

#include "platform/vst3/VST3HostApplication.h"

namespace Orvel::Audio::VST3Host
{

class CVST3HostApplication final : public Platform::VST3::CVST3BasicHostApplication
{
public:
    // "Zentrik's VST3 Host".
    Platform::VST3::tresult getName(Platform::VST3::String128 name) override;
};

} // namespace Orvel::Audio::VST3Host
