#include "scripting/ScriptModelProxies.h"

#include "core/DynamicObject.h"
#include "core/DynamicObjectsDictionary.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CollectionInterfaces.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/persistence/ObjectsGroup.h"
#include "plugin/values/ASDictionaryDataStream.h"
#include "plugin/values/FunctionPropertyValue.h"
#include "scripting/AppScriptEngine.h"
#include "serialization/DataStreamAttribute.h"
#include "serialization/MemDataObject.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scripthandle.h>

#include <memory>

using namespace AngelScript;

namespace Orvel::AppEngineAngelScript
{

using namespace DataModel::Objects;
using Runtime::GetInterfaceAs;

// Kinds -------------------------------------------------------------------------------------------

EScriptProxyKind GetScriptProxyKind(Runtime::IDynamicObject* object)
{
    if (object == nullptr)
        return kObjectProxy;
    const char* const ids[] = {
        Runtime::TypeIdOf<ICaptureParam>(),          Runtime::TypeIdOf<IConstCaptureParam>(),
        Runtime::TypeIdOf<ICaptureString>(),         Runtime::TypeIdOf<IConstCaptureString>(),
        Runtime::TypeIdOf<ICaptureCurve>(),          Runtime::TypeIdOf<IConstCaptureCurve>(),
        Runtime::TypeIdOf<ICaptureSurface>(),        Runtime::TypeIdOf<IConstCaptureSurface>(),
        Runtime::TypeIdOf<ICaptureCustomProperty>(), Runtime::TypeIdOf<IConstCaptureCustomProperty>(),
        Runtime::TypeIdOf<DataModel::IObjectsGroup>(), Runtime::TypeIdOf<DataModel::IConstObjectsGroup>(),
        Runtime::TypeIdOf<IConstAction>(),           Runtime::TypeIdOf<AppEngine::IConstCollection>(),
        Runtime::TypeIdOf<Core::IEventProvider>(),
    };
    for (int i = 0; i < 15; ++i)
    {
        if (object->GetInterface(ids[i]) != nullptr)
            return static_cast<EScriptProxyKind>(i + 1);
    }
    return kObjectProxy;
}

const char* GetScriptProxyTypeName(EScriptProxyKind kind)
{
    static const char* const names[] = {"Object",       "Param",         "ConstParam", "String",
                                        "ConstString",  "Curve",         "ConstCurve", "Surface",
                                        "ConstSurface", "Property",      "ConstProperty", "Group",
                                        "ConstGroup",   "Action",        "Collection", "Event"};
    return kind >= 0 && kind <= 15 ? names[kind] : names[0];
}

std::size_t GetScriptProxySize(EScriptProxyKind kind)
{
    switch (kind)
    {
    case kParamProxy: return sizeof(CASCaptureParamProxy);
    case kConstParamProxy: return sizeof(CASConstCaptureParamProxy);
    case kStringProxy: return sizeof(CASCaptureStringProxy);
    case kConstStringProxy: return sizeof(CASConstCaptureStringProxy);
    case kCurveProxy: return sizeof(CASCaptureCurveProxy);
    case kConstCurveProxy: return sizeof(CASConstCaptureCurveProxy);
    case kSurfaceProxy: return sizeof(CASCaptureSurfaceProxy);
    case kConstSurfaceProxy: return sizeof(CASConstCaptureSurfaceProxy);
    case kPropertyProxy: return sizeof(CASCaptureCustomPropertyProxy);
    case kConstPropertyProxy: return sizeof(CASConstCaptureCustomPropertyProxy);
    case kGroupProxy: return sizeof(CASObjectsGroupProxy);
    case kConstGroupProxy: return sizeof(CASConstObjectsGroupProxy);
    case kActionProxy: return sizeof(CASConstActionProxy);
    case kCollectionProxy: return sizeof(CASCollectionProxy);
    case kEventProxy: return sizeof(CASEventProviderProxy);
    default: return sizeof(CASProxyBase);
    }
}

ScriptTypeRegistration GetScriptTypeRegistration(EScriptProxyKind kind)
{
    switch (kind)
    {
    case kParamProxy: return RegisterParamScriptType;
    case kConstParamProxy: return RegisterConstParamScriptType;
    case kStringProxy: return RegisterStringScriptType;
    case kConstStringProxy: return RegisterConstStringScriptType;
    case kCurveProxy: return RegisterCurveScriptType;
    case kConstCurveProxy: return RegisterConstCurveScriptType;
    case kSurfaceProxy: return RegisterSurfaceScriptType;
    case kConstSurfaceProxy: return RegisterConstSurfaceScriptType;
    case kPropertyProxy: return RegisterPropertyScriptType;
    case kConstPropertyProxy: return RegisterConstPropertyScriptType;
    case kGroupProxy: return RegisterGroupScriptType;
    case kConstGroupProxy: return RegisterConstGroupScriptType;
    case kActionProxy: return RegisterActionScriptType;
    case kEventProxy: return RegisterEventScriptType;
    default: return RegisterObjectScriptType;
    }
}

// Values through script dictionaries --------------------------------------------------------------

namespace
{

bool ModelProxySaveTo(Runtime::IDynamicObject* object, CScriptDictionary& dictionary)
{
    auto* serializer = GetInterfaceAs<Serialization::IValueSerialize>(object);
    asIScriptContext* context = asGetActiveContext();
    if (serializer == nullptr || context == nullptr || context->GetEngine() == nullptr)
        return false;
    AngelScriptEngine::CASDictionaryWriteDataStream stream(*context->GetEngine(), dictionary);
    Serialization::CWriteDataStreamAttribute attribute(stream, "");
    return serializer->Serialize(attribute);
}

bool ModelProxyLoadFrom(Runtime::IDynamicObject* object, const CScriptDictionary& dictionary)
{
    auto* deserializer = GetInterfaceAs<Serialization::IValueDeSerialize>(object);
    asIScriptContext* context = asGetActiveContext();
    if (deserializer == nullptr || context == nullptr || context->GetEngine() == nullptr)
        return false;
    // The read stream never writes: it only needs the dictionary's entries.
    AngelScriptEngine::CASDictionaryReadDataStream stream(*context->GetEngine(),
                                                          const_cast<CScriptDictionary&>(dictionary));
    const Serialization::CReadDataStreamAttribute attribute(stream, "");
    return deserializer->DeSerialize(attribute);
}

// "bool SaveTo(dictionary&)const" of a property or group proxy; a dead object raises the script error.
template <typename TConstProxy>
bool LiveProxySaveTo(CScriptDictionary& dictionary, TConstProxy* proxy)
{
    if (proxy->GetObject() == nullptr)
    {
        RaiseDeadObjectAccess();
        return false;
    }
    return ModelProxySaveTo(proxy->GetObject(), dictionary);
}

// "bool LoadFrom(const dictionary&)" of a property or group proxy; likewise.
template <typename TProxy>
bool LiveProxyLoadFrom(const CScriptDictionary& dictionary, TProxy* proxy)
{
    if (proxy->GetWritableObject() == nullptr)
    {
        RaiseDeadObjectAccess();
        return false;
    }
    return ModelProxyLoadFrom(proxy->GetWritableObject(), dictionary);
}

CASCaptureCustomPropertyProxy& PropertyAssign(const CASConstCaptureCustomPropertyProxy& other,
                                              CASCaptureCustomPropertyProxy* p)
{
    auto* from = GetInterfaceAs<IConstCaptureCustomProperty>(other.GetObject());
    auto* to = GetInterfaceAs<ICaptureCustomProperty>(p->GetWritableObject());
    if (from == nullptr || to == nullptr)
    {
        RaiseDeadObjectAccess();
        return *p;
    }
    // A copy first: the value handed out lives only until the next change.
    const std::unique_ptr<IDynamicPropertyValue> copy(from->GetValue().Clone());
    to->SetValue(*copy);
    return *p;
}

CASCaptureCustomPropertyProxy& PropertyAssignCurve(const CASConstCaptureCurveProxy& curve,
                                                   CASCaptureCustomPropertyProxy* p)
{
    auto* to = GetInterfaceAs<ICaptureCustomProperty>(p->GetWritableObject());
    if (to == nullptr || curve.GetValueObject() == nullptr)
    {
        RaiseDeadObjectAccess();
        return *p;
    }
    const CFunctionPropertyValue wrapper(&curve.GetValueObject()->GetValue());
    to->SetValue(wrapper);
    return *p;
}

// Groups ------------------------------------------------------------------------------------------

// "ref@ opIndex(const string &in)const", generic: the handle is a value type.
void GroupIndexGeneric(asIScriptGeneric* generic)
{
    auto* g = static_cast<CASConstObjectsGroupProxy*>(generic->GetObject());
    const auto& alias = *static_cast<const std::string*>(generic->GetArgObject(0));
    CScriptHandle result;
    if (g->GetObject() == nullptr)
    {
        RaiseDeadObjectAccess();
    }
    else if (auto* group = GetInterfaceAs<DataModel::IConstObjectsGroup>(g->GetObject());
             group != nullptr && !alias.empty() && g->GetAppEngine() != nullptr)
    {
        if (Runtime::IDynamicObject* member = group->GetObjects().GetObject(alias.c_str()))
            result = g->GetAppEngine()->GetObjectByModelObject(member);
    }
    generic->SetReturnObject(&result);
}

CScriptArray* GroupGetKeys(CASConstObjectsGroupProxy* g)
{
    if (g->GetObject() == nullptr)
    {
        RaiseDeadObjectAccess();
        return nullptr;
    }
    auto* group = GetInterfaceAs<DataModel::IConstObjectsGroup>(g->GetObject());
    if (group == nullptr || g->GetStringArrayType() == nullptr)
        return nullptr;
    CScriptArray* keys = CScriptArray::Create(g->GetStringArrayType());
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(group->GetObjects().CreateNamesIterator());
    if (names)
    {
        for (names->First(); !names->IsEnd(); names->Next())
        {
            std::string name = names->GetCurrent();
            keys->InsertLast(&name);
        }
    }
    return keys;
}

CASObjectsGroupProxy& GroupAssign(const CASConstObjectsGroupProxy& other, CASObjectsGroupProxy* g)
{
    auto* from = GetInterfaceAs<Serialization::IValueSerialize>(other.GetObject());
    auto* to = GetInterfaceAs<Serialization::IValueDeSerialize>(g->GetWritableObject());
    if (from == nullptr || to == nullptr)
    {
        RaiseDeadObjectAccess();
        return *g;
    }
    Serialization::CMemDataObject data;
    Serialization::CWriteDataStreamAttribute out(data, "");
    if (from->Serialize(out))
    {
        const Serialization::CReadDataStreamAttribute in(data, "");
        to->DeSerialize(in);
    }
    return *g;
}

bool GroupAdd(const std::string& id, const std::string& alias, CASObjectsGroupProxy* g)
{
    if (g->GetWritableObject() == nullptr)
    {
        RaiseDeadObjectAccess();
        return false;
    }
    auto* group = GetInterfaceAs<DataModel::IObjectsGroup>(g->GetWritableObject());
    const Runtime::IConstDynamicObjectsDictionary* dictionary =
        g->GetAppEngine() != nullptr ? g->GetAppEngine()->GetObjectsDictionary() : nullptr;
    if (group == nullptr || id.empty() || dictionary == nullptr)
        return false;
    Runtime::IDynamicObject* member = dictionary->GetObject(id.c_str());
    if (member == nullptr)
        return false;
    group->AddObject(alias.empty() ? id.c_str() : alias.c_str(), member);
    return true;
}

void GroupRemove(const std::string& alias, CASObjectsGroupProxy* g)
{
    if (g->GetWritableObject() == nullptr)
    {
        RaiseDeadObjectAccess();
        return;
    }
    auto* group = GetInterfaceAs<DataModel::IObjectsGroup>(g->GetWritableObject());
    if (group != nullptr && !alias.empty())
        group->RemoveObject(alias.c_str());
}

// Collections and events ----------------------------------------------------------------------------

void* CollectionIndex(unsigned index, CASCollectionProxy* c)
{
    return c->GetElement(index);
}

CASEventProviderProxy& EventAdd(asIScriptFunction* callback, CASEventProviderProxy* e)
{
    e->AddCallback(callback);
    return *e;
}

CASEventProviderProxy& EventRemove(asIScriptFunction* callback, CASEventProviderProxy* e)
{
    e->RemoveCallback(callback);
    return *e;
}

void RegisterModelMethod(asIScriptEngine* engine, const char* type, const char* declaration,
                         const asSFuncPtr& function)
{
    engine->RegisterObjectMethod(type, declaration, function, asCALL_CDECL_OBJLAST);
}

const char* ModelTypeOrOwn(const char* typeName, const char* own)
{
    return typeName != nullptr ? typeName : own;
}

} // namespace

CASConstObjectsGroupProxy::CASConstObjectsGroupProxy(CASObjectsHolder& holder, Runtime::IDynamicObject* object,
                                                     CASAppScriptEngine* appEngine, EScriptProxyKind kind)
    : CASProxyBase(holder, kind), m_object(object), m_appEngine(appEngine),
      m_stringArrayType(appEngine != nullptr && appEngine->GetEngine() != nullptr
                            ? appEngine->GetEngine()->GetTypeInfoByDecl("array<string>")
                            : nullptr)
{
}

// Collection proxy --------------------------------------------------------------------------------

CASCollectionProxy::CASCollectionProxy(CASObjectsHolder& holder, AppEngine::IConstCollection* collection,
                                       int elementBlockCapacity, Core::ICommand* onBeginCommand,
                                       Core::ICommand* onEndCommand)
    : CASProxyBase(holder, kCollectionProxy), m_collection(collection),
      m_elementBlockCapacity(elementBlockCapacity), m_onEndCommand(onEndCommand),
      m_onBeginCommand(onBeginCommand), m_countListener(this, &CASCollectionProxy::OnCountChanged),
      m_changeListener(this, &CASCollectionProxy::OnItemsChanged)
{
    if (m_collection != nullptr)
    {
        m_collection->GetCountChangedEvent().Connect(&m_countListener);
        m_collection->GetItemsChangedEvent().Connect(&m_changeListener);
    }
}

CASCollectionProxy::~CASCollectionProxy()
{
    Unhook();
    ResizeElements(0);
}

void CASCollectionProxy::Unhook()
{
    if (m_collection != nullptr)
    {
        m_collection->GetCountChangedEvent().Disconnect(&m_countListener);
        m_collection->GetItemsChangedEvent().Disconnect(&m_changeListener);
        m_collection = nullptr;
    }
}

void CASCollectionProxy::Disconnect()
{
    Unhook();
    ResizeElements(0);
}

void CASCollectionProxy::ResizeElements(int count)
{
    const std::size_t size = static_cast<std::size_t>(count > 0 ? count : 0);
    while (m_elementHolders.size() > size)
    {
        CASObjectsHolder* holder = m_elementHolders.back();
        m_elementHolders.pop_back();
        holder->DisconnectAll();
        holder->Release();
    }
    while (m_elementHolders.size() < size)
        m_elementHolders.push_back(new CASObjectsHolder(m_elementBlockCapacity));
}

void* CASCollectionProxy::GetElement(unsigned index) const
{
    asIScriptContext* context = asGetActiveContext();
    if (index >= m_elementHolders.size())
    {
        if (context != nullptr)
            context->SetException("Index out of bounds", true);
        return nullptr;
    }
    CASObjectsHolder* holder = m_elementHolders[index];
    if (!holder->IsValid())
    {
        if (context != nullptr)
            context->SetException("Uninitialized element at Index", true);
        return nullptr;
    }
    return holder->GetRoot();
}

void CASCollectionProxy::OnCountChanged(int count)
{
    if (m_onBeginCommand != nullptr)
        m_onBeginCommand->Execute();
    if (count < GetElementCount())
        ResizeElements(count);
}

void CASCollectionProxy::OnItemsChanged()
{
    if (m_onEndCommand != nullptr)
        m_onEndCommand->Execute();
}

// Event proxy -------------------------------------------------------------------------------------

CASEventProviderProxy::CASEventProviderProxy(CASObjectsHolder& holder, asIScriptEngine* engine,
                                             Core::IEventProvider* provider)
    : CASProxyBase(holder, kEventProxy), m_provider(provider),
      m_listener(this, &CASEventProviderProxy::Fire), m_engine(engine)
{
    if (m_engine != nullptr)
        m_engine->AddRef();
}

CASEventProviderProxy::~CASEventProviderProxy()
{
    Disconnect();
}

void CASEventProviderProxy::Disconnect()
{
    if (!m_callbacks.empty() && m_provider != nullptr)
        m_provider->Disconnect(&m_listener);
    for (asIScriptFunction* callback : m_callbacks)
        callback->Release();
    m_callbacks.clear();
    if (m_engine != nullptr)
        m_engine->Release();
    m_engine = nullptr;
    m_provider = nullptr;
}

namespace
{

// A call on a proxy whose provider is gone raises the script error and drops the
// reference passed with the callback; true when there is a callback to work with.
bool EventProxyTakesCallback(const Core::IEventProvider* provider, asIScriptFunction* callback)
{
    if (provider == nullptr)
    {
        RaiseDeadObjectAccess();
        if (callback != nullptr)
            callback->Release();
        return false;
    }
    return callback != nullptr;
}

} // namespace

void CASEventProviderProxy::AddCallback(asIScriptFunction* callback)
{
    if (!EventProxyTakesCallback(m_provider, callback))
        return;
    const bool wasEmpty = m_callbacks.empty();
    // The call's reference becomes the list's.
    m_callbacks.push_back(callback);
    if (wasEmpty)
        m_provider->Connect(&m_listener);
}

namespace
{

// What tells two callbacks apart: the function's full declaration and, for a
// delegate, its object.
std::pair<std::string, void*> EventCallbackKey(asIScriptFunction* callback)
{
    asIScriptFunction* function = callback;
    void* object = nullptr;
    if (callback != nullptr && callback->GetFuncType() == asFUNC_DELEGATE)
    {
        function = callback->GetDelegateFunction();
        object = callback->GetDelegateObject();
    }
    const char* declaration = function != nullptr ? function->GetDeclaration(true, true, true) : nullptr;
    return {declaration != nullptr ? declaration : "", object};
}

} // namespace

void CASEventProviderProxy::RemoveCallback(asIScriptFunction* callback)
{
    if (!EventProxyTakesCallback(m_provider, callback))
        return;
    const auto key = EventCallbackKey(callback);
    for (auto it = m_callbacks.begin(); it != m_callbacks.end(); ++it)
    {
        if (EventCallbackKey(*it) == key)
        {
            (*it)->Release();
            m_callbacks.erase(it);
            break;
        }
    }
    if (m_callbacks.empty())
        m_provider->Disconnect(&m_listener);
    callback->Release();
}

void CASEventProviderProxy::Fire()
{
    // A copy with references of its own: callbacks may add or remove callbacks
    // of this event while it fires. Callbacks added meanwhile wait for the next one.
    std::vector<asIScriptFunction*> callbacks = m_callbacks;
    for (asIScriptFunction* callback : callbacks)
        callback->AddRef();
    asIScriptEngine* engine = m_engine;
    for (asIScriptFunction* callback : callbacks)
    {
        asIScriptContext* active = asGetActiveContext();
        // A running script of another engine cannot run this engine's functions:
        // its context is reused only when it is this engine's.
        const bool nested = active != nullptr && active->GetEngine() == engine && engine != nullptr;
        asIScriptContext* context = nullptr;
        if (nested)
        {
            if (active->PushState() < 0)
                continue;
            context = active;
        }
        else if (engine != nullptr)
        {
            context = engine->CreateContext();
        }
        if (context == nullptr)
            continue;
        if (context->Prepare(callback) >= 0)
            context->Execute();
        if (nested)
            context->PopState();
        else
            context->Release();
    }
    for (asIScriptFunction* callback : callbacks)
        callback->Release();
}

// Registrations -----------------------------------------------------------------------------------

bool RegisterConstPropertyScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ModelTypeOrOwn(typeName, "ConstProperty");
    RegisterObjectScriptType(engine, type, nameSpace);
    RegisterModelMethod(engine, type, "bool SaveTo(dictionary&)const",
                        asFUNCTION(LiveProxySaveTo<CASConstCaptureCustomPropertyProxy>));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::ConstProperty@");
    return true;
}

