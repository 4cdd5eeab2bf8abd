/*
 * Runs the customer file window: a grid of FIRMY filtered by activity and role, edit controls for
 * the current row, a six-button navigator and a check-mark column showing the operator's marks.
 * TRecordLinks keeps the controls and the table's current row in step: it shows values on table
 * signals, writes user edits back, and starts edit mode itself when auto-edit is on. The navigator
 * passes its commands to the form's own methods. The table hooks set in HookTable check the MOKO
 * right, ask about duplicate NIPs, give a new row its key and delete a customer's marks along with
 * him. m_keyWrite holds the transaction that a post or delete opens inside those hooks; afterPost
 * or afterDelete ends it with true, and the command methods end it with false afterwards. The same
 * window also serves modally as a picker that closes with mrUse.
 */
#include "documents/customers/TFirmyForm.h"

#include "core/DbUtil.h"
#include "core/startup/Startup.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "core/controls/FormBuild.h"
#include "core/controls/TNumEditAlign.h"
#include "core/controls/TVLMDBGrid.h"
#include "documents/customers/CustomerRules.h"
#include "documents/customers/Customers.h"
#include "platform/db/GridModel.h"
#include "platform/db/Table.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StoredValues.h"
#include "platform/ui/WindowPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the first TFirmyForm constructed and cleared by its destructor.
TFirmyForm* FirmyForm = nullptr;
// Optional print callbacks; the print button is enabled only when PrintList is already set as the
// window is built.
std::function<void(TFirmyForm&)> TFirmyForm::PrintList;
std::function<void(TFirmyForm&)> TFirmyForm::PrintLabels;

using Btn = ui::MessageBox::Button;

TFirmyForm* TFirmyForm::Window()
{
    // Asks start-up to create the window under its object name; the result is whatever FirmyForm
    // holds afterwards.
    if (!FirmyForm)
        TStartup::EnsureCurrentForm(QStringLiteral("FirmyForm"));
    return FirmyForm;
}

// ---------------------------------------------------------------------------
// Shared helpers

// The rights of the logged-in operator (every right while no main window exists).
TRights CurrentRights()
{
    return MainForm ? MainForm->Rights : TRights();
}

bool CheckRight(const QString& code)
{
    return TOperForm::HasRight(code, CurrentRights(), false);
}

// ---------------------------------------------------------------------------
// TRecordLinks

TRecordLinks::TRecordLinks(db::Table* table, QObject* parent) : QObject(parent), m_table(table)
{
    // Any change of row, state or reload shows every linked control again.
    connect(table, &db::Table::dataChanged, this, &TRecordLinks::Load);
    connect(table, &db::Table::stateChanged, this, &TRecordLinks::Load);
    connect(table, &db::Table::reloaded, this, &TRecordLinks::Load);
    // A single field change shows only the controls of that field. It is skipped while this object
    // writes the value itself, so the control being typed in is not rewritten under the cursor.
    connect(table, &db::Table::fieldChanged, this, [this](const QString& field) {
        if (m_writing)
            return;
        // m_loading makes Changed ignore the signals that the controls emit while they are being
        // set.
        m_loading = true;
        for (const LinkInfo& l : m_links)
            if (l.field.compare(field, Qt::CaseInsensitive) == 0)
                Show(l);
        m_loading = false;
    });
}

void TRecordLinks::SetAutoEdit(bool on)
{
    // The read-only state depends on this flag, so it is applied at once.
    m_autoEdit = on;
    UpdateReadOnly();
}

void TRecordLinks::Link(QLineEdit* edit, const QString& field, bool upperCase)
{
    LinkInfo l{LineEdit, edit, field, upperCase, {}, {}};
    // Text is limited to the field width when the table reports one.
    if (const int width = m_table->fieldSize(field); width > 0)
        edit->setMaxLength(width);
    const db::FieldDef* def = m_table->def().field(field);
    // Integer fields accept only integer input.
    if (def && def->isInteger())
        edit->setValidator(new QIntValidator(edit));
    m_links << l;
    // The lambda keeps its own copy of the link record.
    connect(edit, &QLineEdit::textEdited, this, [this, l] { Changed(l); });
    Show(l);
}

void TRecordLinks::Link(QPlainTextEdit* memo, const QString& field)
{
    LinkInfo l{Memo, memo, field, false, {}, {}};
    m_links << l;
    // A plain text edit has no length limit of its own, so Changed cuts the text to the field
    // width.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, l] { Changed(l); });
    Show(l);
}

void TRecordLinks::Link(QCheckBox* box, const QString& field, const QString& onText, const QString& offText)
{
    // With onText set, the box stands for a text field holding onText or offText; with onText
    // empty, it stands for a boolean field.
    LinkInfo l{Check, box, field, false, onText, offText};
    m_links << l;
    connect(box, &QCheckBox::clicked, this, [this, l] { Changed(l); });
    Show(l);
}

void TRecordLinks::Link(QComboBox* combo, const QString& field)
{
    LinkInfo l{Combo, combo, field, false, {}, {}};
    if (const int width = m_table->fieldSize(field); width > 0 && combo->lineEdit())
        combo->lineEdit()->setMaxLength(width);
    m_links << l;
    connect(combo, &QComboBox::currentTextChanged, this, [this, l] { Changed(l); });
    Show(l);
}

void TRecordLinks::Link(TNumEditAlign* edit, const QString& field)
{
    LinkInfo l{Number, edit, field, false, {}, {}};
    m_links << l;
    // Typing goes through Changed, which stores nothing for numbers; the value is written when the
    // edit is left, or by Flush.
    connect(edit, &QLineEdit::textEdited, this, [this, l] { Changed(l); });
    edit->OnExit = [this, l](TEditAlign*) {
        if (m_loading || !m_table->isOpen() || !m_table->isEditing())
            return;
        auto* e = static_cast<TNumEditAlign*>(l.widget);
        // The value is written when it differs or the field is still null, so a typed 0 still
        // fills a null field.
        if (m_table->asDouble(l.field) != e->Value() || m_table->isNull(l.field)) {
            // m_writing stops the fieldChanged handler from showing the value back into the edit.
            m_writing = true;
            m_table->setValue(l.field, e->Value());
            m_writing = false;
        }
    };
    Show(l);
}

QVariant TRecordLinks::TextValue(const QString& field, const QString& text) const
{
    const db::FieldDef* def = m_table->def().field(field);
    // Blank text in an integer field gives null rather than 0; other fields keep the text as
    // typed.
    if (def && def->isInteger())
        return text.trimmed().isEmpty() ? QVariant() : QVariant(text.toInt());
    return text;
}

bool TRecordLinks::HasRow() const
{
    // A row being inserted counts even while the table is otherwise empty.
    return m_table->isOpen() && (m_table->isEditing() || !m_table->isEmpty());
}

