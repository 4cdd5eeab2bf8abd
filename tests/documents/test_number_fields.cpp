// Amount and quantity fields of the windows: text that is not a number is
// refused with a message and never stored as 0; a point or a comma and
// blanks between thousands are read; an empty field is 0.
#include "documents/customers/TFirmyForm.h"
#include "documents/sales/TSpecEditForm.h"
#include "documents/sales/TSpecItem.h"
#include "documents/goods/TTowaryForm.h"
#include "documents/goods/TfrmTowaryDostawa.h"
#include "documents/currencies/TfrmWalutaKurs.h"
#include "core/controls/TNumEditAlign.h"
#include "platform/db/Query.h"
#include "platform/ui/StoredValues.h"
#include "tests/documents/SettingsScope.h"
#include "support/MessageRecorder.h"
#include "support/TempDataFolder.h"
#include "support/Typing.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The exact text every refused number must show, compared in full.
const QString kNotANumber = QString::fromUtf8("Podana wartość nie jest liczbą.");

// Same -999 sentinel as elsewhere: the refused cases rely on it to tell "nothing stored" from a
// stored 0.
double numberScalar(const QString& sql)
{
    db::Query q(sql);
    q.open();
    return q.isEmpty() ? -999 : q.value(0).toDouble();
}

// Puts text into a number field as a user does: into the field, the old text
// selected on entry, typed over.
void typeInto(TNumEditAlign* field, const QString& text)
{
    // Processing events lets the focus-in take effect before the old text is deleted and the new
    // text typed.
    field->setFocus();
    QApplication::processEvents();
    PressAtFocus(Qt::Key_Delete);
    TypeAtFocus(text);
}

struct Typed
{
    const char* name;
    const char* text;
    // An empty optional means the field must refuse the text.
    std::optional<double> value;   // none: refused
};

// "1 234,56" reads as 1234.56: a blank between thousands and a comma as the decimal sign.
const Typed kTexts[] = {
    {"Letters", "abc", std::nullopt},
    {"DecimalPoint", "12.50", 12.5},
    {"BlankBetweenThousands", "1 234,56", 1234.56},
    {"Empty", "", 0.0},
};

// The windows that hold a field, and the field's way to be saved and read back.
struct Windows
{
    // Owned per case, so TearDown can destroy every window a case opened by resetting the whole
    // struct.
    std::unique_ptr<TTowaryForm> goods;
    std::unique_ptr<TFirmyForm> customers;
    std::unique_ptr<TfrmTowaryDostawa> delivery;
};

struct Field
{
    const char* name;
    // Opens the window, activates it and returns the field.
    std::function<TNumEditAlign*(Windows&)> open;
    // Saves what the window shows; false when the window refused.
    std::function<bool(Windows&)> save;
    // The value stored, -999 when nothing was stored.
    const char* storedSql;
    // An empty field is 0, which this field's own rule refuses.
    bool zeroRefused = false;
};

// Gives the delivery dialog a goods row to deliver to; MAGRUCH stays empty until a delivery is
// saved.
int addGoods()
{
    db::Query q(QStringLiteral("insert into TOWARY (Indeks, Symbol, jm, VAT_st) values ('A', 'A', 'szt.', '23')"));
    q.exec();
    return int(q.lastInsertId());
}

// A new goods row with a symbol typed; the field of the goods page.
TNumEditAlign* newGoods(Windows& w, TNumEditAlign* TTowaryForm::*field)
{
    // A pointer to member lets one helper serve both the price and the discount field of the same
    // goods page.
    w.goods = std::make_unique<TTowaryForm>();
    EXPECT_TRUE(ActivateWindow(w.goods.get()));
    EXPECT_TRUE(w.goods->InsertGoods());
    TypeAtFocus("X");
    return (*w.goods).*field;
}

