// The transfer list: its ranges and filter, marks, locked forms, signing,
// the printing of the marked forms and the summary list of their amounts.
#include "core/controls/TDateEdit.h"
#include "payments/transfers/PrzelewDoc.h"
#include "payments/transfers/PrzelewList.h"
#include "payments/transfers/PrzelewSummary.h"
#include "payments/transfers/TPrzelew.h"
#include "payments/transfers/TPrzelewForm.h"
#include "payments/transfers/TfrmPrzelewFiltr.h"
#include "payments/transfers/TfrmPrzelewPrev.h"
#include "core/controls/TVLMDBGrid.h"
#include "platform/db/GridModel.h"
#include "platform/db/Table.h"
#include "platform/report/Canvas.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/StoredValues.h"
#include "support/FixedClock.h"
#include "support/MessageRecorder.h"
#include "support/NamedCase.h"
#include "support/NextModal.h"
#include "support/QtPrint.h"
#include "support/SetupScope.h"
#include "support/SqlHelpers.h"
#include "support/TempDataFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Btn = ui::MessageBox::Button;

namespace {

// One own bank with one account, so the summary's bank choice opens preset to them.
const QString kIni = u"[User]\nCompany=Biuro Ścisło\nStreet=ul. Górna 5\nZip=31-140\nPostOffice=Kraków\n"
                     u"Bank=Bank Śląski\nAccount=12 1050 0000\n"
                     u"[Banki]\nB0=Bank Śląski\nB1=END\n[Bank Śląski]\nR0=12 1050 0000\nR1=END\n"_s;

// Fixture for the list, its filter, marks, printing and summary; every test gets its own database,
// stored-values file, fixed settings and a clock set to 15 January 2026.
class PrzelewListTest : public DataFolderTest, protected SqlHelpers
{
protected:
    void SetUp() override
    {
        // Values kept by dialogs go to a file in this test's temporary folder; the filter test
        // reads them back through a new dialog.
        ui::StoredValues::setStorageFile(dir.filePath(u"stored.ini"_s));
        hurt = customer(u"HURT"_s, u"Hurtownia Żuraw"_s, u"61 1090 1014 0000 0000 1234 5678"_s);
        abc = customer(u"ABC"_s, u"Firma ABC"_s, u"PL 27 1140 2004 0000 3002 0135 5387"_s);
    }
    void TearDown() override
    {
        // The list is destroyed before the storage file is cleared, so values stored as its
        // dialogs close still go to this test's file.
        form.reset();
        ui::StoredValues::setStorageFile(QString());
    }
    static int customer(const QString& symbol, const QString& name, const QString& account)
    {
        exec(u"insert into FIRMY (Symbol, Adr_nazwa, Adr_ulica, Adr_kod, Adr_poczta, Aktywny, Odbiorca, Dostawca,"
             u" Bank_konto) values (:s, :n, 'Polna 1', '00-950', 'Warszawa', 'T', 'T', 'T', :k)"_s,
             {{"s", symbol}, {"n", name}, {"k", account}});
        // The new firm's key is taken as the largest Kod_fi.
        return value(u"select max(Kod_fi) from FIRMY"_s).toInt();
    }
    // Row feeds transfer(): the amount defaults to 10 and the signed, realised and mark flags to
    // 'F'; mark goes to WydrukPaska.
    struct Row
    {
        int no;
        QDate issued;
        int creditor;
        double kwota = 10;
        QString podpisany = u"F"_s, puszczony = u"F"_s, mark = u"F"_s;
    };
    // Inserts a transfer with an explicit key and the own firm (DluznikNo 0) as debtor;
    // Wydrukowany is always 'F'.
    static void transfer(const Row& r)
    {
        exec(u"insert into Przelew (PrzelewNo, Przelew, DluznikNo, DluzBankNazwa, DluzRachunek, WierzycielNo,"
             u" DataWystawienia, Kwota, Tytulem, Podpisany, Puszczony, Wydrukowany, WydrukPaska) values"
             u" (:n, 'T', 0, 'Bank Śląski', '12 1050 0000', :c, :d, :k, 'Zapłata', :p, :r, 'F', :m)"_s,
             {{"n", r.no}, {"c", r.creditor}, {"d", r.issued}, {"k", r.kwota}, {"p", r.podpisany},
              {"r", r.puszczony}, {"m", r.mark}});
    }
    // Any earlier list is destroyed when the new one takes its place.
    TfrmPrzelewPrev& open()
    {
        form = std::make_unique<TfrmPrzelewPrev>();
        return *form;
    }
    QList<int> listed() const
    {
        QList<int> out;
        db::GridModel* m = form->Model();
        // The model may load its rows in batches, so all batches are fetched before the keys are
        // read in list order.
        while (m->canFetchMore())
            m->fetchMore();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->rawValue(r, u"PrzelewNo"_s).toInt();
        return out;
    }
    // A form is marked when WydrukPaska is 'T'; this reads all rows, listed or not.
    static QList<int> marked()
    {
        QList<int> out;
        for (const QString& k : rows(u"select PrzelewNo from Przelew where WydrukPaska = 'T' order by 1"_s))
            out << k.toInt();
        return out;
    }
    // The filter's OK after a change of the mask.
    void applyMask(const QString& mask)
    {
        TfrmPrzelewFiltr* filter = form->Filter();
        filter->edSymbol->setText(mask);
        // setText does not emit textEdited, which the filter watches to show OK, so the test emits
        // it as typing would.
        emit filter->edSymbol->textEdited(mask);
        ASSERT_TRUE(filter->btnOK->isVisibleTo(filter)) << "a change offers OK";
        filter->btnOK->click();
    }

