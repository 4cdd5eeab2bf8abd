/*
 * Runs the report chooser: a tree lists the printable reports, and picking one shows its option
 * page, which is blank, the VAT register, the document filter or the monthly totals. kNodes ties
 * each tree child to its page, its report kind and its help topic, so all three follow from the
 * child's index. Print turns the current page into a SalesVatRequest or a SummaryRequest, stores
 * it in that module's static and calls RunReport with the kind. The register's chosen numbering
 * series live as a joined id string in SelectedSeriesIds, which is rebuilt from a grid. The
 * options are read from stored values on construction and written back on close.
 */
#include "printing/reports/TfrmZestawienia.h"

#include "core/Util.h"
#include "core/controls/TDateEdit.h"
#include "core/controls/TRadioGroup.h"
#include "documents/sales/TDocListForm.h"
#include "documents/customers/TFirmyForm.h"
#include "platform/db/Database.h"
#include "platform/db/GuardedRun.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PolishFormat.h"
#include "platform/ui/StoredValues.h"
#include "printing/reports/ChooserFilter.h"
#include "printing/DoReport.h"
#include "printing/reports/DocListReport.h"
#include "printing/reports/ReportHandlers.h"
#include "printing/reports/SalesReports.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The stored-values section for the chooser's options.
const QString kSection = QStringLiteral("Zestawienia");

// One report in the tree: its caption, the PageControl page it shows, the kind used by
// HasReportKind and RunReport, and its help topic.
struct ReportNode
{
    const char* caption;
    int page;   // 1 register, 2 document list, 3 monthly
    int kind;
    int help;
};

// The order must match the tree, because selectedChild's index selects an entry. Child 0 takes the
// register branch in btnPrintClick, child 1 alone shows the date-sort box, and child 5 alone shows
// the customer group.
const ReportNode kNodes[] = {
    {"Rejestr sprzedaży", 1, 2, 41},
    {"Zestawienie dokumentów", 2, 3, 48},
    {"Zbiorcza sprzedaż z podziałem na miesiące / dni", 3, 4, 86},
    {"Sprzedaż z podziałem na towary", 2, 5, 107},
    {"Zbiorcza sprzedaż z podziałem na towary", 2, 6, 108},
    {"Sprzedaż z podziałem na kontrahentów", 2, 7, 109},
    {"Zbiorcza sprzedaż z podziałem na kontrahentów", 2, 8, 110},
    {"Sprzedaż z podziałem na kontrahentów i towary", 2, 9, 111},
};

template <class T>
T* withName(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A month below 1 wraps into the year before: (y, 0) gives December of y − 1, and (y, −1) gives
// November. Months above 12 are not wrapped.
QDate firstOf(int y, int m)
{
    while (m < 1) {
        m += 12;
        --y;
    }
    return QDate(y, m, 1);
}

QDate lastOf(int y, int m)
{
    const QDate f = firstOf(y, m);
    // The first day of the month plus daysInMonth − 1 days gives the last day.
    return f.addDays(f.daysInMonth() - 1);
}

} // namespace

// RunReport starts out calling DoReport. Being a static std::function, it can be replaced.
std::function<bool(QWidget*, int)> TfrmZestawienia::RunReport = [](QWidget* owner, int kind) {
    return DoReport(owner, kind);
};

// Tags select the range: 1 is the two previous months, 2 the previous month, 3 the last 14 days up
// to today, 4 the current month, 5 the current year, 1000 clears both dates, and 101 to 112 pick
// that month of this year. Any other tag leaves from and to as they were. In January, tag 1 gives
// the first of November through the last of December of the year before.
void TfrmZestawienia::UstalDaty(int tag, QDate& from, QDate& to)
{
    const QDate today = ui::Clock::today();
    const int y = today.year(), m = today.month();
    switch (tag) {
    case 1: from = firstOf(y, m - 2); to = lastOf(y, m - 1); break;
    case 2: from = firstOf(y, m - 1); to = lastOf(y, m - 1); break;
    case 3: from = today.addDays(-14); to = today; break;
    case 4: from = firstOf(y, m); to = lastOf(y, m); break;
    case 5: from = QDate(y, 1, 1); to = QDate(y, 12, 31); break;
    case 1000: from = QDate(); to = QDate(); break;
    default:
        if (tag >= 101 && tag <= 112) {
            from = firstOf(y, tag - 100);
            to = lastOf(y, tag - 100);
        }
        break;
    }
}

