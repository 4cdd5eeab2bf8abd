// A restore killed or stopped, and what the next start, the next restore
// and Stockwyn then do.
#include "tests/core/backup/RestoreHarness.h"

namespace restoretest {
namespace {

struct KillCase
{
    const char* name;
    const char* step;
    int call;
    Recovery outcome;
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledRestore : public InterruptedRestore, public ::testing::WithParamInterface<KillCase>
{
};

// The other files go in one by one, the data file last.
const KillCase kKills[] = {
    {"BeforeTheFirstFile", "install", 1, Recovery::Undone},
    {"BetweenTheFiles", "install", 2, Recovery::Undone},
    {"BeforeTheDataFilesTurn", "data-turn", 1, Recovery::Undone},
    {"AtTheDataFilesTurn", "data", 1, Recovery::Finished},
    {"WhileCleaningUp", "cleanup", 1, Recovery::Finished},
};

TEST_P(KilledRestore, IsUndoneOrFinishedAndTheUserTold)
{
    KillRestoreAt(GetParam().step, GetParam().call);
    QString told;
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog, &told), GetParam().outcome);
    const bool finished = GetParam().outcome == Recovery::Finished;
    EXPECT_TRUE(told.contains(finished ? QStringLiteral("Zostało teraz dokończone") : QStringLiteral("Zostało teraz wycofane")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("01.12.2026, godz. 09:15"))) << told.toStdString();
    // Until the user has seen it, every look tells it again.
    QString again;
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog, &again), GetParam().outcome);
    EXPECT_EQ(again, told);
    backup::RecoveryMessageShown(data);
    ExpectAll(finished);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), Recovery::None) << "done once";
}

INSTANTIATE_TEST_SUITE_P(Restore, KilledRestore, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

// A failure inside the run puts back the files already in.
TEST_F(InterruptedRestore, AFailureBetweenTheFilesPutsBackThoseAlreadyIn)
{
    for (const char* step : {"install", "data"}) {
        int calls = 0;
        engine.StepHook = [&](const char* s) {
            if (strcmp(s, step) == 0 && ++calls == (strcmp(step, "install") == 0 ? 2 : 1))
                throw BackUpError(QStringLiteral("przerwane"));
        };
        EXPECT_THROW(engine.Restore(archive), BackUpError) << step;
        ExpectAll(false);
        EXPECT_FALSE(QFileInfo::exists(journal()));
    }
    engine.StepHook = nullptr;
    EXPECT_TRUE(engine.Restore(archive));
    ExpectAll(true);
}

// The next restore deals with the journal first and says so.
TEST_F(InterruptedRestore, TheNextRestoreFinishesTheKilledOneFirst)
{
    KillRestoreAt("data", 1);
    QStringList told;
    engine.Notice = [&told](const QString& text) { told << text; };
    engine.StepHook = nullptr;
    EXPECT_TRUE(engine.Restore(archive));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("dokończone")));
    ExpectAll(true);
}

// A journal that a restore still running holds is not touched.
TEST_F(InterruptedRestore, ARunningRestoresJournalIsLeftAlone)
{
    KillRestoreAt("install", 2);
    const int fd = ::open(QFile::encodeName(restoreLock()).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const auto before = Contents(data);
    try {
        backup::RecoverInterruptedRestore(data, prog);
        ADD_FAILURE() << "taken for none";
    } catch (const RestoreRunningError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("W programie QWIL trwa odtwarzanie danych z kopii zapasowej")))
            << e.message().toStdString();
    }
    backup::RemoveLeftovers(data);
    EXPECT_EQ(Contents(data), before);
    ::close(fd);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), Recovery::Undone);
    backup::RecoveryMessageShown(data);
    ExpectAll(false);
}

// A second restore while one runs (another station, another copy of the
// program) is refused before it changes anything, whether it finds the
// running one's journal at its start or only as it goes to write its own;
// the running one, killed then, is recovered whole.
struct SecondCase
{
    const char* name;
    bool atItsJournal;   // the first one writes its journal just before the second does
};
void PrintTo(const SecondCase& c, std::ostream* os) { *os << c.name; }