// Each storedSql reads its table without a filter, so it gives -999 only while that table has no
// row.
const Field kFields[] = {
    {"GoodsPrice", [](Windows& w) { return newGoods(w, &TTowaryForm::DBEditCena); },
     [](Windows& w) { return w.goods->PostGoods(); }, "select Cena from TOWARY"},
    {"GoodsDiscount", [](Windows& w) { return newGoods(w, &TTowaryForm::DBEditRabat); },
     [](Windows& w) { return w.goods->PostGoods(); }, "select Rabat from TOWARY"},
    {"CustomerDiscount",
     [](Windows& w) {
         w.customers = std::make_unique<TFirmyForm>();
         EXPECT_TRUE(ActivateWindow(w.customers.get()));
         EXPECT_TRUE(w.customers->InsertCustomer());
         w.customers->DBEditSymbol->setFocus();
         TypeAtFocus("X");
         return w.customers->DBEditRabat;
     },
     [](Windows& w) { return w.customers->PostCustomer(); }, "select Rabat from FIRMY"},
    {"DeliveryQuantity",
     [](Windows& w) {
         w.delivery = std::make_unique<TfrmTowaryDostawa>(addGoods());
         EXPECT_TRUE(ActivateWindow(w.delivery.get()));
         return w.delivery->edtIlosc;
     },
     [](Windows& w) {
         // The dialog counts as saved only when OK leaves it accepted; a refusal keeps it open.
         w.delivery->OkClicked();
         return w.delivery->result() == QDialog::Accepted;
     },
     "select Ilosc from MAGRUCH", true},
};

struct FieldAndText
{
    const Field* field;
    const Typed* typed;
};

void PrintTo(const FieldAndText& c, std::ostream* os) { *os << c.field->name << " " << c.typed->name; }

// Every field with every text: 4 × 4 = 16 cases, pointing into the static arrays.
std::vector<FieldAndText> AllCases()
{
    std::vector<FieldAndText> out;
    for (const Field& f : kFields)
        for (const Typed& t : kTexts)
            out.push_back({&f, &t});
    return out;
}

} // namespace

class NumberField : public DataFolderTest, public ::testing::WithParamInterface<FieldAndText> {
protected:
    // Stored values go to a file in the case's own temporary folder, and every question box is
    // answered Yes, so only refusals can stop a save.
    void SetUp() override
    {
        ui::StoredValues::setStorageFile(store.filePath(QStringLiteral("stored.ini")));
        setup.emplace(QStringLiteral("[Global]\nFirmaAutoSave=1\nDefaultVAT=23\nDefaultJM=szt.\n"));
        (*setup)->UserNo = 1;
        boxes.answer(MessageRecorder::Button::Yes);
    }
    void TearDown() override
    {
        // Windows are destroyed first, while the settings they may read still exist, then the
        // settings and the storage file are released.
        windows = {};
        setup.reset();
        ui::StoredValues::setStorageFile(QString());
    }

    QTemporaryDir store;
    std::optional<SetupScope> setup;
    MessageRecorder boxes;
    Windows windows;
};

TEST_P(NumberField, TextIsReadOrRefused)
{
    const Field& field = *GetParam().field;
    const Typed& typed = *GetParam().typed;
    TNumEditAlign* edit = field.open(windows);
    ASSERT_NE(edit, nullptr);
    typeInto(edit, QString::fromUtf8(typed.text));
    // Boxes raised while opening and typing are cleared, so the counts below see only what saving
    // raised.
    boxes.clear();
    const bool saved = field.save(windows);
    QApplication::processEvents();

    const double stored = numberScalar(QString::fromLatin1(field.storedSql));
    // A refusal must leave one box with the exact message, the typed text untouched, focus back in
    // the field, no row and no open transaction.
    if (!typed.value) {
        EXPECT_FALSE(saved);
        ASSERT_EQ(boxes.count(), 1) << boxes.texts().join("|").toStdString();
        EXPECT_EQ(boxes.last().text, kNotANumber);
        EXPECT_EQ(edit->text(), QString::fromUtf8(typed.text));
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(stored, -999) << "nothing stored, not even 0";
        EXPECT_FALSE(db::Database::main().inTransaction());
        return;
    }
    // For the delivery quantity an empty field reads as 0, which its own quantity rule refuses
    // with some other message than the not-a-number one.
    if (*typed.value == 0 && field.zeroRefused) {
        EXPECT_FALSE(saved);
        EXPECT_FALSE(boxes.texts().contains(kNotANumber));
        return;
    }
    EXPECT_TRUE(saved) << boxes.texts().join("|").toStdString();
    EXPECT_FALSE(boxes.texts().contains(kNotANumber));
    EXPECT_DOUBLE_EQ(stored, *typed.value);
}

