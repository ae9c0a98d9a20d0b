/*
 * Declares proxies that give scripts access to one model object each, until Disconnect cuts the
 * link. Properties and groups come as a read-only class and a writable subclass that adds a second
 * pointer to the same object. A collection keeps a list of separately counted holders, so script
 * handles to an element can outlive its place in the collection. An event provider proxy keeps a
 * list of script functions. The registration functions at the end make the script types known to
 * an engine.
 */
#pragma once

// The script proxies whose operations do more than read or write one value:
// custom properties, object groups, collections (their elements are script
// objects of their own, one holder per element) and event providers (script
// callbacks run when the model event fires).

#include "core/base/Command.h"
#include "scripting/ScriptProxies.h"

#include <vector>

namespace AngelScript
{
class asIScriptFunction;
class asITypeInfo;
} // namespace AngelScript
namespace Orvel::Core
{
class IEventProvider;
}
namespace Orvel::AppEngine
{
class IConstCollection;
}

namespace Orvel::AppEngineAngelScript
{

class CASAppScriptEngine;

// Read-only form. The kind is const in CASProxyBase, so it has to be right at construction: the
// public constructor passes kConstPropertyProxy, and the protected one lets a subclass pass its
// own.
class CASConstCaptureCustomPropertyProxy : public CASProxyBase
{
public:
    CASConstCaptureCustomPropertyProxy(CASObjectsHolder& holder, Runtime::IDynamicObject* object)
        : CASConstCaptureCustomPropertyProxy(holder, object, kConstPropertyProxy)
    {
    }
    void Disconnect() override { m_object = nullptr; }
    Runtime::IDynamicObject* GetObject() const { return m_object; }

protected:
    CASConstCaptureCustomPropertyProxy(CASObjectsHolder& holder, Runtime::IDynamicObject* object,
                                       EScriptProxyKind kind)
        : CASProxyBase(holder, kind), m_object(object)
    {
    }

private:
    Runtime::IDynamicObject* m_object;
};

// Holds the same object twice: the base pointer serves GetObject, the one here GetWritableObject.
class CASCaptureCustomPropertyProxy : public CASConstCaptureCustomPropertyProxy
{
public:
    CASCaptureCustomPropertyProxy(CASObjectsHolder& holder, Runtime::IDynamicObject* object)
        : CASConstCaptureCustomPropertyProxy(holder, object, kPropertyProxy), m_writableObject(object)
    {
    }
    void Disconnect() override
    {
        // Without the base call, GetObject would go on returning the object after the proxy was
        // made dead.
        CASConstCaptureCustomPropertyProxy::Disconnect();
        m_writableObject = nullptr;
    }
    Runtime::IDynamicObject* GetWritableObject() const { return m_writableObject; }

private:
    Runtime::IDynamicObject* m_writableObject;
};

class CASConstObjectsGroupProxy : public CASProxyBase
{
public:
    CASConstObjectsGroupProxy(CASObjectsHolder& holder, Runtime::IDynamicObject* object,
                              CASAppScriptEngine* appEngine)
        : CASConstObjectsGroupProxy(holder, object, appEngine, kConstGroupProxy)
    {
    }
    void Disconnect() override { m_object = nullptr; }
    Runtime::IDynamicObject* GetObject() const { return m_object; }
    // Disconnect clears only the object, so this pointer and the string array type stay set on a
    // dead proxy. Test GetObject to see whether the proxy is alive.
    CASAppScriptEngine* GetAppEngine() const { return m_appEngine; }
    AngelScript::asITypeInfo* GetStringArrayType() const { return m_stringArrayType; }

protected:
    CASConstObjectsGroupProxy(CASObjectsHolder& holder, Runtime::IDynamicObject* object,
                              CASAppScriptEngine* appEngine, EScriptProxyKind kind);

private:
    Runtime::IDynamicObject* m_object;
    CASAppScriptEngine* m_appEngine;
    AngelScript::asITypeInfo* m_stringArrayType;
};

class CASObjectsGroupProxy : public CASConstObjectsGroupProxy
{
public:
    CASObjectsGroupProxy(CASObjectsHolder& holder, Runtime::IDynamicObject* object, CASAppScriptEngine* appEngine)
        : CASConstObjectsGroupProxy(holder, object, appEngine, kGroupProxy), m_writableObject(object)
    {
    }
    void Disconnect() override
    {
        CASConstObjectsGroupProxy::Disconnect();
        m_writableObject = nullptr;
    }
    Runtime::IDynamicObject* GetWritableObject() const { return m_writableObject; }

private:
    Runtime::IDynamicObject* m_writableObject;
};

class CASCollectionProxy : public CASProxyBase
{
public:
    // Listens to both events of the collection from now on.
    CASCollectionProxy(CASObjectsHolder& holder, AppEngine::IConstCollection* collection,
                       int elementBlockCapacity, Core::ICommand* onBeginCommand, Core::ICommand* onEndCommand);
    // Reached by an explicit destructor call from the holder, not by delete, since the proxy lies
    // inside a holder's block. It still has to run so that the vector gives back its own storage.
    ~CASCollectionProxy() override;