class SecondRestore : public InterruptedRestore, public ::testing::WithParamInterface<SecondCase>
{
};

const SecondCase kSeconds[] = {
    {"FindingItAtItsStart", false},
    {"FindingItAsItWritesItsJournal", true},
};

TEST_P(SecondRestore, IsRefusedAndTheRunningOneRecoveredWholeOnceKilled)
{
    const bool atItsJournal = GetParam().atItsJournal;
    PausedRestore first(engine, archive, atItsJournal);
    QByteArray journalBytes;
    QMap<QString, QByteArray> dataBefore, progBefore;
    const auto firstPaused = [&] {
        ASSERT_TRUE(first.Reached('d'));
        journalBytes = ReadAll(journal());
        dataBefore = Contents(data);
        progBefore = Contents(prog);
    };
    bool released = false;
    if (atItsJournal) {
        ASSERT_TRUE(first.Reached('j'));
        // Let go just as the second one comes to replace its files.
        engine.StepHook = [&](const char* step) {
            if (strcmp(step, "replace") == 0 && !released) {
                released = true;
                first.Proceed();
                firstPaused();
            }
        };
    } else {
        firstPaused();
    }
    if (HasFatalFailure())
        return;
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "a second restore ran";
    } catch (const RestoreRunningError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("W programie QWIL trwa odtwarzanie danych z kopii zapasowej")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Poczekaj na zakończenie odtwarzania, a potem ponów odtwarzanie."))) << e.message().toStdString();
    }
    engine.StepHook = nullptr;
    ASSERT_FALSE(journalBytes.isEmpty());
    EXPECT_EQ(ReadAll(journal()), journalBytes);
    // Nothing changed, nothing new; the copies the second one had made by
    // its journal went with it.
    for (const auto& [after, before] : {std::pair{Contents(data), dataBefore}, std::pair{Contents(prog), progBefore}}) {
        if (!atItsJournal) {
            EXPECT_EQ(after, before);
        }
        for (auto it = after.begin(); it != after.end(); ++it)
            EXPECT_EQ(before.value(it.key(), "missing"), it.value()) << it.key().toStdString();
    }

    first.Kill();
    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::Finished);
    EXPECT_TRUE(told.contains(QStringLiteral("Zostało teraz dokończone"))) << told.toStdString();
    backup::RecoveryMessageShown(data);
    ExpectAll(true);
}

INSTANTIATE_TEST_SUITE_P(Restore, SecondRestore, ::testing::ValuesIn(kSeconds),
                         [](const ::testing::TestParamInfo<SecondCase>& i) { return std::string(i.param.name); });

// QWIL started while a restore runs elsewhere says so and ends without
// opening the data; started after it, it finishes what the restore left.
TEST_F(InterruptedRestore, AStartWhileARestoreRunsEndsWithoutOpeningTheData)
{
    PausedRestore running(engine, archive, false);
    ASSERT_TRUE(running.Reached('d'));
    const auto dataBefore = Contents(data);
    const auto progBefore = Contents(prog);
    StartIn start(prog);
    MessageRecorder boxes;
    {
        TStartup startup;
        EXPECT_FALSE(startup.Start({"qwil"}));
        EXPECT_FALSE(db::Database::main().isOpen());
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    const QString text = boxes.last().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("W programie QWIL trwa odtwarzanie danych z kopii zapasowej"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Program zostanie teraz zamknięty."))) << text.toStdString();
    EXPECT_EQ(Contents(data), dataBefore);
    EXPECT_EQ(Contents(prog), progBefore);

    running.Kill();
    boxes.clear();
    {
        TStartup startup;
        EXPECT_TRUE(startup.Start({"qwil"}));
    }
    db::Database::main().closeAll();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Zostało teraz dokończone"))) << boxes.last().text.toStdString();
    EXPECT_EQ(Sides(), Side::New);
    ExpectNothingLeft();
}

// A recovery whose message was never shown (the program stopped first):
// the next start shows it, and only once.
TEST_F(InterruptedRestore, AMessageNotYetShownIsShownByTheNextStart)
{
    KillRestoreAt("install", 2);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), Recovery::Undone);
    StartIn start(prog);
    MessageRecorder boxes;
    for (int k = 0; k < 2; ++k) {
        TStartup startup;
        EXPECT_TRUE(startup.Start({"qwil"}));
    }
    db::Database::main().closeAll();
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Information);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("z 01.12.2026, godz. 09:15"))) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Zostało teraz wycofane"))) << boxes.last().text.toStdString();
    EXPECT_EQ(Sides(), Side::Old);
    ExpectNothingLeft();
}