bool RegisterPropertyScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ModelTypeOrOwn(typeName, "Property");
    RegisterConstPropertyScriptType(engine, type, nameSpace);
    RegisterModelMethod(engine, type, "bool LoadFrom(const dictionary&)",
                        asFUNCTION(LiveProxyLoadFrom<CASCaptureCustomPropertyProxy>));
    RegisterModelMethod(engine, type, "Ov::Property &opAssign(const ConstProperty & )", asFUNCTION(PropertyAssign));
    RegisterModelMethod(engine, type, "Ov::Property &opAssign(const ConstCurve & )",
                        asFUNCTION(PropertyAssignCurve));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::Property@");
    return true;
}

bool RegisterConstGroupScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ModelTypeOrOwn(typeName, "ConstGroup");
    RegisterObjectScriptType(engine, type, nameSpace);
    RegisterModelMethod(engine, type, "bool SaveTo(dictionary&)const",
                        asFUNCTION(LiveProxySaveTo<CASConstObjectsGroupProxy>));
    engine->RegisterObjectMethod(type, "ref@ opIndex(const string &in)const", asFUNCTION(GroupIndexGeneric),
                                 asCALL_GENERIC);
    RegisterModelMethod(engine, type, "array<string> @getKeys() const", asFUNCTION(GroupGetKeys));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::ConstGroup@");
    return true;
}

