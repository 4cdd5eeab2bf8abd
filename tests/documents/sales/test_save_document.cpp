// Saving a document: the mode table, the save dialog's captions and presets,
// every save mode through the editor, the stock notice and stock issue, the
// checks before a save, and the all-or-nothing save with its stock issue.
#include "documents/sales/SaveModes.h"
#include "tests/documents/sales/DocumentEditorFixture.h"

#include "core/startup/TMainForm.h"
#include "documents/goods/Goods.h"
#include "documents/sales/SaveDocument.h"
#include "core/controls/TTabListBox.h"

#include <QSpinBox>

namespace {

using Btn = ui::MessageBox::Button;

// The stock notice's rows as drawn: the texts of each row's columns joined by "|".
QStringList noticeColumns(const TfrmNotInMagInfo* w)
{
    QStringList rows;
    for (int i = 0; i < w->lbxPozycje->count(); ++i) {
        QStringList texts;
        for (const TTabListBox::Cell& c : w->lbxPozycje->ItemColumns(i))
            texts << c.text;
        // Joining with "|" lets a whole drawn row compare as one string; none of the test's texts
        // contains "|".
        rows << texts.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

TEST(SaveModes, AnswerOfTheDialogGivesTheMode)
{
    // One row per kind of document: modes[i] is the save mode for dialog answer i, and -1 where
    // that answer gives no mode.
    struct Case {
        bool isNew, proForma, userType, korekta;
        int modes[3];
    };
    // For a saved invoice, answer 0 keeps it (4), answer 1 makes a correction (5) and answer 2
    // saves it as a new document (3).
    const Case cases[] = {
        {true, false, false, false, {0, 3, 8}},     // new
        {false, true, false, false, {1, 2, 7}},     // saved ProForma
        {false, false, true, false, {9, 5, 8}},     // saved user kind
        {false, false, false, true, {6, -1, -1}},   // saved correction
        {false, false, false, false, {4, 5, 3}},    // saved invoice or bill
        // Looked at in this order: ProForma, user kind, correction.
        {false, true, true, true, {1, 2, 7}},
        {false, false, true, true, {9, 5, 8}},
    };
    for (const Case& c : cases)
        for (int choice = 0; choice < 3; ++choice) {
            SCOPED_TRACE(testing::Message() << c.isNew << c.proForma << c.userType << c.korekta << " choice " << choice);
            EXPECT_EQ(SaveModeFor(c.isNew, c.proForma, c.userType, c.korekta, choice), c.modes[choice]);
        }
    // A cancelled dialog gives -1.
    EXPECT_EQ(SaveModeFor(true, false, false, false, scCancelled), -1);

    // Only modes 2, 3, 7 and 8 issue stock, and only modes 1, 4, 6 and 9 keep the number; modes 0
    // and 5 do neither.
    for (int mode = 0; mode <= 9; ++mode) {
        EXPECT_EQ(SaveModeIssuesStock(mode), mode == 2 || mode == 3 || mode == 7 || mode == 8) << mode;
        EXPECT_EQ(SaveModeKeepsNumber(mode), mode == 1 || mode == 4 || mode == 6 || mode == 9) << mode;
    }
    // GeneralNumber writes a decimal comma, no thousands separator and no trailing zeros; 1/3
    // comes out with eight decimals.
    EXPECT_EQ(GeneralNumber(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(GeneralNumber(1000), QStringLiteral("1000"));
    EXPECT_EQ(GeneralNumber(1.0 / 3.0), QStringLiteral("0,33333333"));
}

// ---- the save dialog ------------------------------------------------------------------

TEST_F(DocumentEditorTest, SaveDialogCaptionsAndPresetsFollowTheDocument)
{
    struct Case {
        const char* what;
        bool isNew, proForma, vat, userType, korekta;
        const char* captions[3];
        int checked;
        bool enabled[3];
        const char* series;   // nullptr: the list is hidden
    };
    // The captions a new or ProForma document's three answers show.
    const char* const kNew[3] = {"Tymczasowy - ProForma", "Numerowany - Dokument", "Nota"};
    // New and ProForma documents preselect answer 1, with the series chosen by the VAT flag:
    // "Faktury VAT" for an invoice, "Rachunki" for a bill. Saved documents preselect answer 0,
    // which hides the series list, and a correction enables answer 0 alone.
    const Case cases[] = {
        {"new invoice", true, false, true, false, false, {kNew[0], kNew[1], kNew[2]}, 1, {true, true, true},
         "Faktury VAT"},
        {"new bill", true, false, false, false, false, {kNew[0], kNew[1], kNew[2]}, 1, {true, true, true}, "Rachunki"},
        // A ProForma becomes a numbered invoice in the invoice series.
        {"saved ProForma", false, true, true, false, false, {kNew[0], kNew[1], kNew[2]}, 1, {true, true, true},
         "Faktury VAT"},
        {"saved invoice", false, false, true, false, false,
         {"Poprawki do dokumentu", "Dokument korygujący", "Kolejny, nowy dokument"}, 0, {true, true, true}, nullptr},
        {"saved correction", false, false, false, false, true,
         {"Poprawki do dokumentu", "Dokument korygujący", "Kolejny, nowy dokument"}, 0, {true, false, false}, nullptr},
        {"saved user kind", false, false, true, true, false,
         {"Poprawki do dokumentu", "Dokument korygujący", "Kolejny, nowy dokument"}, 0, {true, true, true}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saveAs->Prepare(c.isNew, c.proForma, c.vat, c.userType, c.korekta);
        QRadioButton* b[] = {saveAs->RadioButton1, saveAs->RadioButton2, saveAs->RadioButton3};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(b[i]->text(), QString::fromUtf8(c.captions[i]));
            EXPECT_EQ(b[i]->isChecked(), i == c.checked);
            EXPECT_EQ(b[i]->isEnabled(), c.enabled[i]);
        }
        // isVisibleTo the dialog is used because the dialog itself is never shown here.
        EXPECT_EQ(saveAs->cboStylNo->isVisibleTo(saveAs.get()), c.series != nullptr);
        if (c.series) {
            EXPECT_EQ(saveAs->cboStylNo->currentText(), QString::fromUtf8(c.series));
        }
        // The list holds the same six series in every case.
        EXPECT_EQ(saveAs->cboStylNo->count(), 6);
    }

    // The answers' own presets.
    struct Click {
        bool isNew, proForma, vat, userType;
        int button;
        const char* series;
    };
    // Clicking an answer sets its own series: the ProForma answer picks "ProForma", a correction
    // of a VAT invoice "Korekty VAT" and of a bill "Korekty rach.", and a new document of a user
    // kind "Dokumenty".
    const Click clicks[] = {
        {true, false, true, false, 0, "ProForma"},      {true, false, true, false, 2, "Dokumenty"},
        {false, false, true, false, 1, "Korekty VAT"},  {false, false, false, false, 1, "Korekty rach."},
        {false, false, true, false, 2, "Faktury VAT"},  {false, false, false, false, 2, "Rachunki"},
        {false, false, true, true, 2, "Dokumenty"},     {false, true, true, false, 0, "ProForma"},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.isNew << c.proForma << c.vat << c.userType << " button " << c.button);
        saveAs->Prepare(c.isNew, c.proForma, c.vat, c.userType, false);
        QRadioButton* b[] = {saveAs->RadioButton1, saveAs->RadioButton2, saveAs->RadioButton3};
        // click() runs the dialog's own handlers, just as a user's click would.
        b[c.button]->click();
        EXPECT_TRUE(saveAs->cboStylNo->isVisibleTo(saveAs.get()));
        EXPECT_EQ(saveAs->cboStylNo->currentText(), QString::fromUtf8(c.series));
    }

    // A preset naming no series leaves the list without a selection.
    settings->DomCiagFakturyVat = 99;
    saveAs->Prepare(true, false, true, false, false);
    EXPECT_EQ(saveAs->cboStylNo->currentIndex(), -1);
}

TEST_F(DocumentEditorTest, SaveDialogWantsASeriesUnlessTheNumberIsKept)
{
    // -1 leaves a new invoice without a preset series.
    settings->DomCiagFakturyVat = -1;
    int series = 42;
    whenModal<TSaveAsForm>([this](TSaveAsForm* w) {
        // The first click comes before any series is chosen.
        w->btnZapisz->click();
        // The dialog stays open and asks for a numbering series.
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(boxes.last().text, QString::fromUtf8("Proszę określić ciąg numeracji"));
        w->cboStylNo->SetKeyFieldValue(kSeriesR);
        w->btnZapisz->click();
    });
    // Execute returns the index of the chosen answer and writes the chosen series key into its
    // last argument.
    EXPECT_EQ(saveAs->Execute(true, false, true, false, false, series), 1);
    EXPECT_EQ(series, kSeriesR);

    // The number kept: no series needed.
    whenModal<TSaveAsForm>([](TSaveAsForm* w) { w->btnZapisz->click(); });
    // For a saved document answer 0 is preselected and keeps the number, so the dialog closes
    // without any series picked.
    EXPECT_EQ(saveAs->Execute(false, false, true, false, false, series), 0);

    // Cancel changes nothing.
    series = 5;
    whenModal<TSaveAsForm>([](TSaveAsForm* w) { w->btnAnuluj->click(); });
    // Cancel gives -1 and leaves series as it was.
    EXPECT_EQ(saveAs->Execute(true, false, true, false, false, series), -1);
    EXPECT_EQ(series, 5);
}

// ---- every mode through the editor ----------------------------------------------------

struct ModeCase {
    const char* what;
    bool billPayer;
    std::vector<int> answers;   // one save per answer, the document reopened between them
    int mode;                   // of the last save
    // The number shown in the editor and stored in FAKTURA after the last save.
    const char* number;
    bool sameRow;               // the last save replaced the row of the one before
    bool proForma, korekta, userType, vat;
    int issued;                 // stock issues written by the last save
    // The list tab the saved document ends up shown on.
    int tab;
    int rows;                   // documents stored in the end
};

// gtest finds this PrintTo for ModeCase, so failure messages name the case by what.
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.what;
}

class SaveModesThroughTheEditor : public DocumentEditorTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SaveModesThroughTheEditor, SavesByTheMode)
{
    const ModeCase& c = GetParam();
    form->NewDocument();
    // Bill cases use the payer kowalski; all the others use abc.
    pickPayer(c.billPayer ? kowalski : abc);
    // Two catalogue lines, so a save that issues stock writes two MAGRUCH rows.
    addCatalogueLine("T1", 2);
    addCatalogueLine("T2", 1);

    int previousRow = 0, previousIssues = 0;
    for (size_t i = 0; i < c.answers.size(); ++i) {
        // Before every save but the first, the document is reopened from its stored row; if
        // reopening leaves it unmodified, a user field is edited so that each save starts from a
        // modified document.
        if (i > 0) {
            form->EditCurrentDocument(form->Doc->DocumentNo);
            if (!form->Modified()) {
                form->edtUser_1->setText(QStringLiteral("zmiana %1").arg(i));
                form->SimpleChange(form->edtUser_1);
            }
        }
        // Both values are taken just before each save, so after the loop they describe the state
        // before the last save.
        previousRow = form->Doc->DocumentNo;
        previousIssues = count("MAGRUCH");
        ASSERT_TRUE(save(c.answers[i])) << "save " << i;
    }
    EXPECT_EQ(form->Doc->SaveMode, c.mode);
    const int row = form->Doc->DocumentNo;
    // sameRow tells whether the last save rewrote the row it started from or wrote a new row.
    EXPECT_EQ(row == previousRow, c.sameRow);
    EXPECT_EQ(form->FakNumer->text(), QString::fromUtf8(c.number));

    db::Query h;
    h.add("select * from FAKTURA where DocumentNo = :d");
    h.setParam("d", row);
    h.open();
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.asString("NumerStr"), QString::fromUtf8(c.number));
    EXPECT_EQ(h.asBool("ProForma"), c.proForma);
    EXPECT_EQ(h.asBool("Korekta"), c.korekta);
    EXPECT_EQ(h.asBool("UserType"), c.userType);
    EXPECT_EQ(h.asBool("VAT"), c.vat);
    // A correction (mode 5) points back through KorektaNo to the row it corrects.
    if (c.mode == 5) {
        EXPECT_EQ(h.asInt("KorektaNo"), previousRow);
    }
    // Both lines are stored with the document whatever the mode.
    EXPECT_EQ(value("select count(*) from FAKSPEC where DocumentNo = :d", {{"d", row}}).toInt(), 2);
    EXPECT_EQ(count("MAGRUCH") - previousIssues, c.issued);
    EXPECT_EQ(shownInList.last(), qMakePair(row, c.tab));
    EXPECT_EQ(count("FAKTURA"), c.rows);
}

// In "invoice gets a correction (5)", the first save numbers an invoice. The second save, answer
// 1, writes a new row numbered "KV 1" that points at the invoice. It issues no stock and leaves
// two rows. The tabs in the table run 0 for ProForma, 1 for an invoice, 2 for a bill, 3 for a
// correction and 4 for a user kind.
INSTANTIATE_TEST_SUITE_P(
    AllModes, SaveModesThroughTheEditor,
    ::testing::Values(
        ModeCase{"new, ProForma (0)", false, {0}, 0, "PF 1", false, true, false, false, true, 0, 0, 1},
        ModeCase{"new, numbered invoice (3)", false, {1}, 3, "FV 5/2024", false, false, false, false, true, 2, 1, 1},
        ModeCase{"new, numbered bill (3)", true, {1}, 3, "R 1/2024", false, false, false, false, false, 2, 2, 1},
        ModeCase{"new, user kind (8)", false, {2}, 8, "DU 1", false, false, false, true, true, 2, 4, 1},
        ModeCase{"ProForma kept as ProForma (1)", false, {0, 0}, 1, "PF 1", true, true, false, false, true, 0, 0, 1},
        ModeCase{"ProForma numbered (2)", false, {0, 1}, 2, "FV 5/2024", true, false, false, false, true, 2, 1, 1},
        ModeCase{"ProForma to the user kind (7)", false, {0, 2}, 7, "DU 1", true, false, false, true, true, 2, 4, 1},
        ModeCase{"invoice corrected in place (4)", false, {1, 0}, 4, "FV 5/2024", true, false, false, false, true, 0,
                 1, 1},
        ModeCase{"invoice gets a correction (5)", false, {1, 1}, 5, "KV 1", false, false, true, false, true, 0, 3, 2},
        ModeCase{"invoice saved as a new one (3)", false, {1, 2}, 3, "FV 6/2024", false, false, false, false, true, 2,
                 1, 2},
        ModeCase{"correction corrected in place (6)", false, {1, 1, 0}, 6, "KV 1", true, false, true, false, true, 0,
                 3, 2},
        ModeCase{"user kind kept (9)", false, {2, 0}, 9, "DU 1", true, false, false, true, true, 0, 4, 1},
        ModeCase{"user kind gets a correction (5)", false, {2, 1}, 5, "KV 1", false, false, true, false, true, 0, 3, 2},
        ModeCase{"user kind saved as a new one (8)", false, {2, 2}, 8, "DU 2", false, false, false, true, true, 2, 4, 2}));

TEST_F(DocumentEditorTest, ACorrectionOffersOnlyToKeepItsNumber)
{
    form->NewDocument();
    pickPayer(abc);
    addCatalogueLine("T1", 1);
    ASSERT_TRUE(save(1));
    form->EditCurrentDocument(form->Doc->DocumentNo);
    form->DocTypeLabelClick();
    form->DocTypeLabelClick();
    // Answer 1 on a saved invoice makes a correction (mode 5).
    ASSERT_TRUE(save(1));   // "Dokument korygujący"
    ASSERT_TRUE(form->Doc->Korekta);
    const int invoice = form->Doc->KorektaNo;
    // The correction keeps the corrected invoice's single line and its gross of 61.49.
    EXPECT_EQ(form->Doc->OldItemCount(), 1);
    EXPECT_DOUBLE_EQ(form->Doc->OldTotalBrutto, 61.49);

    form->DocTypeLabelClick();
    form->DocTypeLabelClick();
    // Saving the correction again offers only answer 0, which is already checked.
    whenModal<TSaveAsForm>([](TSaveAsForm* w) {
        EXPECT_TRUE(w->RadioButton1->isChecked());
        EXPECT_FALSE(w->RadioButton2->isEnabled());
        EXPECT_FALSE(w->RadioButton3->isEnabled());
        w->btnZapisz->click();
    });
    form->PrintSaveBitBtn->click();
    // Mode 6 rewrites the correction in place: it still points at the same invoice and adds no
    // row.
    EXPECT_EQ(form->Doc->SaveMode, 6);
    EXPECT_EQ(form->Doc->KorektaNo, invoice);
    EXPECT_EQ(count("FAKTURA"), 2);
}

TEST_F(DocumentEditorTest, ATypedNumberIsKeptByTheModesThatKeepTheNumber)
{
    form->NewDocument();
    pickPayer(abc);
    addCatalogueLine("T1", 1);
    ASSERT_TRUE(save(1));
    form->EditCurrentDocument(form->Doc->DocumentNo);
    settings->HandNumber = true;
    // With HandNumber on, UpdateNumberField makes the number field editable.
    form->UpdateNumberField();
    ASSERT_TRUE(form->FakNumer->isEnabled());
    form->FakNumer->setText(QStringLiteral("FV 5a/2024"));
    form->SimpleChange(form->FakNumer);
    // Answer 0 on the saved invoice keeps its number, so the typed text is stored unchanged.
    ASSERT_TRUE(save(0));
    EXPECT_EQ(value("select NumerStr from FAKTURA").toString(), QStringLiteral("FV 5a/2024"));
    // The series counter stays at 5; the typed number does not move it.
    EXPECT_EQ(value("select NbrYear from LastNumbers where NumerStylNo = 1").toInt(), 5);
}

// ---- the stock notice and the stock issue ---------------------------------------------

TEST_F(DocumentEditorTest, StockNoticeListsTypedLinesAndNoStopsTheSave)
{
    form->NewDocument();
    pickPayer(abc);
    // T1 is in the catalogue, so it stays out of the notice.
    addCatalogueLine("T1", 1);
    whenModal<TSpecEditForm>([this](TSpecEditForm* w) {
        // A typed line that matches no goods: index K9, symbol KAB-3 and a quantity of 2.5, as the
        // notice below shows.
        fillLine(w, QStringLiteral("Kabel"), QStringLiteral("KAB-3"), 2.2, 2.5, QStringLiteral("23"));
        w->Indeks->setText(QStringLiteral("K9"));
        w->OKBtn->click();
    });
    form->AddSpecSB->click();
    // The index and symbol are compared without case and surrounding blanks.
    whenModal<TSpecEditForm>([this](TSpecEditForm* w) {
        fillLine(w, QStringLiteral("Wkręty"), QStringLiteral(" wkrety "), 12.5, 4, QStringLiteral("8"));
        // Index "t2 " with symbol " wkrety " still finds the catalogue's T2 goods, so this line
        // stays out of the notice and is issued from stock.
        w->Indeks->setText(QStringLiteral("t2 "));
        w->OKBtn->click();
    });
    form->AddSpecSB->click();
    // Typed by hand without index or symbol: only the name tells the lines apart.
    addTypedLine(QString::fromUtf8("Transport\tpaleta 1"), QString(), 80, 1, QStringLiteral("23"));
    addTypedLine(QString::fromUtf8("Montaż\nna miejscu"), QString(), 120, 1, QStringLiteral("23"));

    // The dump taken before the save must still match afterwards, showing that nothing was
    // written.
    const QString before = dump();
    QStringList entries;
    QStringList shown;
    // Answers the next save dialog with answer 1.
    answerSaveDialog(1);
    whenModal<TfrmNotInMagInfo>([&](TfrmNotInMagInfo* w) {
        // Entries join index, symbol, name and quantity with tabs; tabs and line breaks inside a
        // name become single spaces, and the quantity uses a comma.
        entries = w->Entries();
        shown = noticeColumns(w);
        // mrNo ends the save before anything is stored.
        w->done(TfrmNotInMagInfo::mrNo);
    });
    form->PrintSaveBitBtn->click();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("K9\tKAB-3\tKabel\t2,5"),
                                    QStringLiteral("\t\tTransport paleta 1\t1"),
                                    QString::fromUtf8("\t\tMontaż na miejscu\t1")}));
    // Each text in its own column, whole.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("K9|KAB-3|Kabel|2,5"),
                                  QStringLiteral("||Transport paleta 1|1"),
                                  QString::fromUtf8("||Montaż na miejscu|1")}));
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(form->Modified());
    EXPECT_TRUE(form->Doc->IsNew);
    EXPECT_EQ(form->FakNumer->text(), QStringLiteral("ProForma"));
    EXPECT_TRUE(shownInList.isEmpty());

    // Closing the notice any other way goes on with the save.
    answerSaveDialog(1);
    // mrClose lets the save go on.
    answerNotice(TfrmNotInMagInfo::mrClose);
    form->PrintSaveBitBtn->click();
    EXPECT_FALSE(form->Modified());
    // Only lines found in the catalogue are issued, T1 once and the T2 line four times; the three
    // typed lines issue nothing.
    EXPECT_EQ(value("select group_concat(TowarNo || ':' || Ilosc, ' ') from (select * from MAGRUCH order by TowarNo)")
                  .toString(),
              QStringLiteral("%1:1.0 %2:4.0").arg(mlotek).arg(wkrety));
}

