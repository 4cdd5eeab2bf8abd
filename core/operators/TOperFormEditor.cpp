/*
 * Implements the operator editor dialog. TOperForm is a QDialog that owns a TOperFormEditor, which
 * builds every widget, opens its own Operator table on the main table's connection, and keeps the
 * grid, the edit fields, the navigator and the rights check boxes in step with that table through
 * table callbacks and signals. Typing in a field or ticking a box starts an edit and writes the
 * value into the row at once. The table's before-insert, before-edit, before-delete and
 * before-post callbacks check the MOOP right, validate the names and refuse any change that would
 * leave no active MOOP holder. A new password's hash is held until the row is posted and then
 * written by a separate UPDATE. Prepare must run before the dialog is shown, and closing the
 * dialog first posts any pending edit.
 */
#include "core/operators/TOperFormEditor.h"

#include "core/DbUtil.h"
#include "core/operators/OperatorCard.h"
#include "core/operators/PasswordHash.h"
#include "core/ReportPages.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "core/operators/TUprawnieniaForm.h"
#include "core/operators/TfrmHasloNew.h"
#include "core/Util.h"
#include "platform/db/GridModel.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// The operator editor while it exists, else null.
TOperForm* OperForm = nullptr;

namespace {

// Right code checked against the logged-in rights before operators are changed, and counted by
// KeepsManager when it looks for a remaining active holder.
const QString Moop = QStringLiteral("MOOP");
// Used as the layout margin and subtracted twice from the fixed sizes, so the top panel is 265 -
// 16 = 249 px high and the rights scroll box is 560 - 16 = 544 px wide.
constexpr int Margin = 8;
// Vertical pitch of the rights check boxes: box i sits at y = 18 * i + 4, so with 10 rights the
// inner panel is 18 * 10 + 8 = 188 px high.
constexpr int BoxStep = 18;

// Navigator button with a fixed 32x24 size; the hint becomes its tooltip.
QToolButton* NavButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setFixedSize(32, 24);
    return b;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Turning off autoDefault stops a focused push button from becoming the dialog's default, so
    // Enter in an edit does not press it.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---------------------------------------------------------------- TOperForm

TOperForm::TOperForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OperForm"));
    setWindowTitle(QStringLiteral("Operatorzy"));
    ui::PlaceOnShow(*this, ui::Placement::Centred);
    // The editor builds all widgets as children of this dialog, so it must exist before anything
    // else touches the controls.
    m_editor = std::make_unique<TOperFormEditor>(*this);
    OperForm = this;
}

TOperForm::~TOperForm()
{
    // Cleared only when the global still points here, so a newer form's registration survives this
    // one's destruction.
    if (OperForm == this)
        OperForm = nullptr;
    // Destroying the editor here detaches the model and table callbacks, then closes its table,
    // while the widgets it touches still exist.
    m_editor.reset();
}

void TOperForm::Prepare(db::Table& table)
{
    m_editor->Prepare(table);
}

int TOperForm::Execute(db::Table& table)
{
    // Prepare must come before exec, because the grid model and the rights boxes are built there.
    Prepare(table);
    return exec();
}

// QDialog routes accept, reject, Esc and the close box through done, so every way of closing first
// tries to post a pending edit. A refused or failed post keeps the dialog open.
void TOperForm::done(int result)
{
    if (!m_editor->PostPending())
        return;
    QDialog::done(result);
}

// ---------------------------------------------------------------- window

TOperFormEditor::TOperFormEditor(TOperForm& form)
    : QObject(&form)
    , m_form(form)
{
    setObjectName(QStringLiteral("OperFormEditor"));
    BuildWindow();
}

TOperFormEditor::~TOperFormEditor()
{
    // The table's callbacks and connections capture this. They are cleared before the editor goes,
    // so no late table event reaches a destroyed object.
    if (m_table) {
        m_table->disconnect(this);
        m_table->beforeInsert = nullptr;
        m_table->beforeEdit = nullptr;
        m_table->onNewRecord = nullptr;
        m_table->beforeDelete = nullptr;
        m_table->beforePost = nullptr;
        m_table->afterPost = nullptr;
        m_table->afterCancel = nullptr;
        m_table->afterScroll = nullptr;
    }
    // The view drops the model before it is deleted, so the grid never holds a dangling model.
    if (grdOperator)
        grdOperator->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    if (m_table)
        m_table->close();
}

QString TOperFormEditor::LastManagerText()
{
    // Lines are separated by \r, and the text serves as the warning shown by KeepsManager.
    return QStringLiteral(
        "Musi pozostać przynajmniej jeden aktywny operator z uprawnieniem\r"
        "\"Modyfikacja kartoteki operatorów i ich uprawnień\".\r"
        "Bez niego nikt nie mógłby zarządzać operatorami ani ich uprawnieniami.");
}

