/*
 * Answers getName with a fixed host name copied into the caller's buffer, or kInvalidArgument for
 * a null one.
 */
#include "hosting/vst3/VST3HostApplication.h"

namespace Orvel::Audio::VST3Host
{

Platform::VST3::tresult CVST3HostApplication::getName(Platform::VST3::String128 name)
{
    if (name == nullptr)
        return Platform::VST3::kInvalidArgument;
    CopyHostName("Zentrik's VST3 Host", name);
    return Platform::VST3::kResultOk;
}

} // namespace Orvel::Audio::VST3Host
