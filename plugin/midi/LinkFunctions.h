#pragma once

// Links between a MIDI controller and a parameter, and the set-up of a runtime
// object that the plug-in model creates (a custom property value, for one).
//
// A controller's normalised position (0 to 1) becomes a parameter value through
// the setting's response curve and its min and max, placed on the parameter's
// own position scale (so a logarithmic parameter stays logarithmic).
//
// A new object is told about its surroundings only through extension
// interfaces that it answers by identifier (Runtime::IDynamicObject); an
// object that answers none is left alone. No function keeps state.

#include "core/objects/TypeInfo.h"

#include <cstdint>

namespace Orvel::Runtime
{
class IDynamicObject;
class IConstDynamicObjectsDictionary;
class INamedObjectsFactory;
} // namespace Orvel::Runtime
namespace Orvel::System
{
class IThreadInvoker;
}
namespace Orvel::DataModel::Objects
{
class IConstParamInfo;
}

namespace Orvel::Audio::Plugin
{

class IMIDICCSetting;

// The processing set-up handed to objects that process audio. Only the sample
// rate is read here; the rest belongs to the model and is carried unread.
struct CProcessingSettings
{
    double sampleRate = 0.0;
    std::int32_t maxBlockSize = 0;
    std::int32_t inputChannels = -1;
    std::int32_t outputChannels = -1;
    std::int32_t inputBuses = 0;
    std::int32_t outputBuses = 0;
    std::uint8_t offline = 0;
};

// Receives the metadata of the description it was created for (the named
// objects its host attached there, such as "AudioInitConfig"). The metadata
// outlives the connection; DisconnectMetadata drops whatever was taken from it.
class IMetadataConnect
{
public:
    virtual void ConnectMetadata(const Runtime::INamedObjectsFactory& metadata) = 0;
    virtual void DisconnectMetadata() = 0;
    virtual ~IMetadataConnect() = default;
};

// Receives a factory of thread-safe proxies of its owner's named objects. The
// factory lives only during the call: take what is needed at once.
class IPreferencesConnect
{
public:
    virtual void ConnectPreferences(const Runtime::INamedObjectsFactory* factory) = 0;
    virtual ~IPreferencesConnect() = default;
};

// An object that runs at a sample rate (Hz).
class ISampleRateSettings
{
public:
    virtual void SetSampleRate(double sampleRate) = 0;
    virtual double GetSampleRate() const = 0;
    virtual ~ISampleRateSettings() = default;
};

// Initialised for the host's audio set-up: receives a copy of the whole
// processing settings record each time it is given or changes.
class IAudioInit
{
public:
    virtual void SetProcessingSettings(const CProcessingSettings& settings) = 0;
    virtual ~IAudioInit() = default;
};

// The owner of a newly created object: its named objects, owned by the
// invoker's thread.
class IPostCreateOwner
{
public:
    virtual const Runtime::IConstDynamicObjectsDictionary& GetNamedObjects() const = 0;
    virtual System::IThreadInvoker& GetOwnerInvoker() const = 0;
    virtual ~IPostCreateOwner() = default;
};

// lo + f(position) x (hi - lo) on the parameter's position scale, where f is
// the setting's curve and lo, hi the positions of its min and max; then back to
// a value. A setting whose min equals its max gives that value everywhere.
double LinkPositionToParamValue(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting,
                                double position);
// The inverse within the setting's range: the value's position relative to the
// setting's range (unscaled when min and max have one position), clamped to
// [0, 1], through the curve's inverse.
double ParamValueToLinkPosition(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting,
                                double value);

// ApplyContextInterfaces with, when an owner is given, a factory of
// thread-safe proxies of the owner's named objects that lives for the call.
void ApplyPostCreateContext(Runtime::IDynamicObject& object, const Runtime::INamedObjectsFactory* metadata,
                            const IPostCreateOwner* owner, const CProcessingSettings* settings);
// In this order, each for an object that answers the interface and each only
// when given: the description's metadata (IMetadataConnect), the owner's
// objects (IPreferencesConnect), the sample rate (only when it differs from the
// object's), the whole settings record (IAudioInit).
void ApplyContextInterfaces(Runtime::IDynamicObject& object, const Runtime::INamedObjectsFactory* metadata,
                            const Runtime::INamedObjectsFactory* factory, const CProcessingSettings* settings);

} // namespace Orvel::Audio::Plugin

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::Plugin::IMetadataConnect, "IMetadataConnect",
                        "{0C7CC0AC-17AF-464C-B487-4463DAC47516}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::Plugin::IPreferencesConnect, "IPreferencesConnect",
                        "{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::Plugin::ISampleRateSettings, "ISampleRateSettings",
                        "{574C8AD2-6323-4f69-8F26-2E156B5F914C}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::Plugin::IAudioInit, "IAudioInit",
                        "{8A9E5CCD-CA2F-4624-9AB6-BFC70768FEBE}");