// A recovery that fails for a reason other than another program holding the
// data file says that reason and that the restore waits for the next start;
// it never sends the user to close a program that is not there.
struct FailureCase
{
    const char* name;
    const char* killAt;
    int call;
    bool folderInTheWay;   // else a write error injected at the recovery's first step
    const char* says;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailingRecovery : public InterruptedRestore, public ::testing::WithParamInterface<FailureCase>
{
};

const FailureCase kFailures[] = {
    {"AWriteErrorWhileFinishing", "data", 1, false, "(brak miejsca na dysku)"},
    {"AWriteErrorWhileUndoing", "install", 2, false, "(brak miejsca na dysku)"},
    {"AFolderWhereAKeptFileReturns", "install", 2, true, "notatki.txt (w tym miejscu jest folder)"},
};

TEST_P(FailingRecovery, SaysWhyAndThatTheRestoreWaits)
{
    const FailureCase& c = GetParam();
    KillRestoreAt(c.killAt, c.call);
    const bool finish = strcmp(c.killAt, "data") == 0;
    const QString notes = data + QStringLiteral("/notatki.txt");
    bool first = true;
    backup::FileStepHook = [&] {
        if (!std::exchange(first, false))
            return;
        if (!c.folderInTheWay)
            throw BackUpError(QStringLiteral("Nie można zapisać pliku %1 (brak miejsca na dysku).").arg(notes));
        QFile::remove(notes);
        QDir().mkpath(notes + QStringLiteral("/w-srodku"));
    };
    const QString text = RefusedStart();
    backup::FileStepHook = nullptr;
    EXPECT_FALSE(text.contains(QStringLiteral("Zamknij tamten program"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
    EXPECT_TRUE(text.contains(finish ? QStringLiteral("zostanie dokończone przy następnym uruchomieniu programu")
                                     : QStringLiteral("zostanie wycofane przy następnym uruchomieniu programu")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("uruchom program ponownie."))) << text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(journal()));

    if (c.folderInTheWay)
        QDir(notes).removeRecursively();
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), finish ? Recovery::Finished : Recovery::Undone);
    backup::RecoveryMessageShown(data);
    ExpectAll(finish);
}

INSTANTIATE_TEST_SUITE_P(Restore, FailingRecovery, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// The start-up recovers before it opens anything, shows what it does, and
// tells the user.
TEST_F(InterruptedRestore, TheNextStartFinishesItAndSaysSo)
{
    KillRestoreAt("data", 1);
    StartIn start(prog);
    MessageRecorder boxes;
    QStringList shown;
    TProgressObserver observer;
    QObject::connect(&observer, &TProgressObserver::OnDescriptionChange, [&] { shown << observer.Description(); });
    {
        TStartup startup;
        ASSERT_TRUE(startup.Start({"qwil"})) << boxes.texts().join('|').toStdString();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Information);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Zostało teraz dokończone"))) << boxes.last().text.toStdString();
        EXPECT_EQ(SqlHelpers::value(QStringLiteral("SELECT count(*) FROM FIRMY WHERE Adr_nazwa = 'zmieniona'")).toInt(), 0);
        EXPECT_GT(SqlHelpers::value(QStringLiteral("SELECT count(*) FROM Przelew")).toInt(), 0);
    }
    db::Database::main().closeAll();
    EXPECT_TRUE(shown.contains(QStringLiteral("Dokańczanie przerwanego odtwarzania danych:\nqwil.db"))) << shown.join('|').toStdString();
    EXPECT_FALSE(Progressor().Active());
    EXPECT_EQ(ReadAll(data + QStringLiteral("/notatki.txt")), QByteArray("notatka\n"));
    EXPECT_EQ(CompanyName(), QStringLiteral("Zakład Usługowy \"Źdźbło\""));
    EXPECT_FALSE(QFileInfo::exists(journal()));
}

// A start that cannot finish it now says what waits and what to do, and
// leaves the journal for the next start.
TEST_F(InterruptedRestore, AStartWithTheDataFileHeldElsewhereSaysTheRestoreWaits)
{
    KillRestoreAt("data", 1);
    StartIn start(prog);
    MessageRecorder boxes;
    {
        Holder holder(dataFile());
        ASSERT_TRUE(holder.holding());
        TStartup startup;
        EXPECT_FALSE(startup.Start({"qwil"}));
    }
    ASSERT_EQ(boxes.count(), 1);
    const QString text = boxes.last().text;
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Odtwarzanie danych z kopii zapasowej z 01.12.2026, godz. 09:15 zostało "
                                               "przerwane i czeka na dokończenie, ale plik danych jest otwarty w innym "
                                               "programie")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Zamknij tamten program, a potem uruchom ten program ponownie."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Data_path"))) << text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(journal()));
    EXPECT_EQ(Sides(), Side::Mixed);   // as the stop left it, for the next start

    boxes.clear();
    {
        TStartup startup;
        EXPECT_TRUE(startup.Start({"qwil"}));
    }
    db::Database::main().closeAll();
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(Sides(), Side::New);
    ExpectNothingLeft();
}

