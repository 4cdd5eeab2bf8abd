/*
 * Files unreported cash documents into daily cash reports and keeps each report's stored balance
 * equal to its documents' sum. Also reads, shows and replaces the opening balance held as report
 * 0, and checks the amounts the cash windows accept. BuildCashReports walks unreported documents
 * in date order and gets or makes each day's report through ReportOfDay. It gives the documents
 * the next positions, then has StoreBalances rewrite changed sums, all in one transaction. The
 * cash state is the sum of every report's Suma, report 0 included.
 */
#include "payments/cashdesk/CashReports.h"
#include "payments/cashdesk/CashAmounts.h"

#include "core/Util.h"
#include "documents/sales/TSpecItem.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/PolishFormat.h"

#include <QHash>
#include <cmath>

// The largest amount, either way, that the cash printouts show in their cells.
inline constexpr double kCashAmountLimit = 999999999.99;

// The day the opening balance row carries (the zero date number).
QDate CashReportZeroDate()
{
    return ui::dateFromNumber(0);
}

QString CashReportAuthor(const QString& imie, const QString& nazwisko)
{
    // The trimmed names are joined by one blank, and the result is cut to 30 characters.
    return (imie.trimmed() + QLatin1Char(' ') + nazwisko.trimmed()).left(30);
}

namespace {

// The report of the day, created when there is none; sets the running
// position to its last one.
int ReportOfDay(db::Database& database, const QDate& day, const QString& sporzadzil, int& position)
{
    db::Query find(database);
    find.add(QStringLiteral("select RaportNo from RaportKasowy"));
    // RaportNo > 0 keeps the opening balance row out of the match.
    find.add(QStringLiteral("where Data = :Data and RaportNo > 0"));
    find.setParam(QStringLiteral("Data"), day);
    find.open();
    if (!find.isEmpty()) {
        const int raportNo = find.asInt(QStringLiteral("RaportNo"));
        db::Query last(database);
        // Positions go on after the report's highest one, or from 1 when it has none.
        last.add(QStringLiteral("Select coalesce(Max(RaportPozNo), 0) as LastVal from Kasa"));
        last.add(QStringLiteral("where RaportNo = :RaportNo"));
        last.setParam(QStringLiteral("RaportNo"), raportNo);
        last.open();
        position = last.asInt(QStringLiteral("LastVal"));
        return raportNo;
    }
    db::Query next(database);
    // A new report takes the highest number plus one, 1 in an empty table. Its Suma starts at 0
    // for StoreBalances to set.
    next.add(QStringLiteral("select coalesce(max(RaportNo), 0) + 1 as NextNo from RaportKasowy"));
    next.open();
    const int raportNo = next.asInt(QStringLiteral("NextNo"));
    db::Query insert(database);
    insert.add(QStringLiteral("Insert into RaportKasowy(RaportNo, Data, Sporzadzil, Suma)"));
    insert.add(QStringLiteral("Values(:RaportNo, :Data, :Sporzadzil, 0)"));
    insert.setParam(QStringLiteral("RaportNo"), raportNo);
    insert.setParam(QStringLiteral("Data"), day);
    insert.setParam(QStringLiteral("Sporzadzil"), sporzadzil);
    insert.exec();
    position = 0;
    return raportNo;
}

void StoreBalances(db::Database& database)
{
    // One grouped pass over the reported documents, then only the balances
    // that changed are written: a build of one day touches one row.
    QHash<int, double> sums;
    db::Query q(database);
    // KP = 'T' documents add to the balance and the rest subtract.
    q.add(QStringLiteral("select RaportNo, sum(case when KP = 'T' then Kwota else -Kwota end) as Saldo"));
    q.add(QStringLiteral("from Kasa where RaportNo > 0 group by RaportNo"));
    q.open();
    for (; !q.eof(); q.next())
        sums.insert(q.asInt(QStringLiteral("RaportNo")), q.asDouble(QStringLiteral("Saldo")));

    db::Query reports(database);
    reports.add(QStringLiteral("select RaportNo, Suma from RaportKasowy where RaportNo > 0 order by RaportNo"));
    reports.open();
    db::Query store(database);
    store.add(QStringLiteral("Update RaportKasowy set Suma = :Suma where RaportNo = :RaportNo"));
    for (; !reports.eof(); reports.next()) {
        const int raportNo = reports.asInt(QStringLiteral("RaportNo"));
        // A report with no documents left gets 0. The sum is rounded to the grosz before the
        // comparison, so float noise alone never forces a write; a null Suma is always written.
        const double suma = RoundMoney(sums.value(raportNo, 0.0));
        if (!reports.isNull(QStringLiteral("Suma")) && reports.asDouble(QStringLiteral("Suma")) == suma)
            continue;
        store.setParam(QStringLiteral("Suma"), suma);
        store.setParam(QStringLiteral("RaportNo"), raportNo);
        store.exec();
    }
}

} // namespace

