// The layout designer's property dialogs: a printed object's properties, an
// item table column, the VAT summary, the page size and the fill-in rows.
// Pickers (font, colour, file) answer from the tests; the clipboard is real.
#include "core/controls/TRadioGroup.h"
#include "documents/sales/TValueList.h"
#include "platform/ui/Help.h"
#include "platform/ui/Pickers.h"
#include "printing/designer/DocSpec.h"
#include "printing/layout/DocSummary.h"
#include "printing/layout/Paper.h"
#include "printing/designer/TPrnObjPropDlg.h"
#include "printing/designer/TdlgColumnProp.h"
#include "printing/designer/TdlgObjFill.h"
#include "printing/designer/TdlgPageSize.h"
#include "printing/designer/TfrmSetTotalVAT.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/NextModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pixels per millimetre for the page; the picture sizes below are checked as pixels divided by
// this value.
constexpr double kPpm = 4.0;

// The pickers answer with what a test sets; nothing answered means Cancel.
struct PickerAnswers
{
    std::optional<QFont> font;
    std::optional<QColor> color;
    QString file;
    // Set by the font handler on every call, whether the call is answered or cancelled.
    int fontAsked = 0;
    QFont fontShown;

    // Installs the three picker handlers. Each lambda captures this, so the object must stay where
    // it was built while the handlers are installed. The font and colour handlers write the answer
    // set by the test into the picker's argument and return true.
    PickerAnswers()
    {
        ui::Pickers::setTestHandlers({
            [this](QFont& f) {
                ++fontAsked;
                fontShown = f;
                if (!font)
                    return false;
                f = *font;
                return true;
            },
            [this](QColor& c) {
                if (!color)
                    return false;
                c = *color;
                return true;
            },
            [this](const QString&) { return file; },
        });
    }
    // Clears the handlers, so the answers from one test cannot reach the next.
    ~PickerAnswers() { ui::Pickers::setTestHandlers({}); }
};

// The fixture page has a three-entry value list and a recorder for message boxes. Every object
// made by add() sits at 10, 20 mm and is 30 x 15 mm, the values that the dialog's edits are
// checked against.
class ObjectDialogTest : public ::testing::Test {
protected:
    TPaper page;
    TValueList values;
    PickerAnswers pickers;
    MessageRecorder boxes;

    void SetUp() override
    {
        page.PixelsPerMM = kPpm;
        values.Add(QStringLiteral("numer"), [](TValue&, QString& v) { v = QStringLiteral("FV 1/2026"); });
        values.Add(QStringLiteral("data wystawienia"), [](TValue&, QString& v) { v = QStringLiteral("15.03.2026"); });
        values.Add(QStringLiteral("nabywca"), [](TValue&, QString& v) { v = QStringLiteral("ABC"); });
        page.ValueList = &values;
    }

    TPrintedObject* add(TObjectKind kind)
    {
        TPrintedObject* o = page.NewObject();
        o->SetKind(kind);
        o->SetMMLeft(10);
        o->SetMMTop(20);
        o->SetMMWidth(30);
        o->SetMMHeight(15);
        return o;
    }

    // Titles of the tabs that are still visible, in tab order; hidden tabs stay in PageControl, so
    // count() alone cannot tell which tabs a kind shows.
    static QStringList visibleTabs(const TPrnObjPropDlg& d)
    {
        QStringList tabs;
        for (int i = 0; i < d.PageControl->count(); ++i)
            if (d.PageControl->isTabVisible(i))
                tabs << d.PageControl->tabText(i);
        return tabs;
    }
};