void TRecordLinks::Show(const LinkInfo& l)
{
    const bool row = HasRow();
    // Without a row, every control is cleared.
    const QVariant v = row ? m_table->value(l.field) : QVariant();
    switch (l.kind) {
    case LineEdit: {
        auto* e = static_cast<QLineEdit*>(l.widget);
        const QString text = row ? m_table->asString(l.field) : QString();
        // Text is set only when it differs, so the cursor and the change signals stay put when
        // nothing changed.
        if (e->text() != text)
            e->setText(text);
        break;
    }
    case Memo: {
        auto* m = static_cast<QPlainTextEdit*>(l.widget);
        QString text = row ? m_table->asString(l.field) : QString();
        // Stored line breaks may be CRLF, but the memo works with LF only; Flush compares the same
        // way.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (m->toPlainText() != text)
            m->setPlainText(text);
        break;
    }
    case Check: {
        auto* b = static_cast<QCheckBox*>(l.widget);
        b->setChecked(l.onText.isEmpty() ? (row && m_table->asBool(l.field))
                                         : (row && m_table->asString(l.field) == l.onText));
        break;
    }
    case Combo: {
        auto* c = static_cast<QComboBox*>(l.widget);
        const QString text = row ? m_table->asString(l.field) : QString();
        if (c->currentText() != text) {
            if (c->isEditable())
                c->setEditText(text);
            else
                c->setCurrentIndex(c->findText(text));
        }
        break;
    }
    case Number: {
        auto* n = static_cast<TNumEditAlign*>(l.widget);
        n->SetValue(row ? m_table->asDouble(l.field) : 0.0);
        break;
    }
    }
}

void TRecordLinks::Load()
{
    m_loading = true;
    for (const LinkInfo& l : m_links)
        Show(l);
    m_loading = false;
    UpdateReadOnly();
}

void TRecordLinks::UpdateReadOnly()
{
    // Controls are editable while the table is open and either in edit or auto-edit is on. Check
    // boxes and combos are disabled instead, having no read-only mode.
    const bool readOnly = !m_table->isOpen() || (!m_autoEdit && !m_table->isEditing());
    for (const LinkInfo& l : m_links) {
        switch (l.kind) {
        case LineEdit:
        case Number: static_cast<QLineEdit*>(l.widget)->setReadOnly(readOnly); break;
        case Memo: static_cast<QPlainTextEdit*>(l.widget)->setReadOnly(readOnly); break;
        case Check:
        case Combo: l.widget->setEnabled(!readOnly); break;
        }
    }
}

void TRecordLinks::SetControlsEnabled(bool on)
{
    for (const LinkInfo& l : m_links)
        l.widget->setEnabled(on);
    // Re-enabling applies the read-only rule again rather than making every control editable.
    if (on)
        UpdateReadOnly();
}

bool TRecordLinks::BeginChange()
{
    if (!m_table->isOpen())
        return false;
    if (m_table->isEditing())
        return true;
    // Without auto-edit, typing outside edit mode is refused, and Changed shows the stored values
    // again.
    if (!m_autoEdit)
        return false;
    auto* parentWidget = qobject_cast<QWidget*>(parent());
    // edit() can be refused by beforeEdit, for example without the MOKO right; GuardedRun catches
    // that, and the state is checked afterwards.
    return GuardedRun(parentWidget, [this] { m_table->edit(); }) && m_table->isEditing();
}

void TRecordLinks::Changed(const LinkInfo& l)
{
    if (m_loading)
        return;
    // What the user typed, kept across the start of editing (which shows the row again).
    QVariant typed;
    int cursor = 0;
    switch (l.kind) {
    case LineEdit: {
        auto* e = static_cast<QLineEdit*>(l.widget);
        cursor = e->cursorPosition();
        QString t = e->text();
        if (l.upper)
            t = t.toUpper();
        typed = t;
        break;
    }
    case Memo: typed = static_cast<QPlainTextEdit*>(l.widget)->toPlainText(); break;
    case Check: typed = static_cast<QCheckBox*>(l.widget)->isChecked(); break;
    case Combo: typed = static_cast<QComboBox*>(l.widget)->currentText(); break;
    case Number: typed = static_cast<QLineEdit*>(l.widget)->text(); cursor = static_cast<QLineEdit*>(l.widget)->cursorPosition(); break;
    }
    // Starting edit fires stateChanged, which reloads every control from the row. That is why the
    // typed value was taken first; it is put back below.
    if (!BeginChange()) {
        // On refusal the control shows the stored value again, undoing the keystroke.
        Load();
        return;
    }
    m_loading = true;
    QVariant value;
    switch (l.kind) {
    case LineEdit: {
        auto* e = static_cast<QLineEdit*>(l.widget);
        if (e->text() != typed.toString()) {
            e->setText(typed.toString());
            // The cursor goes back to where it was, not to the end.
            e->setCursorPosition(cursor);
        }
        value = TextValue(l.field, typed.toString());
        break;
    }
    case Memo: {
        auto* m = static_cast<QPlainTextEdit*>(l.widget);
        QString t = typed.toString();
        const int width = m_table->fieldSize(l.field);
        // Example: with a width of 40, pasting 45 characters keeps the first 40, and the cursor
        // moves to the end.
        if (width > 0 && t.size() > width) {
            t.truncate(width);
            m->setPlainText(t);
            m->moveCursor(QTextCursor::End);
        } else if (m->toPlainText() != t) {
            m->setPlainText(t);
            m->moveCursor(QTextCursor::End);
        }
        value = t;
        break;
    }
    case Check: {
        auto* b = static_cast<QCheckBox*>(l.widget);
        b->setChecked(typed.toBool());
        // A text-backed box stores onText or offText (for example "T" or "F"); a boolean box
        // stores true or false.
        value = l.onText.isEmpty() ? typed : QVariant(typed.toBool() ? l.onText : l.offText);
        break;
    }
    case Combo: {
        auto* c = static_cast<QComboBox*>(l.widget);
        if (c->currentText() != typed.toString())
            c->setEditText(typed.toString());
        value = typed;
        break;
    }
    case Number: {
        auto* e = static_cast<QLineEdit*>(l.widget);
        if (e->text() != typed.toString()) {
            e->setText(typed.toString());
            e->setCursorPosition(cursor);
        }
        m_loading = false;
        return;   // the number is taken when the edit is left (or on Flush)
    }
    }
    m_loading = false;
    // m_writing stops the fieldChanged echo into this same control.
    m_writing = true;
    m_table->setValue(l.field, value);
    m_writing = false;
}

void TRecordLinks::Flush()
{
    // Only a row in edit is written; otherwise nothing is pending.
    if (!m_table->isOpen() || !m_table->isEditing())
        return;
    m_writing = true;
    for (const LinkInfo& l : m_links) {
        switch (l.kind) {
        case LineEdit: {
            QString t = static_cast<QLineEdit*>(l.widget)->text();
            if (l.upper)
                t = t.toUpper();
            // Only changed values are written; for upper-case links the upper-cased text is
            // compared.
            if (t != m_table->asString(l.field))
                m_table->setValue(l.field, TextValue(l.field, t));
            break;
        }
        case Memo: {
            const QString t = static_cast<QPlainTextEdit*>(l.widget)->toPlainText();
            QString stored = m_table->asString(l.field);
            stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (t != stored)
                m_table->setValue(l.field, t);
            break;
        }
        case Number: {
            auto* edit = static_cast<TNumEditAlign*>(l.widget);
            double v = 0;
            if (!TNumEditAlign::ParseTyped(edit->text(), &v)) {
                // Text that is no number is never stored, as 0 or otherwise.
                m_writing = false;
                edit->CheckNumber();
                // m_writing is cleared before throwing, so later changes still show. The Abort
                // stops the post that called Flush.
                throw db::Abort();
            }
            if (v != m_table->asDouble(l.field) || m_table->isNull(l.field))
                m_table->setValue(l.field, v);
            break;
        }
        case Check:
        case Combo: break;   // written as soon as they change
        }
    }
    m_writing = false;
}

