// The layout designer window driven through its tools, keys and layout menu
// on a data folder that holds only the standard layout (base 0).
#include "core/controls/TListBitBtn.h"
#include "core/controls/TVLMStringGrid.h"
#include "documents/sales/TDocument.h"
#include "printing/layout/StandardLayouts.h"
#include "printing/designer/TPrnObjPropDlg.h"
#include "printing/designer/TdlgColumnProp.h"
#include "printing/designer/TfrmDocConfig.h"
#include "printing/designer/TfrmSetTotalVAT.h"
#include "tests/printing/layout/LayoutFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/NextModal.h"

#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Button = ui::MessageBox::Button;

// Works on base 0 alone: the standard layouts are written, then every page above 4 and every name
// row other than object 0 is deleted. The name prompt is replaced for each test and restored in
// TearDown.
class DesignerTest : public LayoutTest {
protected:
    MessageRecorder boxes;
    TDocument doc;
    std::unique_ptr<TfrmDocConfig> form;
    TDocument::NamePrompt previousPrompt = TDocument::PromptForName;
    QStringList names;   // answers of the name prompt; empty list: cancel
    QList<QWidget*> askers;   // the window each name prompt was asked over

    void SetUp() override
    {
        LayoutTest::SetUp();
        WriteStandardLayouts(folder.db());
        exec("delete from DOCSETUP where PageNo > 4 or (PageNo = 0 and ObjectNo > 0)");
        // Each prompt records the window it was asked over; an empty names list answers as a
        // cancel, otherwise the first answer is taken off the list.
        TDocument::PromptForName = [this](QWidget* asker, const QString&, const QString&, QString& answer) {
            askers << asker;
            if (names.isEmpty())
                return false;
            answer = names.takeFirst();
            return true;
        };
        // The form is made only after the prompt has been replaced, so that every name it asks for
        // goes through the test's answers.
        form = std::make_unique<TfrmDocConfig>(doc);
        form->show();
    }
    void TearDown() override
    {
        // The window is destroyed before the prompt is restored and before the base fixture is
        // torn down.
        form.reset();
        TDocument::PromptForName = previousPrompt;
        LayoutTest::TearDown();
    }

    int indexOf(const QString& text) { return int(form->ListBitBtn1->Items().indexOf(text)); }
    void pick(const QString& text)
    {
        // Selects the menu entry and calls the handler directly, as a user's choice would; an
        // unknown text gives index -1.
        form->ListBitBtn1->SetItemIndex(indexOf(text));
        form->LayoutMenuChanged();
    }
    // Counts DOCSETUP rows that match the given SQL condition.
    int count(const QString& where)
    {
        db::Query q(folder.db());
        q.add(QStringLiteral("select count(*) as N from DOCSETUP where ") + where);
        q.open();
        return q.asInt("N");
    }
    // Rows under a base that has no name row.
    int orphans()
    {
        // A page's base is (PageNo - 1) / 25 * 25 in integer terms: page 27 gives 26 / 25 = 1, so
        // base 25, and pages 1 to 25 give base 0. The base's name row is PageNo 0 with ObjectNo
        // equal to the base.
        return count(QStringLiteral("PageNo > 0 and not exists (select 1 from DOCSETUP n where n.PageNo = 0 "
                                    "and n.ObjectNo = (DOCSETUP.PageNo - 1) / 25 * 25)"));
    }
    // The standard layout is the first menu entry.
    QString standardName() { return form->ListBitBtn1->Items().value(0); }
};

