// The cash document editor driven as a user drives it, offscreen.
#include "tests/payments/cashdesk/KasaFixture.h"

#include "core/controls/TDateEdit.h"
#include "core/controls/TNumEditAlign.h"
#include "documents/customers/Customers.h"
#include "documents/sales/DocList.h"
#include "documents/sales/TDocListForm.h"
#include "documents/customers/TFirmyForm.h"
#include "payments/cashdesk/CashAmounts.h"
#include "payments/cashdesk/CashReports.h"
#include "payments/cashdesk/InvoicePayment.h"
#include "payments/cashdesk/TfrmDokKasowy.h"
#include "payments/cashdesk/TfrmKasaSpecEdit.h"
#include "platform/report/ReportSystem.h"
#include "support/DateTyping.h"
#include "support/NextModal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class KasaEditor : public KasaTest {
protected:
    std::unique_ptr<TFirmyForm> firmy;
    std::unique_ptr<TDocListForm> docList;
    std::unique_ptr<TfrmDokKasowy> form;

    // The base set-up comes first. The customer list and document list forms exist next to the
    // editor because the tests drive them while the editor's pick dialogs are open.
    void SetUp() override
    {
        KasaTest::SetUp();
        firmy = std::make_unique<TFirmyForm>();
        docList = std::make_unique<TDocListForm>();
        form = std::make_unique<TfrmDokKasowy>();
    }
    void TearDown() override
    {
        // Forms are destroyed in the reverse order of their creation.
        form.reset();
        docList.reset();
        firmy.reset();
    }

    // Stores one sales document with fixed March dates, whose payer and recipient are both
    // odbiorca. It returns the new row's key.
    static int invoice(const char* numerStr, double brutto, int odbiorca, const char* waluta = "zł",
                       bool korekta = false, int korektaNo = 0)
    {
        db::Query q;
        q.add("insert into FAKTURA (Numer, NumerStr, PlatnikNo, OdbiorcaNo, DataWyst, DataSprz, PlatnoscData,");
        q.add("  Waluta, ProForma, VAT, Korekta, UserType, KorektaNo, TotalBrutto)");
        q.add("values (1, :nr, :o, :o, '2026-03-05', '2026-03-05', '2026-03-19', :w, 0, 1, :k, 0, :kn, :b)");
        q.setParam("nr", QString::fromUtf8(numerStr));
        q.setParam("o", odbiorca);
        q.setParam("w", QString::fromUtf8(waluta));
        q.setParam("k", korekta);
        // A korektaNo of 0 stores NULL.
        q.setParam("kn", korektaNo ? QVariant(korektaNo) : QVariant());
        q.setParam("b", brutto);
        q.exec();
        return static_cast<int>(q.lastInsertId());
    }
    // The line editor answers with the description and the amount as typed.
    static void typeLine(const QString& opis, const QString& kwota)
    {
        // The handler runs on the next modal dialog to open. It must therefore be set up before
        // the click that opens the line editor.
        OnNextModal([opis, kwota](QWidget* w) {
            auto* d = qobject_cast<TfrmKasaSpecEdit*>(w);
            ASSERT_NE(d, nullptr);
            d->memNazwa->setPlainText(opis);
            d->edtKwota->setText(kwota);
            QTest::mouseClick(d->btnWprowadz, Qt::LeftButton);
        });
    }
    // Printing writes a PDF file instead of opening the set-up dialog.
    void printToFile(const QString& path)
    {
        form->Report->allowSetup = false;
        form->Report->defaultDest = report::Destination::File;
        form->Report->outputFileName = path;
    }
    QString cell(int row, int col) const { return form->grdSpec->item(row, col)->text(); }
};

} // namespace

