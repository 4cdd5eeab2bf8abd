/*
 * A scrolling panel shows the current record of a goods table as a captioned column of editors,
 * one per entry of a fixed row list. It writes typed values back only while the table is inserting
 * a new record. The constructor builds the editors once. load refreshes them whenever the table's
 * data or state changes, and the loading_ flag stops that refresh from triggering commits.
 * commitRow parses and writes one field, and commit walks the rows in list order, stopping at the
 * first value that fails.
 */
#include "stockedit/GoodsInspector.h"

#include "platform/db/GridModel.h"
#include "platform/db/Table.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NumberText.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

namespace {

constexpr int kNameHeight = 70;   // the name memo shows a few lines
constexpr int kInfoHeight = 40;

using Format = db::GridModel::Format;

} // namespace

const QList<GoodsInspector::Row>& GoodsInspector::rows()
{
    // The list's order sets both the order of the grid rows and the order in which commit writes
    // the fields.
    static const QList<Row> list = {
        {"Indeks", Kind::Text},   {"SWW", Kind::Text},       {"Symbol", Kind::Text},   {"Nazwa", Kind::Memo},
        {"jm", Kind::Text},       {"Cena", Kind::Money},     {"jm_w_opak", Kind::Text}, {"jm_2_jm", Kind::Number},
        {"kod_gr", Kind::Integer}, {"Rabat", Kind::Number},  {"VAT_st", Kind::Text},   {"Info", Kind::Memo},
        {"WalutaNo", Kind::Integer},
    };
    return list;
}

GoodsInspector::GoodsInspector(db::Table& goods, QWidget* parent) : QScrollArea(parent), goods_(goods)
{
    setObjectName(QStringLiteral("Inspector"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setVerticalSpacing(1);
    int r = 0;
    for (const Row& row : rows()) {
        const QString field = QString::fromLatin1(row.field);
        auto* caption = new QLabel(field, body);
        grid->addWidget(caption, r, 0, Qt::AlignTop);
        QWidget* e = nullptr;
        if (row.kind == Kind::Memo) {
            auto* memo = new QPlainTextEdit(body);
            // Nazwa gets the taller memo; the only other memo, Info, gets kInfoHeight.
            memo->setFixedHeight(field == QLatin1String("Nazwa") ? kNameHeight : kInfoHeight);
            memo->setTabChangesFocus(true);
            // Memos commit on every text change while inserting, whereas line edits commit only
            // when editing finishes. loading_ keeps load's own setPlainText from writing back.
            connect(memo, &QPlainTextEdit::textChanged, this, [this, row] {
                if (!loading_ && goods_.state() == db::DataSetState::Insert)
                    commitRow(row);
            });
            e = memo;
        } else {
            auto* line = new QLineEdit(body);
            if (row.kind != Kind::Text)
                line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            connect(line, &QLineEdit::editingFinished, this, [this, row] {
                if (!loading_ && goods_.state() == db::DataSetState::Insert)
                    commitRow(row);
            });
            e = line;
        }
        e->setObjectName(field);
        caption->setBuddy(e);
        grid->addWidget(e, r, 1);
        // Editors are stored under the upper-cased field name, so "jm_w_opak" is kept as
        // "JM_W_OPAK".
        editors_.insert(field.toUpper(), e);
        ++r;
    }
    // The empty stretching row after the last field keeps the editors packed at the top.
    grid->setRowStretch(r, 1);
    grid->setColumnStretch(1, 1);
    setWidget(body);

    connect(&goods_, &db::Table::dataChanged, this, &GoodsInspector::load);
    connect(&goods_, &db::Table::stateChanged, this, &GoodsInspector::load);
    load();
}

QString GoodsInspector::textOf(const Row& row) const
{
    const QString field = QString::fromLatin1(row.field);
    // A closed table, or an empty one that is not being edited, shows blank editors.
    if (!goods_.isOpen() || (goods_.isEmpty() && !goods_.isEditing()))
        return {};
    const QVariant v = goods_.value(field);
    switch (row.kind) {
    case Kind::Money: return db::GridModel::formatValue(v, Format::Money);
    case Kind::Number: return db::GridModel::formatValue(v, Format::Number, -1);
    case Kind::Integer: return db::GridModel::formatValue(v, Format::Integer);
    default: return v.toString();
    }
}

void GoodsInspector::load()
{
    loading_ = true;
    // Only the Insert state unlocks the editors; any other state leaves them read-only.
    const bool editable = goods_.isOpen() && goods_.state() == db::DataSetState::Insert;
    for (const Row& row : rows()) {
        QWidget* e = editor(QString::fromLatin1(row.field));
        const QString text = textOf(row);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(e)) {
            if (memo->toPlainText() != text)
                memo->setPlainText(text);
            memo->setReadOnly(!editable);
        } else if (auto* line = qobject_cast<QLineEdit*>(e)) {
            if (goods_.isOpen() && row.kind == Kind::Text)
                line->setMaxLength(std::max(1, goods_.fieldSize(QString::fromLatin1(row.field))));
            // A focused, modified line keeps what the user is typing, so a reload caused by
            // another field's commit does not overwrite it.
            if (!(editable && line->hasFocus() && line->isModified()))
                line->setText(text);
            line->setReadOnly(!editable);
        }
    }
    loading_ = false;
}

bool GoodsInspector::commitRow(const Row& row)
{
    const QString field = QString::fromLatin1(row.field);
    QWidget* e = editor(field);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(e)) {
        goods_.setValue(field, memo->toPlainText());
        return true;
    }
    // Every non-memo editor is a QLineEdit, as the constructor builds them.
    auto* line = static_cast<QLineEdit*>(e);
    const QString text = line->text().trimmed();
    QVariant value;
    if (row.kind == Kind::Text) {
        // Text fields are stored untrimmed; the trimmed copy only drives parsing. Empty numeric
        // text leaves value null, which clears the field.
        value = line->text();
    } else if (!text.isEmpty()) {
        double d = 0;
        QString problem;
        if (!ui::readTypedNumber(text, &d))
            problem = ui::notANumberMessage();
        else if (row.kind == Kind::Integer && d != double(qint64(d)))
            problem = QString::fromUtf8("„%1” nie jest liczbą całkowitą.").arg(text);
        if (!problem.isEmpty()) {
            ui::MessageBox::warning(problem, ui::MessageBox::Button::Ok, QString(), this);
            // The bad value is not written, and the line keeps its modified flag and the focus.
            line->setFocus();
            return false;
        }
        value = row.kind == Kind::Integer ? QVariant(int(d)) : QVariant(d);
    }
    goods_.setValue(field, value);
    line->setModified(false);
    return true;
}

bool GoodsInspector::commit()
{
    // Outside Insert nothing is written and commit reports success.
    if (goods_.state() != db::DataSetState::Insert)
        return true;
    for (const Row& row : rows())
        if (!commitRow(row))
            return false;
    return true;
}
