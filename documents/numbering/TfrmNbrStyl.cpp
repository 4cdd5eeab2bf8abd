/*
 * Edits numbering series, which are the NumeracjaStyl rows, together with their counter streams,
 * which are the LastNumbers rows per period. A grid and navigator move through TableNbrStyl. Name
 * and picture are bound through TRecordLinks, the break style through a radio group and the layout
 * through a SQL combo. The year and month combos, and the counters of the selected stream, come
 * from one LastNumbers query shared by three list helpers. StreamMode is the shared state:
 * smBrowse shows, smCounters edits an existing stream, smNewStream enters a new one, and smRefresh
 * mutes the handlers while lists are refilled. Saving a stream posts any pending series row in the
 * same transaction, and hooks on the table check the layout, assign keys and block deleting used
 * series.
 */
#include "documents/numbering/TfrmNbrStyl.h"
#include "core/controls/FormBuild.h"

#include "core/DbUtil.h"
#include "core/controls/TSQLComboBox.h"
#include "core/controls/TVLMDBGrid.h"
#include "documents/numbering/NumberCounters.h"
#include "documents/numbering/Numbering.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/numbering/TfrmNbrStylFormat.h"
#include "platform/db/GridModel.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using Btn = ui::MessageBox::Button;

namespace {

constexpr int kNbrStylHelpTopic = 10601;
// The upper bound of the three counter spin boxes, so no counter can be typed above nine digits.
constexpr int kCounterMax = 999999999;

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint = {})
{
    // autoDefault is off, so a focused button does not become the dialog's default and get pressed
    // by Enter.
    auto* b = named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QSpinBox* counterEdit(QWidget* parent, const char* name)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(0, kCounterMax);
    s->setAlignment(Qt::AlignRight);
    s->setMinimumWidth(100);
    return s;
}

// A whole number typed in a period box; ok is false for anything else.
int periodNumber(const QComboBox* box, bool* ok)
{
    // Surrounding blanks are ignored: " 2005 " gives 2005, while an empty or non-numeric text sets
    // ok to false.
    return box->currentText().trimmed().toInt(ok);
}

} // namespace

TfrmNbrStyl::TfrmNbrStyl(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNbrStyl"));
    setWindowTitle(QStringLiteral("Ciągi numeracji dokumentów"));
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);
    setProperty("helpContext", kNbrStylHelpTopic);

    db::Database& database = db::Database::main();
    TableNbrStyl = new db::Table(QStringLiteral("NumeracjaStyl.DB"), database, this);
    TableNbrStyl->setObjectName(QStringLiteral("TableNbrStyl"));
    NbrModel = new db::GridModel(database, this);
    NbrModel->setTable(TableNbrStyl);
    NbrModel->addColumn(QStringLiteral("Nazwa"), QStringLiteral("Nazwa"));
    // The query has no parent and is deleted by the destructor. It is closed after each change to
    // LastNumbers before the lists read it again. The year list keys on the series, the month list
    // on series and year, and the numbers list on the full period key.
    qrySelKey = new db::Query(database);
    qrySelKey->add(QStringLiteral("Select * from LastNumbers"));
    qrySelKey->add(QStringLiteral("Order by NumerStylNo, YearVal, MonthVal"));
    SQLListYear.SetQuery(qrySelKey);
    SQLListYear.SetDistinct(true);
    SQLListYear.SetKeyFieldNames({QStringLiteral("NumerStylNo")});
    SQLListYear.SetFieldToViewName(QStringLiteral("YearVal"));
    SQLListMonth.SetQuery(qrySelKey);
    SQLListMonth.SetDistinct(true);
    SQLListMonth.SetKeyFieldNames({QStringLiteral("NumerStylNo"), QStringLiteral("YearVal")});
    SQLListMonth.SetFieldToViewName(QStringLiteral("MonthVal"));
    SQLListNumbers.SetQuery(qrySelKey);
    SQLListNumbers.SetKeyFieldNames(
        {QStringLiteral("NumerStylNo"), QStringLiteral("YearVal"), QStringLiteral("MonthVal")});

    // The widgets are built before the hooks because the hooks use them, and before the table
    // opens so that its first signals find them.
    BuildWindow();
    HookTable();

    // FormCreate.
    GuardedRun(this, [this] {
        TableNbrStyl->open();
        NbrModel->select();
        // The layout items are loaded before ShowStreams, which selects the row's layout by key
        // among them.
        cboKsztaltDok->LoadItems();
        SetStreamMode(smBrowse);
        ShowBreakStyle();
        ShowStreams();
    });
}

TfrmNbrStyl::~TfrmNbrStyl()
{
    // The grid's model must not outlive its table's signals.
    TableNbrStyl->beforeInsert = nullptr;
    TableNbrStyl->afterInsert = nullptr;
    TableNbrStyl->beforePost = nullptr;
    TableNbrStyl->afterPost = nullptr;
    TableNbrStyl->afterCancel = nullptr;
    TableNbrStyl->beforeDelete = nullptr;
    // The hooks and connections capture this and are cleared in the destructor body. The table is
    // a child of the window and is destroyed only afterwards, so without this they could run on a
    // half-destroyed window.
    disconnect(TableNbrStyl, nullptr, this, nullptr);
    delete qrySelKey;
}

