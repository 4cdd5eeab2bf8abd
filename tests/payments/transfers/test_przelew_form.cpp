// The transfer editor driven offscreen: saving, the creditor check, rights,
// the debtor from the customer file, own banks (Enter in a bank field
// included), the summary's own bank choice and the date.
#include "payments/transfers/TPrzelewForm.h"
#include "payments/transfers/TfrmWybDoPaska.h"
#include "payments/transfers/TransferTexts.h"

#include "support/DateTyping.h"
#include "support/FixedClock.h"
#include "support/MessageRecorder.h"
#include "support/SetupScope.h"
#include "support/SqlHelpers.h"
#include "support/TempDataFolder.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace {

// Settings the SetupScope loads: the own firm under [User], the bank list under [Banki] with
// B-keys closed by an END entry, and one section per bank listing its accounts as R-keys, also
// closed by END; the form's bank combo shows the two listed banks.
const QString kFormIni = u"[User]\nCompany=Biuro Ścisło\nStreet=ul. Górna 5\nZip=31-140\nPostOffice=Kraków\n"
                     u"Bank=Bank Śląski\nAccount=12 1050 0000\n"
                     u"[Banki]\nB0=Bank Śląski\nB1=PKO\nB2=END\n"
                     u"[Bank Śląski]\nR0=12 1050 0000\nR1=99 1050 1111\nR2=END\n"
                     u"[PKO]\nR0=55 1020 0000\nR1=END\n"_s;

class PrzelewFormTest : public DataFolderTest, protected SqlHelpers
{
protected:
    void SetUp() override
    {
        creditor = customer(u"HURT"_s, u"Hurtownia\r\nŻuraw"_s, u"PKO SA"_s, u"61 1090 1014 0000 0000 1234 5678"_s);
        debtor = customer(u"NOWAK"_s, u"Jan Nowak"_s, u"Bank Nowaka"_s, u"11 2222"_s);
        form = std::make_unique<TPrzelewForm>();
    }
    static int customer(const QString& symbol, const QString& name, const QString& bank, const QString& account)
    {
        db::Query q;
        q.add(u"insert into FIRMY (Symbol, Adr_nazwa, Aktywny, Odbiorca, Dostawca, Bank_nazwa, Bank_konto)"_s);
        q.add(u"values (:s, :n, 'T', 'T', 'T', :b, :k)"_s);
        q.setParam(u"s"_s, symbol);
        q.setParam(u"n"_s, name);
        q.setParam(u"b"_s, bank);
        q.setParam(u"k"_s, account);
        q.exec();
        // lastInsertId gives the new Kod_fi, which the tests use as DluznikNo or WierzycielNo.
        return int(q.lastInsertId());
    }
    // PrepareNew runs before show, and the first test reads the new-form defaults straight after.
    void openNew()
    {
        form->PrepareNew();
        form->show();
    }
    QStringList stored() const
    {
        // coalesce turns a NULL date into the word 'null' in the joined row, so it can't be
        // mistaken for an empty text.
        return rows(u"select PrzelewNo, Przelew, DluznikNo, DluzBankNazwa, DluzRachunek, WierzycielNo, "
                    u"coalesce(DataWystawienia, 'null'), Kwota, Tytulem from Przelew order by PrzelewNo"_s);
    }

    SetupScope settings{kFormIni};
    // The fixed date 10 March 2026 is the one a new form takes and the stored rows expect.
    FixedClock clock{QDate(2026, 3, 10)};
    // Records the message boxes raised during a test; tests check their count and texts.
    MessageRecorder boxes;
    // Declared after the settings, clock and recorder, so it is destroyed before them while they
    // still exist.
    std::unique_ptr<TPrzelewForm> form;
    int creditor = 0, debtor = 0;
};

} // namespace

