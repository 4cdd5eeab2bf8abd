/*
 * Builds the filters of the cash desk document list, keeps each operator's marks on listed
 * documents, deletes documents not yet in a report, and holds the file lock that keeps the desk to
 * one program. KasaListConditions turns a date range choice or a filter into macro texts and bound
 * values. KasaListSql and RunListed both end in the same "%name" lines, so ApplyKasaConditions
 * fills either statement the same way. Marks are rows of KasaZnacz holding the operator number and
 * the document number as text, which is why every statement here casts Numer. CashDeskLock keeps
 * one descriptor in m_fd from acquire until release or destruction.
 */
#include "payments/cashdesk/CashDesk.h"
#include "payments/cashdesk/KasaList.h"

#include "core/Util.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The condition macros of the cash desk list, in the order the statement
// holds them; the list, its marking statements and the binding share them.
const char* const kKasaMacros[] = {"dataOd", "dataDo", "Symbol", "Kwota", "Strona", "Additionals"};

// One "%name" line per macro, the statement's tail.
QStringList kasaMacroLines()
{
    QStringList lines;
    for (const char* name : kKasaMacros)
        lines << QLatin1Char('%') + QLatin1String(name);
    return lines;
}

} // namespace

// first is day 1 of today's month moved back one month, and last is first plus that month's day
// count minus one, so a 29-day month gives first + 28 days.
void PreviousMonth(const QDate& today, QDate& first, QDate& last)
{
    first = QDate(today.year(), today.month(), 1).addMonths(-1);
    last = first.addDays(first.daysInMonth() - 1);
}

// Each case fills only the macros it uses; ApplyKasaConditions sets any macro missing here to an
// empty text, so All leaves both maps empty. Filter may set any of five macros but never
// Additionals.
KasaConditions KasaListConditions(KasaRange range, const QDate& chosenDay, const QDate& today,
                                  const KasaFilter& filter)
{
    KasaConditions c;
    const QString oneDay = QStringLiteral("and K.DataWystawienia = :DataW");
    const QString between = QStringLiteral("and K.DataWystawienia between :DateStart and :DateEnd");
    // period and day both write Additionals, so a later call would replace an earlier one; each
    // case calls at most one of them.
    auto period = [&](const QDate& first, const QDate& last) {
        c.macros[QStringLiteral("Additionals")] = between;
        c.params[QStringLiteral("DateStart")] = first;
        c.params[QStringLiteral("DateEnd")] = last;
    };
    auto day = [&](const QDate& d) {
        c.macros[QStringLiteral("Additionals")] = oneDay;
        c.params[QStringLiteral("DataW")] = d;
    };
    switch (range) {
    case KasaRange::ChosenDay: day(chosenDay); break;
    case KasaRange::PreviousDay: day(today.addDays(-1)); break;
    case KasaRange::CurrentDay: day(today); break;
    case KasaRange::CurrentMonth: {
        // The first of the month plus daysInMonth - 1 is its last day, e.g. first + 29 for a
        // 30-day month, and the between keeps both ends.
        const QDate first(today.year(), today.month(), 1);
        period(first, first.addDays(first.daysInMonth() - 1));
        break;
    }
    case KasaRange::CurrentYear: period(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)); break;
    case KasaRange::All: break;
    case KasaRange::PreviousMonth: {
        QDate first, last;
        PreviousMonth(today, first, last);
        period(first, last);
        break;
    }
    case KasaRange::Filter:
        if (filter.od.isValid()) {
            c.macros[QStringLiteral("dataOd")] = QStringLiteral(" and K.DataWystawienia >= :dataOd ");
            c.params[QStringLiteral("dataOd")] = filter.od;
        }
        if (filter.do_.isValid()) {
            c.macros[QStringLiteral("dataDo")] = QStringLiteral(" and K.DataWystawienia <= :dataDo ");
            c.params[QStringLiteral("dataDo")] = filter.do_;
        }
        // A lone "*" matches everything and adds no condition. Otherwise "*" becomes the like
        // pattern "%" and "?" becomes "_", so "KP*" is bound as "KP%".
        if (filter.symbol != QLatin1String("*")) {
            // The mask is a bound value, never part of the statement.
            QString mask = filter.symbol;
            mask.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
            c.macros[QStringLiteral("Symbol")] = QStringLiteral(" and F.Symbol like :Symbol ");
            c.params[QStringLiteral("Symbol")] = mask;
        }
        // An amount that rounds to 0.00 adds no amount condition.
        if (RoundMoney(filter.kwota) != 0) {
            // To the grosz: the stored amount may carry float noise.
            c.macros[QStringLiteral("Kwota")] = QStringLiteral(" and round(K.Kwota * 100) = round(:Kwota * 100) ");
            c.params[QStringLiteral("Kwota")] = RoundMoney(filter.kwota);
        }
        // strona 1 keeps KP = 'T' documents, 2 keeps KP = 'F', and any other value keeps both.
        if (filter.strona == 1)
            c.macros[QStringLiteral("Strona")] = QStringLiteral(" and K.KP = 'T' ");
        else if (filter.strona == 2)
            c.macros[QStringLiteral("Strona")] = QStringLiteral(" and K.KP = 'F' ");
        break;
    }
    return c;
}

