// The document editor: a whole invoice written through the real windows, the
// state of a new document, the kind switch, the date rules, the lines grid,
// the banks, the currency, loading with the discard question, closing, the
// keyboard and printing.
#include "tests/documents/sales/DocumentEditorFixture.h"

#include "core/startup/TMainForm.h"
#include "core/controls/TElideLabel.h"
#include "core/controls/TNiceTab.h"
#include "documents/sales/SaveDocument.h"
#include "support/DateTyping.h"

#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

namespace {

using Btn = ui::MessageBox::Button;

QString text(const TVLMStringGrid* grid, int row, int col)
{
    return grid->Text(row, col);
}

} // namespace

// The whole invoice is driven through the real windows and then checked in the stored tables.
// Catalogue lines: 3 × 49,99 gives a net of 149,97 and a gross of 184,46 at 23 %. The typed line
// is 200,00 at 23 %. The second catalogue line is 25,00 net at 8 %.
TEST_F(DocumentEditorTest, NewVatInvoiceWrittenThroughTheWindowsIsSavedWithTheNextNumberAndIssuesStock)
{
    // A new document starts as an unnumbered ProForma for no payer. Saving stays disabled until a
    // payer is picked, and the lines grid keeps one empty row.
    form->NewDocument();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Nowy dokument"));
    EXPECT_EQ(form->FakNumer->text(), QStringLiteral("ProForma"));
    EXPECT_EQ(form->EditPlatAdr_nazwa->text(), QStringLiteral("?"));
    EXPECT_EQ(form->EditPlatNIP->text(), QStringLiteral("?"));
    EXPECT_EQ(form->EditOdbiorcaAdr_nazwa->text(), QString::fromUtf8("jak wyżej"));
    EXPECT_EQ(form->DocTypeLabel->text(), QStringLiteral("Faktura VAT"));
    EXPECT_FALSE(form->PrintSaveBitBtn->isEnabled());
    EXPECT_EQ(form->SpecGrid->rowCount(), 1);
    EXPECT_EQ(form->TotalAmount->text(), QStringLiteral("0,00"));
    EXPECT_EQ(form->cboNazwaBanku->currentText(), QStringLiteral("PKO BP"));

    // Picking a VAT payer fills the address fields and makes the same customer the recipient. It
    // keeps the kind as a VAT invoice and enables saving.
    pickPayer(abc);
    EXPECT_EQ(form->Platnik->text(), QString::number(abc));
    EXPECT_EQ(form->EditPlatAdr_nazwa->text(), QString::fromUtf8("ABC Sp. z o.o."));
    EXPECT_EQ(form->EditPlatAdr_ulica->text(), QString::fromUtf8("ul. Długa 5"));
    EXPECT_EQ(form->EditPlatAdr_adres->text(), QStringLiteral("00-950 Warszawa"));
    EXPECT_EQ(form->EditOsoba->text(), QStringLiteral("Anna Nowak"));
    EXPECT_EQ(form->Doc->PlatnikNo, abc);
    EXPECT_EQ(form->Doc->OdbiorcaNo, abc);
    EXPECT_TRUE(form->Doc->VAT);
    EXPECT_TRUE(form->PrintSaveBitBtn->isEnabled());
    EXPECT_EQ(form->PrintSaveBitBtn->text(), QStringLiteral("&Zapisz"));
    EXPECT_EQ(form->CloseCancelBitBtn->text(), QStringLiteral("&Anuluj"));

    addCatalogueLine("T1", 3);
    // Ctrl+A adds a line wherever the focus is: here a name typed by hand.
    whenModal<TSpecEditForm>([this](TSpecEditForm* w) {
        fillLine(w, QString::fromUtf8("Montaż regałów"), QStringLiteral("MONTAZ"), 200, 1, QStringLiteral("23"));
        w->OKBtn->click();
    });
    // The line-editor handler is queued before the key press because the editor runs modally and
    // the key press returns only after it closes.
    QTest::keyClick(form->EditZamow_znak, Qt::Key_A, Qt::ControlModifier);
    addCatalogueLine("T2", 2);

    // Three lines now appear in the order they were added: the catalogue line, the typed line and
    // the second catalogue line.
    ASSERT_EQ(form->Doc->ItemCount(), 3);
    ASSERT_EQ(form->SpecGrid->rowCount(), 3);
    EXPECT_EQ(text(form->SpecGrid, 0, 0), QStringLiteral("1."));
    EXPECT_EQ(text(form->SpecGrid, 0, 1), QString::fromUtf8("Młotek stalowy 500 g"));
    EXPECT_EQ(text(form->SpecGrid, 0, 2), QStringLiteral("49,99"));
    EXPECT_EQ(text(form->SpecGrid, 0, 3), QStringLiteral("szt."));
    EXPECT_EQ(text(form->SpecGrid, 0, 4), QStringLiteral("3"));
    // Column 5 holds the gross value: 149,97 × 1,23 = 184,4631, shown rounded as 184,46.
    EXPECT_EQ(text(form->SpecGrid, 0, 5), QString::fromUtf8("184,46"));
    EXPECT_EQ(text(form->SpecGrid, 1, 1), QString::fromUtf8("Montaż regałów"));
    // The second catalogue article has a two-line name, kept in one cell with a line break.
    EXPECT_EQ(text(form->SpecGrid, 2, 1), QString::fromUtf8("Wkręty do drewna 4x40\nopakowanie 100 szt."));
    // 149,97 + 200,00 at 23 % and 25,00 at 8 %.
    EXPECT_EQ(text(form->VatSumGrid, 0, 0), QStringLiteral("X"));
    // VAT is taken per rate. At 23 %, 349,97 × 0,23 = 80,49; at 8 %, 25,00 × 0,08 = 2,00. The two
    // give 82,49 on the total row, marked X.
    EXPECT_EQ(text(form->VatSumGrid, 0, 1), QString::fromUtf8("374,97"));
    EXPECT_EQ(text(form->VatSumGrid, 0, 2), QStringLiteral("82,49"));
    EXPECT_EQ(text(form->VatSumGrid, 0, 3), QString::fromUtf8("457,46"));
    // Rate captions are padded to four characters, so 23 and 8 line up on the right.
    EXPECT_EQ(text(form->VatSumGrid, 1, 0), QStringLiteral("  23"));
    // The 23 % gross is 349,97 + 80,49 = 430,46, and the 8 % gross is 25,00 + 2,00 = 27,00.
    EXPECT_EQ(text(form->VatSumGrid, 1, 3), QString::fromUtf8("430,46"));
    EXPECT_EQ(text(form->VatSumGrid, 2, 0), QStringLiteral("   8"));
    EXPECT_EQ(text(form->VatSumGrid, 2, 3), QStringLiteral("27,00"));
    EXPECT_EQ(form->TotalAmount->text(), QString::fromUtf8("457,46"));
    // The price and discount choices and the currency close once there are lines.
    EXPECT_FALSE(form->rdgCenyNetto->isEnabled());
    EXPECT_FALSE(form->cboWalutaDokumentu->isEnabled());

    QStringList notice;
    // Save choice 1 is a numbered document. On the first save of a new invoice, the dialog
    // preselects it with the VAT invoice series.
    answerSaveDialog(1, {}, [](TSaveAsForm* w) {
        EXPECT_EQ(w->RadioButton2->text(), QStringLiteral("Numerowany - Dokument"));
        EXPECT_TRUE(w->RadioButton2->isChecked());
        EXPECT_EQ(w->cboStylNo->currentText(), QStringLiteral("Faktury VAT"));
    });
    // The notice lists lines that are not held in stock. Answering yes lets the save go on, and
    // the listed rows are captured for the check below.
    answerNotice(TfrmNotInMagInfo::mrYes, &notice);
    form->PrintSaveBitBtn->click();

    // Only the typed line is listed. Each row starts with an empty field, then the symbol, name
    // and quantity, separated by tabs.
    EXPECT_EQ(notice, QStringList{QString::fromUtf8("\tMONTAZ\tMontaż regałów\t1")});
    // After a numbered save the editor switches to correcting mode. The main button turns into
    // printing and Cancel into Close.
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Poprawianie dokumentu"));
    EXPECT_EQ(form->FakNumer->text(), QStringLiteral("FV 5/2024"));
    EXPECT_EQ(form->PrintSaveBitBtn->text(), QStringLiteral("&Drukuj"));
    EXPECT_EQ(form->CloseCancelBitBtn->text(), QStringLiteral("&Zamknij"));
    const int doc = form->Doc->DocumentNo;
    ASSERT_GT(doc, 0);
    // The list is told about the saved document once, with the save choice as the second value of
    // the pair.
    EXPECT_EQ(shownInList, (QList<QPair<int, int>>{{doc, 1}}));

    // The header row is read directly from FAKTURA, so the checks cover what was stored and not
    // only what the editor shows.
    db::Query h;
    h.add("select * from FAKTURA where DocumentNo = :d");
    h.setParam("d", doc);
    h.open();
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.asString("NumerStr"), QStringLiteral("FV 5/2024"));
    // The series number 5 and the overall number are stored in separate fields. The printed number
    // is built from the series number and the year.
    EXPECT_EQ(h.asInt("Numer"), 8);
    EXPECT_EQ(h.asInt("NumerYear"), 5);
    EXPECT_EQ(h.asInt("NumerStylNo"), kSeriesFV);
    EXPECT_FALSE(h.asBool("ProForma"));
    EXPECT_TRUE(h.asBool("VAT"));
    EXPECT_EQ(h.asInt("PlatnikNo"), abc);
    EXPECT_EQ(h.asDate("DataWyst"), QDate(2024, 3, 10));
    // The payment date is the issue date plus the 14-day term from the fixture settings.
    EXPECT_EQ(h.asDate("PlatnoscData"), QDate(2024, 3, 24));
    EXPECT_EQ(h.asString("WystBankNazwa"), QStringLiteral("PKO BP"));
    EXPECT_DOUBLE_EQ(h.asDouble("TotalNetto"), 374.97);
    EXPECT_DOUBLE_EQ(h.asDouble("TotalVAT"), 82.49);
    EXPECT_DOUBLE_EQ(h.asDouble("TotalBrutto"), 457.46);
    // Items are concatenated in line order, so both the order of the lines and their quantities
    // are checked in one string.
    EXPECT_EQ(value("select group_concat(Symbol || ':' || Ilosc, ' ') from "
                    "(select * from FAKSPEC where DocumentNo = :d order by PozycjaNo)",
                    {{"d", doc}})
                  .toString(),
              QStringLiteral("MLOTEK:3.0 MONTAZ:1.0 WKRETY:2.0"));
    // The catalogue lines were issued to the payer on the issue date; the typed one was not.
    EXPECT_EQ(count("MAGRUCH"), 2);
    // The hammer was issued to the payer on the issue date: Wydanie is 1 and the quantity is 3.
    EXPECT_EQ(value("select FirmaNo || ' ' || Data || ' ' || Wydanie || ' ' || Ilosc from MAGRUCH where TowarNo = :t",
                    {{"t", mlotek}})
                  .toString(),
              QStringLiteral("%1 2024-03-10 1 3.0").arg(abc));
    // Stock falls by each issued quantity. The screws go to −2, so an issue is not refused for
    // lack of stock.
    EXPECT_DOUBLE_EQ(value("select Stan from MAGSTAN where TowarNo = :t", {{"t", mlotek}}).toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(value("select Stan from MAGSTAN where TowarNo = :t", {{"t", wkrety}}).toDouble(), -2.0);
    // The last number used for series 1 in 2024 is now 5, matching the printed number FV 5/2024.
    EXPECT_EQ(value("select NbrYear from LastNumbers where NumerStylNo = 1 and YearVal = 2024").toInt(), 5);

    // A second save of the same document offers the choices of a saved one.
    whenModal<TSaveAsForm>([](TSaveAsForm* w) {
        EXPECT_EQ(w->RadioButton1->text(), QStringLiteral("Poprawki do dokumentu"));
        EXPECT_TRUE(w->RadioButton1->isChecked());
        EXPECT_FALSE(w->cboStylNo->isVisibleTo(w));
        w->reject();
    });
    // Two clicks toggle the kind there and back. The document stays a VAT invoice but is marked
    // modified, so a save is needed.
    form->DocTypeLabelClick();
    form->DocTypeLabelClick();
    form->PrintSaveBitBtn->click();
    // Rejecting the save dialog keeps the change unsaved.
    EXPECT_TRUE(form->Modified());
}

