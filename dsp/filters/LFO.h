#pragma once

// A wavetable low-frequency oscillator: one period of a waveform in a
// power-of-two ring of 32-bit samples, read at a fractional phase that
// advances by a fixed increment per sample. For a frequency F (Hz) at sample
// rate R with a table of S points the owner sets increment = S x F / R.
//
// Construction, Reserve and SetSine allocate or fill the table (not on the
// audio thread); Next allocates nothing.

#include <cstdint>
#include <memory>

namespace Orvel::Audio::DSP::Algorithm
{

class CCircularAudioBuffer
{
public:
    // `size` 0 leaves the buffer empty; otherwise the storage holds the
    // smallest power of two of at least 2 that covers it, zeroed.
    explicit CCircularAudioBuffer(int size = 0);
    CCircularAudioBuffer(const CCircularAudioBuffer& other);
    CCircularAudioBuffer& operator=(const CCircularAudioBuffer&) = delete;
    virtual ~CCircularAudioBuffer() = default;

    // The size a request of n gets: 0 for n <= 0, else a power of two >= max(n, 2).
    static int RoundedSize(int n);

    void Clear();
    // False, keeping everything, when the size already covers n. Otherwise the
    // storage is replaced by the rounded size for n, not cleared, the position
    // kept; true when that allocation failed (the buffer is then empty).
    bool Reserve(int n);

    int GetSize() const { return m_size; }
    int GetMask() const { return m_mask; }
    int GetPosition() const { return m_position; }
    void SetPosition(int position) { m_position = position; }
    // Null while empty.
    float* GetSamples() { return m_samples.get(); }
    const float* GetSamples() const { return m_samples.get(); }

private:
    std::unique_ptr<float[]> m_samples;
    std::int32_t m_size = 0;
    std::int32_t m_mask = -1;
    std::int32_t m_position = 0;
};

class CLFO
{
public:
    // A zeroed table of `tableSize` points (rounded as the buffer rounds).
    explicit CLFO(int tableSize);
    CLFO(const CLFO& other) = default;
    CLFO& operator=(const CLFO&) = delete;
    virtual ~CLFO() = default;

    // One sine period from `min` to `max`, starting at the middle value and rising.
    void SetSine(float min, float max);
    // phase = position (samples) x increment; answers the new phase.
    double SetPosition(double samplePosition);

    // The value at the current phase (plus the offset), linearly interpolated
    // between table points in 32-bit float; then the phase advances. The table
    // must not be empty. Audio thread.
    float Next()
    {
        const double q = m_phase + m_offset;
        m_phase += m_increment;
        const auto i = static_cast<std::int64_t>(q);
        const float* t = m_table.GetSamples();
        const std::int64_t mask = m_table.GetMask();
        const float a = t[i & mask];
        const float b = t[(i + 1) & mask];
        return a + (b - a) * static_cast<float>(q - static_cast<double>(i));
    }

    // Table points per output sample.
    double GetIncrement() const { return m_increment; }
    void SetIncrement(double increment) { m_increment = increment; }
    // Phase shift in table points, added when reading.
    double GetOffset() const { return m_offset; }
    void SetOffset(double offset) { m_offset = offset; }
    // In table points; never wrapped.
    double GetPhase() const { return m_phase; }
    const CCircularAudioBuffer& GetTable() const { return m_table; }
    CCircularAudioBuffer& GetTable() { return m_table; }

private:
    double m_increment = 0.0;
    double m_offset = 0.0;
    CCircularAudioBuffer m_table;
    double m_phase = 0.0;
};

} // namespace Orvel::Audio::DSP::Algorithm