void TfrmNbrStyl::BuildWindow()
{
    DBGridNbr = named(new TVLMDBGrid(this), "DBGridNbr");
    DBGridNbr->SetDataModel(NbrModel);
    DBGridNbr->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridNbr->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridNbr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridNbr->horizontalHeader()->setStretchLastSection(true);
    DBGridNbr->setMinimumWidth(190);
    DBNavigatorNbrStyl = new TDBNavigator(this);
    DBNavigatorNbrStyl->setObjectName(QStringLiteral("DBNavigatorNbrStyl"));
    DBNavigatorNbrStyl->SetDataSet(TableNbrStyl);
    // Refresh is hidden; btnRefresh also reloads the streams and the layout list.
    DBNavigatorNbrStyl->button(TDBNavigator::nbRefresh)->setVisible(false);
    // The navigator's buttons call the window's own series methods, which add GuardedRun,
    // transactions and the stream-mode rules.
    DBNavigatorNbrStyl->OnInsert = [this] { InsertSeries(); };
    DBNavigatorNbrStyl->OnEdit = [this] { EditSeries(); };
    DBNavigatorNbrStyl->OnPost = [this] { PostSeries(); };
    DBNavigatorNbrStyl->OnCancel = [this] { CancelSeries(); };
    DBNavigatorNbrStyl->OnDelete = [this] { DeleteSeries(); };

    auto* nameLabel = new QLabel(QStringLiteral("Nazwa numeracji:"), this);
    EditNAZWA = named(new QLineEdit(this), "EditNAZWA");
    nameLabel->setBuddy(EditNAZWA);

    TypNumeracji = named(new QGroupBox(QStringLiteral(" Okres numeracji "), this), "TypNumeracji");
    rbCiagly = named(new QRadioButton(QStringLiteral("Ciągły"), TypNumeracji), "rbCiagly");
    rbRoczny = named(new QRadioButton(QStringLiteral("Roczny"), TypNumeracji), "rbRoczny");
    rbMiesieczny = named(new QRadioButton(QStringLiteral("Miesięczny"), TypNumeracji), "rbMiesieczny");
    TypNumeracjiGroup = new QButtonGroup(this);
    // The button ids equal the BreakStyle values, so a clicked id is stored in the field as it is.
    TypNumeracjiGroup->addButton(rbCiagly, BreakContinuous);
    TypNumeracjiGroup->addButton(rbRoczny, BreakYearly);
    TypNumeracjiGroup->addButton(rbMiesieczny, BreakMonthly);
    auto* tl = new QHBoxLayout(TypNumeracji);
    tl->addWidget(rbCiagly);
    tl->addWidget(rbRoczny);
    tl->addWidget(rbMiesieczny);
    tl->addStretch(1);
    connect(TypNumeracjiGroup, &QButtonGroup::idClicked, this, [this](int id) {
        GuardedRun(this, [this, id] {
            // With no series row and no insert pending, nothing is written. ShowBreakStyle below
            // then resets the radios to the stored value.
            if (!TableNbrStyl->isOpen() || (TableNbrStyl->isEmpty() && !TableNbrStyl->isEditing()))
                return;
            if (!TableNbrStyl->isEditing())
                TableNbrStyl->edit();
            TableNbrStyl->setValue(QStringLiteral("BreakStyle"), id);
        });
        // The radios are shown from the stored field afterwards, so a failed write does not leave
        // a wrong button checked.
        ShowBreakStyle();
        TypNumeracjiChange();
    });

    auto* pictureLabel = new QLabel(QStringLiteral("Postać numeru:"), this);
    EditNUMERPICTURE = named(new QLineEdit(this), "EditNUMERPICTURE");
    pictureLabel->setBuddy(EditNUMERPICTURE);
    SpeedButton1 = named(new QToolButton(this), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("Wywołuje okno edycji \npostaci numeru"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmNbrStyl::SpeedButton1Click);

    auto* layoutLabel = new QLabel(QStringLiteral("Kształt dokumentu"), this);
    cboKsztaltDok = named(new TSQLComboBox(this), "cboKsztaltDok");
    // The layouts are the DocSetup rows of page 0, keyed by ObjectNo, which is the number stored
    // in KsztaltDok.
    cboKsztaltDok->SetSQL({QStringLiteral("select PageNo, ObjectNo, LabelText from DocSetup"),
                           QStringLiteral("where PageNo = 0")});
    cboKsztaltDok->SetNameFieldView(QStringLiteral("LabelText"));
    cboKsztaltDok->SetNameKeyField(QStringLiteral("ObjectNo"));
    cboKsztaltDok->OnClick = [this](TSQLComboBox*) { cboKsztaltDokListPick(); };
    layoutLabel->setBuddy(cboKsztaltDok);

    grpOstatniNumer = named(new QGroupBox(QStringLiteral(" Ostatni numer "), this), "grpOstatniNumer");
    lblTotal = named(new QLabel(QStringLiteral("ogólnie:"), grpOstatniNumer), "lblTotal");
    lblYear = named(new QLabel(QStringLiteral("w roku:"), grpOstatniNumer), "lblYear");
    lblMonth = named(new QLabel(QStringLiteral("w miesiącu:"), grpOstatniNumer), "lblMonth");
    edtTotal = counterEdit(grpOstatniNumer, "edtTotal");
    edtYear = counterEdit(grpOstatniNumer, "edtYear");
    edtMonth = counterEdit(grpOstatniNumer, "edtMonth");
    cboYear = named(new QComboBox(grpOstatniNumer), "cboYear");
    cboMonth = named(new QComboBox(grpOstatniNumer), "cboMonth");
    for (QComboBox* box : {cboYear, cboMonth}) {
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(80);
        // activated fires only on a user's choice, so refilling the combos in code does not reach
        // cboListPick.
        connect(box, qOverload<int>(&QComboBox::activated), this, [this, box] { cboListPick(box); });
    }
    for (QSpinBox* e : {edtTotal, edtYear, edtMonth})
        connect(e, &QSpinBox::valueChanged, this, &TfrmNbrStyl::editChange);
    lblStrumienie = named(new QLabel(QStringLiteral("Strumienie numeracji:"), grpOstatniNumer), "lblStrumienie");
    btnInsert = button(grpOstatniNumer, "btnInsert", QStringLiteral("&Dodaj"), QStringLiteral("Dodaje nowy \nstrumień"));
    btnDel = button(grpOstatniNumer, "btnDel", QStringLiteral("U&suń"), QStringLiteral("Usuwa wybrany \nstrumień"));
    btnPost = button(grpOstatniNumer, "btnPost", QStringLiteral("&Zapisz"), QStringLiteral("Zapisuje poprawki"));
    btnCancel = button(grpOstatniNumer, "btnCancel", QStringLiteral("C&ofnij"), QStringLiteral("Cofa zmiany"));
    connect(btnInsert, &QPushButton::clicked, this, &TfrmNbrStyl::btnInsertClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmNbrStyl::btnDelClick);
    connect(btnPost, &QPushButton::clicked, this, &TfrmNbrStyl::btnPostClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmNbrStyl::btnCancelClick);

    auto* cg = new QGridLayout(grpOstatniNumer);
    cg->addWidget(lblTotal, 0, 0);
    cg->addWidget(edtTotal, 0, 2);
    cg->addWidget(lblYear, 1, 0);
    cg->addWidget(cboYear, 1, 1);
    cg->addWidget(edtYear, 1, 2);
    cg->addWidget(lblMonth, 2, 0);
    cg->addWidget(cboMonth, 2, 1);
    cg->addWidget(edtMonth, 2, 2);
    cg->setColumnStretch(3, 1);
    cg->addWidget(lblStrumienie, 3, 0, 1, 4);
    auto* streamButtons = new QHBoxLayout;
    streamButtons->addWidget(btnInsert);
    streamButtons->addWidget(btnDel);
    streamButtons->addWidget(btnPost);
    streamButtons->addWidget(btnCancel);
    streamButtons->addStretch(1);
    cg->addLayout(streamButtons, 4, 0, 1, 4);

    btnRefresh = button(this, "btnRefresh", QStringLiteral("Odśwież"));
    btnHelp = button(this, "btnHelp", QStringLiteral("Pomo&c"));
    btnClose = button(this, "btnClose", QStringLiteral("Zamknij"));
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmNbrStyl::btnRefreshClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmNbrStyl::btnHelpClick);
    ui::Help::hideWithoutFile(btnHelp);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // The name and picture edits are bound here, and Links->Flush() precedes every post so typed
    // text reaches the row.
    Links = new TRecordLinks(TableNbrStyl, this);
    Links->Link(EditNAZWA, QStringLiteral("Nazwa"));
    Links->Link(EditNUMERPICTURE, QStringLiteral("NumerPicture"));

    auto* left = new QVBoxLayout;
    left->addWidget(DBGridNbr, 1);
    left->addWidget(DBNavigatorNbrStyl);

    auto* form = new QGridLayout;
    form->addWidget(nameLabel, 0, 0);
    form->addWidget(EditNAZWA, 0, 1, 1, 2);
    form->addWidget(TypNumeracji, 1, 0, 1, 3);
    form->addWidget(pictureLabel, 2, 0);
    form->addWidget(EditNUMERPICTURE, 2, 1);
    form->addWidget(SpeedButton1, 2, 2);
    form->addWidget(layoutLabel, 3, 0);
    form->addWidget(cboKsztaltDok, 3, 1, 1, 2);
    form->addWidget(grpOstatniNumer, 4, 0, 1, 3);
    form->setColumnStretch(1, 1);
    form->setRowStretch(5, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addSpacing(8);
    body->addLayout(form, 3);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnRefresh);
    bottom->addWidget(btnHelp);
    bottom->addWidget(btnClose);

    auto* main = new QVBoxLayout(this);
    main->addLayout(body, 1);
    main->addLayout(bottom);
    resize(640, 420);
}

