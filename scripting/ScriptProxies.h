#pragma once

// Script objects of model objects: small proxies that hold interface pointers
// to one model object and forward a script's operators to it on the calling
// thread. The proxies of one tree of model objects live in the memory blocks
// of one counted holder: every script handle to any of them counts on the
// holder. Proxies never own their model objects; once disconnected they stay
// valid memory while scripts hold handles, and every operation raises the
// script exception "Dead object access".
//
// Threads: proxies take no locks. A script thread may call a proxy of an object
// that the GUI thread owns; the model object's own thread rules apply (see the
// README of this folder). Only the holder's count is atomic.

#include "datamodel/capture/base/CaptureInterfaces.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace AngelScript
{
class asIScriptEngine;
}
namespace Orvel::Runtime
{
class IDynamicObject;
}
namespace Orvel::DataModel::Objects
{
class IConstAction;
}

namespace Orvel::AppEngineAngelScript
{

enum EScriptProxyKind : int
{
    kObjectProxy = 0,
    kParamProxy = 1,
    kConstParamProxy = 2,
    kStringProxy = 3,
    kConstStringProxy = 4,
    kCurveProxy = 5,
    kConstCurveProxy = 6,
    kSurfaceProxy = 7,
    kConstSurfaceProxy = 8,
    kPropertyProxy = 9,
    kConstPropertyProxy = 10,
    kGroupProxy = 11,
    kConstGroupProxy = 12,
    kActionProxy = 13,
    kCollectionProxy = 14,
    kEventProxy = 15,
};

class CASProxyBase;

class CASObjectsHolder
{
public:
    // Count 1 (the creator's reference), not valid, no root.
    explicit CASObjectsHolder(int blockCapacity);
    CASObjectsHolder(const CASObjectsHolder&) = delete;
    CASObjectsHolder& operator=(const CASObjectsHolder&) = delete;

    // Takes a block allocated with AllocateBlock.
    void AddBlock(void* block);
    // A zeroed block of `size` bytes owned by this holder.
    void* AllocateBlock(std::size_t size);
    // The size of a block made by AllocateBlock; 0 for any other address.
    std::size_t GetBlockSize(const void* block) const;
    void SetRoot(void* block) { m_root = block; }
    void* GetRoot() const { return m_root; }
    void SetValid() { m_valid = true; }
    bool IsValid() const { return m_valid; }

    void AddRef();
    void Release();
    int GetRefCount() const { return m_refCount.load(); }

    // Makes every proxy dead; the holder stays while handles remain.
    void DisconnectAll();

    // Called by proxies as they are built.
    void AddProxy(CASProxyBase* proxy) { m_proxies.push_back(proxy); }

private:
    ~CASObjectsHolder();

    std::vector<CASProxyBase*> m_proxies;
    std::atomic<int> m_refCount{1};
    std::vector<void*> m_blocks;
    std::unordered_map<const void*, std::size_t> m_blockSizes;
    void* m_root = nullptr;
    bool m_valid = false;
};

class CASProxyBase
{
public:
    explicit CASProxyBase(CASObjectsHolder& holder, EScriptProxyKind kind = kObjectProxy);
    CASProxyBase(const CASProxyBase&) = delete;
    CASProxyBase& operator=(const CASProxyBase&) = delete;

    // Forgets the model object.
    virtual void Disconnect() {}
    // Ends the proxy's life; its memory belongs to the holder's block.
    virtual ~CASProxyBase() = default;

