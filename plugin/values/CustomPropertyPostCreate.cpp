/*
 * Passes the events of a list read on to two borrowed tables: holders, picked by value index, and
 * row facets, picked by row number. Both are used through the stored pointers on each call, so
 * they must outlive this object.
 */
#include "plugin/values/CustomPropertyPostCreate.h"

#include "core/objects/DynamicObject.h"
#include "datamodel/description/DynamicPropertyValue.h"

namespace Orvel::Audio::Plugin
{

CCustomPropertyValuePostCreateCallback::CCustomPropertyValuePostCreateCallback(
    const CProcessingSettings& settings, std::vector<IPropertyValueHolder*>* holders, std::vector<void*>* rows,
    const char* rowInterfaceId)
    : m_settings(settings), m_holders(holders), m_rows(rows),
      m_rowInterfaceId(rowInterfaceId)
{
}

void CCustomPropertyValuePostCreateCallback::Execute(DataModel::Objects::IDynamicPropertyValue* value)
{
    // The description is looked up at the call, so Connect has to come first for its user data to
    // reach the value.
    if (value != nullptr)
        ApplyPostCreateContext(*value, m_info != nullptr ? m_info->GetUserData() : nullptr, nullptr, &m_settings);
}

void CCustomPropertyValuePostCreateCallback::OnValueCreated(int index,
                                                            DataModel::Objects::IDynamicPropertyValue* value)
{
    // Holders are fixed in number: with three of them, index 3 is dropped.
    if (m_holders == nullptr || index < 0 || index >= static_cast<int>(m_holders->size()))
        return;
    if (IPropertyValueHolder* holder = (*m_holders)[static_cast<std::size_t>(index)])
        holder->Hold(value);
}

void CCustomPropertyValuePostCreateCallback::OnRowAdded(int row, Runtime::IDynamicObject* object)
{
    if (m_rows == nullptr || row < 0)
        return;
    // Row 4 on a table of two grows it to five, with rows 2 and 3 null.
    if (row >= static_cast<int>(m_rows->size()))
        m_rows->resize(static_cast<std::size_t>(row) + 1, nullptr);
    (*m_rows)[static_cast<std::size_t>(row)] =
        object != nullptr && m_rowInterfaceId != nullptr ? object->GetInterface(m_rowInterfaceId) : nullptr;
}

void CCustomPropertyValuePostCreateCallback::OnRowRemoved(int row)
{
    // Cleared, not erased, so later rows keep their numbers.
    if (m_rows != nullptr && row >= 0 && row < static_cast<int>(m_rows->size()))
        (*m_rows)[static_cast<std::size_t>(row)] = nullptr;
}

} // namespace Orvel::Audio::Plugin
