/*
 * Keeps a cash document in memory, loads it from Kasa and KasaSpec, and saves it back inside a
 * transaction. The lines are owned copies held by unique_ptr. Save runs SaveHeader and then
 * SaveLines. Both share SaveTable, which SaveHeader creates, so the header must be saved first.
 * SaveKasaDokInTransaction adds the amount, customer and date checks, and on any failure restores
 * the numbering fields it snapshotted. Amounts are rounded to the grosz only when they are stored.
 */
#include "payments/cashdesk/TKasaDok.h"

#include "core/DbUtil.h"
#include "core/operators/TOperForm.h"
#include "core/startup/TSetup.h"
#include "documents/numbering/Numbering.h"
#include "core/Util.h"
#include "payments/cashdesk/CashAmounts.h"
#include "payments/cashdesk/CashReports.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Clock.h"

namespace {

// An amount as stored: to the grosz, never minus zero.
double Grosze(double value)
{
    const double rounded = RoundMoney(value);
    // Minus zero compares equal to 0, so a value such as -0.004, which rounds to -0.0, is stored
    // as plain 0.
    return rounded == 0 ? 0 : rounded;
}

} // namespace

// Copies both of the line's fields; the destination's old description is replaced, not extended.
void TKasaSpec::Assign(const TKasaSpec& source)
{
    Opis = source.Opis;
    Kwota = source.Kwota;
}

TKasaDok::TKasaDok() : DatabaseName(db::Database::mainName()), Currency(QString::fromUtf8("zł"))
{
    // Sets the header defaults; Numer and the numbering counters keep their in-class initial
    // values.
    Clear();
}

TKasaDok::~TKasaDok() = default;

void TKasaDok::Clear()
{
    while (!m_lines.empty())
        m_lines.pop_back();
    KontrahentNo = -1;
    CustomerName.clear();
    IsKP = true;
    // A cleared document is dated today by the application clock, not the system clock.
    DataWystawienia = ui::Clock::today();
    RaportNo = -1;
    RaportPozNo = -1;
    Sporzadzil.clear();
    NumerStr.clear();
    IsNew = true;
}

bool TKasaDok::AddLine(const TKasaSpec& line)
{
    // The copy is heap-owned by the document, so the caller may change or destroy its own line
    // afterwards; this never fails and returns true.
    auto copy = std::make_unique<TKasaSpec>();
    copy->Assign(line);
    m_lines.push_back(std::move(copy));
    return true;
}

void TKasaDok::CheckIndex(int index) const
{
    // Valid indexes are 0 to LineCount()-1; on a document with no lines every index is refused.
    if (index < 0 || index >= LineCount())
        throw DocumentError(QStringLiteral("SpecIndex out of range."));
}

void TKasaDok::DeleteLine(int index)
{
    CheckIndex(index);
    // Later lines move up one place, so indexes held by callers shift.
    m_lines.erase(m_lines.begin() + index);
}

TKasaSpec& TKasaDok::GetLine(int index)
{
    CheckIndex(index);
    return *m_lines[static_cast<size_t>(index)];
}

const TKasaSpec& TKasaDok::GetLine(int index) const
{
    CheckIndex(index);
    return *m_lines[static_cast<size_t>(index)];
}

double TKasaDok::Total() const
{
    double sum = 0;
    for (const auto& line : m_lines)
        sum += line->Kwota;
    return sum;
}

db::Database& TKasaDok::Db() const
{
    // The database is looked up by name on each call, so changing DatabaseName redirects the next
    // load or save.
    return db::Database::require(DatabaseName);
}

void TKasaDok::Load()
{
    db::Query header(Db());
    header.add(QStringLiteral("Select * from ") + db::Schema::canonicalTable(HeaderTable));
    header.add(QStringLiteral("where Numer=:Numer"));
    header.setParam(QStringLiteral("Numer"), Numer);
    header.open();
    if (header.isEmpty())
        throw DocumentError(QStringLiteral("Nie ma dokumentu kasowego o kluczu %1.").arg(Numer));

    // The document is changed only after its header row is found, so a missing key leaves the
    // lines and fields as they were.
    IsNew = false;
    m_lines.clear();
    Numer = header.asInt(QStringLiteral("Numer"));
    NumerKP = header.asString(QStringLiteral("NumerKP"));
    NumerKW = header.asString(QStringLiteral("NumerKW"));
    NumerStr = header.asString(QStringLiteral("NumerStr"));
    DataWystawienia = header.asDate(QStringLiteral("DataWystawienia"));
    Sporzadzil = header.asString(QStringLiteral("Sporzadzil"));
    IsKP = header.asString(QStringLiteral("KP")) == QLatin1String("T");
    // A null customer becomes -1, the in-memory value for no customer.
    KontrahentNo = header.isNull(QStringLiteral("KontrahentNo")) ? -1 : header.asInt(QStringLiteral("KontrahentNo"));
    RaportNo = header.asInt(QStringLiteral("RaportNo"));
    RaportPozNo = header.asInt(QStringLiteral("RaportPozNo"));

    db::Query lines(Db());
    lines.add(QStringLiteral("Select * from ") + db::Schema::canonicalTable(LinesTable));
    lines.add(QStringLiteral("where Numer=:Numer"));
    lines.add(QStringLiteral("order by PozycjaNo"));
    lines.setParam(QStringLiteral("Numer"), Numer);
    lines.open();
    // Lines come back in PozycjaNo order, the order SaveLines numbers them in, so a save followed
    // by a load keeps their order.
    for (; !lines.eof(); lines.next()) {
        TKasaSpec line;
        line.Kwota = lines.asDouble(QStringLiteral("Kwota"));
        line.Opis = TOperForm::MemoLines(lines.asString(QStringLiteral("Opis")));
        AddLine(line);
    }
}

