/*
 * Tests drive the edit-style controls through real widgets and events. They cover the numeric
 * edit's picture formatting, typed-text parsing and focus exit, the menu button, combo box pick
 * events and ini-file history, tab stops in the list box, and the string grid's headers and
 * painting. Focus-sensitive tests put the control in a FocusWindow and type through TypeAndLeave,
 * so exit handling runs after a real focus change. Menu tests queue ChooseWhenOpen before the
 * click that opens the menu, because the checks right after that click expect the choice to be
 * already made.
 */
#include "core/controls/THistoryComboBox.h"
#include "core/controls/TListBitBtn.h"
#include "core/controls/TNeoComboBox.h"
#include "core/controls/TNumEditAlign.h"
#include "core/controls/TTabListBox.h"
#include "core/controls/TVLMStringGrid.h"

#include "support/MessageRecorder.h"
#include "support/TempIni.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The formatted thousands separator is a no-break space (U+00A0), so expected texts are built with
// this rather than with a plain blank.
const QString nbsp = QString(QChar(0x00A0));

// A shown, active window with the control under test and a second edit to
// move the focus to, so focus entry and exit run as they do for a user.
struct FocusWindow
{
    // Once added to the layout, the control is owned by window, so the raw pointers the tests keep
    // are deleted with it.
    QWidget window;
    QLineEdit* other;
    explicit FocusWindow(QWidget* control)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(control);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Focus changes only deliver focus-in and focus-out events to an active window, which is
        // why this waits for activation; a failure is recorded and the test still goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// Replaces the edit's whole text with `text` by key events, then moves the focus to the other edit
// so the control's exit handling runs. processEvents after each focus change lets the focus events
// arrive before the next step. The ASSERT only returns from this helper, so the caller continues
// anyway.
void TypeAndLeave(FocusWindow& w, QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    // Select-all and Delete empty the field even if entering did not select everything, so an
    // empty `text` leaves it blank.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    w.other->setFocus();
    QApplication::processEvents();
}

} // namespace

