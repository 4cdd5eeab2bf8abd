#pragma once
// The document editor with the windows it works with (customer file, goods
// catalogue, save dialog) on a small data folder: numbering series preset
// for every kind, customers of every sort, two catalogue goods with stock,
// two banks in the INI file, and a fixed day (Sunday 10 March 2024).
// Modal windows are answered by scripts queued before the action that opens
// them; a script still waiting at the end of a test fails it.
#include "core/startup/TSetup.h"
#include "core/controls/TEditAlign.h"
#include "core/controls/THistoryComboBox.h"
#include "core/controls/TNumEditAlign.h"
#include "core/controls/TSQLComboBox.h"
#include "core/controls/TVLMStringGrid.h"
#include "documents/sales/TDokumentForm.h"
#include "documents/sales/TDocument.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/sales/TSaveAsForm.h"
#include "documents/sales/TSpecEditForm.h"
#include "documents/goods/TTowaryForm.h"
#include "documents/sales/TfrmNotInMagInfo.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "tests/documents/SettingsScope.h"
#include "support/FixedClock.h"
#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "support/SqlHelpers.h"
#include "support/TempDataFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Series keys as the INI file's [Numeracja] names them.
enum : int { kSeriesFV = 1, kSeriesR = 2, kSeriesPF = 3, kSeriesKV = 4, kSeriesKR = 5, kSeriesDU = 6 };

class DocumentEditorTest : public DataFolderTest, protected SqlHelpers {
protected:
    SettingsScope settings;
    FixedClock clock{QDate(2024, 3, 10)};
    MessageRecorder boxes;
    std::unique_ptr<TFirmyForm> firmy;
    std::unique_ptr<TTowaryForm> towary;
    std::unique_ptr<TSaveAsForm> saveAs;
    std::unique_ptr<TDokumentForm> form;
    // Customers: a VAT payer, a private person, a blocked and an inactive one.
    int abc = 0, kowalski = 0, blocked = 0, inactive = 0;
    // Catalogue goods: a hammer (10 in stock) and screws with a two-line name.
    int mlotek = 0, wkrety = 0;
    // What the editor asked the document list to show: (document, tab).
    QList<QPair<int, int>> shownInList;