void TOperFormEditor::BuildWindow()
{
    QWidget* w = &m_form;

    // Read-only, whole-row, single selection. Values change only through the edit fields below,
    // and selecting a row moves the table via MoveToRow.
    grdOperator = new QTableView(w);
    grdOperator->setObjectName(QStringLiteral("grdOperator"));
    grdOperator->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdOperator->setSelectionMode(QAbstractItemView::SingleSelection);
    grdOperator->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdOperator->verticalHeader()->hide();
    grdOperator->verticalHeader()->setDefaultSectionSize(20);
    grdOperator->horizontalHeader()->setStretchLastSection(true);
    grdOperator->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdOperator->setFixedWidth(330);

    auto edit = [w](const char* name) {
        auto* e = new QLineEdit(w);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edtNazwisko = edit("edtNazwisko");
    edtImie = edit("edtImie");
    edtInicjaly = edit("edtInicjaly");
    edtInicjaly->setFixedWidth(50);
    chkAktywny = new QCheckBox(QStringLiteral("Aktywny"), w);
    chkAktywny->setObjectName(QStringLiteral("chkAktywny"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Nazwisko:"), w), 0, 0);
    fields->addWidget(edtNazwisko, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Imię:"), w), 1, 0);
    fields->addWidget(edtImie, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Inicjały:"), w), 2, 0);
    // AlignLeft keeps the 50 px initials field from stretching across the column.
    fields->addWidget(edtInicjaly, 2, 1, Qt::AlignLeft);
    fields->addWidget(chkAktywny, 3, 1);
    // An empty stretching row pushes the fields to the top of the panel.
    fields->setRowStretch(4, 1);

    navOperator = new QWidget(w);
    navOperator->setObjectName(QStringLiteral("navOperator"));
    nbInsert = NavButton(navOperator, "nbInsert", QStringLiteral("+"), QStringLiteral("Dodaj"));
    nbDelete = NavButton(navOperator, "nbDelete", QStringLiteral("−"), QStringLiteral("Usuń"));
    nbEdit = NavButton(navOperator, "nbEdit", QStringLiteral("▲"), QStringLiteral("Popraw"));
    nbPost = NavButton(navOperator, "nbPost", QStringLiteral("✔"), QStringLiteral("Zapisz"));
    nbCancel = NavButton(navOperator, "nbCancel", QStringLiteral("✖"), QStringLiteral("Anuluj zmiany"));
    nbRefresh = NavButton(navOperator, "nbRefresh", QStringLiteral("↻"), QStringLiteral("Odśwież"));
    auto* nav = new QHBoxLayout(navOperator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    // Order of the buttons in the strip; UpdateNavigator enables each by table state.
    for (QToolButton* b : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh})
        nav->addWidget(b);
    nav->addStretch();

    btnDrukuj = Button(w, "btnDrukuj", QStringLiteral("&Drukuj"));
    btnDrukuj->setToolTip(QStringLiteral("Drukuje kartę operatora - Dane podstawowe i lista uprawnień"));
    // Parented to the form, so the report system lives as long as the dialog.
    ReportPrinter = new report::ReportSystem(&m_form);
    ReportPrinter->setObjectName(QStringLiteral("ReportPrinter"));
    ReportPrinter->setTexts(QStringLiteral("Ustawienia raportu"), QStringLiteral("Status wydruku"),
                            QStringLiteral("Podgląd wydruku"), QStringLiteral("Tworzenie strony %p"),
                            QStringLiteral("Drukowanie strony %p"));
    ReportPrinter->modalPreview = true;
    btnHaslo = Button(w, "btnHaslo", QStringLiteral("Hasło"));
    btnPomoc = Button(w, "btnPomoc", QStringLiteral("&Pomoc"));
    btnZamknij = Button(w, "btnZamknij", QStringLiteral("Zamknij"));
    // Two buttons share one caption. ShowRights keeps exactly one visible: the down arrow opens
    // the panel, the up arrow closes it.
    btnUprawnienia = Button(w, "btnUprawnienia", QStringLiteral("&Uprawnienia"));
    btnUprawnienia->setIcon(w->style()->standardIcon(QStyle::SP_ArrowDown));
    btnUkryjUprawnienia = Button(w, "btnUkryjUprawnienia", QStringLiteral("&Uprawnienia"));
    btnUkryjUprawnienia->setIcon(w->style()->standardIcon(QStyle::SP_ArrowUp));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnDrukuj, btnHaslo, btnPomoc, btnZamknij})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnUprawnienia);
    buttons->addWidget(btnUkryjUprawnienia);

    auto* upper = new QHBoxLayout;
    upper->addWidget(grdOperator);
    upper->addLayout(fields, 1);

    auto* top = new QWidget(w);
    top->setObjectName(QStringLiteral("pnlOperator"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addLayout(upper, 1);
    topLayout->addWidget(navOperator);
    topLayout->addLayout(buttons);
    // With the panel hidden, the window is HiddenHeight tall and this fixed-height top part fills
    // it exactly, inside the margins.
    top->setFixedHeight(TOperFormEditor::HiddenHeight - 2 * Margin);

    pnlUprawnienia = new QWidget(w);
    pnlUprawnienia->setObjectName(QStringLiteral("pnlUprawnienia"));
    Bevel1 = new QFrame(pnlUprawnienia);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    lblUprawnienia = new QLabel(QStringLiteral("Posiadane uprawnienia:"), pnlUprawnienia);
    lblUprawnienia->setObjectName(QStringLiteral("lblUprawnienia"));
    sbUprawnienia = new QScrollArea(pnlUprawnienia);
    sbUprawnienia->setObjectName(QStringLiteral("sbUprawnienia"));
    // A fixed width lets CreateRightBoxes compute box widths before the window is ever shown.
    sbUprawnienia->setFixedWidth(FixedWidth - 2 * Margin);
    sbUprawnienia->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new QVBoxLayout(pnlUprawnienia);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(Bevel1);
    panel->addWidget(lblUprawnienia);
    panel->addWidget(sbUprawnienia, 1);

    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(Margin, Margin, Margin, Margin);
    layout->addWidget(top);
    layout->addWidget(pnlUprawnienia, 1);

    m_form.setFixedWidth(FixedWidth);

    // textEdited fires only on user typing, not on setText, so LoadFields filling the edits does
    // not write back into the table. The string passed is the table column name.
    connect(edtNazwisko, &QLineEdit::textEdited, this, [this](const QString& t) { FieldEdited(edtNazwisko, QStringLiteral("Nazwisko"), t); });
    connect(edtImie, &QLineEdit::textEdited, this, [this](const QString& t) { FieldEdited(edtImie, QStringLiteral("Imie"), t); });
    connect(edtInicjaly, &QLineEdit::textEdited, this, [this](const QString& t) { FieldEdited(edtInicjaly, QStringLiteral("Inicjaly"), t); });
    // clicked, unlike toggled, is not emitted by setChecked, so LoadFields can set the box without
    // triggering AktywnyClicked.
    connect(chkAktywny, &QCheckBox::clicked, this, &TOperFormEditor::AktywnyClicked);
    // Focus leaving either name field recomputes the initials (see eventFilter).
    edtNazwisko->installEventFilter(this);
    edtImie->installEventFilter(this);

    connect(nbInsert, &QToolButton::clicked, this, [this] { Insert(); });
    connect(nbDelete, &QToolButton::clicked, this, [this] { Delete(); });
    connect(nbEdit, &QToolButton::clicked, this, [this] { Edit(); });
    connect(nbPost, &QToolButton::clicked, this, [this] { Post(); });
    connect(nbCancel, &QToolButton::clicked, this, [this] { Cancel(); });
    connect(nbRefresh, &QToolButton::clicked, this, [this] { Refresh(); });
    connect(btnHaslo, &QPushButton::clicked, this, [this] { ChangePassword(); });
    connect(btnPomoc, &QPushButton::clicked, this, [] { ui::Help::context(10802); });
    ui::Help::hideWithoutFile(btnPomoc);
    connect(btnDrukuj, &QPushButton::clicked, this, [this] { PrintCard(); });
    // Zamknij rejects, which passes through TOperForm::done and so posts pending edits first.
    connect(btnZamknij, &QPushButton::clicked, &m_form, &QDialog::reject);
    connect(btnUprawnienia, &QPushButton::clicked, this, [this] { ShowRights(true); });
    connect(btnUkryjUprawnienia, &QPushButton::clicked, this, [this] { ShowRights(false); });
}

void TOperFormEditor::CreateRightBoxes()
{
    // Rebuilding drops the old boxes. The old inner panel itself is deleted by
    // QScrollArea::setWidget when the new one replaces it.
    qDeleteAll(RightBoxes);
    RightBoxes.clear();
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("pnlRightBoxes"));
    // Client width inside the scroll box frame; each box is 24 px narrower to leave room for the
    // vertical scroll bar.
    const int clientWidth = sbUprawnienia->width() - 2 * sbUprawnienia->frameWidth();
    const QStringList items = TUprawnieniaForm::Items();
    for (int i = 0; i < items.size(); ++i) {
        auto* box = new QCheckBox(TUprawnieniaForm::Description(items[i]), inner);
        box->setObjectName(QStringLiteral("chk") + TUprawnieniaForm::Code(items[i]));
        // The right code stored on each box is the key used by MemoFromBoxes, BoxesHold, RightBox
        // and LoadRightBoxes.
        box->setProperty("rightCode", TUprawnieniaForm::Code(items[i]));
        // Absolute placement: for i = 2 the box is at (6, 40), 18 px high.
        box->setGeometry(6, BoxStep * i + 4, clientWidth - 24, BoxStep);
        connect(box, &QCheckBox::clicked, this, [this, box](bool checked) { RightBoxClicked(box, checked); });
        RightBoxes << box;
    }
    inner->setFixedSize(clientWidth, BoxStep * int(items.size()) + 8);
    sbUprawnienia->setWidget(inner);
}

void TOperFormEditor::HookTable()
{
    db::Table& t = *m_table;
    // These callbacks abort the table operation by throwing db::Abort, which Guard turns into a
    // quiet false.
    t.beforeInsert = [this](db::Table&) { BeforeInsertOrEdit(); };
    t.beforeEdit = [this](db::Table&) { BeforeInsertOrEdit(); };
    // A new operator is active unless he is made inactive on purpose.
    t.onNewRecord = [](db::Table& table) { table.setValue(QStringLiteral("Aktywny"), QStringLiteral("T")); };
    t.beforeDelete = [this](db::Table&) { BeforeDelete(); };
    t.beforePost = [this](db::Table&) { BeforePost(); };
    t.afterPost = [this](db::Table&) { AfterPost(); };
    // Box clicks were written into the row, so after a cancel the boxes are reloaded from the
    // stored memo and a password set for the abandoned edit is dropped.
    t.afterCancel = [this](db::Table&) {
        m_pendingHash.reset();
        LoadRightBoxes();
    };
    t.afterScroll = [this](db::Table&) { OnScroll(); };
    // On every state change focus moves between the name field and the grid, and the buttons are
    // re-enabled.
    connect(&t, &db::Table::stateChanged, this, [this] {
        DataStateFocus(*m_table, edtNazwisko, grdOperator);
        UpdateNavigator();
    });
    connect(&t, &db::Table::dataChanged, this, [this] {
        LoadFields();
        SyncGrid();
        UpdateNavigator();
    });
    // A single field change only refreshes the edits; the grid row and buttons stay as they are.
    connect(&t, &db::Table::fieldChanged, this, [this] { LoadFields(); });
}

void TOperFormEditor::Prepare(db::Table& mainTable)
{
    m_mainTable = &mainTable;
    m_table = std::make_unique<db::Table>(QStringLiteral("Operator"), mainTable.database());
    // Callbacks are hooked before the table opens, so opening and locating already run OnScroll
    // and the other hooks.
    HookTable();

    m_model = new db::GridModel(mainTable.database(), this);
    m_model->setTable(m_table.get());
    m_model->addColumn(QStringLiteral("Nazwisko"), QStringLiteral("Nazwisko"));
    m_model->addColumn(QStringLiteral("Imie"), QStringLiteral("Imię"));
    m_model->addColumn(QStringLiteral("Inicjaly"), QStringLiteral("Inicjały"));
    grdOperator->setModel(m_model);
    // Connected after setModel, because setModel gives the view a new selection model.
    connect(grdOperator->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // m_syncingGrid ignores the selection changes that SyncGrid itself makes, so they
                // do not move the table again.
                if (!m_syncingGrid && current.isValid())
                    MoveToRow(current.row());
            });

    // Boxes must exist before the table opens, since the scroll callback loads their ticks.
    CreateRightBoxes();
    m_table->open();
    m_model->select();
    grdOperator->setColumnWidth(0, 130);
    grdOperator->setColumnWidth(1, 100);
    // Edit limits follow the table's column sizes.
    edtNazwisko->setMaxLength(m_table->fieldSize(QStringLiteral("Nazwisko")));
    edtImie->setMaxLength(m_table->fieldSize(QStringLiteral("Imie")));
    edtInicjaly->setMaxLength(m_table->fieldSize(QStringLiteral("Inicjaly")));

    // With no Setup object, operator 1 is located.
    const int setupUser = Setup ? Setup->UserNo : 1;
    m_table->locate(QStringLiteral("UserNo"), setupUser);
    // Loaded explicitly as well, since locating may leave the cursor where it was and fire no
    // scroll.
    LoadRightBoxes();
    LoadFields();
    SyncGrid();
    // Without a login every right is granted, the panel included.
    btnUprawnienia->setEnabled(CurrentUserNo() == setupUser || !LoggedRights());
    // The dialog starts with the rights panel collapsed at HiddenHeight.
    ShowRights(false);
    UpdateNavigator();
}

// ---------------------------------------------------------------- session

int TOperFormEditor::LoggedUserNo() const
{
    // 0 and empty rights stand for no main form, so no logged-in operator.
    return MainForm ? MainForm->UserNo : 0;
}

TRights TOperFormEditor::LoggedRights() const
{
    return MainForm ? MainForm->Rights : TRights();
}

int TOperFormEditor::CurrentUserNo() const
{
    // 0 while inserting, on an empty table or with the table closed, so a new row never matches a
    // real UserNo.
    if (!m_table || !m_table->isOpen() || m_table->state() == db::DataSetState::Insert || m_table->isEmpty())
        return 0;
    return m_table->asInt(QStringLiteral("UserNo"));
}

bool TOperFormEditor::Guard(const std::function<void()>& action)
{
    // db::Abort comes from the table callbacks, which already told the user why, so it stays
    // silent. db::DbError is shown in a message box. Any other exception propagates.
    try {
        action();
        return true;
    } catch (const db::Abort&) {
        return false;
    } catch (const db::DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), &m_form);
        return false;
    }
}

