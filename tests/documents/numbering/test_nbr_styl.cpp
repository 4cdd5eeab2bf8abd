// The numbering series editor: its stream modes, counter edits, new streams
// of each period, new and deleted series; the number picture dialog.
#include "core/controls/TSQLComboBox.h"
#include "core/controls/TVLMDBGrid.h"
#include "core/controls/TVLMStringGrid.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/numbering/TfrmNbrStyl.h"
#include "documents/numbering/TfrmNbrStylFormat.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/FixedClock.h"
#include "support/MessageRecorder.h"
#include "support/TempDataFolder.h"
#include "tests/documents/SettingsScope.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

using Btn = ui::MessageBox::Button;
// (YearVal, MonthVal, NbrTotal, NbrYear, NbrMonth)
using Stream = std::tuple<int, int, int, int, int>;

// Runs one statement on the default connection, binding the values by position in the order given,
// so each list must follow the order of the placeholders in the SQL.
void styleExec(const QString& sql, const QVariantList& values = {})
{
    db::Query q(sql);
    for (int i = 0; i < values.size(); ++i)
        q.setParamAt(i, values[i]);
    q.exec();
}

// Adds a page-0 layout row keyed by ObjectNo; SetUp adds keys 1 and 2, and the new-series test
// later selects key 2 in cboKsztaltDok.
void addLayout(int objectNo, const QString& name)
{
    styleExec(QStringLiteral("insert into DOCSETUP (PageNo, ObjectNo, LabelText) values (0, :o, :t)"), {objectNo, name});
}

// Every series made here gets KsztaltDok 1; breakStyle 1 is continuous, 2 yearly and 3 monthly, as
// the tests below show through rbCiagly, cboYear and cboMonth.
void addSeries(int key, const QString& name, int breakStyle, const QString& picture = QStringLiteral("<NT>"))
{
    styleExec(QStringLiteral("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) "
                        "values (:k, :n, :b, :p, 1)"),
         {key, name, breakStyle, picture});
}

// The tuple fields go into the columns in the order of the Stream alias: year, month, then the
// total, year and month counters.
void addStream(int series, const Stream& s)
{
    styleExec(QStringLiteral("insert into LastNumbers (NumerStylNo, YearVal, MonthVal, NbrTotal, NbrYear, NbrMonth) "
                        "values (:s, :y, :m, :t, :ny, :nm)"),
         {series, std::get<0>(s), std::get<1>(s), std::get<2>(s), std::get<3>(s), std::get<4>(s)});
}

// Rows come back sorted by year and then month, so tests compare them with a QList literal written
// in that same order.
QList<Stream> streams(int series)
{
    db::Query q(QStringLiteral("select * from LastNumbers where NumerStylNo = :s order by YearVal, MonthVal"));
    q.setParam(QStringLiteral("s"), series);
    q.open();
    QList<Stream> out;
    for (q.first(); !q.eof(); q.next())
        out << Stream{q.asInt("YearVal"), q.asInt("MonthVal"), q.asInt("NbrTotal"), q.asInt("NbrYear"),
                      q.asInt("NbrMonth")};
    return out;
}

// Reads the first column of the first row; the tests use it only for count(*) queries.
int styleScalar(const QString& sql)
{
    db::Query q(sql);
    q.open();
    return q.value(0).toInt();
}

// A user's pick in a period box.
void pick(QComboBox* box, const QString& text)
{
    // findText gives -1 when the text is not listed; the ASSERT then leaves only this helper, and
    // the test goes on with its remaining checks.
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt sends only for user picks, so the signal
    // is emitted by hand to run the editor's pick handler.
    emit box->activated(i);
}

// A zero-delay single shot fires only once the event loop runs, which is inside the modal loop of
// the call that follows, so this must be queued before the dialog is opened.
void whenStyleModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        action(w);
    });
}