    QTemporaryDir dir;
    SetupScope settings{kIni};
    FixedClock clock{QDate(2026, 1, 15)};
    MessageRecorder boxes;
    std::unique_ptr<TfrmPrzelewPrev> form;
    int hurt = 0, abc = 0;
};

} // namespace

// ---- ranges ----

TEST_F(PrzelewListTest, EveryRangeListsItsPeriodInJanuary)
{
    // Dates on each side of the month, quarter and year borders around 15 January 2026, and one
    // form with no date.
    const struct { int no; QDate issued; } forms[] = {
        {1, QDate(2025, 9, 30)}, {2, QDate(2025, 10, 1)}, {3, QDate(2025, 11, 30)}, {4, QDate(2025, 12, 1)},
        {5, QDate(2025, 12, 31)}, {6, QDate(2026, 1, 1)},  {7, QDate(2026, 1, 31)},  {8, QDate(2026, 2, 1)},
        {9, QDate(2026, 3, 31)},  {10, QDate(2026, 4, 1)}, {11, QDate(2026, 12, 31)}, {12, QDate()}};
    for (const auto& f : forms)
        transfer({f.no, f.issued, hurt});
    TfrmPrzelewPrev& w = open();
    // The list opens on the current month, January, and so lists forms 6 and 7.
    EXPECT_EQ(w.cbZakres->currentText(), u"Bieżący miesiąc"_s);
    EXPECT_EQ(w.cbMiesiac->currentText(), u"Styczeń"_s);
    EXPECT_EQ(listed(), QList<int>({6, 7}));

    // Each range's enum value is its index in the combo. For 15 January 2026 the previous quarter
    // is October to December 2025, so form 1 (30 September) falls outside and form 2 (1 October)
    // inside.
    const struct { PrzelewRange range; QList<int> expected; } cases[] = {
        {PrzelewRange::PreviousMonth, {4, 5}},
        {PrzelewRange::CurrentMonth, {6, 7}},
        {PrzelewRange::PreviousQuarter, {2, 3, 4, 5}},
        {PrzelewRange::CurrentQuarter, {6, 7, 8, 9}},
        {PrzelewRange::CurrentYear, {6, 7, 8, 9, 10, 11}},
        // No date orders first.
        {PrzelewRange::All, {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {PrzelewRange::Period, {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const auto& c : cases) {
        w.cbZakres->setCurrentIndex(int(c.range));
        EXPECT_EQ(listed(), c.expected) << w.cbZakres->currentText().toStdString();
    }
    // The chosen days, each on its own.
    w.dtpOd->setDate(QDate(2025, 12, 1));
    // A start of 1 December 2025 lists 4 to 11; an end of 1 January 2026 then leaves 4, 5 and 6,
    // both days included.
    EXPECT_EQ(listed(), QList<int>({4, 5, 6, 7, 8, 9, 10, 11}));
    w.dtpDo->setDate(QDate(2026, 1, 1));
    EXPECT_EQ(listed(), QList<int>({4, 5, 6}));
    // A month of the current year.
    w.cbZakres->setCurrentIndex(int(PrzelewRange::Month));
    // Index 1 is February, which holds only form 8; index 5 holds none.
    w.cbMiesiac->setCurrentIndex(1);
    EXPECT_EQ(listed(), QList<int>{8});
    EXPECT_TRUE(w.pnlSzczegoly->isVisibleTo(&w));
    w.cbMiesiac->setCurrentIndex(5);
    EXPECT_TRUE(listed().isEmpty());
    // The detail panel is hidden while the list has no rows.
    EXPECT_FALSE(w.pnlSzczegoly->isVisibleTo(&w)) << "the detail panel follows the row count";
}

struct QuarterCase
{
    const char* name;
    QDate today;
    QDate first, last;
};
NAMED_CASE_PRINTS_ITS_NAME(QuarterCase)

class PreviousQuarter : public ::testing::TestWithParam<QuarterCase>
{
};

// Worked case: on 31 March 2026 the current quarter begins on 1 January 2026, so the previous one
// runs from 1 October to 31 December 2025.
TEST_P(PreviousQuarter, EndsTheDayBeforeTheCurrentOneBegins)
{
    QDate first, last;
    ASSERT_TRUE(PrzelewPeriod(PrzelewRange::PreviousQuarter, GetParam().today, 0, first, last));
    EXPECT_EQ(first, GetParam().first);
    EXPECT_EQ(last, GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(
    Months, PreviousQuarter,
    ::testing::Values(QuarterCase{"March", QDate(2026, 3, 31), QDate(2025, 10, 1), QDate(2025, 12, 31)},
                      QuarterCase{"April", QDate(2026, 4, 1), QDate(2026, 1, 1), QDate(2026, 3, 31)},
                      QuarterCase{"September", QDate(2026, 9, 30), QDate(2026, 4, 1), QDate(2026, 6, 30)},
                      QuarterCase{"December", QDate(2026, 12, 1), QDate(2026, 7, 1), QDate(2026, 9, 30)}),
    CaseTestName<QuarterCase>);

// ---- the filter ----

TEST_F(PrzelewListTest, FilterBindsItsValuesAndListsOnlyFormsWithACreditor)
{
    transfer({1, QDate(2026, 1, 2), hurt});
    transfer({2, QDate(2026, 1, 3), abc, 20, u"T"_s});
    // Creditor 999 has no FIRMY row; the filter range must leave form 3 out.
    transfer({3, QDate(2026, 1, 4), 999});   // its creditor is gone
    TfrmPrzelewPrev& w = open();
    w.cbZakres->setCurrentIndex(int(PrzelewRange::Filter));
    EXPECT_EQ(listed(), QList<int>({1, 2}));
    for (const auto& [mask, expected] : std::vector<std::pair<QString, QList<int>>>{
             {u"AB*"_s, {2}}, {u"A\" or 1=1 --"_s, {}}, {u"A' or 1=1 --"_s, {}}, {u"*"_s, {1, 2}}}) {
        applyMask(mask);
        EXPECT_EQ(listed(), expected) << mask.toStdString();
    }
    EXPECT_EQ(value(u"select count(*) from Przelew"_s).toInt(), 3);

    TfrmPrzelewFiltr* f = w.Filter();
    // Ticking the signed box lists form 2 only, the one stored with Podpisany 'T'.
    f->cbPodpisane->click();
    f->btnOK->click();
    EXPECT_EQ(listed(), QList<int>{2}) << "signed forms only";
    // Clearing the filter also hides OK; the code range and issue-date start that follow list form
    // 1 alone.
    f->btnWyczysc->click();
    EXPECT_FALSE(f->btnOK->isVisibleTo(f));
    f->seKodOd->setValue(hurt);
    f->seKodDo->setValue(hurt);
    f->dtpWystawieniaOd->setDate(QDate(2026, 1, 2));
    f->btnOK->click();
    EXPECT_EQ(listed(), QList<int>{1});
}

TEST_F(PrzelewListTest, FilterBoxesKeepAConsistentStateAndTheValuesAreKept)
{
    TfrmPrzelewFiltr* f = open().Filter();
    // The state reads the no-matter, signed and realised boxes as three digits.
    auto state = [f] {
        return QString::fromLatin1("%1%2%3").arg(f->cbBezZnaczenia->isChecked()).arg(f->cbPodpisane->isChecked())
            .arg(f->cbZrealizowane->isChecked());
    };
    // Trace: ticking realised ticks signed and unticks no-matter (011); ticking no-matter clears
    // the others (100); unticking it falls back to signed (010); unticking signed while realised
    // is ticked returns to no-matter (100).
    const struct { QCheckBox* box; const char* after; } clicks[] = {
        {f->cbZrealizowane, "011"}, {f->cbBezZnaczenia, "100"}, {f->cbBezZnaczenia, "010"},
        {f->cbZrealizowane, "011"}, {f->cbPodpisane, "100"},   {f->cbPodpisane, "010"},
    };
    for (const auto& c : clicks) {
        c.box->click();
        EXPECT_EQ(state(), QString::fromLatin1(c.after)) << "after " << c.box->text().toStdString();
    }
    // "..." takes the picked customer's symbol and code.
    f->PickCustomer = [this] { return abc; };
    f->btnSymbol->click();
    EXPECT_EQ(QStringList({f->edSymbol->text(), QString::number(f->seKodOd->value()),
                           QString::number(f->seKodDo->value())}),
              QStringList({u"ABC"_s, QString::number(abc), QString::number(abc)}));
    EXPECT_TRUE(f->btnOK->isVisibleTo(f));
    f->seKodOd->setValue(1);
    f->edSymbol->setText(u"HURT"_s);
    f->seKodDo->setValue(77);
    f->dtpPodpisaniaDo->setDate(QDate(2026, 1, 9));
    form.reset();   // stored as the dialog goes

    // A fresh filter dialog reads the kept values back: texts, codes and dates, the unset date
    // still invalid, and the boxes in their last state (010); OK stays hidden as nothing has
    // changed yet.
    TfrmPrzelewFiltr again;
    EXPECT_EQ(again.edSymbol->text(), u"HURT"_s);
    EXPECT_EQ(again.seKodDo->value(), 77);
    EXPECT_EQ(again.seKodOd->value(), 1);
    EXPECT_EQ(again.Values().podpisaniaDo, QDate(2026, 1, 9));
    EXPECT_FALSE(again.Values().wystawieniaOd.isValid());
    EXPECT_EQ(QString::fromLatin1("%1%2").arg(again.cbBezZnaczenia->isChecked()).arg(again.cbPodpisane->isChecked()),
              u"01"_s);
    EXPECT_FALSE(again.btnOK->isVisibleTo(&again));
}

// ---- locked forms, deletion, signing ----

TEST_F(PrzelewListTest, SignedFormsAreNeitherCorrectedNorDeleted)
{
    transfer({1, QDate(2026, 1, 2), hurt, 10, u"T"_s});
    transfer({2, QDate(2026, 1, 3), hurt});
    TfrmPrzelewPrev& w = open();
    // Form 1 is signed, so both correcting and deleting it are refused with a message each and the
    // list keeps both rows.
    w.SelectKey(1);
    w.btnKorekta->click();
    w.btnUsun->click();
    EXPECT_EQ(boxes.texts(), QStringList({u"Nie można poprawiać przelewu,\r\njeżeli został podpisany lub zrealizowany."_s,
                                          u"Nie można usunąć podpisanego\r\nbądź zrealizowanego przelewu."_s}));
    EXPECT_EQ(listed(), QList<int>({1, 2}));

    // The list still shows form 2 open; another program has signed it.
    boxes.clear();
    w.SelectKey(2);
    // The delete checks the stored row, not the list's copy, so a signature made after listing
    // still blocks it.
    exec(u"update Przelew set Podpisany = 'T' where PrzelewNo = 2"_s);
    w.btnUsun->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(u"Nie można usunąć"_s));

    exec(u"update Przelew set Podpisany = 'F' where PrzelewNo = 2"_s);
    boxes.clear();
    // The first confirmation is answered No and changes nothing; the second, answered Yes,
    // deletes, and the current form moves to 1.
    boxes.answerNext(Btn::No);
    w.btnUsun->click();
    EXPECT_EQ(boxes.texts(), QStringList{u"Czy usunąć wskazany przelew?"_s});
    EXPECT_EQ(listed(), QList<int>({1, 2}));
    boxes.answerNext(Btn::Yes);
    w.btnUsun->click();
    EXPECT_EQ(listed(), QList<int>{1});
    EXPECT_EQ(w.CurrentKey(), 1);
}

TEST_F(PrzelewListTest, CorrectionStoresTheFormAndTheListFollows)
{
    transfer({1, QDate(2026, 1, 2), hurt, 12.5});
    TfrmPrzelewPrev& w = open();
    // Runs inside the editor once it opens as a modal window: the amount is shown with a comma and
    // two decimals, and a dotted amount is typed and saved as a correction.
    OnNextModal([](QWidget* window) {
        auto* e = qobject_cast<TPrzelewForm*>(window);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->edtWierzycielNazwa->text(), u"Hurtownia Żuraw"_s);
        EXPECT_EQ(e->edtKwota->text(), u"12,50"_s);
        e->edtKwota->setText(u"99.9"_s);
        e->miPoprawki->trigger();
        e->close();
    });
    w.btnKorekta->click();
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join(u'|').toStdString();
    // After the correction the global editor pointer is null.
    EXPECT_EQ(PrzelewForm, nullptr) << "the editor goes after a correction";
    EXPECT_EQ(value(u"select Kwota from Przelew"_s).toDouble(), 99.9);
    // The list's model shows the new amount without reopening the list.
    EXPECT_EQ(w.Model()->rawValue(0, u"Kwota"_s).toDouble(), 99.9);
}

TEST_F(PrzelewListTest, ListReopensWithTheConnection)
{
    transfer({1, QDate(2026, 1, 2), hurt});
    TfrmPrzelewPrev& w = open();
    transfer({2, QDate(2026, 1, 3), hurt});
    // Form 2 was inserted after the list opened; once the connection reopens the list shows it and
    // keeps form 1 as the current form.
    folder.db().reopen();
    EXPECT_EQ(listed(), QList<int>({1, 2}));
    EXPECT_EQ(w.CurrentKey(), 1);
}

TEST_F(PrzelewListTest, DetailPanelSignsAndRealisesTheCurrentForm)
{
    transfer({1, QDate(2026, 1, 2), hurt});
    TfrmPrzelewPrev& w = open();
    w.show();
    EXPECT_EQ(w.memTytulem->toPlainText(), u"Zapłata"_s);
    EXPECT_FALSE(w.cbZrealizowany->isVisible()) << "realised only once signed";
    // Ticking signed puts today's date, 15 January, in its date field and shows the realised box.
    w.cbPodpisany->click();
    EXPECT_EQ(w.dtpPodpisany->date(), QDate(2026, 1, 15));
    ASSERT_TRUE(w.cbZrealizowany->isVisible());
    w.cbZrealizowany->click();
    // While realised is ticked the signed box can't be changed.
    EXPECT_FALSE(w.cbPodpisany->isEnabled());
    w.btnZatwierdz->click();
    EXPECT_EQ(rows(u"select Podpisany, DataPodpisania, Puszczony, DataPuszczenia from Przelew"_s),
              QStringList{u"T|2026-01-15|T|2026-01-15"_s});
    EXPECT_FALSE(w.cbPodpisany->isEnabled()) << "a realised form keeps its signature";

    // Unticking empties the date; a form gone meanwhile is an error, no write.
    w.cbZrealizowany->click();
    // Unticking realised empties its date; confirming after the row was deleted gives one message
    // and writes no new row.
    EXPECT_TRUE(w.dtpZrealizowany->isEmpty());
    exec(u"delete from Przelew"_s);
    w.btnZatwierdz->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(value(u"select count(*) from Przelew"_s).toInt(), 0);
    w.close();
}

// ---- marks ----

TEST_F(PrzelewListTest, MarksChangeTheListedFormsOnly)
{
    transfer({1, QDate(2026, 1, 2), hurt});
    // Forms 2 and 3 start marked; form 3 is dated December, outside the listed month.
    transfer({2, QDate(2026, 1, 3), hurt, 10, u"F"_s, u"F"_s, u"T"_s});
    transfer({3, QDate(2025, 12, 3), hurt, 10, u"F"_s, u"F"_s, u"T"_s});   // not listed
    TfrmPrzelewPrev& w = open();
    w.SelectKey(2);
    // Inverting changes listed forms only: 1 becomes marked, 2 unmarked, 3 keeps its mark, so {2,
    // 3} becomes {1, 3}.
    w.miOdwroc->trigger();
    EXPECT_EQ(marked(), QList<int>({1, 3}));
    EXPECT_EQ(w.CurrentKey(), 2) << "the current form stays";
    w.miWszystkie->trigger();
    EXPECT_EQ(marked(), QList<int>({1, 2, 3}));
    w.miWyczysc->trigger();
    // Clearing unmarks the listed forms only, so form 3 stays marked.
    EXPECT_EQ(marked(), QList<int>{3});
    w.SelectKey(1);
    w.ShowMarkMenu();
    // The menu item's text follows the current form: "Zaznacz" while it is unmarked, "Odznacz"
    // once marked.
    EXPECT_EQ(w.miZaznacz->text(), u"Zaznacz"_s);
    // The popup is closed before the action is triggered directly.
    w.pmZaznacz->close();
    w.miZaznacz->trigger();
    EXPECT_EQ(marked(), QList<int>({1, 3}));
    w.ShowMarkMenu();
    EXPECT_EQ(w.miZaznacz->text(), u"Odznacz"_s);
    w.pmZaznacz->close();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PrzelewListTest, MarkOfAVanishedFormChangesNothing)
{
    transfer({1, QDate(2026, 1, 2), hurt});
    TfrmPrzelewPrev& w = open();
    exec(u"delete from Przelew"_s);
    w.miZaznacz->trigger();
    // Marking a deleted form shows one message, inserts no row, and leaves the list empty.
    EXPECT_EQ(boxes.texts(), QStringList{u"not found"_s});
    EXPECT_EQ(value(u"select count(*) from Przelew"_s).toInt(), 0);
    EXPECT_TRUE(listed().isEmpty());
}

// ---- printing the marked forms ----

TEST_F(PrzelewListTest, MarkedFormsGoFromTheStoredRowsAndTheFirm)
{
    transfer({1, QDate(2026, 1, 2), hurt, 1234.5});
    // Form 1 gets abc as debtor and a two-line title.
    exec(u"update Przelew set DluznikNo = :d, Tytulem = 'FV 1\nFV 2' where PrzelewNo = 1"_s, {{"d", abc}});
    transfer({2, QDate(2026, 1, 3), 999, 7});
    PrzelewPrintChoice choice;
    choice.typPrzelewu = 2;
    choice.drukujDate = true;
    choice.pojedyncze = 3;
    TPrzelew p;
    ASSERT_TRUE(FillPrzelewPrint(folder.db(), 1, choice, p));
    // The creditor's account is split into 2, 8 and 16 digits as on the editor's print; the second
    // name line joins street, code and post office.
    EXPECT_EQ(QStringList({p.ClientName, p.ClientName_2, p.Lk, p.ClientBankNumber, p.ClientAccountNumber}),
              QStringList({u"Hurtownia Żuraw"_s, u" Polna 1 00-950 Warszawa"_s, u"61"_s, u"10901014"_s,
                           u"0000000012345678"_s}));
    EXPECT_EQ(QStringList({p.SenderName, p.SenderAccountNumber}),
              QStringList({u"Firma ABC"_s, u"27114020040000300201355387"_s}));
    EXPECT_EQ(p.Info, QStringList({u"FV 1"_s, u"FV 2"_s}));
    EXPECT_EQ(p.Date, QDate(2026, 1, 2));
    EXPECT_EQ(p.Value, 1234.5);
    EXPECT_EQ(p.TypPrzelewu, 2);
    EXPECT_EQ(p.Pojedyncze, 3);

    // The own firm from the settings; a creditor gone leaves its texts empty.
    choice.drukujDate = false;
    // Form 2 has the own firm as debtor, so the sender comes from the settings with its account as
    // written there; its creditor 999 is gone, so the creditor texts stay empty.
    ASSERT_TRUE(FillPrzelewPrint(folder.db(), 2, choice, p));
    EXPECT_EQ(QStringList({p.ClientName, p.ClientName_2, p.Lk, p.SenderName, p.SenderName_2, p.SenderAccountNumber}),
              QStringList({QString(), QString(), QString(), u"Biuro Ścisło"_s, u"ul. Górna 5 31-140 Kraków"_s,
                           u"12 1050 0000"_s}));
    EXPECT_FALSE(p.Date.isValid());
    // Key 3 has no row, so the fill reports false.
    EXPECT_FALSE(FillPrzelewPrint(folder.db(), 3, choice, p));
}

TEST_F(PrzelewListTest, OnlyAFormFlaggedTIsATransferInTheListTheEditorAndThePrint)
{
    transfer({1, QDate(2026, 1, 2), hurt});
    transfer({2, QDate(2026, 1, 3), hurt});
    transfer({3, QDate(2026, 1, 4), hurt});
    exec(u"update Przelew set Przelew = 'F' where PrzelewNo = 2"_s);
    // A NULL flag counts like 'F': only 'T' makes a transfer.
    exec(u"update Przelew set Przelew = null where PrzelewNo = 3"_s);
    const QString list =
        PrzelewListConditions(PrzelewRange::All, {}, {}, 1, QDate(2026, 1, 5), PrzelewFilter()).listSql();
    // The list's SQL is wrapped as a subquery to read its Typ column directly.
    EXPECT_EQ(rows(u"select Typ from ("_s + list + u") order by PrzelewNo"_s),
              QStringList({u"Przelew"_s, u"Wpłata"_s, u"Wpłata"_s}));
    for (const int no : {1, 2, 3}) {
        PrzelewDoc doc;
        ASSERT_TRUE(LoadPrzelew(folder.db(), no, doc));
        TPrzelew p;
        ASSERT_TRUE(FillPrzelewPrint(folder.db(), no, PrzelewPrintChoice(), p));
        EXPECT_EQ(doc.Przelew, no == 1) << no;
        EXPECT_EQ(p.Przelew, no == 1) << no;
    }
}

TEST_F(PrzelewListTest, PrintingTheMarkedFormsKeepsTheMarks)
{
    transfer({1, QDate(2026, 1, 2), hurt, 10, u"F"_s, u"F"_s, u"T"_s});
    transfer({2, QDate(2026, 1, 3), hurt});
    transfer({3, QDate(2026, 1, 4), hurt, 10, u"F"_s, u"F"_s, u"T"_s});
    int runs = 0;
    const QString pdf = dir.filePath(u"printer.pdf"_s);
    // Every run asks the provider for a printer writing a PDF into the test folder, so runs counts
    // the print runs.
    report::ReportSystem::setPrinterProvider([&runs, pdf] {
        ++runs;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });
    TfrmPrzelewPrev& w = open();
    w.miZaznaczonePrzelewy->trigger();
    // The provider is cleared at once so no later test receives it.
    report::ReportSystem::setPrinterProvider(nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(runs, 2) << "one run per marked form";
    EXPECT_EQ(w.ReportPrinter->lastDestination(), report::Destination::Printer);
    EXPECT_TRUE(w.ReportPrinter->allowSetup) << "the set-up choice comes back";
    // Printing leaves the marks in place and sets no Wydrukowany flag.
    EXPECT_EQ(marked(), QList<int>({1, 3}));
    EXPECT_EQ(value(u"select count(*) from Przelew where Wydrukowany = 'T'"_s).toInt(), 0);

    w.miWyczysc->trigger();
    // With no mark left, printing ends in a message only.
    w.miZaznaczonePrzelewy->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{u"Nie zaznaczono żadnego przelewu do wydrukowania."_s});
}

// ---- the summary list ----

TEST(PrzelewSummaryTest, SeventyAmountsFillTwoColumnsThenASecondPage)
{
    SetupScope settings{kIni};
    // With 5 mm lines and 217 mm between the top and bottom margins, a
    // column holds 30 lines under the page head and the column titles.
    settings->PrintMarginTop = 10;
    // 10 mm at the top and 70 mm at the bottom are the margins meant by the comment above.
    settings->PrintMarginBottom = 70;
    FixedClock clock{QDate(2026, 1, 15)};
    QList<double> amounts;
    double expected = 0;
    for (int i = 1; i <= 70; ++i) {
        // The amounts run 1.01, 2.02 and so on up to 70.70; their sum is 1.01 × 2485 = 2509.85.
        amounts << i + 0.01 * i;
        expected += i + 0.01 * i;
    }
    PrzelewSummary summary(amounts, u"Bank Śląski"_s, u"12 1050 0000"_s);
    report::Canvas canvas(std::make_shared<report::FakeMetrics>());
    summary.BeforePrint(canvas);
    canvas.beginPage();
    int pages = 1;
    // The limit of 10 pages ends the loop even if PrintPage kept asking for another page.
    while (summary.PrintPage(canvas) && pages < 10) {
        canvas.newPage();
        ++pages;
    }
    const report::Recording& rec = canvas.recording();
    ASSERT_EQ(rec.pageCount(), 2);
    // A text left of the page's middle is taken as the left column.
    const double middle = canvas.pageWidth() / 2;
    // The positions of each column, read from the left cells' texts.
    auto column = [&](int page, bool left) {
        QList<int> out;
        for (const report::TextOp* t : rec.pages[page].texts()) {
            bool number = false;
            const int n = t->text.toInt(&number);
            // Only texts that parse whole as integers count; amounts such as "70,70 zł" fail
            // toInt, so just the line numbers are collected.
            if (number && (t->x < middle) == left)
                out << n;
        }
        return out;
    };
    auto range = [](int from, int to) {
        QList<int> out;
        for (int i = from; i <= to; ++i)
            out << i;
        return out;
    };
    // 30 lines per column: 1 to 30 and 31 to 60 fill page 1, 61 to 70 start page 2's left column.
    EXPECT_EQ(column(0, true), range(1, 30));
    EXPECT_EQ(column(0, false), range(31, 60));
    EXPECT_EQ(column(1, true), range(61, 70));
    EXPECT_TRUE(column(1, false).isEmpty());

    QStringList page2;
    for (const report::TextOp* t : rec.pages[1].texts())
        page2 << t->text;
    // The page head and column titles repeat on page 2.
    for (const QString& head : {u"Biuro Ścisło"_s, u"31-140 Kraków"_s, u"Bank Śląski"_s, u"12 1050 0000"_s,
                                u"Data : 15.01.2026"_s, u"Lp."_s, u"Kwota"_s})
        EXPECT_TRUE(page2.contains(head)) << head.toStdString();
    const int razem = page2.indexOf(u"Razem"_s);
    ASSERT_GE(razem, 0);
    // The text after a line number is its amount; the total is printed with a non-breaking space
    // between thousands.
    EXPECT_EQ(page2.value(page2.indexOf(u"70"_s) + 1), u"70,70 zł"_s);
    EXPECT_EQ(page2.value(razem + 1), u"2\u00A0509,85 zł"_s);
    EXPECT_NEAR(summary.Sum(), expected, 1e-6);
    EXPECT_TRUE(rec.pages[1].texts()[razem]->font.bold);
    EXPECT_GT(rec.pages[1].texts()[razem]->y, rec.pages[1].texts()[page2.indexOf(u"70"_s)]->y)
        << "\"Razem\" under the last line";
}

TEST_F(PrzelewListTest, SummaryClearsTheMarksOnlyAfterACompletedRun)
{
    transfer({1, QDate(2026, 1, 2), hurt, 100, u"F"_s, u"F"_s, u"T"_s});
    transfer({2, QDate(2026, 1, 3), hurt, 0.5, u"F"_s, u"F"_s, u"T"_s});
    transfer({3, QDate(2026, 1, 4), hurt});
    TfrmPrzelewPrev& w = open();
    report::ReportSystem& rs = *w.ReportPrinter;
    // Fake metrics and file output let the summary run without a real printer.
    rs.setMetrics(std::make_shared<report::FakeMetrics>());
    rs.defaultDest = report::Destination::File;
    rs.outputFileName = dir.filePath(u"zestawienie.pdf"_s);

    // The set-up cancelled: nothing printed, the marks stay.
    rs.allowSetup = true;
    // The set-up dialog is rejected, so nothing is printed and both marks stay.
    OnNextModal([](QWidget* setup) { qobject_cast<QDialog*>(setup)->reject(); });
    w.mnuZestawieniePasek(u"Bank Śląski"_s, u"12 1050 0000"_s);
    EXPECT_EQ(marked(), QList<int>({1, 2}));

    // Through the bank choice, preset to the own bank and account.
    rs.allowSetup = false;
    // The bank choice opens preset to the own bank and account from the settings, and OK is
    // clicked there.
    OnNextModal([](QWidget* window) {
        auto* bank = window->findChild<QComboBox*>(u"cbBank"_s);
        auto* account = window->findChild<QComboBox*>(u"cbRachunek"_s);
        ASSERT_TRUE(bank && account);
        EXPECT_EQ(bank->currentText(), u"Bank Śląski"_s);
        EXPECT_EQ(account->currentText(), u"12 1050 0000"_s);
        window->findChild<QPushButton*>(u"btnOK"_s)->click();
    });
    w.miZestawienieZbiorcze->trigger();
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join(u'|').toStdString();
    QStringList printed;
    for (const report::TextOp* t : rs.lastRecording().pages.at(0).texts())
        printed << t->text;
    // The total is 100 + 0.50 from the two marked forms; form 3 is unmarked and not counted.
    EXPECT_EQ(printed.value(printed.indexOf(u"Razem"_s) + 1), u"100,50 zł"_s);
    // A completed run clears the marks.
    EXPECT_TRUE(marked().isEmpty());

    // With no marks left the summary gives only a message.
    w.mnuZestawieniePasek(u"Bank Śląski"_s, u"12 1050 0000"_s);
    EXPECT_EQ(boxes.texts(), QStringList{u"Brak zaznaczonych pozycji do zestawienia zbiorczego"_s});
}
