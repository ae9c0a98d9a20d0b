#pragma once

// Runs a processor that computes every output sample from the samples of all
// channels at the same instant (gain, linked dynamics, IIR filters, reverb):
// per sample it gathers one frame (one sample of every input channel) from the
// input streams, hands it to the processor's frame operation, scatters the
// frame to the output streams and advances the processor's in-block parameter
// variations.
//
// T is the frame's sample type (float or double). The owner passed to Run and
// Finish provides:
//   void ProcessFrame(T* frame);   // frame has max(inputs, outputs) slots
//   void SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders);
//                                  // order k holds the k-th per-sample difference of
//                                  // each input parameter; turn them into own steps
//   void AdvanceVariations();      // one sample of those steps
// and optionally
//   void UpdateControlValues();    // recompute coefficients from the advanced
//                                  // values, every 2^n samples
//
// Owners that can take several frames at once also provide
//   void ProcessFrames(T* frames, int count, int frameSize);
//                                  // `count` frames one after the other,
//                                  // frameSize slots each
// and are run with RunChunks / FinishInChunks after SetChunkFrames.
//
// Owners that can take each channel's samples as one run provide
//   void ProcessChannelRuns(const CChannelRun* runs, int channels, int count);
//                                  // runs[c], c < max(inputs, outputs): `count`
//                                  // samples of channel c to read and write
// and are run with FinishInChannelRuns. Without input variations (the common
// case) the whole block goes over at once, so each channel's loop runs from
// its input stream to its output stream with its state in registers; with
// them the block goes frame by frame. The owner writes every output sample as
// the frame path would: FlushToZero(float(value)) (MapChannelRun does both).
//
// Streams: an input stream without a buffer reads as silence; an output stream
// without a buffer is skipped. Output samples whose exponent bits are all zero
// (zero or subnormal) are written as +0.0.
//
// Resize allocates; Prepare, Run and Finish allocate nothing and run on the
// audio thread.

