// Stockwyn and QWIL's stock routine writing movements at the same time, from
// two processes: every row arrives and no number repeats.
#include "stockedit/TKMForm.h"

#include "platform/db/GridModel.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/MessageRecorder.h"
#include "support/QtPrint.h"
#include "support/TempDataFolder.h"
#include "support/TempIni.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

constexpr int kEach = 150;   // movements written by each program

QString sqlite3Cli(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(StockwynBesideQwil, BothProgramsWriteMovementsAtOnce)
{
    TempDataFolder folder;
    TempIni ini(QStringLiteral("[Database]\nData_path=%1\n").arg(folder.path()));
    MessageRecorder boxes;
    db::Query add(QStringLiteral("insert into TOWARY (Indeks, Symbol) values ('W', 'WSPÓLNY')"));
    add.exec();
    const int goods = int(add.lastInsertId());

    TKMForm form;
    form.Button1->trigger();
    ASSERT_TRUE(form.Data.isConnected());

    QProcess qwil;
    qwil.start(QStringLiteral(STOCK_WRITER),
               {folder.path(), QString::number(goods), QString::number(kEach)});
    ASSERT_TRUE(qwil.waitForReadyRead(30000)) << qwil.errorString().toStdString();
    ASSERT_EQ(qwil.readLine().trimmed(), "ready");

    // Stockwyn's side, as the user does it: Insert, the cells, Post.
    const int dataCol = form.RuchModel->columnOf(QStringLiteral("Data"));
    const int qtyCol = form.RuchModel->columnOf(QStringLiteral("Ilosc"));
    for (int i = 0; i < kEach; ++i) {
        form.Insert->trigger();
        const int row = form.RuchModel->rowCount() - 1;
        form.RuchModel->setData(form.RuchModel->index(row, dataCol), QDate(2024, 5, 1), Qt::EditRole);
        form.RuchModel->setData(form.RuchModel->index(row, qtyCol), 2.0, Qt::EditRole);
        form.Post->trigger();
        ASSERT_TRUE(boxes.empty()) << i << ": " << boxes.texts().join(" | ").toStdString();
    }
    ASSERT_TRUE(qwil.waitForFinished(120000));
    EXPECT_EQ(qwil.exitCode(), 0) << qwil.readAllStandardError().toStdString();

    EXPECT_EQ(sqlite3Cli(folder.filePath(), QStringLiteral("select count(*), count(distinct Pozycja), min(Pozycja), "
                                                           "max(Pozycja) from MAGRUCH")),
              QStringLiteral("%1|%1|1|%1").arg(2 * kEach));
    EXPECT_EQ(sqlite3Cli(folder.filePath(), QStringLiteral("select Ilosc, count(*) from MAGRUCH group by Ilosc")),
              QStringLiteral("1.0|%1\n2.0|%1").arg(kEach));
    // QWIL's routine changed the level; Stockwyn's movements left it alone.
    EXPECT_EQ(sqlite3Cli(folder.filePath(), QStringLiteral("select Stan from MAGSTAN")), "0.0");

    // Each side sees the other's rows after a refresh.
    EXPECT_EQ(form.Stan->text(), "");   // no level row when Stockwyn last read
    form.Refresh->trigger();
    EXPECT_EQ(form.RuchModel->rowCount(), 2 * kEach);
    EXPECT_EQ(form.Stan->text(), "0");
    db::Table card(QStringLiteral("MAGRUCH"));
    card.setRange({goods});
    card.open();
    EXPECT_EQ(card.recordCount(), 2 * kEach);
}