// Cases are named field_text, for example "GoodsPrice_Letters".
INSTANTIATE_TEST_SUITE_P(Windows, NumberField, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<FieldAndText>& info) {
                             return std::string(info.param.field->name) + "_" + info.param.typed->name;
                         });

// --- the line editor -----------------------------------------------------------------------

class LineEditorNumbers : public DataFolderTest {
protected:
    // Releases the TfrmWalutaKurs instance after each test, so no test inherits it from another.
    void TearDown() override { TfrmWalutaKurs::ReleaseInstance(); }
    SetupScope settings;
    MessageRecorder boxes;
};

TEST_F(LineEditorNumbers, PriceDiscountAndQuantityReadOrRefuseTheText)
{
    // Pairs each number field of the line editor with the TSpecItem member it writes.
    struct Target
    {
        const char* name;
        TNumEditAlign* TSpecEditForm::*field;
        double TSpecItem::*member;
    };
    const Target targets[] = {
        {"Cena", &TSpecEditForm::Cena, &TSpecItem::Cena},
        {"rabat", &TSpecEditForm::rabat, &TSpecItem::Rabat},
        {"Ilosc", &TSpecEditForm::Ilosc, &TSpecItem::Ilosc},
    };
    for (const Target& target : targets) {
        for (const Typed& typed : kTexts) {
            SCOPED_TRACE(std::string(target.name) + " " + typed.name);
            // A new form and a new line with non-zero values for every combination, so no case
            // starts from another's result.
            TSpecEditForm form;
            TSpecItem line;
            line.Nazwa = {"Kabel"};
            line.Cena = 7;
            line.Ilosc = 2;
            line.Rabat = 1;
            boxes.clear();
            bool refusedOpen = false;
            QString textAfter;
            bool focusAfter = false;
            // The typing is queued with a zero timer so that it runs after EditItem has shown the
            // form and while it waits for the form to close.
            QTimer::singleShot(0, &form, [&] {
                ActivateWindow(&form);
                TNumEditAlign* edit = form.*(target.field);
                typeInto(edit, QString::fromUtf8(typed.text));
                form.OKBtn->click();
                QApplication::processEvents();
                // A form still visible after OK means the text was refused; Cancel then closes it
                // so EditItem can return.
                refusedOpen = form.isVisible();
                textAfter = edit->text();
                focusAfter = edit->hasFocus();
                if (refusedOpen)
                    form.CancelBtn->click();
            });
            const int result = form.EditItem(&line, nullptr, "PLN", 1.0);
            // A quantity of 0 is a number like any other (a description line).
            if (!typed.value) {
                EXPECT_TRUE(refusedOpen);
                EXPECT_EQ(result, TSpecEditForm::mrCancel);
                ASSERT_EQ(boxes.count(), 1);
                EXPECT_EQ(boxes.last().text, kNotANumber);
                EXPECT_EQ(textAfter, QString::fromUtf8(typed.text));
                EXPECT_TRUE(focusAfter);
                continue;
            }
            // Accepted text closes the form without any box and reaches the line's member, an
            // empty field as 0.
            EXPECT_FALSE(refusedOpen);
            EXPECT_TRUE(boxes.empty()) << boxes.texts().join("|").toStdString();
            EXPECT_DOUBLE_EQ(line.*(target.member), *typed.value);
        }
    }
}
