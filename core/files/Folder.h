#pragma once

#include "core/strings/CharString.h"
#include "core/base/CollectionViews.h"
#include "core/base/Collections.h"

namespace Orvel::Core
{

// One level of a tree (of presets, of skin files): a name, sub-folders of the same
// type and items of type TItem seen as T. The folder owns its sub-folders and
// items by value; copying a folder copies its name, its sub-folders recursively
// and its items. Elements are kept in growable arrays, so a reference to a
// sub-folder or an item is valid only until the next one is added.
template<class T, class TItem = T>
class Folder : public virtual IFolder<T>
{
public:
    using FolderCollection = TDynamicCollection<Folder, IFolder<T>, IVector<IFolder<T>>>;
    using ItemCollection = TDynamicCollection<TItem, T, IVector<T>>;

    Folder() = default;
    // Null gives an unnamed folder.
    explicit Folder(const char* name) : m_name(name) {}

    // Null gives an unnamed folder.
    void SetName(const char* name) { m_name.AssignString(name); }

    // Appends an empty sub-folder and returns it.
    Folder& AddFolder(const char* name)
    {
        Folder& folder = Append(m_folders);
        folder.SetName(name);
        return folder;
    }

    // Appends a copy of `item` and returns the stored element.
    TItem& AddItem(const TItem& item)
    {
        TItem& stored = Append(m_items);
        stored = item;
        return stored;
    }

    FolderCollection& GetFolderCollection() { return m_folders; }
    const FolderCollection& GetFolderCollection() const { return m_folders; }
    ItemCollection& GetItemCollection() { return m_items; }
    const ItemCollection& GetItemCollection() const { return m_items; }

    const char* GetName() const override { return m_name.GetString(); }
    IVector<IFolder<T>>& GetFolders() override { return m_folders; }
    const IVector<IFolder<T>>& GetFolders() const override { return m_folders; }
    IVector<T>& GetItems() override { return m_items; }
    const IVector<T>& GetItems() const override { return m_items; }

private:
    // Grows the collection by one slot and returns the new, default-constructed element.
    template<class Collection>
    static auto& Append(Collection& collection)
    {
        auto& vector = collection.GetVector();
        const int count = vector.GetCount();
        vector.SetCount(count + 1, false);
        vector[count] = {};
        return vector[count];
    }

    CCharString m_name;
    FolderCollection m_folders;
    ItemCollection m_items;
};

} // namespace Orvel::Core
