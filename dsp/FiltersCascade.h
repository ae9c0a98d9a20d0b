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

#include "dsp/FlushTiny.h"

#include <algorithm>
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
    void ResetState();

    CChannelState& GetChannel(int index) { return m_channels[static_cast<std::size_t>(index)]; }

private:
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
    auto run = [](const typename BiquadFiltersCascadeProc<T>::CSection& c, CSectionState& z, T v)
    {
        // The terms known before the previous output are summed first, so
        // that each section's recursion waits for one multiply and one add;
        // a tiny result is rare, so its test is a branch off that path.
        T y = (c.c0 * v + c.c1 * z.x1) + (c.c2 * z.x2 + c.c4 * z.y2) + c.c3 * z.y1;
        if (IsTiny(static_cast<double>(y))) [[unlikely]]
            y = T(0);
        z.x2 = z.x1;
        z.y2 = z.y1;
        z.x1 = v;
        z.y1 = y;
        return y;
    };
    for (int i = 0; i < full; ++i)
        x = run(sections[static_cast<std::size_t>(i)], state.sections[static_cast<std::size_t>(i)], x);
    if (lastMix != 0.0 && count > 0)
    {
        const std::size_t last = static_cast<std::size_t>(count - 1);
        const T y = run(sections[last], state.sections[last], static_cast<T>(x * lastMix));
        x = static_cast<T>(y + (1.0 - lastMix) * x);
    }
    const double firstMix = this->m_firstOrderMix;
    if (firstMix != 0.0)
    {
        const auto& f = this->m_firstOrder;
        const T u = static_cast<T>(x * firstMix);
        const T y = static_cast<T>(FlushTiny(f.f0 * u + f.f1 * state.x1 + f.f2 * state.y1));
        state.x1 = u;
        state.y1 = y;
        x = static_cast<T>(y + (1.0 - firstMix) * x);
    }
    return x;
}

extern template class BiquadFiltersCascadeProc<double>;
extern template class ButterworthFilterProc<double>;

} // namespace Orvel::Audio::DSP::Algorithm