// The fixed clock is 10 May 2024, which is why new streams and newly made rows propose year 2024
// and month 5.
class NbrStylTest : public DataFolderTest {
protected:
    // Layouts are added before any editor is built, so every form opened by a test finds both of
    // them.
    void SetUp() override
    {
        addLayout(1, QStringLiteral("Faktura"));
        addLayout(2, QStringLiteral("Rachunek"));
    }
    // The editor on a series.
    std::unique_ptr<TfrmNbrStyl> open(int series)
    {
        auto f = std::make_unique<TfrmNbrStyl>();
        // EXPECT rather than ASSERT, so an unknown key still returns a form and the test reports
        // the failure.
        EXPECT_TRUE(f->TableNbrStyl->gotoKey({series}));
        return f;
    }
    SettingsScope settings;
    MessageRecorder messages;
    FixedClock clock{QDate(2024, 5, 10)};
};

} // namespace

TEST_F(NbrStylTest, ContinuousSeriesShowsOnlyTheTotalAndSavesIt)
{
    // Continuous series keep one stream row at (1995, 1), with only the total counter used.
    addSeries(3, "Ciągła", 1);
    addStream(3, {1995, 1, 7, 0, 0});
    auto f = open(3);
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Ciągi numeracji dokumentów"));
    EXPECT_TRUE(f->rbCiagly->isChecked());
    EXPECT_TRUE(f->edtYear->isHidden());
    EXPECT_TRUE(f->cboYear->isHidden());
    EXPECT_TRUE(f->lblMonth->isHidden());
    EXPECT_EQ(f->edtTotal->value(), 7);
    EXPECT_EQ(f->StreamMode, TfrmNbrStyl::smBrowse);
    EXPECT_FALSE(f->btnPost->isEnabled());
    EXPECT_FALSE(f->btnDel->isEnabled());

    // A change of a counter: mode 2, the series locked until saved or cancelled.
    f->edtTotal->setValue(9);
    EXPECT_EQ(f->StreamMode, TfrmNbrStyl::smCounters);
    EXPECT_FALSE(f->DBGridNbr->isEnabled());
    EXPECT_FALSE(f->DBNavigatorNbrStyl->isEnabled());
    EXPECT_FALSE(f->EditNAZWA->isEnabled());
    EXPECT_FALSE(f->btnInsert->isEnabled());
    // Cancel restores the shown total from the row (9 back to 7) and writes nothing, as the
    // streams check below confirms.
    QTest::mouseClick(f->btnCancel, Qt::LeftButton);
    EXPECT_EQ(f->StreamMode, TfrmNbrStyl::smBrowse);
    EXPECT_EQ(f->edtTotal->value(), 7);
    EXPECT_TRUE(f->DBGridNbr->isEnabled());
    EXPECT_EQ(streams(3), QList<Stream>({{1995, 1, 7, 0, 0}}));

    f->edtTotal->setValue(12);
    // Posting writes the new total to the row and returns to browse mode, which unlocks the
    // navigator again.
    QTest::mouseClick(f->btnPost, Qt::LeftButton);
    EXPECT_EQ(f->StreamMode, TfrmNbrStyl::smBrowse);
    EXPECT_EQ(streams(3), QList<Stream>({{1995, 1, 12, 0, 0}}));
    EXPECT_EQ(f->edtTotal->value(), 12);
    EXPECT_TRUE(f->DBNavigatorNbrStyl->isEnabled());
}

