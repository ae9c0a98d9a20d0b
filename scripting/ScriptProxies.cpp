/*
 * Gives scripts the operators of single-value model objects and manages the memory their proxies
 * live in. Proxies add themselves to a holder's list as they are built; when the holder's count
 * reaches zero, it disconnects and destroys them and frees its blocks. A script operator arrives
 * at a plain function that takes the proxy last, and a null model pointer there or in the proxy
 * raises the script exception. Registrations build on one another, from Object through the
 * read-only kind to the writable one, each repeating the simpler kind's methods under the new
 * type's name.
 */
#include "scripting/ScriptProxies.h"

#include "datamodel/capture/links/Action.h"
#include "math/Function.h"

#include <angelscript.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace AngelScript;

namespace Orvel::AppEngineAngelScript
{

using namespace DataModel::Objects;

// Holder ------------------------------------------------------------------------------------------

CASObjectsHolder::CASObjectsHolder(int blockCapacity)
{
    // Only reserves room in the list; the holder can take more blocks than this. Without the test
    // a negative capacity would become a huge size_t and reserve would throw.
    m_blocks.reserve(blockCapacity > 0 ? static_cast<std::size_t>(blockCapacity) : 0);
}

CASObjectsHolder::~CASObjectsHolder()
{
    // Two passes: every proxy lets go of its model object while all of them still exist, so no
    // Disconnect can meet a neighbour that is already destroyed.
    for (CASProxyBase* proxy : m_proxies)
        proxy->Disconnect();
    for (CASProxyBase*& proxy : m_proxies)
    {
        // An explicit destructor call, because the proxy lies inside a block and was not allocated
        // by itself. The destructor is virtual, so the members of derived proxies are given back
        // too. This has to come before the blocks are freed.
        proxy->~CASProxyBase();
        proxy = nullptr;
    }
    for (void* block : m_blocks)
        std::free(block);
}

void* CASObjectsHolder::AllocateBlock(std::size_t size)
{
    // calloc may give null for 0 bytes, so an empty request still gets one byte. Its recorded size
    // stays 0, which GetBlockSize reports for unknown addresses as well.
    void* block = std::calloc(1, size > 0 ? size : 1);
    AddBlock(block);
    m_blockSizes.emplace(block, size);
    return block;
}

std::size_t CASObjectsHolder::GetBlockSize(const void* block) const
{
    // Finds only the address AllocateBlock returned; a pointer into the middle of a block gives 0.
    const auto found = m_blockSizes.find(block);
    return found != m_blockSizes.end() ? found->second : 0;
}

void CASObjectsHolder::AddBlock(void* block)
{
    if (block != nullptr)
        m_blocks.push_back(block);
}

void CASObjectsHolder::AddRef()
{
    // Relaxed order is enough: the caller already relies on a reference, so the holder cannot
    // vanish meanwhile, and the increment publishes no other data.
    m_refCount.fetch_add(1, std::memory_order_relaxed);
}

void CASObjectsHolder::Release()
{
    // fetch_sub gives the count before the decrement, so 1 means the last reference.
    // Acquire-release order makes the writes of threads that released earlier visible to the
    // destructor. After a final release through a proxy, that proxy's memory is gone as well.
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void CASObjectsHolder::DisconnectAll()
{
    // A proxy's Disconnect may build no proxies, but a collection proxy
    // releases element holders: walk by index.
    for (std::size_t i = 0; i < m_proxies.size(); ++i)
        m_proxies[i]->Disconnect();
}

// Runs before the derived parts are built, so the holder may store the pointer here but not call
// the proxy's virtual methods yet. The holder is not counted: it owns the proxies, and a reference
// back would keep it alive for good.
CASProxyBase::CASProxyBase(CASObjectsHolder& holder, EScriptProxyKind kind) : m_kind(kind), m_holder(&holder)
{
    holder.AddProxy(this);
}

void RaiseDeadObjectAccess()
{
    // SetException only marks the context and the C++ code runs on, so callers have to return a
    // neutral value themselves; the script stops once the native call is back.
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException("Dead object access", true);
}

// Value proxies -----------------------------------------------------------------------------------

double CASConstCaptureParamProxy::Read() const
{
    if (m_value == nullptr)
    {
        RaiseDeadObjectAccess();
        return 0.0;
    }
    return m_value->GetValue();
}

// The one object goes to the base for reading and is kept here for writing. The kind is passed
// along because the base's public constructor would mark the proxy kConstParamProxy.
CASCaptureParamProxy::CASCaptureParamProxy(CASObjectsHolder& holder, ICaptureParam* writable)
    : CASConstCaptureParamProxy(holder, writable, kParamProxy), m_writable(writable)
{
}

// Both pointers have to go: Read tests the base's, Write tests the one here.
void CASCaptureParamProxy::Disconnect()
{
    CASConstCaptureParamProxy::Disconnect();
    m_writable = nullptr;
}

void CASCaptureParamProxy::Write(double value)
{
    if (m_writable == nullptr)
    {
        RaiseDeadObjectAccess();
        return;
    }
    m_writable->SetValue(value);
}

std::string CASConstCaptureStringProxy::Read() const
{
    if (m_value == nullptr)
    {
        RaiseDeadObjectAccess();
        return {};
    }
    // Building a std::string from a null pointer is undefined, hence the test. The result is a
    // copy, so later changes to the model's text do not reach it.
    const char* text = m_value->GetValue();
    return text != nullptr ? text : "";
}

CASCaptureStringProxy::CASCaptureStringProxy(CASObjectsHolder& holder, ICaptureString* writable)
    : CASConstCaptureStringProxy(holder, writable, kStringProxy), m_writable(writable)
{
}

void CASCaptureStringProxy::Disconnect()
{
    CASConstCaptureStringProxy::Disconnect();
    m_writable = nullptr;
}

void CASCaptureStringProxy::Write(const std::string& text)
{
    if (m_writable == nullptr)
    {
        RaiseDeadObjectAccess();
        return;
    }
    // Handed over as a C string: a script string with a zero character inside arrives only up to
    // that character.
    m_writable->SetValue(text.c_str());
}

// Curves and surfaces have no Read or Write of their own. The script functions further down take
// the model object from GetValueObject or GetWritableObject and test it for null themselves.
CASCaptureCurveProxy::CASCaptureCurveProxy(CASObjectsHolder& holder, ICaptureCurve* writable)
    : CASConstCaptureCurveProxy(holder, writable, kCurveProxy), m_writable(writable)
{
}

void CASCaptureCurveProxy::Disconnect()
{
    CASConstCaptureCurveProxy::Disconnect();
    m_writable = nullptr;
}

CASCaptureSurfaceProxy::CASCaptureSurfaceProxy(CASObjectsHolder& holder, ICaptureSurface* writable)
    : CASConstCaptureSurfaceProxy(holder, writable, kSurfaceProxy), m_writable(writable)
{
}

void CASCaptureSurfaceProxy::Disconnect()
{
    CASConstCaptureSurfaceProxy::Disconnect();
    m_writable = nullptr;
}

// Script operations (native, the proxy as the last argument) ----------------------------------------

namespace
{

using CProxyParam = CASCaptureParamProxy;
using CProxyConstParam = CASConstCaptureParamProxy;
using CProxyString = CASCaptureStringProxy;
using CProxyConstString = CASConstCaptureStringProxy;

double ProxyParamConv(CProxyConstParam* p) { return p->Read(); }
double ProxyParamAdd(double x, CProxyConstParam* p) { return p->Read() + x; }
// The proxy is the left operand, the script's argument the right one: with a value of 10, `p - 4`
// gives 6, and `p / 4` in the function after next gives 2.5.
double ProxyParamSub(double x, CProxyConstParam* p) { return p->Read() - x; }
double ProxyParamMul(double x, CProxyConstParam* p) { return p->Read() * x; }
double ProxyParamDiv(double x, CProxyConstParam* p) { return p->Read() / x; }

// Compound writes read once and write once; a dead proxy raises once.
template <double (*Combine)(double, double)>
CProxyParam& ProxyParamUpdate(double x, CProxyParam* p)
{
    // Tested first because Read and Write would each raise on a dead proxy. Combine gets the
    // current value on the left: with 8 stored, `p -= 3` calls ProxyCombineSub(8, 3) and writes 5.
    // The proxy is returned in both cases, as the script expects a reference.
    if (p->GetWritableObject() == nullptr)
        RaiseDeadObjectAccess();
    else
        p->Write(Combine(p->Read(), x));
    return *p;
}
// Ignores the old value, which lets plain assignment share ProxyParamUpdate with the compound
// operators.
double ProxyCombineSet(double, double x) { return x; }
double ProxyCombineAdd(double v, double x) { return v + x; }
double ProxyCombineSub(double v, double x) { return v - x; }
double ProxyCombineMul(double v, double x) { return v * x; }
double ProxyCombineDiv(double v, double x) { return v / x; }

CProxyParam& ProxyParamAssignBool(bool x, CProxyParam* p) { return ProxyParamUpdate<ProxyCombineSet>(x ? 1.0 : 0.0, p); }
CProxyParam& ProxyParamPostInc(CProxyParam* p) { return ProxyParamUpdate<ProxyCombineAdd>(1.0, p); }
CProxyParam& ProxyParamPostDec(CProxyParam* p) { return ProxyParamUpdate<ProxyCombineSub>(1.0, p); }

std::string ProxyStringConv(CProxyConstString* s) { return s->Read(); }
// The proxy's text comes first: "ab" plus "cd" gives "abcd". The result is a plain string and the
// model stays unchanged.
std::string ProxyStringAddProxy(const CProxyConstString& other, CProxyConstString* s) { return s->Read() + other.Read(); }
std::string ProxyStringAdd(const std::string& text, CProxyConstString* s) { return s->Read() + text; }
CProxyString& ProxyStringAssign(const std::string& text, CProxyString* s)
{
    s->Write(text);
    return *s;
}
CProxyString& ProxyStringAssignProxy(const CProxyConstString& other, CProxyString* s)
{
    // Copied before the write: a string may be assigned or appended to itself.
    const std::string text = other.Read();
    s->Write(text);
    return *s;
}
CProxyString& ProxyStringAppendProxy(const CProxyConstString& other, CProxyString* s)
{
    const std::string text = s->Read() + other.Read();
    s->Write(text);
    return *s;
}
CProxyString& ProxyStringAppend(const std::string& text, CProxyString* s)
{
    const std::string joined = s->Read() + text;
    s->Write(joined);
    return *s;
}

double ProxyCurveCall(double x, CASConstCaptureCurveProxy* c)
{
    if (c->GetValueObject() == nullptr)
    {
        RaiseDeadObjectAccess();
        return 0.0;
    }
    // The function is used at once and its reference is not kept, since a later assignment may
    // replace it in the curve.
    return c->GetValueObject()->GetValue().Evaluate(x);
}

CASCaptureCurveProxy& ProxyCurveAssign(const CASConstCaptureCurveProxy& other, CASCaptureCurveProxy* c)
{
    // Either side may be dead; one exception covers both, and the target keeps its function.
    if (other.GetValueObject() == nullptr || c->GetWritableObject() == nullptr)
    {
        RaiseDeadObjectAccess();
        return *c;
    }
    // A copy of its own: the curve may be assigned to itself and drop the
    // function it is handed.
    const std::unique_ptr<Math::IFunction> copy(other.GetValueObject()->GetValue().Clone());
    c->GetWritableObject()->SetValue(*copy);
    return *c;
}

double ProxySurfaceCall(double x, double y, CASConstCaptureSurfaceProxy* s)
{
    if (s->GetValueObject() == nullptr)
    {
        RaiseDeadObjectAccess();
        return 0.0;
    }
    return s->GetValueObject()->GetValue().Evaluate(x, y);
}

CASCaptureSurfaceProxy& ProxySurfaceAssign(const CASConstCaptureSurfaceProxy& other, CASCaptureSurfaceProxy* s)
{
    if (other.GetValueObject() == nullptr || s->GetWritableObject() == nullptr)
    {
        RaiseDeadObjectAccess();
        return *s;
    }
    // Cloned for the same reason as a curve's function. The clone is destroyed on return, so
    // SetValue has it only for the length of the call.
    const std::unique_ptr<Math::IBinaryFunction> copy(other.GetValueObject()->GetValue().Clone());
    s->GetWritableObject()->SetValue(*copy);
    return *s;
}

void ProxyActionCall(CASConstActionProxy* a)
{
    if (a->GetAction() == nullptr)
    {
        RaiseDeadObjectAccess();
        return;
    }
    a->GetAction()->Execute();
}

// One function serves every cast target, because the cast changes the script type and not the
// object. Single inheritance from CASProxyBase keeps the address the same for the derived class.
// The script releases the handle it receives, so the count has to go up first.
CASProxyBase* ProxyImplicitCast(CASProxyBase* proxy)
{
    proxy->AddRef();
    return proxy;
}

// The type name a registration works on: the generated name or the kind's own.
const char* ProxyTypeOrOwn(const char* typeName, const char* own)
{
    return typeName != nullptr ? typeName : own;
}

void RegisterProxyMethod(asIScriptEngine* engine, const char* type, const char* declaration, const asSFuncPtr& function)
{
    // This convention passes the object pointer after the script's arguments, which is why the
    // functions above take the proxy last: `double opSub(double)` matches (double,
    // CProxyConstParam*). The C++ compiler does not compare the two, so declaration and function
    // must be changed together.
    engine->RegisterObjectMethod(type, declaration, function, asCALL_CDECL_OBJLAST);
}

} // namespace

namespace Detail
{

bool IsScriptIdentifier(asIScriptEngine* engine, const std::string& name)
{
    asUINT length = 0;
    // ParseToken reads only the first token, so its length has to cover the whole name: for "a b"
    // it reports an identifier of length 1 against 3 characters, and the name is refused.
    return engine != nullptr && !name.empty() &&
           engine->ParseToken(name.c_str(), name.size(), &length) == asTC_IDENTIFIER && length == name.size();
}

CNamespaceScope::CNamespaceScope(asIScriptEngine* engine, const char* nameSpace) : m_engine(engine)
{
    const char* previous = engine->GetDefaultNamespace();
    // Copied because the pointer belongs to the engine and may not survive the change of namespace
    // below.
    m_previous = previous != nullptr ? previous : "";
    engine->SetDefaultNamespace(nameSpace != nullptr ? nameSpace : "");
}

CNamespaceScope::~CNamespaceScope()
{
    // Scopes nest, since one registration calls another: each inner scope puts back what the outer
    // one had set, and that works only if they end in reverse order, as local objects do.
    m_engine->SetDefaultNamespace(m_previous.c_str());
}

void RegisterProxyCast(asIScriptEngine* engine, const char* typeName, const char* target)
{
    // For "Ov::Param@" this gives "Ov::Param@ opImplCast()". The engine has to know the target
    // type by then, so the kinds' own types are registered before those that cast to them.
    const std::string declaration = std::string(target) + " opImplCast()";
    RegisterProxyMethod(engine, typeName, declaration.c_str(), asFUNCTION(ProxyImplicitCast));
}

} // namespace Detail

// Registrations -----------------------------------------------------------------------------------

bool RegisterObjectScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ProxyTypeOrOwn(typeName, "Object");
    // A reference type, used through counted handles. No factory is registered here, so scripts
    // receive proxies and do not create them.
    engine->RegisterObjectType(type, 0, asOBJ_REF);
    engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asMETHOD(CASProxyBase, AddRef),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()", asMETHOD(CASProxyBase, Release),
                                    asCALL_THISCALL);
    // Null means the type is Object itself, which needs no cast. The registrations below pass a
    // resolved name such as "Param", so they do get the cast to Ov::Object.
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::Object@");
    return true;
}

