// The report engine's filter of the document queries, and the dispatcher
// running report after report on one report system.
#include "printing/DoReport.h"
#include "printing/reports/ReportFilter.h"
#include "printing/reports/TReportForm.h"
#include "platform/db/Query.h"
#include "platform/report/ReportDialogs.h"

#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "support/SetupScope.h"
#include "support/TempDataFolder.h"

#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace report;

namespace {

// ---- filter ----

struct FilterCase
{
    // captions are the four texts FilterCaptionsOf must give; documents are the DocumentNo values
    // expected in ascending order.
    const char* name;
    DocumentFilter filter;
    FilterCaptions captions;
    QList<int> documents;      // DocumentNo found by the document list query
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

// Invalid dates get empty texts, so a missing bound has neither a date nor a caption text.
DocumentFilter Dates(QDate from, QDate to)
{
    DocumentFilter f;
    f.dataOd = from;
    f.dataDo = to;
    f.dataOdText = from.isValid() ? from.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    f.dataDoText = to.isValid() ? to.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    return f;
}

// Index -1 with an empty text describes a chosen type with no item selected.
DocumentFilter Type(int index, const char* text)
{
    DocumentFilter f;
    f.typeChosen = true;
    f.typeIndex = index;
    f.typeText = QString::fromUtf8(text);
    return f;
}

// A nonzero seriesKey also chooses that series under the caption "Rachunki", while 0 leaves the
// series unchosen.
DocumentFilter Paid(DocumentFilter::Paid p, int seriesKey = 0)
{
    DocumentFilter f;
    f.paid = p;
    if (seriesKey) {
        f.seriesChosen = true;
        f.seriesKey = seriesKey;
        f.seriesText = QStringLiteral("Rachunki");
    }
    return f;
}

// The captions of an unset part: no date range or paid state, and all types or series.
const QString Any = QStringLiteral("Bez znaczenia");
const QString All = QStringLiteral("Wszystkie");

// The documents of the fixture (DocumentNo: kind, issue date, series, paid):
// 1 pro forma 10.01, series 1, unpaid; 2 VAT invoice 10.02, series 1, paid;
// 3 bill 10.03, series 2, unpaid; 4 correction 20.03, series 2, paid;
// 5 user document 01.04, series 3, unpaid.
const FilterCase kFilterCases[] = {
    {"no filter takes every document but pro formas", {}, {Any, All, All, Any}, {2, 3, 4, 5}},
    {"both dates", Dates(QDate(2024, 2, 10), QDate(2024, 3, 10)),
     {QStringLiteral("od 10.02.2024 do 10.03.2024"), All, All, Any}, {2, 3}},
    {"end date only", Dates(QDate(), QDate(2024, 3, 9)), {QStringLiteral("do 09.03.2024"), All, All, Any}, {2}},
    {"start date only", Dates(QDate(2024, 3, 20), QDate()), {QStringLiteral("od 20.03.2024 "), All, All, Any}, {4, 5}},
    {"pro forma", Type(0, "ProForma"), {Any, QStringLiteral("ProForma"), All, Any}, {1}},
    {"VAT invoices", Type(1, "Faktury VAT"), {Any, QStringLiteral("Faktury VAT"), All, Any}, {2}},
    {"bills", Type(2, "Rachunki"), {Any, QStringLiteral("Rachunki"), All, Any}, {3}},
    {"corrections", Type(3, "Korekty"), {Any, QStringLiteral("Korekty"), All, Any}, {4}},
    {"user documents", Type(4, "Dokument Użytkownika"), {Any, QStringLiteral("Dokument Użytkownika"), All, Any}, {5}},
    {"chosen type without an item", Type(-1, ""), {Any, QString(), All, Any}, {2, 3, 4, 5}},
    {"paid", Paid(DocumentFilter::Paid::Paid), {Any, All, All, QStringLiteral("Zapłacone")}, {2, 4}},
    {"unpaid of series 2", Paid(DocumentFilter::Paid::Unpaid, 2),
     {Any, All, QStringLiteral("Rachunki"), QStringLiteral("Nie zapłacone")}, {3}},
};

// One data folder and five documents are shared by every case, since the cases only read them. The
// folder is created on the heap so it lives from SetUpTestSuite until TearDownTestSuite.
class DocumentFilterTest : public ::testing::TestWithParam<FilterCase>
{
protected:
    static void SetUpTestSuite()
    {
        folder = new TempDataFolder;
        db::Query("INSERT INTO FIRMY (Kod_fi, Symbol) VALUES (1, 'Alfa')").exec();
        // Flags per document are z paid in full, p pro forma, v VAT, k correction and u user type.
        // Doc 4 is both VAT and a correction, yet "Faktury VAT" finds only doc 2, so corrections
        // fall out of that type.
        db::Query ins("INSERT INTO FAKTURA (DocumentNo, PlatnikNo, OdbiorcaNo, DataWyst, NumerStylNo, ZaplataCalosc, "
                      "ProForma, VAT, Korekta, UserType) VALUES (:n, 1, 1, :d, :s, :z, :p, :v, :k, :u)");
        const struct { int n; QDate d; int s; bool z, p, v, k, u; } docs[] = {
            {1, QDate(2024, 1, 10), 1, false, true, true, false, false},
            {2, QDate(2024, 2, 10), 1, true, false, true, false, false},
            {3, QDate(2024, 3, 10), 2, false, false, false, false, false},
            {4, QDate(2024, 3, 20), 2, true, false, true, true, false},
            {5, QDate(2024, 4, 1), 3, false, false, false, false, true},
        };
        for (const auto& d : docs) {
            // The prepared insert is reused, with all eight parameters set again for each row.
            ins.setParam("n", d.n);
            ins.setParam("d", d.d);
            ins.setParam("s", d.s);
            ins.setParam("z", d.z);
            ins.setParam("p", d.p);
            ins.setParam("v", d.v);
            ins.setParam("k", d.k);
            ins.setParam("u", d.u);
            ins.exec();
        }
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static TempDataFolder* folder;
};

TempDataFolder* DocumentFilterTest::folder = nullptr;

TEST_P(DocumentFilterTest, CaptionsAndConditionSelectTheDocuments)
{
    const FilterCase& c = GetParam();
    const FilterCaptions got = FilterCaptionsOf(c.filter);
    EXPECT_EQ(got.dateRange, c.captions.dateRange);
    EXPECT_EQ(got.type, c.captions.type);
    EXPECT_EQ(got.series, c.captions.series);
    EXPECT_EQ(got.state, c.captions.state);

    db::Query q;
    // One line per macro. The final "DocumentNo = DocumentNo" gives the where clause a condition
    // even when every macro is empty. Dates are inclusive: 10.02 to 10.03 finds docs 2 and 3.
    q.setSql(QStringList{"select * from faktura", "where", "%DataWystOd", "%DataWystDo", "%TypDokumentu",
                         "%CiagNumeracji", "%Stan", "DocumentNo = DocumentNo ", "%OrderBy"});
    q.setMacro(QStringLiteral("OrderBy"), QStringLiteral("order by DocumentNo"));
    ApplyDocumentFilter(q, c.filter);
    q.open();
    QList<int> found;
    for (; !q.eof(); q.next())
        found << q.asInt(QStringLiteral("DocumentNo"));
    q.close();
    // On failure the prepared SQL is printed to show which macros were filled.
    EXPECT_EQ(found, c.documents) << q.preparedText().toStdString();

    // Emptied, the query is the bare one again.
    ClearDocumentFilter(q);
    // Each of the five filter macros must be empty again, leaving only OrderBy.
    for (const char* m : {"DataWystOd", "DataWystDo", "TypDokumentu", "CiagNumeracji", "Stan"})
        EXPECT_TRUE(q.macro(QString::fromLatin1(m)).isEmpty()) << m;
}

INSTANTIATE_TEST_SUITE_P(Filters, DocumentFilterTest, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& i) {
                             // gtest names allow only letters, digits and underscores, so "no
                             // filter takes…" becomes "no_filter_takes…".
                             std::string n;
                             for (const char ch : std::string(i.param.name))
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

// ---- dispatcher ----

// The handlers of one test kind, counting their calls.
struct Handlers
{
    // Call counts per hook, plus whether the global ReportForm and the form's ReportSystem pointed
    // at this run while before-print ran.
    int before = 0, pages = 0, after = 0;
    bool engineDuringRun = false;
    // The default page prints one text and ends the run. Tests replace it to throw or to ask for
    // another page.
    std::function<PageResult(Canvas&)> page = [](Canvas& c) {
        c.printXY(20, 20, QStringLiteral("Zażółć"));
        return PageResult::last();
    };
    ReportBinder binder()
    {
        // The hooks capture this, so a Handlers object must outlive every run of its kind.
        return [this](TReportForm& form, ReportSystem& rs) {
            rs.onBeforePrint = [this, &form, &rs](Canvas&) {
                ++before;
                engineDuringRun = ReportForm == &form && form.ReportSystem == &rs;
            };
            rs.onPrintPage = [this](Canvas& c) {
                ++pages;
                return page(c);
            };
            rs.onAfterPrint = [this](Canvas&) { ++after; };
        };
    }
};

class DoReportTest : public ::testing::Test
{
protected:
    // Same printer-less report system as the list reports. TearDown removes kinds 9 and 10 so no
    // binder outlives its Handlers.
    void SetUp() override
    {
        rs.setMetrics(std::make_shared<FakeMetrics>());
        ReportSystem::setPrinterProvider([] { return std::unique_ptr<QPrinter>(); });
    }
    void TearDown() override
    {
        for (int k : {9, 10})
            RegisterReportKind(k, nullptr);
        ReportSystem::setPrinterProvider(nullptr);
    }
    // Answers the next set-up dialog with a PDF file, or cancels it.
    void SetUpAnswer(const QString& file)
    {
        // Also checks that preview is the dialog's default choice before switching to a file. An
        // empty name cancels the dialog instead.
        OnNextModal([file](QWidget* w) {
            auto* d = qobject_cast<ReportSetupDialog*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->rbPodglad->isChecked());
            if (file.isEmpty()) {
                QTest::mouseClick(d->btnAnuluj, Qt::LeftButton);
                return;
            }
            d->rbPlik->setChecked(true);
            d->edtPlik->setText(file);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        });
    }
    bool BoundNothing() const
    {
        // DoReport must leave rs with all four hooks empty after every run, successful or not.
        return !rs.onBeforePrint && !rs.onPrintPage && !rs.onPrint && !rs.onAfterPrint;
    }

    SetupScope setup;
    QTemporaryDir dir;
    ReportSystem rs;
    MessageRecorder boxes;
};

} // namespace

TEST_F(DoReportTest, RunsOneKindAfterAnotherWithoutStaleHandlers)
{
    // Two kinds bound to separate Handlers on one report system.
    Handlers a, b;
    RegisterReportKind(9, a.binder());
    RegisterReportKind(10, b.binder());

    SetUpAnswer(dir.filePath(QStringLiteral("a.pdf")));
    EXPECT_TRUE(DoReport(nullptr, 9, rs));
    EXPECT_EQ(std::tie(a.before, a.pages, a.after), std::make_tuple(1, 1, 1));
    EXPECT_TRUE(a.engineDuringRun);
    EXPECT_EQ(ReportForm, nullptr);
    EXPECT_TRUE(BoundNothing());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a.pdf"))));

    SetUpAnswer(dir.filePath(QStringLiteral("b.pdf")));
    EXPECT_TRUE(DoReport(nullptr, 10, rs));
    // Kind 9's counts stay at one during kind 10's run, so its hooks were replaced, not left
    // alongside kind 10's.
    EXPECT_EQ(std::tie(a.before, a.pages, a.after), std::make_tuple(1, 1, 1));
    EXPECT_EQ(std::tie(b.before, b.pages, b.after), std::make_tuple(1, 1, 1));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DoReportTest, CancelGivesFalseAfterAfterPrint)
{
    Handlers a;
    RegisterReportKind(9, a.binder());
    SetUpAnswer(QString());
    // A cancelled set-up prints no page, yet onAfterPrint still runs once and no message appears.
    EXPECT_FALSE(DoReport(nullptr, 9, rs));
    EXPECT_EQ(a.after, 1);
    EXPECT_EQ(a.pages, 0);
    EXPECT_TRUE(BoundNothing());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DoReportTest, AnErrorReachesTheCallerAfterAfterPrint)
{
    Handlers a;
    a.page = [](Canvas&) -> PageResult { throw std::runtime_error("brak danych"); };
    RegisterReportKind(9, a.binder());
    SetUpAnswer(dir.filePath(QStringLiteral("a.pdf")));
    // The handler's exception leaves DoReport unchanged. onAfterPrint still runs, ReportForm and
    // the hooks are cleared, and no file is left.
    EXPECT_THROW(DoReport(nullptr, 9, rs), std::runtime_error);
    EXPECT_EQ(a.after, 1);
    EXPECT_EQ(ReportForm, nullptr);
    EXPECT_TRUE(BoundNothing());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.pdf"))));
}

TEST_F(DoReportTest, APageWithoutEntriesAskingForMoreEndsTheRun)
{
    Handlers a;
    // next(false) asks for another page but reports no entries on this one.
    a.page = [](Canvas&) { return PageResult::next(false); };
    RegisterReportKind(9, a.binder());
    SetUpAnswer(dir.filePath(QStringLiteral("a.pdf")));
    // That stops after one page with a single error message, a false result and no file.
    EXPECT_FALSE(DoReport(nullptr, 9, rs));
    EXPECT_EQ(a.pages, 1);
    EXPECT_EQ(a.after, 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageRecorder::Kind::Error);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.pdf"))));
}

TEST_F(DoReportTest, RefusesAKindWithoutHandlers)
{
    // Kind 9 is not registered yet here, so every kind in this list has no binder. Each refusal
    // adds one message: four so far.
    for (int kind : {0, 1, 9, 12}) {
        EXPECT_FALSE(DoReport(nullptr, kind, rs)) << kind;
        EXPECT_TRUE(BoundNothing());
    }
    // A binder that sets only onBeforePrint is refused too, its hook is cleared, and the fifth
    // message says the printout is unavailable.
    RegisterReportKind(9, [](TReportForm&, ReportSystem& r) { r.onBeforePrint = [](Canvas&) {}; });
    EXPECT_FALSE(DoReport(nullptr, 9, rs));
    EXPECT_TRUE(BoundNothing());
    EXPECT_EQ(boxes.count(), 5);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Ten wydruk nie jest dostępny w tej wersji programu."));
}