// ---------------------------------------------------------------- display

void TOperFormEditor::LoadFields()
{
    if (!m_table)
        return;
    // Makes FieldEdited and AktywnyClicked ignore anything that arrives while the controls are
    // being filled.
    m_loading = true;
    // A row exists when the table has records, or when the first record is being inserted into an
    // empty table.
    const bool row = m_table->isOpen() && (!m_table->isEmpty() || m_table->isEditing());
    auto show = [&](QLineEdit* e, const char* field) {
        const QString v = row ? m_table->asString(QString::fromLatin1(field)) : QString();
        // Text is set only when it differs, so reloading after the user's own keystroke does not
        // reset the edit.
        if (e->text() != v)
            e->setText(v);
    };
    show(edtNazwisko, "Nazwisko");
    show(edtImie, "Imie");
    show(edtInicjaly, "Inicjaly");
    chkAktywny->setChecked(row && m_table->asString(QStringLiteral("Aktywny")) == QLatin1String("T"));
    m_loading = false;
}

void TOperFormEditor::LoadRightBoxes()
{
    if (!m_table || !m_table->isOpen())
        return;
    // With no operator at all the first one is offered every right.
    const bool none = m_table->isEmpty();
    // On an empty table every box is ticked; otherwise ticks follow the lines of the Uprawnienia
    // memo.
    const bool row = !none || m_table->isEditing();
    const QStringList lines = row ? TOperForm::MemoLines(m_table->asString(QStringLiteral("Uprawnienia")))
                                  : QStringList();
    for (QCheckBox* box : std::as_const(RightBoxes)) {
        // Blocking signals stops the ticks set here from reaching handlers as user changes.
        const QSignalBlocker block(box);
        box->setChecked(none || lines.contains(box->property("rightCode").toString()));
    }
}