TEST_F(DocumentEditorTest, WithoutTheStockCheckThereIsNeitherNoticeNorIssue)
{
    // With CheckMagazyn off, a save issues nothing and the stock of mlotek stays at 10.
    settings->CheckMagazyn = false;
    writeInvoice();
    ASSERT_TRUE(save(1));
    EXPECT_EQ(count("MAGRUCH"), 0);
    EXPECT_DOUBLE_EQ(value("select Stan from MAGSTAN where TowarNo = :t", {{"t", mlotek}}).toDouble(), 10.0);
}

TEST_F(DocumentEditorTest, ADocumentOfCatalogueLinesSavesWithoutTheNotice)
{
    form->NewDocument();
    pickPayer(abc);
    addCatalogueLine("T1", 1);
    addCatalogueLine("T2", 1);
    // Every line is in the catalogue, so answer 1 issues both lines.
    ASSERT_TRUE(save(1));
    EXPECT_EQ(count("MAGRUCH"), 2);
}

// ---- checks before the save -------------------------------------------------------------

TEST_F(DocumentEditorTest, ChecksBeforeTheSave)
{
    // No payer: an error and nothing else.
    form->NewDocument();
    addCatalogueLine("T1", 1);
    const QString before = dump();
    // Without a payer there is one error box and nothing more, and the store is unchanged.
    form->PrintSaveBitBtn->click();
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("Nie wypełniono pozycji \"Płatnik\".")});
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_EQ(dump(), before);

    // A back-dated document asks; "No" stops, "Yes" saves.
    pickPayer(abc);
    // An earlier issue date makes the save ask first.
    form->DataWyst->setDate(QDate(2024, 3, 9));
    boxes.clear();
    // answerNext queues the reply for the next box.
    boxes.answerNext(Btn::No);
    form->PrintSaveBitBtn->click();
    EXPECT_EQ(boxes.texts(),
              QStringList{QString::fromUtf8("Data wystawienia dokumentu jest wsteczna.\r\n\r\nCzy mimo to zapisać?")});
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(form->Modified());

    boxes.answerNext(Btn::Yes);
    ASSERT_TRUE(save(1));
    // Once confirmed, the earlier date is stored as entered.
    EXPECT_EQ(value("select DataWyst from FAKTURA").toString(), QStringLiteral("2024-03-09"));

    // Dated today or later: no question.
    boxes.clear();
    form->NewDocument();
    pickPayer(abc);
    form->DataWyst->setDate(QDate(2024, 3, 11));
    addCatalogueLine("T1", 1);
    ASSERT_TRUE(save(1));
    // No box at all may appear for a date that is not in the past.
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(DocumentEditorTest, SavingNeedsTheRightToIssueDocuments)
{
    TMainForm main;
    // The main form's Rights decide whether the editor may save; this text is refused and the
    // "/FAWY/" below is accepted.
    main.Rights = QStringLiteral("/FAPR/");
    form->NewDocument();
    pickPayer(abc);
    addCatalogueLine("T1", 1);
    const QString before = dump();
    form->PrintSaveBitBtn->click();
    // The refusal is a single box; nothing is stored and the document stays modified.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(form->Modified());

    main.Rights = QStringLiteral("/FAWY/");
    ASSERT_TRUE(save(1));
}

