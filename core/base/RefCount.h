#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

// Reference-counted items: a value that several holders share, destroyed with
// the item when the last reference is given back.
//
// T is the form in which the value is handed out: a pointer (may be null), a
// reference (the held object must exist) or `const char*` for texts. The Holder
// stores the value: `OwnedPtr<X>` owns an object, `CCharString` owns a copy of a
// text (include "core/strings/RefCountString.h" for that one).
namespace Orvel::Core
{

template <typename T>
class IRefCountItem
{
public:
    // Takes one more reference.
    virtual void AddRef() = 0;

    // Gives one reference back; the release that brings the count to 0 destroys
    // the item and its value. The caller must not touch the item afterwards.
    virtual void Release() = 0;

    virtual int GetRefCount() const = 0;

    // The value, as T. GetConstItem and GetItemRef answer the same.
    virtual T GetItem() const = 0;
    virtual T GetConstItem() const = 0;
    virtual T GetItemRef() const = 0;

    virtual ~IRefCountItem() = default;
};

// The plain owning pointer used as the Holder of an item: adopts the object
// given at construction (may be null) and deletes it on destruction.
// Movable, not copyable.
template <typename T>
class OwnedPtr
{
public:
    OwnedPtr() = default;
    explicit OwnedPtr(T* object) : m_object(object) {}
    OwnedPtr(OwnedPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    OwnedPtr& operator=(OwnedPtr&& other) noexcept
    {
        if (this != &other)
        {
            delete m_object;
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    OwnedPtr(const OwnedPtr&) = delete;
    OwnedPtr& operator=(const OwnedPtr&) = delete;
    ~OwnedPtr() { delete m_object; }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// How an item builds its Holder and hands the value out as T. Specialised per
// Holder family; a Holder without a specialisation does not compile.
template <typename Holder>
struct THolderTraits;

template <typename X>
struct THolderTraits<OwnedPtr<X>>
{
    using Source = X*; // adopted

    template <typename T>
    static T Get(const OwnedPtr<X>& holder)
    {
        if constexpr (std::is_pointer_v<T>)
            return holder.Get();
        else
            return *holder; // reference forms: the item must hold an object
    }
};

// An item whose count is confined to one thread.
// Created on the heap with count 1 (the creator's reference); never deleted
// directly, only through Release.
template <typename T, typename Holder>
class RefCountItem : public virtual IRefCountItem<T>
{
public:
    using Traits = THolderTraits<Holder>;

    explicit RefCountItem(typename Traits::Source value) : m_value(value) {}
    RefCountItem(const RefCountItem&) = delete;
    RefCountItem& operator=(const RefCountItem&) = delete;

    void AddRef() override { ++m_count; }
    void Release() override
    {
        if (--m_count == 0)
            delete this;
    }
    int GetRefCount() const override { return m_count; }

    T GetItem() const override { return Traits::template Get<T>(m_value); }
    T GetConstItem() const override { return GetItem(); }
    T GetItemRef() const override { return GetItem(); }

protected:
    ~RefCountItem() override = default;

private:
    Holder m_value;
    int m_count = 1;
};

// An item whose references may be taken and given back on any thread: the
// count changes by sequentially consistent atomic read-modify-write, so exactly
// one thread (the one whose release takes the count from 1 to 0) destroys it.
// The value itself is not guarded; it is treated as immutable while shared.
// Created on the heap with count 1; never deleted directly, only through Release.
template <typename T, typename Holder>
class MTRefCountItem : public virtual IRefCountItem<T>
{
public:
    using Traits = THolderTraits<Holder>;

    explicit MTRefCountItem(typename Traits::Source value) : m_value(value) {}
    MTRefCountItem(const MTRefCountItem&) = delete;
    MTRefCountItem& operator=(const MTRefCountItem&) = delete;

    void AddRef() override { m_count.fetch_add(1); }
    void Release() override
    {
        if (m_count.fetch_sub(1) == 1)
            delete this;
    }
    int GetRefCount() const override { return m_count.load(); }

    T GetItem() const override { return Traits::template Get<T>(m_value); }
    T GetConstItem() const override { return GetItem(); }
    T GetItemRef() const override { return GetItem(); }

protected:
    ~MTRefCountItem() override = default;

private:
    Holder m_value;
    std::atomic<int> m_count{1};
};

// Holds one reference on an item, or null. Copying or assigning takes a
// reference on the new item before giving back the one on the old item, so
// self-assignment is safe; moving transfers the reference. Constructing or
// assigning from a raw item pointer takes a new reference: a creator that hands
// its first reference over still releases its own.
template <typename T>
class RefCountItemPtr
{
public:
    using Item = IRefCountItem<T>;

    RefCountItemPtr() = default;
    explicit RefCountItemPtr(Item* item) : m_item(item)
    {
        if (m_item != nullptr)
            m_item->AddRef();
    }
    RefCountItemPtr(const RefCountItemPtr& other) : RefCountItemPtr(other.m_item) {}
    RefCountItemPtr(RefCountItemPtr&& other) noexcept : m_item(std::exchange(other.m_item, nullptr)) {}
    ~RefCountItemPtr() { Reset(nullptr); }

    RefCountItemPtr& operator=(const RefCountItemPtr& other)
    {
        Reset(other.m_item);
        return *this;
    }
    RefCountItemPtr& operator=(RefCountItemPtr&& other) noexcept
    {
        if (this != &other)
        {
            Item* old = std::exchange(m_item, std::exchange(other.m_item, nullptr));
            if (old != nullptr)
                old->Release();
        }
        return *this;
    }
    RefCountItemPtr& operator=(Item* item)
    {
        Reset(item);
        return *this;
    }

    Item* Get() const { return m_item; }
    Item* operator->() const { return m_item; }
    Item& operator*() const { return *m_item; }
    explicit operator bool() const { return m_item != nullptr; }

private:
    void Reset(Item* item)
    {
        if (item != nullptr)
            item->AddRef();
        Item* old = std::exchange(m_item, item);
        if (old != nullptr)
            old->Release();
    }

    Item* m_item = nullptr;
};

} // namespace Orvel::Core
