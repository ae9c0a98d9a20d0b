/*
 * Fetches a URL over HTTP or HTTPS and copies body, headers, status, final address and progress
 * into model objects. Execute splits the URL, captures the outputs and runs Transfer through
 * m_worker; Transfer's callbacks store what arrives in members under m_lock and send commands that
 * copy it to the model objects. Finish closes the run: it delivers the last values, releases the
 * outputs, fires the completion and ends the undo capture. m_finishPending makes it do so once per
 * transfer. EndOldTransfer has to come before a new transfer starts or the model pointers are
 * cleared.
 */
#include "actions/model/LoadURLAction.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <sys/socket.h>
#include <strings.h>
#include <utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "actions/model/UrlSplit.h"
#include "core/threads/CancellableThreadInvoker.h"
#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "datamodel/capture/links/Action.h"
#include "skin/SkinAttributes.h"

namespace Orvel::AppEngine
{

namespace Obj = DataModel::Objects;

namespace
{

// Slots of m_began. Execute and Finish each list the output objects in this order, so a new output
// has to be added in all three places.
enum ELoadURLOutput
{
    kOutputBody,
    kOutputResponseUrl,
    kOutputHeaders,
    kOutputStatus,
    kOutputProgress,
    kOutputMaxProgress,
    kOutputCount
};

// One line per header, names in ascending order without regard to case.
std::string FormatLoadURLHeaders(const httplib::Headers& headers)
{
    std::vector<std::pair<std::string, std::string>> sorted(headers.begin(), headers.end());
    // The sort is stable so that repeated names, such as Set-Cookie, keep their relative order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return strcasecmp(a.first.c_str(), b.first.c_str()) < 0;
    });
    std::string text;
    for (const auto& [name, value] : sorted)
        text += name + "=" + value + "\r\n";
    return text;
}

// The URL that a Location header names, seen from the URL that answered with it.
std::string ResolveRedirectLocation(const std::string& from, const std::string& schemeHostPort,
                                    const std::string& pathWithQuery, const std::string& location)
{
    if (location.find("://") != std::string::npos)
        return location;
    // The slice keeps the scheme with its colon, so from an https address "//cdn/x" becomes
    // "https:" plus "//cdn/x".
    if (location.starts_with("//"))
        return from.substr(0, from.find("://") + 1) + location;
    if (location.starts_with("/"))
        return schemeHostPort + location;
    // The location replaces the last path segment and the query: from /a/b?x=1 the location "c"
    // leads to /a/c on the same host.
    const std::string path = pathWithQuery.substr(0, pathWithQuery.find('?'));
    return schemeHostPort + path.substr(0, path.rfind('/') + 1) + location;
}

std::string LoadURLAttribute(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

} // namespace

CLoadURLAction::CLoadURLAction(SLoadURLSettings settings) : m_settings(std::move(settings)) {}

CLoadURLAction::~CLoadURLAction()
{
    Disconnect();
}

Core::IEventProvider* CLoadURLAction::GetCompletionEvent()
{
    return m_settings.threaded ? &m_completion : nullptr;
}

bool CLoadURLAction::Connect(IAppModelConnect& model)
{
    m_runLog = GetMessageLog();
    if (m_settings.trackUndo)
    {
        m_beginCapture = GetAppModelObject<Obj::IConstAction>(model, "gui.BeginCapture", nullptr, "action");
        m_endCapture = GetAppModelObject<Obj::IConstAction>(model, "gui.EndCapture", nullptr, "action");
    }
    if (m_settings.threaded)
        m_worker.Connect(model.GetThreadInvoker());

    Core::IMessageLog* log = GetMessageLog();
    auto find = [&](auto*& member, const std::string& id, const char* kind) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        if (!id.empty())
            member = GetAppModelObject<T>(model, id.c_str(), log, kind);
    };
    find(m_url, m_settings.urlStringId, "string");
    find(m_body, m_settings.bodyStringId, "string");
    find(m_headers, m_settings.headersStringId, "string");
    find(m_responseUrl, m_settings.responseUrlStringId, "string");
    find(m_status, m_settings.statusParamId, "param");
    find(m_cancelEvent, m_settings.cancelEventId, "event");
    find(m_filePath, m_settings.filePathStringId, "string");
    find(m_progress, m_settings.progressParamId, "param");
    find(m_maxProgress, m_settings.maxProgressParamId, "param");
    if (m_cancelEvent != nullptr)
        m_cancelEvent->Connect(&m_cancelCommand);
    return m_url != nullptr;
}

