#pragma once

// "LoadURL" (also spelled "LoadUrl"): an HTTP or HTTPS GET of the URL held in
// a skin string. The body goes to a string (invalid UTF-8 replaced by U+FFFD)
// and, byte for byte, to a file; status, sorted header lines ("name=value\r\n"),
// the final URL after redirects, the bytes received and the expected total go
// to the objects the attributes name. Every output is written inside its own
// edit gesture, held from the start of the transfer to its end, and framed by
// the GUI's "gui.BeginCapture"/"gui.EndCapture" when undo is tracked, so one
// transfer is one undo step.
//
// Threaded (the default), the transfer runs on a thread of the action and
// hands its results to the model's thread through a cancellable invoker; at
// most one body-and-progress delivery waits there at a time. The completion
// event fires on the model's thread once per transfer: when it ends, is
// cancelled (through "cancel_event_id"), or is replaced by a new execution.
// A transfer without a response (refused, time-out, rejected certificate,
// cancelled) ends with status 1.
//
// Not threaded, the transfer runs inside Execute on the calling thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "core/threads/DeliveringWorker.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "skin/factory/CustomActions.h"

namespace httplib
{
class Client;
}
namespace Orvel::System
{
class CCancellableThreadInvoker;
}
namespace Orvel::DataModel::Objects
{
class IConstAction;
}

namespace Orvel::AppEngine
{

struct SLoadURLSettings
{
    std::string urlStringId;
    std::string cancelEventId;
    std::string bodyStringId;
    std::string headersStringId;
    std::string statusParamId;
    std::string responseUrlStringId;
    std::string filePathStringId;
    std::string progressParamId;
    std::string maxProgressParamId;
    double timeoutSeconds = 300.0;
    bool followRedirects = true;
    bool enableIPv6 = false;
    bool threaded = true;
    bool trackUndo = true;
};

class CLoadURLAction : public CBaseCustomAction
{
public:
    explicit CLoadURLAction(SLoadURLSettings settings);
    CLoadURLAction(const CLoadURLAction&) = delete;
    CLoadURLAction& operator=(const CLoadURLAction&) = delete;
    // Disconnects first: stops and waits for the transfer.
    ~CLoadURLAction() override;

    // True when the URL string was found.
    bool Connect(IAppModelConnect& model) override;
    // Stops the transfer (a stalled one at once), waits for its thread and
    // drops the deliveries still queued; the gestures of a transfer that was
    // still running are ended without a completion.
    void Disconnect() override;
    void Execute() override;
    Core::IEventProvider* GetCompletionEvent() override;

private:
    struct SGesture;
    static constexpr int kMaxRedirects = 20;
    std::shared_ptr<httplib::Client> MakeClient(const std::string& schemeHostPort) const;
    void Transfer();
    void DeliverStatusAndHeaders();
    void DeliverBodyAndProgress();
    void Finish();
    void OnCancel();
    void RequestBodyAndProgress();
    void StopClient();
    void EndOldTransfer();

    const SLoadURLSettings m_settings;
    // The log of the linking, kept for what a run reports.
    Core::IMessageLog* m_runLog = nullptr;

    DataModel::Objects::IConstCaptureString* m_url = nullptr;
    Core::IEventProvider* m_cancelEvent = nullptr;
    DataModel::Objects::IConstCaptureString* m_filePath = nullptr;
    DataModel::Objects::ICaptureString* m_body = nullptr;
    DataModel::Objects::ICaptureString* m_headers = nullptr;
    DataModel::Objects::ICaptureString* m_responseUrl = nullptr;
    DataModel::Objects::ICaptureParam* m_status = nullptr;
    DataModel::Objects::ICaptureParam* m_progress = nullptr;
    DataModel::Objects::ICaptureParam* m_maxProgress = nullptr;
    DataModel::Objects::IConstAction* m_beginCapture = nullptr;
    DataModel::Objects::IConstAction* m_endCapture = nullptr;

    // The transfer record, shared with the worker; every field under m_lock
    // except `running`.
    System::CCriticalSection m_lock;
    std::atomic<bool> m_running{false};
    std::string m_requestUrl;
    std::string m_schemeHostPort;
    std::string m_pathWithQuery;
    std::string m_filePathText;
    int m_statusCode = 0;
    std::string m_headersText;
    std::string m_bodyText;
    std::string m_finalUrl;
    std::uint64_t m_received = 0;
    std::uint64_t m_expected = 0;
    bool m_updateAllowed = true;
    std::shared_ptr<httplib::Client> m_client;

    Core::TCommand<CLoadURLAction> m_transferCommand{this, &CLoadURLAction::Transfer};
    System::CDeliveringWorker m_worker{&m_transferCommand};
    Core::TCommand<CLoadURLAction> m_statusCommand{this, &CLoadURLAction::DeliverStatusAndHeaders};
    Core::TCommand<CLoadURLAction> m_bodyCommand{this, &CLoadURLAction::DeliverBodyAndProgress};
    Core::TCommand<CLoadURLAction> m_finishCommand{this, &CLoadURLAction::Finish};
    Core::TCommand<CLoadURLAction> m_cancelCommand{this, &CLoadURLAction::OnCancel};

    // Per output (body, response URL, headers, status, progress, maximum
    // progress): whether this transfer began its gesture.
    bool m_began[6] = {};
    // Set from the start of a transfer until its finish has run on the model's thread.
    bool m_finishPending = false;
    Core::CEventProvider m_completion;
};

class CLoadURLActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLoadURLActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::AppEngine
