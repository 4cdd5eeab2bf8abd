// Reading and writing sales documents (FAKTURA and FAKSPEC) and the layout
// names of DOCSETUP.
#include "documents/sales/MemoText.h"
#include "documents/numbering/Numbering.h"
#include "documents/sales/TDocument.h"

#include "core/startup/TSetup.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include "platform/ui/MessageBox.h"

#include <QInputDialog>

// Called inside the save transaction, right after the header row is written and before the lines
// are replaced; saving skips it while it is empty.
std::function<void()> TDocument::AfterHeaderWrittenHook;

// The prompt can be replaced. It returns true on OK, and only then overwrites text; on cancel,
// text keeps its preset.
TDocument::NamePrompt TDocument::PromptForName = [](QWidget* asker, const QString& caption, const QString& prompt,
                                                    QString& text) {
    bool ok = false;
    // Over its asker: a box of its own would open below a modal window.
    const QString answer = QInputDialog::getText(ui::MessageBox::askingWindow(asker), caption, prompt,
                                                 QLineEdit::Normal, text, &ok);
    if (ok)
        text = answer;
    return ok;
};

namespace {

// The most characters a formatted document number may take; SaveToTable refuses a longer one.
constexpr int kNumberTextWidth = 20;

QVariant dateOrNull(const QDate& date)
{
    // Invalid dates become NULL instead of an invalid date value.
    return date.isValid() ? QVariant(date) : QVariant();
}

// Text cut to the width the table gives the field.
QString fit(const char* table, const char* field, const QString& text)
{
    // Only Alpha fields with a positive size are cut; for example, 30 characters going into a
    // size-20 field keep the first 20. Other types, or a field not found, pass the text through
    // unchanged.
    const db::FieldDef* def = db::Schema::require(QLatin1String(table)).field(QLatin1String(field));
    if (def && def->type == db::FieldType::Alpha && def->size > 0)
        return text.left(def->size);
    return text;
}

// Clears Loading however the load ends.
class LoadingScope
{
public:
    explicit LoadingScope(bool& flag) : flag_(flag) { flag_ = true; }
    // Also runs while an exception unwinds, so Loading is false again after any exit from the
    // load.
    ~LoadingScope() { flag_ = false; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    bool& flag_;
};

// The order must match the values array in SaveToTable position by position; the static_assert
// there checks only the count.
const char* const kHeaderColumns[] = {
    "Numer", "NumerYear", "NumerMonth", "NumerStylNo", "NumerStr", "WystBankNazwa", "WystRachunek",
    "PlatnikNo", "OdbiorcaNo", "DataWyst", "DataSprz", "PlatnoscDni", "PlatnoscData", "PlatnoscForma",
    "PlatnoscOdWyst", "ZamowienieZnak", "ZamowienieData", "ZaliczkaData", "ZaliczkaKwota", "ZaplataData",
    "ZaplataKwota", "ZaplataCalosc", "Waluta", "ProForma", "VAT", "Korekta", "UserType", "KorektaNo",
    "OperatorNo", "CenyNetto", "RabatOdCeny", "TotalNetto", "TotalVAT", "TotalBrutto", "User_1", "User_2",
    "User_3", "User_4", "User_5", "Info", "WalutaTabelaNo", "WalutaTabelaData"};

} // namespace

TDocument::SaveState TDocument::CaptureSaveState() const
{
    // Takes every field that SaveToTable may change, so a failed save can be undone in memory.
    SaveState s;
    s.ProForma = ProForma;
    s.Korekta = Korekta;
    s.UserType = UserType;
    s.IsNew = IsNew;
    s.KorektaNo = KorektaNo;
    s.DocumentNo = DocumentNo;
    s.Numer = Numer;
    s.NumerYear = NumerYear;
    s.NumerMonth = NumerMonth;
    s.NumerStylNo = NumerStylNo;
    s.NumerStr = NumerStr;
    s.OldTotalNetto = OldTotalNetto;
    s.OldTotalVAT = OldTotalVAT;
    s.OldTotalBrutto = OldTotalBrutto;
    // The old items are copied through Assign, so the snapshot stays independent of the document's
    // own item objects.
    s.OldItems.reserve(OldItems.size());
    for (const auto& line : OldItems) {
        TSpecItem copy;
        copy.Assign(*line);
        s.OldItems.push_back(copy);
    }
    return s;
}

void TDocument::RestoreSaveState(const SaveState& s)
{
    ProForma = s.ProForma;
    Korekta = s.Korekta;
    UserType = s.UserType;
    IsNew = s.IsNew;
    KorektaNo = s.KorektaNo;
    DocumentNo = s.DocumentNo;
    Numer = s.Numer;
    NumerYear = s.NumerYear;
    NumerMonth = s.NumerMonth;
    NumerStylNo = s.NumerStylNo;
    NumerStr = s.NumerStr;
    OldTotalNetto = s.OldTotalNetto;
    OldTotalVAT = s.OldTotalVAT;
    OldTotalBrutto = s.OldTotalBrutto;
    // Old items are replaced, not merged: the list is cleared and then rebuilt from fresh copies,
    // so the snapshot itself is left unchanged.
    ClearOldItems();
    for (const TSpecItem& line : s.OldItems) {
        auto copy = std::make_unique<TSpecItem>();
        copy->Assign(line);
        AddOldItem(std::move(copy));
    }
}

db::Database& TDocument::database() const
{
    // Uses Db when it is set, otherwise the application's main database.
    return Db ? *Db : db::Database::main();
}

std::unique_ptr<TSpecItem> TDocument::LineFromRow(const db::Query& q, bool cenyNetto, bool rabatOdCeny,
                                                  bool vatFromNet)
{
    // The pricing flags come from the caller, that is from a document header, not from the FAKSPEC
    // row.
    auto line = std::make_unique<TSpecItem>();
    line->CenyNetto = cenyNetto;
    line->VATFromNet = vatFromNet;
    line->RabatOdCeny = rabatOdCeny;
    line->CzyVAT = q.asBool("CzyVAT");
    line->Symbol = q.asString("Symbol");
    line->Indeks = q.asString("Indeks");
    line->Sww = q.asString("SWW");
    line->jm = q.asString("jm");
    line->Cena = q.asDouble("Cena");
    line->Ilosc = q.asDouble("Ilosc");
    line->Rabat = q.asDouble("Rabat");
    line->VATst = q.asString("VATst");
    line->Nazwa = MemoLines(q.asString("Nazwa"));
    return line;
}

std::vector<std::unique_ptr<TSpecItem>> TDocument::readLines(int documentNo, bool cenyNetto,
                                                             bool rabatOdCeny) const
{
    std::vector<std::unique_ptr<TSpecItem>> lines;
    db::Query q(database());
    q.add("select * from FAKSPEC");
    q.add("where DocumentNo = :DocumentNo");
    // Sorted by PozycjaNo, so the lines come back in the order SaveToTable numbered them, starting
    // from 1.
    q.add("order by DocumentNo, PozycjaNo");
    q.setParam("DocumentNo", documentNo);
    q.open();
    for (; !q.eof(); q.next())
        lines.push_back(LineFromRow(q, cenyNetto, rabatOdCeny, VATFromNet));
    return lines;
}

void TDocument::LoadFromTable(int documentNo)
{
    // Nothing of the previously shown correction may survive into this one.
    OldTotalNetto = 0;
    OldTotalVAT = 0;
    OldTotalBrutto = 0;
    ClearOldItems();

    db::Query q(database());
    q.add("select * from FAKTURA where DocumentNo = :DocumentNo");
    q.setParam("DocumentNo", documentNo);
    q.open();
    // When no row exists, the document is cleared instead of keeping whatever it held before.
    if (q.isEmpty()) {
        Clear();
        return;
    }

    try {
        {
            // Loading stays true while the fields and items are filled, and is reset at the end of
            // this inner block, before RebuildVATSummary runs.
            LoadingScope loading(Loading);
            DocumentNo = q.asInt("DocumentNo");
            // Read as a double and truncated to an int.
            Numer = static_cast<int>(q.asDouble("Numer"));
            NumerYear = q.asInt("NumerYear");
            NumerMonth = q.asInt("NumerMonth");
            NumerStylNo = q.asInt("NumerStylNo");
            NumerStr = q.asString("NumerStr");
            WystBankNazwa = q.asString("WystBankNazwa");
            WystRachunek = q.asString("WystRachunek");
            PlatnikNo = q.asInt("PlatnikNo");
            OdbiorcaNo = q.asInt("OdbiorcaNo");
            DataWyst = q.asDate("DataWyst");
            DataSprz = q.asDate("DataSprz");
            PlatnoscDni = q.asInt("PlatnoscDni");
            PlatnoscData = q.asDate("PlatnoscData");
            PlatnoscForma = q.asInt("PlatnoscForma");
            PlatnoscOdWyst = q.asBool("PlatnoscOdWyst");
            ZamowienieZnak = q.asString("ZamowienieZnak");
            ZamowienieData = q.asDate("ZamowienieData");
            ZaliczkaData = q.asDate("ZaliczkaData");
            ZaliczkaKwota = q.asDouble("ZaliczkaKwota");
            ZaplataData = q.asDate("ZaplataData");
            ZaplataKwota = q.asDouble("ZaplataKwota");
            ZaplataCalosc = q.asBool("ZaplataCalosc");
            Waluta = q.asString("Waluta");
            ProForma = q.asBool("ProForma");
            VAT = q.asBool("VAT");
            Korekta = q.asBool("Korekta");
            UserType = q.asBool("UserType");
            KorektaNo = q.asInt("KorektaNo");
            OperatorNo = q.asInt("OperatorNo");
            CenyNetto = q.asBool("CenyNetto");
            RabatOdCeny = q.asBool("RabatOdCeny");
            User_1 = q.asString("User_1");
            User_2 = q.asString("User_2");
            User_3 = q.asString("User_3");
            User_4 = q.asString("User_4");
            User_5 = q.asString("User_5");
            WalutaTabelaNo = q.asInt("WalutaTabelaNo");
            WalutaTabelaData = q.asDate("WalutaTabelaData");
            // Taken from the current settings, not from the table. It must be set before readLines
            // below, which passes it to each line.
            VATFromNet = DocumentSettings().ZaokraglajNettoJednZBrutto;
            IsNew = false;
            Info = MemoLines(q.asString("Info"));
            // Closed before readLines opens its own query on the same database.
            q.close();

            // The items are cleared before the stored lines are added, so a reload does not add
            // the lines a second time.
            ClearItems();
            for (auto& line : readLines(DocumentNo, CenyNetto, RabatOdCeny))
                AddItem(std::move(line));

            // For a correction, the corrected document's totals and lines become the old side; if
            // that document no longer exists, they stay at zero and empty as reset above.
            if (Korekta) {
                db::Query old(database());
                old.add("select TotalNetto, TotalVAT, TotalBrutto from FAKTURA");
                old.add("where DocumentNo = :DocumentNo");
                old.setParam("DocumentNo", KorektaNo);
                old.open();
                if (!old.isEmpty()) {
                    OldTotalNetto = old.asDouble("TotalNetto");
                    OldTotalVAT = old.asDouble("TotalVAT");
                    OldTotalBrutto = old.asDouble("TotalBrutto");
                    LoadOldItems(KorektaNo);
                }
            }
        }
        // Runs outside the LoadingScope, so Loading is already false when the summary is rebuilt.
        RebuildVATSummary();
    } catch (...) {
        // A half-read document must never be saved over the stored one.
        Clear();
        throw;
    }
}

void TDocument::LoadOldItems(int korektaNo)
{
    db::Query q(database());
    // The corrected document's own pricing flags decide how its lines compute, not the flags of
    // the correction.
    q.add("select CenyNetto, RabatOdCeny from FAKTURA where DocumentNo = :DocumentNo");
    q.setParam("DocumentNo", korektaNo);
    q.open();
    // If the document is missing, the old items are left as they were.
    if (q.isEmpty())
        return;
    const bool cenyNetto = q.asBool("CenyNetto");
    const bool rabatOdCeny = q.asBool("RabatOdCeny");
    q.close();
    // The lines are read completely before the old items are cleared.
    auto lines = readLines(korektaNo, cenyNetto, rabatOdCeny);
    ClearOldItems();
    for (auto& line : lines)
        AddOldItem(std::move(line));
}

void TDocument::SaveToTable()
{
    // Valid modes are 0 to 9; any other value fails before a snapshot is taken or anything is
    // written.
    if (SaveMode < 0 || SaveMode > 9)
        throw DocumentError(QString::fromUtf8("Nieznany sposób zapisu dokumentu (%1).").arg(SaveMode));

    // The snapshot is taken before the switch below changes the kind flags, the numbering and
    // KorektaNo.
    const SaveState before = CaptureSaveState();
    db::Database& dbase = database();
    try {
        db::Transaction transaction(dbase);

        // The document's own stored row, when it has one.
        bool haveRow = false;
        int storedYear = 0, storedMonth = 0, storedStylNo = 0;
        // A DocumentNo of 0 means there is no stored row yet, so haveRow stays false.
        if (DocumentNo != 0) {
            db::Query q(dbase);
            q.add("select NumerYear, NumerMonth, NumerStylNo from FAKTURA");
            q.add("where DocumentNo = :DocumentNo");
            q.setParam("DocumentNo", DocumentNo);
            q.open();
            if (!q.isEmpty()) {
                haveRow = true;
                storedYear = q.asInt("NumerYear");
                storedMonth = q.asInt("NumerMonth");
                storedStylNo = q.asInt("NumerStylNo");
            }
        }

        bool newNumber = false;
        bool insert = false;
        // The modes are: 0 inserts a pro forma with a new number and 1 updates it keeping the
        // number. 2 updates as an invoice with a new number, 3 inserts one, and 4 updates keeping
        // the number. 5 inserts a correction of this document with a new number, and 6 updates a
        // correction. 7 updates a user document with a new number, 8 inserts one, and 9 updates
        // keeping the number.
        switch (SaveMode) {
        case 0:
        case 1:
            ProForma = true;
            UserType = false;
            newNumber = SaveMode == 0;
            insert = SaveMode == 0;
            break;
        case 2:
        case 3:
        case 4:
            ProForma = false;
            Korekta = false;
            UserType = false;
            newNumber = SaveMode != 4;
            insert = SaveMode == 3;
            break;
        case 5:
        case 6:
            ProForma = false;
            Korekta = true;
            UserType = false;
            if (SaveMode == 5)
                KorektaNo = DocumentNo;
            newNumber = SaveMode == 5;
            insert = SaveMode == 5;
            break;
        default: // 7, 8, 9
            ProForma = false;
            Korekta = false;
            UserType = true;
            newNumber = SaveMode != 9;
            insert = SaveMode == 8;
            break;
        }

        // An update needs the stored row; a document deleted elsewhere is refused here instead of
        // silently updating nothing.
        if (!insert && !haveRow)
            throw DocumentError(QString::fromUtf8(
                "Nie można zapisać zmian: dokumentu nie ma już w bazie danych (mógł zostać usunięty)."));

        // Every inserting mode takes a new number, so the else branch runs only for updates, where
        // haveRow holds the stored values.
        if (newNumber) {
            GetNextDocNumber(dbase, NumerStylNo, DataWyst, Numer, NumerYear, NumerMonth);
            const QString text = FormatDocNumber(dbase, Numer, NumerYear, NumerMonth, NumerStylNo, DataWyst);
            // Checked before the header is written; the exception reaches the catch below, which
            // restores the snapshot.
            if (text.size() > kNumberTextWidth)
                throw DocumentError(QString::fromUtf8(
                                        "Numer dokumentu \"%1\" ma więcej niż %2 znaków.\r\n"
                                        "Proszę skrócić wzór numeru w ciągu numeracji.")
                                        .arg(text)
                                        .arg(kNumberTextWidth));
            NumerStr = text;
        } else {
            // Year, month and series come back from the stored row, while Numer and NumerStr keep
            // their values in memory.
            NumerYear = storedYear;
            NumerMonth = storedMonth;
            NumerStylNo = storedStylNo;
        }

        // Rebuilt so that GetStoredTotals reflects the current items.
        RebuildVATSummary();
        const StoredTotals totals = GetStoredTotals();

        // One value for each kHeaderColumns entry, in the same order.
        const QVariant values[] = {
            Numer,
            NumerYear,
            NumerMonth,
            NumerStylNo,
            fit("FAKTURA", "NumerStr", NumerStr),
            fit("FAKTURA", "WystBankNazwa", WystBankNazwa),
            fit("FAKTURA", "WystRachunek", WystRachunek),
            db::refOrNull(PlatnikNo),
            db::refOrNull(OdbiorcaNo),
            dateOrNull(DataWyst),
            dateOrNull(DataSprz),
            PlatnoscDni,
            dateOrNull(PlatnoscData),
            PlatnoscForma,
            PlatnoscOdWyst,
            fit("FAKTURA", "ZamowienieZnak", ZamowienieZnak),
            dateOrNull(ZamowienieData),
            dateOrNull(ZaliczkaData),
            ZaliczkaKwota,
            dateOrNull(ZaplataData),
            ZaplataKwota,
            ZaplataCalosc,
            fit("FAKTURA", "Waluta", Waluta),
            ProForma,
            VAT,
            Korekta,
            UserType,
            KorektaNo,
            OperatorNo,
            CenyNetto,
            RabatOdCeny,
            totals.Netto,
            totals.VAT,
            totals.Brutto,
            fit("FAKTURA", "User_1", User_1),
            fit("FAKTURA", "User_2", User_2),
            fit("FAKTURA", "User_3", User_3),
            fit("FAKTURA", "User_4", User_4),
            fit("FAKTURA", "User_5", User_5),
            Info.join(QLatin1Char('\n')),
            WalutaTabelaNo,
            dateOrNull(WalutaTabelaData),
        };
        constexpr int columnCount = sizeof(kHeaderColumns) / sizeof(kHeaderColumns[0]);
        static_assert(columnCount == sizeof(values) / sizeof(values[0]));

        db::Query header(dbase);
        if (insert) {
            QStringList names, params;
            // Both the column names and the :parameters are built from kHeaderColumns, giving for
            // example "insert into FAKTURA (Numer, ...) values (:Numer, ...)".
            for (const char* c : kHeaderColumns) {
                names << QLatin1String(c);
                params << QLatin1Char(':') + QLatin1String(c);
            }
            header.add(QStringLiteral("insert into FAKTURA (%1)").arg(names.join(QLatin1String(", "))));
            header.add(QStringLiteral("values (%1)").arg(params.join(QLatin1String(", "))));
        } else {
            QStringList sets;
            for (const char* c : kHeaderColumns)
                sets << QStringLiteral("%1 = :%1").arg(QLatin1String(c));
            header.add(QStringLiteral("update FAKTURA set %1").arg(sets.join(QLatin1String(", "))));
            header.add("where DocumentNo = :DocumentNo");
            header.setParam("DocumentNo", DocumentNo);
        }
        for (int i = 0; i < columnCount; ++i)
            header.setParam(QLatin1String(kHeaderColumns[i]), values[i]);
        const int changed = header.exec();
        // Exactly one row must change; for an update, zero means the row disappeared after the
        // check above.
        if (changed != 1)
            throw DocumentError(QString::fromUtf8(
                "Nie można zapisać zmian: dokumentu nie ma już w bazie danych (mógł zostać usunięty)."));
        if (insert)
            DocumentNo = static_cast<int>(header.lastInsertId());

        if (AfterHeaderWrittenHook)
            AfterHeaderWrittenHook();

        {
            // All old lines are deleted and every current one is inserted anew, so removed or
            // reordered lines do not remain.
            db::Query del(dbase);
            del.add("delete from FAKSPEC where DocumentNo = :DocumentNo");
            del.setParam("DocumentNo", DocumentNo);
            del.exec();
        }

        db::Query ins(dbase);
        ins.add("insert into FAKSPEC (DocumentNo, PozycjaNo, CzyVAT, Symbol, Indeks, SWW, jm, Cena,");
        ins.add("  Ilosc, Rabat, VATst, Netto, VAT, Nazwa)");
        ins.add("values (:DocumentNo, :PozycjaNo, :CzyVAT, :Symbol, :Indeks, :SWW, :jm, :Cena,");
        ins.add("  :Ilosc, :Rabat, :VATst, :Netto, :VAT, :Nazwa)");
        // Positions start at 1 and follow the order of Items.
        int position = 0;
        for (const auto& line : Items) {
            ++position;
            ins.setParam("DocumentNo", db::refOrNull(DocumentNo));
            ins.setParam("PozycjaNo", position);
            ins.setParam("CzyVAT", line->CzyVAT);
            ins.setParam("Symbol", fit("FAKSPEC", "Symbol", line->Symbol));
            ins.setParam("Indeks", fit("FAKSPEC", "Indeks", line->Indeks));
            ins.setParam("SWW", fit("FAKSPEC", "SWW", line->Sww));
            ins.setParam("jm", fit("FAKSPEC", "jm", line->jm));
            ins.setParam("Cena", line->Cena);
            ins.setParam("Ilosc", line->Ilosc);
            ins.setParam("Rabat", line->Rabat);
            ins.setParam("VATst", fit("FAKSPEC", "VATst", line->VATst));
            // Net and VAT amounts are stored as each line computes them.
            ins.setParam("Netto", line->GetNet());
            ins.setParam("VAT", line->GetVAT());
            ins.setParam("Nazwa", line->Nazwa.join(QLatin1Char('\n')));
            ins.exec();
        }

        // The corrected document, read before the commit so that a failure
        // here still leaves everything as it was.
        bool haveOld = false;
        double oldNetto = 0, oldVAT = 0, oldBrutto = 0;
        bool oldCenyNetto = true, oldRabatOdCeny = true;
        std::vector<std::unique_ptr<TSpecItem>> oldLines;
        // Only a correction has a corrected document; for mode 5, KorektaNo was set above.
        if (Korekta) {
            db::Query old(dbase);
            old.add("select TotalNetto, TotalVAT, TotalBrutto, CenyNetto, RabatOdCeny from FAKTURA");
            old.add("where DocumentNo = :DocumentNo");
            old.setParam("DocumentNo", KorektaNo);
            old.open();
            if (!old.isEmpty()) {
                haveOld = true;
                oldNetto = old.asDouble("TotalNetto");
                oldVAT = old.asDouble("TotalVAT");
                oldBrutto = old.asDouble("TotalBrutto");
                oldCenyNetto = old.asBool("CenyNetto");
                oldRabatOdCeny = old.asBool("RabatOdCeny");
                old.close();
                // Read with the corrected document's own pricing flags, as LoadOldItems does.
                oldLines = readLines(KorektaNo, oldCenyNetto, oldRabatOdCeny);
            }
        }

        // The old side in memory is replaced only after the commit succeeds.
        transaction.commit();

        if (haveOld) {
            OldTotalNetto = oldNetto;
            OldTotalVAT = oldVAT;
            OldTotalBrutto = oldBrutto;
            ClearOldItems();
            for (auto& line : oldLines)
                AddOldItem(std::move(line));
        }
        // Cleared only after a successful commit; on failure, the snapshot restores it.
        IsNew = false;
    } catch (...) {
        // Undoes in memory every change made above, including a new DocumentNo after an insert,
        // then rethrows.
        RestoreSaveState(before);
        throw;
    }
}

QString TDocument::layoutTableName() const
{
    // The layout table is chosen by code; only the one layout table of the
    // data file may stand in the query text.
    if (LayoutTable.isEmpty() || LayoutTable.compare(QLatin1String("DocSetup"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DOCSETUP");
    // Any other name is refused instead of being placed in the query text.
    throw DocumentError(QString::fromUtf8("Nieznana tabela układów wydruku: %1").arg(LayoutTable));
}

void TDocument::FillLayoutNames(LayoutNameList& list)
{
    // The list is rebuilt from scratch on each call.
    list.clear();
    db::Query q(database());
    // %tabela is a macro replaced by layoutTableName(), not a bound parameter, since a table name
    // cannot be bound.
    q.add("Select ObjectNo, LabelText from %tabela");
    q.add("where PageNo=0");
    q.add("order by ObjectNo");
    q.setMacro("tabela", layoutTableName());
    q.open();
    for (; !q.eof(); q.next())
        list.append({q.asString("LabelText"), q.asInt("ObjectNo")});
    q.close();
    // Four fixed entries follow the stored layouts: a separator with key 0, then commands with
    // keys -1, -2 and -3.
    list.append({QStringLiteral("-"), 0});
    list.append({QString::fromUtf8("Usuń"), -1});
    list.append({QStringLiteral("Nowy..."), -2});
    list.append({QString::fromUtf8("Zmień nazwę"), -3});
}

void TDocument::NewLayoutName(QString& name, QWidget* asker)
{
    // The preset is both the starting text and a value the answer must differ from.
    const QString preset = QStringLiteral("Nowy...");
    QString answer = preset;
    const bool ok = PromptForName(asker, QStringLiteral("Nowy typ dokumentu"), QStringLiteral("Nazwa"), answer);
    // name receives the answer even when the prompt is cancelled or the answer is rejected.
    name = answer;
    if (!ok)
        throw GetNewNameCancelEx();
    // An empty or unchanged answer throws GetNewNameEx, which is a different exception from the
    // one for cancelling.
    if (answer.isEmpty() || answer == preset)
        throw GetNewNameEx();

    const QString table = layoutTableName();
    // Reading the maximum and inserting run in one transaction, so the new ObjectNo is worked out
    // and used together.
    db::Transaction transaction(database());
    db::Query maxQ(database());
    maxQ.add("Select Max(ObjectNo) as MaxVal from %tabela");
    maxQ.add("where PageNo = 0");
    maxQ.setMacro("tabela", table);
    maxQ.open();
    // Example: if the highest ObjectNo is 150, the new layout gets 175.
    const int base = maxQ.asInt("MaxVal") + 25;
    maxQ.close();

    db::Query ins(database());
    ins.add("INSERT INTO %tabela");
    ins.add("(PAGENO, OBJECTNO, LABELTEXT)");
    ins.add("VALUES");
    ins.add("(:PageNo, :ObjectNo, :LabelText)");
    ins.setMacro("tabela", table);
    ins.setParam("PageNo", 0);
    ins.setParam("ObjectNo", base);
    // Cut to the width of the LabelText field in DOCSETUP.
    ins.setParam("LabelText", fit("DOCSETUP", "LabelText", answer));
    ins.exec();
    transaction.commit();
}
