// The program's start-up with the sales-document windows installed: every
// long-lived form in its order, and the menu entries of these windows live.
#include "core/operators/PasswordHash.h"
#include "core/startup/Startup.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "documents/InstallDocuments.h"
#include "documents/sales/TDocListFilterForm.h"
#include "documents/sales/TDocListForm.h"
#include "documents/sales/TDokumentForm.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/sales/TSaveAsForm.h"
#include "documents/goods/TTowaryForm.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include "support/MessageRecorder.h"
#include "support/SetupScope.h"
#include "support/TempDataFolder.h"
#include "support/TempIni.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

TEST(InstallDocuments, FormsInStartUpOrderAndTheirMenuEntries)
{
    TempDataFolder folder(false);
    TempIni ini(QStringLiteral("[Database]\nData_path=") + folder.path() + QStringLiteral("\n"));
    TSetup* previous = ::Setup;
    ::Setup = new TSetup(ini.path());
    MessageRecorder boxes;
    {
        TStartup startup;
        InstallDocuments(startup);
        ASSERT_TRUE(startup.Start({"qwil"}));
        QStringList order;
        for (QObject* o : startup.Forms())
            order << o->objectName();
        // The document editor, the customer file, the goods catalogue and the
        // save dialog wait for their first use; the line editor and the list's
        // filter are the editor's and the list's own.
        EXPECT_EQ(order, (QStringList{"MainForm", "DocListForm", "UprawnieniaForm", "frmProgressInfo"}));
        ASSERT_NE(MainForm, nullptr);
        for (const char* entry : {"NewDocument", "DocumentList", "Goods", "Currencies", "Numbering", "Tools",
                                  "Settings", "Operators"})
            EXPECT_TRUE(MainForm->isEntryEnabled(QString::fromLatin1(entry))) << entry;
        // Windows of later subsystems stay disabled.
        for (const char* entry : {"NewTransfer", "TransferList", "CashDesk", "Layouts"})
            EXPECT_FALSE(MainForm->isEntryEnabled(QString::fromLatin1(entry))) << entry;
        EXPECT_TRUE(TDocListForm::EditDocument != nullptr);
        EXPECT_TRUE(TDokumentForm::ShowSavedDocument != nullptr);
        // Each window waiting for its first use: made by its first user (a menu
        // entry or the accessor every caller goes through), once, and kept
        // with the start-up's other forms so that it is freed with them.
        struct Lazy {
            const char* name;
            std::function<QObject*()> global;        // the window's program-wide pointer
            std::function<void()> firstUse;
            std::function<QObject*()> accessor;
        };
        const Lazy lazy[] = {
            {"DokumentForm", [] { return DokumentForm; }, [] { TDokumentForm::Editor(); },
             [] { return TDokumentForm::Editor(); }},
            {"FirmyForm", [] { return FirmyForm; }, [] { EXPECT_TRUE(MainForm->runEntry("AllCustomers")); },
             [] { return TFirmyForm::Window(); }},
            {"TowaryForm", [] { return TowaryForm; }, [] { EXPECT_TRUE(MainForm->runEntry("Goods")); },
             [] { return TTowaryForm::Window(); }},
            {"SaveAsForm", [] { return SaveAsForm; }, [] { TSaveAsForm::Dialog(); },
             [] { return TSaveAsForm::Dialog(); }},
        };
        for (const Lazy& w : lazy) {
            SCOPED_TRACE(w.name);
            EXPECT_EQ(w.global(), nullptr);
            w.firstUse();
            QObject* made = w.global();
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->objectName(), w.name);
            EXPECT_EQ(w.accessor(), made);   // made once
            EXPECT_EQ(startup.Forms().last(), made);
            EXPECT_EQ(startup.Forms().count(made), 1);
        }
        for (QWidget* w : std::initializer_list<QWidget*>{TowaryForm, FirmyForm})
            w->hide();
    }
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(DokumentForm, nullptr);   // freed with the others
    EXPECT_EQ(FirmyForm, nullptr);
    EXPECT_EQ(TowaryForm, nullptr);
    EXPECT_EQ(SaveAsForm, nullptr);
    EXPECT_FALSE(db::Database::main().isOpen());
    delete ::Setup;
    ::Setup = previous;
}

// ---- start-up on a data file that is not a sound one of this program ----

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void runSql(const QString& file, const char* sql)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
    db::Database::registerCollations(h);
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

// Overwrites the first page of a table's tree with noise.
void damageTable(const QString& file, const char* table)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "select rootpage, (select page_size from pragma_page_size) from sqlite_master where name = ?",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const qint64 page = sqlite3_column_int64(st, 0), size = sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(h);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek((page - 1) * size);
    QByteArray noise(int(size), '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 37 + 11) % 251);
    f.write(noise);
}

struct BadFile {
    const char* name;
    std::function<void(const QString& folder)> make;
    const char* reason;   // a part of the reason the box gives
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

const BadFile kBadFiles[] = {
    {"zero_bytes", [](const QString& folder) { writeFile(folder + "/qwil.db", QByteArray()); },
     "nie jest plikiem danych programu"},
    {"another_programs_database",
     [](const QString& folder) {
         runSql(folder + "/qwil.db", "create table notatki (id integer primary key, tekst text);"
                                     "insert into notatki (tekst) values ('zakupy');");
     },
     "nie jest plikiem danych programu"},
    {"damaged_page",
     [](const QString& folder) {
         db::createDataFile(folder);
         damageTable(folder + "/qwil.db", "Operator");
     },
     "uszkodzony"},
};

class StartupOnABadDataFile : public ::testing::TestWithParam<BadFile> {};

} // namespace

