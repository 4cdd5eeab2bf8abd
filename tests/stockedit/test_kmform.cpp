// Stockwyn's window driven offscreen: connecting, goods, movements and level,
// with QWIL's own connection on the same data file beside it.
#include "stockedit/GoodsInspector.h"
#include "stockedit/TKMForm.h"

#include "platform/db/GridModel.h"
#include "platform/db/Query.h"
#include "support/GoodsRows.h"
#include "support/MessageRecorder.h"
#include "support/QtPrint.h"
#include "support/TempDataFolder.h"
#include "support/TempIni.h"
#include "support/Typing.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Drives TKMForm, a stock editor window, offscreen against a temporary data folder that a
// temporary ini names, while the folder keeps its own connection open. The free helpers write
// straight into the data file through db::Query to seed movements, run SQL, read single values and
// count rows. The fixture triggers the form's actions and reads back its models, grids and
// inspector. Message boxes go to MessageRecorder, which records them and can give preset answers
// instead of showing them. The models stay empty until the form connects, so each test calls
// connectForm or triggers Button1 itself before it checks any goods, movements or level.
void addMovement(int towarNo, const QString& date, int pozycja, double qty)
{
    db::Query q;
    q.setSql(QStringLiteral("insert into MAGRUCH (TowarNo, Data, Pozycja, Wydanie, Ilosc, FirmaNo) "
                            "values (:t, :d, :p, 0, :q, 0)"));
    q.setParam(QStringLiteral("t"), towarNo);
    q.setParam(QStringLiteral("d"), date);
    q.setParam(QStringLiteral("p"), pozycja);
    q.setParam(QStringLiteral("q"), qty);
    q.exec();
}

// Runs SQL that returns no rows. Tests use it to seed level rows or to break the schema before the
// form connects.
void execMain(const QString& sql)
{
    db::Query q(sql);
    q.exec();
}

QVariant scalar(const QString& sql)
{
    db::Query q(sql);
    q.open();
    return q.isEmpty() ? QVariant() : q.value(0);
}

// The argument is a table name, optionally followed by a where clause, such as "MAGRUCH where
// Pozycja = 43".
int count(const QString& where) { return scalar(QStringLiteral("select count(*) from ") + where).toInt(); }

} // namespace

class Stockwyn : public ::testing::Test {
protected:
    TempDataFolder folder;   // QWIL's own connection stays open on it
    // Points Data_path at the folder. Failure tests rewrite or remove this ini before they trigger
    // Button1.
    TempIni ini{QStringLiteral("[Database]\nData_path=%1\n").arg(folder.path())};
    MessageRecorder boxes;
    // Declared last, so the form is built after the folder and ini it reads and is destroyed
    // before them.
    TKMForm form;

