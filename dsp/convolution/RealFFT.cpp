#include "dsp/convolution/RealFFT.h"

#include <fftw3.h>

#include <algorithm>
#include <map>
#include <memory>

namespace Orvel::Audio::DSP::audiofft
{

std::mutex& GetFFTPlannerLock()
{
    static std::mutex lock;
    return lock;
}

int NextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

namespace
{

bool IsPowerOfTwo(int n)
{
    return n >= 2 && (n & (n - 1)) == 0;
}

// FFTW's two precisions behind one set of names.
template <class T>
struct TFFTW;

template <>
struct TFFTW<float>
{
    using Plan = fftwf_plan;
    using Complex = fftwf_complex;
    static Plan MakeForward(int n, float* in, Complex* out)
    {
        return fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    }
    static Plan MakeInverse(int n, Complex* in, float* out)
    {
        return fftwf_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE);
    }
    static void Forward(Plan p, float* in, Complex* out) { fftwf_execute_dft_r2c(p, in, out); }
    static int AlignmentOf(float* p) { return fftwf_alignment_of(p); }
    static void Inverse(Plan p, Complex* in, float* out) { fftwf_execute_dft_c2r(p, in, out); }
    static void Destroy(Plan p) { fftwf_destroy_plan(p); }
};

template <>
struct TFFTW<double>
{
    using Plan = fftw_plan;
    using Complex = fftw_complex;
    static Plan MakeForward(int n, double* in, Complex* out)
    {
        return fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    }
    static Plan MakeInverse(int n, Complex* in, double* out)
    {
        return fftw_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE);
    }
    static void Forward(Plan p, double* in, Complex* out) { fftw_execute_dft_r2c(p, in, out); }
    static int AlignmentOf(double* p) { return fftw_alignment_of(p); }
    static void Inverse(Plan p, Complex* in, double* out) { fftw_execute_dft_c2r(p, in, out); }
    static void Destroy(Plan p) { fftw_destroy_plan(p); }
};

} // namespace

template <class T>
struct TRealFFT<T>::CPlans
{
    typename TFFTW<T>::Plan forward = nullptr;
    typename TFFTW<T>::Plan inverse = nullptr;
    ~CPlans()
    {
        std::lock_guard<std::mutex> lock(GetFFTPlannerLock());
        if (forward != nullptr)
            TFFTW<T>::Destroy(forward);
        if (inverse != nullptr)
            TFFTW<T>::Destroy(inverse);
    }
};

namespace
{

// Plans of each size, made once under the planner lock and kept until exit.
template <class Plans>
const Plans* GetCachedPlans(int size, auto make)
{
    // The lock is made first so that it outlives the cache, whose plans take it when destroyed at exit.
    std::mutex& plannerLock = GetFFTPlannerLock();
    static std::map<int, std::unique_ptr<Plans>> cache;
    std::lock_guard<std::mutex> lock(plannerLock);
    auto found = cache.find(size);
    if (found != cache.end())
        return found->second.get();
    auto plans = std::make_unique<Plans>();
    make(*plans);
    if (plans->forward == nullptr || plans->inverse == nullptr)
        return nullptr;
    return cache.emplace(size, std::move(plans)).first->second.get();
}

} // namespace

template <class T>
TRealFFT<T>::TRealFFT(int size)
{
    Init(size);
}

template <class T>
TRealFFT<T>::TRealFFT(const TRealFFT& other)
    : m_plans(other.m_plans), m_size(other.m_size), m_real(other.m_real.size()),
      m_complex(other.m_complex.size())
{
}

template <class T>
TRealFFT<T>& TRealFFT<T>::operator=(const TRealFFT& other)
{
    if (this != &other)
    {
        m_plans = other.m_plans;
        m_size = other.m_size;
        m_real.assign(other.m_real.size(), T(0));
        m_complex.assign(other.m_complex.size(), T(0));
    }
    return *this;
}

