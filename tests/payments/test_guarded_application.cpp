// The program's application object: an error thrown from a window's handler
// gives the Polish error box and the program goes on.
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(GuardedApplication, ErrorsFromHandlersGiveABoxAndTheProgramGoesOn)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(GUARD_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The silent abort shows nothing; an error of no known type still gets a box.
    EXPECT_EQ(lines, QStringList({u"error|Błąd bazy danych: dysk pełny."_s, u"error|Ilość nie może być ujemna."_s,
                                  u"error|Nie zainstalowano żadnej drukarki."_s, u"error|Archiwum jest uszkodzone."_s,
                                  u"error|Wystąpił nieoczekiwany błąd programu."_s, u"error|Z kolejki zdarzeń."_s,
                                  u"alive"_s}));
}
