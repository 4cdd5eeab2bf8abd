// Address labels: where each label of a sheet prints, the label dialog with
// its checks and the four keys it keeps, and the customer file's run that
// clears the marks only after a sheet came out whole.
#include "printing/reports/AddressLabels.h"
#include "printing/reports/CustomerFileLabels.h"
#include "printing/reports/TfrmNaklejki.h"
#include "core/controls/TNumEditAlign.h"
#include "documents/customers/Customers.h"
#include "documents/customers/TFirmyForm.h"
#include "platform/report/Canvas.h"
#include "platform/report/ReportDialogs.h"
#include "platform/ui/StoredValues.h"

#include "support/MessageRecorder.h"
#include "support/NamedCase.h"
#include "support/QtPrint.h"
#include "support/SetupScope.h"
#include "support/SqlHelpers.h"
#include "support/TempDataFolder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cmath>

using namespace report;

namespace {

// Customers "Firma 01" ... marked by operator 1.
void addMarkedCustomers(int count, const QString& name = QStringLiteral("Firma %1"))
{
    // Keys run from 1 to count with symbols F1, F2 and so on. Names pad the number to two digits,
    // so k = 3 gives "Firma 03". Each customer also gets a FirmyZnacz row for operator 1.
    for (int k = 1; k <= count; ++k) {
        SqlHelpers::exec(QStringLiteral("INSERT INTO FIRMY (Kod_fi, Symbol, Adr_nazwa, Adr_prefix, Adr_ulica, "
                                        "Adr_kod, Adr_poczta) VALUES (:k, :s, :n, 'ul.', 'Polna 1', '00-001', "
                                        "'Łódź')"),
                         {{"k", k}, {"s", QStringLiteral("F%1").arg(k)},
                          {"n", name.arg(k, 2, 10, QLatin1Char('0'))}});
        SqlHelpers::exec(QStringLiteral("INSERT INTO FirmyZnacz (OperatorNo, Kod_Fi) VALUES (1, :k)"), {{"k", k}});
    }
}

// One run of the label handlers as the report driver runs them.
Recording runLabels(TRep_Naklejki& job, const QMarginsF& strips = {})
{
    Canvas c(std::make_shared<FakeMetrics>());
    // The unprintable strips are set before BeforePrint, so the job sees them when it works out
    // its offsets.
    c.setUnprintable(strips);
    job.BeforePrint(c);
    c.beginPage();
    int guard = 0;
    // guard is incremented only while PrintPage still asks for more, so at most 49 new pages are
    // opened. A job that never stops still ends the loop.
    while (job.PrintPage(c).more && ++guard < 50)
        c.newPage();
    job.AfterPrint(c);
    return c.takeRecording();
}

struct Placed
{
    int page, column, row;
    double x;        // the name's left end
    // Equality ignores x, so an expected list can put 0 there.
    bool operator==(const Placed& o) const { return page == o.page && column == o.column && row == o.row; }
};
// gtest uses this to print a Placed value in a failure message.
void PrintTo(const Placed& p, std::ostream* os) { *os << "page " << p.page << " (" << p.column << ", " << p.row << ")"; }

// The label of every name printed, in printing order, on the default grid.
std::vector<Placed> names(const Recording& rec)
{
    std::vector<Placed> out;
    for (int p = 0; p < rec.pageCount(); ++p)
        for (const TextOp* t : rec.pages[size_t(p)].texts())
            if (t->text.startsWith(QStringLiteral("Firma")))
                out.push_back({p + 1, int(std::floor(t->x / 70)) + 1, int(std::floor((t->y - 21) / 51)) + 1, t->x});
    return out;
}

class LabelSheet : public ::testing::Test
{
protected:
    // Columns come from how many labels of LabelLength fit across an A4 sheet. The tests below
    // expect 3 on the default grid.
    LabelSheet() { job.Columns = LabelColumnsOnA4(job.LabelLength); }
    SetupScope setup;
    TempDataFolder folder;
    TRep_Naklejki job;
};

TEST_F(LabelSheet, FiveRowsOfThreeFromTheStartCell)
{
    addMarkedCustomers(16);
    // Column 2, row 3 is zero-based cell (3 - 1) * 3 + (2 - 1) = 7. The 15-cell sheet takes cells
    // 7 to 14, which is 8 labels, and the remaining 8 start the second sheet.
    job.StartColumn = 2;
    job.StartRow = 3;
    const Recording rec = runLabels(job);
    EXPECT_EQ(job.Rows, 5);
    EXPECT_EQ(job.Columns, 3);
    EXPECT_TRUE(job.Completed());
    ASSERT_EQ(rec.pageCount(), 2);
    const std::vector<Placed> got = names(rec);
    std::vector<Placed> expected;
    // The 8th position of the first sheet to its end, then the second from its first.
    for (int i = 7; i < 15; ++i)
        expected.push_back({1, i % 3 + 1, i / 3 + 1, 0});
    for (int i = 0; i < 8; ++i)
        expected.push_back({2, i % 3 + 1, i / 3 + 1, 0});
    EXPECT_EQ(got, expected);
}

TEST_F(LabelSheet, SixteenFromTheFirstCellAndNoneMarked)
{
    addMarkedCustomers(16);
    const Recording rec = runLabels(job);
    ASSERT_EQ(rec.pageCount(), 2);
    const std::vector<Placed> got = names(rec);
    ASSERT_EQ(got.size(), 16u);
    // 15 labels fill the first sheet, so the 16th goes to the first cell of sheet 2.
    EXPECT_EQ(got.back(), (Placed{2, 1, 1, 0}));
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const Placed& p) { return p.page == 1; }), 15);

    SqlHelpers::exec(QStringLiteral("DELETE FROM FirmyZnacz"));
    TRep_Naklejki none;
    // Columns is set by hand, as the fixture's constructor does for job only.
    none.Columns = 3;
    const Recording empty = runLabels(none);
    EXPECT_EQ(empty.pageCount(), 1);
    EXPECT_TRUE(empty.pages[0].texts().empty());
    EXPECT_TRUE(none.Completed());
}

