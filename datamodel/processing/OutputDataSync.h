#pragma once

// What paces the copying of a processor's output values to its model: a
// counter of processed samples that says when a synchronisation is due. The
// plug-in model keeps one of its own; a processor may offer its own instead
// (IFilter::GetOutputDataSync).

namespace Orvel::Audio::DSP
{

class IOutputDataSync
{
public:
    // True when counted samples reached the period (always while the period is 0).
    virtual bool IsSyncDue() const = 0;
    // clear: the count restarts at 0; otherwise it keeps its remainder modulo
    // the period (0 when the period is 0).
    virtual void ResetCounter(bool clear) = 0;
    // Synchronisations per second; recomputes the period.
    virtual void SetRefreshRate(double rate) = 0;
    virtual double GetRefreshRate() const = 0;

    virtual ~IOutputDataSync() = default;
};

} // namespace Orvel::Audio::DSP
