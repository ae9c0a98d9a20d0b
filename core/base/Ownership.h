#pragma once

// Holders that say who deletes an object handed around as an interface pointer.
namespace Orvel::Core
{

// Deleting an object through an IDestroy pointer destroys the whole object.
class IDestroy
{
public:
    virtual ~IDestroy() = default;
};

// An untyped view of a held object; the caller knows its type from the
// identifier under which it found the holder.
class IVoid : public virtual IDestroy
{
public:
    virtual const void* GetConstPointer() const = 0;
    virtual void* GetPointer() = 0;
};

// Keeps an interface pointer (may be null) with a flag that says whether the
// holder deletes the object. A holder never deletes an object it does not own;
// such an object must outlive the holder. Not copyable (see TOwnershipWithClone).
template <typename T>
class TOwnership : public virtual IVoid
{
public:
    TOwnership(T* object, bool owned) : m_object(object), m_owned(owned ? 1 : 0) {}
    TOwnership(const TOwnership&) = delete;
    TOwnership& operator=(const TOwnership&) = delete;

    // Deletes the object when owned (also when deleted through IDestroy or IVoid).
    ~TOwnership() override
    {
        if (IsOwned())
            delete m_object;
    }

    // Replaces the held object. The current object is deleted first when the
    // holder owns it and it differs from the new pointer (null included);
    // setting the pointer already held never deletes it, only takes the new flag.
    void Set(T* object, bool owned)
    {
        if (IsOwned() && m_object != object)
            delete m_object;
        m_object = object;
        m_owned = owned ? 1 : 0;
    }

    T* GetObject() const { return m_object; }
    bool IsOwned() const { return m_owned == 1; }

    const void* GetConstPointer() const override { return m_object; }
    // For a const T the object must not be changed through the answer.
    void* GetPointer() override { return const_cast<void*>(static_cast<const void*>(m_object)); }

private:
    T* m_object = nullptr;
    int m_owned = 1;
};

// A TOwnership that can be copied: the copy holds its own clone of the object
// (T::Clone() returning a new object), owned, or null when the other holds null.
// A copy never shares the other's object.
template <typename T>
class TOwnershipWithClone : public TOwnership<T>
{
public:
    TOwnershipWithClone(T* object, bool owned) : TOwnership<T>(object, owned) {}

    TOwnershipWithClone(const TOwnershipWithClone& other) : TOwnership<T>(nullptr, false)
    {
        T* source = other.GetObject();
        this->Set(source != nullptr ? source->Clone() : nullptr, true);
    }

    TOwnershipWithClone& operator=(const TOwnershipWithClone&) = delete;
};

} // namespace Orvel::Core

namespace Orvel::CoreUtilities
{

// Ties the lifetime of any object to a list of IDestroy items: the adapter owns
// the object (may be null) and deletes it when the adapter is deleted.
template <typename T>
class TDestroyAdapter : public virtual Core::IDestroy
{
public:
    explicit TDestroyAdapter(T* object) : m_object(object) {}
    TDestroyAdapter(const TDestroyAdapter&) = delete;
    TDestroyAdapter& operator=(const TDestroyAdapter&) = delete;

    ~TDestroyAdapter() override { delete m_object; }

private:
    T* m_object = nullptr;
};

} // namespace Orvel::CoreUtilities
