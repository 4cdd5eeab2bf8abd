/*
 * Implements the customer file's rules that work without a window, plus the per-operator marks
 * kept in FirmyZnacz. The filter text, the new-customer roles, the NIP spellings and the search
 * classification are pure string work. NipExists, the marks functions, the delete refusal and the
 * tools update run SQL on the main database, or on the one passed in. NipSpellings feeds the
 * duplicate check, while ClassifyCustomerSearch builds its own ordered spelling list for the
 * search box. Marks functions that change several rows, or that read and then write, open a
 * db::Transaction and commit it at the end.
 */
#include "documents/customers/Customers.h"
#include "documents/customers/CustomerRules.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"

// Worked cases: (true, ffOdbiorcy) gives "Aktywny = 'T' and Odbiorca = 'T'"; (false, ffDostawcy)
// gives "Dostawca = 'T'"; (false, ffWszyscy) gives an empty text, which lists everyone.
QString CustomerFilterText(bool hideInactive, int filterIndex)
{
    QString text;
    if (hideInactive)
        text = QStringLiteral("Aktywny = 'T'");
    // The joiner goes in only when the activity part is already there, so a role on its own never
    // starts with " and ".
    if (filterIndex > 0 && !text.isEmpty())
        text += QStringLiteral(" and ");
    if (filterIndex == ffOdbiorcy)
        text += QStringLiteral("Odbiorca = 'T'");
    else if (filterIndex == ffDostawcy)
        text += QStringLiteral("Dostawca = 'T'");
    return text;
}

CustomerRoles NewCustomerRoles(int filterIndex)
{
    // ffWszyscy and any other index make the new customer both receiver and supplier.
    switch (filterIndex) {
    case ffOdbiorcy: return {QStringLiteral("T"), QStringLiteral("F")};
    case ffDostawcy: return {QStringLiteral("F"), QStringLiteral("T")};
    default: return {QStringLiteral("T"), QStringLiteral("T")};
    }
}

bool NipHasDigit(const QString& nip)
{
    // Only the ASCII digits 0 to 9 count; letters and other characters do not.
    for (QChar c : nip)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return true;
    return false;
}

