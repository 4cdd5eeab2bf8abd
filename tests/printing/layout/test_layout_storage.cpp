// Layout pages, the item table and the VAT summary in the layout table:
// round trips of every field, the stored format's own cases, all-or-nothing
// saving and rows from a damaged or foreign file.
#include "printing/layout/LayoutFields.h"
#include "tests/printing/layout/LayoutFixture.h"

#include "platform/report/Canvas.h"
#include "printing/designer/DocSpec.h"
#include "printing/layout/DocSummary.h"
#include "printing/layout/LayoutRows.h"
#include "platform/report/Metrics.h"
#include "platform/report/Playback.h"
#include "printing/layout/Paper.h"
#include "support/MessageRecorder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// Encodes a solid-colour image as PNG bytes in memory. These bytes serve both as stored picture
// data and as files on disk.
QByteArray pngBytes(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The four flags are bold, italic, underline and strike-out, in that order.
TLayoutFont styledFont(const char* name, int size, TColor color, bool b, bool i, bool u, bool s)
{
    TLayoutFont f;
    f.Name = QString::fromUtf8(name);
    f.Size = size;
    f.Color = color;
    f.Bold = b;
    f.Italic = i;
    f.Underline = u;
    f.StrikeOut = s;
    return f;
}

// Gives every kind the same non-default geometry, alignment, brush and pen, so any field lost in
// saving or loading shows as a difference.
void setCommon(TPrintedObject& o, double left, double top)
{
    o.SetMMLeft(left);
    o.SetMMTop(top);
    o.SetMMWidth(40.25);
    o.SetMMHeight(12.5);
    o.Designed = true;
    o.AlignmentHor = taRight;
    o.AlignmentVer = taCenterVer;
    o.Frame.Brush = {0x00123456, bsDiagCross};
    o.Frame.Transparent = true;
    // A system colour constant must survive the round trip as well as a plain RGB value.
    o.Frame.Pen = {clBtnFace, pmNotXor, psDashDot, 3};
}

// Compares fields one by one. Pictures are compared only by size here; the tests check pixel
// colours themselves.
void expectSameObject(const TPrintedObject& a, const TPrintedObject& b)
{
    EXPECT_EQ(a.Kind(), b.Kind());
    EXPECT_DOUBLE_EQ(a.MMLeft(), b.MMLeft());
    EXPECT_DOUBLE_EQ(a.MMTop(), b.MMTop());
    EXPECT_DOUBLE_EQ(a.MMWidth(), b.MMWidth());
    EXPECT_DOUBLE_EQ(a.MMHeight(), b.MMHeight());
    EXPECT_EQ(a.Designed, b.Designed);
    EXPECT_EQ(a.AlignmentHor, b.AlignmentHor);
    EXPECT_EQ(a.AlignmentVer, b.AlignmentVer);
    EXPECT_EQ(a.Frame.BorderType, b.Frame.BorderType);
    EXPECT_EQ(a.Frame.Brush, b.Frame.Brush);
    EXPECT_EQ(a.Frame.Transparent, b.Frame.Transparent);
    EXPECT_EQ(a.Frame.Pen, b.Frame.Pen);
    EXPECT_EQ(a.Rotate180, b.Rotate180);
    EXPECT_EQ(a.BarCode, b.BarCode);
    EXPECT_EQ(a.FunctionIndex, b.FunctionIndex);
    // Stops before any dereference when only one side has the part.
    ASSERT_EQ(bool(a.BodyText), bool(b.BodyText));
    if (a.BodyText) {
        EXPECT_EQ(a.BodyText->Text, b.BodyText->Text);
        EXPECT_EQ(a.BodyText->Font, b.BodyText->Font);
    }
    ASSERT_EQ(bool(a.LabelText), bool(b.LabelText));
    if (a.LabelText) {
        EXPECT_EQ(a.LabelText->Text, b.LabelText->Text);
        EXPECT_EQ(a.LabelText->Font, b.LabelText->Font);
    }
    ASSERT_EQ(bool(a.Picture), bool(b.Picture));
    if (a.Picture) {
        EXPECT_EQ(a.Picture->Storage, b.Picture->Storage);
        EXPECT_EQ(a.Picture->FileName, b.Picture->FileName);
        EXPECT_EQ(a.Picture->Stretch, b.Picture->Stretch);
        EXPECT_EQ(a.Picture->Empty, b.Picture->Empty);
        EXPECT_EQ(a.Picture->Picture.size(), b.Picture->Picture.size());
    }
}

} // namespace

