// The cash desk window driven offscreen: ranges, the filter, marks, the
// batch print, the opening balance, refusals and the desk's lock.
#include "tests/payments/cashdesk/KasaFixture.h"
#include "tests/payments/cashdesk/OtherProgramLock.h"

#include "core/startup/Progress.h"
#include "core/controls/TDateEdit.h"
#include "core/controls/TVLMDBGrid.h"
#include "payments/cashdesk/CashAmounts.h"
#include "payments/cashdesk/CashReports.h"
#include "payments/cashdesk/KasaList.h"
#include "payments/cashdesk/TfrmKasa.h"
#include "payments/cashdesk/TfrmKasaFiltr.h"
#include "platform/db/GridModel.h"
#include "platform/db/Table.h"
#include "platform/report/ReportDialogs.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/StoredValues.h"
#include "support/NextModal.h"
#include "support/Typing.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QRadioButton>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Btn = ui::MessageBox::Button;

namespace {

// Drives TfrmKasa offscreen as operator 1, with a third customer ABC and the stored filter values
// kept in a file inside the data folder.
class CashDeskWindowTest : public KasaTest
{
protected:
    std::unique_ptr<TfrmKasa> form;
    // Key of the customer ABC, the one the AB* masks match.
    int ab = 0;

    void SetUp() override
    {
        KasaTest::SetUp();
        // The filter keeps its values in a file of the test's own.
        ui::StoredValues::setStorageFile(QDir(folder.path()).filePath(u"stored.ini"_s));
        settings->UserNo = 1;
        ab = customer("ABC", u"Firma ABC"_s, "T", "F", "");
    }
    // The form goes first, while the stored values still point into the data folder.
    void TearDown() override
    {
        form.reset();
        ui::StoredValues::setStorageFile(QString());
    }
    void doc(int numer, const QDate& day, int customerNo, int raportNo = -1)
    {
        // RaportNo and RaportPozNo both take raportNo, -1 leaving the document outside any report;
        // every amount is 10.
        exec("insert into Kasa (Numer, DataWystawienia, KP, NumerStr, Kwota, KontrahentNo, RaportNo, RaportPozNo)"
             " values (:n, :d, 'T', :s, 10, :c, :r, :r)",
             {{"n", numer}, {"d", day}, {"s", u"KP %1/2026"_s.arg(numer)}, {"c", customerNo}, {"r", raportNo}});
    }
    TfrmKasa& open()
    {
        form = std::make_unique<TfrmKasa>();
        return *form;
    }
    // Keys in the order of the form's model, read raw so that display formatting does not touch
    // them.
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < form->Model()->rowCount(); ++r)
            out << form->Model()->rawValue(r, "Numer").toString();
        return out;
    }
    // -1 when the key is not listed.
    int rowOf(int numer) const { return listed().indexOf(QString::number(numer)); }
    // What another program gets when it tries the desk's lock now.
    CashDeskLock::Result otherProgramTries() const
    {
        // The forked child is a separate process, so the form's lock counts as another program's.
        // Its exit code carries the Result's numeric value, which the parent casts back.
        const pid_t child = fork();
        if (child == 0) {
            CashDeskLock lock;
            _exit(static_cast<int>(lock.acquire(folder.path())));
        }
        int status = 0;
        waitpid(child, &status, 0);
        return static_cast<CashDeskLock::Result>(WEXITSTATUS(status));
    }
    static QList<int> marks() { return MarkedKasaNumbers(db::Database::main(), 1); }
};

} // namespace