// One dialog is switched through every kind via cboKind, whose index is the kind's value. Each
// switch must show that kind's tabs, select its own tab, and set the help context to 12300 plus
// the kind.
TEST_F(ObjectDialogTest, EachKindShowsItsPagesAndHelpContext)
{
    struct Case { int kind; QStringList tabs; QString current; };
    const Case cases[] = {
        {otEmpty, {"Ramka"}, "Ramka"},
        {otText, {"Ramka", "Tekst"}, "Tekst"},
        {otLabeledText, {"Ramka", "Tekst"}, "Tekst"},
        {otPicture, {"Ramka", "Grafika"}, "Grafika"},
        {otCalculated, {"Ramka", "Funkcja licząca"}, "Funkcja licząca"},
    };
    TPrnObjPropDlg dlg;
    dlg.Fill(*add(otEmpty));
    for (const Case& c : cases) {
        dlg.cboKind->setCurrentIndex(c.kind);
        EXPECT_EQ(visibleTabs(dlg), c.tabs) << "kind " << c.kind;
        EXPECT_EQ(dlg.PageControl->tabText(dlg.PageControl->currentIndex()), c.current) << "kind " << c.kind;
        EXPECT_EQ(dlg.HelpContext(), 12300 + c.kind);
    }
    // Opening on an object picks its kind's pages too.
    TPrnObjPropDlg picture;
    picture.Fill(*add(otPicture));
    EXPECT_EQ(picture.cboKind->currentIndex(), int(otPicture));
    EXPECT_EQ(visibleTabs(picture), QStringList({"Ramka", "Grafika"}));
}

// With rounded corners, all four edges show checked and disabled. Unchecking reveals the stored
// bits (only top), the left click adds a bit, and rechecking shows everything checked again, while
// Apply keeps the real bits, top and left, plus the rounded flag.
TEST_F(ObjectDialogTest, RoundedCornersCheckAndLockTheEdgesUntilUnchecked)
{
    TPrintedObject* o = add(otEmpty);
    o->Frame.BorderType = btTop | btRoundRect;
    TPrnObjPropDlg dlg;
    dlg.Fill(*o);
    for (QCheckBox* edge : {dlg.chkTop, dlg.chkBottom, dlg.chkLeft, dlg.chkRight}) {
        EXPECT_TRUE(edge->isChecked()) << edge->objectName().toStdString();
        EXPECT_FALSE(edge->isEnabled()) << edge->objectName().toStdString();
    }
    EXPECT_TRUE(dlg.chkRoundRect->isChecked());

    dlg.chkRoundRect->click();
    for (QCheckBox* edge : {dlg.chkTop, dlg.chkBottom, dlg.chkLeft, dlg.chkRight})
        EXPECT_TRUE(edge->isEnabled()) << edge->objectName().toStdString();
    // Unlocked, each box shows its own edge: only the top was set.
    EXPECT_TRUE(dlg.chkTop->isChecked());
    EXPECT_FALSE(dlg.chkLeft->isChecked());
    dlg.chkLeft->click();
    dlg.Apply(*o);
    EXPECT_EQ(o->Frame.BorderType, btTop | btLeft);

    // Checking it again locks them all checked and keeps the edge bits.
    TPrnObjPropDlg again;
    again.Fill(*o);
    again.chkRoundRect->click();
    EXPECT_FALSE(again.chkBottom->isEnabled());
    EXPECT_TRUE(again.chkBottom->isChecked());
    again.Apply(*o);
    EXPECT_EQ(o->Frame.BorderType, btTop | btLeft | btRoundRect);
}

