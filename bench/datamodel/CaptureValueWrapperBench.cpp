// Reading a plain int of an object as a model parameter: a read-only capture
// value wrapper over the getter, through TIConstValue<double>, beside GLib
// reading an int property of a GObject with g_object_get_property. Each
// iteration is one read; the aim is a read faster than GLib's and under 20 ns.

#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"
#include "datamodel/description/ParamInfo.h"

#include <benchmark/benchmark.h>
#include <glib-object.h>

namespace
{

struct SCounter
{
    int value = 7;
    int GetValue() const { return value; }
};

using CCounterParam = Orvel::DataModel::TConstCaptureValueWrapper<SCounter, Orvel::DataModel::Objects::IConstParamInfo,
                                                                  Orvel::DataModel::Objects::CParamInfo, int>;

void WrapperIntRead(benchmark::State& state)
{
    SCounter counter;
    CCounterParam param(&counter, &SCounter::GetValue);
    const Orvel::Core::TIConstValue<double>* value = &param;
    // Hide the dynamic type so that every read is a virtual call.
    benchmark::DoNotOptimize(value);
    for (auto _ : state)
    {
        double read = value->GetValue();
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WrapperIntRead)->Iterations(10000000);

} // namespace

// A GObject with one int property "value".
extern "C" {
struct SBenchCounter
{
    GObject parent;
    int value;
};
struct SBenchCounterClass
{
    GObjectClass parent;
};
}

G_DEFINE_TYPE(SBenchCounter, s_bench_counter, G_TYPE_OBJECT)

namespace
{

void GetCounterProperty(GObject* object, guint id, GValue* value, GParamSpec* spec)
{
    if (id == 1)
        g_value_set_int(value, reinterpret_cast<SBenchCounter*>(object)->value);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

} // namespace

static void s_bench_counter_class_init(SBenchCounterClass* type)
{
    GObjectClass* objectClass = G_OBJECT_CLASS(type);
    objectClass->get_property = GetCounterProperty;
    g_object_class_install_property(objectClass, 1,
                                    g_param_spec_int("value", "value", "value", G_MININT, G_MAXINT, 0,
                                                     G_PARAM_READABLE));
}

static void s_bench_counter_init(SBenchCounter* counter)
{
    counter->value = 7;
}

namespace
{

void GLibIntPropertyRead(benchmark::State& state)
{
    GObject* object = G_OBJECT(g_object_new(s_bench_counter_get_type(), nullptr));
    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_TYPE_INT);
    for (auto _ : state)
    {
        g_object_get_property(object, "value", &value);
        int read = g_value_get_int(&value);
        benchmark::DoNotOptimize(read);
    }
    g_value_unset(&value);
    g_object_unref(object);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GLibIntPropertyRead)->Iterations(10000000);

} // namespace