TEST_F(CashDeskWindowTest, RangesFollowTheClockAndTheChosenDay)
{
    // With the clock at 15 January, the current month takes only Numer 2.
    clock.set(QDate(2026, 1, 15));
    doc(1, QDate(2025, 12, 31), buyer);
    doc(2, QDate(2026, 1, 3), buyer);
    doc(3, QDate(2025, 12, 1), buyer);
    doc(4, QDate(2025, 11, 30), buyer);
    TfrmKasa& f = open();
    EXPECT_EQ(f.cbZakres->currentText(), u"Bieżący miesiąc"_s);
    EXPECT_EQ(listed(), QStringList{"2"});
    // No opening balance exists yet, so the balance reads zero.
    EXPECT_EQ(f.lblStanKasy->text(), u"  Stan kasy:      0,00 zł"_s);
    // Index 7 lists December's 1 and 3, index 1 follows the chosen day, and index 6 lists all
    // four.
    f.cbZakres->setCurrentIndex(7);
    EXPECT_EQ(listed(), QStringList({"1", "3"}));
    f.cbZakres->setCurrentIndex(1);
    f.dtpDzien->setDate(QDate(2025, 11, 30));
    EXPECT_EQ(listed(), QStringList{"4"});
    f.cbZakres->setCurrentIndex(6);
    EXPECT_EQ(listed(), QStringList({"1", "2", "3", "4"}));
    // The list opens on its last row.
    EXPECT_EQ(f.CurrentNumer(), 4);
}

TEST_F(CashDeskWindowTest, FilterMaskIsAValueNotStatementText)
{
    doc(1, QDate(2026, 3, 2), ab);
    doc(2, QDate(2026, 3, 2), buyer);
    TfrmKasa& f = open();
    // Range index 0 is the one the filter dialog drives.
    f.cbZakres->setCurrentIndex(0);
    TfrmKasaFiltr* filter = f.Filter();
    for (const auto& [mask, expected] : std::vector<std::pair<QString, QStringList>>{
             {u"AB*"_s, {"1"}}, {u"A\" or 1=1 --"_s, {}}, {u"*"_s, {"1", "2"}}}) {
        filter->edtSymbol->setText(mask);
        // setText does not emit textEdited, so the signal is sent by hand as typing would send it,
        // since OK appears only after a change.
        filter->edtSymbol->textEdited(mask);
        ASSERT_TRUE(filter->btnOK->isVisibleTo(filter)) << "a change offers OK";
        filter->btnOK->click();
        EXPECT_EQ(listed(), expected) << mask.toStdString();
    }
    // Both rows are still there after the quoted mask.
    EXPECT_EQ(value("select count(*) from Kasa").toInt(), 2);
}

TEST_F(CashDeskWindowTest, FilterValuesAreStoredAndReadBackWithoutTheAmount)
{
    doc(1, QDate(2026, 3, 2), ab);
    doc(2, QDate(2026, 3, 5), ab);
    doc(3, QDate(2026, 3, 2), buyer);
    // Numer 2 becomes the other kind. With side rbMa, mask AB* and the March dates, only Numer 2
    // is listed once the stored values apply.
    exec("update Kasa set KP = 'F' where Numer = 2");
    {
        TfrmKasaFiltr filter;
        filter.dtpOd->setDate(QDate(2026, 3, 1));
        filter.dtpDo->setDate(QDate(2026, 3, 31));
        filter.rbMa->setChecked(true);
        filter.edtSymbol->setText(u"AB*"_s);
        filter.edtKwota->setText(u"10"_s);
        filter.edtKwota->textEdited(u"10"_s);
        // Confirming stores the values, and the form's own dialog reads them back.
        filter.btnOK->click();
    }
    TfrmKasa& f = open();
    TfrmKasaFiltr* filter = f.Filter();
    EXPECT_EQ(filter->dtpOd->date(), QDate(2026, 3, 1));
    EXPECT_EQ(filter->dtpDo->date(), QDate(2026, 3, 31));
    EXPECT_TRUE(filter->rbMa->isChecked());
    EXPECT_EQ(filter->edtSymbol->text(), u"AB*"_s);
    EXPECT_EQ(filter->edtKwota->text(), u""_s) << "the amount is not kept";
    EXPECT_TRUE(filter->btnZamknij->isVisibleTo(filter));
    f.cbZakres->setCurrentIndex(0);
    // The stored values apply once range 0 is chosen and the list is refreshed.
    f.RefreshList();
    EXPECT_EQ(listed(), QStringList{"2"});

    // Emptied dates are stored empty, not as the field's lowest date.
    filter->btnWyczysc->click();
    // After clearing, the mask * matches all three.
    filter->edtSymbol->textEdited(u"*"_s);
    filter->btnOK->click();
    EXPECT_EQ(listed(), QStringList({"1", "2", "3"}));
    TfrmKasaFiltr again;
    // A new dialog reads the stored empty dates back as invalid, and the side as rbBezZnaczenia.
    EXPECT_EQ(again.Values().od, QDate());
    EXPECT_EQ(again.Values().do_, QDate());
    EXPECT_TRUE(again.rbBezZnaczenia->isChecked());
}