// A negative left is expected to end at 0, a top of 12.345 is rounded to 12.35, and zero or
// negative sizes become 0.01 mm. Line style index 1 is the dotted style. The colour 0x12, 0x34,
// 0x56 is stored as 0x563412, with red in the lowest byte.
TEST_F(ObjectDialogTest, FrameValuesRoundTripAndTheEditsRefuseNegativePositionsAndEmptySizes)
{
    TPrintedObject* o = add(otEmpty);
    o->Frame.Pen.Style = psDash;
    o->Frame.Pen.Width = 3;
    o->Designed = true;
    TPrnObjPropDlg dlg;
    dlg.Fill(*o);
    EXPECT_EQ(dlg.cboLineStyle->currentText(), QStringLiteral("Kreskowana"));
    EXPECT_EQ(dlg.edtLineWidth->value(), 3);
    EXPECT_TRUE(dlg.chkDesigned->isChecked());
    EXPECT_EQ(dlg.NEdtLeft->value(), 10.0);
    EXPECT_EQ(dlg.NEdtHeight->value(), 15.0);

    dlg.NEdtLeft->setValue(-5);
    dlg.NEdtTop->setValue(12.345);
    dlg.NEdtWidth->setValue(0);
    dlg.NEdtHeight->setValue(-1);
    dlg.cboLineStyle->setCurrentIndex(1);
    dlg.edtLineWidth->setValue(2);
    // Designed was set before Fill, so this click clears it.
    dlg.chkDesigned->click();
    pickers.color = QColor(0x12, 0x34, 0x56);
    dlg.btnLineColor->click();
    dlg.chkTransparent->click();
    EXPECT_TRUE(dlg.btnFillColor->isHidden()) << "a transparent frame has no fill colour";
    dlg.Apply(*o);
    EXPECT_EQ(o->MMLeft(), 0.0);
    EXPECT_NEAR(o->MMTop(), 12.35, 1e-9) << "two decimals";
    EXPECT_EQ(o->MMWidth(), 0.01);
    EXPECT_EQ(o->MMHeight(), 0.01);
    EXPECT_EQ(o->Frame.Pen.Style, psDot);
    EXPECT_EQ(o->Frame.Pen.Width, 2);
    EXPECT_EQ(o->Frame.Pen.Color, TColor(0x563412));
    EXPECT_TRUE(o->Frame.Transparent);
    EXPECT_FALSE(o->Designed);
}

// Single-line text uses edtText and multi-line text uses memoText. Switching to multi-line copies
// the edit into the memo, and Apply splits the memo into lines. Radio index 2 is right and 0 is
// top. Switching back keeps only the memo's first line.
TEST_F(ObjectDialogTest, TextLinesMoveBetweenTheEditAndTheMemo)
{
    TPrintedObject* o = add(otLabeledText);
    o->LabelText->Text = QStringLiteral("Nabywca");
    o->BodyText->Text = QStringList{QStringLiteral("Firma ABC")};
    TPrnObjPropDlg dlg;
    dlg.Fill(*o);
    EXPECT_EQ(dlg.edtLabel->text(), QStringLiteral("Nabywca"));
    EXPECT_EQ(dlg.edtText->text(), QStringLiteral("Firma ABC"));
    EXPECT_TRUE(dlg.memoText->isHidden());

    dlg.chkMultiLine->click();
    EXPECT_EQ(dlg.memoText->toPlainText(), QStringLiteral("Firma ABC"));
    dlg.memoText->setPlainText(QStringLiteral("Firma ABC\nul. Długa 1"));
    dlg.rgTextHor->SetItemIndex(2);
    dlg.rgTextVer->SetItemIndex(0);
    dlg.chkTextRotate->click();
    dlg.Apply(*o);
    EXPECT_TRUE(o->MultiLine);
    EXPECT_EQ(o->BodyText->Text, QStringList({"Firma ABC", "ul. Długa 1"}));
    EXPECT_EQ(o->AlignmentHor, taRight);
    EXPECT_EQ(o->AlignmentVer, taTop);
    EXPECT_TRUE(o->Rotate180);

    // Back to one line: the memo's first line.
    TPrnObjPropDlg again;
    again.Fill(*o);
    EXPECT_EQ(again.memoText->toPlainText(), QStringLiteral("Firma ABC\nul. Długa 1"));
    again.chkMultiLine->click();
    EXPECT_EQ(again.edtText->text(), QStringLiteral("Firma ABC"));
    again.Apply(*o);
    EXPECT_FALSE(o->MultiLine);
    EXPECT_EQ(o->BodyText->Text, QStringList{QStringLiteral("Firma ABC")});
}