// ---------------------------------------------------------------------------
// TDBNavigator

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DBNavigator"));
    struct Def { const char* name; const char* glyph; const char* hint; };
    // The array order is the Button order, since Click receives Button(i) by position.
    static const Def defs[6] = {
        {"nbInsert", "+", "Wstaw rekord"},
        {"nbDelete", "\u2212", "Usuń rekord"},
        {"nbEdit", "\u25B2", "Edytuj rekord"},
        {"nbPost", "\u2714", "Zapisz zmiany"},
        {"nbCancel", "\u2716", "Anuluj zmiany"},
        {"nbRefresh", "\u21BB", "Odśwież dane"},
    };
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(defs[i].name));
        b->setText(QString::fromUtf8(defs[i].glyph));
        b->setToolTip(QString::fromUtf8(defs[i].hint));
        b->setFixedSize(26, 24);
        // The buttons never take focus, so the control being edited keeps it.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { Click(Button(i)); });
        lay->addWidget(b);
        m_buttons[i] = b;
    }
    UpdateButtons();
}

void TDBNavigator::SetDataSet(db::Table* table)
{
    // Signals of the previous table no longer reach this navigator.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (table) {
        connect(table, &db::Table::stateChanged, this, &TDBNavigator::UpdateButtons);
        connect(table, &db::Table::dataChanged, this, &TDBNavigator::UpdateButtons);
        connect(table, &db::Table::reloaded, this, &TDBNavigator::UpdateButtons);
    }
    UpdateButtons();
}

void TDBNavigator::UpdateButtons()
{
    const bool open = m_table && m_table->isOpen();
    const bool editing = open && m_table->isEditing();
    const bool rows = open && !m_table->isEmpty();
    m_buttons[nbInsert]->setEnabled(open);
    // Delete is off for a row being inserted; Cancel covers that case.
    m_buttons[nbDelete]->setEnabled(rows && m_table->state() != db::DataSetState::Insert);
    m_buttons[nbEdit]->setEnabled(rows && !editing);
    m_buttons[nbPost]->setEnabled(editing);
    m_buttons[nbCancel]->setEnabled(editing);
    // Refresh is offered only while the table is open and not in edit.
    m_buttons[nbRefresh]->setEnabled(open && !editing);
}

void TDBNavigator::Click(Button b)
{
    // Clicks on disabled buttons do nothing.
    if (!m_table || !m_buttons[b]->isEnabled())
        return;
    const std::function<void()>* handler = nullptr;
    switch (b) {
    case nbInsert: handler = &OnInsert; break;
    case nbDelete: handler = &OnDelete; break;
    case nbEdit: handler = &OnEdit; break;
    case nbPost: handler = &OnPost; break;
    case nbCancel: handler = &OnCancel; break;
    case nbRefresh: handler = &OnRefresh; break;
    }
    // A handler set by the owner replaces the table call entirely; without one, the table command
    // runs under GuardedRun.
    if (handler && *handler) {
        (*handler)();
    } else {
        db::Table* t = m_table;
        GuardedRun(window(), [t, b] {
            switch (b) {
            case nbInsert: t->append(); break;
            case nbDelete: t->remove(); break;
            case nbEdit: t->edit(); break;
            case nbPost: t->post(); break;
            case nbCancel: t->cancel(); break;
            case nbRefresh: t->refresh(); break;
            }
        });
    }
    // The buttons are brought up to date after every click, whether handled or not.
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// TFirmyForm

TFirmyForm::TFirmyForm(QWidget* parent, Tables tables) : TRecordWindow(parent)
{
    // Only the first window registers as FirmyForm.
    if (!FirmyForm)
        FirmyForm = this;
    setObjectName(QStringLiteral("FirmyForm"));
    setProperty("helpContext", kHelpContext);
    setWindowTitle(QStringLiteral("Kartoteka kontrahentów"));
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);

    FirmyDB = new db::Table(QStringLiteral("FIRMY"), db::Database::main(), this);
    FirmyDB->setObjectName(QStringLiteral("FirmyDB"));
    datblZnacz = new db::Table(QStringLiteral("FirmyZnacz"), db::Database::main(), this);
    datblZnacz->setObjectName(QStringLiteral("datblZnacz"));
    FirmyModel = new db::GridModel(db::Database::main(), this);
    FirmyModel->setTable(FirmyDB);
    FirmyModel->addColumn(QStringLiteral("Kod_fi"), QStringLiteral("Kod"), db::GridModel::Format::Integer);
    FirmyModel->addColumn(QStringLiteral("Symbol"), QStringLiteral("Symbol"), db::GridModel::Format::Text);

    BuildWindow();
    HookTable();

    // Stored check-box values are read before the sort and filter are applied, so they take effect
    // at once.
    RestoreStoredValues();
    ApplySortOrder();
    // The role filter always starts at Wszyscy; only the activity and sort options are stored.
    cboFiltr->setCurrentIndex(ffWszyscy);
    ApplyFilter();
    // Opening may be deferred according to tables; OpenTables runs whenever it happens.
    OpenTablesWhen(tables, [this] { OpenTables(); });
    DBgrdCustomersList->SetDataModel(FirmyModel);
    DBgrdCustomersList->setColumnWidth(1, 70);
    SetPickButtons(false);

    // When the database is reopened the tables are opened again, unless their first opening is
    // still pending.
    connect(&db::Database::main(), &db::Database::reopened, this, [this] {
        if (!TablesPending())
            GuardedRun(this, [this] { OpenTables(); });
    });
}

TFirmyForm::~TFirmyForm()
{
    // A key transaction still open is ended without committing.
    m_keyWrite.End(false);
    if (FirmyForm == this)
        FirmyForm = nullptr;
}

