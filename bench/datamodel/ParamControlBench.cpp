// One user edit step through a widget's parameter binding: a position set through
// CParamControl, the parameter's value change, and the position event coming back to a
// listener; beside it GtkAdjustment's set_value with a value-changed handler, GTK's
// model for a slider's value. Aim: at most twice GTK's time per set, under 5 us.

#include "core/base/Command.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/description/ParamInfo.h"

#include <benchmark/benchmark.h>

#include <gtk/gtk.h>

namespace
{

class CCountEvents : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    long count = 0;
};

void BM_ParamControlSetPosition(benchmark::State& state)
{
    Orvel::DataModel::Objects::CCaptureParam param;
    param.GetWritableInfo().CopyFrom(Orvel::DataModel::Objects::CParamInfo(2, 0.0, 100.0, 0.0, "Gain"));
    Orvel::DataModel::Controls::CParamControl control(&param);
    CCountEvents positions;
    control.GetPositionChangedEvent().Connect(&positions);
    control.Capture();
    bool high = false;
    for (auto _ : state)
    {
        // Two alternating positions, so every set is a real change.
        control.SetPosition(high ? 0.75 : 0.25);
        high = !high;
    }
    control.Release();
    control.GetPositionChangedEvent().Disconnect(&positions);
    if (positions.count != long(state.iterations()))
        state.SkipWithError("a set did not come back as a position event");
    benchmark::DoNotOptimize(positions.count);
}
BENCHMARK(BM_ParamControlSetPosition);

void OnValueChanged(GtkAdjustment* adjustment, gpointer data)
{
    *static_cast<double*>(data) += gtk_adjustment_get_value(adjustment);
}

void BM_GtkAdjustmentSetValue(benchmark::State& state)
{
    GtkAdjustment* adjustment = gtk_adjustment_new(0.0, 0.0, 100.0, 1.0, 10.0, 0.0);
    g_object_ref_sink(adjustment);
    double seen = 0.0;
    g_signal_connect(adjustment, "value-changed", G_CALLBACK(OnValueChanged), &seen);
    bool high = false;
    for (auto _ : state)
    {
        gtk_adjustment_set_value(adjustment, high ? 75.0 : 25.0);
        high = !high;
    }
    benchmark::DoNotOptimize(seen);
    g_object_unref(adjustment);
}
BENCHMARK(BM_GtkAdjustmentSetValue);

} // namespace