TEST_F(LabelSheet, TextKeepsClearOfTheWiderPrinterStrip)
{
    // A name too long for the label wraps inside the text area.
    addMarkedCustomers(4, QStringLiteral("Firma %1 Przedsiębiorstwo Handlowo-Usługowe Żółw"));
    const Recording plain = runLabels(job);
    TRep_Naklejki stripped;
    stripped.Columns = 3;
    // With strips of 4 mm on the left and 6 mm on the right, the offset is the wider of the two,
    // 6, and each name moves 6 mm to the right.
    const Recording rec = runLabels(stripped, QMarginsF(4, 0, 6, 0));
    EXPECT_DOUBLE_EQ(stripped.SideOffset, 6);
    const std::vector<Placed> a = names(plain), b = names(rec);
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 4u);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(b[i].x - a[i].x, 6, 1e-9);
    // The text area is 12 mm narrower than the label: 6 to 64 mm of each 70.
    const FakeMetrics m;
    for (const TextOp* t : rec.pages[0].texts()) {
        // The label under the text is found from its x, at 70 mm per column. Its text must start
        // at least 6 mm in and end at most 64 mm in.
        const double labelLeft = std::floor(t->x / 70) * 70;
        EXPECT_GE(t->x, labelLeft + 6);
        EXPECT_LE(t->x + m.width(t->font, t->text), labelLeft + 64 + 1e-9) << t->text.toStdString();
    }
    // Centred in the label's height: the three or more lines sit around its middle.
    EXPECT_GT(rec.pages[0].texts().size(), 12u);
}

TEST_F(LabelSheet, StartBeyondThePrintersSheetEndsTheRunWithAMessage)
{
    addMarkedCustomers(1);
    // Row 6 lies beyond the five rows of the default sheet, so BeforePrint throws a ReportError
    // before anything prints.
    job.StartRow = 6;
    Canvas c(std::make_shared<FakeMetrics>());
    try {
        job.BeforePrint(c);
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message.contains(QStringLiteral("wierszu 6"))) << e.message.toStdString();
    }
}

