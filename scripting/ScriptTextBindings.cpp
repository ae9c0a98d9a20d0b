#include "scripting/ScriptTextBindings.h"

#include "core/timers/PreciseCPUWatch.h"

#include <utf8.h>

#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <thread>

using namespace AngelScript;

namespace Orvel::AngelScriptEngine
{

namespace
{

// A code-point iterator over its own copy of a string. The position is kept as
// a byte offset, so that copying the iterator copies the position with the text.
class CUtf8ScriptIterator
{
public:
    CUtf8ScriptIterator() = default;
    explicit CUtf8ScriptIterator(const std::string& text) : m_text(text) {}
    // A copy of an iterator before the start is at the start (a previous step
    // past the end leaves the offset at the end with the flag set).
    CUtf8ScriptIterator(const CUtf8ScriptIterator& other)
        : m_text(other.m_text), m_position(other.m_beforeStart ? 0 : other.m_position),
          m_beforeStart(other.m_beforeStart)
    {
    }
    CUtf8ScriptIterator& operator=(const CUtf8ScriptIterator& other)
    {
        if (this != &other)
        {
            m_text = other.m_text;
            m_position = other.m_beforeStart ? 0 : other.m_position;
            m_beforeStart = other.m_beforeStart;
        }
        return *this;
    }

    std::string First()
    {
        m_position = 0;
        m_beforeStart = false;
        return Next(0);
    }

    std::string Last()
    {
        m_position = m_text.size();
        return Previous(1);
    }

    std::string Next(asUINT increment)
    {
        asUINT steps = increment;
        if (steps > 0)
        {
            if (m_beforeStart)
                --steps;
            m_beforeStart = false;
            auto it = m_text.cbegin() + static_cast<std::ptrdiff_t>(m_position);
            for (asUINT i = 0; i < steps; ++i)
            {
                if (it == m_text.cend() || !StepForward(it))
                {
                    m_position = static_cast<std::size_t>(it - m_text.cbegin());
                    return {};
                }
            }
            m_position = static_cast<std::size_t>(it - m_text.cbegin());
        }
        if (m_beforeStart)
            return {};
        return CodePointAtPosition();
    }

    std::string Previous(asUINT increment)
    {
        auto it = m_text.cbegin() + static_cast<std::ptrdiff_t>(m_position);
        for (asUINT i = 0; i < increment; ++i)
        {
            if (it == m_text.cbegin())
            {
                m_position = 0;
                m_beforeStart = true;
                return {};
            }
            try
            {
                utf8::prior(it, m_text.cbegin());
            }
            catch (const utf8::exception&)
            {
                m_position = static_cast<std::size_t>(it - m_text.cbegin());
                return {};
            }
        }
        m_position = static_cast<std::size_t>(it - m_text.cbegin());
        if (m_position == m_text.size())
        {
            m_beforeStart = true;
            return {};
        }
        std::string codePoint = CodePointAtPosition();
        if (!codePoint.empty())
            m_beforeStart = false;
        return codePoint;
    }

    int Index() const
    {
        if (m_beforeStart || m_position >= m_text.size())
            return -1;
        return static_cast<int>(m_position);
    }

private:
    bool StepForward(std::string::const_iterator& it) const
    {
        try
        {
            utf8::next(it, m_text.cend());
            return true;
        }
        catch (const utf8::exception&)
        {
            return false;
        }
    }

    std::string CodePointAtPosition() const
    {
        auto start = m_text.cbegin() + static_cast<std::ptrdiff_t>(m_position);
        auto end = start;
        if (start == m_text.cend() || !StepForward(end))
            return {};
        return std::string(start, end);
    }

    std::string m_text;
    std::size_t m_position = 0;
    bool m_beforeStart = true;
};

void ConstructUtf8Iterator(void* memory)
{
    new (memory) CUtf8ScriptIterator();
}

void ConstructUtf8IteratorFromText(const std::string& text, void* memory)
{
    new (memory) CUtf8ScriptIterator(text);
}

void CopyConstructUtf8Iterator(const CUtf8ScriptIterator& other, void* memory)
{
    new (memory) CUtf8ScriptIterator(other);
}

void DestructUtf8Iterator(CUtf8ScriptIterator* iterator)
{
    iterator->~CUtf8ScriptIterator();
}

bool IsValidUtf8Text(const std::string& text)
{
    return utf8::is_valid(text.begin(), text.end());
}

std::string ReplaceInvalidUtf8(const std::string& text)
{
    std::string repaired;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired));
    return repaired;
}

// Invalid text throws; the engine turns that into a script exception.
asUINT Utf8TextLength(const std::string& text)
{
    return static_cast<asUINT>(utf8::distance(text.begin(), text.end()));
}

class CScriptStopWatch
{
public:
    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }
    void Start() { m_watch.Start(); }
    void Stop() { m_watch.Stop(); }
    double GetElapsed() const { return m_watch.GetElapsedMs(); }

private:
    int m_refCount = 1;
    System::CPreciseCPUWatch m_watch;
};

CScriptStopWatch* CreateScriptStopWatch()
{
    return new CScriptStopWatch();
}

// A recursive mutex that knows its holder, so that an unlock by a thread that
// does not hold it (undefined for the mutex itself) becomes a script exception.
class CScriptMutex
{
public:
    void AddRef() { asAtomicInc(m_refCount); }
    void Release()
    {
        if (asAtomicDec(m_refCount) == 0)
            delete this;
    }

