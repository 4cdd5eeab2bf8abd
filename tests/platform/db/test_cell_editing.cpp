#include "tests/support/MessageRecorder.h"
#include "tests/support/TempDataFolder.h"
#include "tests/support/Typing.h"

#include "platform/db/CellEditDelegate.h"
#include "platform/db/EditableGridModel.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

using db::EditableGridModel;
using Format = db::GridModel::Format;

namespace {

// A grid over the currencies with one text and one whole-number column, the
// way a window edits a table in place.
class CellEditing : public DataFolderTest {
protected:
    void SetUp() override
    {
        db::Query("INSERT INTO Waluta (WALUTANO, SYMBOL, MNOZNIK, NAZWA) VALUES (2, 'EUR', 1, 'Euro')").exec();
        table = std::make_unique<db::Table>(QStringLiteral("Waluta"));
        table->open();
        model = std::make_unique<EditableGridModel>(table.get());
        model->AddField("SYMBOL", "Symbol", Format::Text);
        model->AddField("MNOZNIK", "Mn", Format::Integer);
        model->select();
        view.setModel(model.get());
        editing = new db::CellEditDelegate(&view, model.get());
        view.resize(300, 200);
        ASSERT_TRUE(ActivateWindow(&view));
        // The installed home currency comes first; EUR is the row edited.
        table->setRecNo(2);
        view.setCurrentIndex(model->index(1, 0));
    }
    void TearDown() override
    {
        // The view closes its editors while the model is still there.
        view.setModel(nullptr);
    }
    QString stored(const char* field)
    {
        db::Query q(QStringLiteral("SELECT %1 FROM Waluta WHERE WALUTANO = 2").arg(field));
        q.open();
        return q.value(QString::fromLatin1(field)).toString();
    }

    MessageRecorder boxes;
    std::unique_ptr<db::Table> table;
    std::unique_ptr<EditableGridModel> model;
    QTableView view;
    db::CellEditDelegate* editing = nullptr;
};

} // namespace

TEST_F(CellEditing, TypingRightAfterAClickKeepsEveryLetter)
{
    // A click on the current cell followed at once by typing: the typing
    // starts the edit, nothing typed before the double-click time is lost.
    ClickCell(&view, model->index(1, 0));
    TypeAtFocus("CHF z");
    ASSERT_NE(editing->Editor(), nullptr);
    EXPECT_EQ(editing->Editor()->text(), "CHF z");
    PressAtFocus(Qt::Key_Return);
    EXPECT_EQ(table->asString("SYMBOL"), "CHF z");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CellEditing, CommitWritesTheOpenEditorIntoTheRow)
{
    TypeAtFocus("USD");
    ASSERT_NE(editing->Editor(), nullptr);
    // The first character replaced the cell's text; typing put the row into edit.
    EXPECT_EQ(editing->Editor()->text(), "USD");
    EXPECT_TRUE(table->isEditing());
    EXPECT_EQ(table->asString("SYMBOL"), "EUR");
    ASSERT_TRUE(editing->CommitEdit());
    EXPECT_EQ(editing->Editor(), nullptr);
    EXPECT_TRUE(table->isEditing());
    table->post();
    EXPECT_EQ(stored("SYMBOL"), "USD");
}

TEST_F(CellEditing, RefusedNumberKeepsTheEditorAndItsText)
{
    view.setCurrentIndex(model->index(1, 1));
    TypeAtFocus("1x");
    EXPECT_FALSE(editing->CommitEdit());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8("Podana wartość nie jest liczbą."));
    ASSERT_NE(editing->Editor(), nullptr);
    EXPECT_EQ(editing->Editor()->text(), "1x");
    EXPECT_EQ(table->asInt("MNOZNIK"), 1);

    // Enter with refused text keeps the editor open as well.
    PressAtFocus(Qt::Key_Return);
    EXPECT_EQ(boxes.count(), 2);
    ASSERT_NE(editing->Editor(), nullptr);

    editing->Editor()->setText("1 000");
    EXPECT_TRUE(editing->CommitEdit());
    EXPECT_EQ(table->asInt("MNOZNIK"), 1000);
}

TEST_F(CellEditing, ChangeOfAnotherFieldLeavesTheTypedTextAlone)
{
    TypeAtFocus("GBP");
    ASSERT_NE(editing->Editor(), nullptr);
    // The row shows again when a field changes (here a default set by code).
    table->edit();
    table->setValue("MNOZNIK", 100);
    ASSERT_NE(editing->Editor(), nullptr);
    EXPECT_EQ(editing->Editor()->text(), "GBP");
}
