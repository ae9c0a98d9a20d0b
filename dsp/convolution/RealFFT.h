#pragma once

// Real FFTs over FFTW 3, in single and double precision.
//
// FFTW's planner is not thread-safe: every plan is made and destroyed under
// one process-wide lock (GetFFTPlannerLock), and only by Init, never while
// transforming. Plans are cached per size and precision for the life of the
// process, so a second transform of a size that was seen before costs no
// planning; executing a plan is thread-safe, and each TRealFFT keeps its own
// scratch buffers, so two objects may transform on two threads at once while
// a third thread plans. One object is used by one thread at a time.
//
// Transforms are unscaled: Inverse(Forward(x)) is size x x.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace Orvel::Audio::DSP::audiofft
{

// The one lock around FFTW's planner (plan creation and destruction, wisdom).
std::mutex& GetFFTPlannerLock();

// The smallest power of two at least n (1 for n < 1; saturates at 2^30).
int NextPowerOfTwo(int n);

// Allocates on 64-byte boundaries, which every SIMD path of FFTW accepts.
template <class T>
struct TAlignedAllocator
{
    using value_type = T;
    TAlignedAllocator() = default;
    template <class U>
    TAlignedAllocator(const TAlignedAllocator<U>&)
    {
    }
    T* allocate(std::size_t n)
    {
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64)));
    }
    void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t(64)); }
    template <class U>
    bool operator==(const TAlignedAllocator<U>&) const
    {
        return true;
    }
};

template <class T>
using TAlignedVector = std::vector<T, TAlignedAllocator<T>>;

// A real FFT of a power-of-two size N >= 2, T = float or double.
template <class T>
class TRealFFT
{
public:
    TRealFFT() = default;
    // Init(size); check GetSize() for success.
    explicit TRealFFT(int size);
    ~TRealFFT() = default;
    // Copies share the cached plans and get scratch buffers of their own.
    TRealFFT(const TRealFFT& other);
    TRealFFT& operator=(const TRealFFT& other);

    // Plans (or takes the cached plans of) `size` real points, under the
    // planner lock; allocates. False, leaving size 0, unless size is a power
    // of two of at least 2. Never on the audio thread.
    bool Init(int size);
    int GetSize() const { return m_size; }
    // Bins of a forward transform: N / 2 + 1.
    int GetBinCount() const { return m_size / 2 + 1; }

    // N real samples -> N/2 + 1 bins as separate real and imaginary arrays.
    // No allocation; `input` is left unchanged.
    void Forward(const T* input, T* re, T* im);
    // N/2 + 1 bins -> N real samples (unscaled). The imaginary parts of bins
    // 0 and N/2 are ignored. No allocation.
    void Inverse(const T* re, const T* im, T* output);
    // In-place forward transform in the packed layout: element 0 the DC value,
    // element 1 the value at N/2, elements 2k and 2k + 1 the real and
    // imaginary parts of bin k for 0 < k < N/2.
    void ForwardPacked(T* data);
    // The forward transform without copies: the caller writes N reals to
    // GetForwardInput(), and ForwardInterleaved returns the N/2 + 1 bins as
    // (real, imaginary) pairs, both buffers the object's own and valid until
    // its next transform. No allocation; null before a successful Init.
    T* GetForwardInput() { return m_plans != nullptr ? m_real.data() : nullptr; }
    const T* ForwardInterleaved();

private:
    struct CPlans;
    const CPlans* m_plans = nullptr;
    int m_size = 0;
    // N reals, and N/2 + 1 interleaved complex values.
    TAlignedVector<T> m_real;
    TAlignedVector<T> m_complex;
};

extern template class TRealFFT<float>;
extern template class TRealFFT<double>;

} // namespace Orvel::Audio::DSP::audiofft
