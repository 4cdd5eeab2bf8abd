/*
 * Gives each cash-desk test a data folder whose seeded numbering series are picked in the
 * settings, an operator name, two customers and a clock fixed to one day. Tests build documents in
 * memory with fill and line, add reports with addReport, and compare everything a save wrote
 * through dump. SetUp must run before any helper that needs the customer keys, since buyer and
 * supplier stay 0 until it inserts them.
 */
#pragma once
// A data folder with the KP and KW series the data-folder maker ships, chosen
// in the settings, two customers (a buyer and a supplier) and a fixed day
// (Tuesday 10 March 2026).
#include "core/startup/TSetup.h"
#include "documents/numbering/DefaultSeries.h"
#include "payments/cashdesk/TKasaDok.h"
#include "platform/db/Query.h"
#include "support/FixedClock.h"
#include "support/MessageRecorder.h"
#include "support/SetupScope.h"
#include "support/SqlHelpers.h"
#include "support/TempDataFolder.h"

#include <QVariantMap>
#include <gtest/gtest.h>

class KasaTest : public DataFolderTest, protected SqlHelpers {
protected:
    SetupScope settings;
    FixedClock clock{QDate(2026, 3, 10)};
    MessageRecorder boxes;
    // Row keys of the two customers inserted in SetUp, 0 before it runs.
    int buyer = 0, supplier = 0;

    void SetUp() override
    {
        // Only the series with these two names reach the settings; any other seeded series is
        // ignored, and a missing one leaves its setting untouched here.
        for (const auto& key : SeedDefaultNumberingSeries(folder.db())) {
            if (key.first == QLatin1String("DomCiagKP"))
                settings->DomCiagKP = key.second;
            if (key.first == QLatin1String("DomCiagKW"))
                settings->DomCiagKW = key.second;
        }
        settings->Imie = QStringLiteral("Anna");
        settings->Nazwisko = QStringLiteral("Kasjer");
        // The fourth and fifth arguments fill Odbiorca and Dostawca, set the opposite way for the
        // two customers so that lists and filters can tell them apart.
        buyer = customer("NOWAK", QString::fromUtf8("Zakład Usług Różnych\nJan Nowak"), "T", "F", "201-01");
        supplier = customer("HURT", QString::fromUtf8("Hurtownia Łódź S.A."), "F", "T", "202-07");
    }

    static int customer(const char* symbol, const QString& name, const char* odbiorca, const char* dostawca,
                        const char* kodFk)
    {
        db::Query q;
        q.add("insert into FIRMY (Symbol, Adr_nazwa, Aktywny, Odbiorca, Dostawca, Kod_FK)");
        q.add("values (:s, :n, 'T', :o, :d, :fk)");
        q.setParam("s", QString::fromLatin1(symbol));
        q.setParam("n", name);
        q.setParam("o", QString::fromLatin1(odbiorca));
        q.setParam("d", QString::fromLatin1(dostawca));
        q.setParam("fk", QString::fromLatin1(kodFk));
        q.exec();
        // The key comes from lastInsertId, so FIRMY must generate its key on insert.
        return static_cast<int>(q.lastInsertId());
    }
    // Everything a save writes.
    static QStringList dump()
    {
        // The "--" rows keep a row that moved from one table to another from giving an equal dump,
        // and each query is ordered so that equal data always dumps the same.
        return rows("select * from Kasa order by Numer") + QStringList{"--"}
               + rows("select * from KasaSpec order by Numer, PozycjaNo") + QStringList{"--"}
               + rows("select * from LastNumbers order by NumerStylNo, YearVal, MonthVal");
    }
    static TKasaSpec line(const QStringList& opis, double kwota)
    {
        TKasaSpec l;
        l.Opis = opis;
        l.Kwota = kwota;
        return l;
    }
    // A new document of the kind for the customer with the given lines.
    static void fill(TKasaDok& dok, bool isKP, int customerNo, const QList<TKasaSpec>& lines)
    {
        // Clear runs first so a reused document keeps no lines or fields from an earlier fill.
        dok.Clear();
        dok.IsKP = isKP;
        dok.KontrahentNo = customerNo;
        dok.Sporzadzil = QStringLiteral("Anna Kasjer");
        for (const TKasaSpec& l : lines)
            dok.AddLine(l);
    }
    static void addReport(int raportNo, const QDate& day)
    {
        exec("insert into RaportKasowy (RaportNo, Data, Sporzadzil, Suma) values (:n, :d, 'Anna', 0)",
             {{"n", raportNo}, {"d", day}});
    }
};