void TfrmNbrStyl::HookTable()
{
    // Clearing the combo makes beforePost refuse a new series until a layout is chosen.
    TableNbrStyl->beforeInsert = [this](db::Table&) {
        // TableNbrStylBeforeInsert: a new series has no layout until one is chosen.
        cboKsztaltDok->setCurrentIndex(-1);
    };
    // The navigator, not btnPost, saves a new series. PostSeries sees smNewStream, set by
    // StartNewStream, and goes to btnPostClick, which posts the series and then inserts its first
    // stream.
    TableNbrStyl->afterInsert = [this](db::Table&) {
        // TableNbrStylAfterInsert: its first stream is entered with it; the navigator posts.
        cboYear->clear();
        cboMonth->clear();
        // Resetting the shown series stops the next ShowStreams from keeping the previous series'
        // period.
        m_shownSeries = 0;
        StartNewStream();
        edtTotal->setValue(0);
        btnPost->setEnabled(false);
        btnCancel->setEnabled(false);
        // A new series is posted or cancelled before another one is chosen.
        DBGridNbr->setEnabled(false);
    };
    TableNbrStyl->beforePost = [this](db::Table& t) {
        // TableNbrStylBeforePost.
        if (cboKsztaltDok->currentIndex() < 0) {
            ui::MessageBox::information(QStringLiteral("Proszę wybrać kształt dokumentu"), Btn::Ok, QString(), this);
            throw db::Abort();
        }
        // A key is assigned only on insert, from NextId over NumeracjaStyl.NumerStylNo; an edited
        // series keeps its own.
        if (t.state() == db::DataSetState::Insert)
            t.setValue(QStringLiteral("NumerStylNo"),
                       NextId(t.database(), QStringLiteral("NumeracjaStyl"), QStringLiteral("NumerStylNo")));
    };
    TableNbrStyl->afterPost = [this](db::Table&) {
        // During btnPostClick m_saving skips this, because that method redraws after its commit.
        if (!m_saving && StreamMode == smBrowse)
            ShowStreams();
    };
    TableNbrStyl->afterCancel = [this](db::Table&) {
        if (StreamMode == smBrowse)
            ShowStreams();
    };
    TableNbrStyl->beforeDelete = [this](db::Table& t) {
        // TableNbrStylBeforeDelete: a series that numbered a document stays.
        const int series = t.asInt(QStringLiteral("NumerStylNo"));
        // The series is checked in both Faktura and Kasa in one query; limit 1 stops at the first
        // use found.
        db::Query used(t.database());
        used.add(QStringLiteral("select 1 from Faktura where NumerStylNo = :NumerStylNo"));
        used.add(QStringLiteral("union all"));
        used.add(QStringLiteral("select 1 from Kasa where NumerStylNo = :NumerStylNo"));
        used.add(QStringLiteral("limit 1"));
        used.setParam(QStringLiteral("NumerStylNo"), series);
        used.open();
        if (!used.isEmpty()) {
            ui::MessageBox::error(QStringLiteral("Nie można usunąć ciągu numeracji,\rponieważ był on już używany.\r"
                                                 "Operacja zostaje anulowana."),
                                  Btn::Ok, QString(), this);
            throw db::Abort();
        }
        if (!ui::MessageBox::askYesNo(QStringLiteral("Czy na pewno chcesz usunąć ciąg numeracji?"), QString(), this))
            throw db::Abort();
        // The series' counter rows are deleted only after both checks and the question pass, ahead
        // of the series row, in the caller's transaction.
        db::Query del(t.database());
        del.add(QStringLiteral("Delete from LastNumbers"));
        del.add(QStringLiteral("where NumerStylNo = :NumerStylNo"));
        del.setParam(QStringLiteral("NumerStylNo"), series);
        del.exec();
    };
    connect(TableNbrStyl, &db::Table::stateChanged, this, &TfrmNbrStyl::DataNbrStylStateChange);
    connect(TableNbrStyl, &db::Table::dataChanged, this, &TfrmNbrStyl::DataNbrStylDataChange);
}

