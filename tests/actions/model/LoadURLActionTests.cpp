// The "LoadURL" model action against cpp-httplib servers on loopback, plain
// and TLS (the certificates trusted through SSL_CERT_FILE), inside a loaded
// model section whose thread is the test's (a hand-run invoker).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "actions/model/UrlSplit.h"
#include "datamodel/capture/links/Action.h"
#include "skin/factory/CustomActionFrame.h"
#include "tests/actions/TestHttpServers.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using namespace Orvel::Tests;
using Lines = std::vector<std::string>;
namespace Obj = DataModel::Objects;

// Counts the runs of the GUI's capture actions.
class CCaptureActionFactory : public CBaseCustomActionFactory
{
public:
    // Adds to a counter owned by the factory, so the counts can be read from outside the action.
    // The reference requires the factory to outlive its actions.
    class CCaptureAction : public CBaseCustomAction
    {
    public:
        explicit CCaptureAction(int& runs) : m_runs(runs) {}
        void Execute() override { ++m_runs; }
        bool Connect(IAppModelConnect&) override { return true; }
        void Disconnect() override {}

    private:
        int& m_runs;
    };
    // A clone starts with its own counters at zero, and runs of actions it creates do not show in
    // the original. The tests read the counters of the registered factory itself.
    ICustomActionFactory* Clone() const override { return new CCaptureActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override
    {
        // Every id other than "gui.BeginCapture" is counted as an end, so a section should declare
        // no further Capture actions beside the two in CLoadModel.
        return new CCaptureAction(std::string(attributes.GetValue("id")) == "gui.BeginCapture" ? begins : ends);
    }
    int begins = 0;
    int ends = 0;
};

// Listed as the first base for the same reason of lifetime: the host receives the invoker's
// address in its constructor, and the section's capture actions refer to counters inside the
// factory, so both must be destroyed after the host.
struct CLoadServices
{
    CCaptureActionFactory captures;
    CHandRunInvoker invoker;
};

struct CLoadModel : CLoadServices, CModelSectionHost
{
    explicit CLoadModel(const std::string& attributes = "", const char* kind = "LoadURL")
        : CModelSectionHost(nullptr, &invoker)
    {
        // Must come before the load, because the section's text already uses the type "Capture".
        factory.RegisterActionFactory("Capture", &captures, false);
        // Every output of the action is bound to an element here, so each test can check whichever
        // it needs. Extra attributes are appended last, and the kind is a parameter because the
        // action is registered under two spellings.
        const std::string body =
            "<STRING id='url'/><STRING id='body'/><STRING id='headers'/><STRING id='final'/><STRING id='file'/>"
            "<PARAM id='status' max='100000'/><PARAM id='progress' max='1e15'/><PARAM id='total' max='1e15'/>"
            "<TIMER id='stop' refresh_time_ms='100000'/>"
            "<ACTION type='Capture' id='gui.BeginCapture'/><ACTION type='Capture' id='gui.EndCapture'/>"
            "<ACTION type='" + std::string(kind) + "' id='load' url_string_id='url' "
            "response_body_string_id='body' response_headers_string_id='headers' "
            "response_status_param_id='status' response_url_string_id='final' response_file_path_id='file' "
            "progress_param_id='progress' max_progress_param_id='total' cancel_event_id='stop.elapsed' " +
            attributes + "/>";
        loaded = LoadUsing("load", body);
        action = Get<Obj::IConstAction>("load");
        // Null for an unthreaded action, which offers no completion event. The counter is then not
        // created, and waiting for a completion could only run into the time limit.
        if (action != nullptr)
            completion = dynamic_cast<CCustomActionWrapper&>(*action).GetCustomAction()->GetCompletionEvent();
        if (completion != nullptr)
            completions = std::make_unique<CEventCounter>(*completion);
    }
    std::string Text(const char* id) { return Get<Obj::IConstCaptureString>(id)->GetValue(); }
    double Value(const char* id) { return Get<Obj::IConstCaptureParam>(id)->GetValue(); }
    // Starts a transfer of the URL; with `wait`, runs the model's queue until
    // its completion (bounded, so that a hang fails rather than blocks).
    void Run(const std::string& url, bool wait = true)
    {
        Get<Obj::ICaptureString>("url")->SetValue(url.c_str());
        // Taken before Execute, because a completion may fire inside it. Use `wait` only when no
        // transfer is running: Execute would complete the old one, and that alone would satisfy
        // before + 1.
        const int before = Completions();
        action->Execute();
        if (wait)
            WaitForCompletions(before + 1);
    }
    // Alternates between running the queue and a short sleep, for at most 60 seconds. It accepts
    // more completions than asked for, so tests that need an exact number compare Completions()
    // themselves afterwards.
    void WaitForCompletions(int count)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Completions() < count && std::chrono::steady_clock::now() < limit)
        {
            invoker.RunAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more pass after the count is reached, so that work queued behind the completion has
        // run before the test looks at the outputs.
        invoker.RunAll();
        ASSERT_GE(Completions(), count);
    }
    int Completions() const { return completions ? completions->count : 0; }
    // True as soon as one of the six outputs is captured. A false result therefore means that all
    // of them are released, while a true one does not tell which is held. The file path string is
    // not among them.
    bool AnyOutputCaptured()
    {
        for (const char* id : {"body", "headers", "final"})
            if (Get<Obj::IConstCaptureString>(id)->IsCaptured())
                return true;
        for (const char* id : {"status", "progress", "total"})
            if (Get<Obj::IConstCaptureParam>(id)->IsCaptured())
                return true;
        return false;
    }

