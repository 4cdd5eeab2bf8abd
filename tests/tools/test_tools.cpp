// Every program of tools/ answers a request for its usage on standard output
// and ends well, without a display and without writing a file; a wrong call
// gets the usage on standard error. Neither is ever taken for a file name.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

QStringList ToolFiles() { return QString::fromUtf8(QWIL_TOOL_FILES).split(QLatin1Char('|'), Qt::SkipEmptyParts); }

std::string ToolName(const ::testing::TestParamInfo<QString>& info)
{
    std::string name = QFileInfo(info.param).fileName().toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

struct ToolRun
{
    int exitCode = -1;
    QString out, err;
    QStringList left;   // what the run left in its working folder
};

// The tool run in an empty folder of its own; display says whether it may
// reach one (the offscreen platform), or none at all.
ToolRun RunTool(const QString& file, const QStringList& arguments, bool display)
{
    QTemporaryDir folder;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.path());
    p.start(file, arguments);
    ToolRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return r;
}

class Tool : public ::testing::TestWithParam<QString>
{
};

INSTANTIATE_TEST_SUITE_P(Tools, Tool, ::testing::ValuesIn(ToolFiles()), ToolName);

TEST_P(Tool, AnswersHelpWithItsUsageOnStandardOutput)
{
    const QString name = QFileInfo(GetParam()).fileName();
    const QStringList asked[] = {{"--help"}, {"-h"}, {"wynik.pdf", "--help"}, {"-h", "wynik.pdf", "drugi"}};
    for (const QStringList& arguments : asked) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ToolRun r = RunTool(GetParam(), arguments, false);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("Użycie: ") + name + QLatin1Char(' '))) << r.out.toStdString();
        EXPECT_GT(r.out.count(QLatin1Char('\n')), 1) << "says what it does: " << r.out.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_TRUE(r.left.isEmpty()) << r.left.join(", ").toStdString();
    }
}

TEST_P(Tool, AWrongCallGetsTheUsageOnStandardErrorAndWritesNothing)
{
    const QString name = QFileInfo(GetParam()).fileName();
    const QStringList wrong[] = {{}, {"--pdf", "wynik.pdf"}};
    for (const QStringList& arguments : wrong) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ToolRun r = RunTool(GetParam(), arguments, true);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // After whatever Qt says of its surroundings.
        EXPECT_TRUE(r.err.contains(QStringLiteral("Użycie: ") + name + QLatin1Char(' '))) << r.err.toStdString();
        EXPECT_TRUE(r.left.isEmpty()) << r.left.join(", ").toStdString();
    }
}

} // namespace