// ---------------------------------------------------------------------------
// What is shown

int TfrmNbrStyl::CurrentSeries() const
{
    if (!TableNbrStyl->isOpen() || (TableNbrStyl->isEmpty() && !TableNbrStyl->isEditing()))
        return 0;
    return TableNbrStyl->asInt(QStringLiteral("NumerStylNo"));
}

int TfrmNbrStyl::CurrentBreakStyle() const
{
    if (!TableNbrStyl->isOpen() || (TableNbrStyl->isEmpty() && !TableNbrStyl->isEditing()))
        return BreakContinuous;
    const int b = TableNbrStyl->asInt(QStringLiteral("BreakStyle"));
    // Out-of-range values are clamped: 0 or less shows as continuous, 4 or more as monthly.
    return b <= BreakContinuous ? BreakContinuous : b >= BreakMonthly ? BreakMonthly : BreakYearly;
}

int TfrmNbrStyl::ShownYear() const
{
    bool ok = false;
    const int y = periodNumber(cboYear, &ok);
    return ok ? y : 0;
}

int TfrmNbrStyl::ShownMonth() const
{
    bool ok = false;
    const int m = periodNumber(cboMonth, &ok);
    // An unreadable or out-of-range month gives 1, for example "13", which is the MonthVal that
    // non-monthly rows carry.
    return ok && m >= 1 && m <= 12 ? m : 1;
}

bool TfrmNbrStyl::StreamExists(int series, int yearVal, int monthVal) const
{
    return NumberStreamExists(TableNbrStyl->database(), series, yearVal, monthVal);
}

void TfrmNbrStyl::ShowBreakStyle()
{
    const bool hasRow = TableNbrStyl->isOpen() && (!TableNbrStyl->isEmpty() || TableNbrStyl->isEditing());
    const int stored = hasRow ? TableNbrStyl->asInt(QStringLiteral("BreakStyle")) : 0;
    // Exclusivity is switched off so that every radio can be unchecked when the stored value, such
    // as 0 on a new row, matches none.
    TypNumeracjiGroup->setExclusive(false);
    for (QAbstractButton* b : TypNumeracjiGroup->buttons())
        b->setChecked(TypNumeracjiGroup->id(b) == stored);
    TypNumeracjiGroup->setExclusive(true);
    UpdatePeriodVisibility();
}

