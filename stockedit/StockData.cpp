#include "stockedit/StockData.h"

#include "platform/db/Keys.h"
#include "platform/files/PendingRestore.h"
#include "platform/files/RestoreJournal.h"
#include "platform/ini/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The range key of movements and level while no posted goods is current:
// no goods has it.
constexpr int kNoGoods = -1;

const QString kKodTw = QStringLiteral("Kod_tw");
const QString kTowarNo = QStringLiteral("TowarNo");

} // namespace

StockData::StockData()
    : db_(QStringLiteral("STOCKWYN")), TTowary(QStringLiteral("TOWARY"), db_),
      Table2(QStringLiteral("MAGRUCH"), db_), Table6(QStringLiteral("MAGSTAN"), db_)
{
    TTowary.setIndexName(QStringLiteral("Symbol"));
    Table2.setIndexName(QString());   // the key: TowarNo, Data, Pozycja
    Table6.setIndexName(QString());
    auto fillTowarNo = [this](db::Table& t) { t.setValue(kTowarNo, currentGoodsKey()); };
    Table2.onNewRecord = [fillTowarNo](db::Table& t) {
        fillTowarNo(t);
        t.setValue(QStringLiteral("Wydanie"), false);   // a receipt until ticked; never NULL
    };
    Table6.onNewRecord = fillTowarNo;
    TTowary.afterScroll = [this](db::Table&) { followGoods(); };
    TTowary.afterPost = [this](db::Table&) { followGoods(); };
    TTowary.afterCancel = [this](db::Table&) { followGoods(); };
    TTowary.afterDelete = [this](db::Table&) { followGoods(); };
    TTowary.afterInsert = [this](db::Table&) { followGoods(); };
}

StockData::~StockData()
{
    disconnect();
}

void StockData::connect(const QString& folder)
{
    disconnect();
    try {
        // Looked for before the data file is opened, which a restore may hold
        // exclusively at its data file's turn: the user reads what waits and
        // what QWIL will do with it, not that the data are busy.
        const QString inTheWay = db::RestoreInTheWay(
            {folder, QFileInfo(GetIniFileName()).absolutePath(), QFileInfo(GetIniFileName()).fileName()},
            db::RestoreAsker::Stockwyn);
        if (!inTheWay.isEmpty())
            throw db::DbError(inTheWay);
        db_.open(folder);
        // Looked for again with the data file open: from here on a restore
        // cannot replace it, so one started later is undone whole.
        QString unchecked;
        switch (db::FindPendingRestore(folder, &unchecked)) {
        case db::PendingRestore::None:
            break;
        case db::PendingRestore::Running:
            throw db::DbError(db::RestoreRunningText(folder, db::RestoreAsker::Stockwyn));
        case db::PendingRestore::Unknown:
            throw db::DbError(db::UncheckedRestoreText(folder, unchecked, db::RestoreAsker::Stockwyn));
        case db::PendingRestore::Interrupted:
            throw db::DbError(QStringLiteral("Odtwarzanie danych z kopii zapasowej zostało przerwane "
                                             "w chwili łączenia się z bazą danych w folderze\r\n%1\r\n"
                                             "Połącz się ponownie.")
                                  .arg(QDir::toNativeSeparators(folder)));
        }
        detailKey_ = kNoGoods;
        Table2.setRange({kNoGoods});
        Table6.setRange({kNoGoods});
        TTowary.open();
        Table2.open();
        Table6.open();
        followGoods();
    } catch (...) {
        disconnect();
        throw;
    }
}

void StockData::disconnect()
{
    Table6.close();
    Table2.close();
    TTowary.close();
    if (db_.isOpen())
        db_.closeAll();
}

// --- goods ------------------------------------------------------------------------

QString StockData::orderOfColumn(const QString& field)
{
    return field.compare(QStringLiteral("Indeks"), Qt::CaseInsensitive) == 0 ? QStringLiteral("IDX_Symbol")
                                                                             : QStringLiteral("Symbol");
}

void StockData::setGoodsOrder(const QString& indexName)
{
    postDetails();
    TTowary.setIndexName(indexName);
}

bool StockData::searchGoods(const QString& text)
{
    postDetails();
    const QStringList fields = TTowary.indexFields();
    if (text.isEmpty() || fields.isEmpty())
        return false;
    return TTowary.locate(fields.first(), text, true, true);
}

void StockData::insertGoods()
{
    postDetails();
    TTowary.append();
}

void StockData::postGoods()
{
    TTowary.post();
}

void StockData::deleteGoods()
{
    const int key = currentGoodsKey();
    if (key < 0) {
        TTowary.remove();   // a new row: nothing stored yet
        return;
    }
    Table2.cancel();
    Table6.cancel();
    db::Transaction tr(db_);
    DeleteByKey(db_, QStringLiteral("MAGSTAN"), kTowarNo, key);
    DeleteByKey(db_, QStringLiteral("MAGRUCH"), kTowarNo, key);
    DeleteByKey(db_, QStringLiteral("MAGCENY"), kTowarNo, key);
    TTowary.remove();
    tr.commit();
}

int StockData::currentGoodsKey() const
{
    if (!TTowary.isOpen() || TTowary.isEmpty() || TTowary.state() == db::DataSetState::Insert)
        return kNoGoods;
    return TTowary.asInt(kKodTw);
}

void StockData::requireGoods() const
{
    if (currentGoodsKey() == kNoGoods)
        throw db::DbError(QStringLiteral("Najpierw wybierz lub zapisz towar."));
}

void StockData::followGoods()
{
    const int key = currentGoodsKey();
    if (key == detailKey_ || !Table2.isOpen())
        return;
    postDetails();   // a row in edit belongs to the goods it was started on
    detailKey_ = key;
    Table2.setRange({key});
    Table6.setRange({key});
    Table2.first();
    Table6.first();
}

// --- movements and level ----------------------------------------------------------------

void StockData::insertMovement()
{
    requireGoods();
    postDetails();
    Table2.append();
}

void StockData::postMovement()
{
    if (!Table2.isEditing())
        return;
    db::Transaction tr(db_);
    if (Table2.state() == db::DataSetState::Insert)
        Table2.setValue(QStringLiteral("Pozycja"), NextId(db_, QStringLiteral("MAGRUCH"), QStringLiteral("Pozycja")));
    Table2.post();
    tr.commit();
}

void StockData::deleteMovement()
{
    Table2.remove();
}

void StockData::refresh()
{
    postDetails();
    TTowary.refresh();
    Table2.refresh();
    Table6.refresh();
}

void StockData::editLevel()
{
    requireGoods();
    Table6.edit();   // an empty level starts a new row
}

void StockData::postLevel()
{
    Table6.post();
}

void StockData::postDetails()
{
    postMovement();
    postLevel();
}