void CLoadURLAction::StopClient()
{
    std::shared_ptr<httplib::Client> client;
    {
        Core::CLockGuard guard(m_lock);
        // The copy keeps the client alive after the lock is released, and stop runs outside the
        // lock so that callbacks waiting for m_lock are not held up by it.
        client = m_client;
    }
    if (client)
        client->stop();
}

// Ends the earlier transfer for good: its thread is joined, the deliveries it
// left queued run now, in order, and its finish runs exactly once (queued or
// not), so that its gestures close and its completion fires.
void CLoadURLAction::EndOldTransfer()
{
    m_running = false;
    StopClient();
    m_worker.Join();
    if (System::CCancellableThreadInvoker* invoker = m_worker.GetInvoker())
        invoker->CancelAll();
    if (m_finishPending)
        Finish();
}

void CLoadURLAction::Disconnect()
{
    // Finish writes to the outputs and releases them, so the old transfer has to end while the
    // pointers are still set.
    EndOldTransfer();
    if (System::CCancellableThreadInvoker* invoker = m_worker.GetInvoker())
    {
        invoker->SetEnabled(false);
        invoker->CancelAll();
    }
    if (m_cancelEvent != nullptr)
        m_cancelEvent->Disconnect(&m_cancelCommand);
    m_url = nullptr;
    m_cancelEvent = nullptr;
    m_filePath = nullptr;
    m_body = nullptr;
    m_headers = nullptr;
    m_responseUrl = nullptr;
    m_status = nullptr;
    m_progress = nullptr;
    m_maxProgress = nullptr;
    m_beginCapture = nullptr;
    m_endCapture = nullptr;
    m_worker.Disconnect();
}

void CLoadURLAction::Execute()
{
    if (m_url == nullptr)
        return;
    // The old transfer ends before the new URL is looked at, so a run with an empty or unreadable
    // URL still stops it.
    EndOldTransfer();
    const char* text = m_url->GetValue();
    if (text == nullptr || text[0] == '\0')
        return;
    std::string url(text);
    if (url.find("://") == std::string::npos)
        url = "http://" + url;
    std::string schemeHostPort;
    std::string pathWithQuery;
    // Nothing has begun yet: a URL that does not split leaves no gesture open.
    if (!SplitRequestUrl(url, schemeHostPort, pathWithQuery))
    {
        if (m_runLog != nullptr)
            m_runLog->LogMessage(0, ("LoadURL: cannot read the URL \"" + url + "\".").c_str(), 0);
        return;
    }

    if (m_beginCapture != nullptr)
        m_beginCapture->Execute();
    Core::ICapture* outputs[kOutputCount] = {m_body, m_responseUrl, m_headers, m_status, m_progress, m_maxProgress};
    // An output that is already captured is left as it is, and m_began remembers which ones Finish
    // must release, so that no Release goes out without its Capture.
    for (int index = 0; index < kOutputCount; ++index)
    {
        m_began[index] = false;
        if (outputs[index] != nullptr && !outputs[index]->IsCaptured())
        {
            outputs[index]->Capture();
            m_began[index] = true;
        }
    }

    {
        Core::CLockGuard guard(m_lock);
        m_requestUrl = url;
        m_schemeHostPort = schemeHostPort;
        m_pathWithQuery = pathWithQuery;
        const char* path = m_filePath != nullptr ? m_filePath->GetValue() : nullptr;
        m_filePathText = path != nullptr ? path : "";
        m_statusCode = 0;
        m_headersText.clear();
        m_bodyText.clear();
        m_finalUrl = url;
        m_received = 0;
        m_expected = 0;
        m_updateAllowed = true;
        m_client.reset();
    }
    // Both flags are set before Run: an unthreaded transfer runs to its end inside Run, and Finish
    // does nothing unless m_finishPending is set.
    m_running = true;
    m_finishPending = true;
    m_worker.Run(m_settings.threaded);
}