// A payer that is not a VAT payer turns the document into a bill. A click on the kind caption
// switches it back to an invoice and counts as a change.
TEST_F(DocumentEditorTest, PayerKindAndTheKindCaption)
{
    form->NewDocument();
    pickPayer(kowalski);
    EXPECT_FALSE(form->Doc->VAT);
    EXPECT_EQ(form->DocTypeLabel->text(), QStringLiteral("Rachunek"));

    QTest::mouseClick(form->DocTypeLabel, Qt::LeftButton);
    EXPECT_TRUE(form->Doc->VAT);
    EXPECT_EQ(form->DocTypeLabel->text(), QStringLiteral("Faktura VAT"));
    EXPECT_TRUE(form->Modified());

    // Picking a VAT payer makes it an invoice again after a click to a bill.
    form->DocTypeLabelClick();
    pickPayer(abc);
    EXPECT_TRUE(form->Doc->VAT);
    EXPECT_EQ(form->DocTypeLabel->text(), QStringLiteral("Faktura VAT"));
}

// Picking a blocked or inactive customer shows a warning box but still sets the payer.
TEST_F(DocumentEditorTest, BlockedAndInactiveCustomersAreOnlyWarnedAbout)
{
    form->NewDocument();
    pickPayer(blocked);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Uwaga ! Kontrahent jest zablokowany.")});
    EXPECT_EQ(form->Doc->PlatnikNo, blocked);

    // An inactive payer is shown in the file: the hiding of inactive
    // customers is switched off for the pick and on again afterwards.
    boxes.clear();
    // The payer is cleared before the next pick, so that pick is checked from an empty payer.
    form->Doc->PlatnikNo = 0;
    // The customer is briefly made active so the helper can pick it. It is then made inactive
    // again, and the list is refreshed each time so the grid shows the flag.
    exec("update FIRMY set Aktywny = 'T' where Kod_fi = :k", {{"k", inactive}});
    firmy->FirmyDB->refresh();
    pickPayer(inactive);
    exec("update FIRMY set Aktywny = 'F' where Kod_fi = :k", {{"k", inactive}});
    firmy->FirmyDB->refresh();
    // With the hide-inactive filter on, opening the picker must switch it off during the pick and
    // restore it when the picker closes, here by Cancel.
    firmy->chkAktywny->setChecked(true);
    firmy->ApplyFilter();
    bool hiddenDuringPick = true;
    whenModal<TFirmyForm>([&](TFirmyForm* w) {
        hiddenDuringPick = w->chkAktywny->isChecked();
        w->btnAnuluj->click();
    });
    form->FirmySB->click();
    EXPECT_FALSE(hiddenDuringPick);
    EXPECT_TRUE(firmy->chkAktywny->isChecked());
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("Uwaga ! Kontrahent jest nieaktywny.\r\n"
                                                           "Wyłączona zostanie opcja ukrywania\r\n"
                                                           "nieaktywnych kontrahentów")});
    // The cancelled pick leaves the inactive customer as payer, yet the inactive warning is still
    // shown.
    EXPECT_EQ(form->Doc->PlatnikNo, inactive);
}