void TOperFormEditor::SyncGrid()
{
    if (!m_model || !m_table || m_syncingGrid)
        return;
    m_syncingGrid = true;
    // recNo is 1-based and grid rows are 0-based: recNo 3 selects row 2. A closed table gives -1.
    const int row = m_table->isOpen() ? m_table->recNo() - 1 : -1;
    QItemSelectionModel* sel = grdOperator->selectionModel();
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(row, 0);
        sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grdOperator->scrollTo(index);
    } else {
        sel->clearSelection();
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_syncingGrid = false;
}

void TOperFormEditor::UpdateNavigator()
{
    const bool open = m_table && m_table->isOpen();
    const bool editing = open && m_table->isEditing();
    const bool rows = open && !m_table->isEmpty();
    nbInsert->setEnabled(open);
    // Delete stays enabled during an edit, while Edit is offered only in browse with rows.
    nbDelete->setEnabled(rows);
    nbEdit->setEnabled(rows && !editing);
    nbPost->setEnabled(editing);
    nbCancel->setEnabled(editing);
    nbRefresh->setEnabled(open);
    btnHaslo->setEnabled(open);
    btnDrukuj->setEnabled(rows);   // a card needs an operator
}

bool TOperFormEditor::RightsShown() const
{
    // isHidden rather than isVisible, so the answer is right even before the dialog is first
    // shown.
    return !pnlUprawnienia->isHidden();
}