// Keeps at most one body update in the queue. The flag falls when an update is queued and rises
// when DeliverBodyAndProgress takes the data, so 50 blocks that arrive while the model's thread is
// busy cost one delivery with all the text so far, not 50 copies of a growing body.
void CLoadURLAction::RequestBodyAndProgress()
{
    if (!m_worker.IsDelivering())
    {
        DeliverBodyAndProgress();
        return;
    }
    bool allowed = false;
    {
        Core::CLockGuard guard(m_lock);
        allowed = m_updateAllowed;
        m_updateAllowed = false;
    }
    if (allowed)
        m_worker.Deliver(m_bodyCommand);
}

std::shared_ptr<httplib::Client> CLoadURLAction::MakeClient(const std::string& schemeHostPort) const
{
    auto client = std::make_shared<httplib::Client>(schemeHostPort);
    // Redirects are followed here, one request per hop, so that the last
    // location is known as a whole URL (the library keeps the first one).
    client->set_follow_location(false);
    client->enable_server_certificate_verification(true);
    // A negative, zero, infinite or NaN time-out becomes 0, and 1e9 caps the rest, so that the
    // cast to time_t does not overflow. The value covers connecting; reading has its own limit of
    // 5 seconds.
    const double timeout = std::isfinite(m_settings.timeoutSeconds) && m_settings.timeoutSeconds > 0.0
                               ? std::min(m_settings.timeoutSeconds, 1e9)
                               : 0.0;
    client->set_connection_timeout(static_cast<time_t>(timeout), 0);
    client->set_read_timeout(5, 0);
    client->set_address_family(m_settings.enableIPv6 ? AF_UNSPEC : AF_INET);
    return client;
}