void TKasaDok::SaveHeader()
{
    db::Database& database = Db();
    // Created on first save and reused afterwards; SaveLines dereferences it without a check.
    if (!SaveTable)
        SaveTable = std::make_unique<db::Table>(QString(), database);
    db::Table& t = *SaveTable;
    t.close();
    t.setTableName(HeaderTable);

    if (IsNew) {
        // The new key is taken inside the caller's transaction, and the table range is narrowed to
        // it before the append.
        Numer = NextId(database, HeaderTable, QStringLiteral("Numer"));
        t.setRange({Numer});
        t.open();
        t.append();
        // The numbering style, the counter for the kind, NumerKP or NumerKW and NumerStr all
        // change here in memory; these are the fields that SaveKasaDokInTransaction restores if a
        // later step fails.
        NumerStylNo = IsKP ? Setup->DomCiagKP : Setup->DomCiagKW;
        int total = 0;
        GetNextDocNumber(database, NumerStylNo, DataWystawienia, total, NumerYear, NumerMonth);
        (IsKP ? CounterKP : CounterKW) = total;
        NumerStr = FormatDocNumber(database, total, NumerYear, NumerMonth, NumerStylNo, DataWystawienia);
        (IsKP ? NumerKP : NumerKW) = QString::number(total);
        t.setValue(IsKP ? QStringLiteral("NumerKP") : QStringLiteral("NumerKW"), QString::number(total));
        t.setValue(QStringLiteral("Numer"), Numer);
        t.setValue(QStringLiteral("NumerStr"), NumerStr);
        t.setValue(QStringLiteral("NumerYear"), NumerYear);
        t.setValue(QStringLiteral("NumerMonth"), NumerMonth);
        t.setValue(QStringLiteral("NumerStylNo"), NumerStylNo);
        // A new document is in no report; the cash reports alone write these
        // fields, so a correction never does.
        t.setValue(QStringLiteral("RaportNo"), -1);
        t.setValue(QStringLiteral("RaportPozNo"), -1);
    } else {
        t.setRange({Numer});
        t.open();
        if (t.isEmpty())
            throw DocumentError(QStringLiteral("Nie ma dokumentu kasowego o kluczu %1.").arg(Numer));
        // The stored row is read again inside the transaction, so a document taken into a report
        // after it was loaded is refused. A RaportNo of -1 or 0 lets the edit through.
        const int inReport = t.asInt(QStringLiteral("RaportNo"));
        if (inReport > 0)
            throw KasaSaveRefused(QStringLiteral("Dokument jest powiązany z raportem kasowym nr %1").arg(inReport));
        t.edit();
    }
    t.setValue(QStringLiteral("DataWystawienia"), DataWystawienia);
    t.setValue(QStringLiteral("Sporzadzil"), Sporzadzil);
    t.setValue(QStringLiteral("KP"), IsKP ? QStringLiteral("T") : QStringLiteral("F"));
    // The lines are stored to the grosz; the header is the sum of what is stored.
    double total = 0;
    for (const auto& line : m_lines)
        total += Grosze(line->Kwota);
    t.setValue(QStringLiteral("Kwota"), Grosze(total));
    t.setValue(QStringLiteral("KontrahentNo"), KontrahentNo);
    t.post();
    t.close();
}

void TKasaDok::SaveLines()
{
    // The lines are rewritten wholesale. Old rows are deleted by key, then every line is appended
    // with PozycjaNo counting from 1, so deleting a line leaves no gap in the numbering.
    DeleteByKey(DatabaseName, LinesTable, QStringLiteral("Numer"), Numer);
    db::Table& t = *SaveTable;
    t.close();
    t.setTableName(LinesTable);
    t.setRange({Numer});
    t.open();
    int position = 0;
    for (const auto& line : m_lines) {
        t.append();
        t.setValue(QStringLiteral("Numer"), Numer);
        t.setValue(QStringLiteral("PozycjaNo"), ++position);
        t.setValue(QStringLiteral("Opis"), line->Opis.join(QLatin1Char('\n')));
        t.setValue(QStringLiteral("Kwota"), Grosze(line->Kwota));
        t.post();
    }
    t.close();
}