// Sections split by ';' are for positive, negative and zero values. ',' asks for thousands
// grouping, and '.' marks decimals that are shown with a comma. Example: -1234.5 with
// ",0.00;-,0.00" takes the "-,0.00" section on 1234.5, giving "-1 234,50". 999.999 rounds to
// 1000.00 before grouping, giving "1 000,00".
TEST(NumEditAlign, FormatsPicturesPolishStyle)
{
    struct Case { const char* picture; double value; QString text; };
    const Case cases[] = {
        {",0.00;-,0.00", -1234.5, "-1" + nbsp + "234,50"},
        {",0.00;-,0.00", 1234567.891, "1" + nbsp + "234" + nbsp + "567,89"},
        {",0.00;-,0.00", 0, "0,00"},
        {",0.00;-,0.00", -0.001, "0,00"},           // rounds to nothing: no minus
        {",0.00;-,0.00", 2.345, "2,35"},            // halves away from zero on the decimal image
        {",0.00;-,0.00", 999.999, "1" + nbsp + "000,00"},
        {"0;-0", 12.4, "12"},
        {"0;-0", -7, "-7"},
        {"0.00", -3.5, "-3,50"},                    // no negative section: a minus in front
        {"0.##", 1.5, "1,5"},
        {"0.##", 2, "2"},
        {"#,##0.00 zł", 5, "5,00 zł"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"0.00;(0.00);zero", -4.25, "(4,25)"},
        {"000", 7, "007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TNumEditAlign::FormatFloat(QString::fromUtf8(c.picture), c.value), c.text)
            << c.picture << " " << c.value;
}

// Parentheses mean negative, blanks group thousands, and either comma or point is the decimal
// mark.
TEST(NumEditAlign, ReadsTypedText)
{
    struct Case { const char* text; bool ok; double value; };
    const Case cases[] = {
        {"(1 234,5)", true, -1234.5},
        {"abc", false, 0},
        {"", true, 0},
        {"  ", true, 0},
        {"1,2,3", false, 0},
        {"12.50", true, 12.5},        // a point is read as the decimal separator too
        {"1.234,5", false, 0},        // only blanks separate thousands
        {"1.2.3", false, 0},
        {"-5", true, -5},
        {"5-", false, 0},
        {"(-5)", false, 0},
        {"zł 7,25", false, 0},
    };
    for (const Case& c : cases) {
        // v starts at 99, so a success that writes nothing would show. On failure v is not checked
        // either way.
        double v = 99;
        EXPECT_EQ(TNumEditAlign::ParseTyped(QString::fromUtf8(c.text), &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(NumEditAlign, LeavingTheFieldTakesTheTypedNumber)
{
    auto* edit = new TNumEditAlign;
    FocusWindow w(edit);
    // A fresh edit holds 0 and shows it through the default float picture, right-aligned.
    EXPECT_EQ(edit->text(), "0,00");
    EXPECT_EQ(edit->Alignment(), taRightJustify);

    // "(1 234,5)" parses to -1234.5, which is then shown again through the picture as "-1 234,50".
    TypeAndLeave(w, edit, "(1 234,5)");
    EXPECT_DOUBLE_EQ(edit->Value(), -1234.5);
    EXPECT_EQ(edit->text(), "-1" + nbsp + "234,50");

    // Not a number: the value stays, the text stays as typed, the user is
    // told once and the edit takes the focus back.
    MessageRecorder boxes;
    TypeAndLeave(w, edit, "1,2,3");
    EXPECT_DOUBLE_EQ(edit->Value(), -1234.5);
    EXPECT_EQ(edit->text(), "1,2,3");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8("Podana wartość nie jest liczbą."));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_FALSE(edit->CheckNumber());
    EXPECT_EQ(boxes.count(), 1);   // the same text is not reported twice

    TypeAndLeave(w, edit, "12.75");
    EXPECT_DOUBLE_EQ(edit->Value(), 12.75);
    EXPECT_EQ(edit->text(), "12,75");
    EXPECT_TRUE(edit->CheckNumber());

    // A different bad text is reported again, so the count goes to 2.
    TypeAndLeave(w, edit, "abc");
    EXPECT_DOUBLE_EQ(edit->Value(), 12.75);
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_EQ(boxes.count(), 2);

    // Empty text is valid input for 0, and the text is replaced by its formatted form.
    TypeAndLeave(w, edit, "");
    EXPECT_DOUBLE_EQ(edit->Value(), 0);
    EXPECT_EQ(edit->text(), "0,00");
}

TEST(NumEditAlign, ExitEventSeesTheNewValueAndTextIsLeftAlignedWhileTyping)
{
    auto* edit = new TNumEditAlign;
    FocusWindow w(edit);
    double seen = -1;
    // OnExit passes the base TEditAlign, hence the cast back to read Value.
    edit->OnExit = [&](TEditAlign* sender) { seen = static_cast<TNumEditAlign*>(sender)->Value(); };

    edit->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(edit->Focused());
    // While focused the text is left-aligned; after leaving it is right-aligned again.
    EXPECT_TRUE(edit->alignment() & Qt::AlignLeft);
    EXPECT_EQ(edit->selectedText(), edit->text());   // entering selects the whole text

    TypeAndLeave(w, edit, "8");
    EXPECT_FALSE(edit->Focused());
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
    // The handler already saw 8, so the typed text is taken into the value before OnExit is
    // called.
    EXPECT_DOUBLE_EQ(seen, 8);
}

TEST(NumEditAlign, IntegerKindsUseWholeNumbers)
{
    auto* edit = new TNumEditAlign;
    FocusWindow w(edit);
    edit->SetValue(12.4);
    EXPECT_EQ(edit->text(), "12,40");

    // wordvalue switches the picture to "0;-0" and also rounds the stored value, so 12.4 becomes
    // 12.
    edit->SetEntryRequired(wordvalue);
    EXPECT_EQ(edit->DisplayFormat(), "0;-0");
    EXPECT_EQ(edit->text(), "12");
    EXPECT_DOUBLE_EQ(edit->Value(), 12);             // the kept value is rounded too

    edit->SetValue(7.5);
    // 7.5 becomes 8: halves round away from zero.
    EXPECT_DOUBLE_EQ(edit->Value(), 8);
    // "(3,6)" is -3.6, which rounds to -4.
    TypeAndLeave(w, edit, "(3,6)");
    EXPECT_DOUBLE_EQ(edit->Value(), -4);
    EXPECT_EQ(edit->text(), "-4");

    // The float picture returns, but the value already rounded to -4 stays, shown as "-4,00".
    edit->SetEntryRequired(floatingpointvalue);
    EXPECT_EQ(edit->DisplayFormat(), ",0.00;-,0.00");
    EXPECT_EQ(edit->text(), "-4,00");
}

// No window or focus is needed: setting a value or a picture reformats the text at once.
TEST(NumEditAlign, DisplayFormatChangeReformats)
{
    TNumEditAlign edit;
    edit.SetValue(1500);
    EXPECT_EQ(edit.text(), "1" + nbsp + "500,00");
    // "0.000" has no grouping sign, so 1500 shows with no separator and three decimals.
    edit.SetDisplayFormat("0.000");
    EXPECT_EQ(edit.text(), "1500,000");
}

namespace {

// Chooses the menu entry whose command is `index` once the button's menu is open;
// -1 closes the menu without a choice.
void ChooseWhenOpen(TListBitBtn* button, int index, QStringList* shown)
{
    // The zero-delay timer fires while the menu is open, so ActiveMenu is set. Each entry is
    // logged into `shown`: "|" for a separator, and a trailing "*" when it is checked. The ASSERT
    // returns only from this lambda.
    QTimer::singleShot(0, button, [=] {
        QMenu* menu = button->ActiveMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            *shown << (a->isSeparator() ? QStringLiteral("|")
                                        : a->text() + (a->isChecked() ? QStringLiteral("*") : QString()));
        if (index < 0) {
            menu->close();
            return;
        }
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->data().toInt() == index) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        ADD_FAILURE() << "no entry " << index;
        menu->close();
    });
}

} // namespace

TEST(ListBitBtn, SpaceOpensTheMenuAndTheChoiceSetsItemIndex)
{
    auto* button = new TListBitBtn;
    button->setText("Typ");
    FocusWindow w(button);
    button->SetItems({"Standard", "Mój", "-", "Usuń", "Nowy..."});
    int changes = 0;
    int clicks = 0;
    button->OnChange = [&](TListBitBtn*) { ++changes; };
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    QStringList shown;
    ChooseWhenOpen(button, 1, &shown);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    // The "-" item is shown as a separator.
    EXPECT_EQ(shown, QStringList({"Standard", "Mój", "|", "Usuń", "Nowy..."}));
    EXPECT_EQ(button->ItemIndex(), 1);
    EXPECT_EQ(changes, 1);
    // With items, a press opens the menu instead of emitting clicked.
    EXPECT_EQ(clicks, 0);
    // The button is no longer held down once the menu has closed.
    EXPECT_FALSE(button->isDown());

    // Entries after the separator keep their place in Items as command.
    shown.clear();
    // With SetItemChecked, the entry at ItemIndex (here 1) is shown checked.
    button->SetItemChecked(true);
    ChooseWhenOpen(button, 4, &shown);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(shown, QStringList({"Standard", "Mój*", "|", "Usuń", "Nowy..."}));
    EXPECT_EQ(button->ItemIndex(), 4);
    EXPECT_EQ(changes, 2);

    // Closing the menu without a choice changes nothing.
    shown.clear();
    ChooseWhenOpen(button, -1, &shown);
    // A right-button press opens the menu as well; five logged entries prove it opened.
    QTest::mousePress(button, Qt::RightButton);
    EXPECT_EQ(button->ItemIndex(), 4);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(shown.size(), 5);
}

TEST(ListBitBtn, WithoutItemsItIsAPlainButton)
{
    auto* button = new TListBitBtn;
    FocusWindow w(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(button, Qt::LeftButton);
    // With no items, each click emits clicked once and ItemIndex stays -1.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->ItemIndex(), -1);
}

TEST(NeoComboBox, ListPickOnlyForTheUsersSelection)
{
    auto* combo = new TNeoComboBox;
    combo->addItems({"Gotówka", "Przelew", "Czek"});
    FocusWindow w(combo);
    int picks = 0;
    combo->OnListPick = [&](TNeoComboBox*) { ++picks; };

    // A selection made by code does not fire OnListPick.
    combo->setCurrentIndex(2);
    EXPECT_EQ(picks, 0);

    combo->setFocus();
    // Up moves from index 2 to 1 and counts as the user's pick.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->currentText(), "Przelew");
    EXPECT_EQ(picks, 1);
}

TEST(HistoryComboBox, LoadsUpToTheFirstEmptyValue)
{
    // H0, H1 and so on are read in order and reading stops at the empty H2, so H3 is never loaded;
    // the other section's keys are ignored.
    TempIni ini("[Szukaj]\nH0=Kowalski\nH1=Nowak\nH2=\nH3=Zieliński\n[Inne]\nH0=x\n");
    THistoryComboBox combo;
    EXPECT_TRUE(combo.isEditable());
    combo.setEditText("stary tekst");
    combo.SetIniFileName(ini.path());
    combo.SetIniSection("Szukaj");
    combo.SetMaxHistoryLength(20);
    combo.LoadHistory();
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "Kowalski");
    EXPECT_EQ(combo.itemText(1), "Nowak");
    // Loading also clears the edit text that was typed before.
    EXPECT_EQ(combo.currentText(), "");

    combo.SetMaxHistoryLength(1);
    combo.LoadHistory();
    // Each load starts from an empty list, so a cap of 1 leaves exactly one entry.
    EXPECT_EQ(combo.count(), 1);

    combo.SetMaxHistoryLength(0);   // clears and reads nothing
    combo.LoadHistory();
    EXPECT_EQ(combo.count(), 0);

    combo.addItem("zostaje");
    combo.SetIniSection("");        // no section: nothing happens
    combo.LoadHistory();
    // The added item survives, so with no section the list is not even cleared.
    EXPECT_EQ(combo.count(), 1);
}

TEST(HistoryComboBox, ReadsTheSettingsFileWhateverTheCurrentFolder)
{
    TempIni ini("[Szukaj]\nH0=Kowalski\n");
    QTemporaryDir elsewhere;
    const QString oldCurrent = QDir::currentPath();
    // The current folder is moved to an unrelated temporary folder, so a name resolved against it
    // could not find the file.
    QDir::setCurrent(elsewhere.path());

    THistoryComboBox combo;
    combo.SetIniSection("Szukaj");
    EXPECT_EQ(combo.ResolvedIniFileName(), QFileInfo(ini.path()).absoluteFilePath());
    combo.LoadHistory();                      // no name: the settings file
    EXPECT_EQ(combo.count(), 1);

    // A relative name written with a backslash still resolves beside the settings file.
    combo.SetIniFileName(".\\QWIL.INI");      // a relative name: the settings file's folder
    EXPECT_EQ(combo.ResolvedIniFileName(), QFileInfo(ini.path()).absoluteFilePath());
    combo.LoadHistory();
    EXPECT_EQ(combo.count(), 1);

    // Restored so later tests run in the original folder.
    QDir::setCurrent(oldCurrent);
}

TEST(TabListBox, PercentagesBecomeStopsInDialogUnits)
{
    TTabListBox list;
    list.resize(400, 200);
    list.SetDialogBaseUnit(8);
    // A stop is percentage × width / 100 in pixels, then × 4 / base unit in dialog units. Example:
    // 26% of 400 is 104 px, and 104 × 4 / 8 = 52; 81% gives 324 px and 162.
    list.SetTabPercentages("26, 81");
    EXPECT_EQ(list.TabStops(), QList<int>({52, 162}));
    EXPECT_EQ(list.TabPercentages(), "26, 81");

    list.resize(200, 200);                    // the stops follow the width
    // At width 200: 26% is 52 px, giving 26; 81% is 162 px, giving 81.
    EXPECT_EQ(list.TabStops(), QList<int>({26, 81}));

    list.SetTabPercentages("  10 20 30\t");   // blanks or commas between values
    EXPECT_EQ(list.TabPercentages(), "10, 20, 30");
    list.SetTabPercentages("10,20 , 40");
    EXPECT_EQ(list.TabPercentages(), "10, 20, 40");

    list.SetTabPercentages("1 2 3 4 5 6 7 8 9 10 11 12");   // beyond ten ignored
    EXPECT_EQ(list.TabPercentages(), "1, 2, 3, 4, 5, 6, 7, 8, 9, 10");

    list.SetTabPercentages("0");              // no stop above 0: default stops
    EXPECT_TRUE(list.TabStops().isEmpty());
    EXPECT_EQ(list.TabPercentages(), "0");
}

TEST(TabListBox, BadValuesRaiseAndChangeNothing)
{
    TTabListBox list;
    list.resize(400, 200);
    list.SetDialogBaseUnit(8);
    list.SetTabPercentages("26, 81");

    struct Case { const char* text; QString message; };
    const Case cases[] = {
        {"81, 26", "Tab percentage values must be in increasing order"},
        {"26, 26", "Tab percentage values must be in increasing order"},
        {"26, 201", "Tab percentage values must be between 0 and 200"},
        {"-5", "Tab percentage values must be between 0 and 200"},
        {"26, x", "'x' is not a valid integer value"},
        {"10 20, 30", "'10 20' is not a valid integer value"},   // a comma splits first
    };
    for (const Case& c : cases) {
        try {
            // Each bad text throws EOrderException, and the checks below show both the text and
            // the stops are left as they were.
            list.SetTabPercentages(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const EOrderException& e) {
            EXPECT_EQ(e.message(), c.message) << c.text;
        }
        EXPECT_EQ(list.TabPercentages(), "26, 81") << c.text;
        EXPECT_EQ(list.TabStops(), QList<int>({52, 162})) << c.text;
    }
}

TEST(TabListBox, ATextNeverRunsIntoTheNextColumn)
{
    // LayOutColumns starts column 0 at 0 and each further column at a stop. Each text must end
    // before the next column starts, or before the width for the last one. A text that is too long
    // is cut and ends with an ellipsis (U+2026).
    const QFontMetrics fm(QApplication::font());
    const QString longName = QString::fromUtf8("Usługa montażu regałów magazynowych wraz z dojazdem i kotwieniem");
    // Three stops give four columns; extra tab-separated texts join the last column with a blank.
    const QList<qreal> stops{60, 120, 300};
    const int width = 360;
    struct Case {
        const char* what;
        QString item;
        QStringList texts;
        bool nameCut = false;   // the third text is the long name, shortened
    };
    const Case cases[] = {
        {"short texts stay whole", QStringLiteral("K9	KAB	Kabel	2,5"), {"K9", "KAB", "Kabel", "2,5"}},
        {"empty columns keep their places", QStringLiteral("		Kabel	1"), {"", "", "Kabel", "1"}},
        {"a long name is cut before the quantity", QStringLiteral("		") + longName + QStringLiteral("	12 345"),
         {"", "", "", "12 345"}, true},
        {"texts beyond the last stop join the last column", QStringLiteral("a	b	c	d	e"), {"a", "b", "c", "d e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<TTabListBox::Cell> cells = TTabListBox::LayOutColumns(c.item, stops, width, fm);
        ASSERT_EQ(cells.size(), 4);
        for (int i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].x, i == 0 ? 0 : int(stops[i - 1]));
            const int right = i + 1 < cells.size() ? cells[i + 1].x : width;
            // Width is measured with the same font metrics the layout used, so a text that fits
            // here fits when drawn.
            EXPECT_LE(cells[i].x + fm.horizontalAdvance(cells[i].text), right) << cells[i].text.toStdString();
            if (!(c.nameCut && i == 2)) {
                EXPECT_EQ(cells[i].text, c.texts[i]);
            }
        }
        if (c.nameCut) {
            EXPECT_TRUE(cells[2].text.endsWith(QChar(0x2026))) << cells[2].text.toStdString();
            // chopped(1) drops the ellipsis, and what remains must be the start of the long name.
            EXPECT_TRUE(longName.startsWith(cells[2].text.chopped(1)));
        }
    }
}

TEST(VLMStringGrid, HeadersFromListsEmptyBeyondThem)
{
    TVLMStringGrid grid;
    grid.setColumnCount(3);
    grid.setRowCount(2);
    // Header texts come from the list; columns past its end get an empty header instead of Qt's
    // running number.
    grid.SetHCol({"L.p.", "Nazwa"});
    EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), "L.p.");
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "Nazwa");
    EXPECT_EQ(grid.horizontalHeaderItem(2)->text(), "");   // never a running number
    // The row header stays hidden until row headers are given.
    EXPECT_TRUE(grid.verticalHeader()->isHidden());

    grid.setColumnCount(4);                                // added later: empty too
    ASSERT_NE(grid.horizontalHeaderItem(3), nullptr);
    EXPECT_EQ(grid.horizontalHeaderItem(3)->text(), "");

    // SetHRow shows the vertical header, and rows past the list are left empty.
    grid.SetHRow({"Netto"});
    EXPECT_FALSE(grid.verticalHeader()->isHidden());
    EXPECT_EQ(grid.verticalHeaderItem(0)->text(), "Netto");
    EXPECT_EQ(grid.verticalHeaderItem(1)->text(), "");
}

TEST(VLMStringGrid, CellEventsColourAndAlignTheText)
{
    TVLMStringGrid grid;
    grid.resize(300, 120);
    grid.setColumnCount(2);
    grid.setRowCount(2);
    grid.setColumnWidth(0, 100);
    grid.setColumnWidth(1, 100);
    grid.SetText(0, 1, "W");
    grid.SetText(1, 1, "W");
    // With no current cell and no selection, cells are painted with the callbacks' colours rather
    // than the selection highlight.
    grid.setCurrentCell(-1, -1);
    grid.clearSelection();
    // The callbacks run while the cells are painted, so grabbing the viewport shows what they
    // chose for each cell.
    grid.OnGetCellColor = [](TVLMStringGrid*, int row, int col, TGridDrawState, QColor& brush, QFont&,
                             QColor& fontColor) {
        if (row == 0 && col == 1) {
            brush = Qt::red;
            fontColor = Qt::blue;
        }
    };
    grid.OnGetAlignment = [](TVLMStringGrid*, int row, int, TAlignment& a) {
        if (row == 0)
            a = taRightJustify;
    };
    grid.show();
    // Painting happens inside grab, so the image holds the callbacks' results.
    const QImage img = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(0, 1));
    const QRect plain = grid.visualRect(grid.model()->index(1, 1));
    EXPECT_EQ(img.pixelColor(cell.center()), QColor(Qt::red));
    EXPECT_NE(img.pixelColor(plain.center()), QColor(Qt::red));

    // The blue text stands at the right edge of the red cell.
    auto blueColumns = [&](const QRect& r) {
        int minX = r.right(), maxX = r.left();
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (img.pixelColor(x, y) == QColor(Qt::blue)) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        return std::make_pair(minX, maxX);
    };
    const auto [minX, maxX] = blueColumns(cell);
    // Blue starting past the centre and reaching within 6 pixels of the right edge means the text
    // was drawn right-aligned.
    EXPECT_GT(minX, cell.center().x());
    EXPECT_GE(maxX, cell.right() - 6);
}
