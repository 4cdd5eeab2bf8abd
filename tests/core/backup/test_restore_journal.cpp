// The restore's journal: foreign, unreadable, locked, left behind or
// named while a start looks at it.
#include "tests/core/backup/RestoreHarness.h"

namespace restoretest {
namespace {

// A journal names only the program's own files, and only plain files:
// anything else is refused at once, named, and nothing is touched. The
// journal of another set-up sharing the data folder is named for what it is.
enum class Made { File, Pipe, Link, HardLink, Folder, DataCopy, LinkToADataFileOutside };

struct ForeignCase
{
    const char* name;
    // The journal's one item: target, fresh, old as paths below the test's
    // root ("dane/...", "prog/...", "poza/...", "inny/..."), and the data flag.
    const char* target;
    const char* fresh;
    const char* old;
    bool data;
    const char* why;   // in the refusal
    Made targetIs = Made::File;
    Made freshIs = Made::File;
    Made oldIs = Made::File;
    bool otherSetUp = false;   // "inny" holds another set-up's settings file
    // Written as the program writes it now: each file by its folder ("dane"
    // or "prog", the first part of the path) and a name, the rest of it.
    bool named = false;
    const char* progFolder = nullptr;   // named: the program folder it names, else this set-up's
    const char* station = nullptr;      // named: the machine it names, else this one
};
void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }

class ForeignJournal : public InterruptedRestore, public ::testing::WithParamInterface<ForeignCase>
{
};

const ForeignCase kForeign[] = {
    {"TargetOutsideBothFolders", "poza/hasla.txt", "poza/.qwil-odtw-abc123", "poza/.qwil-odtw-def456", false,
     "spoza folderu danych i folderu programu"},
    {"TargetInAFolderBelowTheData", "dane/pod/inny.txt", "dane/pod/.qwil-odtw-abc123", "", false,
     "spoza folderu danych i folderu programu"},
    {"TargetClimbingOut", "dane/../poza/hasla.txt", "dane/.qwil-odtw-abc123", "", false,
     "spoza folderu danych i folderu programu"},
    {"TargetTheJournalItself", "dane/.qwil-odtwarzanie", "dane/.qwil-odtw-abc123", "", false,
     "wskazuje plik roboczy programu"},
    {"TargetTheMessagesOfRecoveries", "dane/.qwil-odtwarzanie-komunikat", "dane/.qwil-odtw-abc123", "", false,
     "wskazuje plik roboczy programu"},
    {"TargetTheRestoresLock", "dane/.qwil-odtwarzanie-blokada", "dane/.qwil-odtw-abc123", "", false,
     "wskazuje plik roboczy programu"},
    {"FreshInAnotherFolder", "dane/notatki.txt", "poza/.qwil-odtw-abc123", "", false, "nie leży obok pliku"},
    {"FreshNotOfTheProgramsNames", "dane/notatki.txt", "dane/qwil.db", "", false, "nie ma nazwy nadanej przez program"},
    {"OldNotOfTheProgramsNames", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "poza/hasla.txt", false, "nie leży obok pliku"},
    {"OldAnotherFileOfTheFolder", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/inny.ini", false,
     "nie ma nazwy nadanej przez program"},
    {"DataFlagOnAnotherFile", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "", true, "błędnie wskazuje plik danych"},
    {"DataFileWithoutItsFlag", "dane/qwil.db", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456", false,
     "błędnie wskazuje plik danych"},
    {"NewFileAPipe", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456", false,
     "nie jest zwykłym plikiem, lecz: potok", Made::File, Made::Pipe},
    {"NewFileALinkOutside", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456", false,
     "nie jest zwykłym plikiem, lecz: dowiązanie symboliczne", Made::File, Made::Link},
    {"NewFileASecondNameOfAFileOutside", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "", false, "dowiązanie twarde",
     Made::File, Made::HardLink},
    {"NewFileAFolder", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "", false, "nie jest zwykłym plikiem, lecz: folder",
     Made::File, Made::Folder},
    {"KeptFileAPipe", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456", false,
     "nie jest zwykłym plikiem, lecz: potok", Made::File, Made::File, Made::Pipe},
    {"KeptFileALinkOutside", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456", false,
     "nie jest zwykłym plikiem, lecz: dowiązanie symboliczne", Made::File, Made::File, Made::Link},
    {"TargetAPipe", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456", false,
     "nie jest zwykłym plikiem, lecz: potok", Made::Pipe},
    {"DataFileALinkToADataFileOutside", "dane/qwil.db", "dane/.qwil-odtw-abc123", "", true,
     "nie jest zwykłym plikiem, lecz: dowiązanie symboliczne", Made::LinkToADataFileOutside, Made::DataCopy},
    {"AnotherSetUpsJournal", "inny/QWIL.INI", "inny/.qwil-odtw-abc123", "inny/.qwil-odtw-def456", false, "", Made::File,
     Made::File, Made::File, true},
    {"AnotherFolderWithOtherFiles", "inny/notatki.txt", "inny/.qwil-odtw-abc123", "", false,
     "spoza folderu danych i folderu programu"},
    {"TheDataFileInAnotherFolder", "inny/qwil.db", "inny/.qwil-odtw-abc123", "", true,
     "spoza folderu danych i folderu programu"},
    // "dane/x" is a link to the folder outside: a path through it and ".."
    // names a file outside, whatever the text says.
    {"TargetThroughALinkAndDotDot", "dane/x/../hasla.txt", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456", false,
     "spoza folderu danych i folderu programu"},
    {"DataFileThroughALinkAndDotDot", "dane/x/../qwil.db", "dane/.qwil-odtw-abc123", "", true,
     "spoza folderu danych i folderu programu", Made::DataCopy, Made::DataCopy},
    {"NewFileThroughALinkAndDotDot", "dane/notatki.txt", "dane/x/../.qwil-odtw-abc123", "", false, "nie leży obok pliku"},
    {"KeptFileThroughALinkAndDotDot", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "dane/x/../.qwil-odtw-def456", false,
     "nie leży obok pliku"},
    {"TargetASecondNameOfAFileOutside", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456", false,
     "dowiązanie twarde", Made::HardLink},
    {"KeptFileASecondNameOfAFileOutside", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456", false,
     "dowiązanie twarde", Made::File, Made::File, Made::HardLink},
    {"NamedTargetThroughALinkAndDotDot", "dane/x/../hasla.txt", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456", false,
     "spoza folderu danych i folderu programu", Made::File, Made::File, Made::File, false, true},
    {"NamedDataFileThroughALinkAndDotDot", "dane/x/../qwil.db", "dane/.qwil-odtw-abc123", "", true,
     "spoza folderu danych i folderu programu", Made::DataCopy, Made::DataCopy, Made::File, false, true},
    {"NamedNewFileThroughALinkAndDotDot", "dane/notatki.txt", "dane/x/../.qwil-odtw-abc123", "", false,
     "nie ma nazwy nadanej przez program", Made::File, Made::File, Made::File, false, true},
    {"NamedKeptFileThroughALinkAndDotDot", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/x/../.qwil-odtw-def456",
     false, "nie ma nazwy nadanej przez program", Made::File, Made::File, Made::File, false, true},
    {"NamedTargetASecondNameOfAFileOutside", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456", false,
     "dowiązanie twarde", Made::HardLink, Made::File, Made::File, false, true},
    {"NamedKeptFileASecondNameOfAFileOutside", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456",
     false, "dowiązanie twarde", Made::File, Made::File, Made::HardLink, false, true},
    {"NamedDataFileASecondNameOfAFileOutside", "dane/qwil.db", "dane/.qwil-odtw-abc123", "", true, "dowiązanie twarde",
     Made::HardLink, Made::DataCopy, Made::File, false, true},
    // Another station sharing the data folder, its own program folder not
    // to be seen from here, or at the same path on another machine.
    {"AnotherStationsJournalWhoseFolderIsNotHere", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456",
     false, "", Made::File, Made::File, Made::File, true, true, "/nie/ma/tu/stanowiska-b"},
    {"AnotherStationsJournalAtTheSamePath", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456", false, "",
     Made::File, Made::File, Made::File, true, true, nullptr, "stanowisko-b"},
};

TEST_P(ForeignJournal, IsRefusedNamingItWithNoFileChanged)
{
    const QString outside = root.filePath(QStringLiteral("poza"));
    const QString other = root.filePath(QStringLiteral("inny"));
    QDir().mkpath(outside);
    QDir().mkpath(other);
    QDir().mkpath(data + QStringLiteral("/pod"));
    WriteFile(outside + QStringLiteral("/hasla.txt"), "tajne\n");
    WriteFile(other + QStringLiteral("/QWIL.INI"), kIni);
    const auto at = [this](const char* rel) {
        return *rel ? root.path() + QLatin1Char('/') + QString::fromUtf8(rel) : QString();
    };
    const ForeignCase& c = GetParam();
    ASSERT_TRUE(QFile::link(outside, data + QStringLiteral("/x")));
    ASSERT_TRUE(QFile::link(outside, prog + QStringLiteral("/x")));
    // Another program's data file, which a recovery that followed a link
    // or a second name would overwrite with the new copy.
    const QString foreignData = outside + QStringLiteral("/inna.db");
    ASSERT_TRUE(QFile::copy(dataFile(), foreignData));
    {
        maint::Connection f(foreignData, false);
        maint::exec(f.handle(), QStringLiteral("PRAGMA journal_mode=DELETE; UPDATE FIRMY SET Adr_nazwa = 'poza'"));
    }
    // Every file it names is there, so a recovery that trusted it would act.
    const auto make = [&](const char* rel, Made how) {
        if (!*rel)
            return;
        // Where the name leads, made there without asking Qt, which would
        // take the ".." away before the link.
        QString physical = QString::fromUtf8(rel);
        physical.replace(QStringLiteral("dane/x/../"), QStringLiteral("poza/"));
        physical.replace(QStringLiteral("prog/x/../"), QStringLiteral("poza/"));
        const QString path = root.path() + QLatin1Char('/') + physical;
        const QByteArray native = QFile::encodeName(path);
        if (how != Made::File && how != Made::LinkToADataFileOutside)
            ::unlink(native.constData());
        switch (how) {
        case Made::File:
            if (!QFileInfo::exists(path))
                WriteFile(path, "byle co\n");
            break;
        case Made::Pipe:
            ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
            break;
        case Made::Link:
            ASSERT_TRUE(QFile::link(outside + QStringLiteral("/hasla.txt"), path));
            break;
        case Made::HardLink: {
            // A data file's second name is another program's data file.
            const QString foreign = path.endsWith(QStringLiteral(".db")) ? foreignData : outside + QStringLiteral("/hasla.txt");
            ASSERT_EQ(::link(QFile::encodeName(foreign).constData(), native.constData()), 0);
            break;
        }
        case Made::Folder:
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/w-srodku")));
            break;
        case Made::DataCopy:
            ASSERT_TRUE(QFile::copy(dataFile(), path));
            break;
        case Made::LinkToADataFileOutside:
            ::unlink(native.constData());
            ASSERT_TRUE(QFile::link(foreignData, path));
            break;
        }
    };
    make(c.fresh, c.freshIs);
    make(c.old, c.oldIs);
    make(c.target, c.targetIs);
    if (HasFatalFailure())
        return;
    // As the program writes it now: the folder, and the rest of the path as the name.
    const auto name = [](const char* rel) {
        return *rel ? QString::fromUtf8(rel).section(QLatin1Char('/'), 1) : QString();
    };
    const QJsonObject item =
        c.named ? QJsonObject{{"place", QString::fromUtf8(c.target).startsWith(QStringLiteral("dane/")) ? "data" : "prog"},
                              {"target", name(c.target)},
                              {"fresh", name(c.fresh)},
                              {"old", name(c.old)},
                              {"data", c.data}}
                : QJsonObject{{"target", at(c.target)}, {"fresh", at(c.fresh)}, {"old", at(c.old)}, {"data", c.data}};
    const QString namedFolder = c.progFolder ? QString::fromUtf8(c.progFolder) : QFileInfo(prog).canonicalFilePath();
    for (bool dataTurn : {false, true}) {
        QJsonObject root{{"created", "01.12.2026, godz. 09:15"}, {"dataTurn", dataTurn}, {"files", QJsonArray{item}}};
        if (c.named) {
            root.insert("version", 2);
            root.insert("progFolder", namedFolder);
            root.insert("station", c.station ? QString::fromUtf8(c.station) : db::ThisStation());
        }
        WriteFile(journal(), QJsonDocument(root).toJson());
        const auto dataBefore = Contents(data);
        const auto progBefore = Contents(prog);
        const auto outsideBefore = Contents(outside);
        const auto otherBefore = Contents(other);
        const auto belowBefore = Contents(data + QStringLiteral("/pod"));
        const std::optional<QString> refusal = RefusalOfRecovery(data, prog);
        ASSERT_TRUE(refusal.has_value()) << "the recovery did not end";
        const std::string shown = refusal->toStdString();
        if (c.otherSetUp) {
            EXPECT_TRUE(refusal->startsWith(QStringLiteral("Plik %1 jest dziennikiem odtwarzania danych innej instalacji "
                                                           "programu QWIL")
                                                .arg(journal())))
                << shown;
            EXPECT_TRUE(refusal->contains(QStringLiteral("plik ustawień leży w folderze\r\n%1\r\n")
                                              .arg(c.named ? namedFolder : QFileInfo(other).canonicalFilePath())))
                << shown;
            EXPECT_TRUE(refusal->contains(QStringLiteral("Jeśli tamtego stanowiska już nie ma, odtwórz w programie QWIL "
                                                         "na tym stanowisku tę samą kopię zapasową (z 01.12.2026, godz. 09:15)")))
                << shown;
            EXPECT_TRUE(refusal->contains(QStringLiteral("Uruchom program QWIL w tamtym folderze"))) << shown;
            EXPECT_FALSE(refusal->contains(QStringLiteral("Usuń"))) << shown;
        } else {
            EXPECT_TRUE(refusal->startsWith(QStringLiteral("Plik %1 nie jest dziennikiem odtwarzania danych").arg(journal())))
                << shown;
            EXPECT_TRUE(refusal->contains(QString::fromUtf8(c.why))) << shown;
        }
        EXPECT_TRUE(refusal->contains(QStringLiteral("żaden plik nie został zmieniony"))) << shown;
        EXPECT_EQ(Contents(data), dataBefore);
        EXPECT_EQ(Contents(prog), progBefore);
        EXPECT_EQ(Contents(outside), outsideBefore);
        EXPECT_EQ(Contents(other), otherBefore);
        EXPECT_EQ(Contents(data + QStringLiteral("/pod")), belowBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Restore, ForeignJournal, ::testing::ValuesIn(kForeign),
                         [](const ::testing::TestParamInfo<ForeignCase>& i) { return std::string(i.param.name); });

// Something other than a file under the journal's name: refused at once,
// never waited on. The start ends with the reason.
TEST_F(InterruptedRestore, APipeUnderTheJournalsNameDoesNotHangTheStart)
{
    const auto before = Contents(data);
    ASSERT_EQ(::mkfifo(QFile::encodeName(journal()).constData(), 0600), 0);
    try {
        backup::RecoverInterruptedRestore(data, prog);
        ADD_FAILURE() << "read as a journal";
    } catch (const RecoveryError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nie jest zwykłym plikiem"))) << e.message().toStdString();
    }
    EXPECT_EQ(db::FindPendingRestore(data), db::PendingRestore::Interrupted);
    StartIn start(prog);
    MessageRecorder boxes;
    {
        TStartup startup;
        EXPECT_FALSE(startup.Start({"qwil"}));
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(journal())) << boxes.last().text.toStdString();
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(journal()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left where it was";
    ::unlink(QFile::encodeName(journal()).constData());
    EXPECT_EQ(Contents(data), before);
}

// A journal that cannot be read is kept, never taken for none: the files it
// names stay as they are until it can be read, and then it is finished.
TEST_F(InterruptedRestore, AJournalThatCannotBeReadIsKeptAndFinishedOnceItCan)
{
    KillRestoreAt("data", 1);
    const QByteArray bytes = ReadAll(journal());
    const auto dataBefore = Contents(data);
    const auto progBefore = Contents(prog);
    db::FileFaultHook = [](const char* call) { return strcmp(call, "read") == 0 ? EIO : 0; };
    try {
        backup::RecoverInterruptedRestore(data, prog);
        ADD_FAILURE() << "read as none";
    } catch (const RecoveryError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie daje się odczytać pliku %1").arg(journal())))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("(błąd odczytu lub zapisu dysku)"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("Usuń ten plik"))) << e.message().toStdString();
    }
    db::FileFaultHook = nullptr;
    EXPECT_EQ(ReadAll(journal()), bytes);
    EXPECT_EQ(Contents(data), dataBefore);
    EXPECT_EQ(Contents(prog), progBefore);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), Recovery::Finished);
    backup::RecoveryMessageShown(data);
    ExpectAll(true);
}

// The outcome is kept before the journal goes; where the journal cannot go
// (the folder became read-only), the user is told so, the data stay
// closed, and once it can go the outcome is told once.
TEST_F(InterruptedRestore, AJournalThatCannotBeRemovedKeepsTheDataClosedAndIsToldOnceLater)
{
    KillRestoreAt("data", 1);
    db::FileFaultHook = [](const char* call) { return strcmp(call, "unlink") == 0 ? EROFS : 0; };
    const QString text = RefusedStart();
    db::FileFaultHook = nullptr;
    EXPECT_TRUE(text.contains(QStringLiteral("a teraz dokończone: wszystkie pliki pochodzą z kopii zapasowej. Nie udało "
                                             "się jednak usunąć jego dziennika %1 (dysk jest tylko do odczytu)")
                                  .arg(journal())))
        << text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(journal()));

    for (int start = 0; start < 2; ++start) {
        QString told;
        EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::Finished);
        EXPECT_EQ(told.count(QStringLiteral("Zostało teraz dokończone")), 1) << told.toStdString();
    }
    backup::RecoveryMessageShown(data);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), Recovery::None);
    ExpectAll(true);
}