TfrmZestawienia::TfrmZestawienia(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZestawienia"));
    setWindowTitle(QStringLiteral("Wydruki"));
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);
    // Each report group is registered only if its kind is missing, so the chooser can be built
    // even when InstallReports has already run.
    if (!HasReportKind(2))
        RegisterSalesVatReport();
    if (!HasReportKind(3))
        RegisterDocListReports();
    if (!HasReportKind(5))
        RegisterSalesReports();

    TreeView = withName(new QTreeWidget(this), "TreeView");
    TreeView->setHeaderHidden(true);
    TreeView->setMinimumWidth(260);
    PageControl = withName(new QStackedWidget(this), "PageControl");
    // Page 0 is a blank page for the tree's root. Pages 1 to 3 are the ones ReportNode::page
    // refers to.
    PageControl->addWidget(new QWidget(this));
    PageControl->addWidget(buildRegisterPage());
    PageControl->addWidget(buildDocListPage());
    PageControl->addWidget(buildMonthlyPage());

    btnPrint = withName(new QPushButton(QStringLiteral("&Drukuj"), this), "btnPrint");
    btnHelp = withName(new QPushButton(QStringLiteral("&Pomoc"), this), "btnHelp");
    btnWyczysc = withName(new QPushButton(QStringLiteral("Domyślne"), this), "btnWyczysc");
    btnClose = withName(new QPushButton(QStringLiteral("Zamknij"), this), "btnClose");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnWyczysc);
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnClose);
    auto* top = new QHBoxLayout;
    top->addWidget(TreeView);
    top->addWidget(PageControl, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);

    // The print runs inside GuardedRun.
    connect(btnPrint, &QPushButton::clicked, this, [this] { GuardedRun(this, [this] { btnPrintClick(); }); });
    connect(btnHelp, &QPushButton::clicked, this, &TfrmZestawienia::btnHelpClick);
    connect(btnWyczysc, &QPushButton::clicked, this, &TfrmZestawienia::btnWyczyscClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    // The stored choices; a stored value that does not read selects nothing.
    ui::StoredValues stored(kSection);
    // Each pair is restored from the "chosen" flag alone, and the "all" button takes the opposite
    // state. The stored "all" flags are written but never read here.
    rbnWybranDok->setChecked(stored.readBool(QStringLiteral("rbnWybranDok.Checked")));
    rbnWszystDok->setChecked(!rbnWybranDok->isChecked());
    rbnWybrCiag->setChecked(stored.readBool(QStringLiteral("rbnWybrCiag.Checked")));
    rbnWszystCiag->setChecked(!rbnWybrCiag->isChecked());
    rbnWybranySymb->setChecked(stored.readBool(QStringLiteral("rbnWybranySymb.Checked")));
    rbnWszystSymb->setChecked(!rbnWybranySymb->isChecked());
    edtKontrahent->setText(stored.readString(QStringLiteral("edtKontrahent.Text")));
    seKod_fi->setValue(stored.readInt(QStringLiteral("seKod_fi.Value")));
    ckBezgotowkowe->setChecked(stored.readBool(QStringLiteral("ckBezgotowkowe.Checked")));

    buildTree();

    // The combo lists are filled from the database inside GuardedRun. The series combo is
    // re-selected by stored key, and findData gives −1 when that key no longer exists.
    GuardedRun(this, [&] {
        db::Query q(database());
        q.add("select NumerStylNo, Nazwa from NumeracjaStyl order by Nazwa");
        q.open();
        for (; !q.eof(); q.next())
            cboCiagNumeracji->addItem(q.asString("Nazwa"), q.asInt("NumerStylNo"));
        cboCiagNumeracji->setCurrentIndex(
            cboCiagNumeracji->findData(stored.readInt(QStringLiteral("cboCiagNumeracji_Item"), -1)));
        db::Query ix(database());
        ix.add("select distinct Indeks from Towary order by Indeks");
        ix.open();
        for (; !ix.eof(); ix.next())
            cboIndeks->addItem(ix.asString("Indeks"));
        db::Query sym(database());
        sym.add("select distinct Kod_tw, Symbol from Towary order by Symbol");
        sym.open();
        for (; !sym.eof(); sym.next())
            cboSymbolTowaru->addItem(sym.asString("Symbol"), sym.asInt("Kod_tw"));
    });
    // These three combos are restored by position. A stored index beyond the current list gives no
    // selection.
    const int ixItem = stored.readInt(QStringLiteral("cboIndexTowaru_Item"), -1);
    cboIndeks->setCurrentIndex(ixItem < cboIndeks->count() ? ixItem : -1);
    // Only a stored 1 selects the second option, and any other value selects the first.
    rgSymbolTowaru->SetItemIndex(stored.readInt(QStringLiteral("rgSymbolTowaru.ItemIndex")) == 1 ? 1 : 0);
    const int symItem = stored.readInt(QStringLiteral("cboSymbolTowaru_Item"), -1);
    cboSymbolTowaru->setCurrentIndex(symItem < cboSymbolTowaru->count() ? symItem : -1);
    const int typeItem = stored.readInt(QStringLiteral("cboTypDok_Item"), -1);
    cboTypDok->setCurrentIndex(typeItem < cboTypDok->count() ? typeItem : -1);

    // The document-list dates start empty, the register starts at the current month and year, and
    // the monthly range starts at one month back through today.
    DataOd->clearDate();
    DataDo->clearDate();
    const QDate today = ui::Clock::today();
    cboMiesiac1->setCurrentIndex(today.month() - 1);
    speRok1->setValue(today.year());
    edtDataDo->setDate(today);
    edtDataOd->setDate(today.addMonths(-1));

    // The stored series ids are restored first, because LoadSeriesList builds the grid and the
    // menu from them.
    SelectedSeriesIds = stored.readString(QStringLiteral("WybraneCiagiNumerID"));
    LoadSeriesList();
    updateVisibility();
    resize(860, 420);
}