TEST_F(NbrStylTest, YearNumberChangeUpdatesEveryMonthOfThatYear)
{
    // Monthly series with two 2004 months and one 2005 month; the year box lists each year once,
    // so it has two entries.
    addSeries(4, "Miesięczna", 3);
    addStream(4, {2004, 1, 20, 5, 3});
    addStream(4, {2004, 2, 20, 5, 2});
    addStream(4, {2005, 1, 20, 2, 2});
    auto f = open(4);
    EXPECT_FALSE(f->cboMonth->isHidden());
    EXPECT_EQ(f->cboYear->count(), 2);
    EXPECT_EQ(f->cboYear->currentText(), "2004");
    pick(f->cboMonth, "2");
    EXPECT_EQ(f->edtMonth->value(), 2);
    EXPECT_EQ(f->edtYear->value(), 5);
    EXPECT_EQ(f->StreamMode, TfrmNbrStyl::smBrowse);   // showing counters is no change

    // Total 21 reaches every row of the series, but year number 9 reaches only the 2004 rows: the
    // 2005 row keeps NbrYear 2 and every NbrMonth stays as it was.
    f->edtYear->setValue(9);
    f->edtTotal->setValue(21);
    f->btnPostClick();
    EXPECT_EQ(streams(4), QList<Stream>({{2004, 1, 21, 9, 3}, {2004, 2, 21, 9, 2}, {2005, 1, 21, 2, 2}}));
    // The stream shown stays in view.
    EXPECT_EQ(f->cboYear->currentText(), "2004");
    EXPECT_EQ(f->cboMonth->currentText(), "2");

    // Picking another year shows its months and counters.
    pick(f->cboYear, "2005");
    EXPECT_EQ(f->cboMonth->count(), 1);
    EXPECT_EQ(f->edtYear->value(), 2);
    EXPECT_EQ(f->StreamMode, TfrmNbrStyl::smBrowse);
}

TEST_F(NbrStylTest, CountersOfASeriesWithoutARowCreateIt)
{
    // A yearly series with no stream row, so the period boxes are empty and the counters read 0.
    addSeries(5, "Roczna", 2);
    auto f = open(5);
    EXPECT_EQ(f->cboYear->count(), 0);
    EXPECT_EQ(f->edtTotal->value(), 0);
    f->edtTotal->setValue(5);
    f->edtYear->setValue(3);
    // With no row to update, the post inserts one for the clock's year, month 1, and stores
    // NbrMonth 0 because a yearly series does not keep it.
    f->btnPostClick();
    EXPECT_EQ(streams(5), QList<Stream>({{2024, 1, 5, 3, 0}}));
    EXPECT_EQ(f->cboYear->currentText(), "2024");
}

TEST_F(NbrStylTest, NewStreamOfEachPeriod)
{
    // One new stream is made per case on a fresh series; before and after list the rows in the
    // year-then-month order of streams().
    struct Case {
        int breakStyle;
        QList<Stream> before;
        QString year, month;   // typed; empty keeps what is proposed
        int total;
        QList<Stream> after;
    };
    const Case cases[] = {
        // Continuous: the one row (1995, 1).
        {1, {}, "", "", 4, {{1995, 1, 4, 0, 0}}},
        // Yearly: the year proposed is the current one, counted from 0.
        {2, {{2023, 1, 40, 40, 0}}, "", "", 40, {{2023, 1, 40, 40, 0}, {2024, 1, 40, 0, 0}}},
        // Monthly: a new month continues the year's number.
        {3, {{2024, 4, 60, 11, 6}}, "", "", 60, {{2024, 4, 60, 11, 6}, {2024, 5, 60, 11, 0}}},
        // Month 13 is month 1; an empty year is the current year.
        {3, {{2024, 4, 60, 11, 6}}, " ", "13", 60, {{2024, 1, 60, 11, 0}, {2024, 4, 60, 11, 6}}},
        // A month of a year not counted yet starts the year at 0.
        {3, {{2024, 4, 60, 11, 6}}, "2025", "2", 60, {{2024, 4, 60, 11, 6}, {2025, 2, 60, 0, 0}}},
    };
    // Keys start at 11 and rise for each case, so no case sees the rows of another.
    int key = 10;
    for (const Case& c : cases) {
        ++key;
        addSeries(key, QStringLiteral("S%1").arg(key), c.breakStyle);
        for (const Stream& s : c.before)
            addStream(key, s);
        auto f = open(key);
        QTest::mouseClick(f->btnInsert, Qt::LeftButton);
        EXPECT_EQ(f->StreamMode, TfrmNbrStyl::smNewStream) << key;
        EXPECT_FALSE(f->DBGridNbr->isEnabled());
        EXPECT_FALSE(f->btnInsert->isEnabled());
        // Yearly and monthly series make the year box editable and propose the clock's year with a
        // year counter of 0.
        if (c.breakStyle >= 2) {
            EXPECT_TRUE(f->cboYear->isEditable());
            EXPECT_EQ(f->cboYear->currentText(), "2024");
            EXPECT_EQ(f->edtYear->value(), 0);
        }
        if (c.breakStyle == 3) {
            EXPECT_EQ(f->cboMonth->currentText(), "5");
        }
        // The fourth case types a single space for the year, which the post treats as the current
        // year, 2024.
        if (!c.year.isEmpty())
            f->cboYear->setEditText(c.year);
        if (!c.month.isEmpty())
            f->cboMonth->setEditText(c.month);
        f->edtTotal->setValue(c.total);
        EXPECT_EQ(f->StreamMode, TfrmNbrStyl::smNewStream);
        // In the third case month 5 of 2024 is new, so it copies NbrYear 11 from 2024's April row
        // and starts NbrMonth at 0.
        QTest::mouseClick(f->btnPost, Qt::LeftButton);
        // After the post the year box returns to a plain list, which the isEditable check at the
        // end confirms.
        EXPECT_EQ(f->StreamMode, TfrmNbrStyl::smBrowse) << key;
        EXPECT_EQ(streams(key), c.after) << key;
        EXPECT_FALSE(f->cboYear->isEditable());
    }
}