// A message file the program did not write is never shown as its words.
TEST_F(InterruptedRestore, AMessageFileNotOfTheProgramIsIgnoredAndRemoved)
{
    const QString file = QDir(data).filePath(db::RecoveryMessageName());
    const QByteArray key(64, 'a');
    const auto entry = [&](const char* created) {
        return QJsonObject{{"key", QString::fromLatin1(key)}, {"created", created}, {"outcome", "finished"}};
    };
    QJsonArray many;
    for (int i = 0; i < 40; ++i)
        many.append(entry("01.12.2026, godz. 09:15"));
    const QByteArray cases[] = {
        QByteArray(1 << 20, 'x'),
        QJsonDocument(QJsonArray{entry("Zadzwoń pod numer 123 456 789")}).toJson(),
        QJsonDocument(many).toJson(),
        "[{\"created\": \"01.12.2026, godz. 09:15\", \"outcome\": \"finished\"}]",
    };
    for (const QByteArray& bytes : cases) {
        WriteFile(file, bytes);
        QString told;
        EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog, &told), Recovery::None);
        EXPECT_TRUE(told.isEmpty()) << told.left(200).toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

// A journal that cannot be removed once the restore is done is never told
// as success: the user reads why, the program ends, and the next start
// finishes it without touching anything entered after it.
TEST_F(InterruptedRestore, AJournalLeftAtTheEndOfARestoreIsToldAndKeepsTheDataClosed)
{
    // From the clean-up on, nothing can be removed: the data file's new
    // copy stays too, as on a share with a passing fault.
    engine.StepHook = [](const char* step) {
        if (strcmp(step, "cleanup") == 0)
            db::FileFaultHook = [](const char* call) { return strcmp(call, "unlink") == 0 ? EIO : 0; };
    };
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "told as done";
    } catch (const backup::RestorePendingError& e) {
        const std::string shown = e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Odtwarzanie danych z kopii zapasowej z 01.12.2026, godz. 09:15 zostało wykonane"))) << shown;
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nie udało się jednak usunąć jego dziennika %1 (błąd odczytu lub "
                                                        "zapisu dysku)")
                                             .arg(journal())))
            << shown;
        EXPECT_TRUE(e.message().contains(QStringLiteral("dane pozostaną zamknięte"))) << shown;
    }
    db::FileFaultHook = nullptr;
    engine.StepHook = nullptr;
    ASSERT_TRUE(QFileInfo::exists(journal()));
    EXPECT_EQ(Sides(), Side::New);
    // Stockwyn keeps away meanwhile.
    EXPECT_FALSE(db::RestoreInTheWay({data, prog}, db::RestoreAsker::Stockwyn).isEmpty());

    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::Finished);
    backup::RecoveryMessageShown(data);
    ExpectAll(true);
    Exec(QStringLiteral("UPDATE FIRMY SET Adr_nazwa = 'po odtworzeniu'"));
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::None);
    maint::Connection c(dataFile(), false);
    EXPECT_GT(maint::value(c.handle(), QStringLiteral("SELECT count(*) FROM FIRMY WHERE Adr_nazwa = 'po odtworzeniu'"))
                  .toInt(),
              0);
}

