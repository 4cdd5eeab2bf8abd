/*
 * Tests the process-wide progress tracker returned by Progressor() and the TProgressObserver
 * objects that listen to it. An observer receives events from construction onward, since most
 * tests never call AddObserver. Each observer turns position changes into events through its own
 * accuracy band. The tracker nests operations and restores the outer position, description and
 * override cursor on each inner Finish. SetUp and TearDown reset the tracker around every test and
 * check that the cursor stack ends empty.
 */
#include "core/startup/Progress.h"

#include "support/IdleProgress.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Writes down every event an observer receives, with the value it could read then.
struct Recorder
{
    // The lambdas capture this and o by reference, so both must outlive any progress call. Each
    // handler reads the observer's value when the signal fires, which shows whether the value was
    // stored before the signal.
    explicit Recorder(TProgressObserver& o)
    {
        QObject::connect(&o, &TProgressObserver::OnStart, [this] { events << "start"; });
        QObject::connect(&o, &TProgressObserver::OnFinish, [this] { events << "finish"; });
        QObject::connect(&o, &TProgressObserver::OnProgressChange, [this, &o] {
            events << QString("pos:%1").arg(o.Position());
        });
        QObject::connect(&o, &TProgressObserver::OnDescriptionChange, [this, &o] {
            events << "desc:" + o.Description();
        });
    }
    QStringList events;
};

// Reports ArrowCursor when no override is set, so tests can compare shapes without a null check.
Qt::CursorShape OverrideShape()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

class ProgressTest : public ::testing::Test
{
protected:
    // WaitCursor is the shape that later checks expect while an outermost operation runs.
    void SetUp() override
    {
        ResetProgress();
        Progressor().SetBusyCursor(Qt::WaitCursor);
    }
    // FinishProgress closes any operation a test left open, so the cursor check applies to every
    // test.
    void TearDown() override
    {
        FinishProgress();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "cursor stack left unbalanced";
    }
};

} // namespace

// The band is position divided by accuracy. With accuracy 5, positions 6 and 9 fall in band 1 like
// 5, and 14 in band 2 like 10. With accuracy 3, 7, 8 and 6 are all band 2, and 2 drops to band 0.
TEST_F(ProgressTest, AccuracyFiresOncePerBand)
{
    struct Case { int accuracy; QList<int> positions; QStringList expected; };
    const QList<Case> cases = {
        {2, {0, 1, 2, 3, 4}, {"pos:2", "pos:4"}},
        {5, {1, 2, 3, 4, 5, 6, 9, 10, 14}, {"pos:5", "pos:10"}},
        {1, {1, 2, 2, 3}, {"pos:1", "pos:2", "pos:3"}},
        {3, {7, 8, 6, 2}, {"pos:7", "pos:2"}},   // back down into an earlier band fires too
    };
    for (const Case& c : cases) {
        // A fresh reset per case, because the fixture runs SetUp only once for the whole loop.
        SetUp();
        TProgressObserver o;
        o.SetAccuracy(c.accuracy);
        Recorder r(o);
        Progressor().Start();
        // Drops the start report, so only position events are compared.
        r.events.clear();
        for (int p : c.positions)
            Progressor().SetPosition(p);
        EXPECT_EQ(r.events, c.expected) << "accuracy " << c.accuracy;
        Progressor().Finish();
    }
}

TEST_F(ProgressTest, AccuracyIsClampedToOneToFifty)
{
    TProgressObserver o;
    EXPECT_EQ(o.Accuracy(), 5);
    o.SetAccuracy(0);
    EXPECT_EQ(o.Accuracy(), 1);
    o.SetAccuracy(100);
    EXPECT_EQ(o.Accuracy(), 50);
    o.SetAccuracy(-7);
    EXPECT_EQ(o.Accuracy(), 1);
}

TEST_F(ProgressTest, OutermostStartReportsValuesBeforeStart)
{
    TProgressObserver o;
    o.SetAccuracy(1);
    Recorder r(o);
    Progressor().StartAt(3, "Liczenie");
    // The initial position and description are announced before OnStart, so a handler of start
    // already sees them.
    EXPECT_EQ(r.events, (QStringList{"pos:3", "desc:Liczenie", "start"}));
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    Progressor().Finish();
    EXPECT_EQ(r.events.last(), "finish");
    EXPECT_FALSE(Progressor().Active());
}

