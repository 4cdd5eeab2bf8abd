#pragma once
// A grid model over a table whose cells are edited in place: the row being
// edited or inserted is shown from the table's edit buffer (a row being
// inserted comes after the last stored one) and typed values go into it.
#include "platform/db/GridModel.h"
#include "platform/db/Table.h"

#include <QHash>
#include <QPair>
#include <QStringList>

namespace db {

class EditableGridModel : public GridModel
{
    Q_OBJECT
public:
    EditableGridModel(Table* table, QObject* parent = nullptr);

    // A shown field; an editable one takes typed values.
    void AddField(const QString& field, const QString& caption, Format format, int decimals = 2,
                  bool editable = true);

    Format FormatOf(const QString& field) const { return m_formats.value(field.toUpper()).first; }
    int DecimalsOf(const QString& field) const { return m_formats.value(field.toUpper()).second; }

    // The rows stored in the table (without the one being inserted).
    int StoredRows() const { return GridModel::rowCount(QModelIndex()); }
    // The model row of the row in edit or insert, -1 in browse.
    int EditedRow() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Puts a value into the row; the current row goes into edit first.
    // Throws db::DbError when the row cannot be edited.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void StateChanged(DataSetState state);
    void EditedRowChanged();

    QHash<QString, QPair<Format, int>> m_formats;
    QStringList m_readOnly;
    DataSetState m_lastState = DataSetState::Inactive;
};

} // namespace db
