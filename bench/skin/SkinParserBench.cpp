// Skin parsing: a generated skin whose templates, definitions and REPEATs
// expand to about 20000 elements, parsed with the full preprocessing; beside
// it the expanded document read by our reader alone, and by Xerces' own
// SAX2Count sample (the same SAX2 reader with nothing behind it). The peer's
// figure is its own reported parse time, best of five runs.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/objects/MessageLog.h"
#include "skin/SkinParser.h"
#include "skin/SkinParserToXmlString.h"

namespace
{

using Orvel::CoreUtilities::CMemMessageLog;
using Orvel::Skin::CSkinParser;
using Orvel::Skin::CSkinParserToXmlString;

constexpr int kRows = 40;
constexpr int kColumns = 125; // expanded: 40 rows of 1 + 125 x 4 elements, 20040 elements

std::string GeneratedSkin()
{
    std::ostringstream skin;
    skin << "<SKIN>\n"
            "<VARIABLE id=\"scale\" formula=\"2*16\"/>\n"
            "<TEMPLATE id=\"Knob\" size=\"$scale$\">\n"
            "  <CELL width=\"$size$\"><IMAGE_PARAM_KNOB param_id=\"$param$\" image=\"knob$size$.png\"/>"
            "<TEXT text=\"$param$\"/><TEMPLATE_INNER_CONTENT/></CELL>\n"
            "</TEMPLATE>\n"
            "<DEFINE><LABEL base_type=\"TEXT\" font_size=\"11\" color=\"#FF8000\"/></DEFINE>\n"
            "<REPEAT count=\""
         << kRows
         << "\" index_name=\"row\">\n"
            "  <ROW id=\"row$row$\"><REPEAT count=\""
         << kColumns
         << "\" index_name=\"col\">\n"
            "    <Knob param=\"p$row$_$col$\"><LABEL text=\"$row$.$col$\"/></Knob>\n"
            "  </REPEAT></ROW>\n"
            "</REPEAT>\n"
            "</SKIN>\n";
    return skin.str();
}

// The skin after preprocessing, as one plain document.
std::string ExpandedDocument(const std::string& skin)
{
    CMemMessageLog log;
    CSkinParserToXmlString writer(&log);
    writer.reportUnknownElements = false;
    writer.ParseText(skin.c_str());
    // The instance brackets do not nest with the template's elements: leave them out.
    std::istringstream lines(writer.GetOutput().GetString());
    std::string document;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find("_TEMPLATE_INSTANCE_") == std::string::npos)
            document += line + "\n";
    }
    return document;
}

const std::string& Skin()
{
    static const std::string skin = GeneratedSkin();
    return skin;
}

const std::string& Expanded()
{
    static const std::string expanded = ExpandedDocument(Skin());
    return expanded;
}

// SAX2Count's own parse time of the expanded document in ms, best of five;
// negative when it cannot be run.
double Sax2CountMilliseconds()
{
    static double best = -2.0;
    if (best > -2.0)
        return best;
    best = -1.0;
    const std::string path = "/tmp/orvel-skin-bench-" + std::to_string(::getpid()) + ".xml";
    std::ofstream(path) << Expanded();
    for (int run = 0; run < 5; ++run)
    {
        std::FILE* pipe = popen(("SAX2Count " + path + " 2>/dev/null").c_str(), "r");
        if (pipe == nullptr)
            break;
        char line[512] = {};
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        pclose(pipe);
        const char* colon = read ? std::strstr(line, ": ") : nullptr;
        if (colon == nullptr)
            break;
        const double milliseconds = std::atof(colon + 2);
        best = best < 0.0 ? milliseconds : std::min(best, milliseconds);
    }
    std::remove(path.c_str());
    return best;
}

int CountElements(const std::string& document)
{
    int count = 0;
    for (std::size_t at = document.find("</"); at != std::string::npos; at = document.find("</", at + 2))
        ++count;
    return count;
}

void ReportPeer(benchmark::State& state, double ourSeconds)
{
    const double peer = Sax2CountMilliseconds();
    state.counters["expanded_elements"] = CountElements(Expanded());
    state.counters["SAX2Count_ms"] = peer;
    if (peer > 0.0)
        state.counters["ratio_to_SAX2Count"] = ourSeconds * 1e3 / peer;
}

void BM_ParseGeneratedSkin(benchmark::State& state)
{
    CMemMessageLog log;
    CSkinParser parser(&log);
    parser.reportUnknownElements = false;
    double best = 1e9;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const bool parsed = parser.ParseText(Skin().c_str());
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!parsed)
            state.SkipWithError("the generated skin does not parse");
    }
    ReportPeer(state, best);
}
BENCHMARK(BM_ParseGeneratedSkin)->Unit(benchmark::kMillisecond);

void BM_ParseExpandedDocument(benchmark::State& state)
{
    CMemMessageLog log;
    CSkinParser parser(&log);
    parser.reportUnknownElements = false;
    double best = 1e9;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const bool parsed = parser.ParseText(Expanded().c_str());
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!parsed)
            state.SkipWithError("the expanded document does not parse");
    }
    ReportPeer(state, best);
}
BENCHMARK(BM_ParseExpandedDocument)->Unit(benchmark::kMillisecond);

} // namespace
