// Loading a skin into a skin widget's loader: a generated model-only skin of
// 1,000 elements (PARAMs, 30 % of them referenced), its pass 1 and pass 2
// timed apart, the linking of 10,000 queued connections, and a read through
// a property wrapper. Beside it, Xerces' own SAXCount (libxerces-c-samples)
// reads the same text once per iteration, as the floor that pass 1 stands on.
// Aims: pass 1 within 3x of one SAXCount pass, the 10,000 links in 10 ms or
// less, a wrapper read within 30 ns.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/SkinParser.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;

constexpr int kElements = 1000;

std::string GenerateSkin()
{
    std::string text = "<SKIN><MODEL id='bench'>";
    std::string referenced;
    for (int i = 0; i < kElements - 2; ++i)
    {
        const std::string id = "p" + std::to_string(i);
        text += "<PARAM id='" + id + "' min='0' max='10' default='" + std::to_string(i % 10) + "'/>";
        if (i % 10 < 3)
            referenced += (referenced.empty() ? "" : ";") + id;
    }
    text += "<REQUIRED_OBJECTS param_ids='" + referenced + "'/>";
    return text + "</MODEL></SKIN>";
}

const std::string& Skin()
{
    static const std::string text = GenerateSkin();
    return text;
}

std::string SkinFile()
{
    static const std::string path = []
    {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "orvel-skin-load-bench.ovml";
        std::ofstream(file) << Skin();
        return file.string();
    }();
    return path;
}

// One loader over its own parser and host, reset between loads.
struct SLoader
{
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    Testing::CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};

    void Reset()
    {
        host.data.Clear();
        parser.ResetHandlers();
        loader.Reset();
        log.Clear();
    }
};

void PassOne(benchmark::State& state)
{
    SLoader loader;
    for (auto _ : state)
    {
        if (!loader.loader.PreParseText(Skin().c_str()))
            state.SkipWithError("pre-parse failed");
        state.PauseTiming();
        loader.Reset();
        state.ResumeTiming();
    }
}
BENCHMARK(PassOne)->Unit(benchmark::kMillisecond);

void PassTwo(benchmark::State& state)
{
    SLoader loader;
    for (auto _ : state)
    {
        state.PauseTiming();
        loader.Reset();
        loader.loader.PreParseText(Skin().c_str());
        state.ResumeTiming();
        if (!loader.loader.LoadFromText(Skin().c_str(), nullptr))
            state.SkipWithError("load failed");
    }
}
BENCHMARK(PassTwo)->Unit(benchmark::kMillisecond);

// 10,000 connections queued as element handlers queue them, linked at once.
void Linking(benchmark::State& state)
{
    SLoader loader;
    loader.loader.LoadFromText(Skin().c_str(), nullptr);
    CSkinModelFactory& factory = loader.loader.GetHandler().GetModelFactory();
    const Runtime::IAppObjectsDictionary& objects = *loader.host.data.GetSkinModel().GetObjects();
    struct STarget
    {
        void Bind(DataModel::Objects::ICaptureParam*) { ++bound; }
        int bound = 0;
    } target;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 10000; ++i)
        {
            const std::string id = "p" + std::to_string((i * 10) % (kElements - 2) / 10 * 10);
            factory.AddLinkCommand(new TConnectCommand<STarget, DataModel::Objects::ICaptureParam>(
                objects, &target, &STarget::Bind, id.c_str()));
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(factory.EndSkinModel());
    }
}
BENCHMARK(Linking)->Unit(benchmark::kMillisecond);

struct SOwner
{
    int value = 7;
    int Get() const { return value; }
    void Set(int v) { value = v; }
};

void WrapperRead(benchmark::State& state)
{
    SOwner owner;
    DataModel::TCaptureValueWrapper<SOwner, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int,
                                    int>
        wrapper(&owner, &SOwner::Get, &SOwner::Set);
    const DataModel::TIConstCaptureValue<double>& face = wrapper;
    for (auto _ : state)
        benchmark::DoNotOptimize(face.GetValue());
}
BENCHMARK(WrapperRead);

// Xerces' SAXCount over the same text: the time it reports for its one pass.
void SAXCountPass(benchmark::State& state)
{
    const std::string command = "SAXCount " + SkinFile() + " 2>/dev/null";
    for (auto _ : state)
    {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        char line[512] = {};
        double milliseconds = -1.0;
        while (pipe && std::fgets(line, sizeof line, pipe.get()) != nullptr)
        {
            // "<file>: <n> ms (<elements> elems, ...)"
            const char* colon = std::strstr(line, ": ");
            if (colon != nullptr && std::strstr(line, " ms ") != nullptr)
                milliseconds = std::atof(colon + 2);
        }
        if (milliseconds < 0)
        {
            state.SkipWithError("SAXCount (libxerces-c-samples) did not run");
            break;
        }
        state.SetIterationTime(milliseconds / 1000.0);
    }
}
BENCHMARK(SAXCountPass)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