namespace {

// Dashes put in so that they stand at the given (1-based) places, one after another.
QString withDashes(QString digits, std::initializer_list<int> places)
{
    // Each place is counted in the string as it grows, so earlier dashes shift the later ones. For
    // example, "1234567890" with {4, 7, 10} becomes "123-4567890", then "123-45-67890", then
    // "123-45-67-890".
    for (int place : places)
        digits.insert(place - 1, QLatin1Char('-'));
    return digits;
}

void addOnce(QStringList& list, const QString& s)
{
    // Keeps the first occurrence at its position; empty strings are never added.
    if (!s.isEmpty() && !list.contains(s))
        list << s;
}

bool allDigits(const QString& s)
{
    // An empty string counts as all digits, so callers check the length first.
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// Example: "123-456-78-90" yields the typed text, "1234567890", "123-45-67-890" and
// "123-45-678-90". The 3-3-2-2 form equals the typed text, so it is dropped.
QStringList NipSpellings(const QString& nip)
{
    QStringList list;
    const QString trimmed = nip.trimmed();
    // Texts such as "brak" or "-" give an empty list, so they are never reported as duplicates.
    if (!NipHasDigit(trimmed))
        return list;
    addOnce(list, trimmed);
    QString plain = trimmed;
    plain.remove(QLatin1Char('-'));
    addOnce(list, plain);
    // The length test counts characters, not digits, so any longer text without dashes also gets
    // the three dashed forms.
    if (plain.size() >= 10) {
        addOnce(list, withDashes(plain, {4, 7, 10}));   // 3-2-2-3
        addOnce(list, withDashes(plain, {4, 7, 11}));   // 3-2-3-2
        addOnce(list, withDashes(plain, {4, 8, 11}));   // 3-3-2-2
    }
    return list;
}

bool NipExists(const QString& nip, int kodFi)
{
    return NipExists(db::Database::main(), nip, kodFi);
}

bool NipExists(db::Database& database, const QString& nip, int kodFi)
{
    const QStringList spellings = NipSpellings(nip);
    if (spellings.isEmpty())
        return false;
    // One look-up on the VAT_NIP index for all spellings at once.
    QStringList names;
    // Each spelling gets its own placeholder (:Nip0, :Nip1, ...), so the values are bound rather
    // than pasted into the SQL.
    for (int i = 0; i < spellings.size(); ++i)
        names << QStringLiteral(":Nip%1").arg(i);
    db::Query q(database);
    q.add(QStringLiteral("select "));
    q.add(QStringLiteral("  Symbol"));
    q.add(QStringLiteral("from"));
    q.add(QStringLiteral("  FIRMY"));
    q.add(QStringLiteral("where "));
    q.add(QStringLiteral("  VAT_NIP in (%1) AND").arg(names.join(QStringLiteral(", "))));
    // The customer's own row is left out. Callers pass 0 for a row not yet saved, so every
    // existing holder of the NIP counts.
    q.add(QStringLiteral("  Kod_fi <> :Kod_fi"));
    q.add(QStringLiteral("limit 1"));
    // setParam takes the placeholder name without its colon.
    for (int i = 0; i < spellings.size(); ++i)
        q.setParam(QStringLiteral("Nip%1").arg(i), spellings.at(i));
    q.setParam(QStringLiteral("Kod_fi"), kodFi);
    q.open();
    return !q.isEmpty();
}

CustomerSearch ClassifyCustomerSearch(const QString& text)
{
    CustomerSearch s;
    QString t = text;
    // Only trailing blanks are removed; leading ones stay and count towards the five-character
    // limit below.
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);

    // Examples: "12345" gives code 12345, and " 42" is trimmed for the conversion and gives 42.
    // "-1" is refused here; with its dash dropped it has one digit, so it becomes a symbol search
    // for "-1".
    if (t.size() <= 5) {
        bool ok = false;
        const int code = t.trimmed().toInt(&ok);
        if (ok && code != -1) {
            s.kind = CustomerSearch::Code;
            s.code = code;
            return s;
        }
    }

    QString plain = t;
    plain.remove(QLatin1Char('-'));
    // Needs ten or thirteen digits once dashes are removed. "123-456-78-90" qualifies; "123 456 78
    // 90" does not, because of its blanks.
    if ((plain.size() == 10 || plain.size() == 13) && allDigits(plain)) {
        s.kind = CustomerSearch::Nip;
        // Search tries these in order and stops at the first hit: the text as typed, 3-2-2-3,
        // 3-3-2-2, 3-2-3-2, eight digits then a dash ("12345678-90"), and finally the bare digits.
        addOnce(s.nipSpellings, t.trimmed());
        addOnce(s.nipSpellings, withDashes(plain, {4, 7, 10}));   // 3-2-2-3
        addOnce(s.nipSpellings, withDashes(plain, {4, 8, 11}));   // 3-3-2-2
        addOnce(s.nipSpellings, withDashes(plain, {4, 7, 11}));   // 3-2-3-2
        addOnce(s.nipSpellings, withDashes(plain, {9}));
        addOnce(s.nipSpellings, plain);
        return s;
    }

    s.kind = CustomerSearch::Symbol;
    // Upper case matches the UCSymbol index that the symbol search uses.
    s.symbol = t.toUpper();
    return s;
}

namespace CustomerMarks {

QSet<int> Load(int operatorNo)
{
    QSet<int> marks;
    db::Statement st(db::Database::main(),
                     QStringLiteral("select Kod_Fi from FirmyZnacz where OperatorNo = :op"));
    st.bind(1, operatorNo);
    while (st.step())
        marks.insert(st.column(0).toInt());
    return marks;
}

bool IsMarked(int operatorNo, int kodFi)
{
    db::Statement st(db::Database::main(),
                     QStringLiteral("select 1 from FirmyZnacz where OperatorNo = :op and Kod_Fi = :kod"));
    st.bind(1, operatorNo);
    st.bind(2, kodFi);
    return st.step();
}

bool Toggle(int operatorNo, int kodFi)
{
    // The check and the insert or delete share one transaction, so the state returned is the one
    // written.
    db::Transaction tr;
    const bool marked = IsMarked(operatorNo, kodFi);
    db::Statement st(db::Database::main(),
                     marked ? QStringLiteral("delete from FirmyZnacz where OperatorNo = :op and Kod_Fi = :kod")
                            : QStringLiteral("insert into FirmyZnacz (OperatorNo, Kod_Fi) values (:op, :kod)"));
    st.bind(1, operatorNo);
    st.bind(2, kodFi);
    st.exec();
    tr.commit();
    return !marked;
}

namespace {

QString whereOf(const QString& whereClause)
{
    QString w = whereClause.trimmed();
    // A leading "where " of any letter case is cut off. The rest is wrapped in parentheses so that
    // an "or" inside stays grouped against the SQL around it. An empty condition becomes "1",
    // which matches every row. Example: "where Aktywny = 'T'" gives "(Aktywny = 'T')".
    if (w.startsWith(QStringLiteral("where "), Qt::CaseInsensitive))
        w = w.mid(6);
    return w.isEmpty() ? QStringLiteral("1") : QStringLiteral("(%1)").arg(w);
}

void bindAll(db::Statement& st, int operatorNo, const QVariantMap& params)
{
    // Keys are lower-cased before binding, and a caller's own "markop" key is replaced by the
    // operator number.
    QVariantMap lower;
    for (auto it = params.begin(); it != params.end(); ++it)
        lower.insert(it.key().toLower(), it.value());
    lower.insert(QStringLiteral("markop"), operatorNo);
    st.bindByName(lower);
}

} // namespace

void MarkAll(int operatorNo, const QString& whereClause, const QVariantMap& params)
{
    db::Transaction tr;
    // "insert or ignore" leaves customers that are already marked as they are, instead of failing
    // on them.
    db::Statement st(db::Database::main(),
                     QStringLiteral("insert or ignore into FirmyZnacz (OperatorNo, Kod_Fi) "
                                    "select :markop, t.Kod_fi from FIRMY t where %1")
                         .arg(whereOf(whereClause)));
    bindAll(st, operatorNo, params);
    st.exec();
    tr.commit();
}

void Invert(int operatorNo, const QString& whereClause, const QVariantMap& params)
{
    db::Transaction tr;
    // The visible customers with their state before the change, then both moves.
    QList<int> toMark, toUnmark;
    {
        db::Statement st(db::Database::main(),
                         QStringLiteral("select t.Kod_fi, z.Kod_Fi from FIRMY t "
                                        "left join FirmyZnacz z on z.OperatorNo = :markop and z.Kod_Fi = t.Kod_fi "
                                        "where %1")
                             .arg(whereOf(whereClause)));
        bindAll(st, operatorNo, params);
        // A null joined key means the customer is not marked now.
        while (st.step()) {
            if (st.column(1).isNull())
                toMark << st.column(0).toInt();
            else
                toUnmark << st.column(0).toInt();
        }
    }
    // All rows are read before any change, so the moves cannot affect the list being read.
    db::Statement del(db::Database::main(),
                      QStringLiteral("delete from FirmyZnacz where OperatorNo = :op and Kod_Fi = :kod"));
    for (int kod : toUnmark) {
        // The one prepared statement is reset and bound again for each key.
        del.reset();
        del.bind(1, operatorNo);
        del.bind(2, kod);
        del.exec();
    }
    db::Statement ins(db::Database::main(),
                      QStringLiteral("insert into FirmyZnacz (OperatorNo, Kod_Fi) values (:op, :kod)"));
    for (int kod : toMark) {
        ins.reset();
        ins.bind(1, operatorNo);
        ins.bind(2, kod);
        ins.exec();
    }
    tr.commit();
}

void Clear(int operatorNo)
{
    // A single statement with no transaction of its own; only this operator's rows are removed.
    db::Statement st(db::Database::main(), QStringLiteral("delete from FirmyZnacz where OperatorNo = :op"));
    st.bind(1, operatorNo);
    st.exec();
}

} // namespace CustomerMarks

QString CustomerDeleteRefusal(int kodFi)
{
    struct Ref { const char* sql; const char* what; };
    // Each query looks for one kind of reference; the sales table is checked for both payer and
    // receiver.
    static const Ref refs[] = {
        {"select 1 from FAKTURA where PlatnikNo = :k limit 1", "dokumenty sprzedaży"},
        {"select 1 from FAKTURA where OdbiorcaNo = :k limit 1", "dokumenty sprzedaży"},
        {"select 1 from Kasa where KontrahentNo = :k limit 1", "dokumenty kasowe"},
        {"select 1 from Przelew where WierzycielNo = :k or DluznikNo = :k limit 1", "polecenia przelewu"},
    };
    QStringList found;
    for (const Ref& r : refs) {
        db::Statement st(db::Database::main(), QString::fromLatin1(r.sql));
        // The transfer query uses :k twice, so every parameter position is bound to the same key.
        const int n = st.paramCount();
        for (int i = 1; i <= n; ++i)
            st.bind(i, kodFi);
        // A kind is listed once even when two queries hit it. For example, a customer found in
        // FAKTURA and in Kasa gets "dokumenty sprzedaży, dokumenty kasowe".
        if (st.step() && !found.contains(QString::fromUtf8(r.what)))
            found << QString::fromUtf8(r.what);
    }
    if (found.isEmpty())
        return {};
    return QStringLiteral("Nie można usunąć tego kontrahenta.\r\n"
                          "Występuje w zapisanych danych: %1.")
        .arg(found.join(QStringLiteral(", ")));
}

void DeleteCustomerMarks(int kodFi)
{
    // Removes the marks of every operator, not only the current one.
    db::Statement st(db::Database::main(), QStringLiteral("delete from FirmyZnacz where Kod_Fi = :kod"));
    st.bind(1, kodFi);
    st.exec();
}

namespace {

// The order matches the choices array in CustomerToolsStatement.
const char* const kToolsFields[3] = {"Aktywny", "Dostawca", "Odbiorca"};

// Each set line ends in a comma. Choice 0 and any unknown choice give an empty line, which the
// caller skips.
QString toolsLine(const char* field, int choice)
{
    const QString f = QString::fromLatin1(field);
    switch (choice) {
    case 1: return f + QStringLiteral(" = null,");
    case 2: return f + QStringLiteral(" = 'T',");
    case 3: return f + QStringLiteral(" = 'F',");
    default: return {};
    }
}

QString toolsWord(int choice, bool activity)
{
    switch (choice) {
    case 1: return QStringLiteral("nic");
    case 2: return activity ? QStringLiteral("Aktywny") : QStringLiteral("Tak");
    case 3: return activity ? QStringLiteral("Nieaktywny") : QStringLiteral("Nie");
    default: return QStringLiteral("bez zmian");
    }
}

} // namespace

QStringList CustomerToolsStatement(const CustomerToolsChoice& choice)
{
    // Example: Aktywnosc 2, Dostawca 0 and Odbiorca 3 give "update FIRMY set", "Aktywny = 'T',"
    // and "Odbiorca = 'F'". There is no where clause, so every customer row is updated.
    QStringList lines{QStringLiteral("update FIRMY set")};
    const int choices[3] = {choice.Aktywnosc, choice.Dostawca, choice.Odbiorca};
    for (int i = 0; i < 3; ++i) {
        const QString line = toolsLine(kToolsFields[i], choices[i]);
        if (!line.isEmpty())
            lines << line;
    }
    if (lines.size() > 1)
        lines.last().chop(1);   // the last comma
    return lines;
}

QString CustomerToolsConfirmation(const CustomerToolsChoice& choice)
{
    return QStringLiteral("Wybrane ustawienia:\r\n\r\nAktywność: ") + toolsWord(choice.Aktywnosc, true)
           + QStringLiteral("\r\nDostawca : ") + toolsWord(choice.Dostawca, false)
           + QStringLiteral("\r\nOdbiorca : ") + toolsWord(choice.Odbiorca, false)
           + QStringLiteral("\r\n\r\nCzy kontynuować?");
}

int ApplyCustomerTools(const CustomerToolsChoice& choice)
{
    const QStringList lines = CustomerToolsStatement(choice);
    // With nothing chosen only the first line exists, and nothing runs.
    if (lines.size() < 2)
        return 0;
    db::Transaction tr;
    db::Query q;
    q.setSql(lines);
    const int n = q.exec();
    tr.commit();
    return n;
}
