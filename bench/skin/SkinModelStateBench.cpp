// The model state of a skin with 10000 persistent parameters: captured for a
// preset, written as XML text, read back and applied, as a preset save and
// load do. The whole round trip is meant to stay under 100 ms; the steps are
// also measured one by one to show where the time goes, and the round trip
// through the in-memory data object beside it, which separates the cost of the
// state from that of the XML store.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/objects/NamedAttributes.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"
#include "skin/model/SkinModel.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using Serialization::CXmlDataObject;

constexpr int kParams = 10000;

// Owns the parameters and a model that refers to them by raw pointer. The destructor body runs
// before any member is destroyed, so the model is cleared while every parameter still exists.
struct CBenchModel
{
    CBenchModel()
    {
        preset.SetValue("ApplicativeContext", "Preset");
        CSkinModelExposure onlyValues(false);
        for (int i = 0; i < kParams; ++i)
        {
            auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
            param->GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 1.0, 0.5, "P"));
            // Values cycle through 97 steps and stay below 1: parameter 96 gets 96/97, parameter
            // 97 starts again at 0, parameter 100 gets 3/97.
            param->SetValue(static_cast<double>(i % 97) / 97.0);
            const std::string id = "param" + std::to_string(i);
            // The id joins the exposure list before AddObject is handed that list, so each object
            // is added with its own name already in it.
            onlyValues.AddName(id.c_str());
            model.AddObject(id.c_str(), param.get(), &onlyValues, 0);
            model.AddPersistentObject(id.c_str(), nullptr);
            // The pointer given to the model stays valid: moving the unique_ptr, or growing the
            // vector later, does not move the parameter itself.
            params.push_back(std::move(param));
        }
    }
    ~CBenchModel() { model.Clear(); }

    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
    CSkinModel model{nullptr, nullptr, nullptr, nullptr};
    Core::CNamedAttributes preset;
};

CBenchModel& Model()
{
    // Built on the first call and shared by every benchmark in the process. Callers fetch it ahead
    // of their timing loop, which keeps the construction out of the measured time.
    static CBenchModel model;
    return model;
}

std::string WriteText(const CModelState& state)
{
    CXmlDataObject xml("Preset");
    xml.WriteObject("state", state);
    char* text = nullptr;
    xml.SaveToText(text);
    // Takes over the array that SaveToText hands back and frees it with delete[], after the return
    // value has been copied from it.
    const std::unique_ptr<char[]> owned(text);
    return text;
}

void BM_StateRoundTrip(benchmark::State& run)
{
    CBenchModel& bench = Model();
    for (auto _ : run)
    {
        CModelState captured;
        bench.model.CaptureState(captured, &bench.preset);
        const std::string text = WriteText(captured);
        CXmlDataObject loaded("Preset");
        loaded.LoadFromText(text.c_str());
        // The preset is attached before ReadObject, so the state is read with the same attributes
        // it was captured with.
        loaded.SetContext(&bench.preset);
        CModelState read;
        loaded.ReadObject("state", read);
        bench.model.ApplyState(read);
        benchmark::DoNotOptimize(read.Params().size());
    }
    // Counts parameters as items, so an iteration of 50 ms shows as 200,000 items per second.
    run.SetItemsProcessed(run.iterations() * kParams);
}
BENCHMARK(BM_StateRoundTrip)->Unit(benchmark::kMillisecond);

void BM_StateRoundTripInMemory(benchmark::State& run)
{
    CBenchModel& bench = Model();
    for (auto _ : run)
    {
        CModelState captured;
        bench.model.CaptureState(captured, &bench.preset);
        // One object is both written and read, with the preset given at construction, so no text
        // is produced or parsed.
        Serialization::CMemDataObject stored(&bench.preset);
        stored.WriteObject("state", captured);
        CModelState read;
        stored.ReadObject("state", read);
        bench.model.ApplyState(read);
        benchmark::DoNotOptimize(read.Params().size());
    }
    run.SetItemsProcessed(run.iterations() * kParams);
}
BENCHMARK(BM_StateRoundTripInMemory)->Unit(benchmark::kMillisecond);

void BM_Capture(benchmark::State& run)
{
    CBenchModel& bench = Model();
    for (auto _ : run)
    {
        // A fresh state per iteration keeps earlier captures out of the measurement; its
        // destruction is timed too.
        CModelState captured;
        bench.model.CaptureState(captured, &bench.preset);
        benchmark::DoNotOptimize(captured.Params().size());
    }
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);

void BM_WriteXml(benchmark::State& run)
{
    CBenchModel& bench = Model();
    // Captured once, outside the loop, so only building the document and turning it into text is
    // timed.
    CModelState captured;
    bench.model.CaptureState(captured, &bench.preset);
    for (auto _ : run)
        benchmark::DoNotOptimize(WriteText(captured).size());
}
BENCHMARK(BM_WriteXml)->Unit(benchmark::kMillisecond);

void BM_ReadXml(benchmark::State& run)
{
    CBenchModel& bench = Model();
    CModelState captured;
    bench.model.CaptureState(captured, &bench.preset);
    const std::string text = WriteText(captured);
    for (auto _ : run)
    {
        // Each iteration parses the text anew into its own object; nothing is applied to the
        // model.
        CXmlDataObject loaded("Preset");
        loaded.LoadFromText(text.c_str());
        CModelState read;
        loaded.ReadObject("state", read);
        benchmark::DoNotOptimize(read.Params().size());
    }
}
BENCHMARK(BM_ReadXml)->Unit(benchmark::kMillisecond);

void BM_Apply(benchmark::State& run)
{
    CBenchModel& bench = Model();
    CModelState captured;
    bench.model.CaptureState(captured, &bench.preset);
    // Applies the same state each time, with values taken from this very model.
    for (auto _ : run)
        bench.model.ApplyState(captured);
}
BENCHMARK(BM_Apply)->Unit(benchmark::kMillisecond);

} // namespace