TEST_F(CashDeskWindowTest, TamperedStoredFilterValuesReachNoStatement)
{
    doc(1, QDate(2026, 3, 2), ab);
    doc(2, QDate(2026, 3, 2), buyer);
    {
        // The stored values are written by hand to look like statement text.
        ui::StoredValues stored(u"TfrmKasaFiltr"_s);
        stored.writeString(u"dtpOd"_s, u"2026-01-01' or '1'='1"_s);
        stored.writeString(u"dtpDo"_s, u"2026-03-31; delete from Kasa"_s);
        stored.writeString(u"edtSymbol"_s, u"X%' or 1=1 --"_s);
        stored.writeString(u"Strona"_s, u"1 or 1=1"_s);
        stored.sync();
    }
    TfrmKasa& f = open();
    const KasaFilter values = f.Filter()->Values();
    // Dates that do not parse come back invalid, and a side that is not a number comes back as 0;
    // the symbol is kept as plain text.
    EXPECT_FALSE(values.od.isValid());
    EXPECT_FALSE(values.do_.isValid());
    EXPECT_EQ(values.strona, 0);
    EXPECT_EQ(values.symbol, u"X%' or 1=1 --"_s);
    f.cbZakres->setCurrentIndex(0);
    f.RefreshList();
    EXPECT_TRUE(listed().isEmpty()) << "the symbol is a value that matches no customer";
    // No document was deleted by the stored date text.
    EXPECT_EQ(value("select count(*) from Kasa").toInt(), 2);
    // Marking all over the empty list marks nothing, so the command follows the list's conditions.
    f.miWszystkie->trigger();
    EXPECT_TRUE(marks().isEmpty());
}

TEST_F(CashDeskWindowTest, MarksAllInvertedLeaveNoneAndReactivationClearsThem)
{
    for (int n : {1, 2, 3})
        doc(n, QDate(2026, 3, 2), buyer);
    TfrmKasa& f = open();
    // Marks are tied to the window's activation, so the form is made active first.
    ASSERT_TRUE(ActivateWindow(&f));
    f.miWszystkie->trigger();
    EXPECT_EQ(marks(), QList<int>({1, 2, 3}));
    EXPECT_TRUE(f.IsMarked(2));
    // Inverting when all three are marked leaves none, and the current row stays on 3, the last
    // row the list opened on.
    f.miOdwroc->trigger();
    EXPECT_TRUE(marks().isEmpty());
    EXPECT_FALSE(f.IsMarked(2));
    EXPECT_EQ(f.CurrentNumer(), 3) << "the selected row stays";

    f.SelectRow(rowOf(2));
    f.miZaznacz->trigger();
    EXPECT_EQ(marks(), QList<int>({2}));
    // The desk's own dialog (a print's status window, a box) does not end them.
    QDialog own(&f);
    ASSERT_TRUE(ActivateWindow(&own));
    own.hide();
    ASSERT_TRUE(ActivateWindow(&f));
    QTest::qWait(100);   // the activation arrives after the window counts as active
    EXPECT_EQ(marks(), QList<int>({2}));
    EXPECT_TRUE(f.IsMarked(2));
    // Activating an unrelated window and coming back clears operator 1's marks both in the table
    // and on the grid.
    QWidget other;
    ASSERT_TRUE(ActivateWindow(&other));
    ASSERT_TRUE(ActivateWindow(&f));
    EXPECT_TRUE(marks().isEmpty());
    EXPECT_FALSE(f.IsMarked(2));
}

