/*
 * Maps save dialog answers to save modes and classifies those modes, finds the catalogue goods key
 * of each document line, lists the lines missing from the catalogue, issues stock for the lines
 * found, and saves a document with its stock issue in one transaction. Both
 * LinesMissingFromCatalogue and IssueDocumentStock build on CatalogueKeysOfLines, so they see the
 * same look-up result. SaveDocumentWithStock captures the document's save state before writing and
 * restores it when anything throws.
 */
#include "documents/sales/SaveDocument.h"

#include "documents/goods/Goods.h"
#include "documents/sales/SaveModes.h"
#include "platform/db/Database.h"

#include <QHash>
#include <cmath>

int SaveModeFor(bool isNew, bool proForma, bool userType, bool korekta, int choice)
{
    // Any answer outside the three offered ones, scCancelled included, gives -1 before a row is
    // indexed.
    if (choice < scFirst || choice > scThird)
        return -1;
    static const int kNew[] = {0, 3, 8};
    static const int kProForma[] = {1, 2, 7};
    static const int kUserType[] = {9, 5, 8};
    static const int kKorekta[] = {6, -1, -1};
    static const int kOther[] = {4, 5, 3};
    // The first true flag picks the row, in the order isNew, proForma, userType, korekta; for
    // example, a saved correction with scSecond gives kKorekta[1], which is -1.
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
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'g', digits);
    // Negative zero would print as "-0", so it becomes "0"; for example, 1/3 with 8 digits gives
    // "0,33333333".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

std::vector<int> CatalogueKeysOfLines(const TDocument& doc)
{
    std::vector<int> keys(doc.Items.size(), -1);
    if (doc.Items.empty())
        return keys;
    GoodsKeyFinder finder;
    QHash<QPair<QString, QString>, int> found;   // a key repeated in the document is looked up once
    for (size_t i = 0; i < doc.Items.size(); ++i) {
        const TSpecItem& line = *doc.Items[i];
        // Lines whose index and symbol differ only in case or in surrounding blanks share one
        // look-up, and the finder receives the untrimmed values of the first such line.
        const QPair<QString, QString> key(line.Indeks.trimmed().toUpper(), line.Symbol.trimmed().toUpper());
        auto it = found.find(key);
        if (it == found.end())
            it = found.insert(key, finder.find(line.Indeks, line.Symbol));
        keys[i] = it.value();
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
            // A line typed by hand often has no index or symbol: its name tells it.
            const QString name = line.Nazwa.join(QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
            entries << line.Indeks + QLatin1Char('\t') + line.Symbol + QLatin1Char('\t') + name + QLatin1Char('\t')
                           + GeneralNumber(line.Ilosc, 8);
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
    // The state is captured before the transaction opens, so that a throw from SaveToTable or from
    // issueStock can put the document back before the error is rethrown.
    const TDocument::SaveState before = doc.CaptureSaveState();
    try {
        // The document's own database is used when it has one, and the main database otherwise.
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