TEST_F(PrzelewFormTest, NewDocumentTwiceStoresTwoRowsWithConsecutiveKeys)
{
    openNew();
    // A new form fills the debtor from [User]: the firm name, then Zip and PostOffice joined by a
    // space as the second address line.
    EXPECT_EQ(form->edtDluznikNazwa->text(), u"Biuro Ścisło"_s);
    EXPECT_EQ(form->edtDluznikAdres2->text(), u"31-140 Kraków"_s);
    EXPECT_EQ(form->cbDluznikBank->currentIndex(), 0);
    EXPECT_EQ(form->cbDluznikRachunek->currentText(), u"12 1050 0000"_s);
    // With no creditor chosen yet the name field shows "?".
    EXPECT_EQ(form->edtWierzycielNazwa->text(), u"?"_s);
    form->ShowCustomer(creditor, true);
    EXPECT_EQ(form->edtWierzycielNazwa->text(), u"HurtowniaŻuraw"_s);
    form->edtKwota->setText(u"1234.5"_s);
    form->miNowyDokument->trigger();
    form->miNowyDokument->trigger();
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join(u'|').toStdString();
    // "1234.5" with a dot is taken and stored as 1234.5; the title holds the prefilled text with
    // no invoice number after it.
    const QString row = u"|T|0|Bank Śląski|12 1050 0000|%1|2026-03-10|1234.5|Zapłata za fakturę nr: "_s.arg(creditor);
    EXPECT_EQ(stored(), (QStringList{u"1"_s + row, u"2"_s + row}));
    EXPECT_FALSE(form->NewMode);
    EXPECT_EQ(form->Doc.PrzelewNo, 2);

    // "Poprawki" now changes the second row only.
    form->rbnWplata->setChecked(true);
    // The payment button sets Przelew to 'F', which the correction writes to row 2 while row 1
    // keeps its 'T'.
    form->miPoprawki->trigger();
    EXPECT_EQ(stored().value(0), u"1"_s + row);
    EXPECT_TRUE(stored().value(1).startsWith(u"2|F|"_s));
}

// The checks run in this order: creditor first, then rights, then the amount, each ending with one
// message and no row.
TEST_F(PrzelewFormTest, NothingIsStoredWithoutCreditorOrRight)
{
    openNew();
    form->miNowyDokument->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, u"Nie podano wierzyciela."_s);

    form->ShowCustomer(creditor, true);
    form->Rights = u"/FAWY/"_s;
    form->miNowyDokument->trigger();
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.last().text.startsWith(u"Nie masz uprawnień"_s)) << boxes.last().text.toStdString();
    EXPECT_TRUE(stored().isEmpty());

    form->Rights = u"/PRWY/"_s;
    // "12,3x" is not an amount: a third box, still no row, and the form stays in new mode.
    form->edtKwota->setText(u"12,3x"_s);
    form->miNowyDokument->trigger();
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(form->NewMode);
}

TEST_F(PrzelewFormTest, DebtorFromTheFileKeepsItsBankAsFreeText)
{
    // DluznikNo points at a customer, so the form is expected to take that customer's bank and
    // account and drop the stored 'x' and 'y'.
    exec(u"insert into Przelew (PrzelewNo, Przelew, DluznikNo, DluzBankNazwa, DluzRachunek, WierzycielNo, Kwota, "
         u"Tytulem, Podpisany, Puszczony, Wydrukowany, WydrukPaska) values (7, 'T', :d, 'x', 'y', :w, 5, 'a', "
         u"'F', 'F', 'F', 'F')"_s,
         {{u"d"_s, debtor}, {u"w"_s, creditor}});
    ASSERT_TRUE(form->PrepareEdit(7));
    form->show();
    EXPECT_EQ(form->edtDluznikNazwa->text(), u"Jan Nowak"_s);
    // A debtor from the customer file gets no bank list, only the customer's bank as the combo's
    // edit text.
    EXPECT_EQ(form->cbDluznikBank->count(), 0);
    EXPECT_EQ(form->cbDluznikBank->currentText(), u"Bank Nowaka"_s);
    EXPECT_EQ(form->cbDluznikRachunek->currentText(), u"11 2222"_s);
    // Save is hidden right after loading, since nothing has been changed yet.
    EXPECT_FALSE(form->btnZapisz->isVisible());
    form->miPoprawki->trigger();
    // The correction stores the customer's bank and account, and the date, NULL at insert, stays
    // NULL.
    EXPECT_EQ(stored(), QStringList{u"7|T|%1|Bank Nowaka|11 2222|%2|null|5|a"_s.arg(debtor).arg(creditor)});

    // A missing form: a warning, nothing shown.
    EXPECT_FALSE(form->PrepareEdit(8));
    // The warning names the key that was asked for.
    EXPECT_TRUE(boxes.last().text.contains(u"8"_s));
}