TEST_F(NbrStylTest, NewStreamForAPeriodAlreadyCountedIsRefused)
{
    // Year 2024 is already counted and is also the year proposed by the new stream, so the post
    // below must be refused.
    addSeries(6, "Roczna", 2);
    addStream(6, {2024, 1, 8, 8, 0});
    auto f = open(6);
    f->btnInsertClick();
    // A pick in the list while entering the period is undone.
    f->cboYear->setCurrentIndex(0);
    emit f->cboYear->activated(0);
    EXPECT_EQ(f->cboYear->currentIndex(), f->cboYear->count() - 1);
    f->btnPostClick();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, ui::MessageBox::Kind::Warning);
    // After the warning the editor stays in new-stream mode and writes no row, so the user can
    // change the period or cancel.
    EXPECT_EQ(f->StreamMode, TfrmNbrStyl::smNewStream);
    EXPECT_EQ(streams(6), QList<Stream>({{2024, 1, 8, 8, 0}}));
    f->btnCancelClick();
    EXPECT_EQ(f->StreamMode, TfrmNbrStyl::smBrowse);
}

TEST_F(NbrStylTest, StreamDeletionOnlyForZeroCounters)
{
    addSeries(7, "Roczna", 2);
    addStream(7, {2023, 1, 0, 0, 0});
    addStream(7, {2024, 1, 5, 5, 0});
    auto f = open(7);
    // The 2024 stream has non-zero counters, so the delete button stays off; the 2023 stream is
    // all zeros and may be deleted.
    pick(f->cboYear, "2024");
    EXPECT_FALSE(f->btnDel->isEnabled());
    pick(f->cboYear, "2023");
    EXPECT_TRUE(f->btnDel->isEnabled());
    // A No to the confirmation leaves both rows; only the Yes that follows removes the 2023 row
    // and reloads the year box.
    messages.answerNext(Btn::No);
    f->btnDelClick();
    EXPECT_EQ(streams(7).size(), 2);
    messages.answerNext(Btn::Yes);
    f->btnDelClick();
    EXPECT_EQ(messages.last().text, QString::fromUtf8("Czy na pewno chcesz usunąć strumień numeracji?"));
    EXPECT_EQ(streams(7), QList<Stream>({{2024, 1, 5, 5, 0}}));
    EXPECT_EQ(f->cboYear->count(), 1);
    EXPECT_EQ(f->edtTotal->value(), 5);
}