// A failed data turn whose journal cannot be taken back either: the user is
// told what is true, the program ends without opening the data again, and
// the next start finishes the restore and says so.
TEST_F(InterruptedRestore, ARestoreThatCanBeNeitherFinishedNorUndoneEndsTheProgramAndWaits)
{
    {
        IniFile ini(engine.SettingsFile);
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Backup_path"), dest);
        ASSERT_TRUE(ini.UpdateFile());
    }
    StartIn start(prog);
    MessageRecorder boxes;
    {
        // Taken before this process opens the file: the engine's locks are
        // not a second program's in a child forked while it is open.
        Holder holder(dataFile());
        ASSERT_TRUE(holder.holding());
        TStartup startup;
        ASSERT_TRUE(startup.Start({"qwil"})) << boxes.texts().join('|').toStdString();
        ASSERT_TRUE(boxes.empty()) << boxes.texts().join('|').toStdString();
        // The journal's rewrite after the refused data turn fails, as on a full disk.
        MainForm->BackUp321->StepHook = [](const char* step) {
            if (strcmp(step, "data-turn-back") == 0)
                throw BackUpError(QStringLiteral("Brak miejsca na dysku."));
        };
        bool leftOpen = false;
        WhenModal<TfrmBackUp>([&leftOpen](TfrmBackUp* form) {
            form->rdgActionType->Button(1)->click();
            OnNextModal([](QWidget* w) {
                auto* dlg = qobject_cast<TdlgSelect*>(w);
                ASSERT_NE(dlg, nullptr);
                dlg->lstBackUpSelect->setCurrentRow(0);
                QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            });
            QTest::mouseClick(form->btnDo, Qt::LeftButton);
            leftOpen = form->isVisible();
            if (leftOpen)
                form->done(QDialog::Rejected);
        });
        ASSERT_TRUE(MainForm->runEntry(QStringLiteral("Backup")));
        EXPECT_FALSE(leftOpen) << "the window stays open";

        ASSERT_EQ(boxes.count(), 1) << boxes.texts().join('|').toStdString();
        const QString text = boxes.last().text;
        EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
        for (const char* says : {"Odtwarzanie danych z kopii zapasowej z 01.12.2026, godz. 09:15 nie zostało dokończone",
                                 "Plik danych jest otwarty w innym programie", "Brak miejsca na dysku.",
                                 "Odtwarzanie zostanie dokończone przy następnym uruchomieniu programu",
                                 "Zamknij tamten program, a potem uruchom ten program ponownie.",
                                 "Program zostanie teraz zamknięty."})
            EXPECT_TRUE(text.contains(QString::fromUtf8(says))) << says << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Dane nie zostały zmienione"))) << text.toStdString();
        EXPECT_TRUE(MainForm->Terminated());
        EXPECT_FALSE(db::Database::main().isOpen()) << "the data opened again";
        EXPECT_TRUE(QFileInfo::exists(journal()));
        EXPECT_EQ(Sides(), Side::Mixed);
    }
    db::Database::main().closeAll();

    boxes.clear();
    {
        TStartup startup;
        ASSERT_TRUE(startup.Start({"qwil"})) << boxes.texts().join('|').toStdString();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Information);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Zostało teraz dokończone"))) << boxes.last().text.toStdString();
    }
    db::Database::main().closeAll();
    EXPECT_EQ(Sides(), Side::New);
    ExpectNothingLeft();
}

