// The restore stopped, and its calls failed, at every step in turn.
#include "tests/core/backup/RestoreHarness.h"

namespace restoretest {
namespace {

class StoppedRestore : public SetUpMatrix
{
};

const StopCase kStops[] = {
    {"ThatSucceeds", false, false},
    {"WhoseDataFileIsHeldByAnotherProgram", true, false},
    {"WhoseDataFolderIsTheProgramFolder", false, true},
    {"OnAFileSystemWithoutExclusiveRenameOrLinks", false, false, true},
};

// The run, then the next start's recovery, stopped at every step they take
// on the file system in turn: every stop leaves all files old or all new.
// Each goes once unstopped, showing the files at each step, and is stopped
// where those files are new.
TEST_P(StoppedRestore, EveryStopOfTheRunAndOfItsRecoveryLeavesAllOldOrAllNew)
{
    const Folders before = Save();
    int told = 0, stops = 0;
    FromPausedRestore([&] {
        Put(before);
        const RunEnd whole = Run({.traceStates = true});
        ASSERT_FALSE(whole.killed);
        {
            Side side = Side::Mixed;
            Recovery r = Recovery::None;
            NextStart(&side, &r, "run not stopped");
            if (HasFatalFailure())
                return;
            // The whole run: restored, or put back when the data file was held.
            EXPECT_EQ(side, GetParam().held ? Side::Old : Side::New) << whole.message.toStdString();
            EXPECT_EQ(r, Recovery::None);
        }
        // The states whose recovery was stopped at each of its steps.
        QSet<QByteArray> swept;
        for (auto at = whole.states.begin(); at != whole.states.end(); ++at) {
            ++stops;
            Side side = Side::Mixed;
            Recovery r = Recovery::None;
            if (swept.contains(at.value())) {
                Started(at.value(), &side, &r);
                told += r != Recovery::None;
                continue;
            }
            std::string where;
            if (const FolderFiles* left = StopFromTheTrace(whole, at.value())) {
                PutFiles(*left);
                where = "run stopped at file step " + std::to_string(at.key()) + " (the traced run's files)";
            } else {
                Put(before);
                const RunEnd run = Run({.stopAtStep = at.key()});
                ASSERT_TRUE(run.killed) << "not stopped at file step " << at.key() << ", which the traced run took";
                where = "run stopped at " + run.stop;
                ExpectState(at.value(), where);
            }
            const Folders stopped = Save();
            NextStart(&side, &r, where);
            if (HasFatalFailure())
                return;
            told += r != Recovery::None;
            swept.insert(at.value());
            // The recovery unstopped, then a second stop inside it, at each
            // of its steps in turn.
            Put(stopped);
            QHash<QByteArray, FolderFiles> recoveryFiles;
            const QList<QByteArray> recovery = RecoveryStates(StopsFromTheTrace() ? &recoveryFiles : nullptr);
            for (int m = 0; m <= recovery.size(); ++m) {
                const bool whole = m == 0;
                const std::string inner = where + (whole ? ", its recovery not stopped" : ", its recovery stopped at step " + std::to_string(m));
                Side second = Side::Mixed;
                Recovery r2 = Recovery::None;
                if (whole || !Started(recovery[m - 1], &second, &r2)) {
                    const auto left = whole ? recoveryFiles.cend() : recoveryFiles.constFind(recovery[m - 1]);
                    if (left != recoveryFiles.cend() && left->whole) {
                        PutFiles(*left);
                    } else if (!whole) {
                        Put(stopped);
                        const bool killed = KilledInChild([&] {
                            NameAsARecovery();
                            int steps = 0;
                            backup::FileStepHook = [&] {
                                if (++steps == m)
                                    raise(SIGKILL);
                            };
                            db::FileFaultHook = [](const char* call) { return GetParam().noLinks ? WithoutLinks(call) : 0; };
                            backup::RecoverInterruptedRestore(data, prog);
                            RemoveWorkLeftovers(data, prog);
                        });
                        ASSERT_TRUE(killed) << inner << ": not stopped, though the traced recovery took that step";
                        ExpectState(recovery[m - 1], inner);
                    }
                    NextStart(&second, &r2, inner);
                    if (HasFatalFailure())
                        return;
                }
                EXPECT_EQ(second, side) << inner;
                // Whichever step stopped it, the user is still told.
                EXPECT_EQ(r2, r) << inner;
            }
        }
    });
    // Both decisions were met on the way (the held run only ever undoes).
    EXPECT_GT(stops, 20);
    EXPECT_GT(told, 5);
    Put(before);
}

INSTANTIATE_TEST_SUITE_P(Restore, StoppedRestore, ::testing::ValuesIn(kStops), SetUpName);

// A failed call is a stop too: each call of the run fails in turn, and the
// run is then stopped at each step of what it does after (the journal
// written back, the files put back), the next start's recovery run whole.
// What the run told the user, and what the next start then does and tells,
// must both be true of the files.
class FailedRestore : public SetUpMatrix
{
};

TEST_P(FailedRestore, AfterEveryFailedCallEveryStopLeavesAllOldOrAllNewAndWhatWasToldTrue)
{
    const Folders before = Save();
    int failed = 0, stops = 0;
    FromPausedRestore([&] {
        Put(before);
        const RunEnd plain = Run({.traceCalls = true});
        ASSERT_FALSE(plain.killed);
        ASSERT_EQ(plain.outcome, GetParam().held ? Outcome::Failed : Outcome::Restored) << plain.message.toStdString();
        for (int call = 1; call <= plain.calls.size(); ++call) {
            // The next piece of one file's bytes fails as the first did.
            if (call > 1 && plain.calls[call - 1].startsWith(QStringLiteral("write@"))
                && plain.calls[call - 1] == plain.calls[call - 2])
                continue;
            ++failed;
            stops += EveryStopAfterFailing({.failCall = call}, before);
            if (HasFatalFailure())
                return;
        }
    });
    EXPECT_GT(failed, 30);
    EXPECT_GT(stops, 30);
    Put(before);
}

// With the data file held, its turn fails on its own, so that the journal's
// write-back meets the failed call.
INSTANTIATE_TEST_SUITE_P(Restore, FailedRestore, ::testing::ValuesIn(kStops), SetUpName);

// The calls after a journal has been renamed into place: the journal is the
// state, whatever fails then.
struct FailedCallCase
{
    const char* name;
    const char* throwAt;   // the engine step whose work fails first, if any
    const char* after;     // the engine step the call follows
    const char* call;
    int nth;               // of such calls after it
};
void PrintTo(const FailedCallCase& c, std::ostream* os) { *os << c.name; }

class FailedCall : public RestoreMatrix, public ::testing::WithParamInterface<FailedCallCase>
{
protected:
    const StopCase& SetUpCase() const override
    {
        static const StopCase plain{"ThatSucceeds", false, false};
        return plain;
    }
};

// The first read after the step is the read-back of the journal just put
// under its name.
const FailedCallCase kFailedCalls[] = {
    {"TheDataTurnsJournalCannotBeReadBackAtFirst", nullptr, "data-turn", "read", 1},
    {"TheJournalWrittenBackCannotBeReadBackAtFirst", "data", "data-turn-back", "read", 1},
    // The first look after the data file's turn is at the data file itself.
    {"TheLookAtTheDataFileFailsAtItsTurn", nullptr, "data", "statx", 1},
    // The clean-up's second look is at the data file's new copy, just before
    // it removes it: the kept files must stay while the copy may.
    {"TheLookAtTheDataCopyFailsAsTheRunCleansUp", nullptr, "cleanup", "statx", 2},
};

TEST_P(FailedCall, ThenEveryStopLeavesAllOldOrAllNewAndWhatWasToldTrue)
{
    const FailedCallCase& c = GetParam();
    const Folders before = Save();
    FromPausedRestore([&] {
        Put(before);
        const RunEnd plain = Run({.traceCalls = true, .throwAt = c.throwAt});
        int call = 0;
        for (int i = 0, seen = 0; i < plain.calls.size() && call == 0; ++i) {
            const QStringList parts = plain.calls[i].split(QLatin1Char('@'));
            if (parts.value(2) == QLatin1String(c.after))
                seen = std::max(seen, 1);
            if (seen > 0 && parts.value(0) == QLatin1String(c.call) && seen++ == c.nth)
                call = i + 1;
        }
        ASSERT_GT(call, 0) << "no call " << c.call << " number " << c.nth << " after engine step " << c.after << " in\n"
                           << plain.calls.join(QLatin1Char('\n')).toStdString();
        EveryStopAfterFailing({.failCall = call, .throwAt = c.throwAt}, before);
    });
    Put(before);
}

INSTANTIATE_TEST_SUITE_P(Restore, FailedCall, ::testing::ValuesIn(kFailedCalls),
                         [](const ::testing::TestParamInfo<FailedCallCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace restoretest