    void Lock()
    {
        m_mutex.lock();
        m_owner.store(std::this_thread::get_id());
        ++m_depth;
    }

    void Unlock()
    {
        // Only the holder reads its own id here, so a relaxed comparison is enough.
        if (m_owner.load() != std::this_thread::get_id() || m_depth == 0)
        {
            if (asIScriptContext* context = asGetActiveContext())
                context->SetException("Mutex unlocked by a thread that does not hold it");
            return;
        }
        if (--m_depth == 0)
            m_owner.store(std::thread::id());
        m_mutex.unlock();
    }

private:
    std::recursive_timed_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0; // guarded by m_mutex
    int m_refCount = 1;
};

CScriptMutex* CreateScriptMutex()
{
    return new CScriptMutex();
}

} // namespace

int RegisterUtf8ScriptAPI(asIScriptEngine& engine)
{
    const std::string previousNamespace = engine.GetDefaultNamespace();
    engine.SetDefaultNamespace("utf8");
    int result = engine.RegisterObjectType("iterator", sizeof(CUtf8ScriptIterator),
                                           asOBJ_VALUE | asGetTypeTraits<CUtf8ScriptIterator>());
    engine.RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f()",
                                   asFUNCTION(ConstructUtf8Iterator), asCALL_CDECL_OBJLAST);
    engine.RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f(const string &in)",
                                   asFUNCTION(ConstructUtf8IteratorFromText), asCALL_CDECL_OBJLAST);
    engine.RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f(const iterator& in)",
                                   asFUNCTION(CopyConstructUtf8Iterator), asCALL_CDECL_OBJLAST);
    engine.RegisterObjectBehaviour("iterator", asBEHAVE_DESTRUCT, "void f()",
                                   asFUNCTION(DestructUtf8Iterator), asCALL_CDECL_OBJLAST);
    engine.RegisterObjectMethod("iterator", "string first()", asMETHOD(CUtf8ScriptIterator, First),
                                asCALL_THISCALL);
    engine.RegisterObjectMethod("iterator", "string last()", asMETHOD(CUtf8ScriptIterator, Last),
                                asCALL_THISCALL);
    engine.RegisterObjectMethod("iterator", "string next(uint inc=1)", asMETHOD(CUtf8ScriptIterator, Next),
                                asCALL_THISCALL);
    engine.RegisterObjectMethod("iterator", "string previous(uint inc=1)",
                                asMETHOD(CUtf8ScriptIterator, Previous), asCALL_THISCALL);
    engine.RegisterObjectMethod("iterator", "int index()const", asMETHOD(CUtf8ScriptIterator, Index),
                                asCALL_THISCALL);
    engine.RegisterGlobalFunction("bool isValid(const string& in)", asFUNCTION(IsValidUtf8Text),
                                  asCALL_CDECL);
    engine.RegisterGlobalFunction("string replaceInvalid(const string& in)", asFUNCTION(ReplaceInvalidUtf8),
                                  asCALL_CDECL);
    result = engine.RegisterGlobalFunction("uint length(const string& in)", asFUNCTION(Utf8TextLength),
                                           asCALL_CDECL);
    engine.SetDefaultNamespace(previousNamespace.c_str());
    return result;
}

int RegisterStopWatchScriptAPI(asIScriptEngine& engine)
{
    engine.RegisterObjectType("StopWatch", 0, asOBJ_REF);
    engine.RegisterObjectBehaviour("StopWatch", asBEHAVE_FACTORY, "StopWatch@ f()",
                                   asFUNCTION(CreateScriptStopWatch), asCALL_CDECL);
    engine.RegisterObjectBehaviour("StopWatch", asBEHAVE_ADDREF, "void f()",
                                   asMETHOD(CScriptStopWatch, AddRef), asCALL_THISCALL);
    engine.RegisterObjectBehaviour("StopWatch", asBEHAVE_RELEASE, "void f()",
                                   asMETHOD(CScriptStopWatch, Release), asCALL_THISCALL);
    engine.RegisterObjectMethod("StopWatch", "void Start()", asMETHOD(CScriptStopWatch, Start),
                                asCALL_THISCALL);
    engine.RegisterObjectMethod("StopWatch", "void Stop()", asMETHOD(CScriptStopWatch, Stop),
                                asCALL_THISCALL);
    return engine.RegisterObjectMethod("StopWatch", "double get_elapsed() const",
                                       asMETHOD(CScriptStopWatch, GetElapsed), asCALL_THISCALL);
}

int RegisterMutexScriptAPI(asIScriptEngine& engine)
{
    engine.RegisterObjectType("Mutex", 0, asOBJ_REF);
    engine.RegisterObjectBehaviour("Mutex", asBEHAVE_FACTORY, "Mutex@ f()", asFUNCTION(CreateScriptMutex),
                                   asCALL_CDECL);
    engine.RegisterObjectBehaviour("Mutex", asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptMutex, AddRef),
                                   asCALL_THISCALL);
    engine.RegisterObjectBehaviour("Mutex", asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptMutex, Release),
                                   asCALL_THISCALL);
    engine.RegisterObjectMethod("Mutex", "void lock()", asMETHOD(CScriptMutex, Lock), asCALL_THISCALL);
    return engine.RegisterObjectMethod("Mutex", "void unlock()", asMETHOD(CScriptMutex, Unlock),
                                       asCALL_THISCALL);
}

} // namespace Orvel::AngelScriptEngine