// Where the journal's name gets a file of its own (a mount that numbers
// each name apart, made here by putting a copy under the name as the link
// is given), the restore's lock is on that file: a start while it runs is
// refused as a restore that runs.
TEST_F(InterruptedRestore, AStartDuringARestoreWhoseJournalsNameHasAFileOfItsOwnIsRefused)
{
    bool linked = false;
    db::FileFaultHook = [&](const char* call) {
        if (strcmp(call, "renameat2") == 0)
            return EINVAL;
        linked = linked || (strcmp(call, "link") == 0 && !QFileInfo::exists(journal()));
        return 0;
    };
    backup::FileStepHook = [&] {
        // Just after the journal got its name by the link.
        if (linked && QFileInfo::exists(journal())) {
            linked = false;
            const QString copy = journal() + QStringLiteral("-kopia");
            QFile::copy(journal(), copy);
            ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(journal()).constData());
        }
    };
    {
        PausedRestore running(engine, archive, false, "install");
        ASSERT_TRUE(running.Reached('d'));
        db::FileFaultHook = nullptr;
        backup::FileStepHook = nullptr;
        const std::optional<QString> refusal = RefusalOfRecovery(data, prog);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_TRUE(refusal->startsWith(QStringLiteral("W programie QWIL trwa odtwarzanie"))) << refusal->toStdString();
    }
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::Undone);
    backup::RecoveryMessageShown(data);
    RemoveWorkLeftovers(data, prog);
    ExpectAll(false);
}

