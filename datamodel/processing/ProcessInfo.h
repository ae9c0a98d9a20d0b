#pragma once

// The audio channels a processor can process, on three levels: buses (named,
// contiguous channel groups of one direction), I/O configurations (one
// description per input and output channel plus the buses that group them) and
// the process description (the main configuration, named "Main", plus
// alternatives and a default index).
//
// Descriptions are built once, when their processor is constructed, and read
// afterwards; the collections have no change event. Collection indices are
// not checked: callers keep 0 <= index < GetCount().

#include "core/base/CollectionViews.h"
#include "datamodel/description/ObjectInfo.h"
#include "datamodel/processing/FilterInitConfig.h"

namespace Orvel::Audio::DSP
{

class IBusInfo : public virtual DataModel::IConstObjectInfo
{
public:
    // Index of the bus's first channel within its direction.
    virtual int GetFirstChannel() const = 0;
    virtual int GetChannelCount() const = 0;

    ~IBusInfo() override = default;
};

// Marks a channel description as an input; its name is the channel's display name.
class IInputInfo : public virtual DataModel::IConstObjectInfo
{
public:
    ~IInputInfo() override = default;
};

class IOutputInfo : public virtual DataModel::IConstObjectInfo
{
public:
    ~IOutputInfo() override = default;
};

// The channel counts of a configuration are the counts of its channel collections.
// The collections are references into the configuration, valid while it lives.
class IIOConfiguration : public virtual DataModel::IConstObjectInfo
{
public:
    virtual const Core::IVector<IInputInfo>& GetInputs() const = 0;
    virtual const Core::IVector<IOutputInfo>& GetOutputs() const = 0;
    virtual const Core::IVector<IBusInfo>& GetInputBuses() const = 0;
    virtual const Core::IVector<IBusInfo>& GetOutputBuses() const = 0;

    ~IIOConfiguration() override = default;
};

// The IIOConfiguration base is the main configuration.
class IProcessInfo : public virtual IIOConfiguration
{
public:
    virtual const Core::IVector<IIOConfiguration>& GetAlternativeConfigurations() const = 0;
    // -1 unless set.
    virtual int GetDefaultConfigurationIndex() const = 0;

    ~IProcessInfo() override = default;
};

class CBusInfo : public DataModel::CObjectInfo, public virtual IBusInfo
{
public:
    // The description text stays unset.
    explicit CBusInfo(int channelCount = 0, const char* name = nullptr, int firstChannel = 0);
    CBusInfo(const CBusInfo& other) = default;
    // Object-description copy (fires once), then first channel and channel count.
    CBusInfo& operator=(const CBusInfo& other);

    // Name, description and metadata through CopyFrom (fires once), then first
    // channel and channel count.
    virtual void CopyBusFrom(const IBusInfo& other);

    int GetFirstChannel() const override { return m_firstChannel; }
    int GetChannelCount() const override { return m_channelCount; }

    void SetFirstChannel(int firstChannel) { m_firstChannel = firstChannel; }
    void SetChannelCount(int channelCount) { m_channelCount = channelCount; }

private:
    int m_firstChannel = 0;
    int m_channelCount = 0;
};

class CInputInfo : public DataModel::CObjectInfo, public virtual IInputInfo
{
public:
    explicit CInputInfo(const char* name = nullptr) : CObjectInfo(name) {}
    CInputInfo(const CInputInfo& other) = default;
    CInputInfo& operator=(const CInputInfo& other);
};

class COutputInfo : public DataModel::CObjectInfo, public virtual IOutputInfo
{
public:
    explicit COutputInfo(const char* name = nullptr) : CObjectInfo(name) {}
    COutputInfo(const COutputInfo& other) = default;
    COutputInfo& operator=(const COutputInfo& other);
};

using CBusInfos = Core::TDynamicCollection<CBusInfo, IBusInfo, Core::IVector<IBusInfo>, Core::TDynamicVector<CBusInfo>>;
using CInputInfos =
    Core::TDynamicCollection<CInputInfo, IInputInfo, Core::IVector<IInputInfo>, Core::TDynamicVector<CInputInfo>>;
using COutputInfos =
    Core::TDynamicCollection<COutputInfo, IOutputInfo, Core::IVector<IOutputInfo>, Core::TDynamicVector<COutputInfo>>;

// A configuration owns its channel and bus descriptions. The constructors with
// channel counts lay the buses of a direction end to end (each bus's first
// channel is the sum of the counts before it) and give a direction that has
// channels at least one bus; later edits do not maintain this.
class CIOConfiguration : public DataModel::CObjectInfo, public virtual IIOConfiguration
{
public:
    // No name, no channels, no buses.
    CIOConfiguration();
    // `inputs` and `outputs` unnamed channels (negative counts as 0); channel i
    // takes name, description and metadata of inputInfos[i] / outputInfos[i] when
    // an array is given (it must hold that many). A direction with channels gets
    // one bus, "Input" or "Output", covering all of them.
    CIOConfiguration(int inputs, int outputs, const char* name, const CInputInfo* inputInfos = nullptr,
                     const COutputInfo* outputInfos = nullptr);
    // As above, with inputBusCount and outputBusCount buses copied from the
    // arrays when given (their first channels are recomputed, the given ones
    // ignored; without an array the buses are unnamed and empty). A direction
    // with channels but no bus gets the "Input" / "Output" bus.
    CIOConfiguration(int inputs, int outputs, const char* name, const CInputInfo* inputInfos,
                     const COutputInfo* outputInfos, int inputBusCount, int outputBusCount,
                     const CBusInfo* inputBuses, const CBusInfo* outputBuses);
    CIOConfiguration(const CIOConfiguration& other) = default;
    // Deep copy of another configuration's descriptions.
    explicit CIOConfiguration(const IIOConfiguration& other);
    // Object-description part (fires once), then the four collections.
    CIOConfiguration& operator=(const CIOConfiguration& other);
    ~CIOConfiguration() override;