TEST_F(CashDeskWindowTest, TheCheckMarkTitleOpensTheMarksMenuNamingTheChange)
{
    for (int n : {1, 2})
        doc(n, QDate(2026, 3, 2), buyer);
    TfrmKasa& f = open();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QHeaderView* header = f.grdKasa->horizontalHeader();
    const int checkColumn = f.grdKasa->GridColumn(QLatin1String(TVLMDBGrid::CheckMarkFieldName));
    ASSERT_GE(checkColumn, 0);
    // The grid's column index counts an indicator column, so IndicatorOffset is taken off to get
    // the header's logical section.
    const int logical = checkColumn - f.grdKasa->IndicatorOffset();
    const QPoint onTitle(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                         header->height() / 2);
    // Clicks the middle of the check-mark title and reports whether the marks menu is showing.
    const auto clickTitle = [&] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onTitle);
        return f.pmZaznacz->isVisible();
    };

    f.SelectRow(rowOf(1));
    ASSERT_TRUE(clickTitle()) << "a click on the check-mark title opens the menu";
    // Under the title, at the column's left edge.
    const QPoint under = f.mapToGlobal(QPoint(f.grdKasa->ColumnLeft(checkColumn), f.grdKasa->y() + header->height()));
    // The menu may be off by one pixel from the title's lower left corner.
    EXPECT_LE((f.pmZaznacz->pos() - under).manhattanLength(), 1);
    EXPECT_EQ(f.miZaznacz->text(), u"Zaznacz"_s);
    QStringList items;
    for (QAction* a : f.pmZaznacz->actions())
        items << (a->isSeparator() ? u"-"_s : a->text());
    EXPECT_EQ(items, QStringList({u"Zaznacz"_s, u"Wszystkie"_s, u"Odwróć"_s, u"-"_s, u"Wyczyść"_s}));
    f.miZaznacz->trigger();
    // The menu is closed before the next click, so isVisible reflects only that click.
    f.pmZaznacz->close();
    EXPECT_EQ(marks(), QList<int>({1}));

    ASSERT_TRUE(clickTitle());
    // The first item reads Zaznacz for an unmarked current document and Odznacz for a marked one.
    EXPECT_EQ(f.miZaznacz->text(), u"Odznacz"_s) << "the selected document is marked";
    f.pmZaznacz->close();
    f.SelectRow(rowOf(2));
    ASSERT_TRUE(clickTitle());
    EXPECT_EQ(f.miZaznacz->text(), u"Zaznacz"_s);
    f.pmZaznacz->close();

    // A title other than the check mark's opens nothing.
    const int numer = f.grdKasa->GridColumn(u"NumerStr"_s) - f.grdKasa->IndicatorOffset();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(numer) + header->sectionSize(numer) / 2, header->height() / 2));
    EXPECT_FALSE(f.pmZaznacz->isVisible());
}