// A failure before the data file's turn whose putting back fails too: told
// as waiting, never as unchanged, and undone by the next start.
TEST_F(InterruptedRestore, AFailureThatCannotBePutBackIsToldAndUndoneByTheNextStart)
{
    struct Unhook
    {
        ~Unhook() { backup::FileStepHook = nullptr; }
    } unhook;
    int installs = 0;
    engine.StepHook = [&installs](const char* s) {
        if (strcmp(s, "install") == 0 && ++installs == 2) {
            // The first step of putting back fails, as a lost disk would.
            backup::FileStepHook = [] {
                backup::FileStepHook = nullptr;
                throw BackUpError(QStringLiteral("Błąd wejścia-wyjścia."));
            };
            throw BackUpError(QStringLiteral("Nie można zapisać pliku QWIL.INI."));
        }
    };
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored";
    } catch (const backup::RestorePendingError& e) {
        for (const char* says : {"nie powiodło się", "Nie można zapisać pliku QWIL.INI.", "Błąd wejścia-wyjścia.",
                                 "zostaną przywrócone przy następnym uruchomieniu programu"})
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(says))) << says << "\n" << e.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(journal()));
    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::Undone);
    EXPECT_TRUE(told.contains(QStringLiteral("Zostało teraz wycofane"))) << told.toStdString();
    backup::RecoveryMessageShown(data);
    ExpectAll(false);
}

// Stockwyn never edits a folder that a restore is replacing, or left half
// replaced: what it would write there the next start would throw away.
TEST_F(InterruptedRestore, StockwynWaitsForTheRestoreAndLosesNoEdit)
{
    KillRestoreAt("data", 1);
    StartIn start(prog);   // where Stockwyn finds the settings file
    StockData stock;
    const auto connectRefused = [&](const QString& says) {
        try {
            stock.connect(data);
            ADD_FAILURE() << "connected";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(says)) << e.message().toStdString();
        }
        EXPECT_FALSE(stock.isConnected());
    };
    connectRefused(QStringLiteral("Uruchom program QWIL: dokończy albo wycofa odtwarzanie"));
    {
        // A restore running in QWIL holds the restore's lock.
        const int fd = ::open(QFile::encodeName(restoreLock()).constData(), O_RDONLY);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        connectRefused(QStringLiteral("trwa odtwarzanie danych z kopii zapasowej"));
        ::close(fd);
    }
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::Finished);

    // Connected before a restore starts, it holds the data file: the restore
    // is put back whole, and Stockwyn's edit stays.
    Exec(QStringLiteral("INSERT INTO TOWARY (Indeks, Symbol) VALUES ('W', 'WSPÓLNY')"));
    stock.connect(data);
    ASSERT_TRUE(stock.isConnected());
    ASSERT_TRUE(stock.TTowary.locate(QStringLiteral("Symbol"), QStringLiteral("WSPÓLNY"), false, false));
    stock.insertMovement();
    stock.Table2.setValue(QStringLiteral("Data"), QStringLiteral("2026-12-02"));
    stock.Table2.setValue(QStringLiteral("Ilosc"), 7.0);
    stock.postMovement();
    Exec(QStringLiteral("UPDATE FIRMY SET Adr_nazwa = 'zmieniona'"));
    WriteFile(data + QStringLiteral("/notatki.txt"), "inna\n");
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored under Stockwyn";
    } catch (const BackUpError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Plik danych jest otwarty w innym programie"))) << e.message().toStdString();
    }
    stock.disconnect();
    EXPECT_EQ(ReadAll(data + QStringLiteral("/notatki.txt")), QByteArray("inna\n"));
    EXPECT_FALSE(QFileInfo::exists(journal()));
    maint::Connection c(dataFile(), false);
    EXPECT_EQ(maint::value(c.handle(), QStringLiteral("SELECT count(*) FROM MAGRUCH WHERE Ilosc = 7")).toInt(), 1);
}