// ------------------------------------------------------------------ pages

TEST_F(LayoutTest, PageRoundTripGivesBackEveryFieldOfEveryKind)
{
    QFile file(QDir(folder.path()).filePath("logo.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The linked picture below is read back from this file in the data folder.
    file.write(pngBytes(30, 10, Qt::blue));
    file.close();

    TPaper page;
    page.DataSet = &table;
    page.SetPaperWidth(297);
    page.SetPaperHeight(105.5);

    TPrintedObject* frame = page.NewObject();
    setCommon(*frame, 0, 0);
    // A frame of the default kind still stores its round-rectangle flag.
    frame->Frame.BorderType = btTop | btRight | btRoundRect;

    TPrintedObject* text = page.NewObject();
    text->SetKind(otText);
    setCommon(*text, 10, 5);
    text->Frame.BorderType = btBottom | btLeft;
    // The empty first and last lines must come back too.
    text->BodyText->Text = {QString(), QString::fromUtf8("Zażółć gęślą jaźń"), QString()};
    text->BodyText->Font = styledFont("Times New Roman", 14, 0x000000FF, true, false, true, false);
    text->Rotate180 = true;

    TPrintedObject* labelled = page.NewObject();
    labelled->SetKind(otLabeledText);
    setCommon(*labelled, 20, 15);
    labelled->LabelText->Text = QStringLiteral("Etykieta");
    labelled->LabelText->Font = styledFont("Arial CE", 7, clWindowText, false, true, false, true);
    labelled->BodyText->Font = styledFont("Arial", 9, 0x00FF0000, true, true, true, true);

    TPrintedObject* inTable = page.NewObject();
    inTable->SetKind(otPicture);
    setCommon(*inTable, 30, 25);
    // A picture kept in the table. Its old file name must survive even though the data does not
    // come from that file.
    inTable->Picture->SetData(pngBytes(8, 6, Qt::red));
    inTable->Picture->FileName = QStringLiteral("stare.bmp");
    inTable->Picture->Stretch = true;
    inTable->Picture->Empty = false;

    TPrintedObject* inFile = page.NewObject();
    inFile->SetKind(otPicture);
    setCommon(*inFile, 40, 35);
    // Storage 1 marks a linked picture. SetData gives it the same image that loading reads from
    // logo.png.
    inFile->Picture->Storage = 1;
    inFile->Picture->FileName = QStringLiteral("logo.png");
    inFile->Picture->SetData(pngBytes(30, 10, Qt::blue));
    inFile->Picture->Empty = false;

    TPrintedObject* barcode = page.NewObject();
    barcode->SetKind(otCalculated);
    setCommon(*barcode, 50, 45);
    // The barcode and the plain calculated object share index 5, so the stored numbers show how
    // the barcode flag is kept.
    barcode->FunctionIndex = 5;
    barcode->BarCode = true;
    barcode->LabelText->Text = QStringLiteral("Numer");
    barcode->Rotate180 = true;

    TPrintedObject* calculated = page.NewObject();
    calculated->SetKind(otCalculated);
    setCommon(*calculated, 60, 55);
    calculated->FunctionIndex = 5;

    // Set so the test can see that SavePage clears it.
    page.Modified = true;
    page.SavePage(7);
    EXPECT_FALSE(page.Modified);
    // Row -1 is the page record, and objects follow as 0 to 6 in stacking order.
    EXPECT_EQ(objectNos(7), (QList<int>{-1, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(stored(7, -1, "Kind").toInt(), 5);
    // The barcode with index 5 is stored as -6, while the plain calculated object keeps 5.
    EXPECT_EQ(stored(7, 5, "FunctionIndex").toDouble(), -6.0);
    EXPECT_EQ(stored(7, 6, "FunctionIndex").toDouble(), 5.0);
    // A linked picture is marked by "InFile" in the label font name and stores no Graphic.
    EXPECT_EQ(stored(7, 4, "LabelFontName").toString(), QStringLiteral("InFile"));
    EXPECT_TRUE(stored(7, 4, "Graphic").isNull());
    // A frame writes only the fields every kind has.
    EXPECT_TRUE(stored(7, 0, "BodyFontName").isNull());

    TPaper loaded;
    loaded.DataSet = &table;
    int resizes = 0;
    // Counts calls to the resize callback during loading.
    loaded.OnPageResize = [&] { ++resizes; };
    loaded.LoadPage(7);
    EXPECT_FALSE(loaded.Modified);
    // Loading this page fires the callback twice.
    EXPECT_EQ(resizes, 2);
    EXPECT_DOUBLE_EQ(loaded.PaperWidth(), 297);
    EXPECT_DOUBLE_EQ(loaded.PaperHeight(), 105.5);
    ASSERT_EQ(loaded.ObjectCount(), page.ObjectCount());
    for (int i = 0; i < page.ObjectCount(); ++i) {
        SCOPED_TRACE(i);
        expectSameObject(*page.Object(i), *loaded.Object(i));
    }
    // A text with several lines comes back as MultiLine.
    EXPECT_TRUE(loaded.Object(1)->MultiLine);
    EXPECT_EQ(loaded.Object(3)->Picture->Picture.pixelColor(0, 0), QColor(Qt::red));
    // The linked picture is read back from logo.png, which was written blue.
    EXPECT_EQ(loaded.Object(4)->Picture->Picture.pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(LayoutTest, SwappedStackingIsSavedAndComesBackInTheNewOrder)
{
    TPaper page;
    page.DataSet = &table;
    for (const char* name : {"pierwszy", "drugi", "trzeci"}) {
        TPrintedObject* o = page.NewObject();
        o->SetKind(otText);
        o->BodyText->Text = QStringList{QString::fromUtf8(name)};
    }
    // Moves the first object to the top, giving drugi, trzeci, pierwszy.
    page.MoveObject(0, 2);
    page.SavePage(1);

    TPaper loaded;
    loaded.DataSet = &table;
    loaded.LoadPage(1);
    ASSERT_EQ(loaded.ObjectCount(), 3);
    EXPECT_EQ(loaded.Object(0)->BodyText->Text, QStringList{"drugi"});
    EXPECT_EQ(loaded.Object(1)->BodyText->Text, QStringList{"trzeci"});
    EXPECT_EQ(loaded.Object(2)->BodyText->Text, QStringList{"pierwszy"});
}

TEST_F(LayoutTest, BordersComeBackAsStoredWhateverTheKind)
{
    // Texts lose their borders when their kind is set; the stored flags are
    // added afterwards, so a loaded text keeps exactly what was stored.
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, LineLeft, LineRight, RoundRect, BodyText) "
         "values (1, 0, 1, 1, 1, 0, 'Tekst')");
    // A kind-0 frame keeps both its top line and its round rectangle.
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, LineTop, RoundRect) values (1, 1, 0, 1, 1)");
    TPaper page;
    page.DataSet = &table;
    page.LoadPage(1);
    ASSERT_EQ(page.ObjectCount(), 2);
    EXPECT_EQ(page.Object(0)->Frame.BorderType, btLeft | btRight);
    EXPECT_EQ(page.Object(1)->Frame.BorderType, btTop | btRoundRect);
}

TEST_F(LayoutTest, PictureNamedBrakIsEmptyEvenWithAStoredBitmap)
{
    TPaper page;
    page.DataSet = &table;
    // Only the spaced " Brak " loads as empty. An empty name and a bare "Brak" keep the stored
    // bitmap.
    for (const QString& name : {QStringLiteral(" Brak "), QString(), QStringLiteral("Brak")}) {
        TPrintedObject* o = page.NewObject();
        o->SetKind(otPicture);
        o->Picture->SetData(pngBytes(4, 4, Qt::green));
        o->Picture->FileName = name;
    }
    page.SavePage(1);
    TPaper loaded;
    loaded.DataSet = &table;
    loaded.LoadPage(1);
    ASSERT_EQ(loaded.ObjectCount(), 3);
    EXPECT_TRUE(loaded.Object(0)->Picture->Empty);
    EXPECT_FALSE(loaded.Object(1)->Picture->Empty);
    EXPECT_FALSE(loaded.Object(2)->Picture->Empty);
    EXPECT_FALSE(loaded.Object(1)->Picture->Picture.isNull());
}

TEST_F(LayoutTest, EmptiedPageIsSavedAsItsPageRecordOnly)
{
    TPaper page;
    page.DataSet = &table;
    // One text object and one of the default kind.
    page.NewObject()->SetKind(otText);
    page.NewObject();
    page.SavePage(3);
    ASSERT_EQ(objectNos(3), (QList<int>{-1, 0, 1}));

    // Deleting the later object first keeps Object(0) pointing at the first one.
    page.DeleteObject(page.Object(1));
    page.DeleteObject(page.Object(0));
    page.SetPaperHeight(40);
    page.SavePage(3);
    // The object rows are gone and the page record is rewritten with the new height.
    EXPECT_EQ(objectNos(3), QList<int>{-1});
    EXPECT_DOUBLE_EQ(stored(3, -1, "MMHeight").toDouble(), 40);

    TPaper loaded;
    loaded.DataSet = &table;
    // An object present before loading must not survive LoadPage.
    loaded.NewObject();
    loaded.LoadPage(3);
    EXPECT_EQ(loaded.ObjectCount(), 0);
}

TEST_F(LayoutTest, LinkedPicturesAreReadFromTheChosenPathOldNamesFromTheDataFolder)
{
    const QDir data(folder.path());
    QFile inFolder(data.filePath("logo.png"));
    ASSERT_TRUE(inFolder.open(QIODevice::WriteOnly));
    inFolder.write(pngBytes(5, 5, Qt::red));
    inFolder.close();
    // The user's logo lies beside the data folder, chosen by its whole path.
    const QString chosen = QDir::cleanPath(data.filePath("../firma-logo.png"));
    QFile outside(chosen);
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(pngBytes(5, 5, Qt::blue));
    outside.close();
    // A file too large for a picture, and one that is not a picture.
    const QString huge = QDir::cleanPath(data.filePath("../ogromny.png"));
    QFile big(huge);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(pngBytes(5, 5, Qt::green));
    // Padding past kMaxBytes makes the file too large by size alone, although it starts as a valid
    // PNG.
    big.resize(TMyPicture::kMaxBytes + 1);
    big.close();

    struct Case {
        QString name;
        QColor colour;        // invalid: no picture
        bool missing;
    };
    // An old Windows path and a bare name both resolve to logo.png in the data folder. The
    // absolute chosen path is read, while the relative path outside the folder counts as missing.
    // So do the oversized file, the non-picture files, the device and the absent file. " Brak " is
    // not missing and has no image.
    const QList<Case> cases = {{"C:\\QWIL\\logo.png", Qt::red, false},
                               {"logo.png", Qt::red, false},
                               {chosen, Qt::blue, false},
                               {"../firma-logo.png", QColor(), true},
                               {huge, QColor(), true},
                               {"/etc/passwd", QColor(), true},
                               {"/dev/zero", QColor(), true},
                               {data.filePath("brak.png"), QColor(), true},
                               {" Brak ", QColor(), false}};
    for (int i = 0; i < cases.size(); ++i) {
        db::Query q(folder.db());
        // Kind 3 with "InFile" is a linked picture, and its file name is kept in LabelText.
        q.add("insert into DOCSETUP (PageNo, ObjectNo, Kind, LabelFontName, LabelText) values (1, :O, 3, 'InFile', :N)");
        q.setParam("O", i);
        q.setParam("N", cases[i].name);
        q.exec();
    }
    TPaper page;
    page.DataSet = &table;
    page.LoadPage(1);
    ASSERT_EQ(page.ObjectCount(), cases.size());
    QStringList missing;
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name.toStdString());
        const TMyPicture& picture = *page.Object(i)->Picture;
        EXPECT_EQ(picture.FileName, cases[i].name);
        EXPECT_EQ(picture.Missing, cases[i].missing);
        if (cases[i].colour.isValid())
            EXPECT_EQ(picture.Picture.pixelColor(0, 0), cases[i].colour);
        else
            EXPECT_TRUE(picture.Picture.isNull());
        if (cases[i].missing)
            missing << cases[i].name;
    }
    // Missing names are reported in object order.
    EXPECT_EQ(page.MissingPictures(), missing);
}

TEST_F(LayoutTest, HugePositionsSizesAndFontSizesAreBroughtIntoRangeWhenRead)
{
    // A page record with a width and height of 1e300.
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, MMWidth, MMHeight) values (1, -1, 5, 1e300, 1e300)");
    // Object 0 puts every clampable field out of range at once.
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, MMLeft, MMTop, MMWidth, MMHeight, PenWidth, BodyFontSize, "
         "BodyText) values (1, 0, 1, 1e300, -1e300, 1e300, 1e300, 5000, 5000, 'x')");
    // Page 2 is read as a table column, with an oversized caption font and a body font size of 0.
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, MMWidth, LabelFontSize, BodyFontSize, LabelText) "
         "values (2, 0, 1, 1e300, 5000, 0, 'Nazwa')");
    TPaper page;
    page.DataSet = &table;
    page.LoadPage(1);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), layoutrows::kMaxLayoutMM);
    EXPECT_DOUBLE_EQ(page.PaperHeight(), layoutrows::kMaxLayoutMM);
    ASSERT_EQ(page.ObjectCount(), 1);
    const TPrintedObject& o = *page.Object(0);
    EXPECT_DOUBLE_EQ(o.MMLeft(), layoutrows::kMaxLayoutMM);
    EXPECT_DOUBLE_EQ(o.MMTop(), -layoutrows::kMaxLayoutMM);
    EXPECT_DOUBLE_EQ(o.MMWidth(), layoutrows::kMaxLayoutMM);
    EXPECT_DOUBLE_EQ(o.MMHeight(), layoutrows::kMaxLayoutMM);
    EXPECT_EQ(o.Frame.Pen.Width, layoutrows::kMaxPenWidth);
    // An oversized font is cut to the maximum size.
    EXPECT_EQ(o.BodyText->Font.Size, layoutrows::kMaxFontSize);

    TDocSpec spec;
    spec.DataSet = &table;
    spec.LoadPage(2);
    ASSERT_EQ(spec.ColumnCount(), 1);
    EXPECT_DOUBLE_EQ(spec.Column(0)->MMWidth, layoutrows::kMaxLayoutMM);
    EXPECT_EQ(spec.Column(0)->CaptionFont.Size, layoutrows::kMaxFontSize);
    // A font size of 0 falls back to the default size instead of being raised to a minimum.
    EXPECT_EQ(spec.Column(0)->BodyFont.Size, DefaultLayoutFont().Size);

    // Such a page makes a PDF a reader takes.
    report::Canvas canvas(report::realMetrics());
    canvas.beginPage();
    page.PrintOn(canvas);
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath("strona.pdf");
    QString error;
    ASSERT_TRUE(report::writePdf(canvas.recording(), pdf, canvas.metrics(), &error)) << error.toStdString();
    // The skip comes only after the PDF is written, so writePdf on the clamped page is tested even
    // without pdftotext.
    const QString pdfinfo = QStandardPaths::findExecutable("pdftotext");
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess check;
    check.start(pdfinfo, {pdf, "-"});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0);
    // Empty standard error means the reader reported no problem with the file.
    EXPECT_EQ(QString::fromUtf8(check.readAllStandardError()), QString());
}