void TOperFormEditor::ShowRights(bool shown)
{
    pnlUprawnienia->setVisible(shown);
    btnUkryjUprawnienia->setVisible(shown);
    btnUprawnienia->setVisible(!shown);
    if (shown) {
        // Tall enough for every right, without a scroll bar for the last one.
        if (const QWidget* rights = sbUprawnienia->widget())
            sbUprawnienia->setMinimumHeight(rights->height() + 2 * sbUprawnienia->frameWidth());
        // The layout is activated so minimumSizeHint already counts the new minimum height of the
        // scroll box.
        if (m_form.layout())
            m_form.layout()->activate();
        const int needed = m_form.minimumSizeHint().height();
        // Shown: at least 340 px high and resizable upward, opening at max(480, needed). Hidden:
        // fixed at 265 px.
        m_form.setMinimumHeight(std::max(ShownMinimumHeight, needed));
        m_form.setMaximumHeight(QWIDGETSIZE_MAX);
        m_form.resize(FixedWidth, std::max(ShownHeight, needed));
    } else {
        m_form.setMinimumHeight(HiddenHeight);
        m_form.setMaximumHeight(HiddenHeight);
        m_form.resize(FixedWidth, HiddenHeight);
    }
    FitOnScreen();
}

void TOperFormEditor::FitOnScreen()
{
    // Only a visible window has a screen position worth correcting.
    if (!m_form.isVisible())
        return;
    const QScreen* screen = m_form.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = m_form.frameGeometry();
    // Only a bottom edge below the available area moves the window, 20 px above that edge and
    // never above its top. With area bottom 1039 and height 480 the new y is 539.
    if (frame.bottom() > area.bottom())
        m_form.move(frame.x(), std::max(area.top(), area.bottom() - 20 - frame.height()));
}

// ---------------------------------------------------------------- commands

bool TOperFormEditor::Insert()
{
    // The table callbacks may throw db::Abort here; Guard reports the result as false.
    return Guard([this] { m_table->insert(); });
}

bool TOperFormEditor::Edit()
{
    return Guard([this] { m_table->edit(); });
}

bool TOperFormEditor::Delete()
{
    return Guard([this] { m_table->remove(); });
}