    EScriptProxyKind GetKind() const { return m_kind; }
    CASObjectsHolder& GetHolder() const { return *m_holder; }
    void AddRef() const { m_holder->AddRef(); }
    void Release() const { m_holder->Release(); }

private:
    const EScriptProxyKind m_kind;
    CASObjectsHolder* const m_holder;
};

// Raises "Dead object access" on the calling thread's active script context
// (nothing without one); catchable.
void RaiseDeadObjectAccess();

template <typename T, typename Info>
class TASConstCaptureProxy : public CASProxyBase
{
public:
    using ConstObject = DataModel::TIConstCaptureObject<T, Info>;
    TASConstCaptureProxy(CASObjectsHolder& holder, ConstObject* value, EScriptProxyKind kind)
        : CASProxyBase(holder, kind), m_value(value)
    {
    }
    void Disconnect() override { m_value = nullptr; }
    ConstObject* GetValueObject() const { return m_value; }

protected:
    ConstObject* m_value;
};

class CASConstCaptureParamProxy
    : public TASConstCaptureProxy<double, DataModel::Objects::IConstParamInfo>
{
public:
    CASConstCaptureParamProxy(CASObjectsHolder& holder, DataModel::Objects::IConstCaptureParam* value)
        : TASConstCaptureProxy(holder, value, kConstParamProxy)
    {
    }
    // The value now (0 when dead).
    double Read() const;

protected:
    using TASConstCaptureProxy::TASConstCaptureProxy;
};

class CASCaptureParamProxy : public CASConstCaptureParamProxy
{
public:
    CASCaptureParamProxy(CASObjectsHolder& holder, DataModel::Objects::ICaptureParam* writable);
    void Disconnect() override;
    // Sets the value (skipped when dead).
    void Write(double value);
    DataModel::Objects::ICaptureParam* GetWritableObject() const { return m_writable; }

private:
    DataModel::Objects::ICaptureParam* m_writable;
};

class CASConstCaptureStringProxy
    : public TASConstCaptureProxy<const char*, DataModel::Objects::IConstStringInfo>
{
public:
    CASConstCaptureStringProxy(CASObjectsHolder& holder, DataModel::Objects::IConstCaptureString* value)
        : TASConstCaptureProxy(holder, value, kConstStringProxy)
    {
    }
    // The text now ("" for a null text and when dead).
    std::string Read() const;

protected:
    using TASConstCaptureProxy::TASConstCaptureProxy;
};

class CASCaptureStringProxy : public CASConstCaptureStringProxy
{
public:
    CASCaptureStringProxy(CASObjectsHolder& holder, DataModel::Objects::ICaptureString* writable);
    void Disconnect() override;
    void Write(const std::string& text);

private:
    DataModel::Objects::ICaptureString* m_writable;
};

class CASConstCaptureCurveProxy
    : public TASConstCaptureProxy<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>
{
public:
    CASConstCaptureCurveProxy(CASObjectsHolder& holder, DataModel::Objects::IConstCaptureCurve* value)
        : TASConstCaptureProxy(holder, value, kConstCurveProxy)
    {
    }

protected:
    using TASConstCaptureProxy::TASConstCaptureProxy;
};

class CASCaptureCurveProxy : public CASConstCaptureCurveProxy
{
public:
    CASCaptureCurveProxy(CASObjectsHolder& holder, DataModel::Objects::ICaptureCurve* writable);
    void Disconnect() override;
    DataModel::Objects::ICaptureCurve* GetWritableObject() const { return m_writable; }

private:
    DataModel::Objects::ICaptureCurve* m_writable;
};

class CASConstCaptureSurfaceProxy
    : public TASConstCaptureProxy<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>
{
public:
    CASConstCaptureSurfaceProxy(CASObjectsHolder& holder, DataModel::Objects::IConstCaptureSurface* value)
        : TASConstCaptureProxy(holder, value, kConstSurfaceProxy)
    {
    }

protected:
    using TASConstCaptureProxy::TASConstCaptureProxy;
};

class CASCaptureSurfaceProxy : public CASConstCaptureSurfaceProxy
{
public:
    CASCaptureSurfaceProxy(CASObjectsHolder& holder, DataModel::Objects::ICaptureSurface* writable);
    void Disconnect() override;
    DataModel::Objects::ICaptureSurface* GetWritableObject() const { return m_writable; }

private:
    DataModel::Objects::ICaptureSurface* m_writable;
};

class CASConstActionProxy : public CASProxyBase
{
public:
    CASConstActionProxy(CASObjectsHolder& holder, DataModel::Objects::IConstAction* action)
        : CASProxyBase(holder, kActionProxy), m_action(action)
    {
    }
    void Disconnect() override { m_action = nullptr; }
    DataModel::Objects::IConstAction* GetAction() const { return m_action; }

private:
    DataModel::Objects::IConstAction* m_action;
};

// The kind of a model object: the first interface it answers, in the order of
// the enumeration's values 1 to 15; kObjectProxy for none and for null.
EScriptProxyKind GetScriptProxyKind(Runtime::IDynamicObject* object);
// "Param", "ConstParam", ...; "Object" for 0 and unknown values.
const char* GetScriptProxyTypeName(EScriptProxyKind kind);
// The size of the kind's proxy: where the child handles of a block begin.
std::size_t GetScriptProxySize(EScriptProxyKind kind);

// Registration of the proxy types. A null `typeName` registers the kind's own
// type; a name registers a type generated for one model object, with the
// implicit cast to the kind's own type. False only without an engine.
bool RegisterObjectScriptType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterConstParamScriptType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                  const char* nameSpace);
bool RegisterParamScriptType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterConstStringScriptType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                   const char* nameSpace);
bool RegisterStringScriptType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterConstCurveScriptType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                  const char* nameSpace);
bool RegisterCurveScriptType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterConstSurfaceScriptType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                    const char* nameSpace);
bool RegisterSurfaceScriptType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterActionScriptType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);

// The registration of a kind (Collection excluded: it needs its element type).
using ScriptTypeRegistration = bool (*)(AngelScript::asIScriptEngine*, const char*, const char*);
ScriptTypeRegistration GetScriptTypeRegistration(EScriptProxyKind kind);

namespace Detail
{
// True when the script language takes `name` as one identifier: reserved
// words ("in", "out", "class") and other tokens cannot name variables, members
// or classes, and a refused registration leaves the engine unable to build.
bool IsScriptIdentifier(AngelScript::asIScriptEngine* engine, const std::string& name);
// Registers the implicit cast of a generated type `typeName` to `target`
// ("Ov::Param@"), returning the same proxy with one more reference.
void RegisterProxyCast(AngelScript::asIScriptEngine* engine, const char* typeName, const char* target);
// Sets the default namespace for a registration and puts the previous back.
class CNamespaceScope
{
public:
    CNamespaceScope(AngelScript::asIScriptEngine* engine, const char* nameSpace);
    CNamespaceScope(const CNamespaceScope&) = delete;
    CNamespaceScope& operator=(const CNamespaceScope&) = delete;
    ~CNamespaceScope();

private:
    AngelScript::asIScriptEngine* m_engine;
    std::string m_previous;
};
} // namespace Detail

} // namespace Orvel::AppEngineAngelScript
