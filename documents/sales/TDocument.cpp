/*
 * Holds one sales document in memory. Clear resets the header from the program settings and
 * empties both line lists. The item methods keep a 1-based list of owned lines, and every change
 * to Items rebuilds the VAT summary. RebuildVATSummary groups the lines into buckets keyed by rate
 * text, kept in ascending key order, and works out each bucket's VAT from either its net or its
 * gross. The rate getters read the buckets from the end of that order, and the totals add them up.
 * The Loading flag, raised by the constructor, keeps the summary from being rebuilt until the
 * document is fully built.
 */
#include "documents/sales/TDocument.h"
#include "documents/sales/TValueList.h"

#include "core/startup/TSetup.h"
#include "core/Util.h"
#include "platform/ui/Clock.h"

namespace {

// The currency text of the program's fixed Polish regional settings.
const char* const kLocalCurrency = "zł";

// Upper-cases only the ASCII letters a to z by subtracting 32 from the code. Every other
// character, Polish letters included, comes back unchanged, so the key comparison ignores case for
// ASCII only.
QChar foldAscii(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 'a' && u <= 'z')
        return QChar(u - ('a' - 'A'));
    return c;
}

// Bucket keys compare without regard to case, character by character by code,
// so a blank sorts before digits and "----" after every key that starts blank.
int compareKeys(const QString& a, const QString& b)
{
    // Compares only up to the shorter length. Example: "   8" against "  23" first differs at
    // index 2, where a blank (0x20) meets '2' (0x32), so "   8" sorts first.
    const int n = qMin(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const ushort ca = foldAscii(a[i]).unicode();
        const ushort cb = foldAscii(b[i]).unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With no differing character, keys of equal length are the same bucket, and the shorter key
    // sorts first: "23" sorts before "23 ".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

// Loading stays true while Clear and RegisterValues run, so the ClearItems call inside Clear
// leaves the VAT summary alone. The flag is lowered only at the very end.
TDocument::TDocument()
{
    Loading = true;
    LocalCurrency = QString::fromUtf8(kLocalCurrency);
    CopyText = QString::fromUtf8("ORYGINAŁ");
    DuplicateText = "???duplika";
    Clear();
    // Clear keeps the series, so a document built here starts with no series at all.
    NumerStylNo = -1;
    RegisterValues();
    Loading = false;
}

TDocument::~TDocument() = default;

// Reads bank, account, payment days and form, operator and the pricing choices from
// DocumentSettings(). Every date field becomes today, the currency becomes the home currency text
// and the document becomes a new, non-correction VAT invoice.
void TDocument::Clear()
{
    const TSetup& settings = DocumentSettings();
    DocumentNo = 0;
    Numer = 0;
    PlatnikNo = 0;
    OdbiorcaNo = 0;
    NumerStr = QString();
    ZamowienieZnak = QString();
    User_1 = QString();
    User_2 = QString();
    User_3 = QString();
    User_4 = QString();
    User_5 = QString();
    WystBankNazwa = settings.Bank;
    WystRachunek = settings.Account;
    const QDate today = ui::Clock::today();
    DataWyst = today;
    DataSprz = today;
    ZamowienieData = today;
    ZaliczkaData = today;
    ZaplataData = today;
    PlatnoscDni = settings.DefaultPayDays;
    // The due date is derived, not read from settings: with DefaultPayDays 14 it is the issue date
    // plus 14 days.
    PlatnoscData = DataWyst.addDays(PlatnoscDni);
    PlatnoscForma = settings.DefaultPayment;
    PlatnoscOdWyst = true;
    ZaliczkaKwota = 0;
    ZaplataKwota = 0;
    ZaplataCalosc = false;
    Waluta = LocalCurrency;
    IsNew = true;
    ProForma = false;
    VAT = true;
    Korekta = false;
    UserType = false;
    KorektaNo = 0;
    OldTotalNetto = 0;
    OldTotalVAT = 0;
    OldTotalBrutto = 0;
    OperatorNo = settings.UserNo;
    CenyNetto = settings.CenyNetto;
    VATFromNet = settings.ZaokraglajNettoJednZBrutto;
    RabatOdCeny = settings.RabatOdCeny;
    PaperWidth = 210.0;
    Info.clear();
    // Empties the current lines, which also rebuilds the summary unless Loading is set, and then
    // drops the corrected document's lines.
    ClearItems();
    ClearOldItems();
}

// Appends the line and takes it over, then rebuilds the summary. The returned pointer belongs to
// Items and stays valid until that line is deleted or the list is cleared, because the vector
// holds owning pointers and never moves the lines themselves.
TSpecItem* TDocument::AddItem(std::unique_ptr<TSpecItem> line)
{
    Items.push_back(std::move(line));
    RebuildVATSummary();
    return Items.back().get();
}

// Works on a copy made through Assign, so the caller keeps its own line untouched.
TSpecItem* TDocument::AddItem(const TSpecItem& line)
{
    auto copy = std::make_unique<TSpecItem>();
    copy->Assign(line);
    return AddItem(std::move(copy));
}

// n is 1-based, so n = 1 erases Items[0]. An out-of-range n, 0 included, is ignored without any
// error.
void TDocument::DeleteItem(int n)
{
    if (n < 1 || n > ItemCount())
        return;
    Items.erase(Items.begin() + (n - 1));
    RebuildVATSummary();
}

void TDocument::ClearItems()
{
    Items.clear();
    RebuildVATSummary();
}

void TDocument::ClearOldItems()
{
    OldItems.clear();
}

TSpecItem* TDocument::AddOldItem(std::unique_ptr<TSpecItem> line)
{
    OldItems.push_back(std::move(line));
    return OldItems.back().get();
}

// Gives nullptr for 0 or any number above ItemCount instead of throwing.
TSpecItem* TDocument::GetItem(int n) const
{
    if (n < 1 || n > ItemCount())
        return nullptr;
    return Items[n - 1].get();
}

int TDocument::ItemCount() const
{
    return static_cast<int>(Items.size());
}

TSpecItem* TDocument::GetOldItem(int n) const
{
    if (n < 1 || n > OldItemCount())
        return nullptr;
    return OldItems[n - 1].get();
}

int TDocument::OldItemCount() const
{
    return static_cast<int>(OldItems.size());
}

// Every line outside VAT shares the one "----" bucket. Any other line uses its rate text, trimmed
// and padded on the left to four characters, so "23" and " 23 " both become "  23". Text longer
// than four characters is not cut.
QString TDocument::VATKey(const TSpecItem& line)
{
    if (!line.CzyVAT)
        return QStringLiteral("----");
    return line.VATst.trimmed().rightJustified(4, QLatin1Char(' '));
}

// Skipped entirely while Loading is set. fromNet chooses how VAT is derived: from net amounts when
// prices are net or the VAT-from-net setting is on, otherwise from gross amounts. perLine comes
// from SumVATPoz.
void TDocument::RebuildVATSummary()
{
    if (Loading)
        return;
    VATSummary.clear();
    const bool fromNet = CenyNetto || VATFromNet;
    const bool perLine = DocumentSettings().SumVATPoz;

    for (const auto& line : Items) {
        const QString key = VATKey(*line);
        // A linear scan finds the first key that is not less than the line's key. Inserting at
        // that spot keeps the buckets in ascending order without any sort.
        auto it = VATSummary.begin();
        while (it != VATSummary.end() && compareKeys(it->Key, key) < 0)
            ++it;
        // A new bucket is made only when no bucket with an equal key exists. Its rate is parsed
        // from the key, with 0 given to TextToFloatDef as the fallback.
        if (it == VATSummary.end() || compareKeys(it->Key, key) != 0) {
            VATBucket bucket;
            bucket.Key = key;
            bucket.Item.Rate = TextToFloatDef(key, 0);
            it = VATSummary.insert(it, bucket);
        }
        TVATItem& b = it->Item;
        const double v = b.Rate;
        const double net = line->GetNet();
        const double gross = line->GetGross();
        b.Net += net;
        b.Gross += gross;
        // In per-line mode each line's VAT is rounded first and the rounded values are then added.
        // Example at rate 23: net 10.00 gives 10.00*23/100 = 2.30, and gross 12.30 gives
        // 12.30*23/123 = 2.30.
        if (perLine) {
            if (fromNet)
                b.VAT += RoundMoney(net * v / 100);
            else
                b.VAT += RoundMoney(gross * v / (100 + v));
        }
    }

    // The second pass settles each bucket. Without per-line mode the VAT is worked out once from
    // the bucket's summed amount. Then the other side is overwritten so that Net + VAT = Gross
    // holds exactly. Example, net mode: net 10.00 at 23 gives VAT 2.30, so Gross becomes 12.30
    // whatever the lines' own gross amounts added up to.
    for (auto& bucket : VATSummary) {
        TVATItem& b = bucket.Item;
        const double v = b.Rate;
        if (fromNet) {
            if (!perLine)
                b.VAT = RoundMoney(b.Net * v / 100);
            b.Gross = b.Net + b.VAT;
        } else {
            if (!perLine)
                b.VAT = RoundMoney(b.Gross * v / (100 + v));
            b.Net = b.Gross - b.VAT;
        }
    }
}

int TDocument::RateCount() const
{
    return static_cast<int>(VATSummary.size());
}

// Buckets are counted from the end of the key order. With keys "   8", "  23" and "----", n = 1
// gives "----" and n = 3 gives "   8". Out of range gives "X", the same text RefreshTotals writes
// on its total row.
QString TDocument::GetRateText(int n) const
{
    if (n < 1 || n > RateCount())
        return QStringLiteral("X");
    return VATSummary[RateCount() - n].Key;
}

double TDocument::GetRateNet(int n) const
{
    if (n < 1 || n > RateCount())
        return 0;
    return VATSummary[RateCount() - n].Item.Net;
}

double TDocument::GetRateVAT(int n) const
{
    if (n < 1 || n > RateCount())
        return 0;
    return VATSummary[RateCount() - n].Item.VAT;
}

double TDocument::GetRateGross(int n) const
{
    if (n < 1 || n > RateCount())
        return 0;
    return VATSummary[RateCount() - n].Item.Gross;
}

// Sums the lines' own gross amounts straight from Items, not from the buckets.
double TDocument::NonVATGross() const
{
    double sum = 0;
    for (const auto& line : Items)
        if (!line->CzyVAT)
            sum += line->GetGross();
    return sum;
}

// The buckets include the "----" bucket of the lines outside VAT, and their gross is subtracted
// here. GetStoredTotals and the editor's total add it back.
double TDocument::TotalNet() const
{
    double sum = 0;
    for (const auto& bucket : VATSummary)
        sum += bucket.Item.Net;
    return sum - NonVATGross();
}

double TDocument::TotalGross() const
{
    double sum = 0;
    for (const auto& bucket : VATSummary)
        sum += bucket.Item.Gross;
    return sum - NonVATGross();
}

double TDocument::TotalVAT() const
{
    double sum = 0;
    for (const auto& bucket : VATSummary)
        sum += bucket.Item.VAT;
    return sum;
}

// Example: VAT lines with gross 123.00 and lines outside VAT with gross 50.00 give TotalGross
// 123.00 and a stored Brutto of 173.00.
TDocument::StoredTotals TDocument::GetStoredTotals() const
{
    const double nonVAT = NonVATGross();
    return {TotalNet() + nonVAT, TotalVAT(), TotalGross() + nonVAT};
}

// The kind name follows the VAT flag alone. ProForma and Korekta do not change it.
QString TDocument::GetKindName() const
{
    return VAT ? QStringLiteral("Faktura VAT") : QStringLiteral("Rachunek");
}
