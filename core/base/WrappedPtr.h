#pragma once

namespace Orvel::Core
{

// A pointer that owns nothing: copying copies the pointer, destruction leaves the
// object alone. Null by default. It says in a type that a slot (of a value vector,
// for instance) only refers to an object that somebody else keeps alive.
template<class T>
class WrappedPtr
{
public:
    WrappedPtr() = default;
    explicit WrappedPtr(T* object) : m_object(object) {}

    WrappedPtr& operator=(T* object)
    {
        m_object = object;
        return *this;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    // Only while the pointer is not null.
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    friend bool operator==(const WrappedPtr& a, const WrappedPtr& b) { return a.m_object == b.m_object; }

private:
    T* m_object = nullptr;
};

} // namespace Orvel::Core