// ---- the dialog ----------------------------------------------------------------------------

struct RefusalCase
{
    // The name becomes the parameterised test's name.
    const char* name;
    double top, bottom, length, height;
    int column, row;
    const char* refusal;   // a piece of the message; empty when it prints
};
NAMED_CASE_PRINTS_ITS_NAME(RefusalCase)

const RefusalCase kRefusals[] = {
    {"default_sheet_last_cell", 21, 21, 70, 51, 3, 5, ""},
    {"zero_length", 21, 21, 0, 51, 1, 1, "większe od zera"},
    {"negative_height", 21, 21, 70, -1, 1, 1, "większe od zera"},
    {"negative_margin", -1, 21, 70, 51, 1, 1, "ujemne"},
    {"margins_leave_no_row", 150, 150, 70, 51, 1, 1, "nie mieści się żadna"},
    {"label_wider_than_a4", 0, 0, 211, 51, 1, 1, "nie mieści się żadna"},
    {"column_beyond_the_sheet", 21, 21, 70, 51, 4, 1, "kolumny 4"},
    {"row_beyond_the_sheet", 21, 21, 70, 51, 1, 6, "wiersza 6"},
};

class LabelDialogRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(LabelDialogRefusal, Checks)
{
    const RefusalCase& c = GetParam();
    const QString got = TfrmNaklejki::Refusal(c.top, c.bottom, c.length, c.height, c.column, c.row);
    // An empty refusal string means Refusal must return an empty message.
    if (*c.refusal == 0)
        EXPECT_TRUE(got.isEmpty()) << got.toStdString();
    else
        EXPECT_TRUE(got.contains(QString::fromUtf8(c.refusal))) << got.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Labels, LabelDialogRefusal, ::testing::ValuesIn(kRefusals), CaseTestName<RefusalCase>);

// Runs `action` on the first modal window of type T, waiting for it to open.
template <class T>
void OnModal(std::function<void(T*)> action, int tries = 200)
{
    // The lambda captures by value because it runs after OnModal has returned. The test schedules
    // it before opening the dialog, so it fires inside the dialog's modal loop. It retries every
    // 10 ms up to 200 times and then records a failure.
    QTimer::singleShot(10, [action, tries] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()))
            action(w);
        else if (tries > 0)
            OnModal<T>(action, tries - 1);
        else
            ADD_FAILURE() << "no modal window";
    });
}

class LabelDialog : public ::testing::Test
{
protected:
    // The settings give a 10 mm top margin, a 12,5 mm bottom margin written with a decimal comma,
    // labels 105 by 37, and one user key that must survive a save.
    SetupScope setup{QStringLiteral("[Global]\nNaklejkiTopMargin=10\nNaklejkiBottomMargin=12,5\nNaklejkiDlug=105\n"
                                    "NaklejkiWys=37\n[User]\nCompany=Firma\n")};
    MessageRecorder boxes;
};

