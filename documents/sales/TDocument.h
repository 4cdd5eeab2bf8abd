#pragma once
// One sales document in memory: header, lines, the corrected document's lines
// and totals, the VAT summary by rate, and loading and saving.
#include "documents/sales/TSpecItem.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db { class Database; class Query; }
namespace report { class Canvas; }

// Print-side objects held by the document while a copy prints; they belong
// to the printing layer, so only their names are known here.
class TPaper;
class TItemTable;
class TDocSummary;
class QWidget;
class TValueList;

// One VAT bucket of the summary.
class TVATItem
{
public:
    double Gross = 0;
    double Net = 0;
    double VAT = 0;
    double Rate = 0;
};

// A layout-name entry: the name (or a command text) and its object number.
using LayoutNameList = QList<QPair<QString, int>>;

// Raised by NewLayoutName when the user gives no usable name.
class GetNewNameEx : public DocumentError
{
public:
    GetNewNameEx() : DocumentError(QString::fromUtf8("Proszę podać nazwę.")) {}
};

// Raised by NewLayoutName when the user cancels the name dialog.
class GetNewNameCancelEx : public DocumentError
{
public:
    GetNewNameCancelEx() : DocumentError(QString()) {}
};

class TDocument
{
public:
    // One bucket of the VAT summary with its key ("  23", "   8", "----").
    struct VATBucket {
        QString Key;
        TVATItem Item;
    };

    QString LayoutTable;
    ShortText<10> DuplicateText;
    std::vector<std::unique_ptr<TSpecItem>> Items;
    std::vector<std::unique_ptr<TSpecItem>> OldItems;
    double RateFactor = 1.0;
    std::shared_ptr<TPaper> FooterPaper;
    ShortText<20> CopyText;
    // Kept in ascending key order (case-insensitive, character codes).
    std::vector<VATBucket> VATSummary;
    QDate WalutaTabelaData;
    int WalutaTabelaNo = 0;
    std::shared_ptr<TPaper> HeaderPaper;
    bool Loading = false;
    std::shared_ptr<TItemTable> SpecTable;
    std::shared_ptr<TDocSummary> Summary;
    bool CenyNetto = true;
    QDate DataSprz;
    QDate DataWyst;
    ShortText<4> LocalCurrency;
    int DocumentNo = 0;
    std::shared_ptr<TValueList> Values;
    QStringList Info;
    bool Korekta = false;
    int KorektaNo = 0;
    double OldTotalBrutto = 0;
    double OldTotalNetto = 0;
    double OldTotalVAT = 0;
    bool IsNew = true;
    int Numer = 0;
    int NumerStylNo = -1;
    int NumerYear = 0;
    int NumerMonth = 0;
    ShortText<20> NumerStr;
    int OdbiorcaNo = 0;
    int OperatorNo = 0;
    double PaperWidth = 210.0;
    int PlatnikNo = 0;
    ShortText<50> WystBankNazwa;
    ShortText<99> WystRachunek;
    QDate PlatnoscData;
    int PlatnoscDni = 0;
    int PlatnoscForma = 0;
    bool PlatnoscOdWyst = true;
    bool ProForma = false;
    bool RabatOdCeny = true;
    int SaveMode = 0;
    bool VAT = true;
    bool UserType = false;
    ShortText<99> User_1;
    ShortText<99> User_2;
    ShortText<99> User_3;
    ShortText<99> User_4;
    ShortText<99> User_5;
    ShortText<4> Waluta;
    QDate ZaliczkaData;
    double ZaliczkaKwota = 0;
    QDate ZamowienieData;
    ShortText<30> ZamowienieZnak;
    bool ZaplataCalosc = false;
    QDate ZaplataData;
    double ZaplataKwota = 0;
    bool VATFromNet = false;

    TDocument();
    ~TDocument();
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    // Starts a new empty document; the series, rate table, currency factor
    // and save mode chosen for the previous one stay.
    void Clear();

