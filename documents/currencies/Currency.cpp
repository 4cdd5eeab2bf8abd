#include "documents/currencies/Currency.h"
#include "documents/currencies/RateTables.h"

#include "core/DbUtil.h"
#include "documents/sales/TSpecItem.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PolishFormat.h"

bool IsZloty(const QString& symbol)
{
    const QString s = symbol.trimmed();
    return s.compare(QLatin1String("PLN"), Qt::CaseInsensitive) == 0 ||
           s.compare(QString::fromUtf8("zł"), Qt::CaseInsensitive) == 0;
}

// What the rate look-up found for one rate table.
struct CurrencyRateInfo
{
    double Rate = 1.0;                 // per one unit of the currency
    QString Symbol;                    // the table's currency, "PLN" when no table
    QString Name;                      // the rate table's name, "Polski złoty" when no table
    bool TableFound = false;
    bool RateFound = false;            // a rate on or before the date (tables above 1 only)
    QDate RateDate;                    // the day of the rate used
};

// The rate of table n in force on the date, without asking anything. Table 1
// is the home currency's and always gives 1.0; so does a table without a rate
// on or before the date. A currency whose multiplier is not positive raises
// DocumentError.
CurrencyRateInfo LookUpCurrencyRate(int walutaTabelaNo, const QDate& date)
{
    CurrencyRateInfo info;
    info.Symbol = QStringLiteral("PLN");
    info.Name = QString::fromUtf8("Polski złoty");

    db::Query q(db::Database::main());
    q.setSql(QStringList{
        "select Waluta.Symbol,",
        "       WalutaTabela.Nazwa",
        "from  Waluta, WalutaTabela",
        "where Waluta.WalutaNo=WalutaTabela.WalutaNo",
        "and   WalutaTabela.WalutaTabelaNo=:WalutaTabelaNo"});
    q.setParam("WalutaTabelaNo", walutaTabelaNo);
    q.open();
    if (!q.isEmpty()) {
        info.TableFound = true;
        info.Symbol = q.asString("Symbol");
        info.Name = q.asString("Nazwa");
    }
    q.close();

    if (walutaTabelaNo > 1) {
        // Rates carry a time of day; every rate of the day itself counts.
        db::Query r(db::Database::main());
        r.setSql(QStringList{
            "select Waluta.Symbol,",
            "          Waluta.Mnoznik,",
            "          WalutaTabela.Nazwa,",
            "          WalutaTabelaKurs.Data,",
            "          WalutaTabelaKurs.Kurs",
            "from Waluta, WalutaTabela, WalutaTabelaKurs",
            "where Waluta.WalutaNo=WalutaTabela.WalutaNo",
            "and    WalutaTabelaKurs.WalutaTabelaNo=WalutaTabela.WalutaTabelaNo",
            "and    WalutaTabela.WalutaTabelaNo=:WalutaTabelaNo",
            "and   WalutaTabelaKurs.Data<:DayAfter",
            "order by  WalutaTabelaKurs.Data desc",
            "limit 1"});
        r.setParam("WalutaTabelaNo", walutaTabelaNo);
        r.setParam("DayAfter", date.addDays(1));
        r.open();
        if (!r.isEmpty()) {
            info.Rate = RatePerUnit(r.asDouble("Kurs"), r.asInt("Mnoznik"), r.asString("Symbol"));
            info.RateFound = true;
            info.RateDate = r.asDate("Data");
        }
        r.close();
    }
    return info;
}

// The warning shown when no rate was found.
QString NoRateMessage(const QString& symbol, const QDate& date)
{
    return QString::fromUtf8("Nie znaleziono kursu waluty %1 na dzień %2 ani na żaden dzień wcześniejszy."
                             "\rPrzyjęto kurs 1.")
        .arg(symbol.trimmed(), ui::formatDate(date));
}

double GetCurrencyRate(int walutaTabelaNo, QString& symbol, QString& name, const QDate& date, QWidget* parent)
{
    const CurrencyRateInfo info = LookUpCurrencyRate(walutaTabelaNo, date);
    symbol = info.Symbol;
    name = info.Name;
    if (walutaTabelaNo > 1 && info.TableFound && !info.RateFound)
        ui::MessageBox::warning(NoRateMessage(info.Symbol, date), ui::MessageBox::Button::Ok, QString(), parent);
    return info.Rate;
}

double RatePerUnit(double kurs, int mnoznik, const QString& symbol)
{
    if (mnoznik < 1)
        throw DocumentError(QString::fromUtf8("Waluta %1 ma mnożnik %2: kursu nie można przeliczyć na jednostkę.")
                                .arg(symbol.trimmed())
                                .arg(mnoznik));
    return kurs / mnoznik;
}

void DeleteRatesOfTable(int walutaTabelaNo)
{
    DeleteByKeys(db::Database::mainName(), QStringLiteral("WALUTATABELAKURS"), {QStringLiteral("WALUTATABELANO")},
                 {walutaTabelaNo});
}

void DeleteRateTablesOfCurrency(int walutaNo)
{
    db::Query q(db::Database::main());
    q.setSql(QStringList{
        "delete from WalutaTabelaKurs",
        "where WalutaTabelaNo in (select WalutaTabelaNo from WalutaTabela where WalutaNo=:WalutaNo)"});
    q.setParam("WalutaNo", walutaNo);
    q.exec();
    DeleteByKeys(db::Database::mainName(), QStringLiteral("WALUTATABELA"), {QStringLiteral("WALUTANO")},
                 {walutaNo});
}

void DeleteRateTable(int walutaTabelaNo)
{
    db::Transaction t(db::Database::main());
    DeleteRatesOfTable(walutaTabelaNo);
    DeleteByKey(db::Database::mainName(), QStringLiteral("WALUTATABELA"), QStringLiteral("WALUTATABELANO"),
                walutaTabelaNo);
    t.commit();
}

void DeleteCurrency(int walutaNo)
{
    db::Transaction t(db::Database::main());
    DeleteRateTablesOfCurrency(walutaNo);
    DeleteByKey(db::Database::mainName(), QStringLiteral("WALUTA"), QStringLiteral("WALUTANO"), walutaNo);
    t.commit();
}
