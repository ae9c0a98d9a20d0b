#pragma once

// The host's parameter changes for one process call (IParameterChanges with
// its IParamValueQueue per parameter). Queues and their points are prepared
// once for a number of parameters, so filling them on the audio thread
// allocates nothing; what does not fit is refused.

#include "platform/vst3/VST3Processing.h"

#include <vector>

namespace Orvel::Platform::VST3
{

class CVST3ParameterChanges;

class CVST3ParamValueQueue final : public IParamValueQueue
{
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    // The queue lives and dies with its changes object.
    uint32 addRef() override;
    uint32 release() override;

    ParamID getParameterId() override { return m_id; }
    int32 getPointCount() override { return m_count; }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    // Points stay ordered by offset; a point at an offset already held
    // replaces its value. kResultFalse when the queue is full.
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

private:
    friend class CVST3ParameterChanges;
    struct CPoint
    {
        int32 offset;
        ParamValue value;
    };

    CVST3ParameterChanges* m_owner = nullptr;
    ParamID m_id = 0;
    std::vector<CPoint> m_points;
    int32 m_count = 0;
};

class CVST3ParameterChanges final : public IParameterChanges
{
public:
    static constexpr int32 kDefaultPointsPerQueue = 64;

    // Made with one reference (the maker's); deleted by the last release.
    // queueCount: the most parameters that can change in one call.
    explicit CVST3ParameterChanges(int32 queueCount, int32 pointsPerQueue = kDefaultPointsPerQueue);

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return m_refs.AddRef(); }
    uint32 release() override;

    int32 getParameterCount() override { return m_used; }
    IParamValueQueue* getParameterData(int32 index) override;
    // The queue of that parameter, made when first asked; null when every
    // queue is taken.
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;

    // Empties every queue (the prepared memory stays).
    void Clear();

private:
    ~CVST3ParameterChanges() = default;

    CVST3RefCount m_refs;
    std::vector<CVST3ParamValueQueue> m_queues;
    int32 m_used = 0;
};

} // namespace Orvel::Platform::VST3
