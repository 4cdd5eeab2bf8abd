/*
 * Drives the operator login dialog and the operator editor through simulated keys and clicks, then
 * checks the widgets and the Operator table. Each test gets a new data folder and a settings scope
 * that points at it. UI stored values go to a temporary file, and a main window is created whose
 * operator table, datblOPERATOR, is shared. TLoginForm and TOperForm are prepared over that table,
 * so rows the tests insert by SQL are the rows the dialogs list and edit. LogIn copies an
 * operator's key and rights into the main window and the global setup, making him the current user
 * for the editor's permission checks. MessageRecorder captures message boxes and scripts their
 * answers, and OnNextModal scripts the next modal dialog.
 */
#include "core/operators/PasswordHash.h"
#include "core/operators/TLoginForm.h"
#include "core/startup/TMainForm.h"
#include "core/operators/TOperForm.h"
#include "core/operators/TOperFormEditor.h"
#include "core/startup/TSetup.h"
#include "core/operators/TUprawnieniaForm.h"
#include "core/operators/TfrmHasloNew.h"
#include "core/controls/TSQLComboBox.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/StoredValues.h"

#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "support/SetupScope.h"
#include "support/TempDataFolder.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

using Button = ui::MessageBox::Button;
using Kind = ui::MessageBox::Kind;

// Expected messages are compared whole, so the \r line breaks are part of each string.
const QString WrongLogin = QStringLiteral(
    "Podany identyfikator użytkownika lub hasło jest nieprawidłowe.\r"
    "Spróbuj jeszcze raz wpisać poprawny identyfikator i hasło\r"
    "lub skontaktuj się z administratorem systemu w celu uzyskania pomocy.");
const QString WrongOldPassword = QStringLiteral(
    "Podane stare hasło użytkownika jest nieprawidłowe.\r"
    "Spróbuj jeszcze raz wpisać poprawnie hasło lub skontaktuj się z administratorem systemu\r"
    "w celu uzyskania pomocy.");
const QString WrongConfirmation = QStringLiteral(
    "Podane hasło użytkownika jest różne od jego potwierdzenia.\r"
    "Spróbuj jeszcze raz wpisać poprawnie hasło lub skontaktuj się z administratorem systemu\r"
    "w celu uzyskania pomocy.");
const QString NoMoop = QStringLiteral(
    "Nie masz uprawnień do wykonania tej operacji.\r\rOperacja: Modyfikacja kartoteki operatorów i ich "
    "uprawnień\r\rSkontaktuj się z administratorem systemu jeśli chcesz uzyskać możliwość wykonania tej "
    "operacji.");
// The ten right codes in the order the editor stores them; a new operator with every box ticked
// must be saved as exactly this list.
const QStringList AllRights = {QStringLiteral("FAWY"), QStringLiteral("FAPR"), QStringLiteral("PRWY"),
                               QStringLiteral("PRPR"), QStringLiteral("MOKO"), QStringLiteral("MOTO"),
                               QStringLiteral("MODO"), QStringLiteral("MOPA"), QStringLiteral("MOOP"),
                               QStringLiteral("TOOL")};

// Replaces the edit's text as a user does: select all, delete, type.
void Type(QLineEdit* edit, const QString& text)
{
    // The clearing keystroke goes out only when there is text, so an empty edit receives just the
    // typed characters, and typing an empty string sends no key at all.
    if (!edit->text().isEmpty()) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    QTest::keyClicks(edit, text);
}