// ---- failures leave no trace ----------------------------------------------------------

TEST_F(DocumentEditorTest, ASaveFailingInTheStockIssueLeavesNoTrace)
{
    // The second stock movement of the save fails.
    exec("create trigger fail_second_issue before insert on MAGRUCH "
         "when (select count(*) from MAGRUCH) >= 1 begin select raise(abort, 'dysk pełny'); end");
    form->NewDocument();
    pickPayer(abc);
    addCatalogueLine("T1", 1);
    addCatalogueLine("T2", 3);
    const QString before = dump();
    // The document's state before the save, compared field by field after the failure.
    const TDocument::SaveState state = form->Doc->CaptureSaveState();

    answerSaveDialog(1);
    // The first stock issue succeeds and the second aborts, within one save.
    form->PrintSaveBitBtn->click();

    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    // The whole save is undone: no header, no lines and no first issue remain.
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(form->Doc->IsNew);
    EXPECT_EQ(form->Doc->DocumentNo, state.DocumentNo);
    EXPECT_EQ(form->Doc->NumerStr, state.NumerStr);
    EXPECT_EQ(form->Doc->NumerStylNo, state.NumerStylNo);
    EXPECT_EQ(form->Doc->ProForma, state.ProForma);
    EXPECT_EQ(form->Doc->ItemCount(), 2);
    EXPECT_TRUE(form->Modified());
    // The editor is also back as it was before the save: button text, number field, title, and
    // nothing shown in the list.
    EXPECT_EQ(form->PrintSaveBitBtn->text(), QStringLiteral("&Zapisz"));
    EXPECT_EQ(form->FakNumer->text(), QStringLiteral("ProForma"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Nowy dokument"));
    EXPECT_TRUE(shownInList.isEmpty());

    // Once the cause is gone the same document saves with the number it would have had.
    exec("drop trigger fail_second_issue");
    ASSERT_TRUE(save(1));
    // The first free number of the series, not used up by the failed attempt.
    EXPECT_EQ(form->FakNumer->text(), QStringLiteral("FV 5/2024"));
    EXPECT_EQ(count("MAGRUCH"), 2);
}

TEST_F(DocumentEditorTest, ASeriesGoneSinceTheDialogOpenedIsReported)
{
    writeInvoice();
    const QString before = dump();
    whenModal<TSaveAsForm>([](TSaveAsForm* w) {
        // The series is removed while the dialog is open, after its list was filled.
        exec("delete from NumeracjaStyl where NumerStylNo = 3");
        w->RadioButton1->click();
        w->btnZapisz->click();
    });
    form->PrintSaveBitBtn->click();
    // The save stops with this message and writes nothing; the document stays new, modified and
    // not ProForma.
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("Odwołanie do niezdefiniowanego ciągu numeracji.")});
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(form->Modified());
    EXPECT_TRUE(form->Doc->IsNew);
    EXPECT_FALSE(form->Doc->ProForma);
}