// The recipient has its own picker. A later payer pick resets the recipient to the new payer and
// shows "jak wyżej" again.
TEST_F(DocumentEditorTest, RecipientIsPickedSeparatelyAndAPayerPickResetsIt)
{
    form->NewDocument();
    pickPayer(abc);
    pickCustomer(form->OdbiorcaSB, kowalski);
    EXPECT_EQ(form->Doc->PlatnikNo, abc);
    EXPECT_EQ(form->Doc->OdbiorcaNo, kowalski);
    EXPECT_EQ(form->EditOdbiorcaAdr_nazwa->text(), QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(form->Odbiorca->text(), QString::number(kowalski));

    pickPayer(blocked);
    EXPECT_EQ(form->Doc->OdbiorcaNo, blocked);
    EXPECT_EQ(form->EditOdbiorcaAdr_nazwa->text(), QString::fromUtf8("jak wyżej"));
}

// Each case starts from a fresh document and checks the term, the due date and the sale date both
// on the form and in the document. Every case must mark the document modified.
TEST_F(DocumentEditorTest, DateRules)
{
    struct Case {
        const char* what;
        std::function<void(TDokumentForm&)> act;
        int days;
        QDate due;
        QDate sale;
    };
    // New documents in this fixture are dated 10 March 2024, as the assert in the loop checks.
    const QDate issued(2024, 3, 10);
    const Case cases[] = {
        {"14 days from 10 March", [](TDokumentForm& f) { f.IleDni->setValue(14); }, 14, QDate(2024, 3, 24), issued},
        {"first payment form", [](TDokumentForm& f) {
             f.IleDni->setValue(14);
             f.Forma_plat->setCurrentIndex(0);
             f.SimpleChange(f.Forma_plat);
         }, 0, issued, issued},
        {"payment date before the issue date", [](TDokumentForm& f) { f.DataPlat->setDate(QDate(2024, 3, 1)); }, 0,
         issued, issued},
        {"payment date 400 days on", [](TDokumentForm& f) { f.DataPlat->setDate(QDate(2024, 3, 10).addDays(400)); },
         365, issued.addDays(365), issued},
        {"payment date 30 days on", [](TDokumentForm& f) { f.DataPlat->setDate(QDate(2024, 4, 9)); }, 30,
         QDate(2024, 4, 9), issued},
        {"new issue date takes the sale date along", [](TDokumentForm& f) {
             f.IleDni->setValue(7);
             f.DataSprz->setDate(QDate(2024, 3, 2));
             f.DataWyst->setDate(QDate(2024, 3, 12));
         }, 7, QDate(2024, 3, 19), QDate(2024, 3, 12)},
    };
    // A default term of 0 makes every new document start with the due date equal to the issue
    // date.
    settings->DefaultPayDays = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->NewDocument();
        ASSERT_EQ(form->DataWyst->date(), issued);
        ASSERT_FALSE(form->Modified());
        c.act(*form);
        EXPECT_EQ(form->IleDni->value(), c.days);
        EXPECT_EQ(form->DataPlat->date(), c.due);
        EXPECT_EQ(form->DataSprz->date(), c.sale);
        EXPECT_EQ(form->Doc->PlatnoscDni, c.days);
        EXPECT_EQ(form->Doc->PlatnoscData, c.due);
        EXPECT_EQ(form->Doc->DataSprz, c.sale);
        EXPECT_TRUE(form->Modified());
    }
}