void LeaveEdit(QWidget* edit)
{
    // Delivers a focus-out straight to the widget without moving focus, so whatever it does on
    // leaving runs even when the window is not shown; the first editor test relies on this to fill
    // the initials.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

// A data folder, a settings object on a temporary INI, the stored values in a
// file of the test's own and the main window whose operator table the windows use.
class OperatorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The INI sends Data_path to this test's folder; the stored-values file and the main
        // window are set up only after the scope exists.
        setup = std::make_unique<SetupScope>(QStringLiteral("[Database]\nData_path=") + folder.path()
                                             + QStringLiteral("\n[Global]\nShowTipAtStartup=0\n"));
        ui::StoredValues::setStorageFile(store.filePath(QStringLiteral("stored.ini")));
        main = std::make_unique<TMainForm>();
    }
    void TearDown() override
    {
        // Torn down in reverse: the main window goes before the settings scope it was built under,
        // and the stored-values file is unset last.
        main.reset();
        setup.reset();
        ui::StoredValues::setStorageFile(QString());
    }

    int AddOperator(const QString& imie, const QString& nazwisko, const QStringList& rights,
                    const QString& aktywny = QStringLiteral("T"), const QString& password = QString())
    {
        // Writes the row directly by SQL with a fixed empty Inicjaly and AccesCode 3, bypassing
        // the editor and all its checks; the returned insert id is used as the operator's UserNo
        // throughout.
        db::Query q;
        q.setSql(QStringLiteral("INSERT INTO Operator (Nazwisko, Imie, Inicjaly, Uprawnienia, Haslo, Aktywny, "
                                "AccesCode) VALUES (:Nazwisko, :Imie, '', :Uprawnienia, :Haslo, :Aktywny, 3)"));
        // A null QString binds as SQL NULL while an empty non-null one binds as an empty string;
        // the login list test depends on NULL names showing as empty.
        q.setParam(QStringLiteral("Nazwisko"), nazwisko.isNull() ? QVariant() : QVariant(nazwisko));
        q.setParam(QStringLiteral("Imie"), imie.isNull() ? QVariant() : QVariant(imie));
        // Rights are one per line, so {"FAWY", "MOOP"} is stored as FAWY\nMOOP and no rights as an
        // empty string.
        q.setParam(QStringLiteral("Uprawnienia"), rights.join(QLatin1Char('\n')));
        // The password is always hashed, with only 1000 iterations to keep the tests quick, so
        // even the default empty password leaves a hash that verifies only against an empty entry.
        q.setParam(QStringLiteral("Haslo"), HashPassword(password, 1000));
        q.setParam(QStringLiteral("Aktywny"), aktywny);
        q.exec();
        return int(q.lastInsertId());
    }
    // The row as the table holds it now; empty when it is gone.
    QString Field(int userNo, const QString& field)
    {
        db::Query q(QStringLiteral("SELECT * FROM Operator WHERE UserNo = :UserNo"));
        q.setParam(QStringLiteral("UserNo"), userNo);
        q.open();
        return q.isEmpty() ? QString() : q.asString(field);
    }
    bool Exists(int userNo)
    {
        db::Query q(QStringLiteral("SELECT count(*) AS N FROM Operator WHERE UserNo = :UserNo"));
        q.setParam(QStringLiteral("UserNo"), userNo);
        q.open();
        // Exactly one matching row counts as present; a deleted row gives a count of 0.
        return q.asInt(QStringLiteral("N")) == 1;
    }
    void LogIn(int userNo)
    {
        main->UserNo = userNo;
        // Sets the user and rights on the main window and the user on the global setup together,
        // so code reading either one sees the same operator as logged in.
        main->Rights = TOperForm::RightsFromMemo(Field(userNo, QStringLiteral("Uprawnienia")));
        ::Setup->UserNo = userNo;
    }
    void Remember(int userNo)
    {
        // Writes the key under the section and name TLoginForm reads when Prepare preselects an
        // operator; writing 0 stands for nothing remembered.
        ui::StoredValues(TLoginForm::StoredSection()).writeInt(TLoginForm::StoredValue(), userNo);
    }
    int Remembered()
    {
        // Reads back 0 when nothing is stored, which the tests treat as no operator remembered.
        return ui::StoredValues(TLoginForm::StoredSection()).readInt(TLoginForm::StoredValue(), 0);
    }
    // An editor opened over the main window's operator table (open, as after
    // the first activation), not yet shown.
    std::unique_ptr<TOperForm> OpenEditor()
    {
        // The table is opened only when closed, so a second call in one test reuses the open table
        // and its current row.
        if (!main->datblOPERATOR->isOpen())
            main->datblOPERATOR->open();
        auto form = std::make_unique<TOperForm>();
        // The editor works on the main window's own table, so a post is visible there at once, as
        // the first editor test checks with recordCount.
        form->Prepare(*main->datblOPERATOR);
        return form;
    }
    // The grid row of an operator: the editor lists them by key.
    int RowOf(int userNo)
    {
        // Counting smaller keys gives a zero-based grid row when rows are ordered by UserNo: with
        // admin added before jan in a fresh table, RowOf(admin) is 0 and RowOf(jan) is 1.
        db::Query q(QStringLiteral("SELECT count(*) AS N FROM Operator WHERE UserNo < :UserNo"));
        q.setParam(QStringLiteral("UserNo"), userNo);
        q.open();
        return q.asInt(QStringLiteral("N"));
    }

    // Members are destroyed in reverse order of declaration, so the folder and the store outlive
    // the settings scope and the main window.
    TempDataFolder folder;
    QTemporaryDir store;
    std::unique_ptr<SetupScope> setup;
    std::unique_ptr<TMainForm> main;
};