bool RegisterConstParamScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ProxyTypeOrOwn(typeName, "ConstParam");
    // Comes first because it creates the type that the methods below are added to.
    RegisterObjectScriptType(engine, type, nameSpace);
    RegisterProxyMethod(engine, type, "double opImplConv() const", asFUNCTION(ProxyParamConv));
    RegisterProxyMethod(engine, type, "double opAdd(double) const", asFUNCTION(ProxyParamAdd));
    RegisterProxyMethod(engine, type, "double opSub(double) const", asFUNCTION(ProxyParamSub));
    RegisterProxyMethod(engine, type, "double opMul(double) const", asFUNCTION(ProxyParamMul));
    RegisterProxyMethod(engine, type, "double opDiv(double) const", asFUNCTION(ProxyParamDiv));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::ConstParam@");
    return true;
}

bool RegisterParamScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ProxyTypeOrOwn(typeName, "Param");
    // Passes `type`, never null, so the nested call also adds its own cast. A generated name
    // "Gain" ends up with casts to Ov::Object, Ov::ConstParam and Ov::Param; a null name registers
    // Param with the first two only.
    RegisterConstParamScriptType(engine, type, nameSpace);
    // The result is declared as Ov::Param for generated types too; the reference returned is still
    // the same proxy, so a chained operator acts on the same value.
    RegisterProxyMethod(engine, type, "Ov::Param &opAssign(double)", asFUNCTION(ProxyParamUpdate<ProxyCombineSet>));
    RegisterProxyMethod(engine, type, "Ov::Param &opAssign(bool)", asFUNCTION(ProxyParamAssignBool));
    RegisterProxyMethod(engine, type, "Ov::Param &opPostInc()", asFUNCTION(ProxyParamPostInc));
    RegisterProxyMethod(engine, type, "Ov::Param &opPostDec()", asFUNCTION(ProxyParamPostDec));
    RegisterProxyMethod(engine, type, "Ov::Param &opAddAssign(double)", asFUNCTION(ProxyParamUpdate<ProxyCombineAdd>));
    RegisterProxyMethod(engine, type, "Ov::Param &opSubAssign(double)", asFUNCTION(ProxyParamUpdate<ProxyCombineSub>));
    RegisterProxyMethod(engine, type, "Ov::Param &opMulAssign(double)", asFUNCTION(ProxyParamUpdate<ProxyCombineMul>));
    RegisterProxyMethod(engine, type, "Ov::Param &opDivAssign(double)", asFUNCTION(ProxyParamUpdate<ProxyCombineDiv>));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::Param@");
    return true;
}