// The body font button gets Cancel, because no font is set yet, and must leave BodyFont as loaded.
// The label picker is offered the stored 9 pt font and answered with a bold 12 pt face. The dialog
// takes the bold and the size but keeps the stored name, and the body font is untouched.
TEST_F(ObjectDialogTest, FontButtonsWorkOnTheirOwnFontAndCancelKeepsIt)
{
    TPrintedObject* o = add(otLabeledText);
    o->LabelText->Font.Name = QStringLiteral("Arial CE");
    o->LabelText->Font.Size = 9;
    o->BodyText->Font.Name = QStringLiteral("Times New Roman");
    TPrnObjPropDlg dlg;
    dlg.Fill(*o);

    dlg.btnTextFont->click();   // cancelled
    EXPECT_EQ(dlg.BodyFont, o->BodyText->Font);

    // The label font's stand-in face chosen again in bold keeps its name.
    QFont bold = ScreenFont(o->LabelText->Font);
    bold.setBold(true);
    bold.setPointSize(12);
    pickers.font = bold;
    dlg.btnLabelFont->click();
    EXPECT_EQ(pickers.fontShown.pointSize(), 9);
    EXPECT_EQ(dlg.LabelFont.Name, QStringLiteral("Arial CE"));
    EXPECT_TRUE(dlg.LabelFont.Bold);
    EXPECT_EQ(dlg.LabelFont.Size, 12);
    EXPECT_EQ(dlg.BodyFont.Name, QStringLiteral("Times New Roman"));
    dlg.Apply(*o);
    EXPECT_TRUE(o->LabelText->Font.Bold);
    EXPECT_FALSE(o->BodyText->Font.Bold);
}

// FunctionIndex 0 selects row 0 of the three values. Choosing row 2 fills the name edit with the
// list's name, but once a name has been typed, choosing another row keeps it. Apply stores row 1,
// the typed label and the bar code flag.
TEST_F(ObjectDialogTest, TheValueListRenamesOnlyANameItGaveAndSetsTheValue)
{
    TPrintedObject* o = add(otCalculated);
    o->LabelText->Text = QStringLiteral("numer");
    o->FunctionIndex = 0;
    TPrnObjPropDlg dlg;
    dlg.Fill(*o);
    ASSERT_EQ(dlg.lstbxFunctList->count(), 3);
    EXPECT_EQ(dlg.lstbxFunctList->currentRow(), 0);

    dlg.lstbxFunctList->setCurrentRow(2);
    EXPECT_EQ(dlg.edtFunctionName->text(), QStringLiteral("nabywca"));
    dlg.edtFunctionName->setText(QStringLiteral("Kupujący"));
    dlg.lstbxFunctList->setCurrentRow(1);
    EXPECT_EQ(dlg.edtFunctionName->text(), QStringLiteral("Kupujący")) << "a typed name stays";
    dlg.chkBarCode->click();
    dlg.Apply(*o);
    EXPECT_EQ(o->FunctionIndex, 1);
    EXPECT_EQ(o->LabelText->Text, QStringLiteral("Kupujący"));
    EXPECT_TRUE(o->BarCode);

    // Without a value list the list says so and the index stays.
    page.ValueList = nullptr;
    o->ValueList = nullptr;
    TPrnObjPropDlg bare;
    bare.Fill(*o);
    EXPECT_EQ(bare.lstbxFunctList->item(0)->text(), QStringLiteral("brak"));
    bare.Apply(*o);
    EXPECT_EQ(o->FunctionIndex, 1);
}

// Writes a red 100 x 50 pixel BMP into a temporary directory for each test; TearDown empties the
// clipboard so that an image pasted here is not seen by later tests.
class PictureDialogTest : public ObjectDialogTest {
protected:
    QTemporaryDir dir;
    QString bitmap;   // 100 x 50 pixels