// A journal whose lock the file system refuses (a share without a lock
// service) is neither a running restore nor one to act on: the start and
// Stockwyn both say why, in the same words, and nothing changes.
TEST_F(InterruptedRestore, AJournalThatCannotBeLockedIsToldWithTheReasonAlike)
{
    KillRestoreAt("data", 1);
    const Folders stopped = Save();
    db::FileFaultHook = [](const char* call) { return strcmp(call, "flock") == 0 ? ENOLCK : 0; };
    const QString start = RefusedStart();
    const QString stockwyn = db::RestoreInTheWay({data, prog}, db::RestoreAsker::Stockwyn);
    db::FileFaultHook = nullptr;
    const QString says = QStringLiteral("Nie daje się zablokować pliku %1, blokady odtwarzania danych z kopii zapasowej "
                                        "(system plików nie pozwala zablokować pliku)")
                             .arg(restoreLock());
    EXPECT_TRUE(start.contains(says)) << start.toStdString();
    EXPECT_TRUE(stockwyn.startsWith(says)) << stockwyn.toStdString();
    EXPECT_FALSE(start.contains(QStringLiteral("trwa odtwarzanie"))) << start.toStdString();
    EXPECT_EQ(Save().data, stopped.data);
    EXPECT_EQ(Save().prog, stopped.prog);
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::Finished);
    backup::RecoveryMessageShown(data);
    ExpectAll(true);
}

