#include "documents/SaveDocument.h"

#include "documents/Goods.h"
#include "platform/db/Database.h"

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
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QStringList LinesMissingFromCatalogue(const TDocument& doc)
{
    QStringList entries;
    for (const auto& line : doc.Items)
        if (FindGoodsKey(line->Indeks, line->Symbol) == -1)
            entries << line->Indeks + QLatin1Char('\t') + line->Symbol + QLatin1Char('\t') +
                           GeneralNumber(line->Ilosc, 8);
    return entries;
}

void IssueDocumentStock(const TDocument& doc)
{
    for (const auto& line : doc.Items) {
        const int towarNo = FindGoodsKey(line->Indeks, line->Symbol);
        if (towarNo != -1)
            WriteStockMovement(towarNo, true, doc.DataWyst, line->Ilosc, doc.PlatnikNo);
    }
}

void SaveDocumentWithStock(TDocument& doc, const std::function<void(const TDocument&)>& issueStock)
{
    const TDocument::SaveState before = doc.CaptureSaveState();
    try {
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
