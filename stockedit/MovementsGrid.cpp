/*
 * Makes one field of the editable movements grid behave as a check box. The check column, set by
 * SetCheckField and matched without regard to case, reports its stored value as a check state and
 * shows no text. It cannot be opened for in-place editing, and a tick is written back as true or
 * false.
 */
#include "stockedit/MovementsGrid.h"

bool MovementsModel::IsCheckColumn(int column) const
{
    return !m_checkField.isEmpty() && fieldOf(column).compare(m_checkField, Qt::CaseInsensitive) == 0;
}

QVariant MovementsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !IsCheckColumn(index.column()))
        return db::EditableGridModel::data(index, role);
    if (role == Qt::CheckStateRole)
        return db::EditableGridModel::data(index, RawRole).toBool() ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return {};
    return db::EditableGridModel::data(index, role);
}

Qt::ItemFlags MovementsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = db::EditableGridModel::flags(index);
    if (index.isValid() && IsCheckColumn(index.column()))
        f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
    return f;
}

bool MovementsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !IsCheckColumn(index.column()))
        return db::EditableGridModel::setData(index, value, role);
    if (role != Qt::CheckStateRole)
        return false;
    return db::EditableGridModel::setData(index, value.toInt() == Qt::Checked, Qt::EditRole);
}