void TFirmyForm::BuildWindow()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(6);

    // Search and list options above the grid.
    auto* top = new QGridLayout;
    top->setHorizontalSpacing(6);
    EditSearch = named(new QLineEdit(this), "EditSearch");
    EditSearch->setToolTip(QStringLiteral("Kod, NIP lub symbol kontrahenta; Enter szuka"));
    DBEditKod = named(new QLineEdit(this), "DBEditKod");
    DBEditKod->setReadOnly(true);
    DBEditKod->setFocusPolicy(Qt::ClickFocus);
    DBEditKod->setMaximumWidth(64);
    DBEditKod->setAlignment(Qt::AlignRight);
    chkAktywny = named(new QCheckBox(QStringLiteral("Ukryj nieaktywnych"), this), "chkAktywny");
    // RestoreStoredValues in the constructor overwrites this.
    chkAktywny->setChecked(true);
    cboFiltr = named(new QComboBox(this), "cboFiltr");
    cboFiltr->addItems({QStringLiteral("Wszyscy"), QStringLiteral("Odbiorcy"), QStringLiteral("Dostawcy")});
    chkSortujPoSymbolu = named(new QCheckBox(QStringLiteral("Sortuj po symbolu"), this), "chkSortujPoSymbolu");
    top->addWidget(buddyLabel(QStringLiteral("&Szukaj:"), EditSearch, this), 0, 0);
    top->addWidget(EditSearch, 0, 1);
    top->addWidget(buddyLabel(QStringLiteral("Kod:"), DBEditKod, this), 0, 2);
    top->addWidget(DBEditKod, 0, 3);
    top->addWidget(chkAktywny, 1, 0, 1, 2);
    top->addWidget(cboFiltr, 1, 2, 1, 2);
    top->addWidget(chkSortujPoSymbolu, 2, 0, 1, 2);
    top->setColumnStretch(1, 1);

    DBgrdCustomersList = named(new TVLMDBGrid(this), "DBgrdCustomersList");
    // Adds the check-mark column that shows the operator's marks.
    DBgrdCustomersList->SetAdditionalOptions(dgCheckMark);
    DBgrdCustomersList->CheckMarkCellLayout().TitleBitmap = TVLMDBGrid::CheckMarkTitleBitmap();
    DBgrdCustomersList->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBgrdCustomersList->setSelectionMode(QAbstractItemView::SingleSelection);
    DBgrdCustomersList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBgrdCustomersList->horizontalHeader()->setStretchLastSection(true);
    DBgrdCustomersList->verticalHeader()->setDefaultSectionSize(20);
    DBgrdCustomersList->setMinimumWidth(280);
    // The event filter catches Enter in the grid for pick mode.
    DBgrdCustomersList->installEventFilter(this);

    auto* left = new QWidget(this);
    auto* leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    leftLay->addLayout(top);
    leftLay->addWidget(DBgrdCustomersList, 1);

    // The current customer.
    auto* right = new QWidget(this);
    auto* form = new QGridLayout(right);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(6);
    DBEditSymbol = named(new QLineEdit(right), "DBEditSymbol");
    DBMemoNazwa = named(new QPlainTextEdit(right), "DBMemoNazwa");
    // Tab leaves the memo instead of inserting a tab character.
    DBMemoNazwa->setTabChangesFocus(true);
    DBMemoNazwa->setFixedHeight(58);
    DBEditAdr_kod = named(new QLineEdit(right), "DBEditAdr_kod");
    DBEditAdr_kod->setMaximumWidth(70);
    DBEditAdr_poczta = named(new QLineEdit(right), "DBEditAdr_poczta");
    DBEditAdr_skrytka = named(new QLineEdit(right), "DBEditAdr_skrytka");
    DBEditAdr_skrytka->setMaximumWidth(60);
    DBEditAdr_prefix = named(new QLineEdit(right), "DBEditAdr_prefix");
    DBEditAdr_prefix->setMaximumWidth(50);
    DBEditAdr_ulica = named(new QLineEdit(right), "DBEditAdr_ulica");

    form->addWidget(buddyLabel(QStringLiteral("&Symbol:"), DBEditSymbol, right), 0, 0);
    form->addWidget(DBEditSymbol, 0, 1, 1, 4);
    form->addWidget(buddyLabel(QStringLiteral("&Nazwa:"), DBMemoNazwa, right), 1, 0, Qt::AlignTop);
    form->addWidget(DBMemoNazwa, 1, 1, 1, 4);
    form->addWidget(buddyLabel(QStringLiteral("&Poczta"), DBEditAdr_kod, right), 2, 0);
    form->addWidget(DBEditAdr_kod, 2, 1);
    form->addWidget(DBEditAdr_poczta, 2, 2);
    form->addWidget(buddyLabel(QStringLiteral("Skr."), DBEditAdr_skrytka, right), 2, 3);
    form->addWidget(DBEditAdr_skrytka, 2, 4);
    form->addWidget(new QLabel(QStringLiteral("Ulica"), right), 3, 0);
    form->addWidget(DBEditAdr_prefix, 3, 1);
    form->addWidget(DBEditAdr_ulica, 3, 2, 1, 3);
    form->setColumnStretch(2, 1);

    PageControl = named(new QTabWidget(right), "PageControl");
    // "&VAT i Bank"
    auto* pVat = named(new QWidget(PageControl), "tsVAT");
    auto* gVat = new QGridLayout(pVat);
    DBEditVAT_NIP = named(new QLineEdit(pVat), "DBEditVAT_NIP");
    DBCheckVAT_status = named(new QCheckBox(QStringLiteral("Płatnik VAT"), pVat), "DBCheckVAT_status");
    DBEditVAT_Regon = named(new QLineEdit(pVat), "DBEditVAT_Regon");
    DBEditVAT_upowaz = named(new QLineEdit(pVat), "DBEditVAT_upowaz");
    DBCheckBlokada = named(new QCheckBox(QStringLiteral("Zablokowany"), pVat), "DBCheckBlokada");
    DBEditBank_nazwa = named(new QLineEdit(pVat), "DBEditBank_nazwa");
    DBEditBank_konto = named(new QLineEdit(pVat), "DBEditBank_konto");
    DBCheckAktywny = named(new QCheckBox(QStringLiteral("Aktywny"), pVat), "DBCheckAktywny");
    gVat->addWidget(buddyLabel(QStringLiteral("&NIP/PESEL"), DBEditVAT_NIP, pVat), 0, 0);
    gVat->addWidget(DBEditVAT_NIP, 0, 1);
    gVat->addWidget(DBCheckVAT_status, 0, 2);
    gVat->addWidget(buddyLabel(QStringLiteral("Regon:"), DBEditVAT_Regon, pVat), 1, 0);
    gVat->addWidget(DBEditVAT_Regon, 1, 1);
    gVat->addWidget(DBCheckBlokada, 1, 2);
    gVat->addWidget(buddyLabel(QStringLiteral("Upow.:"), DBEditVAT_upowaz, pVat), 2, 0);
    gVat->addWidget(DBEditVAT_upowaz, 2, 1);
    gVat->addWidget(DBCheckAktywny, 2, 2);
    gVat->addWidget(buddyLabel(QStringLiteral("Bank:"), DBEditBank_nazwa, pVat), 3, 0);
    gVat->addWidget(DBEditBank_nazwa, 3, 1, 1, 2);
    gVat->addWidget(buddyLabel(QStringLiteral("Konto:"), DBEditBank_konto, pVat), 4, 0);
    gVat->addWidget(DBEditBank_konto, 4, 1, 1, 2);
    gVat->setRowStretch(5, 1);
    gVat->setColumnStretch(1, 1);
    PageControl->addTab(pVat, QStringLiteral("&VAT i Bank"));

    // "&Kontakty"
    auto* pKon = named(new QWidget(PageControl), "tsKontakty");
    auto* gKon = new QGridLayout(pKon);
    DBEditKontakt_tel1 = named(new QLineEdit(pKon), "DBEditKontakt_tel1");
    DBEditKontakt_tel2 = named(new QLineEdit(pKon), "DBEditKontakt_tel2");
    DBEditKontakt_tel3 = named(new QLineEdit(pKon), "DBEditKontakt_tel3");
    DBEditKontakt_telk = named(new QLineEdit(pKon), "DBEditKontakt_telk");
    DBEditKontakt_fax = named(new QLineEdit(pKon), "DBEditKontakt_fax");
    DBEditKontakt_tlx = named(new QLineEdit(pKon), "DBEditKontakt_tlx");
    DBEditKontakt_email = named(new QLineEdit(pKon), "DBEditKontakt_email");
    DBEditKontakt_osoba = named(new QLineEdit(pKon), "DBEditKontakt_osoba");
    gKon->addWidget(buddyLabel(QStringLiteral("Telefony:"), DBEditKontakt_tel1, pKon), 0, 0);
    gKon->addWidget(DBEditKontakt_tel1, 0, 1);
    gKon->addWidget(DBEditKontakt_tel2, 0, 2);
    gKon->addWidget(DBEditKontakt_tel3, 0, 3);
    gKon->addWidget(buddyLabel(QStringLiteral("Kierunkowy:"), DBEditKontakt_telk, pKon), 1, 0);
    gKon->addWidget(DBEditKontakt_telk, 1, 1);
    gKon->addWidget(buddyLabel(QStringLiteral("Fax:"), DBEditKontakt_fax, pKon), 2, 0);
    gKon->addWidget(DBEditKontakt_fax, 2, 1);
    gKon->addWidget(buddyLabel(QStringLiteral("Telex:"), DBEditKontakt_tlx, pKon), 2, 2, Qt::AlignRight);
    gKon->addWidget(DBEditKontakt_tlx, 2, 3);
    gKon->addWidget(buddyLabel(QStringLiteral("e-mail:"), DBEditKontakt_email, pKon), 3, 0);
    gKon->addWidget(DBEditKontakt_email, 3, 1, 1, 3);
    gKon->addWidget(buddyLabel(QStringLiteral("Osoba:"), DBEditKontakt_osoba, pKon), 4, 0);
    gKon->addWidget(DBEditKontakt_osoba, 4, 1, 1, 3);
    gKon->setRowStretch(5, 1);
    PageControl->addTab(pKon, QStringLiteral("&Kontakty"));

    // "&Informacje"
    auto* pInf = named(new QWidget(PageControl), "tsInformacje");
    auto* gInf = new QGridLayout(pInf);
    DBMemoInfo = named(new QPlainTextEdit(pInf), "DBMemoInfo");
    DBMemoInfo->setTabChangesFocus(true);
    DBEditUser_1 = named(new QLineEdit(pInf), "DBEditUser_1");
    DBEditUser_2 = named(new QLineEdit(pInf), "DBEditUser_2");
    UserLabel_1 = named(buddyLabel(QStringLiteral("Cecha_1:"), DBEditUser_1, pInf), "UserLabel_1");
    UserLabel_2 = named(buddyLabel(QStringLiteral("Cecha_2:"), DBEditUser_2, pInf), "UserLabel_2");
    DBEditRabat = named(new TNumEditAlign(pInf), "DBEditRabat");
    DBEditRabat->setMaximumWidth(90);
    DBEditKod_FK = named(new QLineEdit(pInf), "DBEditKod_FK");
    DBEditKod_FK->setMaximumWidth(90);
    DBCheckOdbiorca = named(new QCheckBox(QStringLiteral("Odbiorca"), pInf), "DBCheckOdbiorca");
    DBCheckDostawca = named(new QCheckBox(QStringLiteral("Dostawca"), pInf), "DBCheckDostawca");
    gInf->addWidget(buddyLabel(QStringLiteral("Info:"), DBMemoInfo, pInf), 0, 0, Qt::AlignTop);
    gInf->addWidget(DBMemoInfo, 0, 1, 1, 3);
    gInf->addWidget(UserLabel_1, 1, 0);
    gInf->addWidget(DBEditUser_1, 1, 1);
    gInf->addWidget(DBCheckOdbiorca, 1, 3);
    gInf->addWidget(UserLabel_2, 2, 0);
    gInf->addWidget(DBEditUser_2, 2, 1);
    gInf->addWidget(DBCheckDostawca, 2, 3);
    gInf->addWidget(buddyLabel(QStringLiteral("Rabat:"), DBEditRabat, pInf), 3, 0);
    gInf->addWidget(DBEditRabat, 3, 1, Qt::AlignLeft);
    gInf->addWidget(buddyLabel(QStringLiteral("Kod w systemie FK:"), DBEditKod_FK, pInf), 4, 0);
    gInf->addWidget(DBEditKod_FK, 4, 1, Qt::AlignLeft);
    gInf->setColumnStretch(1, 1);
    gInf->setRowStretch(0, 1);
    PageControl->addTab(pInf, QStringLiteral("&Informacje"));

    form->addWidget(PageControl, 4, 0, 1, 5);
    form->setRowStretch(4, 1);

    root->addWidget(SplitListAndRecord(left, right), 1);

    // Navigator and buttons.
    auto* bottom = new QHBoxLayout;
    DBNavigator = new TDBNavigator(this);
    bottom->addWidget(DBNavigator);
    bottom->addStretch(1);
    AddCloseButtons(bottom, QStringLiteral("Drukuje listę kontrahentów"));
    root->addLayout(bottom);
    btnDrukuj->setEnabled(bool(PrintList));
    connect(btnDrukuj, &QPushButton::clicked, this, [this] {
        // Pending edits are posted first; a failed post skips the printing.
        if (PrintList && PostEdits())
            PrintList(*this);
    });

    // Marks menu.
    pmZnaczniki = named(new QMenu(this), "pmZnaczniki");
    miZaznacz = pmZnaczniki->addAction(QStringLiteral("Zaznacz"));
    miZaznacz->setObjectName(QStringLiteral("miZaznacz"));
    miWszystkie = pmZnaczniki->addAction(QStringLiteral("Wszystkie"));
    miWszystkie->setObjectName(QStringLiteral("miWszystkie"));
    miOdwroc = pmZnaczniki->addAction(QStringLiteral("Odwróć"));
    miOdwroc->setObjectName(QStringLiteral("miOdwroc"));
    miWyczysc = pmZnaczniki->addAction(QStringLiteral("Wyczyść"));
    miWyczysc->setObjectName(QStringLiteral("miWyczysc"));
    pmZnaczniki->addSeparator();
    miNaklejki = pmZnaczniki->addAction(QStringLiteral("Naklejki adresowe"));
    miNaklejki->setObjectName(QStringLiteral("miNaklejki"));
    // Hidden from the menu; its handler still needs PrintLabels and a successful post.
    miNaklejki->setVisible(false);
    connect(miNaklejki, &QAction::triggered, this, [this] {
        if (PrintLabels && PostEdits())
            PrintLabels(*this);
    });

    // Links to the current customer.
    Links = new TRecordLinks(FirmyDB, this);
    Links->Link(DBEditSymbol, QStringLiteral("Symbol"), true);
    Links->Link(DBMemoNazwa, QStringLiteral("Adr_nazwa"));
    Links->Link(DBEditAdr_kod, QStringLiteral("Adr_kod"));
    Links->Link(DBEditAdr_poczta, QStringLiteral("Adr_poczta"));
    Links->Link(DBEditAdr_skrytka, QStringLiteral("Adr_skrytka"));
    Links->Link(DBEditAdr_prefix, QStringLiteral("Adr_prefix"));
    Links->Link(DBEditAdr_ulica, QStringLiteral("Adr_ulica"));
    Links->Link(DBEditVAT_NIP, QStringLiteral("VAT_NIP"));
    // Linked without on/off texts, so VAT_status and Blokada are handled as boolean fields.
    Links->Link(DBCheckVAT_status, QStringLiteral("VAT_status"));
    Links->Link(DBEditVAT_Regon, QStringLiteral("VAT_Regon"));
    Links->Link(DBEditVAT_upowaz, QStringLiteral("VAT_upowaz"));
    Links->Link(DBCheckBlokada, QStringLiteral("Blokada"));
    Links->Link(DBEditBank_nazwa, QStringLiteral("Bank_nazwa"));
    Links->Link(DBEditBank_konto, QStringLiteral("Bank_konto"));
    // Aktywny, like Odbiorca and Dostawca below, holds "T" or "F" text.
    Links->Link(DBCheckAktywny, QStringLiteral("Aktywny"), QStringLiteral("T"), QStringLiteral("F"));
    Links->Link(DBEditKontakt_tel1, QStringLiteral("Kontakt_tel1"));
    Links->Link(DBEditKontakt_tel2, QStringLiteral("Kontakt_tel2"));
    Links->Link(DBEditKontakt_tel3, QStringLiteral("Kontakt_tel3"));
    Links->Link(DBEditKontakt_telk, QStringLiteral("Kontakt_telk"));
    Links->Link(DBEditKontakt_fax, QStringLiteral("Kontakt_fax"));
    Links->Link(DBEditKontakt_tlx, QStringLiteral("Kontakt_tlx"));
    Links->Link(DBEditKontakt_email, QStringLiteral("Kontakt_email"));
    Links->Link(DBEditKontakt_osoba, QStringLiteral("Kontakt_osoba"));
    Links->Link(DBMemoInfo, QStringLiteral("Info"));
    Links->Link(DBEditUser_1, QStringLiteral("User_1"));
    Links->Link(DBEditUser_2, QStringLiteral("User_2"));
    // The discount is a number link, written when its edit is left.
    Links->Link(DBEditRabat, QStringLiteral("Rabat"));
    Links->Link(DBEditKod_FK, QStringLiteral("Kod_fk"));
    Links->Link(DBCheckOdbiorca, QStringLiteral("Odbiorca"), QStringLiteral("T"), QStringLiteral("F"));
    Links->Link(DBCheckDostawca, QStringLiteral("Dostawca"), QStringLiteral("T"), QStringLiteral("F"));

    DBNavigator->SetDataSet(FirmyDB);
    // Each navigator button runs the form's command, with its checks, instead of the bare table
    // call.
    DBNavigator->OnInsert = [this] { InsertCustomer(); };
    DBNavigator->OnDelete = [this] { DeleteCustomer(); };
    DBNavigator->OnEdit = [this] { EditCustomer(); };
    DBNavigator->OnPost = [this] { PostCustomer(); };
    DBNavigator->OnCancel = [this] { CancelCustomer(); };
    DBNavigator->OnRefresh = [this] { RefreshCustomers(); };

    // Signals.
    connect(EditSearch, &QLineEdit::returnPressed, this, [this] { Search(EditSearch->text()); });
    connect(chkAktywny, &QCheckBox::clicked, this, [this] { GuardedRun(this, [this] { ApplyFilter(); }); });
    connect(cboFiltr, &QComboBox::activated, this, [this] { GuardedRun(this, [this] { ApplyFilter(); }); });
    connect(chkSortujPoSymbolu, &QCheckBox::clicked, this,
            [this] { GuardedRun(this, [this] { ApplySortOrder(); }); });
    connect(btnUzyj, &QPushButton::clicked, this, &TFirmyForm::UseClicked);
    connect(DBgrdCustomersList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // In pick mode a double click uses the customer, except on the check-mark column, where a
        // click toggles a mark. The column index is shifted by IndicatorOffset to find the field
        // name.
        if (m_picking && index.isValid() && DBgrdCustomersList->FieldName(index.column() + DBgrdCustomersList->IndicatorOffset())
                                                != QLatin1String(TVLMDBGrid::CheckMarkFieldName))
            UseClicked();
    });
    connect(miZaznacz, &QAction::triggered, this, &TFirmyForm::MarkCurrent);
    connect(miWszystkie, &QAction::triggered, this, &TFirmyForm::MarkAll);
    connect(miOdwroc, &QAction::triggered, this, &TFirmyForm::InvertMarks);
    connect(miWyczysc, &QAction::triggered, this, &TFirmyForm::ClearMarks);

    DBgrdCustomersList->OnCheckMarkClick = [this](TVLMDBGrid*, int) { MarkCurrent(); };
    DBgrdCustomersList->OnHeaderClick = [this](TVLMDBGrid*, int, const QString& field) {
        if (field == QLatin1String(TVLMDBGrid::CheckMarkFieldName))
            ShowMarksMenu();
    };
    DBgrdCustomersList->OnGetCheckMarkState = [this](TVLMDBGrid* grid, TCheckMarkState& state) {
        // State 0 stands for marked here; unmarked rows keep the state the grid gave.
        if (IsMarked(grid->FieldValue(QStringLiteral("Kod_fi")).toInt()))
            state = 0;
    };
    DBgrdCustomersList->OnGetCheckMarkBitmap = [](TVLMDBGrid*, TCheckMarkState state, QPixmap& bitmap,
                                                  TCheckMarkBitmapJustify&, QColor&) {
        bitmap = TVLMDBGrid::CheckMarkBitmap(state);
    };

    auto showKod = [this] {
        // The code stays empty for a new row, whose key is given only in beforePost.
        const bool row = FirmyDB->isOpen() && !FirmyDB->isEmpty() && FirmyDB->state() != db::DataSetState::Insert;
        DBEditKod->setText(row ? QString::number(FirmyDB->asInt(QStringLiteral("Kod_fi"))) : QString());
    };
    connect(FirmyDB, &db::Table::dataChanged, this, showKod);
    connect(FirmyDB, &db::Table::stateChanged, this, showKod);

    resize(860, 520);
}