TEST_F(PrzelewFormTest, OwnBankMissingFromTheIniIsStoredUnchangedAndNoDateStaysEmpty)
{
    // DluznikNo 0 makes the own firm the debtor, with a bank that [Banki] does not list.
    exec(u"insert into Przelew (PrzelewNo, Przelew, DluznikNo, DluzBankNazwa, DluzRachunek, WierzycielNo, Kwota, "
         u"Tytulem, Podpisany, Puszczony, Wydrukowany, WydrukPaska) values (3, 'F', 0, 'Bank Zamknięty', "
         u"'00 1111', :w, 5, 'a', 'F', 'F', 'F', 'F')"_s,
         {{u"w"_s, creditor}});
    ASSERT_TRUE(form->PrepareEdit(3));
    form->show();
    // The combo lists the two banks from the settings, selects none, and shows the stored bank as
    // its edit text.
    EXPECT_EQ(form->cbDluznikBank->count(), 2);
    EXPECT_EQ(form->cbDluznikBank->currentIndex(), -1);
    EXPECT_EQ(form->cbDluznikBank->currentText(), u"Bank Zamknięty"_s);
    EXPECT_EQ(form->cbDluznikRachunek->currentText(), u"00 1111"_s);
    EXPECT_TRUE(form->dtpData->isEmpty());
    form->miPoprawki->trigger();
    EXPECT_EQ(stored(), QStringList{u"3|F|0|Bank Zamknięty|00 1111|%1|null|5|a"_s.arg(creditor)});

    // Printing without a date prints none; the creditor's account goes into its boxes as digits.
    TPrzelew p;
    form->FillPrinter(p);
    EXPECT_FALSE(p.Date.isValid());
    // The creditor's account "61 1090 1014 0000 0000 1234 5678" is split into its first 2 digits,
    // the next 8 and the last 16, spaces removed.
    EXPECT_EQ(p.Lk, u"61"_s);
    EXPECT_EQ(p.ClientBankNumber, u"10901014"_s);
    EXPECT_EQ(p.ClientAccountNumber, u"0000000012345678"_s);
    EXPECT_FALSE(p.Przelew);
    EXPECT_DOUBLE_EQ(p.Value, 5);

    // Choosing a listed bank selects its first account.
    form->cbDluznikBank->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it to run the form's handler.
    emit form->cbDluznikBank->activated(1);
    EXPECT_EQ(form->cbDluznikRachunek->currentText(), u"55 1020 0000"_s);
    // Refilling the accounts counts as a change, so save appears.
    EXPECT_TRUE(form->btnZapisz->isVisible());
}