// A file under the journal's name that is no journal and cannot be removed
// is told with its reason, by the start and by a restore alike, never as a
// restore that runs; nothing else changes.
TEST_F(InterruptedRestore, ANonJournalThatCannotBeRemovedIsToldWithTheReason)
{
    WriteFile(journal(), QByteArray());
    const Folders before = Save();
    db::FileFaultHook = [](const char* call) { return strcmp(call, "unlink") == 0 ? EPERM : 0; };
    const QString start = RefusedStart();
    QString restore;
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored";
    } catch (const BackUpError& e) {
        restore = e.message();
    }
    db::FileFaultHook = nullptr;
    for (const QString& told : {start, restore}) {
        EXPECT_TRUE(told.startsWith(QStringLiteral("Plik %1 nie jest dziennikiem odtwarzania danych zapisanym przez ten "
                                                   "program i nie daje się go usunąć (brak uprawnień).")
                                        .arg(journal())))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("trwa odtwarzanie"))) << told.toStdString();
    }
    EXPECT_EQ(Save().data, before.data);
    EXPECT_EQ(Save().prog, before.prog);
    EXPECT_TRUE(db::RestoreInTheWay({data, prog}, db::RestoreAsker::Stockwyn)
                    .contains(QStringLiteral("usunie ten dziennik albo powie, dlaczego nie może")));
    // Once it can go, the next start removes it and opens the data as they are.
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::None);
    ExpectAll(false);
}