void TfrmNbrStyl::UpdatePeriodVisibility()
{
    const int b = CurrentBreakStyle();
    // Year widgets show for yearly and monthly series, and month widgets for monthly series only.
    for (QWidget* w : std::initializer_list<QWidget*>{lblYear, edtYear, cboYear})
        w->setVisible(b >= BreakYearly);
    for (QWidget* w : std::initializer_list<QWidget*>{lblMonth, edtMonth, cboMonth})
        w->setVisible(b >= BreakMonthly);
}

void TfrmNbrStyl::TypNumeracjiChange()
{
    UpdatePeriodVisibility();
    if (StreamMode == smBrowse)
        ShowStreams();
}

void TfrmNbrStyl::FillMonths(const QString& keep)
{
    cboMonth->clear();
    const int series = CurrentSeries();
    // Months are listed only for a monthly series with a year selected; otherwise the combo stays
    // empty.
    if (series == 0 || CurrentBreakStyle() < BreakMonthly || cboYear->currentIndex() < 0)
        return;
    SQLListMonth.SetKeyValue(QStringLiteral("NumerStylNo"), series);
    SQLListMonth.SetKeyValue(QStringLiteral("YearVal"), ShownYear());
    cboMonth->addItems(SQLListMonth.GetList());
    // The previous month text is kept if the new list still has it; otherwise the first item is
    // selected, or none if the list is empty.
    const int i = keep.isEmpty() ? -1 : cboMonth->findText(keep);
    cboMonth->setCurrentIndex(i >= 0 ? i : (cboMonth->count() > 0 ? 0 : -1));
}

void TfrmNbrStyl::ShowStreams()
{
    if (!TableNbrStyl->isOpen())
        return;
    // The lists refilled here show nothing of their own changes.
    const int saved = std::exchange(StreamMode, smRefresh);
    const auto restore = qScopeGuard([this, saved] { StreamMode = saved; });

    const int series = CurrentSeries();
    const int b = CurrentBreakStyle();
    // The period shown stays while the same series is shown (after a save,
    // a refresh, a deletion): a new stream is then seen at once.
    const bool keep = series == m_shownSeries;
    const QString year = keep ? cboYear->currentText() : QString();
    const QString month = keep ? cboMonth->currentText() : QString();
    cboYear->clear();
    cboMonth->clear();
    // A continuous series leaves both lists empty, and ShowCounters then reads its 1995 row.
    if (series != 0 && b >= BreakYearly) {
        SQLListYear.SetKeyValue(QStringLiteral("NumerStylNo"), series);
        cboYear->addItems(SQLListYear.GetList());
        const int i = year.isEmpty() ? -1 : cboYear->findText(year);
        cboYear->setCurrentIndex(i >= 0 ? i : (cboYear->count() > 0 ? 0 : -1));
        FillMonths(month);
    }
    m_shownSeries = series;
    UpdatePeriodVisibility();
    ShowCounters();
    // The layout is shown only in Browse, so a layout picked for a pending edit is not
    // overwritten.
    if (TableNbrStyl->state() == db::DataSetState::Browse) {
        const bool hasRow = !TableNbrStyl->isEmpty();
        cboKsztaltDok->SetKeyFieldValue(hasRow ? TableNbrStyl->asInt(QStringLiteral("KsztaltDok")) : -1);
        if (!hasRow)
            cboKsztaltDok->setCurrentIndex(-1);
    }
}

void TfrmNbrStyl::ShowCounters()
{
    // The lists refilled here show nothing of their own changes.
    const int saved = std::exchange(StreamMode, smRefresh);
    const auto restore = qScopeGuard([this, saved] { StreamMode = saved; });

    const int series = CurrentSeries();
    const int b = CurrentBreakStyle();
    // A yearly series with no year selected asks for year 0, finds no row and shows zeros.
    const int yearVal = b >= BreakYearly ? ShownYear() : kContinuousYear;
    const int monthVal = b >= BreakMonthly ? ShownMonth() : 1;
    SQLListNumbers.SetKeyValue(QStringLiteral("NumerStylNo"), series);
    SQLListNumbers.SetKeyValue(QStringLiteral("YearVal"), yearVal);
    SQLListNumbers.SetKeyValue(QStringLiteral("MonthVal"), monthVal);
    bool exists = false;
    int total = 0, inYear = 0, inMonth = 0;
    if (series != 0) {
        SQLListNumbers.SetFieldToViewName(QStringLiteral("NbrTotal"));
        const QStringList totals = SQLListNumbers.GetList();
        // A found row supplies the total from the list and the other two counters through GetText.
        exists = !totals.isEmpty();
        if (exists) {
            total = totals.first().toInt();
            SQLListNumbers.SetFieldToViewName(QStringLiteral("NbrYear"));
            inYear = SQLListNumbers.GetText().toInt();
            SQLListNumbers.SetFieldToViewName(QStringLiteral("NbrMonth"));
            inMonth = SQLListNumbers.GetText().toInt();
        }
    }
    edtTotal->setValue(total);
    edtYear->setValue(b >= BreakYearly ? inYear : 0);
    edtMonth->setValue(b >= BreakMonthly ? inMonth : 0);
    // Deleting is offered only from browse mode, for an existing stream whose three shown counters
    // are all 0.
    btnDel->setEnabled(saved == smBrowse && exists && edtTotal->value() == 0 && edtYear->value() == 0
                       && edtMonth->value() == 0);
}