    void connectForm()
    {
        form.Button1->trigger();
        // ASSERT inside a void helper only leaves the helper; the message lists every recorded
        // box, which shows why the connection failed.
        ASSERT_TRUE(form.Data.isConnected()) << boxes.texts().join(" | ").toStdString();
    }
    // Moving the goods grid's current row is what selects the goods whose movements and level the
    // form then shows.
    void chooseGoods(int row) { form.dbgTowary->setCurrentIndex(form.TowaryModel->index(row, 0)); }
    QStringList goodsShown() const
    {
        QStringList out;
        // Column 1 holds Symbol, as the incremental search test shows through TTowary.asString.
        for (int r = 0; r < form.TowaryModel->rowCount(); ++r)
            out << form.TowaryModel->index(r, 1).data().toString();
        return out;
    }
    // Types into a cell of the movements grid and ends the cell editor with Enter.
    void typeCell(int row, const QString& field, const QString& text)
    {
        const QModelIndex at = form.RuchModel->index(row, form.RuchModel->columnOf(field));
        // columnOf returns -1 for a field that is not shown, which gives an invalid index; the
        // assertion names the field.
        ASSERT_TRUE(at.isValid()) << field.toStdString();
        form.dbgRuch->setCurrentIndex(at);
        form.dbgRuch->edit(at);
        // indexWidget returns the editor that edit() just opened; the grid is expected to use a
        // QLineEdit for these cells.
        auto* editor = qobject_cast<QLineEdit*>(form.dbgRuch->indexWidget(at));
        ASSERT_NE(editor, nullptr) << field.toStdString();
        // Selecting the old text first makes the typed text replace it instead of being added to
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();   // the view commits a cell on its next turn
    }
    void checkIssue(int row)
    {
        const QModelIndex at = form.RuchModel->index(row, form.RuchModel->columnOf(QStringLiteral("Wydanie")));
        form.dbgRuch->setCurrentIndex(at);
        // Space toggles the check box of the current Wydanie cell; the assertion confirms it ended
        // up checked.
        QTest::keyClick(form.dbgRuch, Qt::Key_Space);
        ASSERT_EQ(at.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    }
    QStringList movementCell(const QString& field) const
    {
        QStringList out;
        for (int r = 0; r < form.RuchModel->rowCount(); ++r)
            out << form.RuchModel->index(r, form.RuchModel->columnOf(field)).data().toString();
        return out;
    }
};

TEST_F(Stockwyn, ConnectsAndDisconnectsWithItsStatusTexts)
{
    addGoods(QStringLiteral("I1"), QStringLiteral("ŚRUBA"));
    EXPECT_EQ(form.windowTitle(), "Edytor stanów magazynowych 2.0");
    EXPECT_EQ(form.StatusText(), "Brak połączenia z bazą danych.");

    // The status names the connected folder's path.
    const QString connected = QStringLiteral("Połączony z ") + folder.path();
    for (int round = 0; round < 2; ++round) {   // a second connect reopens everything
        form.Button1->trigger();
        EXPECT_EQ(form.StatusText(), connected) << round;
        EXPECT_EQ(goodsShown(), QStringList{"ŚRUBA"}) << round;
        EXPECT_TRUE(form.Table2.isOpen() && form.Table6.isOpen());
    }

    // Button3 disconnects: every table closes and the goods model empties.
    form.Button3->trigger();
    EXPECT_EQ(form.StatusText(), "Rozłączony");
    EXPECT_FALSE(form.TTowary.isOpen() || form.Table2.isOpen() || form.Table6.isOpen());
    // The connection itself is gone, so QWIL can have the data file alone.
    EXPECT_FALSE(form.Data.database().isOpen());
    EXPECT_EQ(form.TowaryModel->rowCount(), 0);
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join(" | ").toStdString();

    // Zamknij while disconnected: "Rozłączony", then the window closes.
    form.show();
    form.Button2->trigger();
    EXPECT_EQ(form.StatusText(), "Rozłączony");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Stockwyn, FailedConnectionsLeaveNothingOpen)
{
    // A folder that does not exist.
    ini.writeText(QStringLiteral("[Database]\nData_path=%1/brak\n").arg(folder.path()));
    form.Button1->trigger();
    EXPECT_EQ(form.StatusText(), "Połączenie nie powiodło się");
    // A missing folder should give exactly one error box that names the problem.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageRecorder::Kind::Error);
    EXPECT_TRUE(boxes.last().text.contains("nie istnieje")) << boxes.last().text.toStdString();
    EXPECT_FALSE(form.Data.database().isOpen());

    // A data file whose level table is missing: goods and movements opened
    // first are closed again, and so is the connection.
    ini.writeText(QStringLiteral("[Database]\nData_path=%1\n").arg(folder.path()));
    // Dropping MAGSTAN makes the connection fail after goods and movements have opened, which
    // checks that they are closed again.
    execMain(QStringLiteral("drop table MAGSTAN"));
    // Clears the earlier box so the count covers only this attempt.
    boxes.clear();
    form.Button1->trigger();
    EXPECT_EQ(form.StatusText(), "Połączenie nie powiodło się");
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(form.TTowary.isOpen() || form.Table2.isOpen() || form.Table6.isOpen());
    EXPECT_FALSE(form.Data.database().isOpen());
}

TEST_F(Stockwyn, WithoutAnIniFileTheCurrentFolderIsTheDataFolder)
{
    addGoods(QStringLiteral("I1"), QStringLiteral("GWÓŹDŹ"));
    ini.remove();
    // The working directory is restored right after the trigger so later tests do not run from the
    // data folder; the status then ends with an empty path.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    form.Button1->trigger();
    QDir::setCurrent(before);
    EXPECT_EQ(form.StatusText(), "Połączony z ");
    EXPECT_EQ(goodsShown(), QStringList{"GWÓŹDŹ"});
}

TEST_F(Stockwyn, ChosenGoodsShowsOnlyItsMovementsAndLevel)
{
    const int a = addGoods(QStringLiteral("A"), QStringLiteral("ALFA"));
    const int b = addGoods(QStringLiteral("B"), QStringLiteral("BETA"));
    addGoods(QStringLiteral("C"), QStringLiteral("GAMMA"));
    // ALFA gets one movement and BETA two; GAMMA gets none and no level row.
    addMovement(a, QStringLiteral("2024-01-02"), 1, 5);
    addMovement(b, QStringLiteral("2024-01-03"), 2, 7);
    addMovement(b, QStringLiteral("2024-01-04"), 3, 8.5);
    execMain(QStringLiteral("insert into MAGSTAN (TowarNo, Stan) values (%1, 5), (%2, 15.5)").arg(a).arg(b));
    connectForm();

    // After connecting, the first goods, ALFA, is current; quantities show three decimals with a
    // comma.
    EXPECT_EQ(movementCell(QStringLiteral("Ilosc")), QStringList{"5,000"});
    EXPECT_EQ(form.Stan->text(), "5");
    chooseGoods(1);
    EXPECT_EQ(form.TTowary.asInt("Kod_tw"), b);
    EXPECT_EQ(movementCell(QStringLiteral("Data")), (QStringList{"03.01.2024", "04.01.2024"}));
    EXPECT_EQ(movementCell(QStringLiteral("Ilosc")), (QStringList{"7,000", "8,500"}));
    EXPECT_EQ(form.Stan->text(), "15,5");
    chooseGoods(2);   // no movements, no level row
    EXPECT_EQ(form.RuchModel->rowCount(), 0);
    EXPECT_EQ(form.Stan->text(), "");

    // Column headers and the hidden goods key.
    EXPECT_EQ(form.RuchModel->columnOf("TowarNo"), -1);
    QStringList captions;
    for (int c = 0; c < form.RuchModel->columnCount(); ++c)
        captions << form.RuchModel->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"Data", "Ilość", "Kod Firmy", "Rozchód"}));
}

