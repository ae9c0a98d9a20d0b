#include "scripting/ScriptThread.h"

#include <angelscript/scriptany.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace AngelScript;

namespace Orvel::AngelScriptEngine
{

namespace
{

using ScriptThreadClock = std::chrono::steady_clock;

// A timeout in milliseconds as a deadline: negative waits without limit (no
// deadline), 0 is already past.
struct SScriptThreadDeadline
{
    explicit SScriptThreadDeadline(asINT64 timeoutMs)
        : unlimited(timeoutMs < 0),
          when(ScriptThreadClock::now() + std::chrono::milliseconds(std::max<asINT64>(timeoutMs, 0)))
    {
    }
    bool unlimited;
    ScriptThreadClock::time_point when;
};

// First-in first-out "any" handles; the queue holds one reference of each.
class CScriptMessageQueue
{
public:
    ~CScriptMessageQueue() { Clear(); }

    void Push(CScriptAny* message)
    {
        if (message == nullptr)
            return;
        message->AddRef();
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_messages.push_back(message);
        }
        m_arrived.notify_one();
    }

    // The oldest message with the queue's reference, or null when none came
    // before the deadline or the queue was closed.
    CScriptAny* Pop(const SScriptThreadDeadline& deadline)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        const auto ready = [this] { return !m_messages.empty() || m_closed; };
        if (deadline.unlimited)
            m_arrived.wait(guard, ready);
        else
            m_arrived.wait_until(guard, deadline.when, ready);
        if (m_messages.empty())
            return nullptr;
        CScriptAny* message = m_messages.front();
        m_messages.pop_front();
        return message;
    }

    // Waits in slices of ten seconds until a message arrives (or the queue closes).
    CScriptAny* PopForever()
    {
        for (;;)
        {
            if (CScriptAny* message = Pop(SScriptThreadDeadline(10000)))
                return message;
            const std::lock_guard<std::mutex> guard(m_lock);
            if (m_closed)
                return nullptr;
        }
    }

    // Receivers stop waiting from now on (the engine is going away).
    void Close()
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_closed = true;
        }
        m_arrived.notify_all();
    }

    void EnumReferences(asIScriptEngine* engine)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        for (CScriptAny* message : m_messages)
            engine->GCEnumCallback(message);
    }

    void Clear()
    {
        std::deque<CScriptAny*> messages;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            messages.swap(m_messages);
        }
        for (CScriptAny* message : messages)
            message->Release();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<CScriptAny*> m_messages;
    bool m_closed = false;
};

class CScriptThread;

// The threads whose body runs, so that an engine going away can stop them.
std::mutex& RunningScriptThreadsLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<CScriptThread*>& RunningScriptThreads()
{
    static std::vector<CScriptThread*> threads;
    return threads;
}

class CScriptThread
{
public:
    CScriptThread(asIScriptEngine* engine, asIScriptFunction* function)
        : m_owningEngine(engine), m_engine(engine), m_function(function)
    {
    }

    CScriptThread(const CScriptThread&) = delete;
    CScriptThread& operator=(const CScriptThread&) = delete;

    void AddRef()
    {
        m_gcFlag = false;
        ++m_refCount;
    }

    void Release()
    {
        m_gcFlag = false;
        if (--m_refCount == 0)
            delete this;
    }

    void SetGCFlag() { m_gcFlag = true; }
    bool GetGCFlag() { return m_gcFlag; }
    int GetRefCount() { return m_refCount; }