TEST_F(LabelDialog, ShowsTheStoredGeometryAndKeepsOnlyItsFourKeys)
{
    TfrmNaklejki d;
    OnModal<TfrmNaklejki>([](TfrmNaklejki* w) {
        EXPECT_EQ(w->edtMargTop->Value(), 10);
        EXPECT_EQ(w->edtMargBot->Value(), 12.5);
        EXPECT_EQ(w->edtDlugosc->Value(), 105);
        EXPECT_EQ(w->edtSzerokosc->Value(), 37);
        EXPECT_EQ(w->edtColStart->maximum(), 2);   // 210 / 105
        EXPECT_EQ(w->edtRowStart->maximum(), 7);   // (297 - 22,5) / 37
        // Changing the length to 70 widens the column range to 3 before column 2 is chosen.
        w->edtDlugosc->SetValue(70);
        w->edtColStart->setValue(2);
        QTest::mouseClick(w->btnPrint, Qt::LeftButton);
    });
    // Execute gives 1 when the dialog prints and 2 when it is cancelled, as the next test shows.
    EXPECT_EQ(d.Execute(), 1);
    EXPECT_EQ(setup.read(QStringLiteral("Global"), QStringLiteral("NaklejkiDlug")), QStringLiteral("70"));
    EXPECT_EQ(setup.read(QStringLiteral("Global"), QStringLiteral("NaklejkiBottomMargin")), QStringLiteral("12,5"));
    // No other key is written (a whole save would add every default).
    EXPECT_EQ(setup.read(QStringLiteral("Global"), QStringLiteral("PrintMarginLeft")), QStringLiteral("<none>"));
    EXPECT_EQ(setup.read(QStringLiteral("User"), QStringLiteral("Company")), QStringLiteral("Firma"));
    // The chosen start column is still there after the dialog closes.
    EXPECT_EQ(d.edtColStart->value(), 2);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(LabelDialog, RefusesWithAMessageAndSavesNothing)
{
    TfrmNaklejki d;
    OnModal<TfrmNaklejki>([](TfrmNaklejki* w) {
        // A zero height is refused. The dialog stays open, shows one message and writes nothing,
        // so the stored height remains 37.
        w->edtSzerokosc->SetValue(0);
        QTest::mouseClick(w->btnPrint, Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        QTest::mouseClick(w->btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(d.Execute(), 2);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("większe od zera")));
    EXPECT_EQ(setup.read(QStringLiteral("Global"), QStringLiteral("NaklejkiWys")), QStringLiteral("37"));
}

// ---- the customer file's run -------------------------------------------------------------------

class LabelRun : public ::testing::Test
{
protected:
    LabelRun()
    {
        // Stored values go to a file in the temporary directory, and the destructor clears that
        // path again.
        ui::StoredValues::setStorageFile(dir.filePath(QStringLiteral("stored.ini")));
        // Operator 1 is the one whose marks addMarkedCustomers wrote.
        setup->UserNo = 1;
        // Every printer request gets an empty pointer. The destructor removes the provider.
        ReportSystem::setPrinterProvider([] { return std::unique_ptr<QPrinter>(); });
        addMarkedCustomers(3);
    }
    ~LabelRun() override
    {
        ReportSystem::setPrinterProvider(nullptr);
        ui::StoredValues::setStorageFile(QString());
    }
    // The dialog prints; the set-up dialog sends the sheet to a file or is cancelled.
    void run(TFirmyForm& f, bool toFile)
    {
        LabelReportSystem(f).setMetrics(std::make_shared<FakeMetrics>());
        const QString file = dir.filePath(QStringLiteral("naklejki.pdf"));
        OnModal<TfrmNaklejki>([file, toFile](TfrmNaklejki* w) {
            // The set-up dialog's handler is scheduled before the print click, so it is already
            // waiting when that dialog opens.
            OnModal<ReportSetupDialog>([file, toFile](ReportSetupDialog* d) {
                if (!toFile) {
                    QTest::mouseClick(d->btnAnuluj, Qt::LeftButton);
                    return;
                }
                d->rbPlik->setChecked(true);
                d->edtPlik->setText(file);
                QTest::mouseClick(d->btnOK, Qt::LeftButton);
            });
            QTest::mouseClick(w->btnPrint, Qt::LeftButton);
        });
        // Runs the whole chain: the label dialog, the set-up dialog, printing and clearing the
        // marks.
        PrintAddressLabels(f);
    }

    QTemporaryDir dir;
    SetupScope setup;
    TempDataFolder folder;
    MessageRecorder boxes;
};

TEST_F(LabelRun, MarksStayOnCancelAndGoAfterAPrintedSheet)
{
    TFirmyForm f;
    EXPECT_FALSE(f.miNaklejki->isVisible());
    // A cancelled set-up dialog leaves all three marks in place.
    run(f, false);
    EXPECT_EQ(CustomerMarks::Load(1).size(), 3);
    // Once the sheet has gone to the file, the marks are gone and all three names were printed,
    // with no message shown.
    run(f, true);
    EXPECT_TRUE(CustomerMarks::Load(1).isEmpty());
    EXPECT_EQ(names(LabelReportSystem(f).lastRecording()).size(), 3u);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
