#pragma once

// Timing of a skin model built from a generated MODEL section, as a skin load
// builds it: the section is written to a file under the temporary folder, each
// iteration parses it into a fresh model (cleared outside the timing), and the
// file is removed at the end.

#include "core/objects/MessageLog.h"
#include "skin/SkinParser.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Orvel::Bench
{

// `engines` is installed on each factory when not null.
inline void TimeSkinModelBuilds(benchmark::State& state, const std::string& fileName,
                                const std::string& section, AppEngine::IAppScriptEngineFactory* engines)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / fileName;
    std::ofstream(path) << section;
    for (auto _ : state)
    {
        CoreUtilities::CMemMessageLog log;
        Skin::CSkinParser parser(&log);
        AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
        bool built = false;
        {
            AppEngine::CSkinModelFactory factory(&log, parser, model, nullptr);
            if (engines != nullptr)
                factory.SetScriptEngineFactory(engines);
            built = factory.Parse(path.string().c_str(), false);
        }
        if (!built)
            state.SkipWithError("the generated model did not build");
        state.PauseTiming();
        model.Clear();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}

} // namespace Orvel::Bench