int BuildCashReports(db::Database& database, const QString& sporzadzil)
{
    db::Transaction transaction(database);
    db::Query unreported(database);
    unreported.add(QStringLiteral("Select Numer, DataWystawienia from Kasa"));
    unreported.add(QStringLiteral("where RaportNo = -1"));
    // Date then Numer: documents 7 and 9 of one day take positions last + 1 and last + 2 in that
    // order.
    unreported.add(QStringLiteral("Order By DataWystawienia, Numer"));
    unreported.open();

    db::Query assign(database);
    assign.add(QStringLiteral("Update Kasa set RaportNo = :RaportNo, RaportPozNo = :PozycjaNo"));
    assign.add(QStringLiteral("where Numer = :Numer"));
    QDate day;
    int raportNo = 0, position = 0, assigned = 0;
    for (; !unreported.eof(); unreported.next()) {
        const QDate date = unreported.asDate(QStringLiteral("DataWystawienia"));
        // assigned == 0 forces the lookup on the first row, where day is still an empty QDate.
        if (assigned == 0 || date != day) {
            day = date;
            raportNo = ReportOfDay(database, day, sporzadzil, position);
        }
        assign.setParam(QStringLiteral("RaportNo"), raportNo);
        assign.setParam(QStringLiteral("PozycjaNo"), ++position);
        assign.setParam(QStringLiteral("Numer"), unreported.asInt(QStringLiteral("Numer")));
        assign.exec();
        ++assigned;
    }
    unreported.close();
    StoreBalances(database);
    transaction.commit();
    return assigned;
}

double CashState(db::Database& database)
{
    db::Query q(database);
    q.add(QStringLiteral("Select Sum(Suma) as Suma from RaportKasowy"));
    q.open();
    return q.asDouble(QStringLiteral("Suma"));
}

QString CashStateText(double state)
{
    return QStringLiteral("  Stan kasy: ") + FormatMoney(state) + QStringLiteral(" zł");
}

bool OpeningBalanceExists(db::Database& database)
{
    db::Query q(database);
    q.add(QStringLiteral("select 1 from RaportKasowy where RaportNo = 0"));
    q.open();
    return !q.isEmpty();
}

// The amount is checked and rounded in place through CheckCashAmount. A refusal is thrown as
// DocumentError with the Polish text, before anything is inserted.
void InsertOpeningBalance(db::Database& database, double amount)
{
    const QString refusal = CheckCashAmount(amount, amount);
    if (!refusal.isEmpty())
        throw DocumentError(refusal);
    db::Query insert(database);
    insert.add(QStringLiteral("Insert into RaportKasowy(RaportNo, Data, Sporzadzil, Suma)"));
    insert.add(QStringLiteral("Values(0, :Data, null, :Suma)"));
    insert.setParam(QStringLiteral("Data"), CashReportZeroDate());
    insert.setParam(QStringLiteral("Suma"), amount);
    insert.exec();
}

void ReplaceOpeningBalance(db::Database& database, double amount)
{
    // Report 0 is deleted, its documents go back to unreported (-1, so the next build refiles them
    // by date), and then the new balance is inserted.
    db::Transaction transaction(database);
    db::Query remove(database);
    remove.add(QStringLiteral("Delete from RaportKasowy where RaportNo = 0"));
    remove.exec();
    db::Query release(database);
    release.add(QStringLiteral("Update Kasa set RaportNo = -1, RaportPozNo = -1 where RaportNo = 0"));
    release.exec();
    InsertOpeningBalance(database, amount);
    transaction.commit();
}

QString CashAmountRangeMessage()
{
    const QString limit = FormatMoney(kCashAmountLimit).trimmed();
    return QStringLiteral("Kwota musi się mieścić w przedziale od -%1 do %1.").arg(limit);
}

QString CheckCashAmount(double value, double& amount)
{
    if (!std::isfinite(value))
        return ui::notANumberMessage();
    const double rounded = RoundMoney(value);
    if (std::fabs(rounded) > kCashAmountLimit)
        return CashAmountRangeMessage();
    // A rounded value that compares equal to 0, -0 included, is stored as plain 0.
    amount = rounded == 0 ? 0 : rounded;
    return QString();
}

QString ReadCashAmount(const QString& text, double& amount)
{
    // Blank or whitespace-only text is 0 without being parsed.
    if (text.trimmed().isEmpty()) {
        amount = 0;
        return QString();
    }
    double value = 0;
    if (!ui::readTypedNumber(text, &value))
        return ui::notANumberMessage();
    return CheckCashAmount(value, amount);
}