// Item texts in combo order, so a whole list can be compared at once.
QStringList Items(TSQLComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

// ---------------------------------------------------------------- login

TEST_F(OperatorsTest, LoginListsOnlyActiveOperatorsWhateverTheirNames)
{
    // The second operator is inactive (Aktywny F) and must be left out of the list.
    AddOperator("Jan", "Kowalski", {"FAWY"});
    AddOperator("Ewa", "Nowak", {"FAWY"}, "F");
    AddOperator(QString(), "Wiśniewski", {});
    AddOperator("Anna", QString(), {});
    // Quotes in a name are data, never SQL.
    AddOperator("O\"Brien", "D'Arcy", {});

    TLoginForm login;
    login.Prepare(*main->datblOPERATOR);
    // Each entry is Imie, a space and Nazwisko, with NULL taken as empty, hence the leading and
    // trailing spaces; only rows with Aktywny T appear, in insertion order.
    EXPECT_EQ(Items(login.cboOperator),
              (QStringList{"Jan Kowalski", " Wiśniewski", "Anna ", "O\"Brien D'Arcy"}));
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Wejście do systemu"));
    EXPECT_EQ(login.edtHaslo->echoMode(), QLineEdit::Password);
    // The password edit is masked and holds at most ten characters, the same limit the
    // new-password dialog enforces.
    EXPECT_EQ(login.edtHaslo->maxLength(), 10);
}

TEST_F(OperatorsTest, LoginPreselectsTheRememberedOperatorWhenHeIsListed)
{
    const int jan = AddOperator("Jan", "Kowalski", {});
    const int ewa = AddOperator("Ewa", "Nowak", {});
    const int old = AddOperator("Piotr", "Zieliński", {}, "F");
    struct Case { int remembered; int selectedKey; };
    // Each case writes the remembered key and builds a fresh dialog, because the key is read when
    // Prepare runs; -1 means no operator selected.
    const Case cases[] = {
        {0, jan},     // nothing remembered: the first listed
        {ewa, ewa},
        {old, -1},    // no longer active: nothing selected
        {999, -1},    // no longer there
    };
    for (const Case& c : cases) {
        Remember(c.remembered);
        TLoginForm login;
        login.Prepare(*main->datblOPERATOR);
        EXPECT_EQ(login.cboOperator->KeyFieldValue(), c.selectedKey) << c.remembered;
    }
}

TEST_F(OperatorsTest, LoginWithoutSelectionIsRefused)
{
    // Both operators have an empty password, so the click can only fail on the missing selection;
    // the remembered one is inactive and therefore not listed.
    const int old = AddOperator("Piotr", "Zieliński", {}, "F", "");
    AddOperator("Jan", "Kowalski", {}, "T", "");
    Remember(old);
    MessageRecorder boxes;
    TLoginForm login;
    login.Prepare(*main->datblOPERATOR);
    login.show();
    ASSERT_EQ(login.cboOperator->currentIndex(), -1);
    QTest::mouseClick(login.btnOK, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, Kind::Warning);
    EXPECT_EQ(boxes.last().text, WrongLogin);
    EXPECT_TRUE(login.isVisible());
    // A refused login leaves the remembered key as it was.
    EXPECT_EQ(Remembered(), old);
}

TEST_F(OperatorsTest, LoginChecksThePasswordExactlyAndRemembersTheOperator)
{
    AddOperator("Jan", "Kowalski", {}, "T", "tajne");
    const int ewa = AddOperator("Ewa", "Nowak", {"FAWY", "MOOP"}, "T", "Tajne1");
    MessageRecorder boxes;
    TLoginForm login;
    login.Prepare(*main->datblOPERATOR);
    login.show();
    login.cboOperator->SetKeyFieldValue(ewa);
    // The wrong tries are another case, a missing digit, a trailing space, an empty entry and the
    // other operator's password; each must give its own warning while the dialog stays open.
    for (const char* wrong : {"tajne1", "Tajne", "Tajne1 ", "", "tajne"}) {
        Type(login.edtHaslo, QString::fromUtf8(wrong));
        QTest::mouseClick(login.btnOK, Qt::LeftButton);
        EXPECT_TRUE(login.isVisible()) << wrong;
    }
    EXPECT_EQ(boxes.texts(), QStringList(5, WrongLogin));
    EXPECT_EQ(Remembered(), 0);

    Type(login.edtHaslo, "Tajne1");
    QTest::mouseClick(login.btnOK, Qt::LeftButton);
    // On success the shared operator table is left on the chosen row and the key is remembered for
    // the next Prepare.
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.count(), 5);
    EXPECT_EQ(main->datblOPERATOR->asInt("UserNo"), ewa);
    EXPECT_EQ(Remembered(), ewa);
}

TEST_F(OperatorsTest, LoginRunsModallyAndFeedsTheFirstActivation)
{
    AddOperator("Jan", "Kowalski", {}, "T", "a");
    const int ewa = AddOperator("Ewa", "Nowak", {"FAWY", "MOOP"}, "T", "b");
    Remember(ewa);
    // FirstActivation logs in through this hook; here it shows the real dialog with the main
    // window as parent, and the OnNextModal callback types the password and confirms while the
    // dialog runs modally.
    main->Login = [this](db::Table& operators) { return TLoginForm::Login(operators, main.get()); };
    OnNextModal([](QWidget* w) {
        auto* login = qobject_cast<TLoginForm*>(w);
        ASSERT_NE(login, nullptr);
        Type(login->edtHaslo, "b");
        QTest::mouseClick(login->btnOK, Qt::LeftButton);
    });
    main->FirstActivation();
    // After the accepted login the main window holds the operator's key, his rights parsed from
    // the stored list, and his name in the title.
    EXPECT_FALSE(main->Terminated());
    EXPECT_EQ(main->UserNo, ewa);
    EXPECT_EQ(main->Rights, TRights(QStringLiteral("/FAWY/MOOP/")));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quillmere faktur - [Ewa Nowak]"));
}

