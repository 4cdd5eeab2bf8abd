// A second program writing stock movements through QWIL's own stock routine,
// for the test of Stockwyn and QWIL writing at once.
// Usage: stock_writer <data folder> <goods key> <count>
#include "documents/goods/Goods.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: stock_writer <folder> <goods> <count>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int goods = std::atoi(argv[2]);
    const int n = std::atoi(argv[3]);
    try {
        db::Database::main().open(folder);
        std::printf("ready\n");
        std::fflush(stdout);
        for (int i = 0; i < n; ++i)
            WriteStockMovement(goods, i % 2 == 1, QDate(2024, 5, 1), 1.0, 0);
        db::Database::main().closeAll();
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
