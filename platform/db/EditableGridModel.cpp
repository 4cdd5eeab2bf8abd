/*
 * A grid model over a Table that also shows the record being edited or inserted. That row is read
 * from the Table's current field values, while all other rows come from the stored rows of
 * GridModel. An insert appears as one extra row after the stored rows. Cell edits are written into
 * the Table, starting edit() on the current record when needed. The Table's stateChanged and
 * fieldChanged signals drive model resets and row refreshes, and AddField sets the columns,
 * formats and read-only fields that flags() and data() use.
 */
#include "platform/db/EditableGridModel.h"

#include "platform/db/Table.h"

namespace db {

EditableGridModel::EditableGridModel(Table* table, QObject* parent)
    : GridModel(table->database(), parent)
{
    setTable(table);
    // State changes can add or remove the insert row, so they are routed to StateChanged. Field
    // changes only repaint the edited row.
    connect(table, &Table::stateChanged, this, [this](DataSetState s) { StateChanged(s); });
    connect(table, &Table::fieldChanged, this, [this](const QString&) { EditedRowChanged(); });
}

void EditableGridModel::AddField(const QString& field, const QString& caption, Format format, int decimals,
                                 bool editable)
{
    addColumn(field, caption, format);
    setFormat(field, format, decimals);
    // Formats and decimals are also kept here under the uppercased field name. Fields added as not
    // editable go into m_readOnly, which flags() checks.
    m_formats.insert(field.toUpper(), {format, decimals});
    if (!editable)
        m_readOnly << field.toUpper();
}

// Returns the view row of the record being changed, or -1. For example, with 10 stored rows an
// insert is row 10, and editing recNo 3 is row 2, because recNo counts from one.
int EditableGridModel::EditedRow() const
{
    const Table* t = table();
    if (!t || !t->isOpen())
        return -1;
    if (t->state() == DataSetState::Insert)
        return StoredRows();
    if (t->state() == DataSetState::Edit)
        return t->recNo() - 1;
    return -1;
}

int EditableGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const Table* t = table();
    // While inserting, the pending record adds one row beyond the stored ones.
    const bool inserting = t && t->state() == DataSetState::Insert;
    return StoredRows() + (inserting ? 1 : 0);
}

QVariant EditableGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Rows not being edited are left entirely to GridModel.
    if (index.row() != EditedRow())
        return GridModel::data(index, role);
    const QString field = fieldOf(index.column());
    const Format f = FormatOf(field);
    if (role == Qt::TextAlignmentRole) {
        const bool numeric = f == Format::Number || f == Format::Money || f == Format::Integer;
        // Number, Money and Integer fields are right-aligned, and all other formats left-aligned.
        return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != RawRole)
        return {};
    const QVariant v = table()->value(field);
    // DisplayRole gets the formatted text, while EditRole and RawRole get the unformatted value
    // from the Table.
    return role == Qt::DisplayRole ? formatValue(v, f, DecimalsOf(field)) : v;
}

Qt::ItemFlags EditableGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_readOnly.contains(fieldOf(index.column()).toUpper()))
        f |= Qt::ItemIsEditable;
    return f;
}

// Edits are accepted only on the current record, or while already editing, only on the edited row.
// Any other row returns false and leaves the Table untouched.
bool EditableGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Table* t = table();
    if (!index.isValid() || role != Qt::EditRole || !t || !t->isOpen())
        return false;
    if (!t->isEditing()) {
        if (index.row() != t->recNo() - 1)
            return false;
        t->edit();
    } else if (index.row() != EditedRow()) {
        return false;
    }
    t->setValue(fieldOf(index.column()), value);
    return true;
}

void EditableGridModel::StateChanged(DataSetState s)
{
    // Going into or out of insert adds or takes away the new row.
    if (s == DataSetState::Insert || m_lastState == DataSetState::Insert) {
        beginResetModel();
        endResetModel();
    } else {
        EditedRowChanged();
    }
    m_lastState = s;
}

void EditableGridModel::EditedRowChanged()
{
    // When nothing is being edited, the current record's row is refreshed instead, so that after a
    // post it shows the stored values.
    const int row = EditedRow() >= 0 ? EditedRow() : (table() ? table()->recNo() - 1 : -1);
    // The range check keeps the emitted indexes valid, for example when there are no rows or no
    // columns.
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

} // namespace db