bool TOperFormEditor::Post()
{
    return Guard([this] { m_table->post(); });
}

bool TOperFormEditor::Cancel()
{
    // Nothing to cancel outside an edit; otherwise the user confirms dropping the changes first.
    if (!m_table->isEditing())
        return false;
    if (!ConfirmDiscardChanges(&m_form))
        return false;
    return Guard([this] { m_table->cancel(); });
}

void TOperFormEditor::Refresh()
{
    Guard([this] { m_table->refresh(); });
}

bool TOperFormEditor::PostPending()
{
    // True when there is nothing to post, so closing proceeds.
    if (!m_table || !m_table->isOpen() || !m_table->isEditing())
        return true;
    return Post();
}

bool TOperFormEditor::MoveToRow(int row)
{
    if (!m_table || row < 0 || row >= m_table->recordCount())
        return false;
    // While inserting, even the same recNo is moved to, which leaves the new row; in browse or
    // edit the same row is a no-op.
    if (m_table->state() != db::DataSetState::Insert && m_table->recNo() == row + 1)
        return true;
    // Set for the duration of the move so BeforePost asks whether to save before leaving the row.
    m_movingInGrid = true;
    const bool ok = Guard([this, row] { m_table->setRecNo(row + 1); });
    m_movingInGrid = false;
    // Called after the move so a refused move puts the grid selection back on the table's row.
    SyncGrid();
    return ok;
}

// Same as Edit, used by the field and box handlers to start editing on the first change.
bool TOperFormEditor::StartEdit()
{
    return Guard([this] { m_table->edit(); });
}

void TOperFormEditor::ChangePassword()
{
    if (!m_table || !m_table->isOpen())
        return;
    // Refused before anything is typed: changing a password is an edit.
    if (!TOperForm::HasRight(Moop, LoggedRights(), false))
        return;
    TfrmHasloNew dialog(&m_form);
    // A password typed earlier in this edit, or the empty one of a new row, is passed to the
    // dialog instead of what the row has stored.
    if (m_pendingHash)
        dialog.setStoredPassword(*m_pendingHash);
    else if (m_table->state() == db::DataSetState::Insert)
        dialog.setStoredPassword(QString());
    QString password;
    // CurrentUserNo is 0 while inserting.
    if (dialog.Execute(CurrentUserNo(), password) != QDialog::Accepted)
        return;
    const bool wasEditing = m_table->isEditing();
    if (!wasEditing && !StartEdit())
        return;
    // The hash waits in m_pendingHash until AfterPost writes it for the posted row.
    m_pendingHash = HashPassword(password);
    // The plain password is overwritten with spaces before the string is cleared.
    password.fill(QLatin1Char(' '));
    password.clear();
    // The row counts as changed, so that leaving it posts the new password.
    m_table->setValue(QStringLiteral("Uprawnienia"), MemoFromBoxes());
    // If the password change itself started the edit, it is posted at once; an edit already open
    // waits for the user's own post.
    if (!wasEditing)
        Post();
}

// ---------------------------------------------------------------- user input

void TOperFormEditor::FieldEdited(QLineEdit* editor, const QString& field, const QString& text)
{
    if (m_loading)
        return;
    // The cursor is read before setValue, because the resulting fieldChanged reloads the edits.
    const int cursor = editor->cursorPosition();
    // Initials are stored upper case: typing "ab" stores "AB".
    const QString value = field == QLatin1String("Inicjaly") ? text.toUpper() : text;
    // If editing cannot start, for example when the right is refused, the edit is refilled from
    // the unchanged row.
    if (!m_table->isEditing() && !StartEdit()) {
        LoadFields();
        return;
    }
    m_table->setValue(field, value);
    // Showing the row again must not throw the cursor to the end.
    editor->setCursorPosition(std::min(cursor, int(editor->text().size())));
}

void TOperFormEditor::AktywnyClicked(bool checked)
{
    if (m_loading)
        return;
    if (!m_table->isEditing() && !StartEdit()) {
        LoadFields();
        return;
    }
    // Unticking Aktywny is checked as the row becoming inactive while holding MOOP as its boxes
    // now show.
    if (!checked && !KeepsManager(false, BoxesHold(Moop))) {
        LoadFields();
        return;
    }
    m_table->setValue(QStringLiteral("Aktywny"), checked ? QStringLiteral("T") : QStringLiteral("F"));
}

void TOperFormEditor::RightBoxClicked(QCheckBox* box, bool checked)
{
    // Restores the box's previous state without re-entering this handler.
    auto revert = [box, checked] {
        const QSignalBlocker block(box);
        box->setChecked(!checked);
    };
    // During an insert the right was already checked by BeforeInsertOrEdit, so only existing rows
    // check it and start an edit here.
    if (m_table->state() != db::DataSetState::Insert) {
        if (!TOperForm::HasRight(Moop, LoggedRights(), false)) {
            revert();
            return;
        }
        if (!m_table->isEditing() && !StartEdit()) {
            revert();
            return;
        }
    }
    // Unticking MOOP is checked as the row keeping its Aktywny value but losing MOOP.
    if (!checked && box->property("rightCode").toString() == Moop
        && !KeepsManager(m_table->asString(QStringLiteral("Aktywny")) == QLatin1String("T"), false)) {
        revert();
        return;
    }
    // Written at once, so that moving to another row posts the change.
    m_table->setValue(QStringLiteral("Uprawnienia"), MemoFromBoxes());
}

