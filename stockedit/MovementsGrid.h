#pragma once
// The movements grid's model and cell editors: the row being edited or
// inserted is shown from the table's edit buffer (a new row after the last
// one), typed values go into that buffer, and "Rozchód" is a check box.
#include "platform/db/GridModel.h"

#include <QStyledItemDelegate>

namespace db { class Table; }

class MovementsModel : public db::GridModel {
    Q_OBJECT
public:
    explicit MovementsModel(db::Table* table, QObject* parent = nullptr);

    // The field shown as a check box.
    void setCheckField(const QString& field) { checkField_ = field; }
    bool isCheckColumn(int column) const;
    int storedRows() const { return db::GridModel::rowCount(QModelIndex()); }
    // The view row of the row in edit or insert, -1 in browse.
    int editedRow() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Puts a value into the current row, which goes into edit first; other
    // rows refuse. Throws db::DbError when the row cannot be edited.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void stateChanged();
    void editedRowChanged();

    QString checkField_;
    bool inserting_ = false;
};

// Cell editors that read a date, a number (decimal comma or point) or a whole
// number as typed; text that does not read gives a warning and changes nothing.
class MovementsDelegate : public QStyledItemDelegate {
public:
    MovementsDelegate(MovementsModel* model, QWidget* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The value a cell's text gives; false (and a warning) when it does not read.
    bool readCell(const QModelIndex& index, const QString& text, QVariant* value) const;

private:
    MovementsModel* model_;
    QWidget* owner_;
};