// Each outcome once, and only where it happened: a stopped restore met by a
// restore just as that one begins is finished, told in the restore's own
// message, and never again by the next start; the restore chosen is not run.
TEST_F(InterruptedRestore, AStoppedRestoreFoundAsARestoreBeginsIsToldThereOnce)
{
    const Folders before = Save();
    KillRestoreAt("data", 1);
    const Folders stopped = Save();
    Put(before);
    // Back to before it, then a restore that finds it only after its first look.
    QStringList notices;
    engine.Notice = [&notices](const QString& text) { notices << text; };
    engine.StepHook = [&](const char* step) {
        if (strcmp(step, "replace") == 0)
            Put(stopped);
    };
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored over a stopped restore";
    } catch (const backup::RecoveredFirstError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Poprzednie odtwarzanie danych z kopii zapasowej z 01.12.2026")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("najpierw je dokończono"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("ponów odtwarzanie."))) << e.message().toStdString();
        EXPECT_EQ(e.toldFolder, data);
        backup::RecoveryMessageShown(e.toldFolder);
    }
    engine.StepHook = nullptr;
    EXPECT_TRUE(notices.isEmpty()) << notices.join('|').toStdString();
    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::None);
    EXPECT_TRUE(told.isEmpty()) << told.toStdString();
    ExpectAll(true);
}

// Another installation sharing the data folder, whose station is gone for
// good: a restore from here of the same archive takes its stopped restore
// over in the data folder, says so, and then restores whole. Another archive
// is refused, as the start is, with nothing changed.
TEST_F(InterruptedRestore, AnotherInstallationsStoppedRestoreIsTakenOverByARestoreOfTheSameArchive)
{
    const QString otherArchive = engine.Backup(0, QDateTime(QDate(2026, 11, 3), QTime(8, 0)));
    KillRestoreAt("data", 1);
    QJsonObject root = QJsonDocument::fromJson(ReadAll(journal())).object();
    ASSERT_EQ(root.value("version").toInt(), 2);
    root.insert("progFolder", "/stanowisko-b/qwil");
    WriteFile(journal(), QJsonDocument(root).toJson());
    const auto dataBefore = Contents(data);
    const auto progBefore = Contents(prog);

    const QString refusal = RefusedStart();
    EXPECT_TRUE(refusal.contains(QStringLiteral("innej instalacji programu QWIL"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("/stanowisko-b/qwil"))) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral("Usuń"))) << refusal.toStdString();
    StartIn start(prog);
    {
        StockData stock;
        try {
            stock.connect(data);
            ADD_FAILURE() << "Stockwyn connected";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Uruchom program QWIL w tamtym folderze"))) << e.message().toStdString();
        }
    }
    EXPECT_THROW(engine.Restore(otherArchive), RecoveryError);
    EXPECT_EQ(Contents(data), dataBefore);
    EXPECT_EQ(Contents(prog), progBefore);

    QStringList notices;
    engine.Notice = [&notices](const QString& text) { notices << text; };
    engine.StepHook = nullptr;
    EXPECT_TRUE(engine.Restore(archive));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("przerwane w innej instalacji programu QWIL")))
        << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains(QStringLiteral("dokończone w folderze danych"))) << notices.first().toStdString();
    RemoveWorkLeftovers(data, prog);
    ExpectAll(true);
}