bool TOperFormEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == edtNazwisko || watched == edtImie))
        UpdateInitials();
    // The event is never consumed; only focus loss on the two name fields is acted on.
    return QObject::eventFilter(watched, event);
}

void TOperFormEditor::UpdateInitials()
{
    if (!m_table || !m_table->isEditing())
        return;
    // Built from the trimmed first letters, first name first: "jan" and "kowalski" give "JK", two
    // empty names give "". Any initials typed by hand are replaced.
    const QString imie = m_table->asString(QStringLiteral("Imie")).trimmed();
    const QString nazwisko = m_table->asString(QStringLiteral("Nazwisko")).trimmed();
    QString initials;
    if (!imie.isEmpty())
        initials += imie.left(1).toUpper();
    if (!nazwisko.isEmpty())
        initials += nazwisko.left(1).toUpper();
    if (m_table->asString(QStringLiteral("Inicjaly")) != initials)
        m_table->setValue(QStringLiteral("Inicjaly"), initials);
}

QString TOperFormEditor::MemoFromBoxes() const
{
    QStringList codes;
    // Codes come out in catalogue order, one per line: ticked X and Y give "X\nY".
    for (QCheckBox* box : RightBoxes)
        if (box->isChecked())
            codes << box->property("rightCode").toString();
    // No right ticked leaves one empty line.
    return codes.join(QLatin1Char('\n'));
}

bool TOperFormEditor::BoxesHold(const QString& code) const
{
    // The first box with the code decides; an unknown code gives false.
    for (QCheckBox* box : RightBoxes)
        if (box->property("rightCode").toString() == code)
            return box->isChecked();
    return false;
}

QCheckBox* TOperFormEditor::RightBox(const QString& code) const
{
    for (QCheckBox* box : RightBoxes)
        if (box->property("rightCode").toString() == code)
            return box;
    return nullptr;
}

bool TOperFormEditor::KeepsManager(bool active, bool holdsMoop) const
{
    // The row keeps MOOP itself and stays active, so a holder remains without asking the database.
    if (active && holdsMoop)
        return true;
    const int current = CurrentUserNo();
    db::Query q(m_table->database());
    q.setSql(QStringLiteral("SELECT UserNo, Uprawnienia FROM Operator WHERE Aktywny = :Aktywny"));
    q.setParam(QStringLiteral("Aktywny"), QStringLiteral("T"));
    q.open();
    bool currentHeld = false;
    // The query reads stored rows, not the pending edit. Any other active holder is enough, and
    // the current row's stored MOOP is only remembered.
    for (q.first(); !q.eof(); q.next()) {
        const bool holds = TOperForm::MemoLines(q.asString(QStringLiteral("Uprawnienia"))).contains(Moop);
        if (q.asInt(QStringLiteral("UserNo")) == current)
            currentHeld = holds;
        else if (holds)
            return true;
    }
    // The first operator of an empty table must be able to manage the rest.
    db::Query count(m_table->database());
    count.setSql(QStringLiteral("SELECT count(*) AS N FROM Operator"));
    count.open();
    const bool firstOperator = count.asInt(QStringLiteral("N")) == 0;
    // If the current row held no MOOP in the stored data and the table has rows, the change takes
    // nothing away. Otherwise, such as when it is the only active holder or the first operator of
    // an empty table, the warning is shown.
    if (!currentHeld && !firstOperator)
        return true;   // nobody manages operators now: nothing to keep
    ui::MessageBox::warning(LastManagerText(), ui::MessageBox::Button::Ok, QString(), &m_form);
    return false;
}

// ---------------------------------------------------------------- table events

void TOperFormEditor::OnScroll()
{
    // Within an edit the boxes hold unposted ticks and are not reloaded.
    if (m_table->state() == db::DataSetState::Edit)
        return;
    if (m_table->state() == db::DataSetState::Browse) {
        // A password typed for the previous row must not be written to this one.
        m_pendingHash.reset();
        if (!TOperForm::HasRight(Moop, LoggedRights(), true)) {
            // Without the right to manage operators, the rights panel is offered only on the
            // logged-in operator's own row.
            const bool own = CurrentUserNo() == LoggedUserNo();
            if (!own)
                ShowRights(false);
            btnUprawnienia->setEnabled(own);
        }
    }
    LoadRightBoxes();
}

void TOperFormEditor::BeforeInsertOrEdit()
{
    // Throwing db::Abort cancels the insert or edit before it starts.
    if (!TOperForm::HasRight(Moop, LoggedRights(), false))
        throw db::Abort();
}

