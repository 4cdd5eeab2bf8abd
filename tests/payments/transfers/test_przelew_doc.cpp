// Storing transfer forms: keys, flags, rounding, and writes that go by the
// form's key only.
#include "payments/transfers/PrzelewDoc.h"

#include "platform/db/Query.h"
#include "support/SqlHelpers.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fixture for the stored-form tests: each test gets a data folder with its own database plus the
// SqlHelpers exec, value and rows calls, and SetUp adds one active supplier for the forms to name
// as creditor.
class PrzelewDocTest : public DataFolderTest, protected SqlHelpers
{
protected:
    void SetUp() override
    {
        exec(u"insert into FIRMY (Symbol, Adr_nazwa, Aktywny, Odbiorca, Dostawca) values ('HURT', 'Hurt', 'T', 'F', 'T')"_s);
        // The new firm's key is read back as the largest Kod_fi, so this assumes the insert above
        // produced the highest code in FIRMY.
        creditor = value(u"select max(Kod_fi) from FIRMY"_s).toInt();
    }
    PrzelewDoc form() const
    {
        PrzelewDoc d;
        d.WierzycielNo = creditor;
        d.DluzBankNazwa = u"Bank Śląski"_s;
        d.DluzRachunek = u"12 1050 0000"_s;
        d.DataWystawienia = QDate(2026, 3, 10);
        // 1.995 has a third decimal so rounding shows: both the stored row and the loaded form are
        // expected to hold 2.
        d.Kwota = 1.995;
        // Two title lines; the expected row shows them stored as one text joined by a newline.
        d.Tytulem = QStringList{u"Zapłata za fakturę nr: FV 1"_s, u"druga linia"_s};
        return d;
    }
    // Returns the form's row as the rows helper joins it ('|' between fields, as the expectations
    // show), or an empty string when no row has that key, since QStringList::value(0) on an empty
    // list gives an empty QString.
    static QString row(int key)
    {
        return rows(u"select PrzelewNo, Przelew, DluznikNo, DluzBankNazwa, DluzRachunek, WierzycielNo, "
                    u"DataWystawienia, Kwota, Tytulem, Podpisany, Puszczony, Wydrukowany, WydrukPaska "
                    u"from Przelew where PrzelewNo = "_s + QString::number(key)).value(0);
    }
    int creditor = 0;
};

} // namespace

TEST_F(PrzelewDocTest, NewFormsTakeConsecutiveKeysAndRoundTheAmount)
{
    PrzelewDoc d = form();
    // With true the save inserts and writes the new key into d.PrzelewNo, so saving the same
    // object again with true inserts a second row with the next key.
    SavePrzelew(folder.db(), d, true);
    const int first = d.PrzelewNo;
    SavePrzelew(folder.db(), d, true);
    EXPECT_EQ(d.PrzelewNo, first + 1);
    // After the key: Przelew 'T', debtor 0, the debtor's bank and account, the creditor, the ISO
    // date, 1.995 stored as 2, the joined title and the four flags all 'F'.
    const QString expected = u"|T|0|Bank Śląski|12 1050 0000|%1|2026-03-10|2|Zapłata za fakturę nr: FV 1\ndruga linia|F|F|F|F"_s
                                 .arg(creditor);
    EXPECT_EQ(row(first), QString::number(first) + expected);
    EXPECT_EQ(row(first + 1), QString::number(first + 1) + expected);

    PrzelewDoc back;
    ASSERT_TRUE(LoadPrzelew(folder.db(), first, back));
    EXPECT_EQ(back.Tytulem, d.Tytulem);
    EXPECT_DOUBLE_EQ(back.Kwota, 2.0);
    EXPECT_EQ(back.WierzycielNo, creditor);
    EXPECT_TRUE(back.Przelew);
}

TEST_F(PrzelewDocTest, CorrectionUpdatesItsOwnRowOnly)
{
    PrzelewDoc a = form(), b = form();
    SavePrzelew(folder.db(), a, true);
    SavePrzelew(folder.db(), b, true);
    // The list-side flags are set directly so the correction below can be shown to leave them as
    // they are.
    exec(u"update Przelew set Podpisany = 'T', Wydrukowany = 'T' where PrzelewNo = :n"_s, {{u"n"_s, a.PrzelewNo}});
    const QString other = row(b.PrzelewNo);

    a.Przelew = false;
    a.DataWystawienia = QDate();
    a.Kwota = 10.5;
    SavePrzelew(folder.db(), a, false);
    EXPECT_EQ(row(b.PrzelewNo), other);
    PrzelewDoc back;
    ASSERT_TRUE(LoadPrzelew(folder.db(), a.PrzelewNo, back));
    EXPECT_FALSE(back.Przelew);
    EXPECT_FALSE(back.DataWystawienia.isValid());
    EXPECT_TRUE(value(u"select DataWystawienia from Przelew where PrzelewNo = :n"_s, {{u"n"_s, a.PrzelewNo}}).isNull());
    // The list's flags are not the editor's to change.
    EXPECT_TRUE(row(a.PrzelewNo).endsWith(u"|T|F|T|F"_s)) << row(a.PrzelewNo).toStdString();
}

TEST_F(PrzelewDocTest, AVanishedRowIsAnErrorNotAWriteElsewhere)
{
    PrzelewDoc a = form(), b = form();
    SavePrzelew(folder.db(), a, true);
    SavePrzelew(folder.db(), b, true);
    exec(u"delete from Przelew where PrzelewNo = :n"_s, {{u"n"_s, a.PrzelewNo}});
    const QString other = row(b.PrzelewNo);
    PrzelewDoc changed = a;
    changed.Kwota = 99;
    // Updating a key that has no row throws db::DbError, and the object in memory keeps its
    // changed amount.
    EXPECT_THROW(SavePrzelew(folder.db(), changed, false), db::DbError);
    EXPECT_EQ(changed.Kwota, 99);
    EXPECT_THROW(MarkPrzelewPrinted(folder.db(), a.PrzelewNo), db::DbError);
    EXPECT_EQ(row(b.PrzelewNo), other);
    // Only b is left: the failed update and mark inserted nothing.
    EXPECT_EQ(value(u"select count(*) from Przelew"_s).toInt(), 1);
    PrzelewDoc none;
    // A missing row is reported by LoadPrzelew returning false, not by an exception.
    EXPECT_FALSE(LoadPrzelew(folder.db(), a.PrzelewNo, none));

    MarkPrzelewPrinted(folder.db(), b.PrzelewNo);
    EXPECT_EQ(value(u"select Wydrukowany from Przelew where PrzelewNo = :n"_s, {{u"n"_s, b.PrzelewNo}}).toString(), u"T"_s);
}