// A start just after a restore has given an old file its kept name, before
// its journal is there, leaves the file alone: the restore ends whole. The
// kept file is a second name of the old one, or, on a mount that numbers
// each name apart, a copy; either way it holds the old bytes.
TEST_F(InterruptedRestore, AStartJustAsAKeptFileGetsItsNameLeavesItAlone)
{
    int told[2], go[2];
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(told[0]);
        ::close(go[1]);
        const QString folder = data;
        const auto keptThere = [&folder] {
            for (const QString& name : QDir(folder).entryList({QStringLiteral(".qwil-odtw-*")}, QDir::Files | QDir::Hidden))
                if (ReadAll(QDir(folder).filePath(name)) == "inna\n")
                    return true;
            return false;
        };
        bool paused = false;
        backup::FileStepHook = [&] {
            if (!paused && keptThere()) {
                paused = true;
                char c = 'k';
                (void)!::write(told[1], &c, 1);
                (void)!::read(go[0], &c, 1);
            }
        };
        char c = 'f';
        try {
            c = engine.Restore(archive) ? 'r' : 'u';
        } catch (...) {
        }
        (void)!::write(told[1], &c, 1);
        _exit(0);
    }
    ::close(told[1]);
    ::close(go[0]);
    // Whatever fails below, the paused restore does not outlive the test.
    struct Ended
    {
        pid_t pid;
        int told, go;
        ~Ended()
        {
            ::close(go);
            ::close(told);
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } ended{pid, told[0], go[1]};
    char c = 0;
    ASSERT_TRUE(ReadWithin(told[0], &c, 30000));
    ASSERT_EQ(c, 'k');
    ASSERT_FALSE(QFileInfo::exists(journal())) << "paused too late: the journal is there";
    const auto kept = [&] {
        const QStringList names = QDir(data).entryList({QStringLiteral(".qwil-odtw-*")}, QDir::Files | QDir::Hidden)
                                  + QDir(prog).entryList({QStringLiteral(".qwil-odtw-*")}, QDir::Files | QDir::Hidden);
        return names.join(QLatin1Char(' ')).toStdString();
    };
    const std::string before = kept();
    EXPECT_FALSE(before.empty());
    try {
        EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::None);
    } catch (const BackUpError& e) {
        ADD_FAILURE() << "the start refused: " << e.message().toStdString();
    }
    EXPECT_EQ(kept(), before);
    (void)!::write(go[1], &c, 1);
    ASSERT_TRUE(ReadWithin(told[0], &c, 30000));
    EXPECT_EQ(c, 'r') << "the restore did not end whole";
    waitpid(pid, nullptr, 0);
    ended.pid = -1;
    ExpectAll(true);
}

// Stockwyn looks before it opens the data: at a restore's data turn it says
// the restore runs, not that the data are busy.
TEST_F(InterruptedRestore, StockwynAtARestoresDataTurnSaysTheRestoreRuns)
{
    PausedRestore first(engine, archive, false);
    ASSERT_TRUE(first.Reached('d'));
    StartIn start(prog);
    StockData stock;
    try {
        stock.connect(data);
        ADD_FAILURE() << "connected";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("W programie QWIL trwa odtwarzanie danych z kopii zapasowej")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Poczekaj na zakończenie odtwarzania, a potem połącz się ponownie.")))
            << e.message().toStdString();
    }
    first.Kill();
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::Finished);
    backup::RecoveryMessageShown(data);
    ExpectAll(true);
}