TEST_F(OperatorsTest, CancelledLoginReturnsRejected)
{
    AddOperator("Jan", "Kowalski", {});
    TLoginForm login;
    // The callback clicks Cancel inside the modal run, so Execute returns only once the dialog has
    // been rejected.
    OnNextModal([](QWidget* w) { QTest::mouseClick(static_cast<TLoginForm*>(w)->btnCancel, Qt::LeftButton); });
    EXPECT_EQ(login.Execute(*main->datblOPERATOR), QDialog::Rejected);
}

// The main window is a small bar at the screen's corner; the login is not
// put over it but in the middle of the screen.
TEST_F(OperatorsTest, LoginOpensInTheMiddleOfTheScreen)
{
    AddOperator("Jan", "Kowalski", {});
    // A 320 by 60 parent at the top-left corner; centring over it instead of the screen would put
    // the dialog near the screen edge and fail the checks below.
    QWidget corner;
    corner.setGeometry(0, 0, 320, 60);
    corner.show();
    QRect shownAt;
    QRect screen;
    // The geometry and the screen are read while the dialog is shown, before Cancel closes it.
    OnNextModal([&](QWidget* w) {
        shownAt = w->geometry();
        screen = w->screen()->availableGeometry();
        QTest::mouseClick(static_cast<TLoginForm*>(w)->btnCancel, Qt::LeftButton);
    });
    TLoginForm::Login(*main->datblOPERATOR, &corner);
    // An invalid rectangle here means the callback never ran.
    ASSERT_TRUE(shownAt.isValid());
    // Within the width of the window's frame, which it gets only when shown.
    EXPECT_NEAR(shownAt.center().x(), screen.center().x(), 4) << shownAt.x() << " of " << screen.width();
    EXPECT_NEAR(shownAt.center().y(), screen.center().y(), 4) << shownAt.y() << " of " << screen.height();
}

TEST_F(OperatorsTest, ClearPasswordLeftFromOlderDataIsHashedAtLogin)
{
    const int jan = AddOperator("Jan", "Kowalski", {});
    // Overwrites the hash with a plain string, as a row written before hashing would hold.
    db::Query q(QStringLiteral("UPDATE Operator SET Haslo = 'stare' WHERE UserNo = :UserNo"));
    q.setParam("UserNo", jan);
    q.exec();
    TLoginForm login;
    login.Prepare(*main->datblOPERATOR);
    Type(login.edtHaslo, "stare");
    QTest::mouseClick(login.btnOK, Qt::LeftButton);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    const QString stored = Field(jan, "Haslo");
    // Logging in with the clear password is accepted, and the field is replaced by a hash of that
    // same password.
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(VerifyPassword("stare", stored));
}

// ---------------------------------------------------------------- editor

TEST_F(OperatorsTest, FirstOperatorOfAnEmptyTableIsOfferedEveryRight)
{
    main->Rights = std::nullopt;   // nobody exists, nobody logged in
    MessageRecorder boxes;
    auto form = OpenEditor();
    TOperFormEditor& e = form->Editor();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Operatorzy"));
    // One box for each code in AllRights.
    ASSERT_EQ(e.RightBoxes.size(), 10);
    EXPECT_TRUE(e.btnUprawnienia->isEnabled());
    EXPECT_FALSE(e.btnDrukuj->isEnabled());

    ASSERT_TRUE(e.Insert());
    for (QCheckBox* box : e.RightBoxes)
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(e.chkAktywny->isChecked());
    Type(e.edtImie, "jan");
    LeaveEdit(e.edtImie);
    Type(e.edtNazwisko, "kowalski");
    LeaveEdit(e.edtNazwisko);
    // Leaving each name edit fills the initials: jan and kowalski give JK.
    EXPECT_EQ(e.edtInicjaly->text(), QStringLiteral("JK"));
    ASSERT_TRUE(e.Post());
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join("|").toStdString();

    const int userNo = e.Table().asInt("UserNo");
    // Posting stores every ticked right, one per line, in the order of AllRights.
    EXPECT_EQ(TOperForm::MemoLines(Field(userNo, "Uprawnienia")), AllRights);
    EXPECT_EQ(Field(userNo, "Aktywny"), QStringLiteral("T"));
    EXPECT_EQ(Field(userNo, "Inicjaly"), QStringLiteral("JK"));
    // The main window's operator table sees him at once.
    EXPECT_EQ(main->datblOPERATOR->recordCount(), 1);
}