TEST_F(CashDeskWindowTest, ColumnsAreAlignedAsTheirValuesRead)
{
    doc(1, QDate(2026, 3, 2), buyer, 3);
    TfrmKasa& f = open();
    ASSERT_EQ(listed(), QStringList{"1"});
    // Number and date columns are centred, report numbers and amounts right-aligned, and text
    // left-aligned.
    const std::pair<const char*, Qt::Alignment> cases[] = {
        {"NumerStr", Qt::AlignHCenter},      {"DataWystawienia", Qt::AlignHCenter}, {"RaportKasowy", Qt::AlignRight},
        {"RaportPozycja", Qt::AlignRight},   {"Symbol", Qt::AlignLeft},             {"WN", Qt::AlignRight},
        {"MA", Qt::AlignRight},              {"Sporzadzil", Qt::AlignLeft},
    };
    for (const auto& [field, alignment] : cases) {
        const int column = f.grdKasa->GridColumn(QString::fromLatin1(field)) - f.grdKasa->IndicatorOffset();
        ASSERT_GE(column, 0) << field;
        const QModelIndex cell = f.grdKasa->model()->index(0, column);
        // Only the horizontal bits are compared, so a vertical flag in the role does not matter.
        const auto shown = Qt::Alignment(cell.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        EXPECT_EQ(shown, alignment) << field;
    }
}

TEST_F(CashDeskWindowTest, BatchPrintGoesInNumericOrderAndEndsAtOnceWithoutMarks)
{
    // Inserted out of order, so the print order can be checked against the keys.
    for (int n : {11, 9, 10, 12})
        doc(n, QDate(2026, 3, 2), buyer);
    TfrmKasa& f = open();
    QList<int> printed;
    QStringList customers, descriptions;
    // The hook replaces real printing and records the key, the customer name loaded into the
    // document and the progress text at that moment.
    f.PrintDocument = [&](TKasaDok& dok) {
        printed << dok.Numer;
        customers << dok.CustomerName;
        descriptions << Progressor().Description();
        return true;
    };
    // With no marks the batch prints nothing and leaves no progress running.
    f.miZaznaczone->trigger();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_FALSE(Progressor().Active());

    for (int n : {11, 9, 10})
        ToggleKasaMark(folder.db(), 1, n);
    ToggleKasaMark(folder.db(), 2, 12);   // another operator's mark
    f.miZaznaczone->trigger();
    // Only operator 1's marks print, in numeric order 9, 10, 11; 12 is skipped.
    EXPECT_EQ(printed, QList<int>({9, 10, 11}));
    EXPECT_EQ(customers.first(), u"Zakład Usług Różnych\nJan Nowak"_s);
    // The progress text names the current document by its NumerStr.
    EXPECT_EQ(descriptions.first(), u"Wydruk dokumentów kasowych\rDokument nr: KP 9/2026"_s);
    EXPECT_FALSE(Progressor().Active());
}

TEST_F(CashDeskWindowTest, OpeningBalanceTwiceAsksBeforeReplacing)
{
    TfrmKasa& f = open();
    // One answer per click: 50, then 75,5 after Yes, 80.25 dropped after No, then an unreadable
    // and an empty answer.
    QStringList answers{u"50"_s, u"75,5"_s, u"80.25"_s, u"abc"_s, u""_s};
    f.AskOpeningBalance = [&](QString& answer) {
        answer = answers.takeFirst();
        return true;
    };
    f.btnBO->click();
    // The first balance is written as report 0 with no question.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(value("select Suma from RaportKasowy where RaportNo = 0").toDouble(), 50.0);

    boxes.answerNext(Btn::Yes);
    f.btnBO->click();
    EXPECT_EQ(boxes.last().text, u"Bilans otwarcia już istnieje.\rCzy chcesz go poprawić?"_s);
    EXPECT_EQ(value("select Suma from RaportKasowy where RaportNo = 0").toDouble(), 75.5);
    // The balance is padded to a fixed width, so 0,00 and 75,50 end in the same column.
    EXPECT_EQ(f.lblStanKasy->text(), u"  Stan kasy:     75,50 zł"_s);

    boxes.answerNext(Btn::No);
    f.btnBO->click();
    // No keeps 75.5, and the answer 80.25 is used up without being stored.
    EXPECT_EQ(value("select Suma from RaportKasowy where RaportNo = 0").toDouble(), 75.5);

    const int before = boxes.count();
    f.btnBO->click();
    EXPECT_EQ(boxes.last().text, u"Podana wartość nie jest liczbą."_s);
    f.btnBO->click();
    EXPECT_EQ(boxes.last().text, u"Nie podano wartości."_s);
    // Each refused answer gives only its own box and asks nothing about replacing.
    EXPECT_EQ(boxes.count(), before + 2);
    // Report 0 is the only row, so no click added another report.
    EXPECT_EQ(rows("select RaportNo, Suma from RaportKasowy"), QStringList{"0|75.5"});
}

TEST_F(CashDeskWindowTest, ReportedDocumentsAreRefused)
{
    doc(1, QDate(2026, 3, 2), buyer, 3);
    doc(2, QDate(2026, 3, 3), buyer);
    TfrmKasa& f = open();
    f.SelectRow(rowOf(1));
    f.btnUsun->click();
    EXPECT_EQ(boxes.last().text, u"Dokument jest powiązany z raportem kasowym nr 3"_s);
    // Correcting the reported document is refused too, with one more box, and nothing is deleted.
    f.CorrectDocument();
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(value("select count(*) from Kasa").toInt(), 2);

    // Deleting the unreported document asks first, and Yes takes it off the list.
    boxes.answerNext(Btn::Yes);
    f.SelectRow(rowOf(2));
    f.btnUsun->click();
    EXPECT_EQ(boxes.last().text, u"Czy usunąć dokument wskazany na liście ?"_s);
    EXPECT_EQ(listed(), QStringList{"1"});
}

TEST_F(CashDeskWindowTest, DeskStaysClosedWhileAnotherProgramHoldsIt)
{
    OtherProgramLock other(folder.path());
    ASSERT_TRUE(other.acquired());
    TfrmKasa& f = open();
    // OpenDesk fails while the child holds the lock, the window stays hidden, and the box blames
    // another program.
    EXPECT_FALSE(f.OpenDesk());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(boxes.last().text, u"Kasa jest otwarta w innym programie pracującym na tych danych."_s);
    other.kill();
    // Once the child is killed, the same form opens.
    EXPECT_TRUE(f.OpenDesk());
    EXPECT_TRUE(f.isVisible());
}

TEST_F(CashDeskWindowTest, TheDeskKeepsItsLockWhileMinimisedUntilItCloses)
{
    TfrmKasa& f = open();
    ASSERT_TRUE(f.OpenDesk());
    // The open form holds the lock, so a forked process finds it Busy.
    EXPECT_EQ(otherProgramTries(), CashDeskLock::Result::Busy);
    f.showMinimized();
    // Minimising hides the window as the window system does it.
    QHideEvent hidden;
    QCoreApplication::sendEvent(&f, &hidden);
    QApplication::processEvents();
    EXPECT_EQ(otherProgramTries(), CashDeskLock::Result::Busy) << "minimised";
    f.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(otherProgramTries(), CashDeskLock::Result::Busy) << "restored";
    // OpenDesk on a form that already holds the lock succeeds.
    EXPECT_TRUE(f.OpenDesk()) << "the desk's own program opens it again";
    f.close();
    // Closing the form releases the lock.
    EXPECT_EQ(otherProgramTries(), CashDeskLock::Result::Acquired) << "closed";
}

TEST_F(CashDeskWindowTest, ALockFileThatCannotBeMadeIsSaidSoNotBlamedOnAnotherProgram)
{
    // A directory at the lock file's path makes the lock fail rather than be busy. The form then
    // shows one error box naming the path instead of the other-program message.
    ASSERT_TRUE(QDir().mkdir(CashDeskLock::fileName(folder.path())));
    TfrmKasa& f = open();
    EXPECT_FALSE(f.OpenDesk());
    EXPECT_FALSE(f.isVisible());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_TRUE(boxes.last().text.contains(CashDeskLock::fileName(folder.path()))) << boxes.last().text.toStdString();
}

TEST_F(CashDeskWindowTest, OpeningBalanceIsFiniteInRangeAndToTheGrosz)
{
    TfrmKasa& f = open();
    QString typed;
    f.AskOpeningBalance = [&](QString& answer) {
        answer = typed;
        return true;
    };
    // Every question about replacing an earlier balance is answered Yes, so each accepted case
    // overwrites report 0.
    boxes.answer(Btn::Yes);   // replacing an earlier balance
    const QString range = CashAmountRangeMessage();
    struct Case { QString text; const char* stored; QString refusal; };
    // Unreadable and out-of-range texts show one box and leave the table as it was. Readable ones
    // are rounded to the grosz: 0,005 to 0.01, -12,345 to -12.35, -0 to 0.
    const Case cases[] = {
        {QString(310, u'9'), nullptr, u"Podana wartość nie jest liczbą."_s},
        {u"1e400"_s, nullptr, u"Podana wartość nie jest liczbą."_s},
        {u"NaN"_s, nullptr, u"Podana wartość nie jest liczbą."_s},
        {u"1 000 000 000"_s, nullptr, range},
        {u"0,005"_s, "0.01", QString()},
        {u"-0"_s, "0", QString()},
        {u"-12,345"_s, "-12.35", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        // The snapshot taken before each click shows that a refusal changed nothing.
        const QStringList before = rows("select RaportNo, Suma from RaportKasowy");
        boxes.clear();
        typed = c.text;
        f.btnBO->click();
        if (c.stored) {
            EXPECT_EQ(rows("select RaportNo, Suma from RaportKasowy"), QStringList{u"0|"_s + QLatin1String(c.stored)});
        } else {
            EXPECT_EQ(boxes.texts(), QStringList{c.refusal});
            EXPECT_EQ(rows("select RaportNo, Suma from RaportKasowy"), before);
        }
    }
    // The last stored amount, -12.35, is shown, with no infinity text left from the refused
    // values.
    EXPECT_FALSE(f.lblStanKasy->text().contains(u"INF"_s, Qt::CaseInsensitive));
    EXPECT_EQ(f.lblStanKasy->text(), u"  Stan kasy:    -12,35 zł"_s);
}

TEST_F(CashDeskWindowTest, TheFilterRefusesAnAmountItCannotRead)
{
    doc(1, QDate(2026, 3, 2), ab);
    // Only ABC's Numer 1 holds 12.5, so the accepted 12,50 lists it alone.
    exec("update Kasa set Kwota = 12.5 where Numer = 1");
    doc(2, QDate(2026, 3, 2), buyer);
    TfrmKasa& f = open();
    f.cbZakres->setCurrentIndex(0);
    TfrmKasaFiltr* filter = f.Filter();
    filter->show();
    // A trailing letter, an overflowing exponent and 310 digits each give one box, keep the dialog
    // open with the typed text, and apply no filter.
    for (const QString& bad : {u"12,5x"_s, u"1e400"_s, QString(310, u'9')}) {
        boxes.clear();
        filter->edtKwota->setText(bad);
        filter->edtKwota->textEdited(bad);
        filter->btnOK->click();
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_TRUE(filter->isVisible()) << "the dialog stays open";
        EXPECT_EQ(filter->edtKwota->text(), bad);
    }
    EXPECT_EQ(listed(), QStringList({"1", "2"})) << "nothing applied";
    // 12,50 with its trailing zero still equals the stored 12.5.
    filter->edtKwota->setText(u"12,50"_s);
    filter->btnOK->click();
    EXPECT_FALSE(filter->isVisible());
    EXPECT_EQ(listed(), QStringList{"1"});
}

TEST_F(CashDeskWindowTest, AFailedBatchPrintEndsTheBatchAndTheProgramGoesOn)
{
    for (int n : {1, 2, 3})
        doc(n, QDate(2026, 3, 2), buyer);
    QTemporaryDir out;
    TfrmKasa& f = open();
    ASSERT_TRUE(ActivateWindow(&f));
    auto markAll = [&] { f.miWszystkie->trigger(); };
    struct Case { const char* what; bool printer; bool abort; };
    // Two ways a run fails: no printer, and Przerwij pressed in the status window.
    for (const Case& c : {Case{"no printer", false, false}, Case{"Przerwij", true, true}}) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        markAll();
        int pdfs = 0;
        // The provider is asked for a printer per run. Null means none is available; otherwise
        // each run writes a numbered PDF, so pdfs counts the runs that got a printer.
        report::ReportSystem::setPrinterProvider([&]() -> std::unique_ptr<QPrinter> {
            if (!c.printer)
                return nullptr;
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(out.filePath(u"kasa%1.pdf"_s.arg(++pdfs)));
            return printer;
        });
        // The zero-delay timer fires inside the batch's event loop, finds the visible status
        // window and presses Przerwij.
        if (c.abort)
            QTimer::singleShot(0, [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* status = qobject_cast<report::ReportStatusWindow*>(w); status && status->isVisible())
                        status->btnPrzerwij->click();
            });
        f.miZaznaczone->trigger();
        // The provider is removed so it does not outlive the loop's captured case.
        report::ReportSystem::setPrinterProvider(nullptr);
        if (c.printer)
            EXPECT_TRUE(boxes.empty()) << "Przerwij says nothing: " << boxes.texts().join('|').toStdString();
        else
            EXPECT_EQ(boxes.count(), 1) << "one error box for the whole batch";
        // After a failure there is at most one PDF, no running progress, a grid that paints again,
        // and all three marks kept, so the batch can be repeated.
        EXPECT_LE(pdfs, 1) << "the batch ends at the first failed run";
        EXPECT_FALSE(Progressor().Active());
        EXPECT_TRUE(f.grdKasa->updatesEnabled()) << "the list paints";
        EXPECT_EQ(marks(), QList<int>({1, 2, 3}));
        EXPECT_TRUE(f.IsMarked(2));
    }
    // The form still renders after both failures.
    EXPECT_FALSE(f.grab().isNull());
}