    // Has to allow repeated calls: after DisconnectAll, the holder's destructor disconnects every
    // proxy once more.
    void Disconnect() override;

    // Positions from `count` on are disconnected and released; new positions
    // get new holders, not valid yet.
    void ResizeElements(int count);
    // No bounds check: `index` must lie in 0 to GetElementCount() - 1, and a negative value would
    // turn into a huge size_t.
    CASObjectsHolder* GetElementHolder(int index) const { return m_elementHolders[static_cast<std::size_t>(index)]; }
    // Counts the holders kept here; the collection itself is not asked.
    int GetElementCount() const { return static_cast<int>(m_elementHolders.size()); }
    AppEngine::IConstCollection* GetCollection() const { return m_collection; }

    // The element's script object; raises "Index out of bounds" or
    // "Uninitialized element at Index" and gives null.
    void* GetElement(unsigned index) const;

private:
    void OnCountChanged(int count);
    void OnItemsChanged();
    // Both listeners are members of this proxy, so the collection must not call them once the
    // proxy has ended.
    void Unhook();

    AppEngine::IConstCollection* m_collection;
    int m_elementBlockCapacity;
    // The position in the vector is the element's index.
    std::vector<CASObjectsHolder*> m_elementHolders;
    Core::ICommand* m_onEndCommand;
    Core::ICommand* m_onBeginCommand;
    Core::TArgCommand<CASCollectionProxy, int> m_countListener;
    Core::TCommand<CASCollectionProxy> m_changeListener;
};

class CASEventProviderProxy : public CASProxyBase
{
public:
    CASEventProviderProxy(CASObjectsHolder& holder, AngelScript::asIScriptEngine* engine,
                          Core::IEventProvider* provider);
    ~CASEventProviderProxy() override;

    void Disconnect() override;

    // Takes over the reference passed with `callback`.
    void AddCallback(AngelScript::asIScriptFunction* callback);
    void RemoveCallback(AngelScript::asIScriptFunction* callback);
    std::size_t GetCallbackCount() const { return m_callbacks.size(); }

private:
    void Fire();

    Core::IEventProvider* m_provider;
    Core::TCommand<CASEventProviderProxy> m_listener;
    // Each entry is a counted reference handed over through AddCallback, so code that drops an
    // entry has to release it too.
    std::vector<AngelScript::asIScriptFunction*> m_callbacks;
    AngelScript::asIScriptEngine* m_engine;
};

// The functions up to the event type share the signature of ScriptTypeRegistration; the
// collection's extra parameter keeps it from fitting.
bool RegisterConstPropertyScriptType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                     const char* nameSpace);
bool RegisterPropertyScriptType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterConstGroupScriptType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                  const char* nameSpace);
bool RegisterGroupScriptType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterEventScriptType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
// `elementType` empty: no opIndex.
bool RegisterCollectionScriptType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                  const char* elementType, const char* nameSpace);

} // namespace Orvel::AppEngineAngelScript