bool RegisterGroupScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ModelTypeOrOwn(typeName, "Group");
    RegisterConstGroupScriptType(engine, type, nameSpace);
    RegisterModelMethod(engine, type, "bool LoadFrom(const dictionary&)",
                        asFUNCTION(LiveProxyLoadFrom<CASObjectsGroupProxy>));
    RegisterModelMethod(engine, type, "Ov::Group &opAssign(const ConstGroup & )", asFUNCTION(GroupAssign));
    RegisterModelMethod(engine, type, "bool add(const string &in id,const string &in alias)", asFUNCTION(GroupAdd));
    RegisterModelMethod(engine, type, "void remove(const string &in alias)", asFUNCTION(GroupRemove));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::Group@");
    return true;
}

bool RegisterEventScriptType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ModelTypeOrOwn(typeName, "Event");
    if (typeName == nullptr)
        engine->RegisterFuncdef("void CallbackFunc()");
    RegisterObjectScriptType(engine, type, nameSpace);
    RegisterModelMethod(engine, type, "Ov::Event& opAddAssign(CallbackFunc@ cb)", asFUNCTION(EventAdd));
    RegisterModelMethod(engine, type, "Ov::Event& opSubAssign(CallbackFunc@ cb)", asFUNCTION(EventRemove));
    if (typeName != nullptr)
        Detail::RegisterProxyCast(engine, type, "Ov::Event@");
    return true;
}

bool RegisterCollectionScriptType(asIScriptEngine* engine, const char* typeName, const char* elementType,
                                  const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const Detail::CNamespaceScope scope(engine, nameSpace);
    const char* type = ModelTypeOrOwn(typeName, "Collection");
    RegisterObjectScriptType(engine, type, nameSpace);
    if (elementType != nullptr && elementType[0] != '\0')
    {
        const std::string element = elementType;
        RegisterModelMethod(engine, type, (element + "& opIndex(uint)").c_str(), asFUNCTION(CollectionIndex));
        RegisterModelMethod(engine, type, ("const " + element + "& opIndex(uint)const").c_str(),
                            asFUNCTION(CollectionIndex));
    }
    return true;
}

} // namespace Orvel::AppEngineAngelScript
