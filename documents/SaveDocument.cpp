/*
 * Decides how a document is saved and which list tab it appears on, matches document lines to
 * catalogue goods, and saves a document together with its stock issue. SaveModeFor maps the
 * document's kind and the user's choice to a save mode, which SaveModeIssuesStock and
 * SaveModeKeepsNumber then classify. CatalogueKeysOfLines finds the goods key of every line in a
 * single query; LinesMissingFromCatalogue and IssueDocumentStock both build on it.
 * SaveDocumentWithStock runs the table save and the optional issueStock in one transaction and
 * restores the document's save state if either throws.
 */
#include "documents/SaveDocument.h"

#include "documents/Goods.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <QHash>
#include <QSet>
#include <cmath>

int SaveModeFor(bool isNew, bool proForma, bool userType, bool korekta, int choice)
{
    if (choice < scFirst || choice > scThird)
        return -1;
    static const int kNew[] = {0, 3, 8};
    static const int kProForma[] = {1, 2, 7};
    static const int kUserType[] = {9, 5, 8};
    static const int kKorekta[] = {6, -1, -1};
    static const int kOther[] = {4, 5, 3};
    // The first true flag picks the row, checked in the order isNew, proForma, userType, korekta.
    // For example, an existing pro forma with choice 1 gives kProForma[1], which is mode 2; a
    // korekta yields a mode only for the first choice and -1 otherwise.
    const int* row = isNew ? kNew : proForma ? kProForma : userType ? kUserType : korekta ? kKorekta : kOther;
    return row[choice];
}

bool SaveModeIssuesStock(int mode)
{
    return mode == 2 || mode == 3 || mode == 7 || mode == 8;
}

bool SaveModeKeepsNumber(int mode)
{
    return mode == 1 || mode == 4 || mode == 6 || mode == 9;
}

int SavedDocumentTab(const TDocument& doc)
{
    // The order matters: a document that is both pro forma and korekta goes to tab 0.
    if (doc.ProForma)
        return 0;
    if (doc.Korekta)
        return 3;
    if (doc.UserType)
        return 4;
    return doc.VAT ? 1 : 2;
}

QString GeneralNumber(double value, int digits)
{
    // Infinity and NaN keep QString::number's text unchanged.
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'g', digits);
    // Negative zero prints as "-0" in 'g' format and is shown as 0.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    // Uses a decimal comma: with 8 digits, 1234567.5 gives "1234567,5".
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

std::vector<int> CatalogueKeysOfLines(const TDocument& doc)
{
    // A scan of the catalogue per line would make a long document slow to save
    // on a large catalogue: every line's key is looked for in one scan.
    const QChar separator(0x1f);
    std::vector<int> keys(doc.Items.size(), -1);
    QHash<QString, QList<int>> wanted;   // index and symbol as compared -> lines
    for (size_t i = 0; i < doc.Items.size(); ++i) {
        const TSpecItem& line = *doc.Items[i];
        // Lines whose trimmed, upper-cased index and symbol match share one entry, and all of them
        // get the same key.
        wanted[line.Indeks.trimmed().toUpper() + separator + line.Symbol.trimmed().toUpper()] << static_cast<int>(i);
    }
    if (wanted.isEmpty())
        return keys;

    // The index alone narrows the scan; the symbol is compared on what is left.
    QSet<QString> indexes;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        indexes << it.key().section(separator, 0, 0);
    const QString trimSet = QStringLiteral("' ' || char(9) || char(10) || char(13)");
    QStringList indexParams, keyParams;
    // Numbered parameters: with 2 indexes and 3 keys, the indexes bind ?1 and ?2 and the keys bind
    // ?3 to ?5.
    for (int i = 0; i < indexes.size(); ++i)
        indexParams << QStringLiteral("?%1").arg(i + 1);
    for (int i = 0; i < wanted.size(); ++i)
        keyParams << QStringLiteral("?%1").arg(indexes.size() + i + 1);
    db::Statement st(db::Database::main(),
                     QStringLiteral("select Kod_tw, upper(trim(Indeks, %1)) || char(31) || upper(trim(Symbol, %1)) as k "
                                    "from TOWARY where upper(trim(Indeks, %1)) in (%2) and k in (%3) "
                                    "order by Indeks collate PL, Symbol collate PL, Kod_tw")
                         .arg(trimSet, indexParams.join(QLatin1String(", ")), keyParams.join(QLatin1String(", "))));
    int position = 0;
    // Both bind loops walk the same unchanged containers as the placeholder loops, so every value
    // lands on its own parameter.
    for (const QString& index : indexes)
        st.bind(++position, index);
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        st.bind(++position, it.key());
    // Of several goods with one key, the first row in the query's order wins, and later ones are
    // skipped. The scan stops once every key is found.
    while (st.step() && !wanted.isEmpty()) {
        const auto found = wanted.find(st.column(1).toString());
        if (found == wanted.end())
            continue;   // a later goods of a key already found
        for (int line : found.value())
            keys[line] = st.column(0).toInt();
        wanted.erase(found);
    }
    return keys;
}

QStringList LinesMissingFromCatalogue(const TDocument& doc)
{
    QStringList entries;
    const std::vector<int> keys = CatalogueKeysOfLines(doc);
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == -1) {
            const TSpecItem& line = *doc.Items[i];
            // Each entry holds index, symbol and quantity separated by tabs, with the quantity to
            // 8 significant digits.
            entries << line.Indeks + QLatin1Char('\t') + line.Symbol + QLatin1Char('\t') + GeneralNumber(line.Ilosc, 8);
        }
    return entries;
}

void IssueDocumentStock(const TDocument& doc)
{
    const std::vector<int> keys = CatalogueKeysOfLines(doc);
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] != -1)
            WriteStockMovement(keys[i], true, doc.DataWyst, doc.Items[i]->Ilosc, doc.PlatnikNo);
}

void SaveDocumentWithStock(TDocument& doc, const std::function<void(const TDocument&)>& issueStock)
{
    // If the save or the issue throws, the transaction rolls back and the document's captured
    // state is restored, so memory matches the tables.
    const TDocument::SaveState before = doc.CaptureSaveState();
    try {
        // Uses the document's own database when it has one, otherwise the main one.
        db::Transaction transaction(doc.Db ? *doc.Db : db::Database::main());
        doc.SaveToTable();
        if (issueStock)
            issueStock(doc);
        transaction.commit();
    } catch (...) {
        doc.RestoreSaveState(before);
        throw;
    }
}
