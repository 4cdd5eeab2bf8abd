#pragma once
// The movements grid's model: cells edited in place, and one field shown
// and set as a check box ("Rozchód").
#include "platform/db/EditableGridModel.h"

class MovementsModel : public db::EditableGridModel {
    Q_OBJECT
public:
    using db::EditableGridModel::EditableGridModel;

    void SetCheckField(const QString& field) { m_checkField = field; }
    bool IsCheckColumn(int column) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A tick or an untick of the check box is stored as 1 or 0.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QString m_checkField;
};
