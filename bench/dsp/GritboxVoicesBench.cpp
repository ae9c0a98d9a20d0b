// The amplifier models as voices, measured on the whole chain run headless
// ("Mono", no cabinet response, no reverb, 48 kHz, 256-frame blocks) with
// the measures the chain's voice tests assert on:
//
//   drive      THD (%) and output level (dBFS RMS) per model at Drive 0, 2,
//              4 ... 10, 11 for a 440 Hz tone at -12 dBFS and for a plucked
//              string (110 Hz, burst peak -6 dBFS), Volume 0 dB;
//   bands      the gain of a -34 dBFS probe tone at 100 Hz ... 6.4 kHz per
//              model at Drive 0 with every control at its default, and how far
//              Bass, Mid, Treble at -20 and +20 dB and Tone at 0 and 100 %
//              move it (dB against the default);
//   harmonics  harmonics 2 to 11 in dB below the fundamental at Drive 5 for
//              both signals, ours beside guitarix's amplifiers (Debian's
//              guitarix-lv2, hosted in-process through liblilv, their drive
//              control at 5/11 of its travel, every other control at its
//              default), and for each two of our models the largest harmonic
//              difference (no two may lie within 1 dB on every harmonic).
//
// Usage: GritboxVoicesBench [drive] [bands] [harmonics] (all three without
// arguments). GRITBOX_VOICE_SET="model:param=value;..." sets plug-in parameters
// of the models (the hosted plug-in's numbering, "Bypass" 0) before measuring,
// to try values out without a rebuild; GRITBOX_VOICE_MODELS="0,3" limits the
// drive and band tables to those models, GRITBOX_VOICE_HARMONICS_DRIVE sets
// the Drive of our rows in the harmonic tables.

#include "bench/common/BenchLV2Host.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "products/gritbox/GritboxCore.h"
#include "tests/products/gritbox/GritboxVoiceMeasures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Tests::GritboxVoices;
using Orvel::Bench::CLV2Instances;
using Orvel::PluginsFilters::CGritbox;
using Orvel::PluginsFilters::CGritboxCore;

constexpr int kModels = CGritboxCore::kModelCount;
constexpr int kHarmonics = 10;

// GRITBOX_VOICE_MODELS="0,3" limits the drive and band tables to those models.
bool Measured(int model)
{
    const char* text = std::getenv("GRITBOX_VOICE_MODELS");
    return text == nullptr || std::strchr(text, '0' + model) != nullptr;
}

void ApplyOverrides(CGritbox& chain)
{
    const char* text = std::getenv("GRITBOX_VOICE_SET");
    if (text == nullptr)
        return;
    auto* core = dynamic_cast<CGritboxCore*>(chain.GetChild(CGritbox::kAmplifier));
    std::stringstream all(text);
    std::string item;
    while (std::getline(all, item, ';'))
    {
        int model = -1;
        int param = -1;
        double value = 0.0;
        if (std::sscanf(item.c_str(), "%d:%d=%lf", &model, &param, &value) != 3 || core == nullptr ||
            core->GetSlotPlugin(model) == nullptr)
        {
            std::fprintf(stderr, "ignored: %s\n", item.c_str());
            continue;
        }
        core->GetSlotPlugin(model)->GetAudioProcessor()->SetParamValue(param, value);
    }
    // Let the plug-ins take the values in.
    SetControls(chain, {});
    RenderVoice(chain, std::vector<float>(kBlock * 4, 0.0f));
}

