#pragma once
// The goods inspector: one row per goods field, in a fixed order. An
// existing goods is shown only; a goods being inserted is filled in here.
#include <QHash>
#include <QScrollArea>
#include <QStringList>

namespace db { class Table; }

class GoodsInspector : public QScrollArea {
    Q_OBJECT
public:
    enum class Kind { Text, Memo, Money, Number, Integer };
    struct Row {
        const char* field;
        Kind kind;
    };
    // The rows in the order shown.
    static const QList<Row>& rows();

    GoodsInspector(db::Table& goods, QWidget* parent = nullptr);

    // The editor of a field (objectName = the field's name).
    QWidget* editor(const QString& field) const { return editors_.value(field.toUpper()); }
    // Puts what the editors hold into the goods row in insert. A number that
    // does not read gives a warning and false.
    bool commit();
    // Shows the current goods row again.
    void load();

private:
    bool commitRow(const Row& row);
    QString textOf(const Row& row) const;

    db::Table& goods_;
    QHash<QString, QWidget*> editors_;
    bool loading_ = false;
};
