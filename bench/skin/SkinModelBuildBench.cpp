// Building a skin model from its MODEL section: a generated section of
// parameters, links between them and actions (timers with the triggers that
// run actions on their ticks, and open-URL actions), parsed and built by the
// skin model factory as a skin load does, at 1x (1000 parameters, 200 links,
// 50 actions) and 2x. The 1x build is meant to stay under 250 ms and the 2x
// build at most 2.2 times the 1x one (no step that grows with the square of
// the model). Built without pre-parse, so every declared object is made.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/BenchSkinModel.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;

std::string GenerateSection(int params, int links, int actions)
{
    std::string text = "<MODEL id='bench'>";
    for (int i = 0; i < params; ++i)
        text += "<PARAM id='p" + std::to_string(i) + "' min='0' max='10' default='" + std::to_string(i % 10) +
                "' name='Param " + std::to_string(i) + "'/>";
    for (int i = 0; i < links; ++i)
        text +=
            "<PARAM_LINK from='p" + std::to_string(i) + "' to='p" + std::to_string(params - 1 - i) + "'/>";
    for (int i = 0; i < actions; ++i)
    {
        const std::string n = std::to_string(i);
        if (i % 2 == 0)
            text += "<FUNCTION_INVOKE_ACTION id='open" + n +
                    "' function='OpenUrl' arg_url=\"'https://example.org/" + n + "'\"/>";
        else
            text += "<TIMER id='t" + n + "' refresh_time_ms='100'/><ACTION_TRIGGER action_id='open" +
                    std::to_string(i - 1) + "' event_id='t" + n + ".elapsed' condition_formula='p" + n +
                    " > 0.5'/>";
    }
    return text + "</MODEL>";
}

void BuildModel(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    Bench::TimeSkinModelBuilds(state, "orvel-model-bench-" + std::to_string(scale) + ".xml",
                               GenerateSection(1000 * scale, 200 * scale, 50 * scale), nullptr);
}

} // namespace

BENCHMARK(BuildModel)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