// WN holds the amount of KP = 'T' documents and MA that of the rest. The report number and
// position show only when above 0, so an unreported document (-1) shows empty texts. The six macro
// lines follow the where clause in kKasaMacros order.
QStringList KasaListSql()
{
    return QStringList{QStringLiteral("SELECT K.*, F.Symbol,"),
            QStringLiteral("  case when K.KP = 'T' then K.Kwota end as WN,"),
            QStringLiteral("  case when K.KP = 'T' then null else K.Kwota end as MA,"),
            QStringLiteral("  case when K.RaportNo > 0 then cast(K.RaportNo as text) else '' end as RaportKasowy,"),
            QStringLiteral("  case when K.RaportPozNo > 0 then cast(K.RaportPozNo as text) else '' end as RaportPozycja"),
            QStringLiteral("FROM Kasa K, Firmy F"),
            QStringLiteral("Where K.KontrahentNo = F.Kod_Fi")}
           + kasaMacroLines();
}

// Every one of the six macros is set, those absent from the conditions to an empty text, then each
// collected value is bound under its key.
void ApplyKasaConditions(db::Query& query, const KasaConditions& conditions)
{
    for (const char* name : kKasaMacros) {
        const QString macro = QLatin1String(name);
        query.setMacro(macro, conditions.macros.value(macro).toString());
    }
    for (auto it = conditions.params.cbegin(); it != conditions.params.cend(); ++it)
        query.setParam(it.key(), it.value());
}

namespace {

// A statement over the listed documents' keys as the mark table holds them
// (text): head, "select cast(K.Numer as text) ... conditions", tail.
void RunListed(db::Database& database, int operatorNo, const QString& head, const QString& tail,
               const KasaConditions& conditions)
{
    db::Query q(database);
    q.add(head);
    q.add(QStringLiteral("select cast(K.Numer as text) as N from Kasa K, Firmy F"));
    q.add(QStringLiteral("where K.KontrahentNo = F.Kod_Fi"));
    for (const QString& line : kasaMacroLines())
        q.add(line);
    q.add(tail);
    ApplyKasaConditions(q, conditions);
    // Every head and tail passed in by callers uses :Op. None of the condition keys is "Op", so
    // the binding cannot clash with them.
    q.setParam(QStringLiteral("Op"), operatorNo);
    q.exec();
}

} // namespace

// Deletes the operator's mark on the document, and inserts one only when nothing was deleted, so
// each call flips the mark. The transaction keeps the delete and insert together.
void ToggleKasaMark(db::Database& database, int operatorNo, int numer)
{
    db::Transaction transaction(database);
    db::Query remove(database);
    remove.add(QStringLiteral("delete from KasaZnacz where OperatorNo = :Op and Numer = :Numer"));
    remove.setParam(QStringLiteral("Op"), operatorNo);
    remove.setParam(QStringLiteral("Numer"), QString::number(numer));
    remove.exec();
    if (remove.rowsAffected() == 0) {
        db::Query insert(database);
        insert.add(QStringLiteral("insert into KasaZnacz (OperatorNo, Numer) values (:Op, :Numer)"));
        insert.setParam(QStringLiteral("Op"), operatorNo);
        insert.setParam(QStringLiteral("Numer"), QString::number(numer));
        insert.exec();
    }
    transaction.commit();
}

// The statement selects :Op with every listed number. "or ignore" skips an inserted row that
// conflicts with one already present.
void MarkAllListed(db::Database& database, int operatorNo, const KasaConditions& conditions)
{
    RunListed(database, operatorNo, QStringLiteral("insert or ignore into KasaZnacz (OperatorNo, Numer) select :Op, N from ("),
                    QStringLiteral(") as L"), conditions);
}

void InvertListed(db::Database& database, int operatorNo, const KasaConditions& conditions)
{
    // Set-wise: the listed marks are set aside under a flag operator number,
    // the listed documents without one are marked, the set-aside rows go.
    db::Transaction transaction(database);
    // Worked case for operator 3: listed A is marked, listed B is not. This step moves A's row to
    // operator -4. The insert then adds B but skips A, because A is found under -4. The final
    // delete removes A's -4 row, leaving only B marked. Marks on documents outside the list stay
    // as they were.
    RunListed(database, operatorNo,
                    QStringLiteral("update KasaZnacz set OperatorNo = -1 - :Op where OperatorNo = :Op and Numer in ("),
                    QStringLiteral(")"), conditions);
    RunListed(database, operatorNo,
                    QStringLiteral("insert or ignore into KasaZnacz (OperatorNo, Numer) select :Op, N from ("),
                    QStringLiteral(") as L where N not in (select Numer from KasaZnacz where OperatorNo = -1 - :Op)"),
                    conditions);
    db::Query drop(database);
    drop.add(QStringLiteral("delete from KasaZnacz where OperatorNo = -1 - :Op"));
    drop.setParam(QStringLiteral("Op"), operatorNo);
    drop.exec();
    transaction.commit();
}