// ---------------------------------------------------------------------------
// Modes

void TfrmNbrStyl::UpdateGrid()
{
    const bool editing = TableNbrStyl->isEditing();
    QPalette pal = DBGridNbr->palette();
    // The grid text turns grey while a stream is being edited and no series edit is pending.
    const bool black = StreamMode == smBrowse || editing;
    pal.setColor(QPalette::Text, black ? QColor(Qt::black) : QColor(0xC0, 0xC0, 0xC0));
    DBGridNbr->setPalette(pal);
}

void TfrmNbrStyl::LockForStream(bool locked)
{
    // While a stream is open, the series cannot be changed, restyled or navigated away from.
    for (QWidget* w : std::initializer_list<QWidget*>{DBGridNbr, DBNavigatorNbrStyl, TypNumeracji, SpeedButton1})
        w->setEnabled(!locked);
}

void TfrmNbrStyl::SetStreamMode(int mode)
{
    StreamMode = mode;
    switch (mode) {
    case smBrowse:
        btnPost->setEnabled(false);
        btnCancel->setEnabled(false);
        // Adding a stream needs either a current series or a row being edited.
        btnInsert->setEnabled(CurrentSeries() != 0 || TableNbrStyl->isEditing());
        for (QWidget* w : std::initializer_list<QWidget*>{TypNumeracji, SpeedButton1, DBNavigatorNbrStyl, EditNAZWA,
                                                          EditNUMERPICTURE, cboYear, cboMonth})
            w->setEnabled(true);
        // A new series is posted or cancelled before another one is chosen.
        DBGridNbr->setEnabled(TableNbrStyl->state() != db::DataSetState::Insert);
        cboYear->setEditable(false);
        cboMonth->setEditable(false);
        break;
    case smCounters:
    case smNewStream:
        btnPost->setEnabled(true);
        btnCancel->setEnabled(true);
        btnInsert->setEnabled(false);
        btnDel->setEnabled(false);
        break;
    default:
        break;
    }
    UpdateGrid();
}

void TfrmNbrStyl::StartNewStream()
{
    SetStreamMode(smNewStream);
    const QDate today = ui::Clock::today();
    // The combos become editable for typing a period. Today's year and month are appended and
    // selected, for example "2024" and "5"; cboListPick keeps that last item selected.
    cboYear->setEditable(true);
    cboMonth->setEditable(true);
    cboYear->addItem(QString::number(today.year()));
    cboYear->setCurrentIndex(cboYear->count() - 1);
    cboMonth->addItem(QString::number(today.month()));
    cboMonth->setCurrentIndex(cboMonth->count() - 1);
    // These setValue calls reach editChange, which ignores them because the mode is already
    // smNewStream.
    edtYear->setValue(0);
    edtMonth->setValue(0);
}

// ---------------------------------------------------------------------------
// Writing the counters (inside the save button's transaction)

void TfrmNbrStyl::UpdateCounters()
{
    db::Database& database = TableNbrStyl->database();
    const int series = CurrentSeries();
    const int b = CurrentBreakStyle();
    // A yearly series with no year selected gives yearVal 0. The row is then looked for again
    // under the current year, and created with the typed counters if missing.
    int yearVal = b >= BreakYearly ? ShownYear() : kContinuousYear;
    const int monthVal = b >= BreakMonthly ? ShownMonth() : 1;
    const int total = edtTotal->value();
    const int inYear = b >= BreakYearly ? edtYear->value() : 0;
    const int inMonth = b >= BreakMonthly ? edtMonth->value() : 0;

    // A series without the row shown gets it: the counters typed are not lost.
    if (!StreamExists(series, yearVal, monthVal)) {
        if (yearVal <= 0)
            yearVal = ui::Clock::today().year();
        if (!StreamExists(series, yearVal, monthVal))
            InsertNumberStream(database, series, yearVal, monthVal, total, inYear, inMonth);
    }

    // The typed total is written to every row of the series, not only to the row shown.
    WriteNumberCounters(database, series, b, yearVal, monthVal, total, inYear, inMonth);
}

void TfrmNbrStyl::InsertStream(bool& posted)
{
    db::Database& database = TableNbrStyl->database();
    bool ok = false;
    int year = periodNumber(cboYear, &ok);
    // An unreadable year becomes the current year and an unreadable month becomes 1.
    if (!ok || year <= 0)
        year = ui::Clock::today().year();
    int month = periodNumber(cboMonth, &ok);
    if (!ok || month < 1 || month > 12)
        month = 1;

    // A pending new series is posted first, so that beforePost gives it a NumerStylNo for the
    // stream. The posted flag tells btnPostClick to re-read the table if the transaction is rolled
    // back.
    if (TableNbrStyl->state() == db::DataSetState::Insert) {
        Links->Flush();
        TableNbrStyl->post();
        posted = true;
    }
    const int series = CurrentSeries();
    const int b = CurrentBreakStyle();
    const int yearVal = b >= BreakYearly ? year : kContinuousYear;
    const int monthVal = b >= BreakMonthly ? month : 1;
    // A duplicate period aborts, and btnPostClick rolls back, including the series just posted.
    if (StreamExists(series, yearVal, monthVal)) {
        ui::MessageBox::warning(QStringLiteral("Strumień numeracji dla tego okresu już istnieje."), Btn::Ok, QString(),
                                this);
        throw db::Abort();
    }

    int inYear = b >= BreakYearly ? edtYear->value() : 0;
    int yearMax = 0;
    // A new month takes at least the year's largest number: if 2005 holds 40, typing 0 stores 40.
    // Typing 45 stores 45, and every 2005 row is then rewritten to 45.
    if (b >= BreakMonthly) {
        // A month of a year already counted continues the year's number.
        yearMax = MaxYearNumber(database, series, yearVal);
        inYear = std::max(inYear, yearMax);
    }

    InsertNumberStream(database, series, yearVal, monthVal, edtTotal->value(), inYear,
                       b >= BreakMonthly ? edtMonth->value() : 0);

    // Every month of a year holds the year's one number.
    if (b >= BreakMonthly && inYear > yearMax)
        WriteYearNumber(database, series, yearVal, inYear);
}