TEST_F(DesignerTest, OpensOnTheFirstLayoutAndSavesWhatTheToolsAdd)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Edycja układu dokumentu [") + standardName() + "]");
    EXPECT_EQ(form->PatternBase, 0);
    const int before = form->Header.ObjectCount();
    ASSERT_GT(before, 0);
    EXPECT_FALSE(form->IsModified());

    // A double-clicked tool adds 10 x 10 mm at 10, 10, alone selected, and returns to the pointer.
    form->Header.Object(0)->Edit.Selected = true;
    // The header's first object is selected beforehand, to show that the new object ends up as the
    // only one selected.
    QTest::mouseDClick(form->btnAddTextFrame, Qt::LeftButton);
    ASSERT_EQ(form->Header.ObjectCount(), before + 1);
    TPrintedObject* added = form->Header.Object(before);
    EXPECT_EQ(QRectF(added->MMLeft(), added->MMTop(), added->MMWidth(), added->MMHeight()), QRectF(10, 10, 10, 10));
    EXPECT_FALSE(form->Header.Object(0)->Edit.Selected);
    EXPECT_TRUE(added->Edit.Selected);
    EXPECT_TRUE(form->btnSelect->isChecked());
    EXPECT_FALSE(form->Page1->InsertMode());
    EXPECT_TRUE(form->IsModified()) << "an object added is a change";
    added->BodyText->Text = QStringList{QStringLiteral("Nowy tekst")};

    form->btnSavePage->click();
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join('|').toStdString();
    EXPECT_FALSE(form->IsModified());
    // Once saved, page 1 holds one row besides those of Kind 5 for each object, including the new
    // one.
    EXPECT_EQ(count(QStringLiteral("PageNo = 1 and Kind <> 5")), before + 1);
    // Body lines are stored each followed by a line break.
    EXPECT_EQ(stored(1, before, QStringLiteral("BodyText")).toString(), QStringLiteral("Nowy tekst\n"));
}

