#pragma once

// The dictionary of the objects that a skin declares, by identifier: a dynamic
// objects dictionary that reports a duplicate identifier to a message log, so
// that the skin's author sees which identifier is taken twice.

#include "core/objects/DynamicObjectsDictionary.h"

namespace Orvel::Runtime
{

class IConstAppObjectsDictionary : public virtual IConstDynamicObjectsDictionary
{
public:
    // Installs the log (not owned; null for none) and returns the one installed before.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    virtual Core::IMessageLog* GetMessageLog() const = 0;
};

class IAppObjectsDictionary : public virtual IConstAppObjectsDictionary,
                              public virtual IConstDynamicObjectsDictionary,
                              public virtual IDynamicObjectsDictionary
{
};

class CAppObjectsDictionary : public virtual IAppObjectsDictionary
{
public:
    // The log is not owned and must outlive the dictionary, or be replaced first.
    explicit CAppObjectsDictionary(Core::IMessageLog* log = nullptr);
    ~CAppObjectsDictionary() override;
    CAppObjectsDictionary(const CAppObjectsDictionary&) = delete;
    CAppObjectsDictionary& operator=(const CAppObjectsDictionary&) = delete;

    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    Core::IMessageLog* GetMessageLog() const override;

    // As the wrapped dictionary; a refused add of a taken identifier is also
    // logged as an error (detail 0) when a log is installed:
    //   '<identifier>' : this object identifier already exists, use another identifier.
    bool AddObject(const char* name, IDynamicObject* object, int ownership) override;

    // Passed to the wrapped dictionary.
    IDynamicObject* DetachObject(const char* name, int* ownership);
    void Clear() override;
    void RemoveObject(const char* name) override;
    IDynamicObject* GetObject(const char* name) const override;
    Core::IIterator<IDynamicObject>* CreateIterator() const override;
    Core::IConstIterator<IDynamicObject>* CreateConstIterator() const override;
    Core::IConstValueIterator<const char*>* CreateNamesIterator() const override;
    Core::TIArgEventProvider<Entry&>& GetObjectAddedEvent() const override;
    Core::TIArgEventProvider<Entry&>& GetObjectRemovedEvent() const override;

private:
    CDynamicObjectsDictionary m_objects;
    Core::IMessageLog* m_log = nullptr;
};

} // namespace Orvel::Runtime