// Only the outermost Start and Finish fire start and finish. The inner StartAt reports its own
// values, and the inner Finish reports the restored 40 and "A".
TEST_F(ProgressTest, NestedOperationRestoresOuterValuesAndFiresStartFinishOnce)
{
    TProgressObserver o;
    o.SetAccuracy(1);
    Recorder r(o);
    Progressor().StartAt(0, "A");
    Progressor().SetPosition(40);
    Progressor().StartAt(0, "B");
    EXPECT_EQ(Progressor().Depth(), 2);
    // The inner operation changes the cursor; finishing it must give back the busy one.
    Progressor().SetBusyCursor(Qt::CrossCursor);
    EXPECT_EQ(OverrideShape(), Qt::CrossCursor);
    Progressor().SetPosition(7);
    Progressor().Finish();

    EXPECT_TRUE(Progressor().Active());
    EXPECT_EQ(Progressor().Position(), 40);
    EXPECT_EQ(Progressor().Description(), "A");
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);

    Progressor().Finish();
    EXPECT_EQ(r.events, (QStringList{"desc:A", "start", "pos:40", "pos:0", "desc:B", "pos:7",
                                     "pos:40", "desc:A", "finish"}));
    EXPECT_FALSE(Progressor().Active());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Finish without a matching Start still notifies, but pops no cursor.
TEST_F(ProgressTest, FinishWhenIdleStillReportsFinishAndLeavesCursorAlone)
{
    TProgressObserver o;
    Recorder r(o);
    Progressor().Finish();
    EXPECT_EQ(r.events, QStringList{"finish"});
    EXPECT_FALSE(Progressor().Active());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ProgressTest, SameValueTwiceNotifiesOnce)
{
    TProgressObserver o;
    o.SetAccuracy(1);
    Recorder r(o);
    Progressor().Start();
    r.events.clear();
    Progressor().SetPosition(5);
    Progressor().SetPosition(5);
    Progressor().SetDescription("Drukowanie");
    Progressor().SetDescription("Drukowanie");
    EXPECT_EQ(r.events, (QStringList{"pos:5", "desc:Drukowanie"}));
}

// With accuracy 2, positions 4 and 5 are both band 2, while position 0 is band 0.
TEST_F(ProgressTest, DisabledObserverHearsNothingAndKeepsItsLastPosition)
{
    TProgressObserver o;
    o.SetAccuracy(2);
    Recorder r(o);
    o.SetEnabled(false);
    Progressor().StartAt(4, "x");
    Progressor().Finish();
    EXPECT_TRUE(r.events.isEmpty());

    // Had the disabled observer taken position 4, moving to 5 would be in the same band.
    o.SetEnabled(true);
    Progressor().Start();
    r.events.clear();
    Progressor().SetPosition(5);
    EXPECT_EQ(r.events, QStringList{"pos:5"});
}

// An abort survives a nested StartAt and is cleared only when a new outermost Start begins.
TEST_F(ProgressTest, AbortIsClearedByTheNextOutermostStart)
{
    TProgressObserver o;
    Progressor().Start();
    o.Abort();
    EXPECT_TRUE(Progressor().AbortRequested());
    Progressor().StartAt(0, "inner");
    EXPECT_TRUE(Progressor().AbortRequested());
    Progressor().Finish();
    Progressor().Finish();
    Progressor().Start();
    EXPECT_FALSE(Progressor().AbortRequested());
}

TEST_F(ProgressTest, ObserverRegistersOnceAndLeavesWhenDestroyed)
{
    // Construction already registers an observer, so the explicit AddObserver must not add it a
    // second time.
    const int before = Progressor().ObserverCount();
    auto o = std::make_unique<TProgressObserver>();
    Progressor().AddObserver(o.get());
    EXPECT_EQ(Progressor().ObserverCount(), before + 1);
    // Deleting another observer from inside a handler must not upset the delivery.
    auto victim = std::make_unique<TProgressObserver>();
    // Resetting victim inside the handler also unregisters it while OnStart is still being
    // delivered.
    QObject::connect(o.get(), &TProgressObserver::OnStart, [&victim] { victim.reset(); });
    Progressor().Start();
    EXPECT_EQ(victim, nullptr);
    o.reset();
    EXPECT_EQ(Progressor().ObserverCount(), before);
}