void TOperFormEditor::BeforeDelete()
{
    // Checks run in order: right, not oneself, a manager remains, then the user's confirmation.
    // Any refusal aborts the delete.
    if (!TOperForm::HasRight(Moop, LoggedRights(), false))
        throw db::Abort();
    if (CurrentUserNo() == LoggedUserNo()) {
        ui::MessageBox::warning(QStringLiteral("Nie można usuwać siebie z systemu."), ui::MessageBox::Button::Ok,
                                QString(), &m_form);
        throw db::Abort();
    }
    if (!KeepsManager(false, false))
        throw db::Abort();
    if (!ui::MessageBox::askYesNo(QStringLiteral("Czy usunąć wybranego operatora ?"), QString(), &m_form))
        throw db::Abort();
}

void TOperFormEditor::BeforePost()
{
    QString missing;
    // With both names empty the message reads "Brak nazwiska, imienia operatora."; with one, only
    // that name is listed.
    if (m_table->asString(QStringLiteral("Nazwisko")).trimmed().isEmpty())
        missing += QStringLiteral("Brak") + QStringLiteral(" nazwiska");
    if (m_table->asString(QStringLiteral("Imie")).trimmed().isEmpty())
        missing += (missing.isEmpty() ? QStringLiteral("Brak") : QStringLiteral(",")) + QStringLiteral(" imienia");
    if (!missing.isEmpty()) {
        missing += QStringLiteral(" operatora.");
        ui::MessageBox::show(ui::MessageBox::Kind::Confirmation, missing, ui::MessageBox::Button::Ok, QString(),
                             &m_form);
        throw db::Abort();
    }
    // Leaving the row through the grid asks first; a refusal keeps the edit and the row.
    if (m_movingInGrid && ConfirmSaveChanges(&m_form) != ui::MessageBox::Button::Yes)
        throw db::Abort();
    // The memo is rewritten from the boxes so the manager check and the post both see the current
    // ticks.
    m_table->setValue(QStringLiteral("Uprawnienia"), MemoFromBoxes());
    if (!KeepsManager(m_table->asString(QStringLiteral("Aktywny")) == QLatin1String("T"), BoxesHold(Moop)))
        throw db::Abort();
    // Recorded here because after the post the state is browse and the row may have moved.
    m_postingOwnRow = m_table->state() == db::DataSetState::Edit && CurrentUserNo() == LoggedUserNo();
}

void TOperFormEditor::AfterPost()
{
    // Read after the post, so a newly inserted row gives its own number.
    const int userNo = m_table->asInt(QStringLiteral("UserNo"));
    const bool ownRow = m_postingOwnRow;
    m_postingOwnRow = false;
    // The hash goes in a separate UPDATE keyed on UserNo after the row itself is saved.
    if (m_pendingHash) {
        const QString hash = *m_pendingHash;
        m_pendingHash.reset();
        db::Query update(m_table->database());
        update.setSql(QStringLiteral("UPDATE Operator SET Haslo = :Haslo WHERE UserNo = :UserNo"));
        update.setParam(QStringLiteral("Haslo"), hash);
        update.setParam(QStringLiteral("UserNo"), userNo);
        update.exec();
    }
    // Editing one's own rights updates the session's rights at once.
    if (ownRow && MainForm)
        MainForm->Rights = TOperForm::RightsFromMemo(m_table->asString(QStringLiteral("Uprawnienia")));
    // Both tables are refreshed so the grid and the main table show the saved row.
    m_table->refresh();
    if (m_mainTable && m_mainTable->isOpen())
        m_mainTable->refresh();
    grdOperator->setFocus();
}

OperatorCardData TOperFormEditor::CardData() const
{
    OperatorCardData d;
    // With no operator the row fields keep their defaults, but the rights list is still filled
    // from the boxes.
    if (m_table->isOpen() && !m_table->isEmpty()) {
        d.nazwisko = m_table->asString(QStringLiteral("Nazwisko"));
        d.imie = m_table->asString(QStringLiteral("Imie"));
        d.inicjaly = m_table->asString(QStringLiteral("Inicjaly"));
        d.userNo = m_table->asInt(QStringLiteral("UserNo"));
        d.aktywny = m_table->asString(QStringLiteral("Aktywny")) == QLatin1String("T");
    }
    for (const QCheckBox* box : RightBoxes)
        d.rights.append({box->text(), box->isChecked()});
    return d;
}

bool TOperFormEditor::PrintCard()
{
    OperatorCard card(CardData());
    UsePreviewSwitch(*ReportPrinter);
    ReportPrinter->documentTitle = QStringLiteral("Karta operatora");
    // The card's handlers are bound for this run only.
    struct Unbind
    {
        report::ReportSystem* rs;
        // Handlers are cleared on every exit, including an exception thrown by execute.
        ~Unbind() { rs->clearEvents(); }
    } unbind{ReportPrinter};
    // Cleared before binding as well, so no handler from an earlier run stays attached.
    ReportPrinter->clearEvents();
    card.bind(*ReportPrinter);
    UseSettingsPrinter();
    // The result of the report run is returned as the method's result.
    return ReportPrinter->execute(&m_form);
}