    void SetUp() override
    {
        ObjectDialogTest::SetUp();
        QImage image(100, 50, QImage::Format_RGB32);
        image.fill(Qt::red);
        bitmap = dir.filePath(QStringLiteral("logo.bmp"));
        ASSERT_TRUE(image.save(bitmap, "BMP"));
    }
    void TearDown() override { QApplication::clipboard()->clear(); }
};

// Changing the kind to picture shows the space-padded empty name; Apply replaces the body text
// with an empty picture that carries that same padded name.
TEST_F(PictureDialogTest, ATextTurnedIntoAPictureStaysEmptyUntilOneIsLoaded)
{
    TPrintedObject* o = add(otText);
    TPrnObjPropDlg dlg;
    dlg.Fill(*o);
    dlg.cboKind->setCurrentIndex(otPicture);
    EXPECT_EQ(dlg.lblPictureName->text(), QStringLiteral(" Brak "));
    dlg.Apply(*o);
    ASSERT_EQ(o->Kind(), otPicture);
    ASSERT_NE(o->Picture, nullptr);
    EXPECT_EQ(o->BodyText, nullptr);
    EXPECT_TRUE(o->Picture->Empty);
    EXPECT_TRUE(o->Picture->Picture.isNull());
    EXPECT_EQ(o->Picture->FileName, QStringLiteral(" Brak "));
}