void TFirmyForm::HookTable()
{
    FirmyDB->beforeInsert = [this](db::Table&) {
        // Without the MOKO right, the Abort stops the append before a row is made.
        if (!CheckRight(QStringLiteral("MOKO")))
            throw db::Abort();
        GridEnabledWhileEditing();
    };
    // Everything a new customer starts with is a default: a new row left
    // untouched is dropped, not saved, when the user moves away.
    FirmyDB->onNewRecord = [this](db::Table& t) {
        t.setValue(QStringLiteral("Adr_prefix"), QStringLiteral("ul."));
        t.setValue(QStringLiteral("VAT_status"), true);
        t.setValue(QStringLiteral("Blokada"), false);
        t.setValue(QStringLiteral("Aktywny"), QStringLiteral("T"));
        // Roles come from the current list filter, e.g. under "Odbiorcy" a receiver only, so the
        // new row fits the filtered list.
        const CustomerRoles roles = NewCustomerRoles(cboFiltr->currentIndex());
        t.setValue(QStringLiteral("Odbiorca"), roles.Odbiorca);
        t.setValue(QStringLiteral("Dostawca"), roles.Dostawca);
        GridEnabledWhileEditing();
    };
    FirmyDB->afterInsert = [this](db::Table&) {
        if (isVisible())
            DBEditSymbol->setFocus();
    };
    FirmyDB->beforeEdit = [this](db::Table&) {
        if (!CheckRight(QStringLiteral("MOKO")))
            throw db::Abort();
        GridEnabledWhileEditing();
    };
    FirmyDB->beforePost = [this](db::Table& t) {
        // Controls are flushed first, so the NIP checked and saved is what the user typed.
        Links->Flush();
        // A new row passes 0, so any customer with the same NIP counts.
        const int own = t.state() == db::DataSetState::Insert ? 0 : t.asInt(QStringLiteral("Kod_fi"));
        if (TFirmyForm::NipExists(t.asString(QStringLiteral("VAT_NIP")), own)
            && !ui::MessageBox::askYesNo(QStringLiteral("Wprowadzony numer NIP jest już przypisany do firmy\r\n"
                                                        "znajdującej się w bazie danych.\r\n"
                                                        "Czy mimo to zapisać dane?"),
                                         QString(), this))
            throw db::Abort();
        if (t.state() == db::DataSetState::Insert) {
            // The key is taken in the transaction that inserts the row; it ends in afterPost.
            m_keyWrite.Run(t.database(), [&t] {
                // NextId runs inside that transaction, so the key is taken and the row inserted in
                // one commit.
                t.setValue(QStringLiteral("Kod_fi"), NextId(t.database(), QStringLiteral("Firmy"), QStringLiteral("Kod_fi")));
            });
        }
    };
    FirmyDB->afterPost = [this](db::Table&) {
        // Commits the key transaction the insert opened.
        m_keyWrite.End(true);
        DBgrdCustomersList->setEnabled(true);
    };
    // Cancel, like post, gives the grid back.
    FirmyDB->afterCancel = [this](db::Table&) { DBgrdCustomersList->setEnabled(true); };
    FirmyDB->beforeDelete = [this](db::Table& t) {
        const int kod = t.asInt(QStringLiteral("Kod_fi"));
        // When m_deleteChecked is set, the right, the question and the reference check are
        // skipped. The flag is cleared afterwards either way, so it covers one delete.
        if (!m_deleteChecked) {
            if (!CheckRight(QStringLiteral("MOKO")))
                throw db::Abort();
            if (!ui::MessageBox::askYesNo(QStringLiteral("Czy usunąć ten rekord ?"), QString(), this))
                throw db::Abort();
            const QString refusal = CustomerDeleteRefusal(kod);
            // A customer named in sales, cash or transfer records is refused, with the list of
            // those kinds shown.
            if (!refusal.isEmpty()) {
                ui::MessageBox::warning(refusal, Btn::Ok, QString(), this);
                throw db::Abort();
            }
        }
        m_deleteChecked = false;
        // The customer goes together with his marks.
        m_keyWrite.Begin(t.database());
        // Marks are deleted in the transaction Begin opened, and committed together with the row
        // in afterDelete.
        DeleteCustomerMarks(kod);
    };
    FirmyDB->afterDelete = [this](db::Table&) {
        m_keyWrite.End(true);
        // Marks are reloaded so the cache and datblZnacz drop the removed customer.
        ReloadMarks();
    };
    connect(FirmyDB, &db::Table::stateChanged, this, [this](db::DataSetState s) {
        // Any return to browse re-enables the grid, whichever command caused it.
        if (s == db::DataSetState::Browse)
            DBgrdCustomersList->setEnabled(true);
    });
}