TEST_P(StartupOnABadDataFile, EndsWithAPolishBoxAndLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/dane";
    ASSERT_TRUE(QDir().mkpath(folder));
    GetParam().make(folder);
    const QByteArray before = readFile(folder + "/qwil.db");

    SetupScope setup(QStringLiteral("[Database]\nData_path=") + folder + QStringLiteral("\n"));
    MessageRecorder boxes;
    {
        TStartup startup;
        InstallDocuments(startup);
        EXPECT_FALSE(startup.Start({"qwil"}));
        EXPECT_EQ(MainForm, nullptr);
        EXPECT_TRUE(startup.Forms().isEmpty());
    }
    EXPECT_FALSE(db::Database::main().isOpen());

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_TRUE(boxes.last().text.contains(QDir::toNativeSeparators(folder))) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QString::fromUtf8(GetParam().reason))) << boxes.last().text.toStdString();
    EXPECT_EQ(readFile(folder + "/qwil.db"), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"qwil.db"});
}

INSTANTIATE_TEST_SUITE_P(Files, StartupOnABadDataFile, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A window that cannot read its data while the start-up builds it ends the
// program as cleanly as a bad file does: one box, no window left behind.
TEST(InstallDocuments, FailingWindowEndsTheStartUpWithABox)
{
    TempDataFolder folder(false);
    SetupScope setup(QStringLiteral("[Database]\nData_path=") + folder.path() + QStringLiteral("\n"));
    MessageRecorder boxes;
    {
        TStartup startup;
        InstallDocuments(startup);
        startup.setFactory("DocListForm", []() -> QObject* {
            throw db::DbError(QStringLiteral("Plik danych jest uszkodzony lub nie jest plikiem danych programu."),
                              SQLITE_CORRUPT);
        });
        EXPECT_FALSE(startup.Start({"qwil"}));
        EXPECT_EQ(MainForm, nullptr);
        EXPECT_EQ(DocListFilterForm, nullptr);   // the windows made before it are gone too
        EXPECT_TRUE(startup.Forms().isEmpty());
    }
    EXPECT_FALSE(db::Database::main().isOpen());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("uszkodzony"));
}

// Passwords left in the clear by older data are hashed as soon as the data
// file is opened, not when their operator next logs in.
TEST(InstallDocuments, ClearPasswordsAreHashedWhenTheDataFileOpens)
{
    TempDataFolder folder(false);
    runSql(folder.filePath(), "insert into Operator (Nazwisko, Imie, Haslo, Aktywny) values ('Nowak', 'Jan', 'tajne', 'T');"
                              "insert into Operator (Nazwisko, Imie, Haslo, Aktywny) values ('Bez', 'Hasła', '', 'T');");
    SetupScope setup(QStringLiteral("[Database]\nData_path=") + folder.path() + QStringLiteral("\n"));
    MessageRecorder boxes;
    {
        TStartup startup;
        ASSERT_TRUE(startup.Start({"qwil"}));
        db::Query q(QStringLiteral("select Haslo from Operator order by UserNo"));
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_TRUE(IsPasswordHash(q.asString("Haslo")));
        EXPECT_TRUE(VerifyPassword("tajne", q.asString("Haslo")));
        q.next();
        EXPECT_TRUE(IsPasswordHash(q.asString("Haslo")));
        EXPECT_TRUE(VerifyPassword("", q.asString("Haslo")));
    }
}

// The hidden windows read nothing until they are used, even once made:
// the program starts quickly on a large data folder, and each window still
// shows its data the first time it is opened.
TEST(InstallDocuments, HiddenWindowsOpenTheirTablesOnFirstUse)
{
    TempDataFolder folder(false);
    runSql(folder.filePath(), "insert into FIRMY (Symbol, Aktywny, Odbiorca, Dostawca) values ('ABC', 'T', 'T', 'F');"
                              "insert into TOWARY (Indeks, Symbol, jm, VAT_st) values ('T1', 'MŁOTEK', 'szt.', '23');");
    SetupScope setup(QStringLiteral("[Database]\nData_path=") + folder.path() + QStringLiteral("\n"));
    MessageRecorder boxes;
    {
        TStartup startup;
        InstallDocuments(startup);
        ASSERT_TRUE(startup.Start({"qwil"}));
        TFirmyForm* const firmy = TFirmyForm::Window();
        TTowaryForm* const towary = TTowaryForm::Window();
        ASSERT_TRUE(firmy && towary);
        EXPECT_FALSE(firmy->FirmyDB->isOpen());
        EXPECT_FALSE(towary->TowaryTable->isOpen());
        EXPECT_FALSE(DocListForm->FakturaQ->isOpen());

        // Refreshing a window not yet opened leaves it for its first use.
        firmy->RefreshCustomers();
        towary->RefreshGoods();
        EXPECT_FALSE(firmy->FirmyDB->isOpen());

        towary->ShowCatalogue();
        ASSERT_TRUE(towary->TowaryTable->isOpen());
        EXPECT_EQ(towary->TowaryTable->asString("Symbol"), QString::fromUtf8("MŁOTEK"));
        firmy->ShowWithFilter(0);
        ASSERT_TRUE(firmy->FirmyDB->isOpen());
        EXPECT_EQ(firmy->FirmyDB->asString("Symbol"), "ABC");
        DocListForm->ShowSavedDocument(1, 0);
        EXPECT_TRUE(DocListForm->FakturaQ->isOpen());
        for (QWidget* w : std::initializer_list<QWidget*>{towary, firmy})
            w->hide();
    }
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join('\n').toStdString();
}