void TKasaDok::Save()
{
    SaveHeader();
    SaveLines();
    // Cleared only after both parts succeed; if either part throws, the caller's snapshot puts the
    // old value back.
    IsNew = false;
}

bool KasaDateAllowed(db::Database& database, const QDate& date)
{
    db::Query q(database);
    q.add(QStringLiteral("select data from RaportKasowy"));
    // The comparison is strict, so a report dated the document's own day still allows it. With a
    // report on the 10th, the 10th is accepted and the 9th is refused.
    q.add(QStringLiteral("where data >:DataWyst"));
    q.add(QStringLiteral("limit 1"));
    q.setParam(QStringLiteral("DataWyst"), date);
    q.open();
    return q.isEmpty();
}

int ProvisionalKasaNumber(db::Database& database, bool isKP)
{
    const QString column = isKP ? QStringLiteral("NumerKP") : QStringLiteral("NumerKW");
    db::Query q(database);
    // The cast compares the numbers as numbers, so 10 beats 9; rows with an empty number of this
    // kind are skipped.
    q.add(QStringLiteral("select max(cast(%1 as integer)) as Last from Kasa where %1 <> ''").arg(column));
    q.open();
    return q.asInt(QStringLiteral("Last")) + 1;
}

namespace {

bool KasaCustomerStored(db::Database& database, int kontrahentNo)
{
    // Zero and negative keys are refused without a query, so -1 (no customer) never reaches the
    // database.
    if (kontrahentNo <= 0)
        return false;
    db::Query q(database);
    q.add(QStringLiteral("select 1 from FIRMY where Kod_fi = :Kod"));
    q.setParam(QStringLiteral("Kod"), kontrahentNo);
    q.open();
    return !q.isEmpty();
}

} // namespace

void CheckKasaAmounts(const TKasaDok& dok)
{
    double amount = 0;
    // Each line is checked in order, and the first one refused is reported with its 1-based
    // position. The total is checked last; the amount filled by each check is not used.
    for (int i = 0; i < dok.LineCount(); ++i) {
        const QString refusal = CheckCashAmount(dok.GetLine(i).Kwota, amount);
        if (!refusal.isEmpty())
            throw KasaSaveRefused(QStringLiteral("Pozycja %1: %2").arg(i + 1).arg(refusal));
    }
    const QString refusal = CheckCashAmount(dok.Total(), amount);
    if (!refusal.isEmpty())
        throw KasaSaveRefused(QStringLiteral("Suma dokumentu: ") + refusal);
}

void SaveKasaDokInTransaction(TKasaDok& dok)
{
    // What a failed save must give back, so that no number is shown or
    // printed that is not stored.
    const bool isNew = dok.IsNew;
    // Only the numbering state is snapshotted; the lines, date and customer are left as the user
    // edited them.
    const int numer = dok.Numer;
    const QString numerStr = dok.NumerStr, numerKP = dok.NumerKP, numerKW = dok.NumerKW;
    const int counterKP = dok.CounterKP, counterKW = dok.CounterKW;
    const int stylNo = dok.NumerStylNo, year = dok.NumerYear, month = dok.NumerMonth;
    try {
        db::Database& database = db::Database::require(dok.DatabaseName);
        // Amounts are checked before the transaction opens, so a refused amount starts no
        // transaction. The customer and date checks run inside it, together with the write.
        CheckKasaAmounts(dok);
        db::Transaction transaction(database);
        if (!KasaCustomerStored(database, dok.KontrahentNo))
            throw KasaSaveRefused(QStringLiteral("Wybierz kontrahenta (przycisk „Kartoteka”)."));
        if (!KasaDateAllowed(database, dok.DataWystawienia))
            throw KasaSaveRefused(QStringLiteral("Błędna data wystawienia.\rProszę poprawić."));
        dok.Save();
        transaction.commit();
    } catch (...) {
        // Closing the shared table lets the next save reopen it from a clean state.
        if (dok.SaveTable)
            dok.SaveTable->close();
        dok.IsNew = isNew;
        dok.Numer = numer;
        dok.NumerStr = numerStr;
        dok.NumerKP = numerKP;
        dok.NumerKW = numerKW;
        dok.CounterKP = counterKP;
        dok.CounterKW = counterKW;
        dok.NumerStylNo = stylNo;
        dok.NumerYear = year;
        dok.NumerMonth = month;
        throw;
    }
}