// Removes the marks of every operator, not just one.
void ClearKasaMarks(db::Database& database)
{
    database.exec(QStringLiteral("delete from KasaZnacz"));
}

QList<int> MarkedKasaNumbers(db::Database& database, int operatorNo)
{
    db::Query q(database);
    // Order by 1 sorts on the integer cast, so 10 follows 9 rather than 1.
    q.add(QStringLiteral("select cast(Numer as integer) as N from KasaZnacz where OperatorNo = :Op order by 1"));
    q.setParam(QStringLiteral("Op"), operatorNo);
    q.open();
    QList<int> out;
    for (; !q.eof(); q.next())
        out << q.asInt(QStringLiteral("N"));
    return out;
}

// Gives -1 when the document does not exist or its RaportNo is null, otherwise the stored number.
// An unreported document stores -1 and one in the opening balance stores 0.
int KasaReportOf(db::Database& database, int numer)
{
    db::Query q(database);
    q.add(QStringLiteral("select RaportNo from Kasa where Numer = :Numer"));
    q.setParam(QStringLiteral("Numer"), numer);
    q.open();
    if (q.isEmpty() || q.isNull(QStringLiteral("RaportNo")))
        return -1;
    return q.asInt(QStringLiteral("RaportNo"));
}

// Returns false, deleting nothing, when the document belongs to any report. A number with no
// document passes the check, the deletes touch no rows, and the result is true.
bool DeleteKasaDocument(db::Database& database, int numer)
{
    db::Transaction transaction(database);
    // Read inside the transaction: a build by another program cannot slip
    // the document into a report between the check and the deletion.
    if (KasaReportOf(database, numer) != -1)
        return false;
    // The spec lines and marks go before the document row. The mark table holds the number as
    // text, hence the cast.
    for (const QString& sql : {QStringLiteral("delete from KasaSpec where Numer = :Numer"),
                               QStringLiteral("delete from KasaZnacz where Numer = cast(:Numer as text)"),
                               QStringLiteral("delete from Kasa where Numer = :Numer")}) {
        db::Query q(database);
        q.add(sql);
        q.setParam(QStringLiteral("Numer"), numer);
        q.exec();
    }
    transaction.commit();
    return true;
}

CashDeskLock::~CashDeskLock()
{
    release();
}

QString CashDeskLock::fileName(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("kasa.lock"));
}

namespace {

// Known errno values get a Polish reason. Any other value falls back to strerror, read in the
// local 8-bit encoding. "\r" separates the message's three lines: headline, native path, reason.
QString LockFailure(const QString& path, int error)
{
    QString reason;
    switch (error) {
    case EACCES:
    case EPERM: reason = QStringLiteral("Brak uprawnień do zapisu w tym miejscu."); break;
    case EISDIR: reason = QStringLiteral("W tym miejscu jest folder o tej nazwie."); break;
    case EROFS: reason = QStringLiteral("Dysk jest tylko do odczytu."); break;
    case ENOSPC: reason = QStringLiteral("Brak miejsca na dysku."); break;
    case ELOOP: reason = QStringLiteral("W tym miejscu jest dowiązanie do innego pliku."); break;
    case ENOENT:
    case ENOTDIR: reason = QStringLiteral("Nie ma folderu danych."); break;
    default: reason = QString::fromLocal8Bit(strerror(error));
    }
    return QStringLiteral("Nie można utworzyć pliku blokady kasy\r%1\r%2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

// A lock already held returns Acquired without touching the folder. m_failure is cleared first, so
// it is empty after Acquired and Busy.
CashDeskLock::Result CashDeskLock::acquire(const QString& folder)
{
    m_failure.clear();
    if (m_fd >= 0)
        return Result::Acquired;
    const QString name = fileName(folder);
    const QByteArray path = QFile::encodeName(name);
    // O_NOFOLLOW refuses a symbolic link in the file's place (ELOOP, with its own message).
    // O_CREAT makes a missing file with mode 0644. EACCES here means a permission failure, not a
    // held lock.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        m_failure = LockFailure(name, errno);
        return Result::Failed;
    }
    // l_len 0 with start 0 covers the whole file however long it grows. Because it is an
    // open-file-description lock, even a second CashDeskLock in the same program gets Busy.
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    // F_OFD_SETLK does not wait: a conflicting holder makes it fail with EAGAIN or EACCES at once,
    // which reads as Busy. The descriptor is closed on every failure path.
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EAGAIN || error == EACCES)
            return Result::Busy;
        m_failure = LockFailure(name, error);
        return Result::Failed;
    }
    m_fd = fd;
    return Result::Acquired;
}

void CashDeskLock::release()
{
    // Closing the description drops the lock; the file stays.
    if (m_fd >= 0) {
        ::close(m_fd);
        // With m_fd at -1, a second release and the destructor's call do nothing.
        m_fd = -1;
    }
}