    bool loaded = false;
    Obj::IConstAction* action = nullptr;
    Core::IEventProvider* completion = nullptr;
    std::unique_ptr<CEventCounter> completions;
};

std::string ReadLoadedFile(const std::string& path)
{
    // Opened in binary mode, so the bytes are compared as stored. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LoadURLAction, HttpsBodyFileStatusSortedHeadersAndTheLastRedirect)
{
    CTestHttpServer server("127.0.0.1", GetTestCertificates().serverCert, GetTestCertificates().serverKey);
    ASSERT_TRUE(server.IsListening());
    CLoadModel model;
    ASSERT_TRUE(model.loaded) << ::testing::PrintToString(model.Problems());
    // The old content shows that the download replaces the file and does not append to it.
    const std::string file = model.folder.Write("out.bin", "old");
    model.Get<Obj::ICaptureString>("file")->SetValue(file.c_str());
    const std::string base = "https://localhost:" + std::to_string(server.Port());

    // The request for /first ends at /text, so the final URL must be that of the last redirect and
    // not the requested one.
    model.Run(base + "/first");
    EXPECT_EQ(model.Value("status"), 200.0);
    EXPECT_EQ(model.Text("body"), "hello, world");
    EXPECT_EQ(ReadLoadedFile(file), "hello, world");
    EXPECT_EQ(model.Text("final"), base + "/text");
    const std::string headers = model.Text("headers");
    EXPECT_NE(headers.find("x-alpha=a\r\n"), std::string::npos) << headers;
    // By plain character codes "X-Zeta" would come before "x-alpha", since capitals have the lower
    // codes. This order holds only when case is ignored.
    EXPECT_LT(headers.find("x-alpha=a\r\n"), headers.find("X-Zeta=z\r\n")) << "ordered without case";
    EXPECT_LT(headers.find("Content-Length=12\r\n"), headers.find("Content-Type=")) << headers;
    // "hello, world" is 12 bytes, so the progress ends at the total, and both agree with the
    // Content-Length above.
    EXPECT_EQ(model.Value("progress"), 12.0);
    EXPECT_EQ(model.Value("total"), 12.0);
    EXPECT_EQ(model.Completions(), 1);
    EXPECT_FALSE(model.action->IsRunning());
    EXPECT_FALSE(model.AnyOutputCaptured());
    // One run gives exactly one begin and one end of the GUI's capture, however many redirects it
    // followed.
    EXPECT_EQ(model.captures.begins, 1);
    EXPECT_EQ(model.captures.ends, 1);

    model.Run(base + "/echo?x=1");
    EXPECT_EQ(model.Text("body"), "/echo?x=1 Orvel-HttpClient");
    EXPECT_EQ(model.Text("final"), base + "/echo?x=1") << "no redirect: the requested URL";
    EXPECT_EQ(model.Problems(), Lines{});
}

TEST(LoadURLAction, UrlFormsReachTheServerAsThePartsSay)
{
    CTestHttpServer server("127.0.0.1", "", "");
    ASSERT_TRUE(server.IsListening());
    const std::string port = std::to_string(server.Port());
    struct SCase
    {
        std::string url;
        std::string body;
        std::string final;
    };
    const SCase cases[] = {
        {"127.0.0.1:" + port + "/echo?a=b#frag", "/echo?a=b Orvel-HttpClient",
         "http://127.0.0.1:" + port + "/echo?a=b#frag"},
        {"http://127.0.0.1:" + port, "", "http://127.0.0.1:" + port},
        {"http://localhost:" + port + "/missing", "no such page", "http://localhost:" + port + "/missing"},
    };
    // One model serves all cases, so each run must also overwrite the results of the one before:
    // the empty body of the second case would otherwise still be the echo of the first.
    CLoadModel model;
    ASSERT_TRUE(model.loaded);
    for (const SCase& c : cases)
    {
        model.Run(c.url);
        EXPECT_EQ(model.Text("body"), c.body) << c.url << " status " << model.Value("status");
        EXPECT_EQ(model.Text("final"), c.final) << c.url;
    }
    // Reads the status left by the last case, so the "/missing" URL has to stay at the end of the
    // table.
    EXPECT_EQ(model.Value("status"), 404.0) << "an error status is a response like any other";

    model.Run("http://127.0.0.1:" + port + "/");
    EXPECT_EQ(model.Value("status"), 404.0) << "\"/\" is requested: the server has no such route";
}

TEST(LoadURLAction, BracketedIPv6HostWhereTheMachineHasIt)
{
    CTestHttpServer server("::1", "", "");
    if (!server.IsListening())
        GTEST_SKIP() << "no ::1 on this machine";
    CLoadModel model("enable_ipv6='true'");
    ASSERT_TRUE(model.loaded);
    // The brackets keep the colons of the address apart from the one before the port.
    model.Run("http://[::1]:" + std::to_string(server.Port()) + "/text");
    EXPECT_EQ(model.Value("status"), 200.0);
    EXPECT_EQ(model.Text("body"), "hello, world");
}

TEST(LoadURLAction, NoResponseGivesStatusOne)
{
    const STestCertificates& certificates = GetTestCertificates();
    CTestHttpServer untrusted("127.0.0.1", certificates.untrustedCert, certificates.untrustedKey);
    CTestHttpServer namesOnly("127.0.0.1", certificates.namesOnlyCert, certificates.namesOnlyKey);
    CRefusingPort refusing;
    CStalledServer stalled;
    // Four ways to get no response: a certificate that is not trusted, one that lacks the IP
    // address, a refused connection, and a server that accepts but does not answer. The last one
    // ends only with the read time-out, which sets the least duration of this test.
    const std::string cases[] = {
        "https://localhost:" + std::to_string(untrusted.Port()) + "/text",
        "https://127.0.0.1:" + std::to_string(namesOnly.Port()) + "/text",
        "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/text",
        "http://127.0.0.1:" + std::to_string(stalled.Port()) + "/text",
    };
    CLoadModel model;
    ASSERT_TRUE(model.loaded);
    // The names-only certificate is good for "localhost": the failure above is the missing IP name.
    model.Run("https://localhost:" + std::to_string(namesOnly.Port()) + "/text");
    // This success also leaves a status of 200 and filled outputs behind, so the checks below show
    // that each failure resets them.
    ASSERT_EQ(model.Value("status"), 200.0);
    for (const std::string& url : cases)
    {
        model.Run(url);
        // 1 is not a valid HTTP status, so it cannot be mistaken for a server's answer.
        EXPECT_EQ(model.Value("status"), 1.0) << url;
        EXPECT_EQ(model.Text("headers"), "") << url;
        EXPECT_EQ(model.Text("final"), url);
        EXPECT_FALSE(model.AnyOutputCaptured()) << url;
    }
    // One successful run and four failures: a failed transfer completes like any other.
    EXPECT_EQ(model.Completions(), 5);
}

TEST(LoadURLAction, CancelAndReExecutionEndTheRunningTransfer)
{
    CStalledServer stalled;
    const std::string url = "http://127.0.0.1:" + std::to_string(stalled.Port()) + "/slow";
    CLoadModel model;
    ASSERT_TRUE(model.loaded);

    // Does not wait, since the server never answers and the transfer must still be running for the
    // next checks.
    model.Run(url, false);
    EXPECT_TRUE(model.action->IsRunning());
    // The outputs are captured from Execute onwards, before any response.
    EXPECT_TRUE(model.AnyOutputCaptured());
    dynamic_cast<Core::INotify&>(*model.Get<Core::IEventProvider>("stop.elapsed")).Notify();
    model.WaitForCompletions(1);
    // A cancelled transfer reports the same status as one without a response.
    EXPECT_EQ(model.Value("status"), 1.0);
    EXPECT_FALSE(model.AnyOutputCaptured());
    EXPECT_FALSE(model.action->IsRunning());

    // A second execution ends the first (its completion fires first) and
    // leaves no finish of it behind.
    model.Run(url, false);
    model.Run(url, false);
    // One completion from the cancelled run and one from the replaced transfer, which Execute
    // ended before starting the new one. The queue has not been run in between.
    EXPECT_EQ(model.Completions(), 2);
    EXPECT_TRUE(model.action->IsRunning());
    // Three runs have begun, and two have ended: the cancelled one and the replaced one. The
    // begins and ends match again only after the next cancel.
    EXPECT_EQ(model.captures.begins, 3);
    EXPECT_EQ(model.captures.ends, 2);
    dynamic_cast<Core::INotify&>(*model.Get<Core::IEventProvider>("stop.elapsed")).Notify();
    model.WaitForCompletions(3);
    // Extra passes let a leftover finish of the replaced transfer show up as a fourth completion.
    for (int spin = 0; spin < 20; ++spin)
        model.invoker.RunAll();
    EXPECT_EQ(model.Completions(), 3);
    EXPECT_EQ(model.captures.ends, 3);
    EXPECT_FALSE(model.action->IsRunning());
    EXPECT_FALSE(model.AnyOutputCaptured());

    // Disconnecting during a stall stops the client instead of waiting out
    // the read time-out (5 s).
    model.Run(url, false);
    const auto before = std::chrono::steady_clock::now();
    model.model.Disconnect();
    // The bound of 3 seconds lies below the 5 second read time-out, so merely waiting for the read
    // to fail would not pass.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    // The queue is not run after Disconnect, so the captures must have been released by Disconnect
    // itself.
    EXPECT_FALSE(model.AnyOutputCaptured());
}

TEST(LoadURLAction, InvalidUtf8IsReplacedInTheStringAndKeptInTheFile)
{
    CTestHttpServer server("127.0.0.1", "", "");
    for (const char* threaded : {"true", "false"})
    {
        CLoadModel model(std::string("threaded='") + threaded + "'");
        ASSERT_TRUE(model.loaded);
        const std::string file = model.folder.Write("raw.bin", "");
        model.Get<Obj::ICaptureString>("file")->SetValue(file.c_str());
        // Sets the URL directly instead of calling Run, whose default wait would last the full 60
        // seconds and fail in the unthreaded case, where no completion is counted.
        model.Get<Obj::ICaptureString>("url")->SetValue(
            ("http://127.0.0.1:" + std::to_string(server.Port()) + "/bytes").c_str());
        model.action->Execute();
        if (std::string(threaded) == "true")
            model.WaitForCompletions(1);
        EXPECT_EQ(model.Completions(), std::string(threaded) == "true" ? 1 : 0) << "no completion event unthreaded";
        // Each of the two invalid bytes FF and FE becomes its own U+FFFD (EF BF BD), while the
        // valid pair C3 A9 is kept. The literal is split before "b" because b is a hex digit and
        // would be read as part of the escape.
        EXPECT_EQ(model.Text("body"), "a\xef\xbf\xbd\xef\xbf\xbd" "b\xc3\xa9") << threaded;
        EXPECT_EQ(ReadLoadedFile(file), std::string("a\xff\xfe" "b\xc3\xa9", 6)) << threaded;
        EXPECT_FALSE(model.AnyOutputCaptured());
    }
}

TEST(LoadURLAction, KindsAndCreation)
{
    for (const char* kind : {"LoadURL", "LoadUrl"})
    {
        CLoadModel model("threaded='false'", kind);
        EXPECT_TRUE(model.loaded) << kind;
        EXPECT_EQ(model.completion, nullptr) << "unthreaded: finishes inside Execute";
    }
    CModelSectionHost host;
    // Without url_string_id the action is refused at load time, so the fault shows in the
    // section's problems and not at the first run.
    EXPECT_FALSE(host.LoadUsing("l", "<ACTION type='LoadURL' id='l'/>"));
    EXPECT_EQ(host.Problems()[0], "0:cannot create LoadURL action: url_string_id attribute is empty.");
}

TEST(UrlSplit, AgreesWithThePatternItReplaces)
{
    const std::regex pattern(
        R"((?:(https?):)?(?://(?:\[([\d:]+)\]|([^:/?#]+))(?::(\d+))?)?([^?#]*)(\?[^#]*)?(?:#.*)?)");
    const char* const cases[] = {
        "http://example.org/a/b?c=d#e", "https://h:8443", "http://[::1]:99/x", "http://[fe80::1]/x",
        "//host", "host:80/path", "http:relative?q", "https://h:12ab/x", "http://h:/x", "ftp://h/x",
        "http://[::1/x", "http://", "", "#frag", "?only", "http://h/p#a\nb", "http://h/p?q\n#x",
        "httpx://h", "https:////h", "http://h?x#y?z", "http://u@h:1/p",
    };
    for (const char* url : cases)
    {
        std::cmatch match;
        const bool expected = std::regex_match(url, match, pattern);
        SUrlParts parts;
        ASSERT_EQ(SplitUrl(url, parts), expected) << url;
        if (!expected)
            continue;
        // A group that took no part in the match gives an empty string, so an absent part and an
        // empty one compare as equal here.
        EXPECT_EQ(parts.scheme, match[1].str()) << url;
        EXPECT_EQ(parts.bracketHost, match[2].str()) << url;
        EXPECT_EQ(parts.host, match[3].str()) << url;
        EXPECT_EQ(parts.port, match[4].str()) << url;
        EXPECT_EQ(parts.path, match[5].str()) << url;
        EXPECT_EQ(parts.query, match[6].str()) << url;
    }

    std::string hostPart;
    std::string path;
    // The first result keeps scheme, brackets and port together, the second joins path and query,
    // and the fragment is dropped.
    ASSERT_TRUE(SplitRequestUrl("https://[::1]:8/p?q#f", hostPart, path));
    EXPECT_EQ(hostPart, "https://[::1]:8");
    EXPECT_EQ(path, "/p?q");
    // Without "//" the text counts as a path, so the host part is only the default scheme.
    ASSERT_TRUE(SplitRequestUrl("h.example", hostPart, path));
    EXPECT_EQ(hostPart, "http://");
    EXPECT_EQ(path, "h.example");
    // A long URL costs no stack.
    EXPECT_TRUE(SplitUrl("http://h/" + std::string(1 << 20, 'a'), *std::make_unique<SUrlParts>()));
}

} // namespace