// Each row is one base height plus one text line for every name line after the first. A three-line
// name therefore adds two line heights.
TEST_F(DocumentEditorTest, RowsAreAsTallAsTheirNameLines)
{
    form->NewDocument();
    const int base = form->DefaultRowHeight();
    EXPECT_EQ(form->SpecGrid->rowHeight(0), base);
    addTypedLine(QStringLiteral("Jedna linia"), QStringLiteral("A"), 10, 1, QStringLiteral("23"));
    addTypedLine(QStringLiteral("Pierwsza\r\nDruga\r\nTrzecia linia nazwy"), QStringLiteral("B"), 10, 1,
                 QStringLiteral("23"));
    // Items are numbered from 1, so item 2 is the three-line one shown in grid row 1.
    ASSERT_EQ(form->Doc->GetItem(2)->Nazwa.size(), 3);
    EXPECT_EQ(form->SpecGrid->rowHeight(0), base);
    EXPECT_EQ(form->SpecGrid->rowHeight(1), base + 2 * form->LineHeight());
    EXPECT_GT(form->LineHeight(), 0);
    // The new line is the current one and its detail is shown.
    EXPECT_EQ(form->CurrentLine(), 2);
    // The gross value 10 × 1,23 = 12,30 of the line just added is shown in the detail fields.
    EXPECT_EQ(form->WartoscBrutto->text(), QStringLiteral("12,30"));
    EXPECT_EQ(form->StawkaVAT->text(), QStringLiteral("23"));
}

// Editing works on a copy that only OK writes back. Deleting asks first, and deleting the last
// line resets the totals and reopens the price choices.
TEST_F(DocumentEditorTest, ChangingAndDeletingLines)
{
    form->NewDocument();
    addTypedLine(QStringLiteral("Usługa"), QStringLiteral("U"), 100, 1, QStringLiteral("23"));

    // A change is made on a copy: Cancel leaves the line as it was.
    whenModal<TSpecEditForm>([this](TSpecEditForm* w) {
        // The whole copy is changed here, yet Cancel must leave the stored price of 100.
        fillLine(w, QStringLiteral("Inna"), QStringLiteral("X"), 1, 1, QStringLiteral("8"));
        w->CancelBtn->click();
    });
    form->KorSpecSB->click();
    EXPECT_DOUBLE_EQ(form->Doc->GetItem(1)->Cena, 100.0);
    whenModal<TSpecEditForm>([](TSpecEditForm* w) {
        w->Cena->SetValue(150);
        w->OKBtn->click();
    });
    // Return on the grid opens the same line editor as the change button.
    QTest::keyClick(form->SpecGrid, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(form->Doc->GetItem(1)->Cena, 150.0);
    // 150 net at 23 % gives 184,50 gross.
    EXPECT_EQ(form->TotalAmount->text(), QString::fromUtf8("184,50"));

    // "No" keeps the line; any other answer deletes it.
    boxes.answerNext(Btn::No);
    form->DelSpecSB->click();
    EXPECT_EQ(form->Doc->ItemCount(), 1);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8("Czy usunąć pozycję?"));
    boxes.answerNext(Btn::Yes);
    form->DelSpecSB->click();
    EXPECT_EQ(form->Doc->ItemCount(), 0);
    // With no items the grid keeps one empty row, and the VAT table keeps only its total row.
    EXPECT_EQ(form->SpecGrid->rowCount(), 1);
    EXPECT_TRUE(text(form->SpecGrid, 0, 1).isEmpty());
    EXPECT_EQ(form->TotalAmount->text(), QStringLiteral("0,00"));
    EXPECT_EQ(text(form->VatSumGrid, 0, 3), QStringLiteral("0,00"));
    EXPECT_EQ(form->VatSumGrid->rowCount(), 1);
    EXPECT_TRUE(form->rdgCenyNetto->isEnabled());
    EXPECT_TRUE(form->rdgRabatOdCeny->isEnabled());
    EXPECT_TRUE(form->WartoscBrutto->text().isEmpty());

    // Changing without lines adds one.
    whenModal<TSpecEditForm>([this](TSpecEditForm* w) {
        fillLine(w, QStringLiteral("Nowa"), QStringLiteral("N"), 5, 2, QStringLiteral("23"));
        w->OKBtn->click();
    });
    form->KorSpecSB->click();
    EXPECT_EQ(form->Doc->ItemCount(), 1);
}