TEST_F(NbrStylTest, NewSeriesNeedsALayoutAndGetsTheNextKeyWithItsStream)
{
    // The only series has key 7, so the new series below must get key 8.
    addSeries(7, "Stara", 2);
    auto f = open(7);
    // Inserting a series through the navigator puts the table in Insert state and the editor in
    // new-stream mode, and disables close until the post or cancel.
    QTest::mouseClick(f->DBNavigatorNbrStyl->button(TDBNavigator::nbInsert), Qt::LeftButton);
    EXPECT_EQ(f->TableNbrStyl->state(), db::DataSetState::Insert);
    EXPECT_EQ(f->StreamMode, TfrmNbrStyl::smNewStream);
    EXPECT_FALSE(f->btnPost->isEnabled());   // the navigator posts
    EXPECT_EQ(f->cboKsztaltDok->currentIndex(), -1);
    EXPECT_FALSE(f->btnClose->isEnabled());
    QTest::keyClicks(f->EditNAZWA, "Nowa");
    QTest::mouseClick(f->rbMiesieczny, Qt::LeftButton);
    EXPECT_FALSE(f->cboMonth->isHidden());

    // The post is refused while no layout is chosen; the table stays in Insert and the single
    // series is all that is stored.
    QTest::mouseClick(f->DBNavigatorNbrStyl->button(TDBNavigator::nbPost), Qt::LeftButton);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, QString::fromUtf8("Proszę wybrać kształt dokumentu"));
    EXPECT_EQ(f->TableNbrStyl->state(), db::DataSetState::Insert);
    EXPECT_EQ(styleScalar("select count(*) from NumeracjaStyl"), 1);

    f->cboKsztaltDok->SetKeyFieldValue(2);
    // SetKeyFieldValue is a programmatic change, so activated is emitted by hand for the editor to
    // take the chosen layout.
    emit f->cboKsztaltDok->activated(f->cboKsztaltDok->currentIndex());
    // The month typed here becomes the first stream of the new series, (2024, 3) with every
    // counter at 0, as the check below shows.
    f->cboMonth->setEditText("3");
    QTest::mouseClick(f->DBNavigatorNbrStyl->button(TDBNavigator::nbPost), Qt::LeftButton);
    EXPECT_EQ(f->TableNbrStyl->state(), db::DataSetState::Browse);
    EXPECT_EQ(f->StreamMode, TfrmNbrStyl::smBrowse);
    db::Query q(QStringLiteral("select * from NumeracjaStyl where NumerStylNo = 8"));
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.asString("Nazwa"), "Nowa");
    EXPECT_EQ(q.asInt("BreakStyle"), 3);
    EXPECT_EQ(q.asInt("KsztaltDok"), 2);
    EXPECT_EQ(streams(8), QList<Stream>({{2024, 3, 0, 0, 0}}));
    EXPECT_TRUE(f->btnClose->isEnabled());
    EXPECT_TRUE(f->DBGridNbr->isEnabled());
}

TEST_F(NbrStylTest, UsedSeriesCannotBeDeleted)
{
    // Series 1 is referenced by an invoice and series 2 by a cash document; series 3 is referenced
    // by nothing and has two zero streams.
    addSeries(1, "Faktury", 2);
    addSeries(2, "KP", 2);
    addSeries(3, "Wolna", 3);
    addStream(1, {2024, 1, 1, 1, 0});
    addStream(3, {2024, 1, 0, 0, 0});
    addStream(3, {2024, 2, 0, 0, 0});
    styleExec(QStringLiteral("insert into FAKTURA (NumerStr, NumerStylNo) values ('1/2024', 1)"));
    styleExec(QStringLiteral("insert into Kasa (Numer, KP, NumerStylNo) values (1, 'T', 2)"));
    const QString refusal =
        QString::fromUtf8("Nie można usunąć ciągu numeracji,\rponieważ był on już używany.\rOperacja zostaje anulowana.");
    for (int used : {1, 2}) {
        auto f = open(used);
        messages.clear();
        // Every box in this loop is answered Yes, so the refusal comes from the usage check and
        // not from the user's answer.
        messages.answer(Btn::Yes);
        f->DeleteSeries();
        // Two boxes appear per used series: the record confirmation, then the error that cancels
        // the deletion.
        ASSERT_EQ(messages.count(), 2) << used;
        EXPECT_EQ(messages.boxes()[0].text, QString::fromUtf8("Usunąć rekord?"));
        EXPECT_EQ(messages.boxes()[1].text, refusal);
        EXPECT_EQ(messages.boxes()[1].kind, ui::MessageBox::Kind::Error);
    }
    EXPECT_EQ(styleScalar("select count(*) from NumeracjaStyl"), 3);
    EXPECT_EQ(streams(1).size(), 1);

    auto f = open(3);
    messages.clear();
    // The first Yes passes the record confirmation; the No answers the second question about the
    // series, so nothing is deleted.
    messages.answerNext(Btn::Yes);
    messages.answerNext(Btn::No);
    f->DeleteSeries();
    EXPECT_EQ(messages.last().text, QString::fromUtf8("Czy na pewno chcesz usunąć ciąg numeracji?"));
    EXPECT_EQ(styleScalar("select count(*) from NumeracjaStyl"), 3);
    EXPECT_EQ(streams(3).size(), 2);
    // With every answer Yes the series row and both of its streams are removed.
    messages.answer(Btn::Yes);
    f->DeleteSeries();
    EXPECT_EQ(styleScalar("select count(*) from NumeracjaStyl"), 2);
    EXPECT_TRUE(streams(3).isEmpty());
}

