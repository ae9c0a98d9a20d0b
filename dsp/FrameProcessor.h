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
// Streams: an input stream without a buffer reads as silence; an output stream
// without a buffer is skipped. Output samples whose exponent bits are all zero
// (zero or subnormal) are written as +0.0.
//
// Resize allocates; Prepare, Run and Finish allocate nothing and run on the
// audio thread.

#include "core/DynamicVector.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/Filter.h"
#include "datamodel/processing/FilterProperties.h"

#include <bit>
#include <cstdint>

namespace Orvel::Audio::DSP
{

namespace Detail
{
// +0.0 for zero and subnormal values, the value otherwise.
inline float FlushToZero(float value)
{
    return (std::bit_cast<std::uint32_t>(value) & 0x7F800000u) == 0 ? 0.0f : value;
}
} // namespace Detail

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

    // False, with nothing applied, when the block lacks streams for the
    // configured channels. Otherwise applies the variations' start state to
    // the filter, passes the per-sample orders to the owner and binds the cursors.
    template <class Owner>
    bool Prepare(IFilter& filter, Owner& owner, CAudioBlock& block)
    {
        const int inputs = m_inputs.GetCount();
        const int outputs = m_outputs.GetCount();
        if (inputs > 0 && (block.inputs == nullptr || block.inputs->GetCount() < inputs))
            return false;
        if (outputs > 0 && (block.outputs == nullptr || block.outputs->GetCount() < outputs))
            return false;

        if (block.variations != nullptr)
        {
            if (const IConstFilterProperties* start = block.variations->GetStartValues())
                filter.UpdateInputs(*start);
            owner.SetVariationSteps(block.variations->GetVariations(kInputParams));
        }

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

    // Renders the block's samples through the bound cursors.
    template <class Owner>
    void Run(Owner& owner, const CAudioBlock& block)
    {
        const int inputs = m_inputs.GetCount();
        const int outputs = m_outputs.GetCount();
        const bool varies = block.variations != nullptr;
        T* frame = m_frame.GetArray();
        TCursor<const float>* in = m_inputs.GetArray();
        TCursor<float>* out = m_outputs.GetArray();
        for (int i = 0; i < block.sampleCount; ++i)
        {
            for (int c = 0; c < inputs; ++c)
            {
                frame[c] = static_cast<T>(in[c].buffer[in[c].position]);
                in[c].position += in[c].stride;
            }
            for (int c = inputs; c < outputs; ++c)
                frame[c] = T(0);

            owner.ProcessFrame(frame);

            for (int c = 0; c < outputs; ++c)
            {
                out[c].buffer[out[c].position] = Detail::FlushToZero(static_cast<float>(frame[c]));
                out[c].position += out[c].stride;
            }
            if (varies)
            {
                owner.AdvanceVariations();
                if constexpr (requires { owner.UpdateControlValues(); })
                    if ((static_cast<std::uint32_t>(i) & m_controlMask) == 0)
                        owner.UpdateControlValues();
            }
        }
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
            for (int i = 0; i < count; ++i)
            {
                T* frame = chunk + i * frameSize;
                for (int c = 0; c < inputs; ++c)
                {
                    frame[c] = static_cast<T>(in[c].buffer[in[c].position]);
                    in[c].position += in[c].stride;
                }
                for (int c = inputs; c < frameSize; ++c)
                    frame[c] = T(0);
            }
            owner.ProcessFrames(chunk, count, frameSize);
            for (int i = 0; i < count; ++i)
            {
                const T* frame = chunk + i * frameSize;
                for (int c = 0; c < outputs; ++c)
                {
                    out[c].buffer[out[c].position] = Detail::FlushToZero(static_cast<float>(frame[c]));
                    out[c].position += out[c].stride;
                }
            }
            done += count;
        }
        m_sink = 0.0f;
    }

    template <class Owner>
    void FinishInChunks(IFilter& filter, Owner& owner, CAudioBlock& block)
    {
        if (!Prepare(filter, owner, block))
            return;
        RunChunks(owner, block);
        if (block.variations != nullptr)
            if (const IConstFilterProperties* end = block.variations->GetEndValues())
                filter.UpdateInputs(*end);
    }

    // Prepare, Run, then the variations' end state, so that the block ends
    // exactly at the end values. Nothing when Prepare fails (the outputs keep
    // what they held).
    template <class Owner>
    void Finish(IFilter& filter, Owner& owner, CAudioBlock& block)
    {
        if (!Prepare(filter, owner, block))
            return;
        Run(owner, block);
        if (block.variations != nullptr)
            if (const IConstFilterProperties* end = block.variations->GetEndValues())
                filter.UpdateInputs(*end);
    }

private:
    template <class Sample>
    struct TCursor
    {
        Sample* buffer = nullptr;
        std::int32_t stride = 0;
        std::int32_t position = 0;
    };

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
    Core::TDynamicVector<T> m_chunk;
    int m_chunkFrames = 0;
    std::uint32_t m_controlMask = 0;
    // Stand-ins for streams without a buffer: read as 0, written and forgotten.
    float m_silence = 0.0f;
    float m_sink = 0.0f;
};

} // namespace Orvel::Audio::DSP