void CLoadURLAction::Transfer()
{
    std::string url;
    std::string schemeHostPort;
    std::string pathWithQuery;
    std::string filePath;
    {
        Core::CLockGuard guard(m_lock);
        url = m_requestUrl;
        schemeHostPort = m_schemeHostPort;
        pathWithQuery = m_pathWithQuery;
        filePath = m_filePathText;
    }
    // Opened once, before the first hop, so that the body of the final response goes into one file
    // whatever the number of redirects.
    std::FILE* file = filePath.empty() ? nullptr : std::fopen(filePath.c_str(), "wb");
    const bool wantsHeaders = m_headers != nullptr;
    const bool wantsBody = m_body != nullptr;
    const bool wantsProgress = m_progress != nullptr || m_maxProgress != nullptr;
    const httplib::Headers request{{"User-Agent", "Orvel-HttpClient"}};
    bool responded = false;
    std::string finalUrl;
    for (int hop = 0;; ++hop)
    {
        std::shared_ptr<httplib::Client> client = MakeClient(schemeHostPort);
        bool go = false;
        {
            // The client is published and the flag read under one lock. OnCancel clears m_running
            // first and then fetches the client under the same lock, so either go is false here or
            // StopClient finds the new client; a cancel between two hops is not lost.
            Core::CLockGuard guard(m_lock);
            m_client = client;
            go = m_running;
        }
        if (!go || !client->is_valid())
            break;
        // A redirect that is followed delivers nothing: its body is skipped.
        bool redirecting = false;
        std::string location;
        httplib::Result result = client->Get(
            pathWithQuery, request,
            [&](const httplib::Response& response) {
                if (!m_running)
                    return false;
                // Once hop reaches kMaxRedirects, the redirect itself is taken as the answer, and
                // its status, headers and body are delivered. A followed redirect must return
                // true: false would abort the request, result would be an error and the loop would
                // end before the next hop.
                if (m_settings.followRedirects && hop < kMaxRedirects && response.status > 300 &&
                    response.status < 400 && response.has_header("Location"))
                {
                    redirecting = true;
                    location = response.get_header_value("Location");
                    return true;
                }
                {
                    Core::CLockGuard guard(m_lock);
                    m_statusCode = response.status;
                    if (wantsHeaders)
                        m_headersText = FormatLoadURLHeaders(response.headers);
                }
                m_worker.Deliver(m_statusCommand);
                return m_running.load();
            },
            [&](const char* data, std::size_t length) {
                if (!m_running)
                    return false;
                if (redirecting)
                    return true;
                if (wantsBody)
                {
                    Core::CLockGuard guard(m_lock);
                    m_bodyText.append(data, length);
                }
                if (file != nullptr)
                    std::fwrite(data, 1, length, file);
                if (wantsBody)
                    RequestBodyAndProgress();
                return m_running.load();
            },
            [&](std::uint64_t received, std::uint64_t total) {
                if (!m_running)
                    return false;
                if (redirecting)
                    return true;
                {
                    Core::CLockGuard guard(m_lock);
                    m_received = received;
                    m_expected = total;
                }
                if (wantsProgress)
                    RequestBodyAndProgress();
                return m_running.load();
            });
        // An error covers failed connections as well as callbacks that returned false, so a
        // transfer cancelled in a callback ends with status 1, even if a real status was stored
        // before.
        if (!result)
            break;
        if (!redirecting)
        {
            responded = true;
            break;
        }
        url = ResolveRedirectLocation(url, schemeHostPort, pathWithQuery, location);
        if (!SplitRequestUrl(url, schemeHostPort, pathWithQuery))
            break;
        finalUrl = url;
    }
    {
        Core::CLockGuard guard(m_lock);
        if (!responded)
            m_statusCode = 1;
        else if (m_responseUrl != nullptr && !finalUrl.empty())
            m_finalUrl = finalUrl;
        m_client.reset();
    }
    // The file is closed before Finish is run or queued, so that completion listeners find its
    // content written out.
    if (file != nullptr)
        std::fclose(file);
    // On a thread of its own Transfer queues Finish behind the deliveries already sent, because
    // model objects are written on the model's thread. It then frees OpenSSL's data for this
    // thread, which has no more work to do.
    if (m_worker.IsDelivering())
    {
        m_worker.Deliver(m_finishCommand);
        OPENSSL_thread_stop();
    }
    else
    {
        Finish();
    }
}

void CLoadURLAction::DeliverStatusAndHeaders()
{
    int status = 0;
    std::string headers;
    {
        Core::CLockGuard guard(m_lock);
        status = m_statusCode;
        headers = m_headersText;
    }
    if (m_status != nullptr)
        m_status->SetValue(static_cast<double>(status));
    if (m_headers != nullptr)
        m_headers->SetValue(headers.c_str());
}

void CLoadURLAction::DeliverBodyAndProgress()
{
    std::string body;
    std::uint64_t received = 0;
    std::uint64_t expected = 0;
    {
        Core::CLockGuard guard(m_lock);
        // The flag rises in the same locked step that copies the data. A block stored later can
        // therefore queue another update, and none waits unseen.
        m_updateAllowed = true;
        if (m_body != nullptr)
            body = m_bodyText;
        received = m_received;
        expected = m_expected;
    }
    if (m_body != nullptr)
    {
        // The repair works on the copy, and m_bodyText keeps the raw bytes. If a block ends
        // between the two bytes C3 A9 of one character, this update is repaired, and the next one,
        // holding both bytes, is valid as it stands.
        if (!body.empty() && !utf8::is_valid(body.begin(), body.end()))
        {
            std::string clean;
            utf8::replace_invalid(body.begin(), body.end(), std::back_inserter(clean));
            body = std::move(clean);
        }
        m_body->SetValue(body.c_str());
    }
    // The expected total can be 0, and the larger value keeps the progress from passing its
    // maximum: with 4096 received and 0 expected, both become 4096. The maximum is set first for
    // the same reason.
    if (m_maxProgress != nullptr)
        m_maxProgress->SetValue(static_cast<double>(std::max(received, expected)));
    if (m_progress != nullptr)
        m_progress->SetValue(static_cast<double>(received));
}