TEST_F(KasaEditor, KindSetsLabelColourInvoiceButtonAndHelp)
{
    struct Case { bool isKP; const char* label; QColor colour; bool invoiceButton; int help; };
    // A receipt gets a red label, the invoice button and help 76. A payment gets a green label, no
    // invoice button and help 77.
    const Case cases[] = {{true, "Dowód wpłaty - pokwitowanie.", QColor(255, 0, 0), true, 76},
                          {false, "Kasa wypłaci.", QColor(0, 128, 0), false, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        form->PrepareNewDocument(c.isKP);
        EXPECT_EQ(form->windowTitle(), u"Nowy dokument kasowy"_s);
        EXPECT_EQ(form->lblRodzaj->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(form->lblRodzaj->palette().color(QPalette::WindowText), c.colour);
        EXPECT_EQ(!form->btnFaktura->isHidden(), c.invoiceButton);
        EXPECT_EQ(form->property("helpContext").toInt(), c.help);
        // Before saving, the number field shows a bare "1", and the date is the fixture's
        // 10.03.2026.
        EXPECT_EQ(form->edtNumer->text(), u"1"_s);
        EXPECT_EQ(form->edtSporzadzil->text(), u"Anna Kasjer"_s);
        EXPECT_EQ(form->dtpData->date(), QDate(2026, 3, 10));
        EXPECT_FALSE(form->btnZapisz->isHidden());
        EXPECT_TRUE(form->btnDrukuj->isHidden());
        EXPECT_FALSE(form->btnUsun->isEnabled());
        EXPECT_FALSE(form->btnPopraw->isEnabled());
        EXPECT_EQ(form->grdSpec->rowCount(), 1);   // one empty row without lines
    }
}

TEST_F(KasaEditor, CustomerIsPickedAmongBuyersForAReceiptAndSuppliersForAPayment)
{
    struct Case { bool isKP; int filter; int expected; const char* name; const char* fk; };
    const Case cases[] = {{true, ffOdbiorcy, buyer, "Zakład Usług Różnych Jan Nowak", "201-01"},
                          {false, ffDostawcy, supplier, "Hurtownia Łódź S.A.", "202-07"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->PrepareNewDocument(c.isKP);
        int filterWhilePicking = -1;
        // Reads the customer list's filter while the pick is still open, then takes the selected
        // customer.
        OnNextModal([&](QWidget*) {
            filterWhilePicking = firmy->cboFiltr->currentIndex();
            QTest::mouseClick(firmy->btnUzyj, Qt::LeftButton);
        });
        QTest::mouseClick(form->sbKartoteka, Qt::LeftButton);
        EXPECT_EQ(filterWhilePicking, c.filter);
        // Once the pick is over, the filter is back at all customers.
        EXPECT_EQ(firmy->cboFiltr->currentIndex(), ffWszyscy);
        EXPECT_EQ(form->PickedCustomer, c.expected);
        EXPECT_EQ(form->Dok().KontrahentNo, c.expected);
        EXPECT_EQ(form->edtKontrahent->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(form->edtKontoFK->text(), QString::fromUtf8(c.fk));
    }
}

TEST_F(KasaEditor, LinesAreAddedCorrectedAndDeletedThroughTheLineEditor)
{
    form->PrepareNewDocument(true);
    // A point or a comma; the amount is taken to the grosz.
    typeLine(u"Wpłata\nna poczet\nzamówienia"_s, u"12.5"_s);
    QTest::mouseClick(form->btnDodaj, Qt::LeftButton);
    typeLine(u"Zaliczka"_s, u"7,255"_s);
    QTest::mouseClick(form->btnDodaj, Qt::LeftButton);

    ASSERT_EQ(form->Dok().LineCount(), 2);
    EXPECT_EQ(form->Dok().GetLine(0).Opis, QStringList({u"Wpłata"_s, u"na poczet"_s, u"zamówienia"_s}));
    EXPECT_EQ(form->Dok().GetLine(1).Kwota, 7.26);
    EXPECT_EQ(cell(0, 0), u"1."_s);
    EXPECT_EQ(cell(1, 2), u"7,26"_s);
    // A three-line description makes its row two line heights taller than a one-line row.
    EXPECT_EQ(form->grdSpec->rowHeight(0), form->grdSpec->rowHeight(1) + 2 * form->LineHeight);
    EXPECT_EQ(form->lblSuma->text().trimmed(), u"19,76"_s);
    EXPECT_TRUE(form->btnUsun->isEnabled());

    // Correcting by a double click on the second row.
    form->grdSpec->setCurrentCell(1, 1);
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<TfrmKasaSpecEdit*>(w);
        EXPECT_EQ(d->memNazwa->toPlainText(), u"Zaliczka"_s);
        EXPECT_EQ(d->edtKwota->Value(), 7.26);
        d->edtKwota->setText(u"-3"_s);
        QTest::mouseClick(d->btnWprowadz, Qt::LeftButton);
    });
    // The signal is emitted directly, as a double click on the second row would emit it.
    emit form->grdSpec->cellDoubleClicked(1, 1);
    EXPECT_EQ(form->Dok().GetLine(1).Kwota, -3.0);
    // 12.50 - 3.00 = 9.50.
    EXPECT_EQ(form->lblSuma->text().trimmed(), u"9,50"_s);

    // Cancelling changes nothing.
    OnNextModal([](QWidget* w) { QTest::mouseClick(qobject_cast<TfrmKasaSpecEdit*>(w)->btnAnuluj, Qt::LeftButton); });
    QTest::mouseClick(form->btnDodaj, Qt::LeftButton);
    EXPECT_EQ(form->Dok().LineCount(), 2);

    // "Nie" keeps the line, "Tak" deletes the selected one.
    boxes.answerNext(ui::MessageBox::Button::No);
    QTest::mouseClick(form->btnUsun, Qt::LeftButton);
    EXPECT_EQ(form->Dok().LineCount(), 2);
    form->grdSpec->setCurrentCell(0, 1);
    boxes.answerNext(ui::MessageBox::Button::Yes);
    QTest::mouseClick(form->btnUsun, Qt::LeftButton);
    EXPECT_EQ(boxes.last().text, u"Czy usunąć pozycję?"_s);
    ASSERT_EQ(form->Dok().LineCount(), 1);
    EXPECT_EQ(form->Dok().GetLine(0).Opis, QStringList({u"Zaliczka"_s}));
    EXPECT_EQ(form->lblSuma->text().trimmed(), u"-3,00"_s);
}

TEST_F(KasaEditor, InvoicePaymentAddsTheLineAndTheInvoicesCustomer)
{
    invoice("FV 1/2026", 10, supplier);
    invoice("FV 7/2026", 123.45, buyer);
    form->PrepareNewDocument(true);
    // In the invoices tab, the expectations below show that row 1 holds FV 7/2026. A pick that
    // leaves the list open is cancelled, so the test cannot hang.
    OnNextModal([this](QWidget*) {
        docList->tbctrlDocs->setCurrentIndex(dtFakturyVAT);
        docList->tbctrlDocsChange();
        docList->SelectRow(1);
        QTest::mouseClick(docList->btnPick, Qt::LeftButton);
        if (docList->isVisible()) {
            ADD_FAILURE() << "the pick did not end";
            docList->done(TDocListForm::mrCancel);
        }
    });
    QTest::mouseClick(form->btnFaktura, Qt::LeftButton);

    ASSERT_EQ(form->Dok().LineCount(), 1);
    EXPECT_EQ(form->Dok().GetLine(0).Opis, QStringList({u"Zapłata za fakturę VAT nr: FV 7/2026"_s}));
    EXPECT_EQ(form->Dok().GetLine(0).Kwota, 123.45);
    // The invoice's customer replaces the empty one, and its account number is shown with it.
    EXPECT_EQ(form->Dok().KontrahentNo, buyer);
    EXPECT_EQ(form->edtKontoFK->text(), u"201-01"_s);
    EXPECT_EQ(form->lblSuma->text().trimmed(), u"123,45"_s);
    EXPECT_FALSE(form->btnZapisz->isHidden());
}

TEST_F(KasaEditor, PaymentOfACorrectionOrAForeignCurrencyDocument)
{
    const int original = invoice("FV 3/2026", 500, buyer);
    const int correction = invoice("KV 1/2026", 380.4, buyer, "PLN", true, original);
    const int euro = invoice("FV 4/2026", 100, buyer, "EUR");

    const InvoicePayment c = PaymentOfSalesDocument(folder.db(), correction, dtKorekty, u"Korekty"_s);
    EXPECT_EQ(c.Opis, QStringList({u"Zapłata za fakturę korygującą nr: KV 1/2026"_s}));
    // The payment of a correction is the change it makes: 380.40 - 500.00 = -119.60.
    EXPECT_EQ(c.Kwota, -119.6);
    EXPECT_TRUE(c.Refusal.isEmpty());

    const InvoicePayment user = PaymentOfSalesDocument(folder.db(), original, dtUser, u"Nota"_s);
    // For a user-defined document kind, the given name goes into the description.
    EXPECT_EQ(user.Opis, QStringList({u"Zapłata za Nota nr: FV 3/2026"_s}));
    EXPECT_EQ(user.Kwota, 500.0);

    // The message's two lines are separated by \r.
    EXPECT_EQ(PaymentOfSalesDocument(folder.db(), euro, dtFakturyVAT, {}).Refusal,
              u"Dokument wystawiono w walucie EUR.\rKasa przyjmuje tylko złote."_s);
}

TEST_F(KasaEditor, SavingShowsTheNumberAndSwapsSaveForPrint)
{
    form->PrepareNewDocument(true);
    form->ShowCustomer(buyer);
    typeLine(u"Wpłata"_s, u"50"_s);
    QTest::mouseClick(form->btnDodaj, Qt::LeftButton);
    QTest::mouseClick(form->btnZapisz, Qt::LeftButton);
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join('\n').toStdString();
    EXPECT_TRUE(form->Saved);
    // After the save, the number field shows the full number from the KP sequence.
    EXPECT_EQ(form->edtNumer->text(), u"KP 1/2026"_s);
    EXPECT_TRUE(form->btnZapisz->isHidden());
    EXPECT_FALSE(form->btnDrukuj->isHidden());
    EXPECT_EQ(rows("select NumerStr, Kwota, KontrahentNo from Kasa"), QStringList({u"KP 1/2026|50|%1"_s.arg(buyer)}));
}

TEST_F(KasaEditor, ASaveWithoutACustomerSaysWhatIsMissingAndLeavesTheWindowAsItWas)
{
    form->PrepareNewDocument(true);   // no customer chosen
    typeLine(u"Wpłata"_s, u"50"_s);
    QTest::mouseClick(form->btnDodaj, Qt::LeftButton);
    // A second attempt gives the same message and changes nothing, so two boxes in all.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::mouseClick(form->btnZapisz, Qt::LeftButton);
        EXPECT_EQ(boxes.last().text, u"Wybierz kontrahenta (przycisk „Kartoteka”)."_s);
        EXPECT_FALSE(form->Saved);
        EXPECT_EQ(form->edtNumer->text(), u"1"_s);
        EXPECT_EQ(form->Dok().LineCount(), 1);
        EXPECT_FALSE(form->btnZapisz->isHidden()) << "still to be saved";
        EXPECT_TRUE(form->btnDrukuj->isHidden());
    }
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(value("select count(*) from Kasa").toInt(), 0);

    // A customer deleted meanwhile is missing too.
    const int gone = customer("ZNIKA", u"Firma, która znika"_s, "T", "F", "");
    form->ShowCustomer(gone);
    exec("delete from FIRMY where Kod_fi = :k", {{"k", gone}});
    QTest::mouseClick(form->btnZapisz, Qt::LeftButton);
    EXPECT_EQ(boxes.last().text, u"Wybierz kontrahenta (przycisk „Kartoteka”)."_s);
    EXPECT_FALSE(form->btnZapisz->isHidden());

    form->ShowCustomer(buyer);
    QTest::mouseClick(form->btnZapisz, Qt::LeftButton);
    // The successful save adds no box to the three already shown.
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(form->edtNumer->text(), u"KP 1/2026"_s);
    EXPECT_TRUE(form->btnZapisz->isHidden());
}

TEST_F(KasaEditor, AFailedSaveTellsItsCauseAndKeepsTheDocument)
{
    form->PrepareNewDocument(true);
    form->ShowCustomer(buyer);
    typeLine(u"Wpłata"_s, u"50"_s);
    QTest::mouseClick(form->btnDodaj, Qt::LeftButton);
    // Points the receipt numbering at a sequence that does not exist, so the save fails after all
    // checks have passed.
    settings->DomCiagKP = -1;
    QTest::mouseClick(form->btnZapisz, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(),
              QStringList({u"Podczas zapisu wystąpiły błędy:\rOdwołanie do niezdefiniowanego ciągu numeracji."_s}));
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Information);
    EXPECT_FALSE(form->Saved);
    EXPECT_FALSE(form->btnZapisz->isHidden());
    EXPECT_EQ(value("select count(*) from Kasa").toInt(), 0);
}