TfrmZestawienia::~TfrmZestawienia() = default;

db::Database& TfrmZestawienia::database() const
{
    return db::Database::main();
}

void TfrmZestawienia::buildTree()
{
    auto* root = new QTreeWidgetItem(TreeView, {QStringLiteral("Rodzaj wydruku")});
    for (const ReportNode& n : kNodes)
        new QTreeWidgetItem(root, {QString::fromUtf8(n.caption)});
    TreeView->expandAll();
    // Every report's caption whole, without a scroll bar.
    const int captions = static_cast<QAbstractItemView*>(TreeView)->sizeHintForColumn(0);
    // The tree is at least as wide as its widest caption plus both frames and 8 pixels.
    TreeView->setMinimumWidth(std::max(TreeView->minimumWidth(), captions + 2 * TreeView->frameWidth() + 8));
    connect(TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { TreeViewChanging(item); });
    // Selecting the root fires currentItemChanged, because the connect above already runs, so the
    // blank page shows at start.
    TreeView->setCurrentItem(root);
}

// Returns −1 for the root or for no selection. Otherwise it returns the child's index under the
// root, which is also its index in kNodes.
int TfrmZestawienia::selectedChild() const
{
    QTreeWidgetItem* item = TreeView->currentItem();
    if (!item || !item->parent())
        return -1;
    return item->parent()->indexOfChild(item);
}

void TfrmZestawienia::TreeViewChanging(QTreeWidgetItem*)
{
    const int child = selectedChild();
    // The page comes from the table, and the root maps to blank page 0.
    PageControl->setCurrentIndex(child < 0 ? 0 : kNodes[child].page);
    setProperty("helpContext", helpTopic());
    // Switching reports always resets the customer choice to all.
    rbnKWszyscy->setChecked(true);
    updateVisibility();
}

void TfrmZestawienia::updateVisibility()
{
    const int child = selectedChild();
    gbKontrahenci->setVisible(child == 5);
    cbSortujDate->setVisible(child == 1);
    PageControl->setVisible(child >= 0);
    btnPrint->setVisible(child >= 0);
    // Reports whose printout is not in this program stay disabled.
    btnPrint->setEnabled(child >= 0 && HasReportKind(kNodes[child].kind));
    // Each combo or edit shows only while its "chosen" option is selected.
    cboCiagNumeracji->setVisible(rbnWybrCiag->isChecked());
    cboTypDok->setVisible(rbnWybranDok->isChecked());
    cboIndeks->setVisible(rbnWybranySymb->isChecked());
    cboSymbolTowaru->setVisible(rgSymbolTowaru->ItemIndex() == 1);
    edtDataOd->setVisible(rbnWybranyMies->isChecked());
    edtDataDo->setVisible(rbnWybranyMies->isChecked());
    const bool chosen = rbnKWybrany->isChecked();
    seKod_fi->setVisible(chosen);
    edtKontrahent->setVisible(chosen);
    btnKontrahenci->setVisible(chosen);
}