void TFirmyForm::GridEnabledWhileEditing()
{
    // With FirmaAutoSave, or with no setup loaded, the grid stays usable during edit; otherwise it
    // is locked until post or cancel.
    DBgrdCustomersList->setEnabled(!Setup || Setup->FirmaAutoSave);
}

int TFirmyForm::OperatorNo() const
{
    // Operator 1 is used when no setup is loaded.
    return Setup ? Setup->UserNo : 1;
}

int TFirmyForm::CurrentKod() const
{
    // 0 means there is no saved row: the table is closed or empty, or the row is new and has no
    // key yet.
    if (!FirmyDB->isOpen() || FirmyDB->isEmpty() || FirmyDB->state() == db::DataSetState::Insert)
        return 0;
    return FirmyDB->asInt(QStringLiteral("Kod_fi"));
}

void TFirmyForm::OpenTables()
{
    // The marks table opens first; a table that is already open is left as it is.
    if (!datblZnacz->isOpen())
        datblZnacz->open();
    if (!FirmyDB->isOpen()) {
        FirmyDB->open();
        // The grid model is selected only when the table was opened here.
        FirmyModel->select();
    }
    ReloadMarks();
    Links->Load();
    DBNavigator->UpdateButtons();
}

void TFirmyForm::ApplyFilter()
{
    // The table keeps its current row when the new filter still shows it.
    FirmyDB->setFilter(CustomerFilterText(chkAktywny->isChecked(), cboFiltr->currentIndex()));
}

