// F1 and the help buttons in the program's windows: each opens the page that
// explains the window it is pressed in.
#include "core/backup/TdlgSelect.h"
#include "core/operators/TLoginForm.h"
#include "core/operators/TfrmHasloNew.h"
#include "core/startup/TPrinterSetupDialog.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/sales/TDocListFilterForm.h"
#include "documents/sales/TDocListForm.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TDokumentForm.h"
#include "documents/sales/TSaveAsForm.h"
#include "payments/cashdesk/TfrmKasa.h"
#include "payments/cashdesk/TfrmKasaFiltr.h"
#include "payments/cashdesk/TfrmWyborRaport.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"
#include "printing/designer/TPrnObjPropDlg.h"
#include "printing/designer/TfrmDocConfig.h"
#include "printing/layout/StandardLayouts.h"
#include "printing/reports/TfrmNaklejki.h"
#include "printing/reports/TfrmZestawienia.h"

#include "support/PrinterStandIn.h"
#include "support/SetupScope.h"
#include "support/TempDataFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "platform/ui/StoredValues.h"

namespace {

// Joins the URL's file name and its fragment with '#', so ".../lista-dokumentow.html#filtr" gives
// "lista-dokumentow.html#filtr" and a URL with no fragment gives just "kasa.html". The folder part
// of a URL never takes part in a comparison.
QString PageName(const QUrl& url)
{
    return url.fileName() + (url.hasFragment() ? QLatin1Char('#') + url.fragment() : QString());
}

// Before each test, stored values go to an ini in a temporary folder and F1 handling is installed.
// The help opener is swapped for one that records page names in shown instead of opening anything.
// TearDown takes both back.
class HelpInWindows : public DataFolderTest
{
protected:
    void SetUp() override
    {
        ui::StoredValues::setStorageFile(store.filePath(QStringLiteral("stored.ini")));
        ui::Help::installF1Handler();
        // The opener appends, so one press that opens two pages shows up as two names joined by a
        // space, and the expected single page no longer matches.
        ui::Help::setOpener([this](const QUrl& page) { shown << PageName(page); });
    }
    void TearDown() override
    {
        // The opener captures this, so it is cleared before the fixture goes away.
        ui::Help::setOpener({});
        ui::StoredValues::setStorageFile(QString());
    }

    // What F1 in the window's focused control opens.
    QString F1In(QWidget& window)
    {
        shown.clear();
        window.show();
        // The key goes where a user's press would land: the control that has focus, or the window
        // itself when nothing has focus.
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        QTest::keyClick(target, Qt::Key_F1);
        // The "<nothing>" marker makes a window that opens no page fail the comparison with a
        // readable value instead of an empty one.
        return shown.isEmpty() ? QStringLiteral("<nothing>") : shown.join(QLatin1Char(' '));
    }
    // What the window's visible "Pomoc" buttons open, each.
    QStringList HelpButtonsOf(QWidget& window)
    {
        QStringList pages;
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
            // The '&' mnemonic markers are removed first, so "&Pomoc" counts as a help button.
            // Buttons hidden within the window are skipped.
            if (b->text().remove(QLatin1Char('&')) != QLatin1String("Pomoc") || !b->isVisibleTo(&window))
                continue;
            // Cleared per button, so each entry holds only what that one button opened.
            shown.clear();
            b->click();
            pages << (shown.isEmpty() ? QStringLiteral("<nothing>") : shown.join(QLatin1Char(' ')));
        }
        return pages;
    }

    // Holds the ini file that SetUp points the stored values at; it lives as long as the fixture.
    QTemporaryDir store;
    SetupScope settings;
    QStringList shown;
};