    void EnumReferences(asIScriptEngine* engine)
    {
        m_inbox.EnumReferences(engine);
        m_outbox.EnumReferences(engine);
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_function != nullptr)
            engine->GCEnumCallback(m_function);
    }

    void ReleaseReferences(asIScriptEngine*)
    {
        m_inbox.Clear();
        m_outbox.Clear();
        const std::lock_guard<std::mutex> guard(m_lock);
        DropReferences();
    }

    bool Run()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_function == nullptr || m_running)
            return false;
        // A body that ended without a wait leaves its system thread to be
        // joined: assigning over a joinable thread would end the process.
        if (m_thread.joinable())
        {
            if (m_thread.get_id() == std::this_thread::get_id())
                m_thread.detach();
            else
                m_thread.join();
        }
        m_running = true;
        m_gcFlag = false;
        AddRef();
        {
            const std::lock_guard<std::mutex> registry(RunningScriptThreadsLock());
            RunningScriptThreads().push_back(this);
        }
        m_thread = std::thread(&CScriptThread::Body, this);
        return true;
    }

    bool IsRunning()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_running;
    }

    int Wait(asINT64 timeoutMs)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (!m_thread.joinable())
            return -1;
        // The thread function waiting for itself would never see itself end.
        if (m_thread.get_id() == std::this_thread::get_id())
            return 0;
        const SScriptThreadDeadline deadline(timeoutMs);
        const auto ended = [this] { return !m_running; };
        if (deadline.unlimited)
            m_finished.wait(guard, ended);
        else
            m_finished.wait_until(guard, deadline.when, ended);
        if (m_running)
            return 0;
        // Of several waiters only the first joins; the others see the thread
        // gone and still report that it ended.
        if (m_thread.joinable())
            m_thread.join();
        return 1;
    }

    void Send(CScriptAny* message) { m_inbox.Push(message); }
    CScriptAny* Receive(asINT64 timeoutMs) { return m_outbox.Pop(SScriptThreadDeadline(timeoutMs)); }
    CScriptAny* ReceiveForever() { return m_outbox.PopForever(); }

    // Inside the thread function: the other ends of the queues.
    void SendBack(CScriptAny* message) { m_outbox.Push(message); }
    CScriptAny* ReceiveInThread(asINT64 timeoutMs) { return m_inbox.Pop(SScriptThreadDeadline(timeoutMs)); }
    CScriptAny* ReceiveForeverInThread() { return m_inbox.PopForever(); }

    // The engine that made the thread, also after the collector cleared m_engine.
    asIScriptEngine* GetOwningEngine() const { return m_owningEngine; }

    // Asks a running script to stop and wakes it when it waits for a message.
    void Abort()
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (m_context != nullptr)
                m_context->Abort();
        }
        m_inbox.Close();
    }

private:
    ~CScriptThread()
    {
        m_inbox.Clear();
        m_outbox.Clear();
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            DropReferences();
        }
        if (m_thread.joinable())
        {
            // The body drops the last reference on its own thread, which cannot join itself.
            if (m_thread.get_id() == std::this_thread::get_id())
                m_thread.detach();
            else
                m_thread.join();
        }
    }

    // With m_lock held.
    void DropReferences()
    {
        if (m_function != nullptr)
            m_function->Release();
        if (m_context != nullptr && m_engine != nullptr)
            m_engine->ReturnContext(m_context);
        m_function = nullptr;
        m_context = nullptr;
        m_engine = nullptr;
    }

    void Body()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_function != nullptr)
        {
            if (m_context == nullptr && m_engine != nullptr)
                m_context = m_engine->RequestContext();
            if (m_context != nullptr)
            {
                asIScriptContext* context = m_context;
                if (context->Prepare(m_function) >= 0)
                {
                    context->SetUserData(this, kScriptThreadUserData);
                    guard.unlock();
                    context->Execute();
                    guard.lock();
                }
                m_running = false;
                context->SetUserData(nullptr, kScriptThreadUserData);
                if (m_engine != nullptr)
                    m_engine->ReturnContext(context);
                m_context = nullptr;
                Finish(guard);
                return;
            }
            if (m_engine != nullptr)
                m_engine->WriteMessage("", 0, 0, asMSGTYPE_ERROR,
                                       "Failed to start thread: no available context");
        }
        m_running = false;
        Finish(guard);
    }

    void Finish(std::unique_lock<std::mutex>& guard)
    {
        {
            const std::lock_guard<std::mutex> registry(RunningScriptThreadsLock());
            std::erase(RunningScriptThreads(), this);
        }
        m_finished.notify_all();
        guard.unlock();
        Release();
        asThreadCleanup();
    }

    asIScriptEngine* const m_owningEngine;
    asIScriptEngine* m_engine = nullptr;
    asIScriptContext* m_context = nullptr;
    asIScriptFunction* m_function = nullptr;
    std::thread m_thread;
    std::mutex m_lock;
    bool m_running = false;
    std::condition_variable m_finished;
    std::atomic<int> m_refCount{1};
    std::atomic<bool> m_gcFlag{false};
    CScriptMessageQueue m_inbox;
    CScriptMessageQueue m_outbox;
};

CScriptThread* CreateScriptThread(asIScriptFunction* function)
{
    asIScriptContext* context = asGetActiveContext();
    asIScriptEngine* engine = context != nullptr ? context->GetEngine() : nullptr;
    if (engine == nullptr)
    {
        if (function != nullptr)
            function->Release();
        return nullptr;
    }
    auto* thread = new CScriptThread(engine, function);
    engine->NotifyGarbageCollectorOfNewObject(thread, engine->GetTypeInfoByName("Thread"));
    return thread;
}

// The thread whose function runs on the calling context; raises the script
// exception when the script runs outside a thread function.
CScriptThread* CurrentScriptThread()
{
    asIScriptContext* context = asGetActiveContext();
    auto* thread = context != nullptr
                       ? static_cast<CScriptThread*>(context->GetUserData(kScriptThreadUserData))
                       : nullptr;
    if (thread == nullptr && context != nullptr)
        context->SetException("Cannot call global thread messaging in the main thread");
    return thread;
}