QWidget* TfrmZestawienia::buildRegisterPage()
{
    auto* page = withName(new QWidget(this), "tsRejestr");
    cboMiesiac1 = withName(new QComboBox(page), "cboMiesiac1");
    for (int m = 1; m <= 12; ++m)
        cboMiesiac1->addItem(ui::monthName(m));
    speRok1 = withName(new QSpinBox(page), "speRok1");
    speRok1->setRange(0, 9999);
    // Column 1 is hidden and holds each chosen series' key as text. RebuildSeriesIds reads the
    // keys from there.
    sgWybraneCiagi = withName(new QTableWidget(1, 2, page), "sgWybraneCiagi");
    sgWybraneCiagi->setHorizontalHeaderLabels({QStringLiteral("Wybrane ciągi numeracji"), QString()});
    sgWybraneCiagi->setColumnHidden(1, true);
    sgWybraneCiagi->horizontalHeader()->setStretchLastSection(true);
    sgWybraneCiagi->verticalHeader()->hide();
    sgWybraneCiagi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgWybraneCiagi->setSelectionBehavior(QAbstractItemView::SelectRows);
    btnCiagiNumeracji = withName(new QToolButton(page), "btnCiagiNumeracji");
    btnCiagiNumeracji->setText(QStringLiteral("Ciągi numeracji"));
    btnCiagiNumeracji->setPopupMode(QToolButton::InstantPopup);
    pmCiagiNumeracji = withName(new QMenu(btnCiagiNumeracji), "pmCiagiNumeracji");
    btnCiagiNumeracji->setMenu(pmCiagiNumeracji);
    btnUsunCiag = withName(new QPushButton(QStringLiteral("Usuń"), page), "btnUsunCiag");
    connect(btnUsunCiag, &QPushButton::clicked, this, &TfrmZestawienia::btnUsunCiagClick);
    // A double-click on a row removes it, the same as Usuń.
    connect(sgWybraneCiagi, &QTableWidget::cellDoubleClicked, this, [this] { btnUsunCiagClick(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Miesiąc:"), cboMiesiac1);
    form->addRow(QStringLiteral("Rok:"), speRok1);
    auto* seriesButtons = new QHBoxLayout;
    seriesButtons->addWidget(btnCiagiNumeracji);
    seriesButtons->addWidget(btnUsunCiag);
    seriesButtons->addStretch();
    auto* l = new QVBoxLayout(page);
    l->addLayout(form);
    l->addWidget(sgWybraneCiagi);
    l->addLayout(seriesButtons);
    return page;
}

QWidget* TfrmZestawienia::buildDocListPage()
{
    auto* page = withName(new QWidget(this), "tsListaDok");
    DataOd = withName(new TDateEdit(page, TDateEdit::Empty::Allowed), "DataOd");
    DataDo = withName(new TDateEdit(page, TDateEdit::Empty::Allowed), "DataDo");
    DataOd->SetCaption(QStringLiteral("Data od"));
    DataDo->SetCaption(QStringLiteral("Data do"));
    btnZakresy = withName(new QToolButton(page), "btnZakresy");
    btnZakresy->setText(QStringLiteral("Okres"));
    btnZakresy->setPopupMode(QToolButton::InstantPopup);
    pmZakresy = withName(new QMenu(btnZakresy), "pmZakresy");
    // Each period item keeps its tag and passes it to WyborOkresu.
    auto addPeriod = [this](QMenu* menu, const QString& caption, int tag) {
        QAction* a = menu->addAction(caption);
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { WyborOkresu(tag); });
    };
    addPeriod(pmZakresy, QStringLiteral("Poprzednie 2 miesiące"), 1);
    addPeriod(pmZakresy, QStringLiteral("Poprzedni miesiąc"), 2);
    addPeriod(pmZakresy, QStringLiteral("Poprzednie 2 tygodnie"), 3);
    addPeriod(pmZakresy, QStringLiteral("Bieżący miesiąc"), 4);
    addPeriod(pmZakresy, QStringLiteral("Bieżący rok"), 5);
    QMenu* months = pmZakresy->addMenu(QStringLiteral("Wybrany miesiąc"));
    const char* names[] = {"Styczeń", "Luty", "Marzec", "Kwiecień", "Maj", "Czerwiec", "Lipiec", "Sierpień",
                           "Wrzesień", "Październik", "Listopad", "Grudzień"};
    for (int m = 1; m <= 12; ++m)
        addPeriod(months, QString::fromUtf8(names[m - 1]), 100 + m);
    pmZakresy->addSeparator();
    addPeriod(pmZakresy, QStringLiteral("Wyczyść"), 1000);
    btnZakresy->setMenu(pmZakresy);
    cbSortujDate = withName(new QCheckBox(QStringLiteral("Sortuj\ndatę"), page), "cbSortujDate");

    auto* series = new QGroupBox(QStringLiteral("Ciąg numeracji"), page);
    rbnWszystCiag = withName(new QRadioButton(QStringLiteral("Wszystkie"), series), "rbnWszystCiag");
    rbnWybrCiag = withName(new QRadioButton(QStringLiteral("Wybrany :"), series), "rbnWybrCiag");
    cboCiagNumeracji = withName(new QComboBox(series), "cboCiagNumeracji");
    auto* sl = new QHBoxLayout(series);
    sl->addWidget(rbnWszystCiag);
    sl->addWidget(rbnWybrCiag);
    sl->addWidget(cboCiagNumeracji, 1);

    auto* type = new QGroupBox(QStringLiteral("Typ dokumentu"), page);
    rbnWszystDok = withName(new QRadioButton(QStringLiteral("Wszystkie"), type), "rbnWszystDok");
    rbnWybranDok = withName(new QRadioButton(QStringLiteral("Wybrany :"), type), "rbnWybranDok");
    cboTypDok = withName(new QComboBox(type), "cboTypDok");
    cboTypDok->addItems({QStringLiteral("ProForma"), QStringLiteral("Faktury VAT"), QStringLiteral("Rachunki"),
                         QStringLiteral("Korekty"), QStringLiteral("Dokument Użytkownika")});
    auto* tl = new QHBoxLayout(type);
    tl->addWidget(rbnWszystDok);
    tl->addWidget(rbnWybranDok);
    tl->addWidget(cboTypDok, 1);

    auto* state = new QGroupBox(QStringLiteral("Stan"), page);
    rbnBezZnacz = withName(new QRadioButton(QStringLiteral("Bez znaczenia"), state), "rbnBezZnacz");
    rbnZapl = withName(new QRadioButton(QStringLiteral("Zapłacone"), state), "rbnZapl");
    rbnNieZapl = withName(new QRadioButton(QStringLiteral("Nie zapłacone"), state), "rbnNieZapl");
    rbnBezZnacz->setChecked(true);
    auto* stl = new QHBoxLayout(state);
    stl->addWidget(rbnBezZnacz);
    stl->addWidget(rbnZapl);
    stl->addWidget(rbnNieZapl);

    gbKontrahenci = withName(new QGroupBox(QStringLiteral(" Kontrahenci "), page), "gbKontrahenci");
    rbnKWszyscy = withName(new QRadioButton(QStringLiteral("Wszyscy"), gbKontrahenci), "rbnKWszyscy");
    rbnKZablokowani = withName(new QRadioButton(QStringLiteral("Zablokowani"), gbKontrahenci), "rbnKZablokowani");
    rbnKWybrany = withName(new QRadioButton(QStringLiteral("Wybrany"), gbKontrahenci), "rbnKWybrany");
    seKod_fi = withName(new QSpinBox(gbKontrahenci), "seKod_fi");
    // The customer code and name are read-only. Only the customer picker and the stored values set
    // them.
    seKod_fi->setRange(0, 999999999);
    seKod_fi->setReadOnly(true);
    edtKontrahent = withName(new QLineEdit(gbKontrahenci), "edtKontrahent");
    edtKontrahent->setReadOnly(true);
    btnKontrahenci = withName(new QPushButton(QStringLiteral("..."), gbKontrahenci), "btnKontrahenci");
    ckBezgotowkowe = withName(new QCheckBox(QStringLiteral("Bezgotówkowe"), gbKontrahenci), "ckBezgotowkowe");
    rbnKWszyscy->setChecked(true);
    auto* kl = new QGridLayout(gbKontrahenci);
    kl->addWidget(rbnKWszyscy, 0, 0);
    kl->addWidget(rbnKZablokowani, 0, 1);
    kl->addWidget(rbnKWybrany, 0, 2);
    kl->addWidget(seKod_fi, 1, 0);
    kl->addWidget(edtKontrahent, 1, 1);
    kl->addWidget(btnKontrahenci, 1, 2);
    kl->addWidget(ckBezgotowkowe, 2, 0);
    connect(btnKontrahenci, &QPushButton::clicked, this,
            [this] { GuardedRun(this, [this] { btnKontrahenciClick(); }); });

    for (QRadioButton* r : {rbnWszystCiag, rbnWybrCiag, rbnWszystDok, rbnWybranDok, rbnKWszyscy, rbnKZablokowani,
                            rbnKWybrany})
        connect(r, &QRadioButton::toggled, this, [this] { updateVisibility(); });

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Data od:"), page));
    dates->addWidget(DataOd);
    dates->addWidget(new QLabel(QStringLiteral("do:"), page));
    dates->addWidget(DataDo);
    dates->addWidget(btnZakresy);
    dates->addWidget(cbSortujDate);
    auto* l = new QVBoxLayout(page);
    l->addLayout(dates);
    l->addWidget(series);
    l->addWidget(type);
    l->addWidget(state);
    l->addWidget(gbKontrahenci);
    l->addStretch();
    return page;
}

QWidget* TfrmZestawienia::buildMonthlyPage()
{
    auto* page = withName(new QWidget(this), "tsMiesiace");
    auto* index = new QGroupBox(QStringLiteral("Indeks towaru"), page);
    rbnWszystSymb = withName(new QRadioButton(QStringLiteral("Wszystkie"), index), "rbnWszystSymb");
    rbnWybranySymb = withName(new QRadioButton(QStringLiteral("Wybrany"), index), "rbnWybranySymb");
    cboIndeks = withName(new QComboBox(index), "cboIndeks");
    auto* il = new QHBoxLayout(index);
    il->addWidget(rbnWszystSymb);
    il->addWidget(rbnWybranySymb);
    il->addWidget(cboIndeks, 1);
    auto* months = new QGroupBox(QStringLiteral("Miesiące"), page);
    rbnWszystMies = withName(new QRadioButton(QStringLiteral("Wszystkie"), months), "rbnWszystMies");
    rbnWybranyMies = withName(new QRadioButton(QStringLiteral("Wybrane"), months), "rbnWybranyMies");
    rbnWszystMies->setChecked(true);
    edtDataOd = withName(new TDateEdit(months, TDateEdit::Empty::Allowed), "edtDataOd");
    edtDataDo = withName(new TDateEdit(months, TDateEdit::Empty::Allowed), "edtDataDo");
    edtDataOd->SetCaption(QStringLiteral("Miesiące od"));
    edtDataDo->SetCaption(QStringLiteral("Miesiące do"));
    auto* ml = new QHBoxLayout(months);
    ml->addWidget(rbnWszystMies);
    ml->addWidget(rbnWybranyMies);
    ml->addWidget(edtDataOd);
    ml->addWidget(edtDataDo);
    ckPodzNaDni = withName(new QCheckBox(QStringLiteral("Podziel na dni"), page), "ckPodzNaDni");
    rgSymbolTowaru = withName(new TRadioGroup(QStringLiteral("Symbol towaru"),
                                           {QStringLiteral("Wszystkie"), QStringLiteral("Wybrany")}, page,
                                           Qt::Horizontal),
                           "rgSymbolTowaru");
    rgSymbolTowaru->SetItemIndex(0);
    cboSymbolTowaru = withName(new QComboBox(rgSymbolTowaru), "cboSymbolTowaru");
    // The symbol combo is added into the radio group's own box layout, beside its buttons.
    static_cast<QBoxLayout*>(rgSymbolTowaru->layout())->addWidget(cboSymbolTowaru, 1);
    for (QRadioButton* r : {rbnWszystSymb, rbnWybranySymb, rbnWszystMies, rbnWybranyMies})
        connect(r, &QRadioButton::toggled, this, [this] { updateVisibility(); });
    connect(rgSymbolTowaru, &TRadioGroup::clicked, this, [this] { updateVisibility(); });
    auto* l = new QVBoxLayout(page);
    l->addWidget(index);
    l->addWidget(rgSymbolTowaru);
    l->addWidget(months);
    l->addWidget(ckPodzNaDni);
    l->addStretch();
    return page;
}

SalesVatRequest TfrmZestawienia::RegisterRequest() const
{
    SalesVatRequest r;
    r.Year = speRok1->value();
    // The combo lists months from index 0, so 1 is added to get months 1 to 12.
    r.Month = cboMiesiac1->currentIndex() + 1;
    r.SeriesIds = SalesVatRegister::ParseSeriesIds(SelectedSeriesIds);
    return r;
}

SummaryRequest TfrmZestawienia::ReportRequest() const
{
    SummaryRequest r;
    r.Filter = ChooserDocumentFilter(*this);
    r.SortByDate = cbSortujDate->isChecked();

    PeriodRequest& p = r.Period;
    p.monthsChosen = rbnWybranyMies->isChecked();
    p.dateFrom = edtDataOd->date();
    p.dateTo = edtDataDo->date();
    p.byDay = ckPodzNaDni->isChecked();
    p.indexChosen = rbnWybranySymb->isChecked();
    p.index = cboIndeks->currentText();
    p.symbolChosen = rgSymbolTowaru->ItemIndex() == 1;
    p.symbol = cboSymbolTowaru->currentText();

    CustomerRequest& c = r.Customers;
    // Blocked takes priority over a chosen customer, and all is the fallback when neither is
    // checked.
    c.who = rbnKZablokowani->isChecked() ? CustomerRequest::Who::Blocked
            : rbnKWybrany->isChecked()   ? CustomerRequest::Who::Chosen
                                         : CustomerRequest::Who::All;
    c.kodFi = seKod_fi->value();
    c.name = edtKontrahent->text();
    c.nonCash = ckBezgotowkowe->isChecked();
    return r;
}

void TfrmZestawienia::btnPrintClick()
{
    const int child = selectedChild();
    // A disabled button can still reach here through GuardedRun's caller, so the click is checked
    // again.
    if (child < 0 || !btnPrint->isEnabled())
        return;
    if (child == 0) {
        const SalesVatRequest r = RegisterRequest();
        // The register is checked for documents first. When there are none, a message shows and no
        // request is stored.
        if (!SalesVatRegister::HasDocuments(database(), r.Year, r.Month, r.SeriesIds)) {
            ui::MessageBox::information(QStringLiteral("Brak danych do wydruku"), ui::MessageBox::Button::Ok,
                                        QString(), this);
            return;
        }
        SetSalesVatRequest(r);
    } else {
        // Typed dates must commit before the request is built, and a refused date stops the print.
        if (!TakeDates())
            return;
        SetSummaryRequest(ReportRequest());
    }
    RunReport(this, kNodes[child].kind);
}

bool TfrmZestawienia::TakeDates()
{
    // The document-list page always commits both dates. The monthly page commits its range only
    // when chosen months are selected, and other pages need no dates.
    switch (PageControl->currentIndex()) {
    case 2: return DataOd->CommitText() && DataDo->CommitText();
    case 3: return !rbnWybranyMies->isChecked() || (edtDataOd->CommitText() && edtDataDo->CommitText());
    default: return true;
    }
}

int TfrmZestawienia::helpTopic() const
{
    const int child = selectedChild();
    // The root falls back to the dialog's own help topic.
    return child < 0 ? kHelpContext : kNodes[child].help;
}

void TfrmZestawienia::btnHelpClick()
{
    ui::Help::context(helpTopic());
}

void TfrmZestawienia::btnWyczyscClick()
{
    // Resets only the options of the document-list or monthly page. The register and the customer
    // choices stay as they are.
    const int page = PageControl->currentIndex();
    if (page == 2) {
        rbnWszystDok->setChecked(true);
        rbnWszystCiag->setChecked(true);
        DataOd->clearDate();
        DataDo->clearDate();
        rbnBezZnacz->setChecked(true);
    } else if (page == 3) {
        rbnWszystMies->setChecked(true);
        rbnWszystSymb->setChecked(true);
    }
    updateVisibility();
}

void TfrmZestawienia::WyborOkresu(int tag)
{
    // Starts from the current dates, so a tag UstalDaty does not handle leaves them unchanged.
    QDate from = DataOd->date(), to = DataDo->date();
    UstalDaty(tag, from, to);
    DataOd->setDate(from);
    DataDo->setDate(to);
}

void TfrmZestawienia::LoadSeriesList()
{
    try {
        // The series are few, the stored keys may be many: every series is
        // read once and looked up among the keys, and keys of series that no
        // longer exist drop out.
        const QList<int> stored = SalesVatRegister::ParseSeriesIds(SelectedSeriesIds);
        const QSet<int> chosen(stored.begin(), stored.end());
        db::Query qryWybraneCiagi(database());
        qryWybraneCiagi.add("select NumerStylNo, Nazwa from NumeracjaStyl");
        qryWybraneCiagi.add("order by Nazwa");
        qryWybraneCiagi.open();
        struct Series
        {
            int key;
            QString name;
        };
        QList<Series> picked, others;
        for (; !qryWybraneCiagi.eof(); qryWybraneCiagi.next()) {
            const int key = qryWybraneCiagi.asInt("NumerStylNo");
            (chosen.contains(key) ? picked : others) << Series{key, qryWybraneCiagi.asString("Nazwa")};
        }
        // The grid keeps at least one row, so an empty selection still shows one blank row.
        sgWybraneCiagi->setRowCount(std::max<qsizetype>(1, picked.size()));
        sgWybraneCiagi->clearContents();
        for (int row = 0; row < picked.size(); ++row) {
            sgWybraneCiagi->setItem(row, 0, new QTableWidgetItem(picked[row].name));
            sgWybraneCiagi->setItem(row, 1, new QTableWidgetItem(QString::number(picked[row].key)));
            // Each chosen series fills a visible name cell and a hidden key cell.
            sgWybraneCiagi->setRowHeight(row, 18);
        }
        // The ids are re-derived from the grid, so stored keys whose series no longer exists drop
        // out of SelectedSeriesIds.
        RebuildSeriesIds();

        // The item being clicked may be among them: let it finish first.
        for (QAction* a : pmCiagiNumeracji->actions()) {
            pmCiagiNumeracji->removeAction(a);
            a->deleteLater();
        }
        // The menu offers only the series not already chosen, so a series cannot be added twice.
        for (const Series& s : others) {
            QAction* a = pmCiagiNumeracji->addAction(s.name);
            a->setData(s.key);
            connect(a, &QAction::triggered, this, [this, key = s.key] { WyborCiaguClick(key); });
        }
    } catch (const std::exception&) {
        // On a failed load, the stored ids are cleared and the load is retried once. With the ids
        // empty, a second failure does not recurse.
        if (!SelectedSeriesIds.isEmpty()) {
            SelectedSeriesIds.clear();
            LoadSeriesList();
        }
    }
}

void TfrmZestawienia::RebuildSeriesIds()
{
    QList<int> ids;
    // Rows without a key item, such as the blank placeholder row, and keys that do not read as
    // numbers are skipped.
    for (int row = 0; row < sgWybraneCiagi->rowCount(); ++row) {
        const QTableWidgetItem* item = sgWybraneCiagi->item(row, 1);
        if (!item)
            continue;
        bool ok = false;
        const int id = item->text().trimmed().toInt(&ok);
        if (ok)
            ids << id;
    }
    SelectedSeriesIds = SalesVatRegister::JoinSeriesIds(ids);
}

void TfrmZestawienia::WyborCiaguClick(int seriesKey)
{
    // A key already present is not added again. LoadSeriesList then rebuilds the grid in name
    // order and removes the key from the menu.
    QList<int> ids = SalesVatRegister::ParseSeriesIds(SelectedSeriesIds);
    if (!ids.contains(seriesKey))
        ids << seriesKey;
    SelectedSeriesIds = SalesVatRegister::JoinSeriesIds(ids);
    LoadSeriesList();
}

void TfrmZestawienia::btnUsunCiagClick()
{
    const int row = sgWybraneCiagi->currentRow();
    if (SelectedSeriesIds.isEmpty() || row < 0 || !sgWybraneCiagi->item(row, 1))
        return;
    if (ui::MessageBox::confirmation(QStringLiteral("Czy na pewno usunąć wybraną pozycję?"),
                                     ui::MessageBox::Buttons(ui::MessageBox::Button::Yes) | ui::MessageBox::Button::No,
                                     QString(), this)
        != ui::MessageBox::Button::Yes)
        return;
    // "-" does not read as a number, so RebuildSeriesIds drops this row's key.
    sgWybraneCiagi->item(row, 1)->setText(QStringLiteral("-"));
    RebuildSeriesIds();
    LoadSeriesList();
}

void TfrmZestawienia::btnKontrahenciClick()
{
    // With no customer window available, the click does nothing.
    TFirmyForm* const firmy = TFirmyForm::Window();
    if (!firmy)
        return;
    // The customer list's filter is reset to its first entry and applied before picking.
    firmy->cboFiltr->setCurrentIndex(0);
    firmy->ApplyFilter();
    // The picker opens at the current code. Only the use result copies the symbol and code back.
    if (firmy->PickCustomer(seKod_fi->value()) == TRecordWindow::mrUse) {
        edtKontrahent->setText(firmy->FirmyDB->asString(QStringLiteral("Symbol")));
        seKod_fi->setValue(firmy->FirmyDB->asInt(QStringLiteral("Kod_fi")));
    }
}

void TfrmZestawienia::storeValues()
{
    ui::StoredValues stored(kSection);
    stored.writeBool(QStringLiteral("rbnWszystDok.Checked"), rbnWszystDok->isChecked());
    stored.writeBool(QStringLiteral("rbnWybranDok.Checked"), rbnWybranDok->isChecked());
    stored.writeBool(QStringLiteral("rbnWszystCiag.Checked"), rbnWszystCiag->isChecked());
    stored.writeBool(QStringLiteral("rbnWybrCiag.Checked"), rbnWybrCiag->isChecked());
    stored.writeBool(QStringLiteral("rbnWszystSymb.Checked"), rbnWszystSymb->isChecked());
    stored.writeBool(QStringLiteral("rbnWybranySymb.Checked"), rbnWybranySymb->isChecked());
    stored.writeString(QStringLiteral("edtKontrahent.Text"), edtKontrahent->text());
    stored.writeInt(QStringLiteral("seKod_fi.Value"), seKod_fi->value());
    stored.writeBool(QStringLiteral("ckBezgotowkowe.Checked"), ckBezgotowkowe->isChecked());
    stored.writeInt(QStringLiteral("cboTypDok_Item"), cboTypDok->currentIndex());
    // The series combo is stored by key, not by index, which matches the findData restore in the
    // constructor.
    stored.writeInt(QStringLiteral("cboCiagNumeracji_Item"),
                    cboCiagNumeracji->currentIndex() < 0 ? -1 : cboCiagNumeracji->currentData().toInt());
    stored.writeInt(QStringLiteral("cboIndexTowaru_Item"), cboIndeks->currentIndex());
    stored.writeInt(QStringLiteral("rgSymbolTowaru.ItemIndex"), rgSymbolTowaru->ItemIndex());
    stored.writeInt(QStringLiteral("cboSymbolTowaru_Item"), cboSymbolTowaru->currentIndex());
    stored.writeString(QStringLiteral("WybraneCiagiNumerID"), SelectedSeriesIds);
    // Flushes the written values.
    stored.sync();
}

void TfrmZestawienia::closeEvent(QCloseEvent* e)
{
    // The options are stored whenever the dialog closes.
    storeValues();
    QDialog::closeEvent(e);
}

// Opens the chooser modally over the document list.
static void ShowReportChooser(QWidget* parent)
{
    // The chooser is built on the stack and runs modally until closed.
    TfrmZestawienia form(parent);
    form.exec();
}

void InstallReports()
{
    // Registers every report group and hooks the document list's reports command to open the
    // chooser.
    RegisterSalesVatReport();
    RegisterDocListReports();
    RegisterSalesReports();
    TDocListForm::OpenReports = [] { ShowReportChooser(QApplication::activeWindow()); };
}