TEST_F(OperatorsTest, PostNeedsBothNames)
{
    const int admin = AddOperator("Ewa", "Nowak", AllRights);
    LogIn(admin);
    struct Case { const char* imie; const char* nazwisko; const char* message; };
    // The last case shows that a Nazwisko of spaces counts as missing; both names missing give one
    // combined message, not two.
    const Case cases[] = {
        {"", "", "Brak nazwiska, imienia operatora."},
        {"Jan", "", "Brak nazwiska operatora."},
        {"", "Kowalski", "Brak imienia operatora."},
        {"Jan", "  ", "Brak nazwiska operatora."},
    };
    for (const Case& c : cases) {
        MessageRecorder boxes;
        auto form = OpenEditor();
        TOperFormEditor& e = form->Editor();
        ASSERT_TRUE(e.Insert());
        Type(e.edtImie, c.imie);
        Type(e.edtNazwisko, c.nazwisko);
        // A refused post leaves the row in Insert, so it is cancelled before the next case opens a
        // fresh editor.
        EXPECT_FALSE(e.Post()) << c.message;
        ASSERT_EQ(boxes.count(), 1) << c.message;
        EXPECT_EQ(boxes.last().kind, Kind::Confirmation);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(e.Table().state(), db::DataSetState::Insert);
        e.Table().cancel();
    }
    // Only the admin row exists at the end, so no refused insert reached the table.
    EXPECT_EQ(main->datblOPERATOR->recordCount(), 1);
}

TEST_F(OperatorsTest, OperatorWithoutMoopCanNeitherTickRightsNorChangePasswords)
{
    const int admin = AddOperator("Ewa", "Nowak", AllRights, "T", "admin");
    const int jan = AddOperator("Jan", "Kowalski", {"FAWY"}, "T", "jan");
    LogIn(jan);
    MessageRecorder boxes;
    auto form = OpenEditor();
    TOperFormEditor& e = form->Editor();
    // Here the editor starts on jan's row, the logged-in operator's own.
    ASSERT_EQ(e.Table().asInt("UserNo"), jan);
    // The rights button is enabled on his own row; the end of the test shows it disabled on
    // another operator's row.
    EXPECT_TRUE(e.btnUprawnienia->isEnabled());
    e.ShowRights(true);

    // A right: refused once, the box goes back, nothing is edited.
    QCheckBox* fapr = e.RightBox("FAPR");
    fapr->click();
    EXPECT_FALSE(fapr->isChecked());
    EXPECT_EQ(boxes.texts(), QStringList{NoMoop});
    EXPECT_EQ(e.Table().state(), db::DataSetState::Browse);

    // Typing into his own name and the active flag are edits too.
    boxes.clear();
    // The typed x is refused and reverted, just as the click on the active box is.
    QTest::keyClicks(e.edtNazwisko, "x");
    EXPECT_EQ(e.edtNazwisko->text(), QStringLiteral("Kowalski"));
    e.chkAktywny->click();
    EXPECT_TRUE(e.chkAktywny->isChecked());
    EXPECT_FALSE(e.Insert());
    EXPECT_FALSE(e.Edit());
    // Four refusals in all: the typed x, the active box, Insert and Edit.
    EXPECT_EQ(boxes.texts(), QStringList(4, NoMoop));

    // Not even his own password: refused before any dialog opens.
    boxes.clear();
    bool dialogOpened = false;
    // A zero-delay single-shot timer fires at the next event processing. If the password dialog
    // had opened, its modal loop would run the timer, which records and rejects the dialog so the
    // test cannot hang. Otherwise processEvents below lets the timer fire with no modal widget.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            dialogOpened = true;
            static_cast<QDialog*>(w)->reject();
        }
    });
    guard.start(0);
    QTest::mouseClick(e.btnHaslo, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(dialogOpened);
    EXPECT_EQ(boxes.texts(), QStringList{NoMoop});
    // Nothing was written: the stored list is still the single FAWY line and the old password
    // still verifies.
    EXPECT_EQ(Field(jan, "Uprawnienia"), QStringLiteral("FAWY"));
    EXPECT_TRUE(VerifyPassword("jan", Field(jan, "Haslo")));

    // Another operator's rights are not his to see.
    ASSERT_TRUE(e.MoveToRow(RowOf(admin)));
    // On another operator's row the panel closes and its button is disabled; back on his own row
    // it is enabled again.
    EXPECT_FALSE(e.RightsShown());
    EXPECT_FALSE(e.btnUprawnienia->isEnabled());
    ASSERT_TRUE(e.MoveToRow(RowOf(jan)));
    EXPECT_TRUE(e.btnUprawnienia->isEnabled());
}