void CLoadURLAction::Finish()
{
    // Both the queued command and EndOldTransfer may get here for one transfer; the later call
    // returns at once.
    if (!m_finishPending)
        return;
    m_finishPending = false;
    int status = 0;
    std::string finalUrl;
    std::string requestUrl;
    {
        Core::CLockGuard guard(m_lock);
        status = m_statusCode;
        finalUrl = m_finalUrl;
        requestUrl = m_requestUrl;
    }
    // Transfer sets status 1 at its very end, after any delivery of a real status, so it needs a
    // delivery of its own. A real status was already sent when the response headers arrived.
    if (status == 1)
        DeliverStatusAndHeaders();
    // Always, so that a response without body (no body callback ever ran)
    // does not leave the previous transfer's body in the string.
    DeliverBodyAndProgress();
    m_running = false;
    if (m_responseUrl != nullptr)
        m_responseUrl->SetValue(!finalUrl.empty() ? finalUrl.c_str() : requestUrl.c_str());
    Core::ICapture* outputs[kOutputCount] = {m_body, m_responseUrl, m_headers, m_status, m_progress, m_maxProgress};
    for (int index = 0; index < kOutputCount; ++index)
    {
        if (m_began[index] && outputs[index] != nullptr)
            outputs[index]->Release();
        m_began[index] = false;
    }
    if (m_settings.threaded)
        m_completion.Notify();
    if (m_endCapture != nullptr)
        m_endCapture->Execute();
}

// Finish is not called here: Transfer notices the cleared flag or the stopped client and ends the
// run itself.
void CLoadURLAction::OnCancel()
{
    if (m_cancelEvent == nullptr)
        return;
    m_running = false;
    // A stalled transfer would otherwise wait for its read time-out.
    StopClient();
}

ICustomAction* CLoadURLActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    const char* url = attributes.GetValue("url_string_id");
    if (url == nullptr || url[0] == '\0')
    {
        if (GetMessageLog() != nullptr)
            GetMessageLog()->LogMessage(0, "cannot create LoadURL action: url_string_id attribute is empty.", 0);
        return nullptr;
    }
    SLoadURLSettings settings;
    settings.urlStringId = url;
    settings.bodyStringId = LoadURLAttribute(attributes, "response_body_string_id");
    settings.headersStringId = LoadURLAttribute(attributes, "response_headers_string_id");
    settings.statusParamId = LoadURLAttribute(attributes, "response_status_param_id");
    settings.responseUrlStringId = LoadURLAttribute(attributes, "response_url_string_id");
    settings.filePathStringId = LoadURLAttribute(attributes, "response_file_path_id");
    settings.cancelEventId = LoadURLAttribute(attributes, "cancel_event_id");
    settings.progressParamId = LoadURLAttribute(attributes, "progress_param_id");
    settings.maxProgressParamId = LoadURLAttribute(attributes, "max_progress_param_id");
    // These three are on unless their attribute says false, so a plain LoadURL runs threaded, with
    // undo capture and redirects.
    settings.threaded = !Skin::IsValueFalse(attributes, "threaded");
    settings.trackUndo = !Skin::IsValueFalse(attributes, "track_undo");
    settings.followRedirects = !Skin::IsValueFalse(attributes, "follow_redirects");
    settings.enableIPv6 = Skin::GetBoolAttribute(attributes, "enable_ipv6");
    settings.timeoutSeconds = Skin::GetDoubleValue(attributes, "timeout_seconds", 300.0);
    return new CLoadURLAction(std::move(settings));
}

} // namespace Orvel::AppEngine