// What a restore writes into its journal it reads back: a read that fails
// there, on a mount that numbers each name apart, is a failed restore put
// back whole, never another program's journal, and the next start has
// nothing to undo.
TEST_F(InterruptedRestore, AJournalThatCannotBeReadBackIsAFailurePutBack)
{
    db::NamesApartHook = [](const QString&) { return true; };
    // Both reads of the journal just written fail; later ones succeed.
    bool armed = false;
    int failed = 0;
    engine.StepHook = [&](const char* step) { armed = armed || strcmp(step, "journal") == 0; };
    db::FileFaultHook = [&](const char* call) {
        if (armed && failed < 2 && strcmp(call, "read") == 0) {
            ++failed;
            return EIO;
        }
        return 0;
    };
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored";
    } catch (const backup::RestorePendingError& e) {
        ADD_FAILURE() << e.message().toStdString();
    } catch (const RecoveryError& e) {
        ADD_FAILURE() << e.message().toStdString();
    } catch (const BackUpError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nie można odczytać pliku %1 (błąd odczytu lub zapisu dysku)")
                                             .arg(journal())))
            << e.message().toStdString();
    }
    db::FileFaultHook = nullptr;
    db::NamesApartHook = nullptr;
    EXPECT_EQ(failed, 2);
    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::None) << told.toStdString();
    ExpectAll(false);
}