// Loading keeps the bare file name, padded with spaces in the label, and enables the link option.
// The object is resized to the picture's pixels plus one: 101 / 4 = 25.25 mm by 51 / 4 = 12.75 mm.
// Choosing link storage (index 1) keeps the full path instead, and stretch index 0 turns Stretch
// on.
TEST_F(PictureDialogTest, ALoadedFileKeepsItsBareNameInTheTableAndItsPathAsALink)
{
    TPrintedObject* o = add(otPicture);
    o->Frame.Pen.Width = 1;
    TPrnObjPropDlg dlg;
    dlg.Fill(*o);
    EXPECT_FALSE(dlg.rbKeepInDB->isEnabled()) << "nothing to link yet";
    pickers.file = bitmap;
    dlg.btnLoadPicture->click();
    EXPECT_EQ(dlg.lblPictureName->text(), QStringLiteral(" logo.bmp "));
    EXPECT_TRUE(dlg.rbKeepInDB->isEnabled());
    dlg.rbStretch->SetItemIndex(1);   // "Dopasuj do rysunku"
    dlg.Apply(*o);
    EXPECT_FALSE(o->Picture->Empty);
    EXPECT_EQ(o->Picture->Picture.size(), QSize(100, 50));
    EXPECT_EQ(o->Picture->FileName, QStringLiteral("logo.bmp"));
    EXPECT_EQ(o->Picture->Storage, 0);
    EXPECT_FALSE(o->Picture->Stretch);
    EXPECT_DOUBLE_EQ(o->MMWidth(), 101 / kPpm);
    EXPECT_DOUBLE_EQ(o->MMHeight(), 51 / kPpm);

    TPrnObjPropDlg link;
    link.Fill(*o);
    pickers.file = bitmap;
    link.btnLoadPicture->click();
    link.rbKeepInDB->SetItemIndex(1);
    link.rbStretch->SetItemIndex(0);
    link.Apply(*o);
    EXPECT_EQ(o->Picture->FileName, bitmap);
    EXPECT_EQ(o->Picture->Storage, 1);
    EXPECT_TRUE(o->Picture->Stretch);

    // A file that is no picture is refused and changes nothing.
    QFile junk(dir.filePath(QStringLiteral("junk.bmp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a bitmap");
    junk.close();
    TPrnObjPropDlg bad;
    bad.Fill(*o);
    pickers.file = junk.fileName();
    bad.btnLoadPicture->click();
    // The refusal shows as exactly one message box, and the dialog's Picture still carries the
    // path loaded before it.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(bad.Picture.FileName, bitmap);
}

// Text on the clipboard gives a message and no picture. A pasted image gets a padded fixed name
// and has no file to link, so storage stays at index 0 and the link option is disabled. Clearing
// then restores the empty picture with the padded empty name.
TEST_F(PictureDialogTest, TheClipboardGivesAPictureOnlyWhenItHoldsOne)
{
    TPrintedObject* o = add(otPicture);
    QApplication::clipboard()->setText(QStringLiteral("tekst"));
    TPrnObjPropDlg dlg;
    dlg.Fill(*o);
    dlg.btnPastePicture->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Schowek nie zawiera grafiki bitowej !")});
    EXPECT_TRUE(dlg.Picture.Empty);

    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QApplication::clipboard()->setImage(image);
    dlg.btnPastePicture->click();
    EXPECT_EQ(dlg.lblPictureName->text(), QStringLiteral(" Rysunek "));
    EXPECT_EQ(dlg.rbKeepInDB->ItemIndex(), 0);
    EXPECT_FALSE(dlg.rbKeepInDB->isEnabled());
    dlg.Apply(*o);
    EXPECT_FALSE(o->Picture->Empty);
    EXPECT_EQ(o->Picture->Picture.size(), QSize(20, 10));
    EXPECT_EQ(o->Picture->Storage, 0);

    TPrnObjPropDlg clear;
    clear.Fill(*o);
    clear.btnClearPicture->click();
    clear.Apply(*o);
    EXPECT_TRUE(o->Picture->Empty);
    EXPECT_EQ(o->Picture->FileName, QStringLiteral(" Brak "));
}

// FrameProperty runs the dialog modally and writes back only on OK: after Cancel, the kind, text
// and left are unchanged, even though each of them was edited.
TEST_F(ObjectDialogTest, FramePropertyChangesTheObjectOnlyOnOk)
{
    TPrintedObject* o = add(otText);
    o->BodyText->Text = QStringList{QStringLiteral("Stary")};
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<TPrnObjPropDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->edtText->setText(QStringLiteral("Nowy"));
        d->NEdtLeft->setValue(50);
        d->cboKind->setCurrentIndex(otEmpty);
        d->btnCancel->click();
    });
    EXPECT_FALSE(TPrnObjPropDlg::FrameProperty(*o));
    EXPECT_EQ(o->Kind(), otText);
    EXPECT_EQ(o->BodyText->Text, QStringList{QStringLiteral("Stary")});
    EXPECT_EQ(o->MMLeft(), 10.0);

    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<TPrnObjPropDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->edtText->setText(QStringLiteral("Nowy"));
        d->btnOK->click();
    });
    EXPECT_TRUE(TPrnObjPropDlg::FrameProperty(*o));
    EXPECT_EQ(o->BodyText->Text, QStringList{QStringLiteral("Nowy")});
}

// ---- the item table's column ----

struct ColumnDialogTest : ::testing::Test
{
    MessageRecorder boxes;
    PickerAnswers pickers;
};

