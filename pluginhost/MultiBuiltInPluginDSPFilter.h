#pragma once

// A filter that holds N instances of one built-in plug-in, one per slot, each
// in a parallel branch (a one-slot plug-ins chain) behind a bypass manager.
// One slot is selected at a time and every other branch is bypassed, so
// selecting another slot cross-fades from the old instance to the new one.
//
// The filter's input parameters are its own (AddForwardedParam); each may be
// forwarded to one parameter of the hosted plug-in, as its value or through
// the positions of both descriptions (a 0..100 % control driving a dB target
// through the target's own travel). Every slot receives every forwarded
// change, so a slot that becomes active already has the current settings.
//
// How an owner uses it: construct with the process description, the plug-in's
// registry identifier and the slot count; add its parameters with
// AddForwardedParam; Init as any filter; SelectSlot when its model choice
// changes; the slots' instances are reachable through GetSlotPlugin.
//
// Threads: as CFilterParallelizer; the slots' processors are set from the
// thread that calls UpdateInputs and processes. No lock is taken here.

#include "dsp/composition/FilterParallelizer.h"
#include "pluginhost/BuiltInPluginPropertyValue.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::Audio::PluginHost
{

class CPluginsChainFilter;

class CMultiBuiltInPluginDSPFilter : public DSP::CFilterParallelizer
{
public:
    // Where input parameter j goes: the hosted plug-in's parameter `target`
    // (-1: not forwarded), as a value or through the two parameters' positions.
    struct CParamMapEntry
    {
        std::int32_t target = -1;
        bool usePosition = false;
    };

    CMultiBuiltInPluginDSPFilter(const DSP::IProcessInfo& processInfo, const char* pluginId, int slotCount);
    // The same description, identifier, slot count and parameter map, with
    // freshly loaded plug-ins in new branches (a copy never shares the other's
    // instances); every slot starts bypassed.
    CMultiBuiltInPluginDSPFilter(const CMultiBuiltInPluginDSPFilter& other);
    ~CMultiBuiltInPluginDSPFilter() override;

    // Building -----------------------------------------------------------------------

    // Adds an input parameter of the filter's own described by `info` and
    // forwarded as given; returns its index.
    int AddForwardedParam(const DataModel::Objects::IConstParamInfo& info, int target, bool usePosition);
    // Changes how input parameter `param` is forwarded; nothing for a bad index.
    void SetParamMapping(int param, int target, bool usePosition);
    const std::vector<CParamMapEntry>& GetParamMap() const { return m_paramMap; }

    // Slots --------------------------------------------------------------------------

    const std::string& GetPluginId() const { return m_pluginId; }
    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    // Every branch but the slot's is bypassed; an index outside the slots (or
    // a slot whose plug-in did not load) bypasses all.
    void SelectSlot(int index);
    // -1 until a slot is selected or after an index outside the slots.
    int GetSelectedSlot() const { return m_selected; }
    // The plug-in held by the slot; null for a bad index or a slot holding none.
    Plugin::IAudioPlugin* GetSlotPlugin(int index) const;
    // The branch child of the slot; -1 when its plug-in did not load.
    int GetSlotChild(int index) const;

    // Sends every changed input parameter that has a valid target to the
    // processor of every slot.
    virtual void ForwardInputParams(const DSP::IConstFilterProperties& inputs);
    // The value sent for input parameter `param`: unchanged, or through the
    // positions when the entry asks for it.
    virtual double MapParamValue(int param, double value,
                                 const DataModel::Objects::IConstParamInfo& target) const;

    // IFilter ------------------------------------------------------------------------

    DSP::IFilter* Clone() const override { return new CMultiBuiltInPluginDSPFilter(*this); }
    // The parallelizer's initialisation, then every slot's value is set up for
    // the processing settings and each branch attaches its slot's plug-in.
    void Init(double sampleRate, const DSP::CFilterInitConfig& config) override;
    void UpdateInputs(const DSP::IConstFilterProperties& inputs) override;
    void Process(DSP::CAudioBlock& block) override;
    bool ProcessSilentInput(DSP::CAudioBlock& block) override;

private:
    // One value per slot; a branch behind a bypassed manager for every plug-in that loads.
    void BuildSlots(int slotCount);
    void ForwardVariations(const DSP::CAudioBlock& block);
    CPluginsChainFilter* GetBranch(int slot) const;

    std::string m_pluginId;
    std::vector<std::unique_ptr<CBuiltInPluginPropertyValue>> m_slots;
    // The child of each slot's branch, -1 for a slot without plug-in.
    std::vector<int> m_slotChild;
    std::vector<CParamMapEntry> m_paramMap;
    int m_selected = -1;
};

} // namespace Orvel::Audio::PluginHost