TEST_F(Stockwyn, GoodsSortAndIncrementalSearch)
{
    addGoods(QStringLiteral("30"), QStringLiteral("AKUMULATOR"));
    addGoods(QStringLiteral("10"), QStringLiteral("ŻARÓWKA"));
    addGoods(QStringLiteral("20"), QStringLiteral("KABEL"));
    connectForm();
    // Symbol order: AKUMULATOR, KABEL, ŻARÓWKA.
    EXPECT_EQ(goodsShown(), (QStringList{"AKUMULATOR", "KABEL", "ŻARÓWKA"}));   // by symbol

    // Under IDX_Symbol the order follows Indeks 10, 20, 30, which reverses the symbol order for
    // these rows.
    form.SortGoodsBy(0);   // by index, then symbol
    EXPECT_EQ(form.TTowary.indexName(), "IDX_Symbol");
    EXPECT_EQ(goodsShown(), (QStringList{"ŻARÓWKA", "KABEL", "AKUMULATOR"}));
    form.SortGoodsBy(1);
    EXPECT_EQ(form.TTowary.indexName(), "Symbol");

    form.dbgTowary->setFocus();
    // Typing "ka" in symbol order lands on KABEL, row 1; adding "x" matches nothing, so the row
    // stays.
    QTest::keyClicks(form.dbgTowary, "ka");
    EXPECT_EQ(form.TTowary.asString("Symbol"), "KABEL");
    EXPECT_EQ(form.dbgTowary->currentIndex().row(), 1);
    QTest::keyClicks(form.dbgTowary, "x");   // no match: stays on KABEL
    EXPECT_EQ(form.TTowary.asString("Symbol"), "KABEL");
}

