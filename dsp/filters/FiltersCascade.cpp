/*
 * Computes the coefficients of a cascade of second-order sections and a first-order one, and runs
 * each channel through it with its own memories. SetOrder decides the number of sections, their
 * spacing and the blend weights; a design or SetAllPassFrequency then fills in the coefficients.
 * After SetOrder call ResizeStates, since Process runs no more sections than a channel has
 * memories for, and design again, since added sections start with zero coefficients.
 */
#include "dsp/filters/FiltersCascade.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Orvel::Audio::DSP::Algorithm
{

namespace
{

constexpr double kPi = 3.141592653589793;
// Designs at or above half the sample rate put poles on or outside the unit
// circle; the angle stops just below it.
constexpr double kMaxAngle = kPi * (1.0 - 1e-4);
// At an angle of 0 the sine vanishes and c4 becomes -1, which would put poles on the unit circle.
constexpr double kMinAngle = 1e-9;

} // namespace

template <class T>
double BiquadFiltersCascadeProc<T>::LimitAngle(double omega)
{
    // Written as a negated test so that NaN also ends up at the minimum.
    if (!(omega > kMinAngle))
        return kMinAngle;
    return std::min(omega, kMaxAngle);
}

template <class T>
BiquadFiltersCascadeProc<T>::BiquadFiltersCascadeProc(int order)
{
    order = std::max(order, 0);
    m_sections.resize(static_cast<std::size_t>(order / 2));
    m_odd = (order % 2) != 0;
    m_poleStep = kPi / order;
    m_order = order;
}

template <class T>
void BiquadFiltersCascadeProc<T>::SetOrder(double order)
{
    if (!(order > 0.0))
        order = 0.0;
    const double ceiling = std::ceil(order);
    // The cap keeps the conversion to int in range for huge orders.
    const int n = static_cast<int>(std::min(ceiling, 1e6));
    m_sections.resize(static_cast<std::size_t>(n / 2));
    m_odd = (n % 2) != 0;
    m_poleStep = kPi / order;
    m_order = order;
    // Order 2.25 gives ceiling 3: one full section and first-order weight 0.25. Order 3.25 gives
    // ceiling 4: one full section, the last at 0.25 and first-order weight 0.75. At exactly 3 the
    // first-order weight is 1, so the blend has no jump there.
    const double f = ceiling - order;
    if (m_odd)
    {
        m_firstOrderMix = 1.0 - f;
        m_lastSectionMix = 0.0;
    }
    else
    {
        m_firstOrderMix = f;
        m_lastSectionMix = 1.0 - f;
    }
}

// The feedback coefficients are the feed-forward ones reversed and negated, which gives a gain of
// 1 at all frequencies and changes just the phase.
template <class T>
void BiquadFiltersCascadeProc<T>::SetAllPassFrequency(double omega)
{
    omega = LimitAngle(omega);
    const double s = std::sin(omega);
    const double k = std::cos(omega);
    for (std::size_t i = 0; i < m_sections.size(); ++i)
    {
        const double q = std::sin((static_cast<double>(i) + 0.5) * m_poleStep) * s;
        const double d = 1.0 + q;
        CSection& section = m_sections[i];
        section.c0 = static_cast<T>((1.0 - q) / d);
        section.c1 = static_cast<T>(-2.0 * k / d);
        section.c2 = static_cast<T>((1.0 / d) * d);
        section.c3 = -section.c1;
        section.c4 = -section.c0;
    }
    if (m_odd || m_firstOrderMix != 0.0)
    {
        m_firstOrder.f1 = T(1);
        m_firstOrder.f0 = static_cast<T>((s - k - 1.0) / (s + k + 1.0));
        m_firstOrder.f2 = -m_firstOrder.f0;
    }
}

template <class T>
void ButterworthFilterProc<T>::CChannelState::Resize(int sectionCount)
{
    sections.resize(static_cast<std::size_t>(std::max(sectionCount, 0)));
}

template <class T>
void ButterworthFilterProc<T>::CChannelState::ResetToOrder(int newOrder)
{
    sections.assign(static_cast<std::size_t>(std::max(newOrder, 0) / 2), CSectionState{});
    x1 = y1 = T(0);
    order = newOrder;
}

template <class T>
ButterworthFilterProc<T>::ButterworthFilterProc(int channels, int order) : BiquadFiltersCascadeProc<T>(order)
{
    m_maxSections = std::max(order, 0) / 2;
    m_channels.resize(static_cast<std::size_t>(std::max(channels, 0)));
    for (CChannelState& state : m_channels)
    {
        // Reserving the maximum now lets later resizes within it run without allocating.
        state.sections.reserve(static_cast<std::size_t>(m_maxSections));
        state.ResetToOrder(std::max(order, 0));
    }
}

template <class T>
void ButterworthFilterProc<T>::SetMaxOrder(int maxOrder)
{
    m_maxSections = std::max(maxOrder, 0) / 2;
    this->m_sections.reserve(static_cast<std::size_t>(m_maxSections));
    this->m_sections.resize(static_cast<std::size_t>(m_maxSections));
    const int order = 2 * m_maxSections + (this->m_odd ? 1 : 0);
    for (CChannelState& state : m_channels)
    {
        state.sections.reserve(static_cast<std::size_t>(m_maxSections));
        state.ResetToOrder(order);
    }
}

template <class T>
void ButterworthFilterProc<T>::SetChannelCount(int channels)
{
    const std::size_t old = m_channels.size();
    m_channels.resize(static_cast<std::size_t>(std::max(channels, 0)));
    for (std::size_t c = old; c < m_channels.size(); ++c)
    {
        m_channels[c].sections.reserve(static_cast<std::size_t>(m_maxSections));
        m_channels[c].ResetToOrder(2 * static_cast<int>(this->m_sections.size()) + (this->m_odd ? 1 : 0));
    }
}

template <class T>
void ButterworthFilterProc<T>::ResizeStates()
{
    const int n = 2 * static_cast<int>(this->m_sections.size()) + (this->m_odd ? 1 : 0);
    for (CChannelState& state : m_channels)
    {
        state.Resize(n / 2);
        // Going from order 2 to 3 starts the first-order section, so old memories must not leak
        // into it. Going down from 3.5 to 3 keeps them, as the blend at 3.5 was already using that
        // section.
        if (this->m_odd && n > state.order)
            state.x1 = state.y1 = T(0);
        state.order = n;
    }
}

template <class T>
void ButterworthFilterProc<T>::DesignSections(double omega, bool highPass)
{
    omega = BiquadFiltersCascadeProc<T>::LimitAngle(omega);
    const double s = std::sin(omega);
    const double k = std::cos(omega);
    for (std::size_t i = 0; i < this->m_sections.size(); ++i)
    {
        // This is sin(omega) / (2 Q) for section i. Order 2 has a step of pi / 2, so section 0
        // gets the factor sin(pi / 4) = 0.707, which is a Q of 0.707.
        const double alpha = std::sin((static_cast<double>(i) + 0.5) * this->m_poleStep) * s;
        const double d = 1.0 / (1.0 + alpha);
        auto& section = this->m_sections[i];
        // Both types share the feedback terms and differ in the numerator: the low-pass has its
        // zeros at z = -1 and a gain of 1 at 0 Hz, the high-pass its zeros at z = 1 and a gain of
        // 1 at half the sample rate.
        const double b1 = highPass ? -(1.0 + k) * d : (1.0 - k) * d;
        section.c0 = static_cast<T>(highPass ? -b1 / 2.0 : b1 / 2.0);
        section.c1 = static_cast<T>(b1);
        section.c2 = section.c0;
        section.c3 = static_cast<T>(2.0 * k * d);
        section.c4 = static_cast<T>((alpha - 1.0) * d);
    }
    // Also while an even order fades its first-order stage in or out, so a
    // ramp down from an even order never blends in stale coefficients.
    if (this->m_odd || this->m_firstOrderMix != 0.0)
    {
        const double m = 1.0 / (1.0 + s + k);
        this->m_firstOrder.f2 = static_cast<T>((k - s + 1.0) * m);
        if (highPass)
        {
            this->m_firstOrder.f0 = static_cast<T>((1.0 + k) * m);
            this->m_firstOrder.f1 = -this->m_firstOrder.f0;
        }
        else
        {
            this->m_firstOrder.f0 = static_cast<T>(s * m);
            this->m_firstOrder.f1 = this->m_firstOrder.f0;
        }
    }
}

template <class T>
void ButterworthFilterProc<T>::DesignLowPass(double omega)
{
    DesignSections(omega, false);
}

template <class T>
void ButterworthFilterProc<T>::DesignHighPass(double omega)
{
    DesignSections(omega, true);
}

template <class T>
void ButterworthFilterProc<T>::Process(T* frame)
{
    for (std::size_t c = 0; c < m_channels.size(); ++c)
        frame[c] = Process(m_channels[c], frame[c]);
}

template <class T>
void ButterworthFilterProc<T>::ResetState()
{
    for (CChannelState& state : m_channels)
    {
        // Zeroed in place: sizes and orders stay, so nothing is allocated.
        std::fill(state.sections.begin(), state.sections.end(), CSectionState{});
        state.x1 = state.y1 = T(0);
    }
}

// The members defined in this source exist for double alone; another sample type needs its own
// instantiation here, or calls to them fail to link.
template class BiquadFiltersCascadeProc<double>;
template class ButterworthFilterProc<double>;

} // namespace Orvel::Audio::DSP::Algorithm