    void SetUp() override
    {
        exec("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) values "
             "(1, 'Faktury VAT', 2, 'FV <NR>/<rrrr>', 0), (2, 'Rachunki', 2, 'R <NR>/<rrrr>', 0), "
             "(3, 'ProForma', 1, 'PF <NT>', 0), (4, 'Korekty VAT', 1, 'KV <NT>', 0), "
             "(5, 'Korekty rach.', 1, 'KR <NT>', 0), (6, 'Dokumenty', 1, 'DU <NT>', 0)");
        // Four invoices were numbered this year already.
        exec("insert into LastNumbers (NumerStylNo, YearVal, MonthVal, NbrTotal, NbrYear, NbrMonth) "
             "values (1, 2024, 1, 7, 4, 0)");
        abc = customer("ABC", QString::fromUtf8("ABC Sp. z o.o."), true, "T", false);
        kowalski = customer("KOWALSKI", QString::fromUtf8("Jan Kowalski"), false, "T", false);
        blocked = customer("ZABLOK", QString::fromUtf8("Zablokowana S.A."), true, "T", true);
        inactive = customer("NIEAKT", QString::fromUtf8("Nieaktywna s.c."), true, "F", false);
        mlotek = goods("T1", "MLOTEK", QString::fromUtf8("Młotek stalowy 500 g"), 49.99, "23");
        wkrety = goods("T2", "WKRETY", QString::fromUtf8("Wkręty do drewna 4x40\nopakowanie 100 szt."), 12.5, "8");
        exec("insert into MAGSTAN (TowarNo, Stan) values (:t, 10)", {{"t", mlotek}});
        exec("insert into Waluta (WALUTANO, SYMBOL, MNOZNIK, NAZWA) values (2, 'EUR', 1, 'Euro')");
        exec("insert into WalutaTabela (WALUTATABELANO, WALUTANO, NAZWA) values (2, 2, 'NBP')");
        exec("insert into WalutaTabelaKurs (WALUTATABELANO, DATA, TABELANUMER, KURS) "
             "values (2, '2024-03-01 00:00:00', 1, 4.0)");

        settings->DomCiagFakturyVat = kSeriesFV;
        settings->DomCiagRachunki = kSeriesR;
        settings->DomCiagProForma = kSeriesPF;
        settings->DomCiagKorektyVat = kSeriesKV;
        settings->DomCiagKorektyRach = kSeriesKR;
        settings->DomCiagDokUzytk = kSeriesDU;
        settings->UserDocName = QString::fromUtf8("Nota");
        settings->Bank = QStringLiteral("PKO BP");
        settings->Account = QStringLiteral("12 1020 1026 0000 1702 0123 4567");
        IniFile& ini = *settings->IniFile;
        ini.WriteString("Banki", "B0", "PKO BP");
        ini.WriteString("Banki", "B1", "mBank");
        ini.WriteString("PKO BP", "R0", "12 1020 1026 0000 1702 0123 4567");
        ini.WriteString("PKO BP", "R1", "34 1020 1026 0000 1702 7654 3210");
        ini.WriteString("mBank", "R0", "56 1140 2004 0000 3102 1111 2222");

        firmy = std::make_unique<TFirmyForm>();
        towary = std::make_unique<TTowaryForm>();
        saveAs = std::make_unique<TSaveAsForm>();
        form = std::make_unique<TDokumentForm>();
        TDokumentForm::ShowSavedDocument = [this](int documentNo, int tab) { shownInList << qMakePair(documentNo, tab); };
        TDokumentForm::PrintDocument = nullptr;

        // A modal window no script answers is closed after a while, failing the test.
        watchdog_ = new QTimer;
        watchdog_->setInterval(100);
        QObject::connect(watchdog_, &QTimer::timeout, watchdog_, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            bool scripted = false;
            for (QPointer<QTimer>& t : scripts_)
                scripted = scripted || (t && t->isActive());
            unansweredTicks_ = modal && !scripted ? unansweredTicks_ + 1 : 0;
            if (unansweredTicks_ >= 20) {
                ADD_FAILURE() << "unexpected modal window: " << modal->windowTitle().toStdString();
                unansweredTicks_ = 0;
                if (auto* d = qobject_cast<QDialog*>(modal))
                    d->reject();
                else
                    modal->close();
            }
        });
        watchdog_->start();
    }

    void TearDown() override
    {
        delete watchdog_;
        int waiting = 0;
        for (QPointer<QTimer>& t : scripts_)
            if (t) {
                waiting += t->isActive() ? 1 : 0;
                delete t.data();
            }
        EXPECT_EQ(waiting, 0) << "a window the test expected never opened";
        TDokumentForm::ShowSavedDocument = nullptr;
        TDokumentForm::PrintDocument = nullptr;
        form.reset();
        saveAs.reset();
        towary.reset();
        firmy.reset();
    }

    // ---- data --------------------------------------------------------------------
    static int count(const QString& table)
    {
        return value(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }
    static int customer(const char* symbol, const QString& name, bool vat, const char* active, bool blockedFlag)
    {
        db::Query q;
        q.add("insert into FIRMY (Symbol, Adr_nazwa, Adr_kod, Adr_poczta, Adr_prefix, Adr_ulica, VAT_NIP, VAT_Regon,");
        q.add("  VAT_status, Blokada, Aktywny, Odbiorca, Dostawca, Kontakt_osoba)");
        q.add("values (:s, :n, '00-950', 'Warszawa', 'ul.', 'Długa 5', '526-000-12-46', '012345678', :v, :b, :a,");
        q.add("  'T', 'F', 'Anna Nowak')");
        q.setParam("s", QString::fromLatin1(symbol));
        q.setParam("n", name);
        q.setParam("v", vat);
        q.setParam("b", blockedFlag);
        q.setParam("a", QString::fromLatin1(active));
        q.exec();
        return static_cast<int>(q.lastInsertId());
    }
    static int goods(const char* indeks, const char* symbol, const QString& name, double price, const char* rate)
    {
        db::Query q;
        q.add("insert into TOWARY (Indeks, Symbol, Nazwa, jm, Cena, Rabat, VAT_st, SWW, WalutaNo)");
        q.add("values (:i, :s, :n, 'szt.', :c, 0, :v, '-', 1)");
        q.setParam("i", QString::fromUtf8(indeks));
        q.setParam("s", QString::fromUtf8(symbol));
        q.setParam("n", name);
        q.setParam("c", price);
        q.setParam("v", QString::fromLatin1(rate));
        q.exec();
        return static_cast<int>(q.lastInsertId());
    }
    // Every stored row of the tables a save writes, to compare before and after.
    static QString dump()
    {
        return dumpTables({"FAKTURA order by DocumentNo", "FAKSPEC order by DocumentNo, PozycjaNo",
                           "LastNumbers order by NumerStylNo, YearVal, MonthVal", "MAGRUCH order by Pozycja",
                           "MAGSTAN order by TowarNo"});
    }

    // ---- modal windows -----------------------------------------------------------
    // Runs f on the next modal window of type W once it is the active one.
    template <typename W>
    void whenModal(std::function<void(W*)> f)
    {
        scripts_.push_back(WhenModal<W>(std::move(f)));
    }

    // Picks the customer in the customer file, opened by `button`.
    void pickCustomer(QPushButton* button, int kodFi)
    {
        whenModal<TFirmyForm>([kodFi](TFirmyForm* w) {
            w->FirmyDB->locate(QStringLiteral("Kod_fi"), kodFi);
            w->btnUzyj->click();
        });
        button->click();
    }
    void pickPayer(int kodFi) { pickCustomer(form->FirmySB, kodFi); }

    // A line taken from the catalogue in the line editor, with its quantity.
    void addCatalogueLine(const char* indeks, double qty)
    {
        whenModal<TSpecEditForm>([this, indeks, qty](TSpecEditForm* w) {
            whenModal<TTowaryForm>([indeks](TTowaryForm* t) {
                t->TowaryTable->locate(QStringLiteral("Indeks"), QString::fromLatin1(indeks));
                t->btnUzyj->click();
            });
            w->btnTowaryPick->click();
            w->Ilosc->SetValue(qty);
            w->OKBtn->click();
        });
        form->AddSpecSB->click();
    }

    // A line typed by hand in the line editor.
    void fillLine(TSpecEditForm* w, const QString& name, const QString& symbol, double price, double qty,
                  const QString& rate)
    {
        w->Nazwa->setPlainText(name);
        w->Symbol->setText(symbol);
        w->Indeks->clear();
        w->Cena->SetValue(price);
        w->Ilosc->SetValue(qty);
        w->VATst->setEditText(rate);
    }
    void addTypedLine(const QString& name, const QString& symbol, double price, double qty, const QString& rate)
    {
        whenModal<TSpecEditForm>([=, this](TSpecEditForm* w) {
            fillLine(w, name, symbol, price, qty, rate);
            w->OKBtn->click();
        });
        form->AddSpecSB->click();
    }

    // Answers the save dialog with the answer (0, 1, 2), optionally another
    // series, and "&Zapisz"; `seen` receives the dialog for checks.
    void answerSaveDialog(int choice, std::optional<int> series = {}, std::function<void(TSaveAsForm*)> seen = {})
    {
        whenModal<TSaveAsForm>([=](TSaveAsForm* w) {
            if (seen)
                seen(w);
            QRadioButton* b[] = {w->RadioButton1, w->RadioButton2, w->RadioButton3};
            if (!b[choice]->isChecked())
                b[choice]->click();
            if (series)
                w->cboStylNo->SetKeyFieldValue(*series);
            w->btnZapisz->click();
        });
    }
    // Answers the stock notice; `entries` receives what it listed.
    void answerNotice(int result, QStringList* entries = nullptr)
    {
        whenModal<TfrmNotInMagInfo>([=](TfrmNotInMagInfo* w) {
            if (entries)
                *entries = w->Entries();
            w->done(result);
        });
    }
    // The save through the main button, answered with `choice`.
    bool save(int choice, std::optional<int> series = {})
    {
        answerSaveDialog(choice, series);
        const QString before = form->PrintSaveBitBtn->text();
        form->PrintSaveBitBtn->click();
        return before == QLatin1String("&Zapisz") && !form->Modified();
    }

    // A new document for the payer with one catalogue line and one typed line.
    void writeInvoice(int payer = 0)
    {
        form->NewDocument();
        pickPayer(payer ? payer : abc);
        addCatalogueLine("T1", 3);
        addTypedLine(QString::fromUtf8("Montaż regałów"), QStringLiteral("MONTAZ"), 200, 1, QStringLiteral("23"));
    }

    // The document the editor holds, loaded again for correction.
    void reopen() { form->EditCurrentDocument(form->Doc->DocumentNo); }

private:
    std::vector<QPointer<QTimer>> scripts_;
    QTimer* watchdog_ = nullptr;
    int unansweredTicks_ = 0;
};