void PrintDriveTable(CGritbox& chain, const char* what, const SVoiceSignal& input)
{
    std::printf("\nTHD %% / level dBFS per Drive step, %s\n| model |", what);
    for (double drive : DriveSteps())
        std::printf(" %g |", drive);
    std::printf(" level span dB |\n|---|");
    for (std::size_t i = 0; i <= DriveSteps().size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (int model = 0; model < kModels; ++model)
    {
        if (!Measured(model))
            continue;
        const std::vector<SDriveStep> steps = MeasureDriveTravel(chain, model, input);
        double low = steps.front().leveldB;
        double high = low;
        std::printf("| %s |", CGritboxCore::GetModelName(model));
        for (const SDriveStep& step : steps)
        {
            std::printf(" %.1f / %.1f |", step.thdPercent, step.leveldB);
            low = std::min(low, step.leveldB);
            high = std::max(high, step.leveldB);
        }
        std::printf(" %.1f |\n", high - low);
    }
}

void PrintBands(CGritbox& chain)
{
    struct SSetting
    {
        const char* name;
        int control;
        double value;
    } const settings[] = {
        {"Bass -20", CGritbox::kBass, -20.0},     {"Bass +20", CGritbox::kBass, 20.0},
        {"Mid -20", CGritbox::kMid, -20.0},       {"Mid +20", CGritbox::kMid, 20.0},
        {"Treble -20", CGritbox::kTreble, -20.0}, {"Treble +20", CGritbox::kTreble, 20.0},
        {"Tone 0", CGritbox::kTone, 0.0},         {"Tone 100", CGritbox::kTone, 100.0},
    };
    for (int model = 0; model < kModels; ++model)
    {
        if (!Measured(model))
            continue;
        std::printf("\nBand responses, %s (Drive 0; first row the gain in dB, then the change in dB)\n| |",
                    CGritboxCore::GetModelName(model));
        for (double f : ProbeFrequencies())
            std::printf(" %g Hz |", f);
        std::printf("\n|---|");
        for (std::size_t i = 0; i < ProbeFrequencies().size(); ++i)
            std::printf("---|");
        std::printf("\n| default |");
        SetControls(chain, {{CGritbox::kModel, model}});
        // The first render after a model change settles its gate and equalisers.
        ProbeGaindB(chain, ProbeFrequencies().front());
        std::vector<double> flat;
        for (double f : ProbeFrequencies())
        {
            flat.push_back(ProbeGaindB(chain, f));
            std::printf(" %.1f |", flat.back());
        }
        std::printf("\n");
        for (const SSetting& setting : settings)
        {
            SetControls(chain, {{CGritbox::kModel, model}, {setting.control, setting.value}});
            std::printf("| %s |", setting.name);
            for (std::size_t i = 0; i < ProbeFrequencies().size(); ++i)
                std::printf(" %+.1f |", ProbeGaindB(chain, ProbeFrequencies()[i]) - flat[i]);
            std::printf("\n");
        }
    }
}

struct SGuitarix
{
    const char* uri;
    const char* drive; // the control port that sets the gain
    const char* name;
};

const SGuitarix kGuitarix[] = {
    {"http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX", "Drive", "gx_amp"},
    {"http://guitarix.sourceforge.net/plugins/gxmetal_amp#metal_amp", "DRIVE", "gxmetal_amp"},
    {"http://guitarix.sourceforge.net/plugins/gxmetal_head#metal_head", "DRIVE", "gxmetal_head"},
    {"http://guitarix.sourceforge.net/plugins/gx_jcm800pre_#_jcm800pre_", "P6v", "gx_jcm800pre"},
    {"http://guitarix.sourceforge.net/plugins/gx_redeye#chump", "Gain", "gx_redeye chump"},
    {"http://guitarix.sourceforge.net/plugins/gx_studiopre#studiopre", "volume", "gx_studiopre"},
    {"http://guitarix.sourceforge.net/plugins/gx_alembic#alembic", "input", "gx_alembic"},
};

// The plug-in's first output for `input` (fed to every audio input); empty when it does not run.
std::vector<float> RenderGuitarix(const SGuitarix& amp, const std::vector<float>& input)
{
    CLV2Instances instances(amp.uri, 1, kBlock, kRate);
    if (!instances.Valid() || !instances.SetControlPosition(amp.drive, 5.0 / 11.0))
        return {};
    std::vector<float> output;
    for (std::size_t start = 0; start < input.size(); start += kBlock)
    {
        // The last block is filled up with silence.
        const std::size_t end = std::min(input.size(), start + kBlock);
        for (std::vector<float>& channel : instances[0].inputs)
        {
            std::fill(channel.begin(), channel.end(), 0.0f);
            std::copy(input.begin() + static_cast<std::ptrdiff_t>(start),
                      input.begin() + static_cast<std::ptrdiff_t>(end), channel.begin());
        }
        instances.Run();
        const std::vector<float>& out = instances[0].outputs.front();
        output.insert(output.end(), out.begin(), out.end());
    }
    return output;
}

void PrintHarmonicRow(const char* name, const std::vector<double>& below)
{
    std::printf("| %s |", name);
    for (double dB : below)
        std::printf(" %.1f |", dB);
    std::printf("\n");
}

void PrintHarmonics(CGritbox& chain, const char* what, const SVoiceSignal& input)
{
    std::printf("\nHarmonics 2 to %d in dB below the fundamental at Drive 5, %s\n| model |", kHarmonics + 1, what);
    for (int h = 2; h <= kHarmonics + 1; ++h)
        std::printf(" H%d |", h);
    std::printf("\n|---|");
    for (int h = 0; h < kHarmonics; ++h)
        std::printf("---|");
    std::printf("\n");
    std::vector<std::vector<double>> ours;
    for (int model = 0; model < kModels; ++model)
    {
        const char* drive = std::getenv("GRITBOX_VOICE_HARMONICS_DRIVE");
        SetControls(chain, {{CGritbox::kModel, model}, {CGritbox::kDrive, drive != nullptr ? std::atof(drive) : 5.0}});
        ours.push_back(HarmonicsBelowFundamentaldB(RenderVoice(chain, input.samples), input, kHarmonics));
        PrintHarmonicRow(CGritboxCore::GetModelName(model), ours.back());
    }
    for (const SGuitarix& amp : kGuitarix)
    {
        // Guitarix's amplifiers settle longer (their own filters and gains); the same span is analysed
        // after the signal ran through once.
        std::vector<float> twice = input.samples;
        twice.insert(twice.end(), input.samples.begin(), input.samples.end());
        const std::vector<float> out = RenderGuitarix(amp, twice);
        if (out.size() < input.samples.size() + input.to)
        {
            std::printf("| guitarix %s | (did not run) |\n", amp.name);
            continue;
        }
        SVoiceSignal later = input;
        later.from += input.samples.size();
        later.to += input.samples.size();
        PrintHarmonicRow((std::string("guitarix ") + amp.name).c_str(),
                         HarmonicsBelowFundamentaldB(out, later, kHarmonics));
    }
    double closest = 1e9;
    int closestA = 0;
    int closestB = 0;
    for (int a = 0; a < kModels; ++a)
        for (int b = a + 1; b < kModels; ++b)
        {
            double largest = 0.0;
            for (int h = 0; h < kHarmonics; ++h)
                largest = std::max(largest, std::fabs(ours[a][h] - ours[b][h]));
            if (largest < closest)
            {
                closest = largest;
                closestA = a;
                closestB = b;
            }
        }
    std::printf("Closest two of ours: %s and %s, largest harmonic difference %.1f dB\n",
                CGritboxCore::GetModelName(closestA), CGritboxCore::GetModelName(closestB), closest);
}

bool Wants(int argc, char** argv, const char* what)
{
    if (argc < 2)
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], what) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    auto chain = MakeVoiceChain();
    ApplyOverrides(*chain);
    const SVoiceSignal tone = Tone440();
    const SVoiceSignal pluck = PluckedString();
    if (Wants(argc, argv, "drive"))
    {
        PrintDriveTable(*chain, "440 Hz tone at -12 dBFS", tone);
        PrintDriveTable(*chain, "plucked string at 110 Hz", pluck);
    }
    if (Wants(argc, argv, "bands"))
        PrintBands(*chain);
    if (Wants(argc, argv, "harmonics"))
    {
        PrintHarmonics(*chain, "440 Hz tone", tone);
        PrintHarmonics(*chain, "plucked string", pluck);
    }
    return 0;
}