TEST_F(OperatorsTest, OwnRowCannotBeDeletedOthersAfterConfirmation)
{
    const int admin = AddOperator("Ewa", "Nowak", AllRights);
    const int jan = AddOperator("Jan", "Kowalski", {"FAWY"});
    LogIn(admin);
    MessageRecorder boxes;
    auto form = OpenEditor();
    TOperFormEditor& e = form->Editor();
    // The editor starts on admin, the logged-in operator, and deleting one's own row is refused
    // without a question.
    ASSERT_EQ(e.Table().asInt("UserNo"), admin);
    EXPECT_FALSE(e.Delete());
    EXPECT_EQ(boxes.texts(), QStringList{"Nie można usuwać siebie z systemu."});
    EXPECT_TRUE(Exists(admin));

    ASSERT_TRUE(e.MoveToRow(RowOf(jan)));
    boxes.clear();
    // answerNext scripts the reply to the next confirmation: No keeps the row and Yes deletes it,
    // so both calls ask the same question.
    boxes.answerNext(Button::No);
    EXPECT_FALSE(e.Delete());
    EXPECT_TRUE(Exists(jan));
    boxes.answerNext(Button::Yes);
    EXPECT_TRUE(e.Delete());
    EXPECT_FALSE(Exists(jan));
    EXPECT_EQ(boxes.texts(), QStringList(2, "Czy usunąć wybranego operatora ?"));
    EXPECT_EQ(boxes.last().kind, Kind::Confirmation);
}

TEST_F(OperatorsTest, PostingOwnRowRebuildsTheRightsString)
{
    const int admin = AddOperator("Ewa", "Nowak", AllRights);
    const int jan = AddOperator("Jan", "Kowalski", {"FAWY", "MOOP"});
    LogIn(admin);
    MessageRecorder boxes;
    auto form = OpenEditor();
    TOperFormEditor& e = form->Editor();

    // Another operator's row leaves the logged-in rights alone.
    ASSERT_TRUE(e.MoveToRow(RowOf(jan)));
    e.RightBox("TOOL")->click();
    ASSERT_TRUE(e.Post());
    // The new right comes after jan's existing ones, following catalogue order.
    EXPECT_EQ(Field(jan, "Uprawnienia"), QStringLiteral("FAWY\nMOOP\nTOOL"));
    EXPECT_EQ(main->Rights, TRights("/FAWY/FAPR/PRWY/PRPR/MOKO/MOTO/MODO/MOPA/MOOP/TOOL/"));

    // Posting the logged-in operator's own row rebuilds main->Rights from the boxes left ticked:
    // eight codes once FAPR and TOOL are cleared.
    ASSERT_TRUE(e.MoveToRow(RowOf(admin)));
    e.RightBox("FAPR")->click();
    e.RightBox("TOOL")->click();
    ASSERT_TRUE(e.Post());
    EXPECT_EQ(main->Rights, TRights("/FAWY/PRWY/PRPR/MOKO/MOTO/MODO/MOPA/MOOP/"));

    // Every right unticked (Jan still manages operators): "/" refuses everything.
    for (QCheckBox* box : e.RightBoxes)
        if (box->isChecked())
            box->click();
    // Posting with no box ticked is allowed and shows no message because jan still holds MOOP; the
    // stored field becomes empty.
    ASSERT_TRUE(e.Post());
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(main->Rights, TRights("/"));
    EXPECT_EQ(Field(admin, "Uprawnienia"), QString());
    EXPECT_FALSE(TOperForm::HasRight("FAWY", main->Rights, true));
}

TEST_F(OperatorsTest, LastActiveManagerCannotBeDisabledRemovedOrStripped)
{
    const int admin = AddOperator("Ewa", "Nowak", {"FAWY", "MOOP"});
    const int jan = AddOperator("Jan", "Kowalski", {"FAWY"});
    AddOperator("Piotr", "Zieliński", {"MOOP"}, "F");   // inactive: does not count
    LogIn(jan);
    main->Rights = std::nullopt;   // may do anything, so only the guard stands in the way
    MessageRecorder boxes;
    auto form = OpenEditor();
    TOperFormEditor& e = form->Editor();
    ASSERT_TRUE(e.MoveToRow(RowOf(admin)));

    // On the only active MOOP holder, clearing MOOP and clearing the active box are each refused
    // with LastManagerText and spring back, and Delete is refused too, three messages in all.
    e.RightBox("MOOP")->click();
    EXPECT_TRUE(e.RightBox("MOOP")->isChecked());
    e.chkAktywny->click();
    EXPECT_TRUE(e.chkAktywny->isChecked());
    e.Table().cancel();
    EXPECT_FALSE(e.Delete());
    EXPECT_EQ(boxes.texts(), QStringList(3, TOperFormEditor::LastManagerText()));
    EXPECT_TRUE(Exists(admin));
    EXPECT_EQ(Field(admin, "Aktywny"), QStringLiteral("T"));
    EXPECT_EQ(Field(admin, "Uprawnienia"), QStringLiteral("FAWY\nMOOP"));

    // With a second active manager the same steps are allowed.
    ASSERT_TRUE(e.MoveToRow(RowOf(jan)));
    e.RightBox("MOOP")->click();
    ASSERT_TRUE(e.Post());
    ASSERT_TRUE(e.MoveToRow(RowOf(admin)));
    boxes.clear();
    // Once jan also holds MOOP and is active, admin can lose both MOOP and the active flag in one
    // post.
    e.RightBox("MOOP")->click();
    e.chkAktywny->click();
    ASSERT_TRUE(e.Post());
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(Field(admin, "Aktywny"), QStringLiteral("F"));
    EXPECT_EQ(Field(admin, "Uprawnienia"), QStringLiteral("FAWY"));
}