// ---------------------------------------------------------------------------
// Handlers

void TfrmNbrStyl::DataNbrStylStateChange()
{
    // The window cannot be closed with the button while a series edit is pending.
    btnClose->setEnabled(!TableNbrStyl->isEditing());
    if (StreamMode == smBrowse)
        DBGridNbr->setEnabled(TableNbrStyl->state() != db::DataSetState::Insert);
    UpdateGrid();
}

void TfrmNbrStyl::DataNbrStylDataChange()
{
    // The radios follow every row change; the streams are redrawn only in browse mode.
    ShowBreakStyle();
    if (StreamMode == smBrowse) {
        ShowStreams();
        btnInsert->setEnabled(CurrentSeries() != 0 || TableNbrStyl->isEditing());
    }
}

void TfrmNbrStyl::cboListPick(QComboBox* box)
{
    // In a new stream, a pick from the list is undone back to the last item, the typed or proposed
    // period.
    if (StreamMode == smNewStream) {
        // The period of a new stream is the one typed or proposed.
        box->setCurrentIndex(box->count() - 1);
        return;
    }
    if (StreamMode != smBrowse)
        return;
    if (box == cboYear) {
        // The months are refilled in smRefresh so their own changes are ignored. ShowCounters then
        // runs in the restored browse mode, which allows the delete button.
        const int saved = std::exchange(StreamMode, smRefresh);
        FillMonths(QString());
        StreamMode = saved;
    }
    ShowCounters();
}

void TfrmNbrStyl::editChange()
{
    if (StreamMode != smBrowse)
        return;
    // Typing a counter on an unsaved new series starts new-stream entry instead of counter
    // editing.
    if (TableNbrStyl->state() == db::DataSetState::Insert) {
        StartNewStream();
        return;
    }
    if (CurrentSeries() == 0)
        return;
    // On an existing series, counters mode locks the series side and the period, so the save
    // applies to the stream shown.
    SetStreamMode(smCounters);
    LockForStream(true);
    for (QWidget* w : std::initializer_list<QWidget*>{EditNAZWA, EditNUMERPICTURE, cboYear, cboMonth})
        w->setEnabled(false);
}

void TfrmNbrStyl::btnPostClick()
{
    if (StreamMode != smCounters && StreamMode != smNewStream)
        return;
    // m_saving silences afterPost and lets PostSeries post directly while this save is running.
    m_saving = true;
    bool posted = false;
    const bool ok = GuardedRun(this, [this, &posted] {
        db::Transaction transaction(TableNbrStyl->database());
        try {
            if (StreamMode == smCounters)
                UpdateCounters();
            else
                InsertStream(posted);
            if (TableNbrStyl->isEditing()) {
                Links->Flush();
                TableNbrStyl->post();
                posted = true;
            }
            transaction.commit();
        } catch (...) {
            // After a rollback, a series row already posted on screen is re-read, so the grid does
            // not show a row the database no longer has. The rethrow lets GuardedRun return false.
            transaction.rollback();
            if (posted && TableNbrStyl->state() == db::DataSetState::Browse)
                TableNbrStyl->refresh();
            throw;
        }
    });
    // A failed save keeps the stream mode and the typed values, so the user can correct them and
    // save again.
    m_saving = false;
    if (!ok)
        return;
    // The query is closed before the lists are read, so the redraw reads the saved rows.
    qrySelKey->close();
    SetStreamMode(smBrowse);
    ShowStreams();
}

void TfrmNbrStyl::btnCancelClick()
{
    // Cancelling redraws from the database, which drops the typed counters or period.
    qrySelKey->close();
    SetStreamMode(smBrowse);
    ShowStreams();
}

void TfrmNbrStyl::btnInsertClick()
{
    if (StreamMode != smBrowse || (CurrentSeries() == 0 && !TableNbrStyl->isEditing()))
        return;
    StartNewStream();
    LockForStream(true);
    // In a new stream the name and picture stay editable, because a pending series is posted with
    // the stream, and the period combos are open for typing.
    for (QWidget* w : std::initializer_list<QWidget*>{EditNAZWA, EditNUMERPICTURE, cboYear, cboMonth})
        w->setEnabled(true);
}