// A restore stopped among its last steps, once its journal is gone, has
// put every file in: the next start says so, once.
TEST_F(InterruptedRestore, ARestoreStoppedAfterItsJournalWentIsToldAsDone)
{
    ASSERT_TRUE(KilledInChild([&] {
        bool journaled = false;
        backup::FileStepHook = [&] {
            journaled = journaled || QFileInfo::exists(journal());
            if (journaled && !QFileInfo::exists(journal()))
                raise(SIGKILL);
        };
        engine.Restore(archive);
    }));
    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::Finished);
    EXPECT_EQ(told, QStringLiteral("Odtwarzanie danych z kopii zapasowej z 01.12.2026, godz. 09:15 zostało wykonane: "
                                   "wszystkie pliki pochodzą z kopii zapasowej."));
    backup::RecoveryMessageShown(data);
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::None);
    ExpectAll(true);
}

// A start at any step of a running restore around its journal's naming,
// on a mount that gives every name a file of its own, finds it running:
// the lock it meets has one name that never moves.
TEST_F(InterruptedRestore, AStartAtEachStepAroundTheJournalsNamingFindsTheRestoreRunning)
{
    // On a real FUSE mount where there is one, else on a folder taken for one.
    FuseMount mount(root.path());
    if (mount.why.isEmpty()) {
        data = mount.filePath(QStringLiteral("dane"));
        prog = mount.filePath(QStringLiteral("prog"));
        engine.SettingsFile = prog + QStringLiteral("/QWIL.INI");
    }
    const Folders before = Save();
    int running = 0;
    for (bool onlyLinks : {false, true}) {
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE((onlyLinks ? "without an exclusive rename, step " : "step ") + std::to_string(n));
            Put(before);
            int told[2];
            ASSERT_EQ(::pipe(told), 0);
            const pid_t pid = fork();
            if (pid == 0) {
                ::close(told[0]);
                db::NamesApartHook = [](const QString&) { return true; };
                if (onlyLinks)
                    db::FileFaultHook = [](const char* call) { return strcmp(call, "renameat2") == 0 ? EINVAL : 0; };
                int steps = -1;
                engine.StepHook = [&](const char* step) {
                    if (strcmp(step, "journal") == 0)
                        steps = 0;
                };
                backup::FileStepHook = [&] {
                    if (steps >= 0 && ++steps == n) {
                        const char c = 'p';
                        (void)!::write(told[1], &c, 1);
                        for (;;)
                            ::pause();
                    }
                };
                try {
                    engine.Restore(archive);
                } catch (...) {
                }
                _exit(0);
            }
            ::close(told[1]);
            char c = 0;
            const bool paused = ReadWithin(told[0], &c, 30000);
            ::close(told[0]);
            if (paused) {
                // Before the journal has its name there is nothing to act
                // on; from then on the restore is found running.
                const bool journaled = QFileInfo::exists(journal());
                const Folders found = Save();
                db::NamesApartHook = [](const QString&) { return true; };
                const std::optional<QString> refusal = RefusalOfRecovery(data, prog);
                db::NamesApartHook = nullptr;
                ASSERT_TRUE(refusal.has_value());
                if (journaled) {
                    ++running;
                    EXPECT_TRUE(refusal->startsWith(QStringLiteral("W programie QWIL trwa odtwarzanie")))
                        << refusal->toStdString();
                }
                EXPECT_EQ(Save().data, found.data);
                EXPECT_EQ(Save().prog, found.prog);
            }
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            const Recovery r = TStartup::RecoverDataFolders(data, prog, nullptr);
            backup::RecoveryMessageShown(data);
            EXPECT_NE(Sides(), Side::Mixed);
            EXPECT_EQ(r == Recovery::Finished, Sides() == Side::New);
            ExpectNothingLeft();
        }
    }
    EXPECT_GE(running, 4) << "too few stops with its journal named";
    Put(before);
}

} // namespace
} // namespace restoretest
