#pragma once

// Measures of the amplifier chain's voices, shared by the tests that keep
// them and the bench program that tables them: a steady 440 Hz tone and a
// plucked string as inputs, harmonic levels and THD, output level, and the
// gain of a low-level probe tone for the tone controls' band responses. The
// chain runs headless in "Mono" (the amplifier is the same in every
// configuration), without a cabinet response and without reverb.

#include "products/gritbox/Gritbox.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace Orvel::Tests::GritboxVoices
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// An input signal with the span that is analysed (after the chain settled)
// and the fundamental whose harmonics are measured.
struct SVoiceSignal
{
    std::vector<float> samples;
    double fundamental = 0.0;
    std::size_t from = 0;
    std::size_t to = 0;
};

// A 440 Hz sine at -12 dBFS peak; the analysed span holds a whole number of periods.
SVoiceSignal Tone440();
// A plucked string (Karplus-Strong: the string's shape as the pick lets go
// in a damped delay loop) of `frequency` Hz whose first period peaks at about
// `peak`; the analysed span is its early decay.
SVoiceSignal PluckedString(double frequency = 110.0, float peak = 0.5f, double seconds = 0.2);

// Amplitudes of harmonics 1 .. count of `fundamental` in signal[from, to)
// (Blackman-Harris window, one DFT bin per harmonic); harmonics at or above
// 20 kHz count as 0.
std::vector<double> HarmonicAmplitudes(const std::vector<float>& signal, std::size_t from, std::size_t to,
                                       double fundamental, int count);
// Total harmonic distortion in %: harmonics 2 and up below 20 kHz against the fundamental.
double ThdPercent(const std::vector<float>& signal, const SVoiceSignal& input);
// Harmonics 2 .. count + 1 in dB below the fundamental (positive numbers).
std::vector<double> HarmonicsBelowFundamentaldB(const std::vector<float>& signal, const SVoiceSignal& input,
                                                int count = 10);
// RMS level of signal[from, to) in dBFS.
double LeveldB(const std::vector<float>& signal, std::size_t from, std::size_t to);

// A chain in "Mono" for offline rendering at kRate, in kBlock-frame blocks.
std::unique_ptr<PluginsFilters::CGritbox> MakeVoiceChain();
// Every control at its default, then the given ones (CGritbox parameter
// index, value); all are sent as changed.
void SetControls(PluginsFilters::CGritbox& chain, std::initializer_list<std::pair<int, double>> values);
// The chain's state cleared, then `input` rendered through it.
std::vector<float> RenderVoice(PluginsFilters::CGritbox& chain, const std::vector<float>& input);

// THD and level of one model's output at one Drive value.
struct SDriveStep
{
    double drive = 0.0;
    double thdPercent = 0.0;
    double leveldB = 0.0;
};
// Drive 0, 2, 4 ... 10 and 11.
const std::vector<double>& DriveSteps();
// The model's THD and level at every Drive step, other controls at their defaults.
std::vector<SDriveStep> MeasureDriveTravel(PluginsFilters::CGritbox& chain, int model, const SVoiceSignal& input,
                                           const std::vector<double>& drives = DriveSteps());

// Gain in dB of a low-level sine of `frequency` Hz through the chain as it is set.
double ProbeGaindB(PluginsFilters::CGritbox& chain, double frequency);
// Frequencies of the band-response probes, 63 Hz to 8 kHz in octaves.
const std::vector<double>& ProbeFrequencies();

} // namespace Orvel::Tests::GritboxVoices