TEST_F(KasaEditor, PokwitowanieDlaIsReadOnlyAndShowsTheStartOfALongName)
{
    const QString longName = u"Przedsiębiorstwo Produkcyjno-Handlowo-Usługowe „Źdźbło” G. Brzęczyszczykiewicz Spółka Komandytowa"_s;
    const int firm = customer("ZDZBLO", longName, "T", "F", "");
    form->PrepareNewDocument(true);
    form->show();
    form->ShowCustomer(firm);
    QLineEdit* field = form->edtKontrahent;
    EXPECT_TRUE(field->isReadOnly());
    // The field's background equals the window's.
    EXPECT_EQ(field->palette().color(QPalette::Base), field->palette().color(QPalette::Window))
        << "it does not look like a field to type in";
    EXPECT_EQ(field->cursorPosition(), 0) << "the name's start is shown";
    EXPECT_EQ(field->toolTip(), longName);
    field->setFocus();
    // Typed keys leave both the shown name and the document's customer unchanged.
    QTest::keyClicks(field, u"xyz"_s);
    EXPECT_EQ(field->text(), longName);
    EXPECT_EQ(form->Dok().KontrahentNo, firm);
}

TEST_F(KasaEditor, TheLineEditorStaysOpenOnAnAmountItCannotTake)
{
    form->PrepareNewDocument(true);
    // The first line leaves room for about 1000 more before the total reaches the limit.
    typeLine(u"Pierwsza"_s, u"999 999 000"_s);
    QTest::mouseClick(form->btnDodaj, Qt::LeftButton);
    ASSERT_EQ(form->Dok().LineCount(), 1);
    const QString range = CashAmountRangeMessage();
    struct Case { QString typed; QString message; };
    // 310 nines exceed the largest double, about 1.8e308, so they read as no number at all. 999
    // 999 000 + 1000.01 = 1 000 000 000.01 is over the limit for the total.
    const Case cases[] = {{u"1x0"_s, u"Podana wartość nie jest liczbą."_s},
                          {QString(310, u'9'), u"Podana wartość nie jest liczbą."_s},
                          {u"1000000000"_s, range},
                          {u"1000,01"_s, range}};   // the line fits, the total would not
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        boxes.clear();
        bool stayedOpen = false;
        OnNextModal([&](QWidget* w) {
            auto* d = qobject_cast<TfrmKasaSpecEdit*>(w);
            d->memNazwa->setPlainText(u"Druga"_s);
            d->edtKwota->setFocus();
            d->edtKwota->setText(c.typed);
            QTest::mouseClick(d->btnWprowadz, Qt::LeftButton);
            // Lets the dialog finish handling the click before its visibility is checked.
            QApplication::processEvents();
            stayedOpen = d->isVisible();
            EXPECT_EQ(boxes.texts(), QStringList{c.message}) << "told once, before anything is taken";
            EXPECT_TRUE(d->edtKwota->hasFocus());
            // Mended, the same dialog takes the line.
            d->edtKwota->setText(u"0,005"_s);
            QTest::mouseClick(d->btnWprowadz, Qt::LeftButton);
        });
        QTest::mouseClick(form->btnDodaj, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(boxes.count(), 1);
        ASSERT_EQ(form->Dok().LineCount(), 2);
        EXPECT_EQ(form->Dok().GetLine(1).Kwota, 0.01) << "rounded to the grosz";
        // Deleting the added line brings the total back to 999 999 000 for the next case.
        form->grdSpec->setCurrentCell(1, 1);
        boxes.answerNext(ui::MessageBox::Button::Yes);
        QTest::mouseClick(form->btnUsun, Qt::LeftButton);
    }
}