// Enter in a bank field chooses the bank shown again: the account stays, the
// form is not changed and no button is pressed; another bank refills the accounts.
TEST_F(PrzelewFormTest, EnterInAnUnchangedBankFieldKeepsTheAccountAndPressesNothing)
{
    // Form 4 uses the own listed bank with its second account, so falling back to the first
    // account would show up.
    exec(u"insert into Przelew (PrzelewNo, Przelew, DluznikNo, DluzBankNazwa, DluzRachunek, WierzycielNo, Kwota, "
         u"Tytulem, Podpisany, Puszczony, Wydrukowany, WydrukPaska) values (4, 'T', 0, 'Bank Śląski', "
         u"'99 1050 1111', :w, 5, 'a', 'F', 'F', 'F', 'F')"_s,
         {{u"w"_s, creditor}});
    ASSERT_TRUE(form->PrepareEdit(4));
    form->show();
    // Key clicks need the window shown and exposed before they reach the focused field.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    int picks = 0, saves = 0;
    // The customer pickers and the print and close buttons count their clicks; Enter in any field
    // must leave both counters at 0.
    QObject::connect(form->btnDluznikKartoteka, &QPushButton::clicked, [&] { ++picks; });
    QObject::connect(form->btnWierzycielKartoteka, &QPushButton::clicked, [&] { ++picks; });
    QObject::connect(form->btnDrukuj, &QPushButton::clicked, [&] { ++saves; });
    QObject::connect(form->btnZamknij, &QPushButton::clicked, [&] { ++saves; });
    // Gives the field focus and sends Return to it, as a user typing Enter there would.
    const auto enterIn = [&](QWidget* field) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
    };

    ASSERT_EQ(form->cbDluznikRachunek->currentText(), u"99 1050 1111"_s);
    ASSERT_FALSE(form->btnZapisz->isVisible());
    enterIn(form->cbDluznikBank);
    EXPECT_EQ(form->cbDluznikBank->currentText(), u"Bank Śląski"_s);
    EXPECT_EQ(form->cbDluznikRachunek->currentText(), u"99 1050 1111"_s);
    EXPECT_FALSE(form->btnZapisz->isVisible());
    // Enter in a name, a bank text and the amount also presses nothing and leaves the form open.
    for (QWidget* field : std::initializer_list<QWidget*>{form->edtDluznikNazwa, form->edtWierzycielBank, form->edtKwota})
        enterIn(field);
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(form->isVisible());

    // Another bank chosen: its first account, and the change shows.
    form->cbDluznikBank->setCurrentIndex(1);
    emit form->cbDluznikBank->activated(1);
    EXPECT_EQ(form->cbDluznikRachunek->currentText(), u"55 1020 0000"_s);
    EXPECT_TRUE(form->btnZapisz->isVisible());
    // An account typed over the list must also survive Enter in the bank field.
    form->cbDluznikRachunek->setEditText(u"55 1020 9999"_s);
    enterIn(form->cbDluznikBank);
    EXPECT_EQ(form->cbDluznikRachunek->currentText(), u"55 1020 9999"_s) << "a typed account stays too";
    EXPECT_EQ(picks, 0);
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join(u'|').toStdString();
}

TEST_F(PrzelewFormTest, EnterInTheBankFieldOfADebtorFromTheFileKeepsItsAccount)
{
    exec(u"insert into Przelew (PrzelewNo, Przelew, DluznikNo, DluzBankNazwa, DluzRachunek, WierzycielNo, Kwota, "
         u"Tytulem, Podpisany, Puszczony, Wydrukowany, WydrukPaska) values (7, 'T', :d, 'x', 'y', :w, 5, 'a', "
         u"'F', 'F', 'F', 'F')"_s,
         {{u"d"_s, debtor}, {u"w"_s, creditor}});
    ASSERT_TRUE(form->PrepareEdit(7));
    form->show();
    form->cbDluznikBank->setFocus();
    // Enter in the bank field of a debtor from the customer file keeps the customer's bank and
    // account and is not counted as a change.
    QTest::keyClick(form->cbDluznikBank, Qt::Key_Return);
    EXPECT_EQ(form->cbDluznikBank->currentText(), u"Bank Nowaka"_s);
    EXPECT_EQ(form->cbDluznikRachunek->currentText(), u"11 2222"_s);
    EXPECT_FALSE(form->btnZapisz->isVisible());
}