// The column may take AvailableWidth minus OtherWidth with a margin below a hundredth: 40 +
// 150.004 = 190.004 passes, 40.01 + 150 = 190.01 is refused, and 0.3 + 189.7, which is not exactly
// 190 in floating point, passes. A refused width raises a message, keeps the dialog open and
// leaves the column's 20 mm default.
TEST_F(ColumnDialogTest, TheWidthMayFillTheTableToTheHundredthOfAMillimetreButNotPastIt)
{
    struct Case { const char* name; double width; double others; bool accepted; };
    const Case cases[] = {
        {"exactly the rest", 40.0, 150.0, true},
        {"sum only off by floating point", 0.3, 189.7, true},
        {"dragged widths a fraction of a hundredth over", 40.0, 150.004, true},
        {"a hundredth over", 40.01, 150.0, false},
        {"alone too wide", 191.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        TColumnProperty column;
        TdlgColumnProp dlg;
        dlg.AvailableWidth = 190.0;
        dlg.OtherWidth = c.others;
        bool stillOpen = false;
        OnNextModal([&](QWidget* w) {
            auto* d = qobject_cast<TdlgColumnProp*>(w);
            ASSERT_NE(d, nullptr);
            d->NEdtWidth->setValue(c.width);
            d->btnOK->click();
            // OK on a refused width leaves the dialog visible, so Cancel closes it and lets
            // Execute return.
            stillOpen = d->isVisible();
            if (stillOpen)
                d->btnCancel->click();
        });
        const bool ok = dlg.Execute(column);
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(stillOpen, !c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_DOUBLE_EQ(column.MMWidth, c.width);
        } else {
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Zbyt duża szerokość kolumny!")});
            EXPECT_DOUBLE_EQ(column.MMWidth, 20.0) << "a refused width is not taken";
        }
    }
}

// Fill and Apply round-trip each property. Alignment index 2 is right and index 1 is centre.
// Clicking bottom on and left off turns top|left into top|bottom, and the italic answer changes
// only the caption font.
TEST_F(ColumnDialogTest, OkWritesEveryPropertyIntoTheColumn)
{
    TColumnProperty column;
    column.Caption = QStringLiteral("Ilość");
    column.Borders = btTop | btLeft;
    column.AlignmentHor = taRight;
    column.Decimals = 3;
    column.Pen.Width = 2;
    TdlgColumnProp dlg;
    dlg.Fill(column);
    EXPECT_EQ(dlg.edtLabel->text(), QStringLiteral("Ilość"));
    EXPECT_TRUE(dlg.chkTop->isChecked());
    EXPECT_FALSE(dlg.chkBottom->isChecked());
    EXPECT_EQ(dlg.rgAlignment->ItemIndex(), 2);
    EXPECT_EQ(dlg.edtDecimals->value(), 3);
    EXPECT_EQ(dlg.edtLineWidth->value(), 2);

    dlg.edtLabel->setText(QStringLiteral("Ilość szt."));
    dlg.chkBottom->click();
    dlg.chkLeft->click();
    dlg.rgAlignment->SetItemIndex(1);
    dlg.edtDecimals->setValue(0);
    QFont italic = ScreenFont(column.CaptionFont);
    italic.setItalic(true);
    pickers.font = italic;
    dlg.btnCaptionFont->click();
    dlg.Apply(column);
    EXPECT_EQ(column.Caption, QStringLiteral("Ilość szt."));
    EXPECT_EQ(column.Borders, btTop | btBottom);
    EXPECT_EQ(column.AlignmentHor, taCenterHor);
    EXPECT_EQ(column.Decimals, 0);
    EXPECT_TRUE(column.CaptionFont.Italic);
    EXPECT_FALSE(column.BodyFont.Italic);
}

// ---- the VAT summary ----

TEST(SummaryDialog, EditTakesTextsChoicesWidthsAndEachButtonsFontOnlyOnOk)
{
    PickerAnswers pickers;
    TDocSummary summary;
    const TDocSummary before;
    // After Cancel, the summary must still equal a freshly built one and stay unmodified.
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<TfrmSetTotalVAT*>(w);
        ASSERT_NE(d, nullptr);
        d->txt_Razem->setText(QStringLiteral("OGÓŁEM:"));
        d->btnCancel->click();
    });
    EXPECT_FALSE(summary.Edit());
    EXPECT_EQ(summary.Razem, before.Razem);
    EXPECT_FALSE(summary.Modified);

    // OK stores the edits within limits: the 55-character Slownie text is cut to 40, index 1 of
    // both radio groups stores false, and a brutto width of 0 becomes 1. Only the table-total
    // button's font turns bold.
    OnNextModal([&pickers](QWidget* w) {
        auto* d = qobject_cast<TfrmSetTotalVAT*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->txt_RazemDoZapl->text(), QStringLiteral("Do zapłaty złotych:"));
        EXPECT_EQ(d->TableType->ItemIndex(), 0);
        EXPECT_EQ(d->edt_VATWidth->value(), 20);
        d->txt_Slownie->setText(QString(55, QLatin1Char('s')));
        d->TableType->SetItemIndex(1);
        d->SlowniePolskie->SetItemIndex(1);
        d->edt_NettoWidth->setValue(25);
        d->edt_BruttoWidth->setValue(0);   // refused: a column needs some width
        // "Razem (w tabeli) ..." is the seventh font; only it turns bold.
        QFont bold = ScreenFont(d->Fonts[6]);
        bold.setBold(true);
        pickers.font = bold;
        d->findChild<QPushButton*>(QStringLiteral("btn_TableTotal"))->click();
        d->btnOK->click();
    });
    EXPECT_TRUE(summary.Edit());
    EXPECT_TRUE(summary.Modified);
    EXPECT_EQ(summary.Slownie, QString(40, QLatin1Char('s')));
    EXPECT_FALSE(summary.TableType);
    EXPECT_FALSE(summary.SlowniePolskie);
    EXPECT_EQ(summary.NettoWidth, 25);
    EXPECT_EQ(summary.BruttoWidth, 1);
    EXPECT_TRUE(summary.TableTotalFont.Bold);
    EXPECT_FALSE(summary.TableDetailFont.Bold);
    EXPECT_FALSE(summary.TotalFont.Bold);
}