void TfrmNbrStyl::btnDelClick()
{
    // The enabled state is checked again because the handler is connected directly.
    if (!btnDel->isEnabled() || StreamMode != smBrowse)
        return;
    if (!ui::MessageBox::askYesNo(QStringLiteral("Czy na pewno chcesz usunąć strumień numeracji?"), QString(), this))
        return;
    const int series = CurrentSeries();
    const int b = CurrentBreakStyle();
    // The row of the period shown is the one deleted. A continuous series deletes its 1995 row.
    const int yearVal = b >= BreakYearly ? ShownYear() : kContinuousYear;
    const int monthVal = b >= BreakMonthly ? ShownMonth() : 1;
    GuardedRun(this, [&] {
        db::Query del(TableNbrStyl->database());
        del.add(QStringLiteral("Delete from LastNumbers"));
        del.add(QStringLiteral("where NumerStylNo = :NumerStylNo and YearVal = :YearVal and MonthVal = :MonthVal"));
        del.setParam(QStringLiteral("NumerStylNo"), series);
        del.setParam(QStringLiteral("YearVal"), yearVal);
        del.setParam(QStringLiteral("MonthVal"), monthVal);
        del.exec();
    });
    // The display is redrawn even when the delete failed.
    qrySelKey->close();
    ShowStreams();
}

void TfrmNbrStyl::btnRefreshClick()
{
    if (StreamMode != smBrowse)
        return;
    GuardedRun(this, [this] {
        qrySelKey->close();
        // The table is re-read only when no edit is pending, so typed changes are not lost.
        if (!TableNbrStyl->isEditing())
            TableNbrStyl->refresh();
        // The selected layout key is kept across the reload of the layout list.
        const int key = cboKsztaltDok->KeyFieldValue();
        cboKsztaltDok->LoadItems();
        cboKsztaltDok->SetKeyFieldValue(key);
        ShowStreams();
    });
}

void TfrmNbrStyl::btnHelpClick() { ui::Help::context(kNbrStylHelpTopic); }

void TfrmNbrStyl::SpeedButton1Click()
{
    if (!TableNbrStyl->isOpen() || (TableNbrStyl->isEmpty() && !TableNbrStyl->isEditing()))
        return;
    TfrmNbrStylFormat dialog(this);
    // The format dialog gets the stored picture, the shown counters and today's date to work with.
    if (dialog.Execute(TableNbrStyl->asString(QStringLiteral("NumerPicture")), edtTotal->value(), edtYear->value(),
                       edtMonth->value(), ui::Clock::today())
        != QDialog::Accepted)
        return;
    const QString picture = dialog.Picture();
    GuardedRun(this, [this, &picture] {
        if (!TableNbrStyl->isEditing())
            TableNbrStyl->edit();
        // Storing the picture puts the row into edit, and the navigator's post then saves it.
        TableNbrStyl->setValue(QStringLiteral("NumerPicture"), picture);
    });
}

void TfrmNbrStyl::cboKsztaltDokListPick()
{
    if (!TableNbrStyl->isOpen() || (TableNbrStyl->isEmpty() && !TableNbrStyl->isEditing()))
        return;
    const int key = cboKsztaltDok->KeyFieldValue();
    // A negative key means no layout is selected; nothing is written.
    if (key < 0)
        return;
    GuardedRun(this, [this, key] {
        if (!TableNbrStyl->isEditing())
            TableNbrStyl->edit();
        TableNbrStyl->setValue(QStringLiteral("KsztaltDok"), key);
    });
}

// ---------------------------------------------------------------------------
// The navigator

void TfrmNbrStyl::InsertSeries()
{
    GuardedRun(this, [this] { TableNbrStyl->append(); });
}

void TfrmNbrStyl::EditSeries()
{
    GuardedRun(this, [this] { TableNbrStyl->edit(); });
}

void TfrmNbrStyl::PostSeries()
{
    // During stream editing, the navigator's post goes through btnPostClick so the stream and the
    // series are saved together. m_saving lets a post made during that save through directly.
    if ((StreamMode == smCounters || StreamMode == smNewStream) && !m_saving) {
        btnPostClick();
        return;
    }
    // A plain series post runs in its own transaction.
    GuardedRun(this, [this] {
        db::Transaction transaction(TableNbrStyl->database());
        Links->Flush();
        TableNbrStyl->post();
        transaction.commit();
    });
}

void TfrmNbrStyl::CancelSeries()
{
    const bool stream = StreamMode == smCounters || StreamMode == smNewStream;
    if (stream)
        StreamMode = smRefresh;   // the cancel below must not fill the display twice
    // The table's cancel fires afterCancel, which is muted here by smRefresh; btnCancelClick then
    // restores browse mode and redraws once.
    GuardedRun(this, [this] { TableNbrStyl->cancel(); });
    if (stream)
        btnCancelClick();
    else
        ShowStreams();
}

void TfrmNbrStyl::DeleteSeries()
{
    if (!TableNbrStyl->isOpen() || TableNbrStyl->isEmpty())
        return;
    // An unsaved new row is cancelled rather than deleted.
    if (TableNbrStyl->state() == db::DataSetState::Insert) {
        CancelSeries();
        return;
    }
    // beforeDelete asks again and may refuse, so two confirmations are needed before a series
    // goes.
    if (!ui::MessageBox::askYesNo(QStringLiteral("Usunąć rekord?"), QString(), this))
        return;
    GuardedRun(this, [this] {
        db::Transaction transaction(TableNbrStyl->database());
        TableNbrStyl->remove();
        transaction.commit();
    });
    qrySelKey->close();
    ShowStreams();
}

void TfrmNbrStyl::reject()
{
    // Esc does not close the window on a series being edited.
    if (TableNbrStyl->isEditing()) {
        // A beep replaces closing; the edit must be posted or cancelled first.
        QApplication::beep();
        return;
    }
    QDialog::reject();
}