TEST_F(LayoutTest, HostileRowsLoadAsDefaultsOrAreSkipped)
{
    // 512 bytes from a fixed seed, so the same noise is stored on every run.
    QByteArray noise(512, '\0');
    QRandomGenerator rng(42);
    for (char& c : noise)
        c = char(rng.bounded(256));
    // 9e999 overflows to infinity when SQLite reads it.
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, MMWidth) values (1, -1, 5, 9e999)");
    // Kinds 6 and -2 are unknown, so these rows are expected to be skipped.
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, BodyText) values (1, 0, 6, 'nieznany')");
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, BodyText) values (1, 1, -2, 'ujemny')");
    // Every field of a calculated object is out of range: infinite or negative sizes, unknown enum
    // values, a negative pen width, font sizes of -5 and 0, and an index of 1e300.
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, MMLeft, MMTop, MMWidth, MMHeight, AlignmentHor, "
         "AlignmentVer, BrushStyle, PenMode, PenStyle, PenWidth, BodyFontSize, LabelFontSize, FunctionIndex, "
         "BodyText, LabelText) values (1, 2, 4, 9e999, -9e999, -3, 9e999, 7, -1, 99, 16, 12, -4, -5, 0, 1e300, "
         "'x', 'y')");
    db::Query q(folder.db());
    q.add("insert into DOCSETUP (PageNo, ObjectNo, Kind, Graphic, LabelText) values (1, 3, 3, :G, 'zepsuty')");
    q.setParam("G", noise);
    q.exec();
    // A linked picture whose path climbs out of the data folder.
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, LabelFontName, LabelText) "
         "values (1, 4, 3, 'InFile', '../../etc/passwd')");

    TPaper page;
    page.DataSet = &table;
    page.LoadPage(1);
    // An infinite width falls back to 210 mm.
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 210);
    // Three of the five object rows remain: ObjectNo 2, 3 and 4, in that order.
    ASSERT_EQ(page.ObjectCount(), 3);
    EXPECT_TRUE(page.Object(2)->Picture->Picture.isNull());
    report::Canvas canvas(std::make_shared<report::FakeMetrics>());
    canvas.beginPage();
    page.PrintOn(canvas);
    // Neither picture row yields an image op.
    EXPECT_TRUE(canvas.recording().pages.back().images().empty());

    // A default-constructed object supplies the sizes that invalid values fall back to.
    const TPrintedObject defaults;
    const TPrintedObject& calc = *page.Object(0);
    EXPECT_EQ(calc.Kind(), otCalculated);
    EXPECT_DOUBLE_EQ(calc.MMLeft(), 0);
    EXPECT_DOUBLE_EQ(calc.MMTop(), 0);
    EXPECT_DOUBLE_EQ(calc.MMWidth(), defaults.MMWidth());
    EXPECT_DOUBLE_EQ(calc.MMHeight(), defaults.MMHeight());
    EXPECT_EQ(calc.AlignmentHor, taLeft);
    // An alignment of -1 loads as taBottom.
    EXPECT_EQ(calc.AlignmentVer, taBottom);
    EXPECT_EQ(calc.Frame.Brush.Style, bsSolid);
    EXPECT_EQ(calc.Frame.Pen, (TLayoutPen{clBlack, pmCopy, psSolid, 1}));
    EXPECT_EQ(calc.BodyText->Font.Size, 10);
    EXPECT_EQ(calc.LabelText->Font.Size, 10);
    // An index of 1e300 loads as 0, and the barcode flag stays off.
    EXPECT_EQ(calc.FunctionIndex, 0);
    EXPECT_FALSE(calc.BarCode);

    const TPrintedObject& picture = *page.Object(1);
    EXPECT_TRUE(picture.Picture->Picture.isNull());
    // Undecodable data leaves no image but is not marked Empty.
    EXPECT_FALSE(picture.Picture->Empty);
}