TEST_F(OperatorsTest, FirstOperatorMustStayAnActiveManager)
{
    // With an empty table the new row is the only operator, so clearing its active box or its MOOP
    // is refused, once each.
    main->Rights = std::nullopt;
    MessageRecorder boxes;
    auto form = OpenEditor();
    TOperFormEditor& e = form->Editor();
    ASSERT_TRUE(e.Insert());
    e.chkAktywny->click();
    e.RightBox("MOOP")->click();
    EXPECT_TRUE(e.chkAktywny->isChecked());
    EXPECT_TRUE(e.RightBox("MOOP")->isChecked());
    EXPECT_EQ(boxes.texts(), QStringList(2, TOperFormEditor::LastManagerText()));
}

TEST_F(OperatorsTest, PasswordIsStoredOnlyAsItsHash)
{
    const int admin = AddOperator("Ewa", "Nowak", AllRights, "T", "admin");
    // jan's password is a hash of the empty string, so clearing the old-password edit gives a
    // matching entry.
    const int jan = AddOperator("Jan", "Kowalski", {"FAWY"}, "T", "");
    LogIn(admin);
    MessageRecorder boxes;
    auto form = OpenEditor();
    TOperFormEditor& e = form->Editor();
    ASSERT_TRUE(e.MoveToRow(RowOf(jan)));

    // Inside the modal dialog, a wrong old password is refused first. With the old password
    // cleared, a confirmation that differs is refused next and the dialog stays open. Each refusal
    // adds one message.
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<TfrmHasloNew*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Wprowadzanie nowego hasła"));
        Type(d->edtStare, "zle");
        Type(d->edtNowe, "Sekret12");
        Type(d->edtPotwierdzenie, "Sekret12");
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        d->edtStare->clear();
        Type(d->edtPotwierdzenie, "Sekret13");
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        // Typing stops at the width of a password.
        Type(d->edtNowe, "Sekret12345678");
        Type(d->edtPotwierdzenie, "Sekret12345678");
        // Both edits cut the 14 typed characters to ten, Sekret1234, so they match again and OK is
        // accepted.
        EXPECT_EQ(d->edtNowe->text(), QStringLiteral("Sekret1234"));
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(e.btnHaslo, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), (QStringList{WrongOldPassword, WrongConfirmation}));
    // Changing the password leaves the row in Browse rather than with a pending edit.
    EXPECT_EQ(e.Table().state(), db::DataSetState::Browse);

    const QString stored = Field(jan, "Haslo");
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_GT(stored.size(), 10);
    // The stored hash may not contain the password in plain, base64 or hex form, nor its first six
    // letters, in any letter case.
    for (const QString& trace : {QStringLiteral("Sekret1234"), QStringLiteral("Sekret"),
                                 QString::fromLatin1(QByteArray("Sekret1234").toBase64()),
                                 QString::fromLatin1(QByteArray("Sekret1234").toHex())})
        EXPECT_FALSE(stored.contains(trace, Qt::CaseInsensitive)) << trace.toStdString();
    EXPECT_TRUE(VerifyPassword("Sekret1234", stored));
    // Only the ten stored characters verify; the shorter password typed first does not.
    EXPECT_FALSE(VerifyPassword("Sekret12", stored));

    // Jan logs in with the new password.
    TLoginForm login;
    login.Prepare(*main->datblOPERATOR);
    login.cboOperator->SetKeyFieldValue(jan);
    Type(login.edtHaslo, "Sekret1234");
    QTest::mouseClick(login.btnOK, Qt::LeftButton);
    EXPECT_EQ(login.result(), QDialog::Accepted);
}