bool RegisterConstStringScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ProxyTypeOrOwn(typeName, "ConstString");
    RegisterObjectScriptType(engine, type, nameSpace);
    RegisterProxyMethod(engine, type, "string opImplConv() const", asFUNCTION(ProxyStringConv));
    // Two overloads, so that either a proxy or a plain string can stand on the right.
    RegisterProxyMethod(engine, type, "string opAdd(const ConstString &in) const", asFUNCTION(ProxyStringAddProxy));
    RegisterProxyMethod(engine, type, "string opAdd(const string &in) const", asFUNCTION(ProxyStringAdd));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::ConstString@");
    return true;
}

bool RegisterStringScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ProxyTypeOrOwn(typeName, "String");
    // Brings the conversion and both opAdd forms; only the operators that write are added here.
    RegisterConstStringScriptType(engine, type, nameSpace);
    RegisterProxyMethod(engine, type, "String &opAssign(const string&)", asFUNCTION(ProxyStringAssign));
    RegisterProxyMethod(engine, type, "String &opAssign(const ConstString&)", asFUNCTION(ProxyStringAssignProxy));
    RegisterProxyMethod(engine, type, "String &opAddAssign(const ConstString&)", asFUNCTION(ProxyStringAppendProxy));
    RegisterProxyMethod(engine, type, "String &opAddAssign(const string&)", asFUNCTION(ProxyStringAppend));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::String@");
    return true;
}

