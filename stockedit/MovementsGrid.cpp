#include "stockedit/MovementsGrid.h"

#include "platform/db/Table.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PolishFormat.h"
#include "stockedit/StockData.h"

#include <QLineEdit>

namespace {

using Format = db::GridModel::Format;

Format formatOf(const db::GridModel& model, int column)
{
    const db::Table* t = model.table();
    const QString field = model.fieldOf(column);
    if (!t || field.isEmpty())
        return Format::Text;
    const db::FieldDef* def = t->def().field(field);
    if (!def)
        return Format::Text;
    switch (def->type) {
    case db::FieldType::Date: return Format::Date;
    case db::FieldType::Long:
    case db::FieldType::Short: return Format::Integer;
    case db::FieldType::Number:
    case db::FieldType::Money: return Format::Number;
    default: return Format::Text;
    }
}

} // namespace

MovementsModel::MovementsModel(db::Table* table, QObject* parent) : db::GridModel(table->database(), parent)
{
    setTable(table);
    connect(table, &db::Table::stateChanged, this, &MovementsModel::stateChanged);
    connect(table, &db::Table::fieldChanged, this, &MovementsModel::editedRowChanged);
}

bool MovementsModel::isCheckColumn(int column) const
{
    return !checkField_.isEmpty() && fieldOf(column).compare(checkField_, Qt::CaseInsensitive) == 0;
}

int MovementsModel::editedRow() const
{
    const db::Table* t = table();
    if (!t || !t->isOpen())
        return -1;
    if (t->state() == db::DataSetState::Insert)
        return storedRows();
    if (t->state() == db::DataSetState::Edit)
        return t->recNo() - 1;
    return -1;
}

int MovementsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const db::Table* t = table();
    return storedRows() + (t && t->state() == db::DataSetState::Insert ? 1 : 0);
}

QVariant MovementsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const bool edited = index.row() == editedRow();
    const QString field = fieldOf(index.column());
    if (isCheckColumn(index.column())) {
        if (role == Qt::CheckStateRole) {
            const QVariant v = edited ? table()->value(field) : db::GridModel::data(index, RawRole);
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::DisplayRole)
            return {};
    }
    if (!edited)
        return db::GridModel::data(index, role);
    if (role == Qt::TextAlignmentRole)
        return db::GridModel::data(this->index(0, index.column()), role);
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != RawRole)
        return {};
    const QVariant v = table()->value(field);
    if (role != Qt::DisplayRole)
        return v;
    const Format f = formatOf(*this, index.column());
    return formatValue(v, f, f == Format::Number ? -1 : 2);
}

Qt::ItemFlags MovementsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return isCheckColumn(index.column()) ? f | Qt::ItemIsUserCheckable : f | Qt::ItemIsEditable;
}

bool MovementsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    db::Table* t = table();
    if (!index.isValid() || !t || !t->isOpen())
        return false;
    const bool check = isCheckColumn(index.column());
    if ((check && role != Qt::CheckStateRole) || (!check && role != Qt::EditRole))
        return false;
    if (!t->isEditing()) {
        if (index.row() != t->recNo() - 1)
            return false;
        t->edit();
    } else if (index.row() != editedRow()) {
        return false;
    }
    const QVariant stored = check ? QVariant(value.toInt() == Qt::Checked) : value;
    t->setValue(fieldOf(index.column()), stored);
    return true;
}

void MovementsModel::stateChanged()
{
    const bool inserting = table() && table()->state() == db::DataSetState::Insert;
    if (inserting != inserting_) {   // the new row comes or goes
        inserting_ = inserting;
        beginResetModel();
        endResetModel();
        return;
    }
    editedRowChanged();
}

void MovementsModel::editedRowChanged()
{
    const int row = editedRow() >= 0 ? editedRow() : (table() ? table()->recNo() - 1 : -1);
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// --- cell editors -----------------------------------------------------------------------

MovementsDelegate::MovementsDelegate(MovementsModel* model, QWidget* parent)
    : QStyledItemDelegate(parent), model_(model), owner_(parent)
{
}

QWidget* MovementsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    if (formatOf(*model_, index.column()) != Format::Text)
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

void MovementsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* e = static_cast<QLineEdit*>(editor);
    // A cell opened by typing starts with the typed text alone.
    if (e->isModified())
        return;
    const QVariant v = index.data(Qt::EditRole);
    const Format f = formatOf(*model_, index.column());
    if (v.isNull())
        e->clear();
    else if (f == Format::Date)
        e->setText(ui::formatDate(v.toDate()));
    else
        e->setText(db::GridModel::formatValue(v, f, -1));
}

bool MovementsDelegate::readCell(const QModelIndex& index, const QString& text, QVariant* value) const
{
    const QString t = text.trimmed();
    *value = QVariant();
    if (t.isEmpty())
        return true;
    QString problem;
    switch (formatOf(*model_, index.column())) {
    case Format::Date: {
        const QDate d = ui::parseDate(t);
        if (d.isValid())
            *value = d;
        else
            problem = QString::fromUtf8("„%1” nie jest poprawną datą.").arg(t);
        break;
    }
    case Format::Integer: {
        bool ok = false;
        const int n = t.toInt(&ok);
        if (ok)
            *value = n;
        else
            problem = QString::fromUtf8("„%1” nie jest liczbą całkowitą.").arg(t);
        break;
    }
    case Format::Number: {
        double d = 0;
        if (StockData::parseNumber(t, &d))
            *value = d;
        else
            problem = QString::fromUtf8("„%1” nie jest poprawną liczbą.").arg(t);
        break;
    }
    default:
        *value = text;
        break;
    }
    if (problem.isEmpty())
        return true;
    ui::MessageBox::warning(problem, ui::MessageBox::Button::Ok, QString(), owner_);
    return false;
}

void MovementsDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    QVariant value;
    if (!readCell(index, static_cast<QLineEdit*>(editor)->text(), &value))
        return;
    const db::Table* t = model_->table();
    // An unchanged cell leaves the row as it is.
    if (t && !t->isEditing() && value == index.data(Qt::EditRole))
        return;
    try {
        model_->setData(index, value, Qt::EditRole);
    } catch (const db::DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), owner_);
    }
}