// ---- sizes and help ----

TEST(PageSizeDialog, RefusesAnEmptyOrNegativeSize)
{
    // SetSize(0, -4) is expected to give positive dimensions; widths are kept to two decimals, so
    // 190.126 becomes 190.13.
    TdlgPageSize dlg;
    dlg.SetSize(0, -4);
    EXPECT_GT(dlg.WidthMM(), 0.0);
    EXPECT_GT(dlg.HeightMM(), 0.0);
    dlg.SetSize(190.126, 40);
    EXPECT_DOUBLE_EQ(dlg.WidthMM(), 190.13);
}

// Clicking the buttons without exec() still sets result(); pressing OK and then Cancel on the same
// dialog shows the later click replacing the earlier result.
TEST(PageSizeAndFillDialogs, OkAcceptsAndAnulujRejects)
{
    TdlgPageSize size;
    TdlgObjFill fill;
    for (QDialog* dialog : std::initializer_list<QDialog*>{&size, &fill}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        dialog->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
}

// The opener records each URL's file name plus its fragment. Each dialog's help button must open
// its own page: the object dialog's page carries the fragment for its picture kind, and the column
// dialog's page opens once it is given the document help context.
TEST(PropertyDialogsHelp, EachHelpButtonOpensItsContext)
{
    QStringList opened;
    ui::Help::setOpener([&opened](const QUrl& url) {
        opened << url.fileName() + (url.hasFragment() ? "#" + url.fragment() : QString());
    });

    TPaper page;
    TPrintedObject* o = page.NewObject();
    o->SetKind(otPicture);
    TPrnObjPropDlg object;
    object.Fill(*o);
    object.btnHelp->click();
    TdlgColumnProp column;
    column.HelpContext = TDocSpec::HelpContextId;
    column.btnHelp->click();
    TfrmSetTotalVAT summary;
    summary.btnHelp->click();
    TdlgPageSize size;
    size.findChild<QPushButton*>(QStringLiteral("btnHelp"))->click();
    TdlgObjFill fill;
    fill.findChild<QPushButton*>(QStringLiteral("btnHelp"))->click();
    EXPECT_EQ(opened, QStringList({"obiekt.html#grafika", "kolumna.html", "podsumowanie-vat.html",
                                   "rozmiar-strony.html", "wypelnij-teksty.html"}));

    // Reset after the checks; EXPECT failures do not leave the test, so a mismatch above still
    // reaches this line.
    ui::Help::setOpener(nullptr);
}

} // namespace