bool RegisterConstCurveScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ProxyTypeOrOwn(typeName, "ConstCurve");
    RegisterObjectScriptType(engine, type, nameSpace);
    // Makes a curve callable like a function: `c(0.5)` evaluates the model's current function at
    // 0.5.
    RegisterProxyMethod(engine, type, "double opCall(double)const", asFUNCTION(ProxyCurveCall));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::ConstCurve@");
    return true;
}

bool RegisterCurveScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ProxyTypeOrOwn(typeName, "Curve");
    RegisterConstCurveScriptType(engine, type, nameSpace);
    // The source is a ConstCurve, so a writable curve can stand on the right as well, through the
    // cast that the nested registration added.
    RegisterProxyMethod(engine, type, "Ov::Curve &opAssign(const ConstCurve & )", asFUNCTION(ProxyCurveAssign));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::Curve@");
    return true;
}

bool RegisterConstSurfaceScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ProxyTypeOrOwn(typeName, "ConstSurface");
    RegisterObjectScriptType(engine, type, nameSpace);
    // The script's two arguments arrive as x and y in that order, with the proxy after them.
    RegisterProxyMethod(engine, type, "double opCall(double,double)const", asFUNCTION(ProxySurfaceCall));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::ConstSurface@");
    return true;
}

bool RegisterSurfaceScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ProxyTypeOrOwn(typeName, "Surface");
    // Adds opCall and the casts to Ov::Object and Ov::ConstSurface before the writing operator.
    RegisterConstSurfaceScriptType(engine, type, nameSpace);
    RegisterProxyMethod(engine, type, "Ov::Surface &opAssign(const ConstSurface & )", asFUNCTION(ProxySurfaceAssign));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::Surface@");
    return true;
}

bool RegisterActionScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ProxyTypeOrOwn(typeName, "Action");
    // Builds straight on Object, as actions have a single kind with no read-only and writable
    // pair.
    RegisterObjectScriptType(engine, type, nameSpace);
    RegisterProxyMethod(engine, type, "void opCall()", asFUNCTION(ProxyActionCall));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::Action@");
    return true;
}

} // namespace Orvel::AppEngineAngelScript