// Button 1 in each group picks gross prices and the other discount base. New lines copy both flags
// from the document.
TEST_F(DocumentEditorTest, PriceKindAndDiscountChoicesGoIntoNewLines)
{
    form->NewDocument();
    form->rdgCenyNetto->Button(1)->click();
    form->rdgRabatOdCeny->Button(1)->click();
    EXPECT_FALSE(form->Doc->CenyNetto);
    EXPECT_FALSE(form->Doc->RabatOdCeny);
    addTypedLine(QStringLiteral("Brutto"), QStringLiteral("B"), 123, 1, QStringLiteral("23"));
    EXPECT_FALSE(form->Doc->GetItem(1)->CenyNetto);
    EXPECT_FALSE(form->Doc->GetItem(1)->RabatOdCeny);
    EXPECT_EQ(form->TotalAmount->text(), QStringLiteral("123,00"));
    // 123,00 gross at 23 % gives 100,00 net, since the price is taken as gross.
    EXPECT_EQ(text(form->VatSumGrid, 0, 1), QStringLiteral("100,00"));
}

// The bank list holds two banks. The first has two accounts, and its first account is preselected.
TEST_F(DocumentEditorTest, BanksComeFromTheIniFileForEveryDocument)
{
    form->NewDocument();
    EXPECT_EQ(form->cboNazwaBanku->count(), 2);
    EXPECT_EQ(form->cboNazwaBanku->currentIndex(), 0);
    EXPECT_EQ(form->cboRachunek->count(), 2);
    EXPECT_EQ(form->cboRachunek->currentText(), QStringLiteral("12 1020 1026 0000 1702 0123 4567"));

    // Choosing another bank lists its accounts with the first one chosen.
    form->cboNazwaBanku->setCurrentIndex(1);
    // The change handler is called by hand because setting the index from code does not run it
    // here.
    form->cboNazwaBankuChange();
    EXPECT_EQ(form->cboRachunek->count(), 1);
    EXPECT_EQ(form->cboRachunek->currentText(), QStringLiteral("56 1140 2004 0000 3102 1111 2222"));
    EXPECT_TRUE(form->Modified());

    // The bank of the document is saved with it...
    pickPayer(abc);
    addTypedLine(QStringLiteral("Usługa"), QStringLiteral("U"), 100, 1, QStringLiteral("23"));
    answerNotice(TfrmNotInMagInfo::mrYes);
    ASSERT_TRUE(save(1));
    const int saved = form->Doc->DocumentNo;
    // Bank name and account are stored as texts in the invoice row.
    EXPECT_EQ(value("select WystBankNazwa || '/' || WystRachunek from FAKTURA where DocumentNo = :d", {{"d", saved}})
                  .toString(),
              QStringLiteral("mBank/56 1140 2004 0000 3102 1111 2222"));

    // ...and a new document starts from the default bank again.
    form->NewDocument();
    EXPECT_EQ(form->cboNazwaBanku->currentText(), QStringLiteral("PKO BP"));

    // A stored bank no longer in the lists shows its texts without a selection.
    exec("update FAKTURA set WystBankNazwa = 'Bank Upadły', WystRachunek = '99 9999' where DocumentNo = :d",
         {{"d", saved}});
    form->EditCurrentDocument(saved);
    EXPECT_EQ(form->cboNazwaBanku->currentIndex(), -1);
    EXPECT_EQ(form->cboNazwaBanku->currentText(), QString::fromUtf8("Bank Upadły"));
    EXPECT_EQ(form->cboRachunek->currentIndex(), -1);
    EXPECT_EQ(form->cboRachunek->currentText(), QStringLiteral("99 9999"));
    EXPECT_EQ(form->cboNazwaBanku->count(), 2);
}

// The currency box is keyed by table number. Picking key 2 sets EUR with a factor of 0.25 and a
// rate table dated on the issue date.
TEST_F(DocumentEditorTest, DocumentCurrencyTakesItsRate)
{
    form->NewDocument();
    EXPECT_EQ(form->cboWalutaDokumentu->currentText(), QString::fromUtf8("PLN Polski złoty"));
    EXPECT_EQ(form->Doc->Waluta, QStringLiteral("PLN"));
    EXPECT_DOUBLE_EQ(form->Doc->RateFactor, 1.0);

    form->cboWalutaDokumentu->SetKeyFieldValue(2);
    form->cboWalutaDokumentuListPick();
    EXPECT_EQ(form->Doc->Waluta, QStringLiteral("EUR"));
    EXPECT_EQ(form->Doc->WalutaTabelaNo, 2);
    EXPECT_EQ(form->Doc->WalutaTabelaData, QDate(2024, 3, 10));
    EXPECT_DOUBLE_EQ(form->Doc->RateFactor, 0.25);

    // SelectCurrencyBySymbol compares the first word exactly; no match leaves the box.
    form->SelectCurrencyBySymbol(form->cboWalutaDokumentu, QStringLiteral("PLN"));
    EXPECT_EQ(form->cboWalutaDokumentu->KeyFieldValue(), 1);
    form->SelectCurrencyBySymbol(form->cboWalutaDokumentu, QStringLiteral("pln"));
    EXPECT_EQ(form->cboWalutaDokumentu->KeyFieldValue(), 1);
}

