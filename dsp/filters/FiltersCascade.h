#pragma once

// A cascade of second-order sections plus an optional first-order section,
// whose order may be fractional, with one state per channel. An order x
// between two integers blends the two structures: with c = ceil(x), an odd c
// runs floor(c / 2) full sections and the first-order section at weight
// 1 - (c - x); an even c runs c / 2 - 1 full sections, the last section at
// weight 1 - (c - x) and the first-order section at weight c - x. Order 0
// passes the signal unchanged.
//
// Sections compute y = c0 x + c1 x1 + c2 x2 + c3 y1 + c4 y2 (c3, c4 the
// negated, normalised feedback terms); the first-order section
// y = f0 x + f1 x1 + f2 y1. State results whose biased exponent is below 2
// are stored as 0.
//
// Angles are in radians per sample and are limited just below pi, so a design
// at or above half the sample rate stays stable.
//
// SetOrder, SetMaxOrder and the constructor allocate; the designs and
// processing allocate nothing as long as the order stays within the largest
// order the object was sized for.

#include "dsp/runtime/FlushTiny.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Orvel::Audio::DSP::Algorithm
{

template <class T>
class BiquadFiltersCascadeProc
{
public:
    struct CSection
    {
        T c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    };
    struct CFirstOrder
    {
        T f0 = 0, f1 = 0, f2 = 0;
    };

    explicit BiquadFiltersCascadeProc(int order = 0);
    BiquadFiltersCascadeProc(const BiquadFiltersCascadeProc&) = default;
    BiquadFiltersCascadeProc& operator=(const BiquadFiltersCascadeProc&) = default;
    virtual ~BiquadFiltersCascadeProc() = default;

    // x >= 0 (negatives and NaN count as 0). Sections added start at 0.
    void SetOrder(double order);
    // All-pass sections at `omega` with the section Q values of a Butterworth
    // filter of the current order (a phase shifter).
    void SetAllPassFrequency(double omega);

    int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
    const CSection& GetSection(int index) const { return m_sections[static_cast<std::size_t>(index)]; }
    const CFirstOrder& GetFirstOrder() const { return m_firstOrder; }
    bool IsOdd() const { return m_odd; }
    double GetLastSectionMix() const { return m_lastSectionMix; }
    double GetFirstOrderMix() const { return m_firstOrderMix; }
    double GetPoleStep() const { return m_poleStep; }
    double GetOrder() const { return m_order; }

    // The highest angle a design uses, just below pi.
    static double LimitAngle(double omega);

protected:
    std::vector<CSection> m_sections;
    CFirstOrder m_firstOrder;
    bool m_odd = false;
    double m_lastSectionMix = 0.0;
    double m_firstOrderMix = 0.0;
    double m_poleStep = 0.0;
    double m_order = 0.0;
};

template <class T>
class ButterworthFilterProc : public BiquadFiltersCascadeProc<T>
{
public:
    struct CSectionState
    {
        T x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    struct CChannelState
    {
        std::vector<CSectionState> sections;
        T x1 = 0;
        T y1 = 0;
        int order = 0;

        // Keeps existing sections, zeroes the ones added.
        void Resize(int sectionCount);
        // floor(order / 2) zeroed sections, zeroed first-order state.
        void ResetToOrder(int order);
    };

    ButterworthFilterProc(int channels, int order);

    // Coefficient storage for floor(m / 2) sections; every channel state
    // sized to that and cleared, its order 2 floor(m / 2) (+1 when odd).
    void SetMaxOrder(int maxOrder);
    // States for `channels` channels (new ones sized for the maximum order).
    void SetChannelCount(int channels);
    int GetChannelCount() const { return static_cast<int>(m_channels.size()); }
    // After SetOrder: every channel's sections follow the order; a channel
    // whose integer order became odd and grew gets a cleared first-order state.
    void ResizeStates();

    // Bilinear-transform Butterworth designs at `omega` (radians per sample).
    void DesignLowPass(double omega);
    void DesignHighPass(double omega);

    // One sample of every channel, in place. Audio thread.
    void Process(T* frame);
    // One sample through one channel state; inline, so that a loop over a
    // channel's run keeps the coefficients at hand.
    T Process(CChannelState& state, T x) const;
    // Calls visit(kernel) with a callable T -> T that takes one channel's
    // samples in order, as Process does: up to four sections keep their
    // coefficients and states in locals for the whole visit (the states are
    // written back at its end), more go through Process.
    template <class Visit>
    void VisitChannelKernel(CChannelState& state, Visit&& visit) const;
    void ResetState();

    CChannelState& GetChannel(int index) { return m_channels[static_cast<std::size_t>(index)]; }

private:
    using CSection = typename BiquadFiltersCascadeProc<T>::CSection;
    using CFirstOrder = typename BiquadFiltersCascadeProc<T>::CFirstOrder;

public:
    // One sample through a second-order section. The terms known before the
    // previous output are summed first, so that the recursion waits for one
    // multiply and one add. Coefficients and memories may also be lanes of
    // vectors (channels stepping together), each lane taking these steps.
    template <class Section, class State, class V>
    [[gnu::always_inline]] static V SectionStep(const Section& c, State& z, V v)
    {
        const V y = static_cast<V>(
            FlushTinyRecursive((c.c0 * v + c.c1 * z.x1) + (c.c2 * z.x2 + c.c4 * z.y2) + c.c3 * z.y1));
        z.x2 = z.x1;
        z.y2 = z.y1;
        z.x1 = v;
        z.y1 = y;
        return y;
    }

private:
    // The first-order section at weight `mix` (its memories x1, y1).
    [[gnu::always_inline]] static T FirstOrderStep(const CFirstOrder& f, T& x1, T& y1, double mix, T x)
    {
        const T u = static_cast<T>(x * mix);
        const T y = static_cast<T>(FlushTiny(f.f0 * u + f.f1 * x1 + f.f2 * y1));
        x1 = u;
        y1 = y;
        return static_cast<T>(y + (1.0 - mix) * x);
    }
    template <int N, bool Blend, class Visit>
    void VisitFixedKernel(CChannelState& state, Visit& visit) const;

    void DesignSections(double omega, bool highPass);

    std::vector<CChannelState> m_channels;
    int m_maxSections = 0;
};

template <class T>
inline T ButterworthFilterProc<T>::Process(CChannelState& state, T x) const
{
    const auto& sections = this->m_sections;
    const int count = std::min(static_cast<int>(sections.size()), static_cast<int>(state.sections.size()));
    const double lastMix = this->m_lastSectionMix;
    const int full = lastMix != 0.0 ? count - 1 : count;
    for (int i = 0; i < full; ++i)
        x = SectionStep(sections[static_cast<std::size_t>(i)], state.sections[static_cast<std::size_t>(i)],
                        x);
    if (lastMix != 0.0 && count > 0)
    {
        const std::size_t last = static_cast<std::size_t>(count - 1);
        const T y = SectionStep(sections[last], state.sections[last], static_cast<T>(x * lastMix));
        x = static_cast<T>(y + (1.0 - lastMix) * x);
    }
    const double firstMix = this->m_firstOrderMix;
    if (firstMix != 0.0)
        x = FirstOrderStep(this->m_firstOrder, state.x1, state.y1, firstMix, x);
    return x;
}

template <class T>
template <int N, bool Blend, class Visit>
void ButterworthFilterProc<T>::VisitFixedKernel(CChannelState& state, Visit& visit) const
{
    std::array<CSection, N> sections;
    std::array<CSectionState, N> states;
    for (int i = 0; i < N; ++i)
    {
        sections[static_cast<std::size_t>(i)] = this->m_sections[static_cast<std::size_t>(i)];
        states[static_cast<std::size_t>(i)] = state.sections[static_cast<std::size_t>(i)];
    }
    const CFirstOrder first = this->m_firstOrder;
    T x1 = state.x1;
    T y1 = state.y1;
    const double lastMix = this->m_lastSectionMix;
    const double firstMix = this->m_firstOrderMix;
    // Inlined into the caller's loop, so that the states stay in registers.
    visit([&](T x) __attribute__((always_inline)) {
        constexpr int full = Blend ? N - 1 : N;
#pragma GCC unroll 4
        for (int i = 0; i < full; ++i)
            x = SectionStep(sections[static_cast<std::size_t>(i)], states[static_cast<std::size_t>(i)], x);
        if constexpr (Blend)
        {
            const T y = SectionStep(sections[N - 1], states[N - 1], static_cast<T>(x * lastMix));
            x = static_cast<T>(y + (1.0 - lastMix) * x);
        }
        if (firstMix != 0.0)
            x = FirstOrderStep(first, x1, y1, firstMix, x);
        return x;
    });
    for (int i = 0; i < N; ++i)
        state.sections[static_cast<std::size_t>(i)] = states[static_cast<std::size_t>(i)];
    state.x1 = x1;
    state.y1 = y1;
}

template <class T>
template <class Visit>
void ButterworthFilterProc<T>::VisitChannelKernel(CChannelState& state, Visit&& visit) const
{
    const int count =
        std::min(static_cast<int>(this->m_sections.size()), static_cast<int>(state.sections.size()));
    // The last section is blended in while the order is not a whole even number.
    const bool blend = this->m_lastSectionMix != 0.0;
    switch (count)
    {
    case 0:
        VisitFixedKernel<0, false>(state, visit);
        break;
    case 1:
        blend ? VisitFixedKernel<1, true>(state, visit) : VisitFixedKernel<1, false>(state, visit);
        break;
    case 2:
        blend ? VisitFixedKernel<2, true>(state, visit) : VisitFixedKernel<2, false>(state, visit);
        break;
    case 3:
        blend ? VisitFixedKernel<3, true>(state, visit) : VisitFixedKernel<3, false>(state, visit);
        break;
    case 4:
        blend ? VisitFixedKernel<4, true>(state, visit) : VisitFixedKernel<4, false>(state, visit);
        break;
    default:
        visit([this, &state](T x) { return Process(state, x); });
        break;
    }
}

extern template class BiquadFiltersCascadeProc<double>;
extern template class ButterworthFilterProc<double>;

} // namespace Orvel::Audio::DSP::Algorithm