template <class T>
bool TRealFFT<T>::Init(int size)
{
    m_plans = nullptr;
    m_size = 0;
    if (!IsPowerOfTwo(size))
        return false;
    TAlignedVector<T> real(static_cast<std::size_t>(size));
    TAlignedVector<T> complex(static_cast<std::size_t>(size + 2));
    auto* complexData = reinterpret_cast<typename TFFTW<T>::Complex*>(complex.data());
    // The plans are made on arrays of the same alignment as the scratch
    // buffers they later run on (FFTW's new-array execution requires it).
    const CPlans* plans =
        GetCachedPlans<CPlans>(size,
                               [&](CPlans& made)
                               {
                                   made.forward = TFFTW<T>::MakeForward(size, real.data(), complexData);
                                   made.inverse = TFFTW<T>::MakeInverse(size, complexData, real.data());
                               });
    if (plans == nullptr)
        return false;
    m_plans = plans;
    m_size = size;
    m_real = std::move(real);
    m_complex = std::move(complex);
    return true;
}

template <class T>
void TRealFFT<T>::Forward(const T* input, T* re, T* im)
{
    if (m_plans == nullptr)
        return;
    // The plan reads any input aligned as its scratch buffer is (most are)
    // and, out of place, leaves it unchanged: only others are copied first.
    T* source = const_cast<T*>(input);
    if (TFFTW<T>::AlignmentOf(source) != TFFTW<T>::AlignmentOf(m_real.data()))
    {
        std::copy(input, input + m_size, m_real.data());
        source = m_real.data();
    }
    auto* complex = reinterpret_cast<typename TFFTW<T>::Complex*>(m_complex.data());
    TFFTW<T>::Forward(m_plans->forward, source, complex);
    const T* c = m_complex.data();
    const int bins = GetBinCount();
    for (int k = 0; k < bins; ++k)
    {
        re[k] = c[2 * k];
        im[k] = c[2 * k + 1];
    }
}

template <class T>
void TRealFFT<T>::Inverse(const T* re, const T* im, T* output)
{
    if (m_plans == nullptr)
        return;
    T* c = m_complex.data();
    const int bins = GetBinCount();
    for (int k = 0; k < bins; ++k)
    {
        c[2 * k] = re[k];
        c[2 * k + 1] = im[k];
    }
    c[1] = T(0);
    c[2 * (bins - 1) + 1] = T(0);
    auto* complex = reinterpret_cast<typename TFFTW<T>::Complex*>(c);
    // Straight into an output aligned as the scratch buffer is; the bins were
    // copied out of re and im already, so the output may be either of them.
    if (TFFTW<T>::AlignmentOf(output) == TFFTW<T>::AlignmentOf(m_real.data()))
    {
        TFFTW<T>::Inverse(m_plans->inverse, complex, output);
        return;
    }
    TFFTW<T>::Inverse(m_plans->inverse, complex, m_real.data());
    std::copy(m_real.data(), m_real.data() + m_size, output);
}

template <class T>
void TRealFFT<T>::ForwardPacked(T* data)
{
    if (m_plans == nullptr)
        return;
    auto* complex = reinterpret_cast<typename TFFTW<T>::Complex*>(m_complex.data());
    // The plan runs on any input aligned as its scratch buffer is (most
    // are), which saves copying N values; the input is overwritten anyway.
    T* input = data;
    if (TFFTW<T>::AlignmentOf(data) != TFFTW<T>::AlignmentOf(m_real.data()))
    {
        std::copy(data, data + m_size, m_real.data());
        input = m_real.data();
    }
    TFFTW<T>::Forward(m_plans->forward, input, complex);
    const T* c = m_complex.data();
    data[0] = c[0];
    data[1] = c[m_size];
    for (int k = 1; k < m_size / 2; ++k)
    {
        data[2 * k] = c[2 * k];
        data[2 * k + 1] = c[2 * k + 1];
    }
}

template <class T>
const T* TRealFFT<T>::ForwardInterleaved()
{
    if (m_plans == nullptr)
        return nullptr;
    TFFTW<T>::Forward(m_plans->forward, m_real.data(),
                      reinterpret_cast<typename TFFTW<T>::Complex*>(m_complex.data()));
    return m_complex.data();
}

template class TRealFFT<float>;
template class TRealFFT<double>;

} // namespace Orvel::Audio::DSP::audiofft