    // Lines are 1-based. AddItem takes the line over; a line whose values
    // cannot be computed is refused (DocumentError) and not added.
    TSpecItem* AddItem(std::unique_ptr<TSpecItem> line);
    TSpecItem* AddItem(const TSpecItem& line);
    void DeleteItem(int n);
    void ClearItems();
    void ClearOldItems();
    TSpecItem* AddOldItem(std::unique_ptr<TSpecItem> line);
    TSpecItem* GetItem(int n) const;
    int ItemCount() const;
    TSpecItem* GetOldItem(int n) const;
    int OldItemCount() const;

    void RebuildVATSummary();
    // Buckets are counted from the end of the key order: bucket 1 is the last key.
    int RateCount() const;
    QString GetRateText(int n) const;
    double GetRateNet(int n) const;
    double GetRateVAT(int n) const;
    double GetRateGross(int n) const;

    double NonVATGross() const;
    double TotalNet() const;
    double TotalGross() const;
    double TotalVAT() const;

    // The totals the document table stores: those above with the lines
    // outside VAT added back, so they cover every line.
    struct StoredTotals {
        double Netto = 0, VAT = 0, Brutto = 0;
    };
    StoredTotals GetStoredTotals() const;

    QString GetKindName() const;

    // The bucket key of a line.
    static QString VATKey(const TSpecItem& line);

    // --- storage -------------------------------------------------------
    // The database the document reads and writes; the program's main
    // connection unless set.
    db::Database* Db = nullptr;

    void LoadFromTable(int documentNo);
    // A stored line (a FAKSPEC row of q) priced as its document prices it.
    static std::unique_ptr<TSpecItem> LineFromRow(const db::Query& q, bool cenyNetto, bool rabatOdCeny,
                                                  bool vatFromNet);
    void LoadOldItems(int korektaNo);
    // Writes the document by SaveMode in one transaction: on failure nothing
    // is written, the numbers are not used up and the document is as before.
    void SaveToTable();

    // What SaveToTable changes in the document. SaveToTable puts it back
    // itself when it fails; a caller that runs the save inside a transaction
    // of its own takes one first and restores it when a later step fails.
    struct SaveState {
        bool ProForma = false, Korekta = false, UserType = false, IsNew = true;
        int KorektaNo = 0, DocumentNo = 0, Numer = 0, NumerYear = 0, NumerMonth = 0, NumerStylNo = -1;
        QString NumerStr;
        double OldTotalNetto = 0, OldTotalVAT = 0, OldTotalBrutto = 0;
        std::vector<TSpecItem> OldItems;
    };
    SaveState CaptureSaveState() const;
    void RestoreSaveState(const SaveState& state);

    // --- printing (the layouts live in the printing library, which defines these)
    // Loads the header page, item table, footer page and summary block of the
    // layout the document's series names. A layout without item table columns
    // (or one that cannot be read) raises DocumentError before any page prints.
    void PreparePrint();
    // Prints one copy from the current line of the canvas's page on: header,
    // item table, summary block and footer, with its copy label.
    void PrintCopy(report::Canvas& report, const QString& copyLabel, bool duplicate);
    void FreePrintObjects();

    void FillLayoutNames(LayoutNameList& list);
    // Asks over `asker`, the window that wants the name.
    void NewLayoutName(QString& name, QWidget* asker);

    // Asks for a new layout name (asking window, caption, prompt, preset);
    // false when cancelled.
    using NamePrompt = std::function<bool(QWidget*, const QString&, const QString&, QString&)>;
    static NamePrompt PromptForName;

    // Called by SaveToTable after the header row is written and before the
    // lines; tests set it to force a failure there.
    static std::function<void()> AfterHeaderWrittenHook;

private:
    // Registers the named values in their stored order.
    void RegisterValues();
    QString CustomerText(int customerNo, const std::function<QString(const db::Query&)>& text) const;
    // The corrected document's number or issue date; empty for other documents.
    QString CorrectedField(bool date) const;
    db::Database& database() const;
    QString layoutTableName() const;
    std::vector<std::unique_ptr<TSpecItem>> readLines(int documentNo, bool cenyNetto,
                                                      bool rabatOdCeny) const;
};