TEST_F(Stockwyn, GoodsAreAddedThroughTheInspectorAndDeletedWithTheirStockRows)
{
    const int old = addGoods(QStringLiteral("S1"), QStringLiteral("STARY"));
    addMovement(old, QStringLiteral("2024-02-01"), 1, 3);
    execMain(QStringLiteral("insert into MAGSTAN (TowarNo, Stan) values (%1, 3)").arg(old));
    execMain(QStringLiteral("insert into MAGCENY (TowarNo, CenaNo, Nazwa, Cena) values (%1, 1, 'hurt', 9)").arg(old));
    connectForm();

    // An existing goods is shown, not edited.
    auto* symbol = qobject_cast<QLineEdit*>(form.Inspector->editor("Symbol"));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->text(), "STARY");
    // An existing goods is shown read-only until GoodsInsert makes the editors writable.
    EXPECT_TRUE(symbol->isReadOnly());
    QStringList order;
    for (const GoodsInspector::Row& r : GoodsInspector::rows())
        order << r.field;
    EXPECT_EQ(order, (QStringList{"Indeks", "SWW", "Symbol", "Nazwa", "jm", "Cena", "jm_w_opak", "jm_2_jm", "kod_gr",
                                  "Rabat", "VAT_st", "Info", "WalutaNo"}));
    // Nazwa uses a taller multi-line editor; its newline is stored as char(10).
    EXPECT_EQ(form.Inspector->editor("Nazwa")->height(), 70);

    form.GoodsInsert->trigger();
    EXPECT_FALSE(symbol->isReadOnly());
    symbol->setText(QStringLiteral("NOWY"));
    qobject_cast<QLineEdit*>(form.Inspector->editor("Indeks"))->setText(QStringLiteral("N1"));
    qobject_cast<QPlainTextEdit*>(form.Inspector->editor("Nazwa"))->setPlainText(QStringLiteral("Nowy towar\nz dwiema liniami"));
    // A dot in Cena and a comma in Rabat are both read as decimal separators, so the table holds
    // 12.5 and 2.5.
    qobject_cast<QLineEdit*>(form.Inspector->editor("Cena"))->setText(QStringLiteral("12.50"));
    qobject_cast<QLineEdit*>(form.Inspector->editor("Rabat"))->setText(QStringLiteral("2,5"));
    form.GoodsPost->trigger();
    ASSERT_TRUE(boxes.empty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_EQ(count(QStringLiteral("TOWARY where Symbol = 'NOWY' and Indeks = 'N1' and Cena = 12.5 and Rabat = 2.5 "
                                   "and Nazwa = 'Nowy towar' || char(10) || 'z dwiema liniami'")),
              1);
    // The new goods sorts before STARY, and its price is shown again with a comma as "12,50".
    EXPECT_EQ(goodsShown(), (QStringList{"NOWY", "STARY"}));
    EXPECT_EQ(form.Inspector->editor("Cena")->property("text").toString(), "12,50");

    // A price that does not read keeps the new goods in insert.
    form.GoodsInsert->trigger();
    // An unreadable price gives one box and keeps the record in Insert; GoodsCancel then drops it.
    qobject_cast<QLineEdit*>(form.Inspector->editor("Cena"))->setText(QStringLiteral("dużo"));
    form.GoodsPost->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Podana wartość nie jest liczbą.");
    EXPECT_EQ(form.TTowary.state(), db::DataSetState::Insert);
    form.GoodsCancel->trigger();
    boxes.clear();

    // Delete asks; "Nie" keeps everything, "Tak" takes the stock rows too.
    chooseGoods(1);
    ASSERT_EQ(form.TTowary.asInt("Kod_tw"), old);
    // The preset No answer must leave both goods; the Yes answer that follows removes STARY's
    // level, movement and price rows with it.
    boxes.answerNext(MessageRecorder::Button::No);
    form.GoodsDelete->trigger();
    EXPECT_EQ(boxes.last().text, "Czy usunąć ten rekord ?");
    EXPECT_EQ(count(QStringLiteral("TOWARY")), 2);
    boxes.answerNext(MessageRecorder::Button::Yes);
    form.GoodsDelete->trigger();
    EXPECT_EQ(count(QStringLiteral("TOWARY")), 1);
    for (const char* t : {"MAGSTAN", "MAGRUCH", "MAGCENY"})
        EXPECT_EQ(count(QString::fromLatin1(t)), 0) << t;
    EXPECT_EQ(goodsShown(), QStringList{"NOWY"});
}