TEST_F(KasaEditor, ADateBeforeACashReportIsRefusedAndTheReportsOwnDayAccepted)
{
    // A report dated 12.03.2026 exists, so the default date of 10.03.2026 lies before it.
    addReport(1, QDate(2026, 3, 12));
    form->PrepareNewDocument(false);
    form->ShowCustomer(supplier);
    QTest::mouseClick(form->btnZapisz, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList({u"Błędna data wystawienia.\rProszę poprawić."_s}));
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_EQ(value("select count(*) from Kasa").toInt(), 0);

    form->dtpData->setDate(QDate(2026, 3, 12));
    // Changing the date widget updates the document at once.
    EXPECT_EQ(form->Dok().DataWystawienia, QDate(2026, 3, 12));
    QTest::mouseClick(form->btnZapisz, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(form->edtNumer->text(), u"KW 1/2026"_s);
}

TEST_F(KasaEditor, CorrectionShowsTheStoredDocumentAndANewOneTheNewCaption)
{
    TKasaDok stored;
    // A payment with a two-line description, stored dated 9 March.
    fill(stored, false, supplier, {line({u"Zakup"_s, u"materiałów"_s}, 80)});
    stored.DataWystawienia = QDate(2026, 3, 9);
    SaveKasaDokInTransaction(stored);

    form->LoadDocument(stored.Numer);
    EXPECT_EQ(form->windowTitle(), u"Poprawianie dokumentu"_s);
    EXPECT_EQ(form->lblRodzaj->text(), u"Kasa wypłaci."_s);
    EXPECT_EQ(form->edtNumer->text(), u"KW 1/2026"_s);
    EXPECT_EQ(form->edtKontrahent->text(), u"Hurtownia Łódź S.A."_s);
    EXPECT_EQ(form->Dok().CustomerName, u"Hurtownia Łódź S.A."_s);
    EXPECT_EQ(form->dtpData->date(), QDate(2026, 3, 9));
    // The cell joins the description's lines with newlines.
    EXPECT_EQ(cell(0, 1), u"Zakup\nmateriałów"_s);
    EXPECT_TRUE(form->btnZapisz->isHidden());
    EXPECT_FALSE(form->btnDrukuj->isHidden());

    // A change shows "Za&pisz"; the save updates the same row.
    form->dtpData->setDate(QDate(2026, 3, 10));
    EXPECT_FALSE(form->btnZapisz->isHidden());
    QTest::mouseClick(form->btnZapisz, Qt::LeftButton);
    EXPECT_EQ(rows("select Numer, DataWystawienia, NumerStr from Kasa"),
              QStringList({u"%1|2026-03-10|KW 1/2026"_s.arg(stored.Numer)}));

    // Preparing a new document clears the customer and the lines left by the correction.
    form->PrepareNewDocument(true);
    EXPECT_EQ(form->windowTitle(), u"Nowy dokument kasowy"_s);
    EXPECT_EQ(form->edtKontrahent->text(), QString());
    EXPECT_EQ(form->grdSpec->rowCount(), 1);
}

TEST_F(KasaEditor, ACorrectionInACashReportOffersNoSave)
{
    TKasaDok stored;
    fill(stored, true, buyer, {line({u"a"_s}, 1)});
    SaveKasaDokInTransaction(stored);
    // Puts the stored document in report 3.
    exec("update Kasa set RaportNo = 3, RaportPozNo = 1");
    form->LoadDocument(stored.Numer);
    form->dtpData->setDate(QDate(2026, 3, 11));
    // Even after the date has changed, there is no save.
    EXPECT_TRUE(form->btnZapisz->isHidden());
    EXPECT_FALSE(form->btnDrukuj->isHidden());
}

TEST_F(KasaEditor, PrintingANewDocumentAsksToSaveIt)
{
    QTemporaryDir dir;
    printToFile(dir.filePath(u"kp.pdf"_s));
    form->PrepareNewDocument(true);
    form->ShowCustomer(buyer);
    typeLine(u"Wpłata"_s, u"10"_s);
    QTest::mouseClick(form->btnDodaj, Qt::LeftButton);

    // "Nie": printed without a number, nothing stored.
    boxes.answerNext(ui::MessageBox::Button::No);
    // The answer "Nie" still prints, with an empty number in both places where "Nr. " appears, and
    // stores nothing.
    form->PrintClick();
    EXPECT_EQ(boxes.texts(), QStringList({u"Czy zapisać dokument?"_s}));
    EXPECT_TRUE(QFileInfo(dir.filePath(u"kp.pdf"_s)).size() > 0);
    ASSERT_EQ(form->Report->lastRecording().pageCount(), 1);
    int emptyNumbers = 0;
    for (const report::TextOp* t : form->Report->lastRecording().pages[0].texts())
        emptyNumbers += t->text == u"Nr. "_s;
    EXPECT_EQ(emptyNumbers, 2);
    EXPECT_EQ(value("select count(*) from Kasa").toInt(), 0);
    EXPECT_TRUE(form->Dok().IsNew);

    // "Tak": saved with its number.
    boxes.answerNext(ui::MessageBox::Button::Yes);
    form->PrintClick();
    EXPECT_EQ(rows("select NumerStr, Kwota from Kasa"), QStringList({u"KP 1/2026|10"_s}));
    EXPECT_EQ(form->edtNumer->text(), u"KP 1/2026"_s);
    EXPECT_TRUE(form->btnZapisz->isHidden());

    // A saved document is printed without the question.
    form->PrintClick();
    // The count stays at the two questions already asked.
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(KasaEditor, TheSaveAfterPrintingChecksTheDateToo)
{
    QTemporaryDir dir;
    printToFile(dir.filePath(u"kw.pdf"_s));
    addReport(1, QDate(2026, 3, 12));
    form->PrepareNewDocument(false);
    form->ShowCustomer(supplier);
    boxes.answerNext(ui::MessageBox::Button::Yes);
    form->PrintClick();
    // Even with "Tak", a date before the report refuses the save. The document stays new and
    // unnumbered.
    EXPECT_EQ(boxes.texts(), QStringList({u"Czy zapisać dokument?"_s, u"Błędna data wystawienia.\rProszę poprawić."_s}));
    EXPECT_EQ(value("select count(*) from Kasa").toInt(), 0);
    EXPECT_TRUE(form->Dok().IsNew);
    EXPECT_EQ(form->edtNumer->text(), u"1"_s);
}

TEST_F(KasaEditor, DatesTypedWholeAreStoredAsTypedAndOthersRefused)
{
    form->PrepareNewDocument(false);
    // Each typed text either replaces the date with its stored value or is refused with a message,
    // and the date set before typing stays.
    for (const TypedDate& c : kTypedDates) {
        SCOPED_TRACE(c.typed);
        form->dtpData->setDate(kDateBeforeTyping);
        boxes.clear();
        TypeDate(form->dtpData, QString::fromUtf8(c.typed));
        const QDate expected = c.stored.isValid() ? c.stored : kDateBeforeTyping;
        EXPECT_EQ(form->dtpData->date(), expected);
        EXPECT_EQ(form->Dok().DataWystawienia, expected);
        if (c.stored.isValid())
            EXPECT_TRUE(boxes.empty());
        else
            EXPECT_EQ(boxes.texts(), QStringList{u"Pole „Data”: „%1” nie jest poprawną datą.\r"
                                                 u"Wpisz datę w postaci dd.mm.rrrr, np. 14.12.2026."_s.arg(
                                                     QString::fromUtf8(c.typed))});
    }
    // The editor's date must be a date: an emptied field keeps its date too.
    boxes.clear();
    // An emptied field counts as a refused date: the date stays and one message is shown.
    TypeDate(form->dtpData, QString());
    EXPECT_EQ(form->Dok().DataWystawienia, kDateBeforeTyping);
    EXPECT_EQ(boxes.count(), 1);
}