TEST_F(DocumentEditorTest, SaveDocumentWithStockRestoresTheDocumentOnFailure)
{
    // The plain routine the editor and the benchmark share.
    TDocument doc;
    doc.PlatnikNo = abc;
    doc.DataWyst = QDate(2024, 3, 10);
    doc.NumerStylNo = kSeriesFV;
    // Mode 3: a new document numbered from the series kSeriesFV.
    doc.SaveMode = 3;
    auto line = std::make_unique<TSpecItem>();
    line->Indeks = QStringLiteral("T1");
    line->Symbol = QStringLiteral("MLOTEK");
    line->Cena = 10;
    line->Ilosc = 2;
    doc.AddItem(std::move(line));
    const QString before = dump();
    // The issue callback runs inside the save; here it issues stock and then throws, so the throw
    // must undo both the issue and the document.
    EXPECT_THROW(SaveDocumentWithStock(doc, [](const TDocument& d) {
                     IssueDocumentStock(d);
                     throw db::DbError(QStringLiteral("awaria"));
                 }),
                 db::DbError);
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(doc.IsNew);
    // The document's own fields are put back too: no row key and no number.
    EXPECT_EQ(doc.DocumentNo, 0);
    EXPECT_TRUE(doc.NumerStr.isEmpty());

    // IssueDocumentStock itself serves as the callback for a plain save: one line gives one issue
    // row.
    SaveDocumentWithStock(doc, IssueDocumentStock);
    EXPECT_FALSE(doc.IsNew);
    EXPECT_EQ(doc.NumerStr, QStringLiteral("FV 5/2024"));
    EXPECT_EQ(count("MAGRUCH"), 1);
    // SavedDocumentTab gives the list tab for the saved kind, 1 for an invoice as in the mode
    // table.
    EXPECT_EQ(SavedDocumentTab(doc), 1);
}

