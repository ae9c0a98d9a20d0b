// The URL load action downloading 100 MB over loopback HTTPS into a file,
// beside curl fetching the same URL (the aim: at least half curl's rate); and
// a smaller download into a body string, where each delivery copies the whole
// body received so far: the counter "copied" reports the bytes copied.
//
// The server is cpp-httplib's, with a certificate of a CA made at start-up
// that SSL_CERT_FILE names, so both clients verify as in production.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/threads/EventProvider.h"
#include "core/objects/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "skin/SkinParser.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"
#include "tests/actions/TestCertificates.h"
#include "tests/actions/TestHttpServers.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
namespace Obj = DataModel::Objects;

constexpr std::size_t kFileBytes = 100u << 20;
constexpr std::size_t kStringBytes = 2u << 20;

Orvel::Tests::CTestHttpServer& Server()
{
    static Orvel::Tests::CTestHttpServer server("127.0.0.1", Orvel::Tests::GetTestCertificates().serverCert,
                                             Orvel::Tests::GetTestCertificates().serverKey);
    return server;
}

// A model with one unthreaded LoadURL action writing the body to `file` or to a string.
struct CLoadBenchModel
{
    explicit CLoadBenchModel(bool toString)
    {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "orvel-load-bench.xml";
        std::ofstream(path) << "<MODEL id='m'><STRING id='url'/><STRING id='file'/><STRING id='body'/>"
                               "<ACTION type='LoadURL' id='load' url_string_id='url' threaded='false' "
                            << (toString ? "response_body_string_id='body'" : "response_file_path_id='file'")
                            << "/></MODEL>";
        CSkinModelFactory factory(&log, parser, model, nullptr);
        built = factory.Parse(path.string().c_str(), false);
        std::filesystem::remove(path);
    }
    template <class T>
    T* Get(const char* id)
    {
        return Runtime::GetInterfaceAs<T>(model.GetObjects()->GetObject(id));
    }
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CSkinModel model{nullptr, nullptr, nullptr, &log};
    bool built = false;
};

void BM_LoadURLIntoFile(benchmark::State& state)
{
    Server().bigSize = kFileBytes;
    CLoadBenchModel bench(false);
    const std::string file = (std::filesystem::temp_directory_path() / "orvel-load-bench.bin").string();
    if (!bench.built)
        state.SkipWithError("the model did not build");
    bench.Get<Obj::ICaptureString>("url")->SetValue(
        ("https://localhost:" + std::to_string(Server().Port()) + "/big").c_str());
    bench.Get<Obj::ICaptureString>("file")->SetValue(file.c_str());
    for (auto _ : state)
        bench.Get<Obj::IConstAction>("load")->Execute();
    if (std::filesystem::file_size(file) != kFileBytes)
        state.SkipWithError("the file does not hold the whole body");
    std::filesystem::remove(file);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_LoadURLIntoFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlIntoNull(benchmark::State& state)
{
    Server().bigSize = kFileBytes;
    const std::string command = "curl -s -o /dev/null --cacert " +
                                Orvel::Tests::GetTestCertificates().caPath +
                                " https://localhost:" + std::to_string(Server().Port()) + "/big";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("curl failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_CurlIntoNull)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counts what the body deliveries copy: each one sets the string to the whole body so far.
class CCopiedBytes : public virtual Core::ICommand
{
public:
    explicit CCopiedBytes(Obj::IConstCaptureString& body) : m_body(body) {}
    void Execute() override { copied += std::strlen(m_body.GetValue()); }
    double copied = 0;

private:
    Obj::IConstCaptureString& m_body;
};

void BM_LoadURLIntoString(benchmark::State& state)
{
    Server().bigSize = kStringBytes;
    CLoadBenchModel bench(true);
    if (!bench.built)
        state.SkipWithError("the model did not build");
    bench.Get<Obj::ICaptureString>("url")->SetValue(
        ("https://localhost:" + std::to_string(Server().Port()) + "/big").c_str());
    auto* body = bench.Get<Obj::IConstCaptureString>("body");
    CCopiedBytes copies(*body);
    body->GetValueChangedEvent().Connect(&copies);
    for (auto _ : state)
        bench.Get<Obj::IConstAction>("load")->Execute();
    body->GetValueChangedEvent().Disconnect(&copies);
    state.counters["copied"] = benchmark::Counter(copies.copied / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStringBytes));
}
BENCHMARK(BM_LoadURLIntoString)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