// What is written or copied is the file that was checked. The data file
// swapped for a second name of another program's file after its check:
// refused, the other file never written. A file swapped for a link to a
// private file outside just before its kept copy is made: refused, the
// private file never copied into the data folder.
TEST_F(InterruptedRestore, AFileSwappedAfterItsCheckIsNeitherWrittenNorCopied)
{
    const QString outside = root.filePath(QStringLiteral("poza"));
    QDir().mkpath(outside);
    const QString foreign = outside + QStringLiteral("/inna.db");
    ASSERT_TRUE(QFile::copy(dataFile(), foreign));
    {
        maint::Connection f(foreign, false);
        maint::exec(f.handle(), QStringLiteral("PRAGMA journal_mode=DELETE; UPDATE FIRMY SET Adr_nazwa = 'poza'"));
    }
    const QString secret = outside + QStringLiteral("/hasla.txt");
    WriteFile(secret, "tajne\n");
    ASSERT_TRUE(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner));
    const auto swap = [&](const QString& target, const QString& by, bool hard) {
        const QString x = QDir(data).filePath(QStringLiteral("x"));
        QFile::remove(x);
        if (hard)
            ASSERT_EQ(::link(QFile::encodeName(by).constData(), QFile::encodeName(x).constData()), 0);
        else
            ASSERT_TRUE(QFile::link(by, x));
        ASSERT_EQ(::rename(QFile::encodeName(x).constData(), QFile::encodeName(target).constData()), 0);
    };
    const QByteArray foreignBefore = ReadAll(foreign);
    const auto noSecretWithin = [&] {
        for (const QString& folder : {data, prog})
            for (auto [name, bytes] : Contents(folder).asKeyValueRange())
                EXPECT_FALSE(bytes.contains("tajne")) << name.toStdString();
    };

    // The data file, between its last check and the engine's open.
    bool dataTurn = false, swapped = false;
    engine.StepHook = [&](const char* step) { dataTurn = dataTurn || strcmp(step, "data") == 0; };
    backup::FileStepHook = [&] {
        if (dataTurn && !swapped) {
            swapped = true;
            swap(dataFile(), foreign, true);
        }
    };
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored into the swapped file";
    } catch (const BackUpError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("został zmieniony w trakcie odtwarzania"))) << e.message().toStdString();
    }
    backup::FileStepHook = nullptr;
    engine.StepHook = nullptr;
    EXPECT_TRUE(swapped);
    EXPECT_EQ(ReadAll(foreign), foreignBefore);
    EXPECT_FALSE(QFileInfo::exists(journal()));

    // A kept file made as a copy (no hard links here), its target swapped
    // for a link just before; the restore then fails and is put back.
    const QString notes = QDir(data).filePath(QStringLiteral("notatki.txt"));
    QFile::remove(notes);
    WriteFile(notes, "inna\n");
    QFile::remove(dataFile());
    ASSERT_TRUE(QFile::copy(foreign, dataFile()));
    // The first kept file is the notes'. Were it kept, a failure after it
    // would put it back.
    // Swapped as the kept copy is made: at the refused link, or, on a
    // mount that numbers names apart and so never links, at the copy's
    // permissions (the second file the run makes).
    int made = 0;
    db::FileFaultHook = [&](const char* call) {
        const bool link = strcmp(call, "link") == 0;
        if (!link && !(strcmp(call, "fchmod") == 0 && ++made == 2))
            return 0;
        if (!QFileInfo(notes).isSymLink())
            swap(notes, secret, false);
        return link ? EPERM : 0;
    };
    engine.StepHook = [](const char* step) {
        if (strcmp(step, "install") == 0)
            throw BackUpError(QStringLiteral("przerwano"));
    };
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "kept a file swapped for a link";
    } catch (const BackUpError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("został zmieniony w trakcie odtwarzania"))) << e.message().toStdString();
    }
    db::FileFaultHook = nullptr;
    engine.StepHook = nullptr;
    noSecretWithin();
    EXPECT_EQ(ReadAll(secret), QByteArray("tajne\n"));
    EXPECT_FALSE(QFileInfo::exists(journal()));
}

} // namespace
} // namespace restoretest