TEST_F(DocumentEditorTest, LoadingFillsTheEditorAndAsksBeforeDroppingChanges)
{
    writeInvoice();
    // Notes and the user field are saved with the ProForma and must come back on loading.
    form->EditInfo->setPlainText(QStringLiteral("Pierwsza uwaga\nDruga uwaga"));
    form->edtUser_2->setText(QStringLiteral("pole 2"));
    // Changes made from code are passed to SimpleChange by hand so they reach the document.
    form->SimpleChange(form->edtUser_2);
    ASSERT_TRUE(save(0));   // a ProForma: no stock check
    const int proForma = form->Doc->DocumentNo;
    EXPECT_EQ(form->FakNumer->text(), QStringLiteral("PF 1"));
    // The ProForma is shown in the list with save choice 0.
    EXPECT_EQ(shownInList.last(), qMakePair(proForma, 0));

    form->NewDocument();
    pickPayer(kowalski);
    EXPECT_TRUE(form->Modified());

    // Another document over unsaved changes asks first; "No" keeps everything.
    boxes.answerNext(Btn::No);
    // Answering No keeps the unsaved new document with its payer and changed state.
    form->EditCurrentDocument(proForma);
    EXPECT_EQ(boxes.last().text,
              QString::fromUtf8("Dotychczas opracowywany dokument nie został\rzapisany. Czy kontynuować?"));
    EXPECT_EQ(form->Doc->PlatnikNo, kowalski);
    EXPECT_TRUE(form->Modified());

    boxes.answerNext(Btn::Yes);
    form->EditCurrentDocument(proForma);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Poprawianie dokumentu"));
    EXPECT_EQ(form->FakNumer->text(), QStringLiteral("PF 1"));
    EXPECT_EQ(form->EditPlatAdr_nazwa->text(), QString::fromUtf8("ABC Sp. z o.o."));
    EXPECT_EQ(form->Doc->ItemCount(), 2);
    EXPECT_EQ(form->SpecGrid->rowCount(), 2);
    EXPECT_EQ(form->EditInfo->toPlainText(), QStringLiteral("Pierwsza uwaga\nDruga uwaga"));
    EXPECT_EQ(form->edtUser_2->text(), QStringLiteral("pole 2"));
    EXPECT_EQ(form->IleDni->value(), 14);
    EXPECT_EQ(form->DataPlat->date(), QDate(2024, 3, 24));
    EXPECT_EQ(form->TotalAmount->text(), QString::fromUtf8("430,46"));
    // A loaded document selects its first line.
    EXPECT_EQ(form->CurrentLine(), 1);
    // A ProForma opens ready to be saved as a numbered document.
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->PrintSaveBitBtn->text(), QStringLiteral("&Zapisz"));

    // Printing from the list asks the same question before loading.
    form->NewDocument();
    pickPayer(kowalski);
    int printed = 0;
    // PrintDocument is a static hook. The lambda counts calls and checks which document is being
    // printed.
    TDokumentForm::PrintDocument = [&](TDokumentForm& f) {
        ++printed;
        EXPECT_EQ(f.Doc->DocumentNo, proForma);
        return true;
    };
    boxes.answerNext(Btn::No);
    // Answering No stops printing before anything is loaded, so the hook is never called.
    form->PrintCurrentDocument(proForma);
    EXPECT_EQ(printed, 0);
    EXPECT_FALSE(form->LastPrintDone);
    EXPECT_EQ(form->Doc->PlatnikNo, kowalski);
}