TEST_F(NbrStylTest, PictureDialogShowsALiveExample)
{
    TfrmNbrStylFormat d;
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Definicja formatu numeru"));
    // The symbol grid has 15 rows, with the token in column 0 and its description in column 1.
    ASSERT_EQ(d.grdSymbole->rowCount(), 15);
    EXPECT_EQ(d.grdSymbole->Text(0, 0), "<NT>");
    EXPECT_EQ(d.grdSymbole->Text(14, 1), QString::fromUtf8("długi numer roku"));
    // Prepare takes the picture, then total, year number, month number and date; <NT5> pads total
    // 42 to five digits, giving 00042/2024.
    d.Prepare("<NT5>/<rrrr>", 42, 7, 3, QDate(2024, 5, 10));
    EXPECT_EQ(d.lblPrzyklad->text(), "00042/2024");
    d.edtFormat->setText("FV ");
    // Symbol row 1 is <NR>, the year number, so the example becomes "FV 7".
    d.AppendSymbol(1);   // <NR>
    EXPECT_EQ(d.edtFormat->text(), "FV <NR>");
    EXPECT_EQ(d.lblPrzyklad->text(), "FV 7");
    d.grdSymbole->setCurrentCell(10, 0);   // <mm>
    // The add button appends the current grid row's token, here <mm> of May, which gives "FV 705".
    QTest::mouseClick(d.btnDodaj, Qt::LeftButton);
    EXPECT_EQ(d.lblPrzyklad->text(), "FV 705");
    // A token that would not fit the picture's 20 characters is not cut in half.
    d.edtFormat->setText("ABCDEFGHIJKLMNOP");
    // The 16 characters plus the 8 of <dddddd> would make 24, over 20, so the token is not
    // appended at all.
    d.AppendSymbol(8);   // <dddddd>
    EXPECT_EQ(d.edtFormat->text(), "ABCDEFGHIJKLMNOP");
}

TEST_F(NbrStylTest, PictureButtonStoresTheDialogsPicture)
{
    // The stored picture <NR> with year number 7 makes the dialog's first example "7".
    addSeries(3, "Roczna", 2, "<NR>");
    addStream(3, {2024, 1, 42, 7, 0});
    auto f = open(3);
    whenStyleModal([](QWidget* w) {
        auto* d = qobject_cast<TfrmNbrStylFormat*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->lblPrzyklad->text(), "7");
        d->edtFormat->setText("<NR>/<rrrr>");
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    // The queued script edits and accepts the dialog, after which the series table is left in Edit
    // with the new picture until PostSeries stores it.
    f->SpeedButton1Click();
    EXPECT_EQ(f->TableNbrStyl->state(), db::DataSetState::Edit);
    EXPECT_EQ(f->EditNUMERPICTURE->text(), "<NR>/<rrrr>");
    f->PostSeries();
    EXPECT_EQ(styleScalar("select count(*) from NumeracjaStyl where NumerPicture = '<NR>/<rrrr>'"), 1);
}