    const Core::IVector<IInputInfo>& GetInputs() const override { return m_inputs; }
    const Core::IVector<IOutputInfo>& GetOutputs() const override { return m_outputs; }
    const Core::IVector<IBusInfo>& GetInputBuses() const override { return m_inputBuses; }
    const Core::IVector<IBusInfo>& GetOutputBuses() const override { return m_outputBuses; }

    // The owned collections, for building and for hosts that fill a description.
    CInputInfos& GetInputInfos() { return m_inputs; }
    COutputInfos& GetOutputInfos() { return m_outputs; }
    CBusInfos& GetInputBusInfos() { return m_inputBuses; }
    CBusInfos& GetOutputBusInfos() { return m_outputBuses; }

private:
    void Build(int inputs, int outputs, const CInputInfo* inputInfos, const COutputInfo* outputInfos,
               int inputBusCount, int outputBusCount, const CBusInfo* inputBuses, const CBusInfo* outputBuses);

    CInputInfos m_inputs;
    COutputInfos m_outputs;
    CBusInfos m_inputBuses;
    CBusInfos m_outputBuses;
};

using CIOConfigurations = Core::TDynamicCollection<CIOConfiguration, IIOConfiguration,
                                                   Core::IVector<IIOConfiguration>, Core::TDynamicVector<CIOConfiguration>>;

class CProcessInfo : public CIOConfiguration, public virtual IProcessInfo
{
public:
    // Main configuration without name or channels, no alternatives, default index -1.
    CProcessInfo();
    // Main "Main" built as CIOConfiguration(inputs, outputs, ...); no alternatives.
    CProcessInfo(int inputs, int outputs, const CInputInfo* inputInfos = nullptr,
                 const COutputInfo* outputInfos = nullptr);
    // Main "Main" built with buses as the bus constructor of CIOConfiguration.
    CProcessInfo(int inputs, int outputs, const CInputInfo* inputInfos, const COutputInfo* outputInfos,
                 int inputBusCount, int outputBusCount, const CBusInfo* inputBuses, const CBusInfo* outputBuses);
    // `count` alternatives copied from the array; main "Main" with as many
    // unnamed channels as the largest alternative of each direction, no buses.
    CProcessInfo(int count, const CIOConfiguration* configurations, int defaultIndex);
    CProcessInfo(const CProcessInfo& other) = default;
    explicit CProcessInfo(const IProcessInfo& other);
    CProcessInfo& operator=(const CProcessInfo& other);
    ~CProcessInfo() override;

    const Core::IVector<IIOConfiguration>& GetAlternativeConfigurations() const override { return m_alternatives; }
    int GetDefaultConfigurationIndex() const override { return m_defaultIndex; }

    CIOConfigurations& GetAlternatives() { return m_alternatives; }
    void SetDefaultConfigurationIndex(int index) { m_defaultIndex = index; }

    // Resizes the main channels to the largest counts among the alternatives
    // (0 without alternatives); new channels are unnamed.
    void UpdateMainChannelsFromAlternatives();
    // Per direction, copies the buses of the alternative with the most buses
    // (ties: more channels, then the earliest) into the main configuration; an
    // alternative with neither buses nor channels of that direction is never
    // picked. Nothing without alternatives.
    void UpdateMainBusesFromAlternatives();

private:
    CIOConfigurations m_alternatives;
    int m_defaultIndex = -1;
};

// Main "Main" with n inputs and outputs; alternative i has i + 1 of each.
CProcessInfo MakeSymmetricProcessInfo(int n);
// The same without outputs.
CProcessInfo MakeInputOnlyProcessInfo(int n);

// Index of the alternative that best fits the requested channel and bus
// counts, or -1 (the main configuration). A negative channel count asks for all
// the main configuration's channels, and larger counts are lowered to them; a
// bus count of 0 lets any bus count match. The first exact match wins;
// alternatives with fewer channels than wanted are never chosen.
int FindBestIOConfiguration(const IProcessInfo& info, int inputs, int outputs, int inputBuses, int outputBuses);

// Chooses the configuration for an initialisation from config's channel
// counts: sets config.ioConfigurationIndex, lowers both counts to the chosen
// configuration's and returns the new output count.
int ResolveIOConfiguration(const IProcessInfo& info, CFilterInitConfig& config);

} // namespace Orvel::Audio::DSP