TEST_F(Stockwyn, MovementsAreInsertedEditedAndDeletedInTheGrid)
{
    const int g = addGoods(QStringLiteral("G"), QStringLiteral("GRUSZKA"));
    const int other = addGoods(QStringLiteral("H"), QStringLiteral("HUBA"));
    // New movements should be numbered after this one, so they get 42 and 43 even though they
    // belong to another goods.
    addMovement(other, QStringLiteral("2023-12-31"), 41, 1);   // the largest number so far
    execMain(QStringLiteral("insert into MAGSTAN (TowarNo, Stan) values (%1, 100)").arg(g));
    connectForm();
    ASSERT_EQ(form.TTowary.asInt("Kod_tw"), g);

    // Two movements of one goods on one day, a receipt and an issue. The first
    // as typed: Insert opens the date cell, Tab goes on to the next one.
    ASSERT_TRUE(ActivateWindow(&form));
    form.Insert->trigger();
    TypeAtFocus(QStringLiteral("05.03.2024"));
    PressAtFocus(Qt::Key_Tab);
    TypeAtFocus(QStringLiteral("2.5"));
    PressAtFocus(Qt::Key_Tab);
    // The third cell in column order is Kod Firmy.
    TypeAtFocus(QStringLiteral("0"));
    form.Post->trigger();   // the cell still open is written first
    form.Insert->trigger();
    // The second row is filled cell by cell; a comma is accepted as the decimal separator here, a
    // dot in the first row.
    typeCell(1, QStringLiteral("Data"), QStringLiteral("05.03.2024"));
    typeCell(1, QStringLiteral("Ilosc"), QStringLiteral("1,25"));
    checkIssue(1);
    form.Post->trigger();
    ASSERT_TRUE(boxes.empty()) << boxes.texts().join(" | ").toStdString();

    db::Query rows(QStringLiteral("select Data, Pozycja, Wydanie, Ilosc from MAGRUCH where TowarNo = %1 "
                                  "order by Pozycja").arg(g));
    rows.open();
    QStringList seen;
    for (; !rows.eof(); rows.next())
        seen << QStringLiteral("%1 %2 %3 %4").arg(rows.asString("Data")).arg(rows.asInt("Pozycja"))
                    .arg(scalar(QStringLiteral("select typeof(Wydanie) || Wydanie from MAGRUCH where Pozycja = %1")
                                    .arg(rows.asInt("Pozycja"))).toString())
                    .arg(rows.asDouble("Ilosc"));
    EXPECT_EQ(seen.join(" | ").toStdString(), "2024-03-05 42 integer0 2.5 | 2024-03-05 43 integer1 1.25");
    EXPECT_EQ(scalar(QStringLiteral("select Stan from MAGSTAN where TowarNo = %1").arg(g)).toDouble(), 100)
        << "movements leave the level alone";

    // Correcting a quantity in place.
    typeCell(0, QStringLiteral("Ilosc"), QStringLiteral("3"));
    EXPECT_EQ(form.Table2.state(), db::DataSetState::Edit);
    form.Post->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select Ilosc from MAGRUCH where Pozycja = 42")).toDouble(), 3);

    // Delete asks nothing.
    form.dbgRuch->setCurrentIndex(form.RuchModel->index(1, 0));
    form.Delete->trigger();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(count(QStringLiteral("MAGRUCH where Pozycja = 43")), 0);
    EXPECT_EQ(form.RuchModel->rowCount(), 1);
}