TEST_F(DesignerTest, ShiftKeepsAToolAndAPlainPressReturnsToThePointer)
{
    // Starting from an empty header, so the counts below are placements alone.
    form->Header.Clear();
    form->Page1->PageReloaded();
    const int before = 0;
    // A click held with Shift keeps insert mode after each placement, so two clicks place two
    // frames.
    QTest::mouseClick(form->btnAddEmptyFrame, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(form->Page1->InsertMode());
    QTest::mouseClick(form->Page1, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseClick(form->Page1, Qt::LeftButton, {}, QPoint(100, 40));
    EXPECT_EQ(form->Header.ObjectCount(), before + 2);
    EXPECT_TRUE(form->Page1->InsertMode()) << "Shift keeps the tool";
    // A plain press places once and then hands back to the pointer.
    QTest::mouseClick(form->btnAddEmptyFrame, Qt::LeftButton);
    QTest::mouseClick(form->Page1, Qt::LeftButton, {}, QPoint(160, 40));
    EXPECT_EQ(form->Header.ObjectCount(), before + 3);
    EXPECT_FALSE(form->Page1->InsertMode());
    EXPECT_TRUE(form->btnSelect->isChecked());
}

TEST_F(DesignerTest, TheDeleteKeyDeletesTheActivePagesSelection)
{
    const int before = form->Header.ObjectCount();
    form->Header.Object(0)->Edit.Selected = true;
    // The key goes to the window, not to a page, and acts on the active page's selection.
    QTest::keyClick(form.get(), Qt::Key_Delete);
    EXPECT_EQ(form->Header.ObjectCount(), before - 1);
    EXPECT_TRUE(form->IsModified());
}

TEST_F(DesignerTest, ClickingTheFooterMakesItTheActivePage)
{
    // The click is near the footer page's bottom-right corner, inside it.
    QTest::mouseClick(form->Page3, Qt::LeftButton, {}, QPoint(form->Page3->width() - 5, form->Page3->height() - 5));
    EXPECT_EQ(form->ActivePage, form->Page3);
    EXPECT_TRUE(form->Footer.PageActive);
    EXPECT_FALSE(form->Header.PageActive);
}

TEST_F(DesignerTest, ASaveFailingInItsThirdPartLeavesTheTableAsItWas)
{
    form->Header.Object(0)->SetMMLeft(3);
    form->Header.Modified = true;
    form->Footer.Modified = true;
    const QStringList before = dump();
    // The trigger aborts any insert for page 3, the footer, which is written after the header's
    // rows; the whole table is still unchanged afterwards, so the earlier writes do not stay.
    exec("create trigger fail_footer before insert on DOCSETUP when NEW.PageNo = 3 "
         "begin select raise(abort, 'zapis stopki'); end");
    form->btnSavePage->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Błąd zapisu strony !")});
    EXPECT_EQ(dump(), before);
    // A failed save keeps the window and the header marked as modified.
    EXPECT_TRUE(form->IsModified());
    EXPECT_TRUE(form->Header.Modified);
}

TEST_F(DesignerTest, NewLayoutsTakeBases25And50AndRenameAndDeleteKeepTheTableClean)
{
    // The row is under base 25 with no name row there; making layout 25 removes it.
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind) values (27, 0, 1)");   // left by an old crash
    names = {QStringLiteral("Rachunek")};
    boxes.answerNext(Button::Yes);   // load the standard into it
    pick(QStringLiteral("Nowy..."));
    // The first free base after 0 is 25, and its pages are 26 to 29.
    EXPECT_EQ(form->PatternBase, 25);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Edycja układu dokumentu [Rachunek]"));
    EXPECT_EQ(count(QStringLiteral("PageNo = 27")), 0) << "rows left under a new base go";
    EXPECT_TRUE(form->IsModified());
    form->btnSavePage->click();
    EXPECT_GT(count(QStringLiteral("PageNo between 26 and 29")), 0);

    names = {QStringLiteral("Nota")};
    boxes.answerNext(Button::No);    // start empty
    pick(QStringLiteral("Nowy..."));
    EXPECT_EQ(form->PatternBase, 50);
    // Answering No leaves the new layout's header with no objects.
    EXPECT_EQ(form->Header.ObjectCount(), 0);

    // Rename, then a cancelled rename keeps the name.
    names = {QStringLiteral("Nota księgowa")};
    // A rename rewrites the LabelText of the name row, PageNo 0 with ObjectNo equal to the base.
    pick(QStringLiteral("Zmień nazwę"));
    EXPECT_EQ(stored(0, 50, QStringLiteral("LabelText")).toString(), QStringLiteral("Nota księgowa"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Edycja układu dokumentu [Nota księgowa]"));
    names.clear();
    pick(QStringLiteral("Zmień nazwę"));
    EXPECT_EQ(stored(0, 50, QStringLiteral("LabelText")).toString(), QStringLiteral("Nota księgowa"));

    // A series naming "Rachunek" keeps it; the standard cannot go either.
    exec("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) "
         "values (1, 'Rachunki', 2, 'R <NR>', 25)");
    pick(QStringLiteral("Rachunek"));
    boxes.clear();
    boxes.answer(Button::Yes);
    pick(QString::fromUtf8("Usuń"));
    EXPECT_EQ(count(QStringLiteral("PageNo = 0 and ObjectNo = 25")), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("serię numeracji")));
    pick(standardName());
    pick(QString::fromUtf8("Usuń"));
    EXPECT_EQ(count(QStringLiteral("PageNo = 0 and ObjectNo = 0")), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("standardowego")));

    // Deleting "Nota księgowa" falls back to the first layout, unmodified.
    pick(QStringLiteral("Nota księgowa"));
    // Deleting base 50 returns to base 0 unmodified and leaves no rows without a name row.
    pick(QString::fromUtf8("Usuń"));
    EXPECT_EQ(count(QStringLiteral("PageNo = 0 and ObjectNo = 50")), 0);
    EXPECT_EQ(indexOf(QStringLiteral("Nota księgowa")), -1);
    EXPECT_EQ(form->PatternBase, 0);
    EXPECT_FALSE(form->IsModified());
    EXPECT_EQ(orphans(), 0);
}

TEST_F(DesignerTest, TheLastLayoutCannotBeDeleted)
{
    // With only the standard left, the delete is refused after the confirmation, with this
    // message.
    boxes.answer(Button::Yes);
    const QStringList before = dump();
    pick(QString::fromUtf8("Usuń"));
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("Nie można usunąć wskazanego wzorca !\rProgram wymaga istnienia przynajmniej jednego."));
    EXPECT_EQ(dump(), before);
}

