#pragma once

// The interfaces through which components hand each other collections without
// handing over their storage: counts, indexed vectors of objects, indexed vectors
// of values, iterators and folders. The implementations over owned or borrowed
// storage are in core/base/CollectionViews.h and core/base/StdIterators.h.
//
// Indices are signed 32-bit and never checked: callers keep 0 <= index < GetCount().
// The interfaces join by virtual inheritance, so IConstCount is present once in
// every implementation.

namespace Orvel::Core
{

class IConstCount
{
public:
    virtual ~IConstCount() = default;

    virtual int GetCount() const = 0;
};

class ICount : public virtual IConstCount
{
public:
    virtual void SetCount(int count) = 0;
};

// Read access to a vector of objects seen through the interface T.
template<class T>
class IConstVector : public virtual IConstCount
{
public:
    virtual const T& GetAt(int index) const = 0;
};

// Read and write access to a vector of objects seen through the interface T.
template<class T>
class IVector : public virtual IConstVector<T>, public virtual IConstCount
{
public:
    using IConstVector<T>::GetAt;
    virtual T& GetAt(int index) = 0;
};

// Read access to a vector of values; T is handed out by value (often a const
// reference to an object, such as a function).
template<class T>
class IConstValueVector : public virtual IConstCount
{
public:
    virtual T GetAt(int index) const = 0;
};

template<class T>
class IValueVector : public virtual IConstValueVector<T>, public virtual IConstCount
{
public:
    virtual void SetAt(int index, T value) = 0;
};

// Iterator protocol, shared by every iterator interface below:
//  - a new iterator stands at its end: call First before reading;
//  - IsEnd is true when there is no current element; GetCurrent is only called
//    while IsEnd is false;
//  - Next moves to the following element and leaves an iterator at its end there;
//  - End puts the iterator at its end and releases what it holds of an external
//    source (a directory search, for instance).
// An iterator borrows its source, which must outlive it and must not change while
// it is used. An iterator handed out by a factory operation belongs to the caller,
// who deletes it.
template<class T>
class IConstIterator
{
public:
    virtual ~IConstIterator() = default;

    virtual bool IsEnd() const = 0;
    virtual void End() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual const T& GetCurrent() const = 0;
};

template<class T>
class IIterator : public virtual IConstIterator<T>
{
public:
    using IConstIterator<T>::GetCurrent;
    virtual T& GetCurrent() = 0;
};

// Two-way iteration: Last moves onto the last element (to the end when the
// sequence is empty); Previous moves back one element, and from the first element
// to the end. Previous at the end leaves the iterator at the end.
template<class T>
class TIConst2WaysIterator : public virtual IConstIterator<T>
{
public:
    virtual void Last() = 0;
    virtual void Previous() = 0;
};

template<class T>
class I2WaysIterator : public virtual IIterator<T>, public virtual TIConst2WaysIterator<T>,
                       public virtual IConstIterator<T>
{
public:
    using IIterator<T>::GetCurrent;
};

// The iterator protocol above, with the current element handed out by value
// (T is `const char*` for texts; such a text stays valid while the source is unchanged).
template<class T>
class IConstValueIterator
{
public:
    virtual ~IConstValueIterator() = default;

    virtual bool IsEnd() const = 0;
    virtual void End() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual T GetCurrent() const = 0;
};

// One level of a tree: a name, sub-folders of the same kind and items.
// The folder owns both collections.
template<class T>
class IFolder
{
public:
    virtual ~IFolder() = default;

    // Never null; "" for an unnamed folder.
    virtual const char* GetName() const = 0;
    virtual IVector<IFolder<T>>& GetFolders() = 0;
    virtual const IVector<IFolder<T>>& GetFolders() const = 0;
    virtual IVector<T>& GetItems() = 0;
    virtual const IVector<T>& GetItems() const = 0;
};

} // namespace Orvel::Core