TEST_F(DocumentEditorTest, LinesFindTheirGoodsAsTheCatalogueLookUpDoes)
{
    // Two goods of one index and symbol (the first in the catalogue's order
    // wins), Polish letters in another case, blanks around the codes.
    goods("ab", "X1", QStringLiteral("druga"), 1, "23");
    goods("AB ", "x1", QStringLiteral("pierwsza"), 1, "23");
    goods(" ŁĄKA", "żółw", QStringLiteral("polskie"), 1, "23");
    goods("", "BEZ", QStringLiteral("bez indeksu"), 1, "23");
    TDocument doc;
    // Lines are given by index and symbol; matching ignores case, Polish letters included, and
    // blanks around each code.
    const char* lines[][2] = {{" ab", "x1 "}, {"łąka", "ŻÓŁW"}, {"T1", "mlotek"}, {"T1", "WKRETY"},
                              {"", "bez"},    {"", ""},         {"AB", "X1"},     {"t2", "wkrety"}};
    for (const auto& l : lines) {
        auto line = std::make_unique<TSpecItem>();
        line->Indeks = QString::fromUtf8(l[0]);
        line->Symbol = QString::fromUtf8(l[1]);
        doc.AddItem(std::move(line));
    }
    const std::vector<int> keys = CatalogueKeysOfLines(doc);
    ASSERT_EQ(keys.size(), std::size(lines));
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], FindGoodsKey(doc.Items[i]->Indeks, doc.Items[i]->Symbol)) << lines[i][0] << "/" << lines[i][1];
    EXPECT_EQ(keys[2], mlotek);
    // T1 with WKRETY pairs one goods' index with another goods' symbol, so nothing matches; both
    // codes must belong to the same goods.
    EXPECT_EQ(keys[3], -1);
    // A line with neither code finds nothing.
    EXPECT_EQ(keys[5], -1);
    // Both spellings of AB/X1 reach the same one of the two duplicate goods.
    EXPECT_EQ(keys[0], keys[6]);
    EXPECT_EQ(keys[7], wkrety);
    // The missing lines are listed as index, symbol, an empty name and the quantity 1, joined by
    // tabs.
    EXPECT_EQ(LinesMissingFromCatalogue(doc), (QStringList{QStringLiteral("T1\tWKRETY\t\t1"), QStringLiteral("\t\t\t1")}));
}

TEST_F(DocumentEditorTest, SaveDialogKeepsItsSizeWhenTheSeriesHides)
{
    // A saved document: "Poprawki do dokumentu" hides the series, the other answers show it.
    saveAs->Prepare(false, false, true, false, false);
    // The dialog is really shown so that it gets laid out; processEvents lets the layout run
    // before sizes are read.
    saveAs->show();
    QApplication::processEvents();
    ASSERT_TRUE(saveAs->RadioButton1->isChecked());
    EXPECT_FALSE(saveAs->cboStylNo->isVisible());
    const QSize hidden = saveAs->size();
    const QPoint buttons = saveAs->btnZapisz->pos();
    saveAs->RadioButton2->click();
    QApplication::processEvents();
    EXPECT_TRUE(saveAs->cboStylNo->isVisible());
    // Showing the series list must neither grow the dialog nor move the save button.
    EXPECT_EQ(saveAs->size(), hidden);
    EXPECT_EQ(saveAs->btnZapisz->pos(), buttons);
    saveAs->hide();
}