TEST_F(DocumentEditorTest, AReopenedDocumentShowsItsStoredPaymentDate)
{
    // Sold before it was issued, with the term typed as the user does; the
    // payment date stored is the issue date plus the days, which the
    // printout shows, never the sale date.
    struct Case {
        const char* what;
        int days;
        QDate sale;
        QDate due;   // stored
    };
    const QDate issued(2024, 3, 10);
    // The stored due date is always the issue date plus the term, whatever the sale date. It is 10
    // March for 0 days and 24 March for 14 days.
    const Case cases[] = {
        {"0 days, sold earlier", 0, QDate(2024, 3, 1), issued},
        {"0 days, sold the same day", 0, issued, issued},
        {"14 days, sold earlier", 14, QDate(2024, 2, 20), QDate(2024, 3, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeInvoice();
        form->IleDni->setValue(c.days);
        form->DataSprz->setDate(c.sale);
        answerNotice(TfrmNotInMagInfo::mrYes);
        // Save choice 1 numbers the invoice. The stock notice was answered beforehand.
        ASSERT_TRUE(save(1));
        const int doc = form->Doc->DocumentNo;
        EXPECT_EQ(value("select PlatnoscData || ' ' || DataSprz from FAKTURA where DocumentNo = :d", {{"d", doc}})
                      .toString(),
                  c.due.toString(Qt::ISODate) + QLatin1Char(' ') + c.sale.toString(Qt::ISODate));

        form->NewDocument();
        form->EditCurrentDocument(doc);
        EXPECT_EQ(form->DataSprz->date(), c.sale);
        EXPECT_EQ(form->IleDni->value(), c.days);
        EXPECT_EQ(form->DataPlat->date(), c.due);
        EXPECT_EQ(form->Doc->PlatnoscData, c.due);
    }

    // A payment date stored apart from the term (an older file) is shown as it is.
    writeInvoice();
    form->IleDni->setValue(0);
    answerNotice(TfrmNotInMagInfo::mrYes);
    ASSERT_TRUE(save(1));
    const int doc = form->Doc->DocumentNo;
    // A due date that does not match the term is written straight into the row. The editor must
    // show it unchanged and keep the term at 0.
    exec("update FAKTURA set PlatnoscData = '2024-04-30' where DocumentNo = :d", {{"d", doc}});
    form->NewDocument();
    form->EditCurrentDocument(doc);
    EXPECT_EQ(form->DataPlat->date(), QDate(2024, 4, 30));
    EXPECT_EQ(form->IleDni->value(), 0);
}

// Printing needs the PrintDocument hook and the operator's right. Without either,
// PrintCurrentDocument does nothing and LastPrintDone stays false.
TEST_F(DocumentEditorTest, PrintingNeedsTheHookAndTheRight)
{
    writeInvoice();
    answerNotice(TfrmNotInMagInfo::mrYes);
    ASSERT_TRUE(save(1));
    const int doc = form->Doc->DocumentNo;

    // Without the report dispatcher printing stays disabled.
    EXPECT_FALSE(form->PrintSaveBitBtn->isEnabled());
    EXPECT_FALSE(form->spbParamDruk->isEnabled());
    form->PrintCurrentDocument(doc);
    EXPECT_FALSE(form->LastPrintDone);

    int printed = 0;
    // The hook returns true and counts each call.
    TDokumentForm::PrintDocument = [&](TDokumentForm&) { return ++printed > 0; };
    form->PrintCurrentDocument(doc);
    EXPECT_TRUE(form->LastPrintDone);
    EXPECT_EQ(printed, 1);

    // An operator without FAWY may neither print nor save.
    TMainForm main;
    // With rights holding FAPR but not FAWY, the print is refused with exactly one message box and
    // the hook is not called.
    main.Rights = QStringLiteral("/FAPR/");
    boxes.clear();
    form->PrintCurrentDocument(doc);
    EXPECT_FALSE(form->LastPrintDone);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(boxes.count(), 1);
}

// Closing a modified document asks first. No keeps the window open and modified, while Yes closes
// it and clears the changed state.
TEST_F(DocumentEditorTest, ClosingAModifiedDocumentAsks)
{
    form->NewDocument();
    pickPayer(abc);
    boxes.answerNext(Btn::No);
    form->CloseCancelBitBtn->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(boxes.last().text, QString::fromUtf8("Dokument nie został zapisany.\rCzy zaniechać edycji ?"));

    boxes.answerNext(Btn::Yes);
    // Escape goes the same way as the Close button, including the question.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Modified());

    // A document without changes closes without a question.
    boxes.clear();
    form->NewDocument();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(boxes.empty());
}

// Ctrl with a digit from any field selects page digit − 1, and the tab strip follows. The same key
// with Alt added is ignored.
TEST_F(DocumentEditorTest, KeyboardSelectsThePages)
{
    form->NewDocument();
    QTest::keyClick(form->FakNumer, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(form->Notebook->currentIndex(), 1);
    EXPECT_EQ(form->NiceTab1->TabIndex(), 1);
    QTest::keyClick(form->EditInfo, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(form->Notebook->currentIndex(), 2);
    // Alt held as well is not the editor's shortcut.
    QTest::keyClick(form->edtUser_1, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(form->Notebook->currentIndex(), 2);
    QTest::keyClick(form->edtUser_1, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(form->Notebook->currentIndex(), 0);
    // A click on a tab shows its page.
    form->NiceTab1->SetTabIndex(1);
    EXPECT_EQ(form->Notebook->currentIndex(), 1);
}

// The number field can be typed in only while no numbered invoice exists in the issue date's
// month, or when hand numbering is switched on in the settings.
TEST_F(DocumentEditorTest, NumberFieldCanBeTypedOnlyWhenNothingIsNumberedInThePeriod)
{
    form->NewDocument();
    // No numbered invoice in March yet.
    EXPECT_TRUE(form->FakNumer->isEnabled());
    // A numbered VAT invoice dated 5 March closes the field for March issue dates but not for
    // April.
    exec("insert into FAKTURA (Numer, NumerStr, DataWyst, ProForma, VAT, Korekta, UserType) "
         "values (3, 'FV 3/2024', '2024-03-05', 0, 1, 0, 0)");
    form->NewDocument();
    EXPECT_FALSE(form->FakNumer->isEnabled());
    // In April nothing is numbered.
    form->DataWyst->setDate(QDate(2024, 4, 2));
    EXPECT_TRUE(form->FakNumer->isEnabled());
    // With hand numbering on, the field opens even in March.
    settings->HandNumber = true;
    form->DataWyst->setDate(QDate(2024, 3, 10));
    EXPECT_TRUE(form->FakNumer->isEnabled());
}

// At 700 × 480 the tabs must keep their full height inside the window, and the tax number field
// must still be wide enough for its text.
TEST_F(DocumentEditorTest, WindowKeepsEveryControlReadableWhenMadeSmall)
{
    form->NewDocument();
    pickPayer(abc);
    form->show();
    form->resize(700, 480);
    QApplication::processEvents();
    // The tabs stay whole inside the window.
    EXPECT_GE(form->NiceTab1->height(), form->NiceTab1->sizeHint().height());
    EXPECT_TRUE(form->rect().contains(form->NiceTab1->geometry())) << form->width() << "x" << form->height();
    // The payer's tax number is not cut.
    const QString nip = form->EditPlatNIP->text();
    ASSERT_FALSE(nip.isEmpty());
    EXPECT_GE(form->EditPlatNIP->width(), form->EditPlatNIP->fontMetrics().horizontalAdvance(nip));
    // The change flag is cleared so the fixture can close the form without a question.
    form->SetModified(false);
}

// Each date field is paired by member pointers with its stored document date. Every typed sample
// from kTypedDates must either be stored as given with no box, or be refused with one box while
// both values stay at kDateBeforeTyping.
TEST_F(DocumentEditorTest, DatesTypedWholeAreStoredAsTypedAndOthersRefused)
{
    struct Field
    {
        TNullableDateEdit* TDokumentForm::*edit;
        QDate TDocument::*stored;
        const char* caption;
    };
    const Field fields[] = {
        {&TDokumentForm::DataWyst, &TDocument::DataWyst, "Wystawienia"},
        {&TDokumentForm::DataSprz, &TDocument::DataSprz, "Sprzedaży"},
        {&TDokumentForm::edtZaplataData, &TDocument::ZaplataData, "Zapłacona dnia"},
    };
    form->NewDocument();
    for (const Field& f : fields) {
        TNullableDateEdit* edit = (*form).*f.edit;
        for (const TypedDate& c : kTypedDates) {
            SCOPED_TRACE(std::string(f.caption) + " <- " + c.typed);
            // Both the field and the document date are reset before typing, so a refused entry can
            // be told from an accepted one.
            edit->setDate(kDateBeforeTyping);
            (*form->Doc).*f.stored = kDateBeforeTyping;
            boxes.clear();
            TypeDate(edit, QString::fromUtf8(c.typed));
            const QDate expected = c.stored.isValid() ? c.stored : kDateBeforeTyping;
            EXPECT_EQ(edit->date(), expected);
            EXPECT_EQ((*form->Doc).*f.stored, expected);
            if (c.stored.isValid()) {
                EXPECT_TRUE(boxes.empty());
            } else {
                ASSERT_EQ(boxes.count(), 1);
                EXPECT_TRUE(boxes.last().text.startsWith(
                    QStringLiteral("Pole „%1”: „%2” nie jest poprawną datą.")
                        .arg(QString::fromUtf8(f.caption), QString::fromUtf8(c.typed))))
                    << boxes.last().text.toStdString();
            }
        }
    }
}

// After each scenario, the main button must show the caption and enabled state expected for the
// document shown. It reads Print for new and numbered documents and Save for a ProForma.
TEST_F(DocumentEditorTest, TheMainButtonShowsWhatTheDocumentShownAllows)
{
    // A hook that always succeeds makes printing possible, so the enabled state depends on the
    // document alone.
    TDokumentForm::PrintDocument = [](TDokumentForm&) { return true; };
    writeInvoice();
    answerNotice(TfrmNotInMagInfo::mrYes);
    ASSERT_TRUE(save(1));
    const int invoice = form->Doc->DocumentNo;
    writeInvoice();
    ASSERT_TRUE(save(0));
    const int proForma = form->Doc->DocumentNo;

    struct Case {
        const char* what;
        std::function<void()> steps;
        const char* caption;
        bool enabled;
    };
    const Case cases[] = {
        {"a new document", [&] { form->NewDocument(); }, "&Drukuj", false},
        {"a saved invoice after a new document closed unchanged",
         [&] {
             form->NewDocument();
             QTest::keyClick(form.get(), Qt::Key_Escape);
             ASSERT_FALSE(form->isVisible());
             form->EditCurrentDocument(invoice);
         },
         "&Drukuj", true},
        {"a saved invoice over an unchanged new document",
         [&] {
             form->NewDocument();
             form->EditCurrentDocument(invoice);
         },
         "&Drukuj", true},
        {"a saved invoice over a changed new document",
         [&] {
             form->NewDocument();
             pickPayer(kowalski);
             // Yes drops the changed new document so the invoice can be loaded.
             boxes.answerNext(Btn::Yes);
             form->EditCurrentDocument(invoice);
         },
         "&Drukuj", true},
        {"a ProForma", [&] { form->EditCurrentDocument(proForma); }, "&Zapisz", true},
        {"a new document after a saved invoice",
         [&] {
             form->EditCurrentDocument(invoice);
             form->NewDocument();
         },
         "&Drukuj", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.steps();
        EXPECT_EQ(form->PrintSaveBitBtn->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(form->PrintSaveBitBtn->isEnabled(), c.enabled);
        // Leave the document unchanged for the next case.
        form->SetModified(false);
    }
}

// A name wider than its label is cut to a prefix ending in an ellipsis that fits the label width,
// with the full name as the tip. A name that fits is shown whole with no tip.
TEST_F(DocumentEditorTest, ALongCustomerNameEndsInAnEllipsisWithTheWholeNameInItsTip)
{
    const QString longName = QString::fromUtf8("Przedsiębiorstwo Handlowo-Usługowo-Produkcyjne \"Kowalski i Wspólnicy\" "
                                               "Spółka Komandytowo-Akcyjna w Kowalewie");
    // A customer with a very long name is created for the pick.
    const int longOne = customer("DLUGA", longName, true, "T", false);
    form->NewDocument();
    form->resize(640, form->height());
    // The tip follows what the label last drew.
    auto drawn = [](QLabel* l) {
        // grab forces a paint, so the shown text and tip reflect the current width.
        l->grab();
        return qobject_cast<TElideLabel*>(l);
    };
    for (QPushButton* button : {form->FirmySB, form->OdbiorcaSB}) {
        QLabel* label = button == form->FirmySB ? form->EditPlatAdr_nazwa : form->EditOdbiorcaAdr_nazwa;
        SCOPED_TRACE(label->objectName().toStdString());
        // The recipient round first switches to tab 1, and each round ends back on tab 0.
        if (button == form->OdbiorcaSB)
            form->SelectTab(1);
        pickCustomer(button, longOne);
        TElideLabel* name = drawn(label);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), longName);
        const QString shown = name->ShownText();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // Without the ellipsis, the shown text must be the start of the full name.
        EXPECT_TRUE(longName.startsWith(shown.chopped(1)));
        EXPECT_LE(name->fontMetrics().horizontalAdvance(shown), name->contentsRect().width());
        EXPECT_EQ(name->toolTip(), longName);

        // A name that fits is shown whole, with no tip.
        pickCustomer(button, abc);
        drawn(label);
        EXPECT_EQ(name->ShownText(), QString::fromUtf8("ABC Sp. z o.o."));
        EXPECT_TRUE(name->toolTip().isEmpty());
        form->SelectTab(0);
    }
}