#include "core/base/DynamicVector.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/Filter.h"
#include "datamodel/processing/FilterProperties.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace Orvel::Audio::DSP
{

namespace Detail
{
// +0.0 for zero and subnormal values (exponent bits all zero), the value
// otherwise, NaN and infinities included. Written as a comparison of the
// magnitude so that loops over whole runs become vector code.
inline float FlushToZero(float value)
{
    return std::fabs(value) < std::numeric_limits<float>::min() ? 0.0f : value;
}

// True when `count` floats from `a` and from `b` share no element.
inline bool Disjoint(const float* a, const float* b, int count)
{
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    const auto bytes = static_cast<std::uintptr_t>(count) * sizeof(float);
    return x + bytes <= y || y + bytes <= x;
}
} // namespace Detail

// One channel of a block handed over as a run. Beyond the inputs, or for an
// input stream without a buffer, `input` is a silent stand-in of stride 0;
// beyond the outputs, or for an output stream without a buffer, `output` is a
// discarding stand-in of stride 0.
struct CChannelRun
{
    const float* input = nullptr;
    std::int32_t inputStride = 0;
    float* output = nullptr;
    std::int32_t outputStride = 0;
};

// The same run without its first `samples` samples.
inline CChannelRun Advanced(const CChannelRun& run, int samples)
{
    return {run.input + static_cast<std::ptrdiff_t>(samples) * run.inputStride, run.inputStride,
            run.output + static_cast<std::ptrdiff_t>(samples) * run.outputStride, run.outputStride};
}

// For every sample k of the run: output[k] = FlushToZero(float(map(T(input[k])))),
// in sample order (map may keep state). Unit strides, the common layout, get
// loops the compiler can turn into vector code.
template <class T, class Map>
inline void MapChannelRun(const CChannelRun& run, int count, Map&& map)
{
    const float* in = run.input;
    float* out = run.output;
    if (run.inputStride == 1 && run.outputStride == 1)
    {
        if (in == out)
        {
            // In place through one pointer, so no overlap check stops vectorising.
            for (int k = 0; k < count; ++k)
                out[k] = Detail::FlushToZero(static_cast<float>(map(static_cast<T>(out[k]))));
        }
        else
        {
            for (int k = 0; k < count; ++k)
                out[k] = Detail::FlushToZero(static_cast<float>(map(static_cast<T>(in[k]))));
        }
        return;
    }
    const std::ptrdiff_t inStride = run.inputStride;
    const std::ptrdiff_t outStride = run.outputStride;
    for (int k = 0; k < count; ++k)
        out[k * outStride] = Detail::FlushToZero(static_cast<float>(map(static_cast<T>(in[k * inStride]))));
}

template <class T>
class TFrameProcessor
{
public:
    // controlIntervalLog2 = n: coefficients are recomputed every 2^n samples.
    TFrameProcessor(int inputs, int outputs, int controlIntervalLog2)
        : m_controlMask((1u << controlIntervalLog2) - 1u)
    {
        Resize(inputs, outputs);
    }
    TFrameProcessor(const TFrameProcessor& other) = default;
    TFrameProcessor& operator=(const TFrameProcessor& other) = default;

    // The channel counts chosen at Init; new frame slots and cursors are zeroed.
    void Resize(int inputs, int outputs)
    {
        inputs = inputs > 0 ? inputs : 0;
        outputs = outputs > 0 ? outputs : 0;
        const int frameSize = inputs > outputs ? inputs : outputs;
        ResizeZeroed(m_frame, frameSize);
        ResizeZeroed(m_inputs, inputs);
        ResizeZeroed(m_outputs, outputs);
        ResizeZeroed(m_runs, frameSize);
        ResizeZeroed(m_chunk, frameSize * m_chunkFrames);
    }

    // Room for handing over up to `frames` frames at once (0: frame by frame).
    void SetChunkFrames(int frames)
    {
        m_chunkFrames = frames > 0 ? frames : 0;
        ResizeZeroed(m_chunk, m_frame.GetCount() * m_chunkFrames);
    }

    int GetInputCount() const { return m_inputs.GetCount(); }
    int GetOutputCount() const { return m_outputs.GetCount(); }

    // True when the block has streams for the configured channels.
    bool HasStreamsFor(const CAudioBlock& block) const
    {
        const int inputs = m_inputs.GetCount();
        const int outputs = m_outputs.GetCount();
        if (inputs > 0 && (block.inputs == nullptr || block.inputs->GetCount() < inputs))
            return false;
        return outputs == 0 || (block.outputs != nullptr && block.outputs->GetCount() >= outputs);
    }

    // False, with nothing applied, when the block lacks streams for the
    // configured channels. Otherwise applies the variations' start state to
    // the filter, passes the per-sample orders to the owner and binds the cursors.
    template <class Owner>
    bool Prepare(IFilter& filter, Owner& owner, CAudioBlock& block)
    {
        if (!HasStreamsFor(block))
            return false;

        if (block.variations != nullptr)
        {
            if (const IConstFilterProperties* start = block.variations->GetStartValues())
                filter.UpdateInputs(*start);
            owner.SetVariationSteps(block.variations->GetVariations(kInputParams));
        }

        const int inputs = m_inputs.GetCount();
        const int outputs = m_outputs.GetCount();
        for (int c = 0; c < inputs; ++c)
        {
            const IAudioStream& stream = block.inputs->GetAt(c);
            const float* buffer = stream.GetConstBuffer();
            m_inputs[c] = buffer != nullptr ? TCursor<const float>{buffer, stream.GetStride(), 0}
                                            : TCursor<const float>{&m_silence, 0, 0};
        }
        for (int c = 0; c < outputs; ++c)
        {
            IAudioStream& stream = block.outputs->GetAt(c);
            float* buffer = stream.GetBuffer();
            m_outputs[c] = buffer != nullptr ? TCursor<float>{buffer, stream.GetStride(), 0}
                                             : TCursor<float>{&m_sink, 0, 0};
        }
        return true;
    }

    // Renders the block's samples through the bound cursors, frame by frame.
    // The common layouts (one or two channels in and out) run with their
    // cursors in registers.
    template <class Owner>
    void Run(Owner& owner, const CAudioBlock& block)
    {
        const int inputs = m_inputs.GetCount();
        const int outputs = m_outputs.GetCount();
        const bool varies = block.variations != nullptr;
        if (inputs == 1 && outputs == 1)
            varies ? RunFixed<1, true>(owner, block.sampleCount)
                   : RunFixed<1, false>(owner, block.sampleCount);
        else if (inputs == 2 && outputs == 2)
            varies ? RunFixed<2, true>(owner, block.sampleCount)
                   : RunFixed<2, false>(owner, block.sampleCount);
        else
            varies ? RunAny<true>(owner, block.sampleCount) : RunAny<false>(owner, block.sampleCount);
        m_sink = 0.0f;
    }

    // As Run, but without input variations the owner gets the frames in
    // chunks through ProcessFrames; with them (or without chunk room) frame
    // by frame, since the parameters then move on every sample.
    template <class Owner>
    void RunChunks(Owner& owner, const CAudioBlock& block)
    {
        if (block.variations != nullptr || m_chunkFrames == 0)
        {
            Run(owner, block);
            return;
        }
        const int inputs = m_inputs.GetCount();
        const int outputs = m_outputs.GetCount();
        const int frameSize = m_frame.GetCount();
        T* chunk = m_chunk.GetArray();
        TCursor<const float>* in = m_inputs.GetArray();
        TCursor<float>* out = m_outputs.GetArray();
        for (int done = 0; done < block.sampleCount;)
        {
            const int count =
                block.sampleCount - done < m_chunkFrames ? block.sampleCount - done : m_chunkFrames;
            // Channel by channel, each stream's walk in locals (the frame
            // slots a stream fills lie frameSize apart).
            for (int c = 0; c < inputs; ++c)
            {
                const float* source = in[c].buffer + in[c].position;
                const std::int32_t stride = in[c].stride;
                for (int i = 0; i < count; ++i)
                    chunk[i * frameSize + c] = static_cast<T>(source[i * stride]);
                in[c].position += count * stride;
            }
            for (int c = inputs; c < frameSize; ++c)
                for (int i = 0; i < count; ++i)
                    chunk[i * frameSize + c] = T(0);
            owner.ProcessFrames(chunk, count, frameSize);
            for (int c = 0; c < outputs; ++c)
            {
                float* target = out[c].buffer + out[c].position;
                const std::int32_t stride = out[c].stride;
                for (int i = 0; i < count; ++i)
                    target[i * stride] = Detail::FlushToZero(static_cast<float>(chunk[i * frameSize + c]));
                out[c].position += count * stride;
            }
            done += count;
        }
        m_sink = 0.0f;
    }

    // As Run, but without input variations the owner gets every channel's
    // whole block at once through ProcessChannelRuns.
    template <class Owner>
    void RunChannelRuns(Owner& owner, const CAudioBlock& block)
    {
        if (block.variations != nullptr)
        {
            Run(owner, block);
            return;
        }
        const int inputs = m_inputs.GetCount();
        const int outputs = m_outputs.GetCount();
        const int channels = m_runs.GetCount();
        CChannelRun* runs = m_runs.GetArray();
        for (int c = 0; c < channels; ++c)
        {
            CChannelRun& run = runs[c];
            if (c < inputs)
            {
                run.input = m_inputs[c].buffer;
                run.inputStride = m_inputs[c].stride;
            }
            else
            {
                run.input = &m_silence;
                run.inputStride = 0;
            }
            if (c < outputs)
            {
                run.output = m_outputs[c].buffer;
                run.outputStride = m_outputs[c].stride;
            }
            else
            {
                run.output = &m_sink;
                run.outputStride = 0;
            }
        }
        if (block.sampleCount > 0)
            owner.ProcessChannelRuns(runs, channels, block.sampleCount);
        m_sink = 0.0f;
    }

    template <class Owner>
    void FinishInChunks(IFilter& filter, Owner& owner, CAudioBlock& block)
    {
        FinishWith(filter, owner, block, [this](Owner& o, const CAudioBlock& b) { RunChunks(o, b); });
    }

    template <class Owner>
    void FinishInChannelRuns(IFilter& filter, Owner& owner, CAudioBlock& block)
    {
        FinishWith(filter, owner, block, [this](Owner& o, const CAudioBlock& b) { RunChannelRuns(o, b); });
    }

    // Prepare, Run, then the variations' end state, so that the block ends
    // exactly at the end values. Nothing when Prepare fails (the outputs keep
    // what they held).
    template <class Owner>
    void Finish(IFilter& filter, Owner& owner, CAudioBlock& block)
    {
        FinishWith(filter, owner, block, [this](Owner& o, const CAudioBlock& b) { Run(o, b); });
    }

private:
    template <class Sample>
    struct TCursor
    {
        Sample* buffer = nullptr;
        std::int32_t stride = 0;
        std::int32_t position = 0;
    };

    template <class Owner, class Body>
    void FinishWith(IFilter& filter, Owner& owner, CAudioBlock& block, Body&& body)
    {
        if (!Prepare(filter, owner, block))
            return;
        body(owner, block);
        if (block.variations != nullptr)
            if (const IConstFilterProperties* end = block.variations->GetEndValues())
                filter.UpdateInputs(*end);
    }

    template <class Owner, bool Varies>
    static void AdvanceSample(Owner& owner, int i, std::uint32_t controlMask)
    {
        if constexpr (Varies)
        {
            owner.AdvanceVariations();
            if constexpr (requires { owner.UpdateControlValues(); })
                if ((static_cast<std::uint32_t>(i) & controlMask) == 0)
                    owner.UpdateControlValues();
        }
    }

    // N channels in and out, the frame and the cursors in locals.
    template <int N, bool Varies, class Owner>
    void RunFixed(Owner& owner, int sampleCount)
    {
        const float* in[N];
        float* out[N];
        std::ptrdiff_t inStride[N];
        std::ptrdiff_t outStride[N];
        for (int c = 0; c < N; ++c)
        {
            in[c] = m_inputs[c].buffer;
            inStride[c] = m_inputs[c].stride;
            out[c] = m_outputs[c].buffer;
            outStride[c] = m_outputs[c].stride;
        }
        T frame[N];
        const std::uint32_t controlMask = m_controlMask;
        for (int i = 0; i < sampleCount; ++i)
        {
            for (int c = 0; c < N; ++c)
                frame[c] = static_cast<T>(in[c][i * inStride[c]]);
            owner.ProcessFrame(frame);
            for (int c = 0; c < N; ++c)
                out[c][i * outStride[c]] = Detail::FlushToZero(static_cast<float>(frame[c]));
            AdvanceSample<Owner, Varies>(owner, i, controlMask);
        }
    }

    template <bool Varies, class Owner>
    void RunAny(Owner& owner, int sampleCount)
    {
        const int inputs = m_inputs.GetCount();
        const int outputs = m_outputs.GetCount();
        T* frame = m_frame.GetArray();
        const TCursor<const float>* in = m_inputs.GetArray();
        const TCursor<float>* out = m_outputs.GetArray();
        const std::uint32_t controlMask = m_controlMask;
        for (int i = 0; i < sampleCount; ++i)
        {
            for (int c = 0; c < inputs; ++c)
                frame[c] = static_cast<T>(in[c].buffer[static_cast<std::ptrdiff_t>(i) * in[c].stride]);
            for (int c = inputs; c < outputs; ++c)
                frame[c] = T(0);
            owner.ProcessFrame(frame);
            for (int c = 0; c < outputs; ++c)
                out[c].buffer[static_cast<std::ptrdiff_t>(i) * out[c].stride] =
                    Detail::FlushToZero(static_cast<float>(frame[c]));
            AdvanceSample<Owner, Varies>(owner, i, controlMask);
        }
    }

    template <class E>
    static void ResizeZeroed(Core::TDynamicVector<E>& vector, int count)
    {
        const int old = vector.GetCount();
        vector.SetCount(count, true);
        for (int i = old; i < count; ++i)
            vector[i] = E{};
    }

    Core::TDynamicVector<T> m_frame;
    Core::TDynamicVector<TCursor<const float>> m_inputs;
    Core::TDynamicVector<TCursor<float>> m_outputs;
    Core::TDynamicVector<CChannelRun> m_runs;
    Core::TDynamicVector<T> m_chunk;
    int m_chunkFrames = 0;
    std::uint32_t m_controlMask = 0;
    // Stand-ins for streams without a buffer: read as 0, written and forgotten.
    float m_silence = 0.0f;
    float m_sink = 0.0f;
};

} // namespace Orvel::Audio::DSP