CScriptAny* ReceiveInScriptThread(asINT64 timeoutMs)
{
    CScriptThread* thread = CurrentScriptThread();
    return thread != nullptr ? thread->ReceiveInThread(timeoutMs) : nullptr;
}

CScriptAny* ReceiveForeverInScriptThread()
{
    CScriptThread* thread = CurrentScriptThread();
    return thread != nullptr ? thread->ReceiveForeverInThread() : nullptr;
}

void SendFromScriptThread(CScriptAny* message)
{
    if (CScriptThread* thread = CurrentScriptThread())
        thread->SendBack(message);
}

} // namespace

int RegisterScriptThread(asIScriptEngine& engine)
{
    int result = engine.RegisterFuncdef("void ThreadFunction()");
    result = engine.RegisterObjectType("Thread", 0, asOBJ_REF | asOBJ_GC);
    engine.RegisterObjectBehaviour("Thread", asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptThread, AddRef),
                                   asCALL_THISCALL);
    engine.RegisterObjectBehaviour("Thread", asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptThread, Release),
                                   asCALL_THISCALL);
    engine.RegisterObjectBehaviour("Thread", asBEHAVE_SETGCFLAG, "void f()",
                                   asMETHOD(CScriptThread, SetGCFlag), asCALL_THISCALL);
    engine.RegisterObjectBehaviour("Thread", asBEHAVE_GETGCFLAG, "bool f()",
                                   asMETHOD(CScriptThread, GetGCFlag), asCALL_THISCALL);
    engine.RegisterObjectBehaviour("Thread", asBEHAVE_GETREFCOUNT, "int f()",
                                   asMETHOD(CScriptThread, GetRefCount), asCALL_THISCALL);
    engine.RegisterObjectBehaviour("Thread", asBEHAVE_ENUMREFS, "void f(int&in)",
                                   asMETHOD(CScriptThread, EnumReferences), asCALL_THISCALL);
    engine.RegisterObjectBehaviour("Thread", asBEHAVE_RELEASEREFS, "void f(int&in)",
                                   asMETHOD(CScriptThread, ReleaseReferences), asCALL_THISCALL);
    engine.RegisterObjectMethod("Thread", "bool run()", asMETHOD(CScriptThread, Run), asCALL_THISCALL);
    engine.RegisterObjectMethod("Thread", "bool isRunning()", asMETHOD(CScriptThread, IsRunning),
                                asCALL_THISCALL);
    engine.RegisterObjectMethod("Thread", "void send(any &in)", asMETHOD(CScriptThread, Send),
                                asCALL_THISCALL);
    engine.RegisterObjectMethod("Thread", "any@ receiveForever()", asMETHOD(CScriptThread, ReceiveForever),
                                asCALL_THISCALL);
    engine.RegisterObjectMethod("Thread", "any@ receive(int64 timeout=-1)", asMETHOD(CScriptThread, Receive),
                                asCALL_THISCALL);
    engine.RegisterObjectMethod("Thread", "int wait(int64 timeout=-1)", asMETHOD(CScriptThread, Wait),
                                asCALL_THISCALL);

    const std::string previousNamespace = engine.GetDefaultNamespace();
    engine.SetDefaultNamespace("Thread");
    engine.RegisterGlobalFunction("any@ Receive(int64 timeout=-1)", asFUNCTION(ReceiveInScriptThread),
                                  asCALL_CDECL);
    engine.RegisterGlobalFunction("any@ ReceiveForever()", asFUNCTION(ReceiveForeverInScriptThread),
                                  asCALL_CDECL);
    engine.RegisterGlobalFunction("void Send(any& in)", asFUNCTION(SendFromScriptThread), asCALL_CDECL);
    result = engine.RegisterGlobalFunction("Thread@ CreateThread(ThreadFunction @func)",
                                           asFUNCTION(CreateScriptThread), asCALL_CDECL);
    engine.SetDefaultNamespace(previousNamespace.c_str());
    return result;
}

void StopScriptThreads(asIScriptEngine& engine)
{
    std::vector<CScriptThread*> stopping;
    {
        const std::lock_guard<std::mutex> registry(RunningScriptThreadsLock());
        for (CScriptThread* thread : RunningScriptThreads())
        {
            if (thread->GetOwningEngine() != &engine)
                continue;
            thread->AddRef();
            stopping.push_back(thread);
        }
    }
    for (CScriptThread* thread : stopping)
    {
        // A request that comes while the body is between taking its context
        // and executing it may be lost: it is repeated until the body ends.
        do
            thread->Abort();
        while (thread->Wait(20) == 0);
        thread->Release();
    }
}

} // namespace Orvel::AngelScriptEngine