// The summary's choice of own bank: Enter gives what OK with the mouse gives.
TEST_F(PrzelewFormTest, SummaryBankChoiceKeepsTheShownAccountOnEnter)
{
    // The shown account is the second one of Bank Śląski, so a reset to the bank's first account
    // would be seen.
    settings->Account = u"99 1050 1111"_s;
    struct Case { const char* name; bool byEnter; };
    // The same dialog is run once closed by a mouse click on OK and once by Enter in the bank
    // field; both must hand over the same pair.
    for (const Case c : {Case{"mouse", false}, Case{"enter", true}}) {
        SCOPED_TRACE(c.name);
        TfrmWybDoPaska choice;
        QStringList chosen;
        // OnOK receives the chosen bank and account; the test collects both.
        choice.OnOK = [&](const QString& bank, const QString& account) { chosen << bank << account; };
        choice.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&choice));
        ASSERT_EQ(choice.cbRachunek->currentText(), u"99 1050 1111"_s);
        if (c.byEnter) {
            choice.cbBank->setFocus();
            QTest::keyClick(choice.cbBank, Qt::Key_Return);
        } else {
            QTest::mouseClick(choice.btnOK, Qt::LeftButton);
        }
        EXPECT_EQ(chosen, QStringList({u"Bank Śląski"_s, u"99 1050 1111"_s}));
    }
}

TEST_F(PrzelewFormTest, TitleBoxTakesWhatTheFormPrints)
{
    openNew();
    form->ShowCustomer(creditor, true);
    // 300 characters are cut to kPrzelewTitleLength.
    form->memTytulem->setPlainText(QString(300, u'Ź'));
    EXPECT_EQ(form->memTytulem->toPlainText(), QString(kPrzelewTitleLength, u'Ź'));
    form->memTytulem->setPlainText(u"FV 1\nFV 2\nFV 3"_s);
    form->memTytulem->moveCursor(QTextCursor::End);
    // Return and typing go through QTest so the box's own handling of keys and line count applies.
    QTest::keyClick(form->memTytulem, Qt::Key_Return);
    QTest::keyClicks(form->memTytulem, u"FV 4"_s);
    QTest::keyClick(form->memTytulem, Qt::Key_Return);
    QTest::keyClicks(form->memTytulem, u"FV 5"_s);
    // A fifth line is refused; what is typed goes on in the fourth.
    EXPECT_EQ(form->memTytulem->toPlainText(), u"FV 1\nFV 2\nFV 3\nFV 4FV 5"_s);
    form->miNowyDokument->trigger();
    // The fourth line with its joined text is stored as shown, lines separated by newlines.
    EXPECT_TRUE(stored().value(0).endsWith(u"|FV 1\nFV 2\nFV 3\nFV 4FV 5"_s)) << stored().value(0).toStdString();
}

TEST_F(PrzelewFormTest, DatesTypedWholeAreStoredAsTypedAndOthersRefused)
{
    // Each kTypedDates entry pairs a typed text with the date it should give, or an invalid date
    // when the text must be refused.
    for (const TypedDate& c : kTypedDates) {
        SCOPED_TRACE(c.typed);
        openNew();
        form->ShowCustomer(creditor, true);
        form->edtKwota->setText(u"10"_s);
        // The field is preset before typing, so a refused text leaves this date, which is then
        // what gets stored.
        form->dtpData->setDate(kDateBeforeTyping);
        boxes.clear();
        TypeDate(form->dtpData, QString::fromUtf8(c.typed));
        const QDate expected = c.stored.isValid() ? c.stored : kDateBeforeTyping;
        EXPECT_EQ(form->dtpData->date(), expected);
        if (c.stored.isValid())
            EXPECT_TRUE(boxes.empty());
        else
            EXPECT_TRUE(boxes.last().text.startsWith(
                u"Pole „Data”: „%1” nie jest poprawną datą."_s.arg(QString::fromUtf8(c.typed))));
        form->miNowyDokument->trigger();
        // Either way the stored column holds the field's date as an ISO string.
        EXPECT_EQ(value(u"select DataWystawienia from Przelew order by PrzelewNo desc limit 1"_s).toString(),
                  expected.toString(Qt::ISODate));
    }
    // A transfer may carry no date: an emptied field stores none.
    openNew();
    form->ShowCustomer(creditor, true);
    // Typing an empty text clears the field.
    TypeDate(form->dtpData, QString());
    form->miNowyDokument->trigger();
    EXPECT_EQ(value(u"select coalesce(DataWystawienia, 'null') from Przelew order by PrzelewNo desc limit 1"_s)
                  .toString(),
              u"null"_s);
}