TEST_F(Stockwyn, AMovementThatCannotBeWrittenStaysInEdit)
{
    addGoods(QStringLiteral("G"), QStringLiteral("GRUSZKA"));
    connectForm();

    // No date: the layer's message, and the row is still there to finish.
    form.Insert->trigger();
    // Only the quantity is filled, so Post is refused, nothing is written and the row stays in
    // Insert.
    typeCell(0, QStringLiteral("Ilosc"), QStringLiteral("4"));
    form.Post->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Pole wymagane MAGRUCH.Data nie zostało wypełnione.");
    EXPECT_EQ(form.Table2.state(), db::DataSetState::Insert);
    EXPECT_EQ(count(QStringLiteral("MAGRUCH")), 0);

    // A date that does not read is refused in its cell.
    typeCell(0, QStringLiteral("Data"), QStringLiteral("32.13.2024"));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, "„32.13.2024” nie jest poprawną datą.");
    // The refused date leaves the field null.
    EXPECT_TRUE(form.Table2.isNull(QStringLiteral("Data")));

    // The file busy in QWIL: its message, the row stays, Post again succeeds.
    typeCell(0, QStringLiteral("Data"), QStringLiteral("01.04.2024"));
    // A 50 ms busy timeout keeps the failed write short while the second connection's transaction
    // is open.
    sqlite3_busy_timeout(form.Data.database().handle(), 50);
    auto qwil = folder.openConnection(QStringLiteral("QWIL_BUSY"));
    qwil->begin();
    boxes.clear();
    form.Post->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(form.Table2.state(), db::DataSetState::Insert);
    // Once the other transaction is rolled back, the same pending row posts; it is numbered 1
    // because it is the first movement.
    qwil->rollback();
    boxes.clear();
    form.Post->trigger();
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_EQ(count(QStringLiteral("MAGRUCH where Data = '2024-04-01' and Ilosc = 4 and Pozycja = 1")), 1);
}

TEST_F(Stockwyn, TheLevelIsSetDirectly)
{
    const int a = addGoods(QStringLiteral("A"), QStringLiteral("ALFA"));
    const int b = addGoods(QStringLiteral("B"), QStringLiteral("BETA"));
    execMain(QStringLiteral("insert into MAGSTAN (TowarNo, Stan) values (%1, 10)").arg(b));
    connectForm();

    // ALFA has no level row: Edit starts one.
    EXPECT_TRUE(form.Stan->isReadOnly());
    form.StanEdit->trigger();
    EXPECT_FALSE(form.Stan->isReadOnly());
    // "7,25" is read with its comma as 7.25.
    form.Stan->setText(QStringLiteral("7,25"));
    form.StanPost->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select Stan from MAGSTAN where TowarNo = %1").arg(a)).toDouble(), 7.25);
    EXPECT_TRUE(form.Stan->isReadOnly());

    chooseGoods(1);
    EXPECT_EQ(form.Stan->text(), "10");
    form.StanEdit->trigger();
    // A dot and a negative value are both accepted.
    form.Stan->setText(QStringLiteral("-2.5"));
    form.StanPost->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select Stan from MAGSTAN where TowarNo = %1").arg(b)).toDouble(), -2.5);

    // Text that does not read: a warning, still in edit; Cancel restores.
    form.StanEdit->trigger();
    form.Stan->setText(QStringLiteral("abc"));
    form.StanPost->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Podana wartość nie jest liczbą.");
    EXPECT_TRUE(form.Table6.isEditing());
    form.StanCancel->trigger();
    // Cancel restores the last posted value, shown as "-2,5"; there are still two level rows,
    // ALFA's new one and BETA's.
    EXPECT_EQ(form.Stan->text(), "-2,5");
    EXPECT_EQ(count(QStringLiteral("MAGSTAN")), 2);
}