void TFirmyForm::ApplySortOrder()
{
    // An empty index name gives the table's default order, the one the search by code switches to.
    FirmyDB->setIndexName(chkSortujPoSymbolu->isChecked() ? QStringLiteral("UCSymbol") : QString());
}

void TFirmyForm::ShowWithFilter(int filterIndex)
{
    // The combo is set directly, which does not fire activated, so the filter is applied here by
    // hand.
    cboFiltr->setCurrentIndex(filterIndex);
    GuardedRun(this, [this] { ApplyFilter(); });
    show();
    raise();
    activateWindow();
}

bool TFirmyForm::NipExists(const QString& nip, int kodFi)
{
    // Forwards to the free function, which uses the main database.
    return ::NipExists(nip, kodFi);
}

void TFirmyForm::Search(const QString& text)
{
    const CustomerSearch s = ClassifyCustomerSearch(text);
    GuardedRun(this, [this, &s] {
        switch (s.kind) {
        case CustomerSearch::Code:
            // A code search switches to the default index so that findKey looks up Kod_fi.
            FirmyDB->setIndexName(QString());
            if (FirmyDB->findKey({s.code}))
                DBgrdCustomersList->setFocus();
            else
                ui::MessageBox::information(QStringLiteral("Nie znaleziono podanego kodu"), Btn::Ok, QString(), this);
            break;
        case CustomerSearch::Nip: {
            FirmyDB->setIndexName(QStringLiteral("VAT_NIP"));
            bool found = false;
            // Spellings are tried in the order ClassifyCustomerSearch gave, stopping at the first
            // one found.
            for (const QString& spelling : s.nipSpellings)
                if ((found = FirmyDB->findKey({spelling})))
                    break;
            // The index goes back to the default one after a NIP search, whether found or not.
            FirmyDB->setIndexName(QString());
            if (!found)
                ui::MessageBox::information(QStringLiteral("Nie znaleziono podanego NIP"), Btn::Ok, QString(), this);
            DBgrdCustomersList->setFocus();
            break;
        }
        case CustomerSearch::Symbol:
            FirmyDB->setIndexName(QStringLiteral("UCSymbol"));
            // Uses the upper-case symbol index and findNearest, so the row sought need not match
            // the text exactly.
            FirmyDB->findNearest({s.symbol});
            DBgrdCustomersList->setFocus();
            break;
        }
    });
}

// ---- pick ---------------------------------------------------------------------

int TFirmyForm::PickFiltered(int filterIndex, int kodFi)
{
    cboFiltr->setCurrentIndex(filterIndex);
    ApplyFilter();
    // The key is read before the filter is reset; it is 0 when the pick was not used.
    const bool picked = PickCustomer(kodFi) == mrUse;
    const int pickedKodFi = picked ? FirmyDB->asInt(QStringLiteral("Kod_fi")) : 0;
    // The filter goes back to Wszyscy, not to what it was before.
    cboFiltr->setCurrentIndex(ffWszyscy);
    ApplyFilter();
    return pickedKodFi;
}

int TFirmyForm::PickCustomer(int kodFi)
{
    return ExecPick([this, kodFi] {
        // A key of 0 or less leaves the current row as it is.
        if (kodFi > 0)
            GuardedRun(this, [this, kodFi] {
                FirmyDB->setIndexName(QString());
                FirmyDB->findKey({kodFi});
            });
    });
}