TEST_F(HelpInWindows, F1AndHelpButtonsOpenTheWindowsPage)
{
    // The standard layouts are written to the folder's database before any window is built; the
    // layout designer case is made on layouts.
    WriteStandardLayouts(folder.db());
    TDocument layouts;
    StandInPrintService printers{QString()};
    printers.queues = {QStringLiteral("Biuro")};
    struct Case
    {
        const char* window;
        std::function<std::unique_ptr<QWidget>()> make;
        const char* page;
    };
    // Gives a factory for the report chooser with a tree item selected. -1 selects the first
    // top-level item; any other number selects that item's child at that index. For example,
    // chooserOn(3) selects the fourth child, whose page is "zestawienia.html#towary".
    auto chooserOn = [](int child) {
        return [child]() -> std::unique_ptr<QWidget> {
            auto w = std::make_unique<TfrmZestawienia>();
            QTreeWidgetItem* root = w->TreeView->topLevelItem(0);
            w->TreeView->setCurrentItem(child < 0 ? root : root->child(child));
            return w;
        };
    };
    // Each window gets one expected page, which F1 and every visible help button in it must open.
    const Case cases[] = {
        {"cash desk", [] { return std::make_unique<TfrmKasa>(); }, "kasa.html"},
        {"cash desk filter", [] { return std::make_unique<TfrmKasaFiltr>(); }, "kasa.html"},
        {"cash report choice", [] { return std::make_unique<TfrmWyborRaport>(); }, "kasa.html"},
        {"report chooser", chooserOn(-1), "zestawienia.html"},
        {"report chooser, register", chooserOn(0), "rejestr-vat.html"},
        {"report chooser, by goods", chooserOn(3), "zestawienia.html#towary"},
        {"save dialog", [] { return std::make_unique<TSaveAsForm>(); }, "zapis-dokumentu.html"},
        {"customer file", [] { return std::make_unique<TFirmyForm>(); }, "kontrahenci.html"},
        {"document editor", [] { return std::make_unique<TDokumentForm>(); }, "faktura.html"},
        {"document list", [] { return std::make_unique<TDocListForm>(); }, "lista-dokumentow.html"},
        {"document filter", [] { return std::make_unique<TDocListFilterForm>(); }, "lista-dokumentow.html#filtr"},
        {"layout designer", [&layouts] { return std::make_unique<TfrmDocConfig>(layouts); }, "uklad-dokumentu.html"},
        {"address labels", [] { return std::make_unique<TfrmNaklejki>(); }, "kontrahenci.html#naklejki"},
        {"login", [] { return std::make_unique<TLoginForm>(); }, "logowanie.html"},
        {"backup choice", [] { return std::make_unique<TdlgSelect>(); }, "kopia-zapasowa.html#odtworzenie"},
        {"new password", [] { return std::make_unique<TfrmHasloNew>(); }, "operatorzy.html#haslo"},
        {"printer set-up", [&printers] { return std::make_unique<TPrinterSetupDialog>(printers, QString()); },
         "wydruk.html#drukarka"},
        // It names no topic of its own: F1 presses its help button.
        {"object properties, text",
         [] {
             // The kind selector is set to index 1; with it the expected page is the text section
             // of the object page.
             auto w = std::make_unique<TPrnObjPropDlg>();
             w->cboKind->setCurrentIndex(1);
             return w;
         },
         "obiekt.html#tekst"},
    };
    // Each case builds a fresh window, checks F1, then checks every help button. A window with no
    // "Pomoc" button passes the button check with no comparisons.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<QWidget> window = c.make();
        EXPECT_EQ(F1In(*window), c.page);
        for (const QString& page : HelpButtonsOf(*window))
            EXPECT_EQ(page, c.page);
        // Hidden before the unique_ptr deletes it at the end of the iteration.
        window->hide();
    }
}

// The designer's questions have a help button: it opens the designer's page.
TEST_F(HelpInWindows, TheDesignersQuestionsOpenTheDesignersPage)
{
    WriteStandardLayouts(folder.db());
    TDocument layouts;
    TfrmDocConfig designer(layouts);
    designer.show();
    QList<int> topics;
    // Records the help context of every box that offers a Help button and answers No to every box.
    ui::MessageBox::setTestHandler([&](const ui::MessageBox::Request& r) {
        if (r.buttons.testFlag(ui::MessageBox::Button::Help))
            topics << r.helpContext;
        return ui::MessageBox::Button::No;
    });
    // These two clicks must raise exactly two boxes with Help between them, as the ASSERT below
    // checks.
    designer.findChild<QToolButton*>(QStringLiteral("btnLoadPage"))->click();
    designer.findChild<QToolButton*>(QStringLiteral("btnSaveAsDefa"))->click();
    // Reset before the assertions, so a failing ASSERT cannot leave a handler behind that refers
    // to the local topics.
    ui::MessageBox::setTestHandler({});
    ASSERT_EQ(topics.size(), 2);
    for (int topic : topics)
        EXPECT_EQ(PageName(ui::Help::pageForTopic(topic)), "uklad-dokumentu.html");
}

// "Przegląd" -> "Kasa" with the desk minimised brings it back.
TEST_F(HelpInWindows, AMinimisedCashDeskComesBack)
{
    // The desk is found by scanning the top-level widgets for a visible TfrmKasa; if several are
    // visible, the last one found is kept.
    TfrmKasa::ShowDesk(nullptr);
    TfrmKasa* desk = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* k = qobject_cast<TfrmKasa*>(w); k && k->isVisible())
            desk = k;
    ASSERT_NE(desk, nullptr);
    // Owned here so the desk is deleted when the test ends.
    std::unique_ptr<TfrmKasa> owned(desk);
    desk->showMinimized();
    ASSERT_TRUE(desk->isMinimized());
    // A second call must restore the minimised desk rather than leave it minimised.
    TfrmKasa::ShowDesk(nullptr);
    EXPECT_FALSE(desk->isMinimized());
    EXPECT_TRUE(desk->isVisible());
    // A hidden desk must also be shown again by the next call.
    desk->hide();
    TfrmKasa::ShowDesk(nullptr);
    EXPECT_TRUE(desk->isVisible());
}

} // namespace