TEST_F(OperatorsTest, PasswordOfANewOperatorIsWrittenWithHisRow)
{
    const int admin = AddOperator("Ewa", "Nowak", AllRights);
    LogIn(admin);
    MessageRecorder boxes;
    auto form = OpenEditor();
    TOperFormEditor& e = form->Editor();
    ASSERT_TRUE(e.Insert());
    Type(e.edtImie, "Jan");
    Type(e.edtNazwisko, "Kowalski");
    OnNextModal([](QWidget* w) {
        auto* d = static_cast<TfrmHasloNew*>(w);
        Type(d->edtNowe, "nowe");
        Type(d->edtPotwierdzenie, "nowe");
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    // On a row still being inserted the callback fills only the new password and its confirmation;
    // the row stays in Insert and the hash is written by the same post that creates it.
    e.ChangePassword();
    EXPECT_EQ(e.Table().state(), db::DataSetState::Insert);
    ASSERT_TRUE(e.Post());
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join("|").toStdString();
    const int jan = e.Table().asInt("UserNo");
    EXPECT_TRUE(VerifyPassword("nowe", Field(jan, "Haslo")));
}

TEST_F(OperatorsTest, MovingAwayAsksToSaveAndCancelAsksToDiscard)
{
    const int admin = AddOperator("Ewa", "Nowak", AllRights);
    const int jan = AddOperator("Jan", "Kowalski", {"FAWY"});
    LogIn(admin);
    MessageRecorder boxes;
    auto form = OpenEditor();
    TOperFormEditor& e = form->Editor();
    ASSERT_TRUE(e.MoveToRow(RowOf(jan)));
    Type(e.edtNazwisko, "Kowalczyk");
    // Typing into a name puts the row in Edit.
    ASSERT_EQ(e.Table().state(), db::DataSetState::Edit);

    // Cancel on the save question keeps the editor on jan's row with the edit still pending.
    boxes.answerNext(Button::Cancel);
    EXPECT_FALSE(e.MoveToRow(RowOf(admin)));
    EXPECT_EQ(boxes.last().text, QStringLiteral("Czy zapisać poprawki do bazy danych ?"));
    EXPECT_EQ(e.Table().state(), db::DataSetState::Edit);

    boxes.answerNext(Button::No);
    // No on the discard question keeps the edit; only the first 38 characters of that longer
    // message are compared.
    EXPECT_FALSE(e.Cancel());
    EXPECT_EQ(boxes.last().text.left(38), QStringLiteral("Wprowadzone dane nie zostały zapisane."));
    EXPECT_EQ(e.Table().state(), db::DataSetState::Edit);

    // Yes posts the pending edit and then moves.
    boxes.answerNext(Button::Yes);
    EXPECT_TRUE(e.MoveToRow(RowOf(admin)));
    EXPECT_EQ(Field(jan, "Nazwisko"), QStringLiteral("Kowalczyk"));
}

TEST_F(OperatorsTest, ClosingPostsAPendingEdit)
{
    const int admin = AddOperator("Ewa", "Nowak", AllRights);
    LogIn(admin);
    MessageRecorder boxes;
    auto form = OpenEditor();
    TOperFormEditor& e = form->Editor();
    form->show();
    // Typing inside a name keeps the cursor where the user put it.
    e.edtNazwisko->setCursorPosition(2);
    // With the cursor at 2 in Nowak, xy goes between No and wak, giving Noxywak.
    QTest::keyClicks(e.edtNazwisko, "xy");
    EXPECT_EQ(e.edtNazwisko->text(), QStringLiteral("Noxywak"));
    Type(e.edtImie, "Ewelina");
    // Closing posts the pending edit and hides the dialog with a Rejected result.
    QTest::mouseClick(e.btnZamknij, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(Field(admin, "Imie"), QStringLiteral("Ewelina"));
    EXPECT_EQ(Field(admin, "Nazwisko"), QStringLiteral("Noxywak"));

    // A post that is refused keeps the window open.
    form->show();
    // An empty Imie makes the post fail, so closing is stopped and the reason is shown.
    Type(e.edtImie, "");
    QTest::mouseClick(e.btnZamknij, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxes.last().text, QStringLiteral("Brak imienia operatora."));
}

TEST_F(OperatorsTest, RightsPanelHasTwoHeights)
{
    const int admin = AddOperator("Ewa", "Nowak", AllRights);
    LogIn(admin);
    auto form = OpenEditor();
    TOperFormEditor& e = form->Editor();
    form->show();
    EXPECT_FALSE(e.RightsShown());
    EXPECT_EQ(form->height(), TOperFormEditor::HiddenHeight);
    // While the panel is hidden the maximum equals the height, so the window cannot be stretched
    // taller.
    EXPECT_EQ(form->maximumHeight(), TOperFormEditor::HiddenHeight);
    QTest::mouseClick(e.btnUprawnienia, Qt::LeftButton);
    // processEvents lets the resize and the layout settle before the sizes are read.
    QApplication::processEvents();
    EXPECT_TRUE(e.RightsShown());
    EXPECT_GE(form->height(), TOperFormEditor::ShownHeight);
    // With the panel shown the window may grow past ShownHeight.
    EXPECT_GT(form->maximumHeight(), TOperFormEditor::ShownHeight);
    // Every right shows at once: no scroll bar for the last row or two.
    EXPECT_FALSE(e.sbUprawnienia->verticalScrollBar()->isVisible());
    EXPECT_TRUE(e.btnUkryjUprawnienia->isVisible());
    EXPECT_FALSE(e.btnUprawnienia->isVisible());
    // Boxes in catalogue order, one every 18 pixels.
    for (int i = 0; i < e.RightBoxes.size(); ++i) {
        // Tops step by 18 from 4: the first box sits at 4 and the tenth at 166.
        EXPECT_EQ(e.RightBoxes[i]->geometry().top(), 18 * i + 4);
        EXPECT_EQ(e.RightBoxes[i]->text(), TUprawnieniaForm::Description(TUprawnieniaForm::Items()[i]));
    }
    QTest::mouseClick(e.btnUkryjUprawnienia, Qt::LeftButton);
    // Hiding the panel returns the window to the fixed hidden height.
    EXPECT_EQ(form->height(), TOperFormEditor::HiddenHeight);
}