TEST_F(DesignerTest, SwitchingAsksAboutChangesAndCancelStays)
{
    names = {QStringLiteral("Rachunek")};
    boxes.answerNext(Button::Yes);
    pick(QStringLiteral("Nowy..."));
    form->btnSavePage->click();
    // Switching with nothing modified asks nothing.
    pick(standardName());
    EXPECT_EQ(form->PatternBase, 0) << "the standard is shown and is the layout saved to";
    pick(QStringLiteral("Rachunek"));
    ASSERT_EQ(form->PatternBase, 25);

    form->Header.Object(0)->SetMMTop(1);
    form->Header.Modified = true;
    names = {QStringLiteral("Nota")};
    // The first No answers the question about saving the modified "Rachunek"; the second starts
    // "Nota" empty.
    boxes.answerNext(Button::No);   // "Nowy...": do not save, then start empty
    boxes.answerNext(Button::No);
    pick(QStringLiteral("Nowy..."));
    ASSERT_EQ(form->PatternBase, 50);
    form->Header.Modified = true;

    boxes.clear();
    // Cancel keeps base 50 and puts the menu back on "Nota".
    boxes.answerNext(Button::Cancel);
    pick(QStringLiteral("Rachunek"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Czy zapisać parametry dokumentu ?")});
    EXPECT_EQ(form->PatternBase, 50);
    EXPECT_EQ(form->ListBitBtn1->ItemIndex(), indexOf(QStringLiteral("Nota")));

    boxes.answerNext(Button::Yes);
    pick(QStringLiteral("Rachunek"));
    EXPECT_EQ(form->PatternBase, 25);
    EXPECT_EQ(count(QStringLiteral("PageNo = 51")), 1) << "the empty header saved under its layout";
    EXPECT_FALSE(form->IsModified());
}

TEST_F(DesignerTest, PickingTheStandardLayoutMakesItTheLayoutSavedAndAsksAboutTheOneLeft)
{
    names = {QStringLiteral("Rachunek")};
    boxes.answerNext(Button::Yes);
    pick(QStringLiteral("Nowy..."));
    form->Header.Object(0)->SetMMTop(3);
    form->btnSavePage->click();
    ASSERT_EQ(form->PatternBase, 25);

    struct Case {
        const char* what;
        Button answer;
        int base;          // the layout saved to afterwards
        double rachunekTop;   // the header's first object of "Rachunek" as stored
    };
    // Each case edits "Rachunek" to 5 and picks the standard; only Yes writes 5 to page 26. Yes
    // comes last, because the earlier cases rely on 3 still being stored.
    const Case cases[] = {
        {"Cancel stays on the layout left", Button::Cancel, 25, 3},
        {"No drops its changes", Button::No, 0, 3},
        {"Yes saves them first", Button::Yes, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that left the window on the standard returns to "Rachunek" first.
        if (form->PatternBase != 25)
            pick(QStringLiteral("Rachunek"));
        form->Header.Object(0)->SetMMTop(5);
        form->Header.Modified = true;
        boxes.clear();
        boxes.answerNext(c.answer);
        pick(standardName());
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Czy zapisać parametry dokumentu ?")});
        EXPECT_EQ(boxes.last().asker, form.get());
        EXPECT_EQ(form->PatternBase, c.base);
        EXPECT_DOUBLE_EQ(stored(26, 0, QStringLiteral("MMTop")).toDouble(), c.rachunekTop);
        if (c.base == 0) {
            EXPECT_FALSE(form->IsModified());
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Edycja układu dokumentu [") + standardName() + "]");
        }
    }

    // The standard's changes go to the standard, never over "Rachunek".
    exec("update DOCSETUP set MMTop = 3 where PageNo = 26 and ObjectNo = 0");
    const QStringList before = dump();
    form->Header.Object(0)->SetMMTop(7);
    form->Header.Modified = true;
    boxes.clear();
    boxes.answerNext(Button::Yes);
    form->BitBtn1->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Czy zapisać parametry dokumentu ?")});
    EXPECT_DOUBLE_EQ(stored(1, 0, QStringLiteral("MMTop")).toDouble(), 7.0);
    // Keeps the dumped rows whose first '|' field, the page, is 26 to 29.
    auto rachunek = [](const QStringList& rows) {
        QStringList out;
        for (const QString& r : rows)
            if (const int page = r.section(QLatin1Char('|'), 0, 0).toInt(); page >= 26 && page <= 29)
                out << r;
        return out;
    };
    EXPECT_FALSE(rachunek(before).isEmpty());
    EXPECT_EQ(rachunek(dump()), rachunek(before));
}

TEST_F(DesignerTest, NameBoxesAndTheirErrorsAreAskedOverTheDesigner)
{
    names = {QStringLiteral("Rachunek")};
    boxes.answerNext(Button::No);
    pick(QStringLiteral("Nowy..."));
    // An empty answer to the rename is refused with an error box; both the name prompts and the
    // box are asked over the designer.
    names = {QString()};
    boxes.clear();
    pick(QStringLiteral("Zmień nazwę"));
    EXPECT_EQ(askers, (QList<QWidget*>{form.get(), form.get()}));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nazwa nie może być pusta!")});
    EXPECT_EQ(boxes.last().asker, form.get());

    // The program's own input box is a child of the designer.
    TDocument::PromptForName = previousPrompt;
    QWidget* parent = nullptr;
    QString preset;
    OnNextModal([&](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(input, nullptr);
        parent = input->parentWidget();
        preset = input->textValue();
        input->setTextValue(QStringLiteral("Rachunek VAT"));
        input->accept();
    });
    pick(QStringLiteral("Zmień nazwę"));
    EXPECT_EQ(parent, form.get());
    EXPECT_EQ(preset, QStringLiteral("Rachunek"));
    EXPECT_EQ(stored(0, 25, QStringLiteral("LabelText")).toString(), QStringLiteral("Rachunek VAT"));
}

TEST_F(DesignerTest, PropertiesColumnsAndTheSummaryOpenTheirDialogsAndMarkTheLayoutModified)
{
    // The object's properties, for the last selected object of the active page.
    TPrintedObject* object = form->Header.Object(0);
    object->Edit.Selected = true;
    ASSERT_TRUE(form->btnFrameProperty->isEnabled());
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<TPrnObjPropDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->NEdtLeft->setValue(33);
        d->btnOK->click();
    });
    form->btnFrameProperty->click();
    EXPECT_EQ(object->MMLeft(), 33.0);
    EXPECT_TRUE(form->Header.Modified);
    form->Header.Modified = false;

    // The item table's column, against the width the table may take.
    form->Page2->PageWidth = 180;
    auto* columnButton = form->Page2->findChild<QPushButton*>(QStringLiteral("btnProperties"));
    ASSERT_NE(columnButton, nullptr);
    ASSERT_TRUE(columnButton->isEnabled());
    double available = 0;
    QString caption;
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<TdlgColumnProp*>(w);
        ASSERT_NE(d, nullptr);
        available = d->AvailableWidth;
        caption = d->windowTitle();
        d->edtLabel->setText(QStringLiteral("Poz."));
        d->btnOK->click();
    });
    form->Page2->Grid()->setCurrentCell(0, 0);
    columnButton->click();
    EXPECT_EQ(available, 180.0);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Kolumna \"")));
    EXPECT_EQ(form->Page2->Column(0)->Caption, QStringLiteral("Poz."));
    EXPECT_TRUE(form->Page2->IsModified());

    // "VAT": the summary's dialog.
    ASSERT_TRUE(form->BitBtn2->isEnabled());
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<TfrmSetTotalVAT*>(w);
        ASSERT_NE(d, nullptr);
        d->txt_Razem->setText(QStringLiteral("OGÓŁEM:"));
        d->btnOK->click();
    });
    form->BitBtn2->click();
    EXPECT_EQ(form->Summary.Razem, QStringLiteral("OGÓŁEM:"));
    EXPECT_TRUE(form->Summary.Modified);

    // One save writes all three changes: page 2's column caption, page 4's object 2, and page 1's
    // left edge.
    form->btnSavePage->click();
    EXPECT_EQ(stored(2, 0, QStringLiteral("LabelText")).toString(), QStringLiteral("Poz."));
    EXPECT_EQ(stored(4, 2, QStringLiteral("LabelText")).toString(), QStringLiteral("OGÓŁEM:"));
    EXPECT_DOUBLE_EQ(stored(1, 0, QStringLiteral("MMLeft")).toDouble(), 33.0);
}

TEST_F(DesignerTest, ClosingAsksAndCancelKeepsTheWindowOpen)
{
    form->Header.Modified = true;
    // Cancel to the save question keeps the window open; No then closes it without saving.
    boxes.answerNext(Button::Cancel);
    form->BitBtn1->click();
    EXPECT_TRUE(form->isVisible());
    boxes.answerNext(Button::No);
    form->BitBtn1->click();
    EXPECT_FALSE(form->isVisible());
}

} // namespace