void TFirmyForm::UseClicked()
{
    // Ignored outside pick mode and when there is no row; a new row being inserted still counts.
    if (!m_picking || !FirmyDB->isOpen() || (FirmyDB->isEmpty() && !FirmyDB->isEditing()))
        return;
    done(mrUse);
}

bool TFirmyForm::PostEdits()
{
    // True when nothing is in edit; otherwise the result of posting.
    return !FirmyDB->isOpen() || !FirmyDB->isEditing() || PostCustomer();
}

void TFirmyForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape cancels an edit first; only outside edit does it close a pick.
        if (FirmyDB->isEditing())
            CancelCustomer();
        else if (m_picking)
            done(mrCancel);
        // Accepting the event keeps QDialog from closing the window on Escape in the remaining
        // cases.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFirmyForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBgrdCustomersList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        // Plain Enter, keypad Enter included, uses the customer in pick mode while Użyj is
        // visible.
        if (enter && m_picking && btnUzyj->isVisible() && mods == Qt::NoModifier) {
            UseClicked();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFirmyForm::showEvent(QShowEvent* event)
{
    // Tables are opened before the window appears.
    GuardedRun(this, [this] { EnsureTablesOpen(); });
    QDialog::showEvent(event);
    // FormActivate runs for shows by the program, not for spontaneous ones from the window system.
    if (!event->spontaneous())
        FormActivate();
}

void TFirmyForm::FormActivate()
{
    if (Setup) {
        UserLabel_1->setText(Setup->FirmaUser1 + QLatin1Char(':'));
        UserLabel_2->setText(Setup->FirmaUser2 + QLatin1Char(':'));
    }
    EditSearch->clear();
    // Auto-edit follows FirmaAutoSave, and is on when no setup is loaded.
    Links->SetAutoEdit(!Setup || Setup->FirmaAutoSave);
    // The operator may have changed since the marks were read (login after start-up).
    GuardedRun(this, [this] { ReloadMarks(); });
}

// ---- record commands ------------------------------------------------------------------

bool TFirmyForm::InsertCustomer()
{
    // Ends any key transaction left over, so the new row starts without one.
    m_keyWrite.End(false);
    return GuardedRun(this, [this] { FirmyDB->append(); });
}

bool TFirmyForm::EditCustomer()
{
    return GuardedRun(this, [this] { FirmyDB->edit(); });
}

bool TFirmyForm::PostCustomer()
{
    // Nothing to post counts as success.
    if (!FirmyDB->isEditing())
        return true;
    const bool ok = GuardedRun(this, [this] {
        // Flush writes numbers that were typed but not yet stored; its Abort on non-numeric text
        // stops the post.
        Links->Flush();
        FirmyDB->post();
    });
    m_keyWrite.End(false);   // a failed post leaves nothing behind
    if (ok)
        DBgrdCustomersList->setFocus();
    return ok;
}

bool TFirmyForm::CancelCustomer()
{
    return GuardedRun(this, [this] { FirmyDB->cancel(); });
}

bool TFirmyForm::DeleteCustomer()
{
    if (!FirmyDB->isOpen())
        return false;
    // A new row is dropped by cancelling it, not deleted.
    if (FirmyDB->state() == db::DataSetState::Insert)
        return CancelCustomer();
    if (FirmyDB->isEmpty())
        return false;
    // Cleared so that beforeDelete runs all its checks.
    m_deleteChecked = false;
    const bool ok = GuardedRun(this, [this] { FirmyDB->remove(); });
    // Ends the delete's key transaction without committing; afterDelete has already committed a
    // successful one.
    m_keyWrite.End(false);
    return ok;
}

void TFirmyForm::RefreshCustomers()
{
    if (TablesPending())
        return;   // read fresh when first opened
    GuardedRun(this, [this] {
        FirmyDB->refresh();
        ReloadMarks();
    });
}

// ---- marks --------------------------------------------------------------------------------

void TFirmyForm::ReloadMarks()
{
    // m_marks caches the marked keys for painting, so the grid does not query each row.
    m_marks = CustomerMarks::Load(OperatorNo());
    if (datblZnacz->isOpen())
        datblZnacz->refresh();
    RepaintMarks();
}

void TFirmyForm::RepaintMarks()
{
    DBgrdCustomersList->viewport()->update();
}

void TFirmyForm::UpdateMarksMenu()
{
    // The item reads "Odznacz" when the current customer is already marked.
    miZaznacz->setText(IsMarked(CurrentKod()) ? QStringLiteral("Odznacz") : QStringLiteral("Zaznacz"));
}

void TFirmyForm::ShowMarksMenu()
{
    UpdateMarksMenu();
    const int col = DBgrdCustomersList->GridColumn(QLatin1String(TVLMDBGrid::CheckMarkFieldName));
    QWidget* host = DBgrdCustomersList->parentWidget();
    // The menu opens just below the header at the left edge of the check-mark column, or of the
    // first column when there is none.
    const QPoint at(DBgrdCustomersList->ColumnLeft(col < 0 ? 0 : col),
                    DBgrdCustomersList->y() + DBgrdCustomersList->horizontalHeader()->height());
    pmZnaczniki->popup(host->mapToGlobal(at));
}

void TFirmyForm::MarkCurrent()
{
    const int kod = CurrentKod();
    // Without a saved customer there is nothing to mark.
    if (kod <= 0)
        return;
    GuardedRun(this, [this, kod] {
        // The cache is updated from Toggle's result instead of reloading all marks.
        if (CustomerMarks::Toggle(OperatorNo(), kod))
            m_marks.insert(kod);
        else
            m_marks.remove(kod);
        datblZnacz->refresh();
    });
    RepaintMarks();
}

void TFirmyForm::MarkAll()
{
    GuardedRun(this, [this] {
        FirmyDB->checkBrowseMode();
        // Marks follow the table's where clause under alias t, with its params, so only the
        // customers the current filter shows are marked.
        CustomerMarks::MarkAll(OperatorNo(), FirmyDB->whereClause(QStringLiteral("t")), FirmyDB->whereParams());
        ReloadMarks();
    });
}

void TFirmyForm::InvertMarks()
{
    GuardedRun(this, [this] {
        FirmyDB->checkBrowseMode();
        CustomerMarks::Invert(OperatorNo(), FirmyDB->whereClause(QStringLiteral("t")), FirmyDB->whereParams());
        ReloadMarks();
    });
}

void TFirmyForm::ClearMarks()
{
    GuardedRun(this, [this] {
        // Clears every mark of the operator, whatever the filter shows.
        CustomerMarks::Clear(OperatorNo());
        ReloadMarks();
    });
}

// ---- stored values ----------------------------------------------------------------------

void TFirmyForm::RestoreStoredValues()
{
    ui::StoredValues stored(StoredSection());
    // Defaults: hiding inactive customers on, sorting by symbol off.
    chkAktywny->setChecked(stored.readBool(QStringLiteral("chkAktywny_Checked"), true));
    chkSortujPoSymbolu->setChecked(stored.readBool(QStringLiteral("chkSortujPoSymbolu_Checked"), false));
}

void TFirmyForm::SaveStoredValues()
{
    ui::StoredValues stored(StoredSection());
    stored.writeBool(QStringLiteral("chkAktywny_Checked"), chkAktywny->isChecked());
    stored.writeBool(QStringLiteral("chkSortujPoSymbolu_Checked"), chkSortujPoSymbolu->isChecked());
    // sync writes the values out now.
    stored.sync();
}