// ------------------------------------------------------ all or nothing

namespace {

// Each layout block, filled and saved to page 1, 2, 3 or 4.
struct Block {
    // Each block has a name for the trace, a page number and a save function that fills the block
    // and saves it.
    const char* name;
    int pageNo;
    std::function<void(db::Table&, int)> save;
};

// Four text objects give rows -1, 0 and 1 before row 2, so a trigger on ObjectNo 2 fails the save
// partway through.
void savePage(db::Table& table, int pageNo)
{
    TPaper page;
    page.DataSet = &table;
    for (int i = 0; i < 4; ++i)
        page.NewObject()->SetKind(otText);
    page.Modified = true;
    try {
        page.SavePage(pageNo);
    } catch (...) {
        // A failed save must leave Modified set. The rethrow lets the caller's EXPECT_THROW see
        // the error.
        EXPECT_TRUE(page.Modified);
        throw;
    }
}

void saveColumns(db::Table& table, int pageNo)
{
    TDocSpec spec;
    spec.DataSet = &table;
    // The first four standard item names become column captions.
    for (const QString& caption : TDocSpec::StandardItems().mid(0, 4))
        spec.AddColumn(caption);
    try {
        spec.SavePage(pageNo);
    } catch (...) {
        EXPECT_TRUE(spec.IsModified());
        throw;
    }
}

void saveSummary(db::Table& table, int pageNo)
{
    TDocSummary summary;
    summary.Table = &table;
    // The summary is saved without a Modified check.
    summary.SavePage(pageNo);
}

// The blocks use pages 1, 2 and 4.
const Block kBlocks[] = {{"Strona", 1, savePage}, {"Tabela", 2, saveColumns}, {"Podsumowanie", 4, saveSummary}};

} // namespace

TEST_F(LayoutTest, SaveFailingMidwayLeavesTheTableAsItWas)
{
    for (const Block& block : kBlocks) {
        SCOPED_TRACE(block.name);
        block.save(table, block.pageNo);
        // Marks row 1 so that a partial rewrite would show up in the dump.
        exec("update DOCSETUP set LabelText = 'stary' where ObjectNo = 1");
        const QStringList before = dump();

        // The trigger aborts only the insert of ObjectNo 2, which comes after earlier rows of the
        // same save.
        exec("create trigger fail before insert on DOCSETUP when new.ObjectNo = 2 "
             "begin select raise(abort, 'awaria dysku'); end");
        EXPECT_THROW(block.save(table, block.pageNo), db::DbError);
        // The rows written before the failure must have been rolled back.
        EXPECT_EQ(dump(), before);

        // Inside the caller's transaction only the block's own rows go back.
        {
            db::Transaction outer(folder.db());
            // A row from outside the block, written in the same transaction.
            exec("insert into DOCSETUP (PageNo, ObjectNo, LabelText) values (0, 900, 'inny')");
            EXPECT_THROW(block.save(table, block.pageNo), db::DbError);
            // The failed save undoes only its own rows, so this row still commits.
            outer.commit();
        }
        exec("drop trigger fail");
        EXPECT_EQ(dump().mid(1), before);
        // The committed row comes first in the dump, and the block's rows after it are unchanged.
        EXPECT_TRUE(dump().first().startsWith(QStringLiteral("0|900|")));
        // Empties the table for the next block.
        exec("delete from DOCSETUP");
    }
}

TEST_F(LayoutTest, PageSaveFailureSaysSoInPolish)
{
    // Every insert fails, so the page record itself cannot be written.
    exec("create trigger fail before insert on DOCSETUP begin select raise(abort, 'x'); end");
    TPaper page;
    page.DataSet = &table;
    try {
        page.SavePage(1);
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        // The exact Polish text, including the space before "!".
        EXPECT_EQ(e.message(), QString::fromUtf8("Błąd zapisu strony !"));
    }
}
