/*
 * The main window: a fixed bar of buttons and a menu whose entries open the program's other
 * windows. An entry is enabled only once an action is set for it. Each run checks the entry's
 * operator right and that the data is open. Construction creates the global settings, the operator
 * table, the menus, the buttons and the tip, backup and about dialogs, and applies the tooltip
 * switch from the INI file. The first activation logs an operator in and sets Rights. Backup and
 * restore close every dataset before they run and reopen the data afterwards through
 * OpenDataAgain. Closing asks the other windows first, then may remind about a backup, then saves
 * the switches.
 */
#include "core/startup/TMainForm.h"

#include "core/operators/PasswordHash.h"

#include "core/startup/DataFolder.h"
#include "core/DbUtil.h"
#include "core/backup/TBackUp32.h"
#include "core/startup/TPrinterSetupDialog.h"
#include "core/startup/TSetup.h"
#include "core/backup/TfrmBackUpDelete.h"
#include "core/controls/TAboutDialogVLM.h"
#include "core/controls/TTipDialogVLM.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/Paths.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Help.h"
#include "platform/ui/CloseQuestion.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QScreen>
#include <QSet>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>

// Set by the constructor; the destructor clears it only while it still points at that same window.
TMainForm* MainForm = nullptr;

namespace {

// INI section holding the program-wide switches and the LastBackup day number.
const QString kGlobal = QStringLiteral("Global");

// The day count the INI file keeps dates in: whole days from 30 December 1899.
int DayNumber(const QDate& date)
{
    // For example, 31 December 1899 gives 1 and 1 January 1900 gives 2; earlier dates give
    // negative numbers.
    return static_cast<int>(QDate(1899, 12, 30).daysTo(date));
}

// An entry name paired with the right runEntry checks before running it; an empty right means no
// check.
struct EntryDef
{
    const char* name;
    const char* right;
};

// Every entry that opens another window, with the right that guards it.
const EntryDef kEntries[] = {
    {"NewDocument", "FAWY"},  {"NewTransfer", "PRWY"}, {"DocumentList", "FAPR"},
    {"TransferList", "PRPR"}, {"CashDesk", ""},        {"Receivers", ""},
    {"Suppliers", ""},        {"AllCustomers", ""},    {"Goods", ""},
    {"Currencies", ""},       {"Rebuild", ""},         {"Backup", ""},
    {"BackupDelete", ""},     {"Settings", "MOPA"},    {"Layouts", "MODO"},
    {"Numbering", ""},        {"Operators", ""},       {"Tools", "TOOL"},
    {"TipOfTheDay", ""},      {"About", ""},
};

// Tooltips follow one switch for the whole program; while it is off the
// tooltip events never reach a widget.
class HintSwitch : public QObject
{
public:
    // Made once, on the first call. It is parented to the application and installed as its event
    // filter only if an application object exists at that moment.
    static HintSwitch& instance()
    {
        static HintSwitch* s = nullptr;
        if (!s) {
            s = new HintSwitch;
            if (qApp) {
                s->setParent(qApp);
                qApp->installEventFilter(s);
            }
        }
        return *s;
    }
    // Read by eventFilter for every event; changed only through SetApplicationHints.
    bool on = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Because the filter sits on the application, returning true here swallows the tooltip
        // event for every object in the program.
        if (!on && event->type() == QEvent::ToolTip)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

// Keeps the look of the style in use and only shortens the pause before a tooltip.
class HintPauseStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    // Asked by Qt for each style hint. Only the tooltip wake-up delay is answered here; every
    // other hint goes to the wrapped style unchanged.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return TMainForm::HintPauseMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Installs the proxy style at most once, keeping the current style's look.
void InstallHintPause()
{
    // A style that is already the proxy means an earlier call installed it, so repeated calls
    // never stack one proxy on another.
    if (!qApp || dynamic_cast<HintPauseStyle*>(qApp->style()))
        return;
    // A fresh instance of the current style, made by its name, becomes the base. The proxy takes
    // ownership of it, and the application takes ownership of the proxy.
    QStyle* base = QStyleFactory::create(qApp->style()->name());
    qApp->setStyle(new HintPauseStyle(base));
}

// Needs the global settings created by TSetup::CreateGlobal, which is why the constructor calls
// that before any INI read.
IniFile& Ini()
{
    return *Setup->IniFile;
}

} // namespace

// Takes effect at once for every widget, since HintSwitch filters tooltip events application-wide.
void TMainForm::SetApplicationHints(bool on)
{
    HintSwitch::instance().on = on;
}

bool TMainForm::ApplicationHints()
{
    return HintSwitch::instance().on;
}

// The steps run in a fixed order: settings first, then the operator table, then the menu, buttons
// and dialogs, then the INI switches, and the window size last.
TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    MainForm = this;
    // Must come before Ini() is used below; Ini() dereferences the global settings' INI file.
    TSetup::CreateGlobal();

    // Only the file name of the INI path is kept, relative to the working folder.
    IniName = QStringLiteral("./") + QFileInfo(GetIniFileName()).fileName();
    RegistryKey = QStringLiteral("Software\\Velmora\\QWIL");
    setWindowTitle(BaseCaption());

    // Stays closed here; FirstActivation opens it, and OnReopened opens it again after the data is
    // reopened.
    datblOPERATOR = new db::Table(QStringLiteral("Operator"), Database(), this);
    datblOPERATOR->setObjectName(QStringLiteral("datblOPERATOR"));
    connect(&Database(), &db::Database::reopened, this, &TMainForm::OnReopened);

    // The order matters. setAction silently ignores names AddEntry has not registered, so
    // BuildDialogs must follow BuildMenu, and m_hintsAction must exist before it is checked below.
    BuildMenu();
    BuildButtonBar();
    BuildDialogs();

    // Tooltips: the switch from the INI file, shown after a short pause.
    const bool hints = Ini().ReadBool(kGlobal, QStringLiteral("ShowHint"), true);
    SetApplicationHints(hints);
    // setChecked emits toggled, which calls SetApplicationHints again with the same value.
    m_hintsAction->setChecked(hints);
    InstallHintPause();

    // Kept in step with the folder; OpenDataAgain refreshes it on every attempt.
    DataPath = ShortPathName(DataFolder());
    ShowTipAtStartup = Ini().ReadBool(kGlobal, QStringLiteral("ShowTipAtStartup"), true);

    // Edits the name in place and returns true only when the dialog is accepted. ChoosePrinter
    // calls it through this member.
    PrinterDialog = [this](QString& name) {
        TPrinterSetupDialog dialog(report::ReportSystem::printService(), name, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        name = dialog.PrinterName();
        return true;
    };
    // A printout whose printer is gone offers the same choice.
    report::ReportSystem::setPrinterSetup([this](QWidget*) { return ChoosePrinter(); });

    // A fixed window the size of its button bar, at the top-left of the screen.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Sizing comes after the menu and button bar exist, so the fixed size fits all the buttons.
    // The window cannot be resized afterwards.
    adjustSize();
    setFixedSize(sizeHint());
    // Below a panel at the top of the desktop, not under it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window goes to the desktop origin.
    move(screen ? screen->availableGeometry().topLeft() : QPoint(0, 0));
}

// Closes every dataset of the main database when it is open. It also removes the printer setup
// callback, whose lambda captures this window.
TMainForm::~TMainForm()
{
    if (db::Database* d = db::Database::byName(db::Database::mainName()); d && d->isOpen())
        d->closeAll();
    if (MainForm == this)
        MainForm = nullptr;
    report::ReportSystem::setPrinterSetup(nullptr);
}

// Always the program's main database; the folder it uses can change when OpenDataAgain opens
// another one.
db::Database& TMainForm::Database() const
{
    return db::Database::main();
}

// ---- menu and button bar ----

QAction* TMainForm::AddEntry(QMenu* menu, const QString& entryName, const QString& caption,
                             const QString& prefix)
{
    // One entry name may own several actions (a menu item and a drop-down item), all kept in
    // m_entries. Each starts disabled until setAction gives the entry a run function.
    auto* action = menu->addAction(caption);
    action->setObjectName(prefix + entryName);
    action->setEnabled(false);
    m_entries[entryName].actions << action;
    // The lambda holds the name, not the function, so a later setAction takes effect without
    // reconnecting.
    connect(action, &QAction::triggered, this, [this, entryName] { runEntry(entryName); });
    return action;
}

// Entries go through AddEntry with the prefix "mnu", giving object names such as "mnuBackup". The
// printer, preview, quit, stay-on-top, hints and help items are connected directly.
void TMainForm::BuildMenu()
{
    QMenuBar* bar = menuBar();

    QMenu* plik = bar->addMenu(QStringLiteral("P&lik"));
    plik->setObjectName(QStringLiteral("mnuPlik"));
    AddEntry(plik, QStringLiteral("Rebuild"), QStringLiteral("&Indeksowanie baz..."), QStringLiteral("mnu"));
    AddEntry(plik, QStringLiteral("Backup"), QStringLiteral("&Kopia zapasowa..."), QStringLiteral("mnu"));
    AddEntry(plik, QStringLiteral("BackupDelete"), QStringLiteral("Usuwanie kopii..."), QStringLiteral("mnu"));
    plik->addSeparator();
    QAction* printer = plik->addAction(QStringLiteral("Ustawienia drukarki..."));
    printer->setObjectName(QStringLiteral("mnuPrinterSetup"));
    connect(printer, &QAction::triggered, this, &TMainForm::ChoosePrinter);
    // A plain checkable switch, on by default; nothing in this file reads it.
    PreviewOn = plik->addAction(QStringLiteral("Przeglądarka"));
    PreviewOn->setObjectName(QStringLiteral("PreviewOn"));
    PreviewOn->setCheckable(true);
    PreviewOn->setChecked(true);
    plik->addSeparator();
    QAction* quit = plik->addAction(QStringLiteral("&Koniec"));
    quit->setObjectName(QStringLiteral("mnuClose"));
    quit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    // Goes through closeEvent, so the other windows and the backup reminder are asked as usual.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edycja = bar->addMenu(QStringLiteral("&Edycja"));
    edycja->setObjectName(QStringLiteral("mnuEdycja"));
    edycja->addAction(QStringLiteral("&Wytnij i zapamiętaj"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    edycja->addAction(QStringLiteral("&Zapamiętaj"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    edycja->addAction(QStringLiteral("&Odtwórz"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    edycja->addAction(QStringLiteral("Z&aznacz wszystko"));
    for (QAction* a : edycja->actions())
        a->setShortcutContext(Qt::WidgetShortcut);   // the main window has nothing to edit

    QMenu* dokumenty = bar->addMenu(QStringLiteral("&Dokumenty"));
    dokumenty->setObjectName(QStringLiteral("mnuDokumenty"));
    AddEntry(dokumenty, QStringLiteral("NewDocument"), QStringLiteral("&Nowy ..."), QStringLiteral("mnu"));
    AddEntry(dokumenty, QStringLiteral("NewTransfer"), QStringLiteral("&Polecenie przelewu"), QStringLiteral("mnu"));

    QMenu* kartoteki = bar->addMenu(QStringLiteral("Kartoteki"));
    kartoteki->setObjectName(QStringLiteral("mnuKartoteki"));
    QMenu* firmy = kartoteki->addMenu(QStringLiteral("Firmy"));
    firmy->setObjectName(QStringLiteral("mnuFirmy"));
    AddEntry(firmy, QStringLiteral("Receivers"), QStringLiteral("Odbiorcy"), QStringLiteral("mnu"));
    AddEntry(firmy, QStringLiteral("Suppliers"), QStringLiteral("Dostawcy"), QStringLiteral("mnu"));
    AddEntry(firmy, QStringLiteral("AllCustomers"), QStringLiteral("Wszyscy"), QStringLiteral("mnu"));
    AddEntry(kartoteki, QStringLiteral("Goods"), QStringLiteral("Towary"), QStringLiteral("mnu"));
    AddEntry(kartoteki, QStringLiteral("Currencies"), QStringLiteral("Waluty"), QStringLiteral("mnu"));

    QMenu* system = bar->addMenu(QStringLiteral("&System"));
    system->setObjectName(QStringLiteral("mnuSystem"));
    AddEntry(system, QStringLiteral("Settings"), QStringLiteral("&Parametry programu"), QStringLiteral("mnu"));
    AddEntry(system, QStringLiteral("Layouts"), QStringLiteral("Kształt dokumentów ..."), QStringLiteral("mnu"));
    system->addSeparator();
    m_stayOnTopAction = system->addAction(QStringLiteral("&Zawsze na wierzchu"));
    m_stayOnTopAction->setObjectName(QStringLiteral("mnuStayOnTop"));
    m_stayOnTopAction->setCheckable(true);
    // SetStayOnTop reshows the window after the flag change.
    connect(m_stayOnTopAction, &QAction::toggled, this, &TMainForm::SetStayOnTop);
    m_hintsAction = system->addAction(QStringLiteral("Podpowiedzi"));
    m_hintsAction->setObjectName(QStringLiteral("mnuHints"));
    m_hintsAction->setCheckable(true);
    // The tooltip switch; SaveOnClose stores its state in the INI file.
    connect(m_hintsAction, &QAction::toggled, this, [](bool on) { SetApplicationHints(on); });
    system->addSeparator();
    AddEntry(system, QStringLiteral("Numbering"), QStringLiteral("Ciągi numeracji"), QStringLiteral("mnu"));
    AddEntry(system, QStringLiteral("Operators"), QStringLiteral("Operatorzy"), QStringLiteral("mnu"));
    AddEntry(system, QStringLiteral("Tools"), QStringLiteral("Narzędzia"), QStringLiteral("mnu"));

    QMenu* pomoc = bar->addMenu(QStringLiteral("&Pomoc"));
    pomoc->setObjectName(QStringLiteral("mnuPomoc"));
    QAction* search = pomoc->addAction(QStringLiteral("&Szukaj"));
    search->setObjectName(QStringLiteral("mnuHelpSearch"));
    connect(search, &QAction::triggered, this, [] { ui::Help::search(); });
    QAction* contents = pomoc->addAction(QStringLiteral("Spis treści"));
    contents->setObjectName(QStringLiteral("mnuHelpContents"));
    connect(contents, &QAction::triggered, this, [] { ui::Help::contents(); });
    AddEntry(pomoc, QStringLiteral("TipOfTheDay"), QStringLiteral("Porada dnia..."), QStringLiteral("mnu"));
    pomoc->addSeparator();
    AddEntry(pomoc, QStringLiteral("About"), QStringLiteral("&O programie ..."), QStringLiteral("mnu"));
}

// Buttons are appended to the panel's layout in call order. The icon number is cast to a standard
// pixmap of the current style.
QToolButton* TMainForm::AddButton(const QString& name, const QString& caption, const QString& hint, int icon)
{
    auto* b = new QToolButton(m_buttonPanel);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    // Some of the style's pictures come only small; all are drawn at one size
    // so that the captions stand in one line.
    const QSize size(32, 32);
    // If the style returns, say, a 16x16 picture, it is scaled up to 32x32 logical points times
    // the picture's device pixel ratio.
    QPixmap picture = style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)).pixmap(size);
    if (picture.deviceIndependentSize().toSize() != size)
        picture = picture.scaled(size * picture.devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    b->setIcon(QIcon(picture));
    b->setIconSize(size);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // A fixed size for every button, so all captions sit in one row with equal widths.
    b->setFixedSize(76, 62);
    m_buttonPanel->layout()->addWidget(b);
    return b;
}

void TMainForm::BuildButtonBar()
{
    // The panel is the central widget; the fixed window size later follows its size hint.
    m_buttonPanel = new QWidget(this);
    m_buttonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* layout = new QHBoxLayout(m_buttonPanel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    setCentralWidget(m_buttonPanel);

    // The drop-down entries use the prefix "pop". Because AddEntry registers them under the same
    // entry names as the menu items, one setAction enables both.
    auto dropDown = [this](QToolButton* button, const QList<QPair<QString, QString>>& items) {
        auto* menu = new QMenu(button);
        for (const auto& [entryName, caption] : items)
            AddEntry(menu, entryName, caption, QStringLiteral("pop"));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        // The menu takes the mouse, so the button never hears it leave: it
        // would stay drawn raised after the menu closes.
        connect(menu, &QMenu::aboutToHide, button, [button] {
            button->setAttribute(Qt::WA_UnderMouse, button->rect().contains(button->mapFromGlobal(QCursor::pos())));
            button->update();
        });
    };

    dropDown(AddButton(QStringLiteral("btnNowy"), QStringLiteral("&Nowy"),
                       QStringLiteral("Wywołuje edycję nowego dokumentu"), QStyle::SP_FileIcon),
             {{QStringLiteral("NewDocument"), QStringLiteral("Dokument")},
              {QStringLiteral("NewTransfer"), QStringLiteral("Polecenie przelewu")}});
    dropDown(AddButton(QStringLiteral("btnPrzeglad"), QStringLiteral("&Przegląd"),
                       QStringLiteral("Wywołuje okno przeglądu dokumentów"), QStyle::SP_FileDialogDetailedView),
             {{QStringLiteral("DocumentList"), QStringLiteral("Dokumenty")},
              {QStringLiteral("TransferList"), QStringLiteral("Polecenia przelewu")},
              {QStringLiteral("CashDesk"), QStringLiteral("Kasa")}});
    dropDown(AddButton(QStringLiteral("btnFirmy"), QStringLiteral("&Firmy"),
                       QStringLiteral("Wywołuje kartotekę kontrahentów"), QStyle::SP_DirHomeIcon),
             {{QStringLiteral("Receivers"), QStringLiteral("Odbiorcy")},
              {QStringLiteral("Suppliers"), QStringLiteral("Dostawcy")},
              {QStringLiteral("AllCustomers"), QStringLiteral("Wszyscy")}});

    QToolButton* goods = AddButton(QStringLiteral("btnTowary"), QStringLiteral("&Towary"),
                                   QStringLiteral("Wyświetla kartotekę towarów/usług"), QStyle::SP_DriveHDIcon);
    // Goods has no drop-down. Its button is registered directly on the entry, so setAction enables
    // and disables it with the menu item.
    m_entries[QStringLiteral("Goods")].buttons << goods;
    goods->setEnabled(false);
    connect(goods, &QToolButton::clicked, this, [this] { runEntry(QStringLiteral("Goods")); });

    QToolButton* help = AddButton(QStringLiteral("btnPomoc"), QStringLiteral("P&omoc"),
                                  QStringLiteral("Wywołuje pomoc do programu"), QStyle::SP_MessageBoxQuestion);
    connect(help, &QToolButton::clicked, this, [] { ui::Help::search(); });
    ui::Help::hideWithoutFile(help);
    // Closing through the button goes through closeEvent, like the menu's quit item.
    QToolButton* close = AddButton(QStringLiteral("btnZamknij"), QStringLiteral("&Zamknij"),
                                   QStringLiteral("Zamyka program"), QStyle::SP_DialogCloseButton);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
}

// Runs after BuildMenu and BuildButtonBar; setAction needs the entries they register.
void TMainForm::BuildDialogs()
{
    TipDialogVLM1 = new TTipDialogVLM(this);
    TipDialogVLM1->setObjectName(QStringLiteral("TipDialogVLM1"));
    TipDialogVLM1->Tips = TTipDialogVLM::ProgramTips();
    TipDialogVLM1->HelpContext = 74;       // the tip window's own page
    TipDialogVLM1->MoreTipsContext = 75;   // "Pierwsze kroki"
    // ShowTipAtStartup is copied into the dialog and back, so the value SaveOnClose stores follows
    // the box the user ticked.
    setAction(QStringLiteral("TipOfTheDay"), [this] {
        TipDialogVLM1->ShowAtStartup = ShowTipAtStartup;
        TipDialogVLM1->Execute(this);
        ShowTipAtStartup = TipDialogVLM1->ShowAtStartup;
    });

    BackUp321 = new TBackUp32(this);
    BackUp321->setObjectName(QStringLiteral("BackUp321"));
    BackUp321->BackUpName = QStringLiteral("Kopia QWIL");
    BackUp321->SetBackUpExt(QStringLiteral("bck"));
    // Masks with the placeholders data and prog; those are the two names BackUpPathName answers
    // through OnGetPath.
    BackUp321->SetFileNames({QStringLiteral("%data%*.*"), QStringLiteral("%prog%*.ini")});
    BackUp321->OnBeforeBackUp = [this](QObject*, bool& allow) { allow = BeforeBackUp(); };
    BackUp321->OnGetPath = [this](QObject*, QString& path) { path = BackUpPathName(path); };
    // A successful run whose BackUpSucceeded flag stays false counts as a restore. The restored
    // settings file is then reloaded before AfterBackUp reopens the data. m_lastRunBackedUp is
    // what CloseQuery reads.
    BackUp321->OnAfterBackUp = [this](QObject*, bool succes) {
        const bool restored = succes && !BackUp321->BackUpSucceeded;
        m_lastRunBackedUp = BackUp321->BackUpSucceeded;
        if (restored)
            Setup->Load();   // the restored settings file
        AfterBackUp();
    };
    // The next start finishes or undoes what the restore left; nothing may
    // be entered into the data before it has.
    BackUp321->OnRestorePending = [this](QObject*) { Terminate(); };
    // Owner text, destination folder and settings file are filled in before every run, so a
    // changed setting is used without restarting.
    setAction(QStringLiteral("Backup"), [this] {
        BackUp321->PackedFileInfo = Setup->Imie + QLatin1Char(' ') + Setup->Nazwisko;
        BackUp321->SetDestDir(Ini().ReadString(QStringLiteral("Database"), QStringLiteral("Backup_path"), QString()));
        BackUp321->SettingsFile = Setup->IniFile->FileName();
        BackUp321->Execute(this);
    });
    setAction(QStringLiteral("BackupDelete"), [this] {
        const QString folder = Ini().ReadString(QStringLiteral("Database"), QStringLiteral("Backup_path"), QString());
        TfrmBackUpDelete form(this);
        // The mask is the backup name, a "*." and the extension. The message appears only when
        // Execute reports success.
        if (form.Execute(folder, BackUp321->BackUpName + QStringLiteral("*.") + BackUp321->BackUpExt()))
            ui::MessageBox::information(QStringLiteral("Pliki zostały prawidłowo usunięte"), ui::MessageBox::Button::Ok,
                                        QString(), this);
    });

    AboutDialogVLM1 = new TAboutDialogVLM(this);
    AboutDialogVLM1->setObjectName(QStringLiteral("AboutDialogVLM1"));
    AboutDialogVLM1->Caption = QStringLiteral("O programie");
    // Without an application version, the product and version fields get fixed placeholder text.
    const QString version = QCoreApplication::applicationVersion();
    AboutDialogVLM1->Product = version.isEmpty() ? QStringLiteral("Quillmere faktur X.XX")
                                                 : QStringLiteral("Quillmere faktur ") + version;
    AboutDialogVLM1->RealVersion = version.isEmpty() ? QStringLiteral("----") : QStringLiteral("Wersja ") + version;
    AboutDialogVLM1->Copyright = QStringLiteral("Copyright © Velmora");
    AboutDialogVLM1->HelpContext = 73;
    AboutDialogVLM1->FirmHelpCtx = 73;
    setAction(QStringLiteral("About"), [this] {
        AboutDialogVLM1->Description = AboutDescription();
        AboutDialogVLM1->Execute(this);
    });
}

// The licence line lists only the non-empty values. With only the company set it reads "Licencja:
// " and the company; with neither set the line is left out.
QString TMainForm::AboutDescription()
{
    QString text = QStringLiteral("Faktury VAT, rachunki, polecenia przelewu i kasa małej firmy.");
    const QString name = Ini().ReadString(QStringLiteral("User"), QStringLiteral("Name"), QString());
    const QString company = Ini().ReadString(QStringLiteral("User"), QStringLiteral("Company"), QString());
    QStringList user;
    for (const QString& s : {name, company})
        if (!s.isEmpty())
            user << s;
    if (!user.isEmpty())
        text += QStringLiteral("\nLicencja: ") + user.join(QStringLiteral(", "));
    return text;
}

// Names in the order of kEntries.
QStringList TMainForm::EntryNames()
{
    QStringList names;
    for (const EntryDef& e : kEntries)
        names << QString::fromLatin1(e.name);
    return names;
}

// Gives an empty string both for an entry without a right and for an unknown name; runEntry treats
// both as needing no check.
QString TMainForm::EntryRight(const QString& entryName)
{
    for (const EntryDef& e : kEntries)
        if (entryName == QLatin1String(e.name))
            return QString::fromLatin1(e.right);
    return QString();
}

// Unknown names are ignored. An empty function disables every action and button of the entry, and
// a non-empty one enables them all.
void TMainForm::setAction(const QString& entryName, std::function<void()> action)
{
    auto it = m_entries.find(entryName);
    if (it == m_entries.end())
        return;
    it->run = std::move(action);
    for (QAction* a : it->actions)
        a->setEnabled(static_cast<bool>(it->run));
    for (QWidget* w : it->buttons)
        w->setEnabled(static_cast<bool>(it->run));
}

// The three company entries share one action, told which filter to use: Receivers 1, Suppliers 2,
// AllCustomers 0. An empty action disables all three.
void TMainForm::setCustomerAction(std::function<void(int filterIndex)> action)
{
    m_customerAction = std::move(action);
    const std::pair<const char*, int> filters[] = {{"Receivers", 1}, {"Suppliers", 2}, {"AllCustomers", 0}};
    for (const auto& [name, index] : filters) {
        // A plain copy of the index for the lambda, since C++17 lambdas cannot capture structured
        // bindings.
        const int filter = index;
        setAction(QString::fromLatin1(name), m_customerAction
                      ? std::function<void()>([this, filter] { m_customerAction(filter); })
                      : std::function<void()>());
    }
}

// Only rebuilding, backup, backup deletion, the tip and the about window run with the data closed.
// Every other name, unknown ones included, needs the data open.
bool TMainForm::EntryNeedsData(const QString& entryName)
{
    static const QSet<QString> without = {QStringLiteral("Rebuild"), QStringLiteral("Backup"),
                                          QStringLiteral("BackupDelete"), QStringLiteral("TipOfTheDay"),
                                          QStringLiteral("About")};
    return !without.contains(entryName);
}

bool TMainForm::isEntryEnabled(const QString& entryName) const
{
    auto it = m_entries.constFind(entryName);
    return it != m_entries.constEnd() && it->run;
}

// The checks run in a fixed order: an action is set, the operator holds the right, and the data is
// open if needed. Any failed check returns false without running. True means the action was
// started, even if it then failed inside GuardedRun.
bool TMainForm::runEntry(const QString& entryName)
{
    auto it = m_entries.find(entryName);
    if (it == m_entries.end() || !it->run)
        return false;
    const QString right = EntryRight(entryName);
    if (!right.isEmpty() && !TOperForm::HasRight(right, Rights, false))
        return false;
    // Data left closed by a backup, restore or rebuild are opened by the next
    // window that needs them.
    if (EntryNeedsData(entryName) && !EnsureDataOpen(this))
        return false;
    // The copy keeps the function alive while it runs, even if it calls setAction on its own
    // entry.
    const std::function<void()> run = it->run;   // the action may replace itself
    // A failure in a window ends in an error box, never in a dead program.
    GuardedRun(nullptr, run);
    return true;
}

// Changing a window flag hides a visible window, so it is shown again only if it was visible
// before.
void TMainForm::SetStayOnTop(bool on)
{
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
}

// ---- first activation ----

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Desktops that never activate the window still get the first activation.
    if (!m_firstActivationDone && !m_firstActivationQueued) {
        m_firstActivationQueued = true;
        QTimer::singleShot(0, this, &TMainForm::FirstActivation);
    }
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Whichever comes first, activation or the queued call, does the work; the other finds
    // m_firstActivationDone set and returns.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_firstActivationDone)
        FirstActivation();
}

void TMainForm::FirstActivation()
{
    if (m_firstActivationDone)
        return;
    // Set before anything runs: the login and the tip are windows of their own
    // and activate this one again when they close.
    m_firstActivationDone = true;
    // Starting values until a login succeeds; the catch blocks below restore these same values.
    Rights = QStringLiteral("/");
    UserNo = 0;
    try {
        // Optional hook; when set and it returns false, the program ends before anyone logs in.
        if (UpgradeTables && !UpgradeTables()) {
            Terminate();
            return;
        }
        if (!datblOPERATOR->isOpen())
            datblOPERATOR->open();
        // With no operators stored, there is no login. Rights is left without a value and operator
        // printing is turned off.
        if (datblOPERATOR->isEmpty()) {
            Setup->OperPrintOn = false;
            setWindowTitle(BaseCaption());
            Rights = std::nullopt;
        } else if (!Login) {
            ui::MessageBox::warning(QStringLiteral(
                "Logowanie operatorów nie jest dostępne w tej wersji programu.\r\r"
                "Ponieważ w danych są zapisani operatorzy, operacje wymagające uprawnień "
                "pozostaną zablokowane."),
                ui::MessageBox::Button::Ok, QString(), this);
        } else if (!Login(*datblOPERATOR)) {
            Terminate();
            return;
        } else {
            // The fields are read from the table's current record, where a successful Login leaves
            // it. The names are cut to 40 characters.
            UserNo = datblOPERATOR->asInt(QStringLiteral("UserNo"));
            Rights = TOperForm::RightsFromMemo(datblOPERATOR->asString(QStringLiteral("Uprawnienia")));
            Setup->UserNo = UserNo;
            Setup->Nazwisko = datblOPERATOR->asString(QStringLiteral("Nazwisko")).left(40);
            Setup->Imie = datblOPERATOR->asString(QStringLiteral("Imie")).left(40);
            Setup->AccesCode = datblOPERATOR->asInt(QStringLiteral("AccesCode"));
            setWindowTitle(BaseCaption() + QStringLiteral(" - [") + Setup->Imie + QLatin1Char(' ')
                           + Setup->Nazwisko + QLatin1Char(']'));
        }
        if (StructureCheck && !StructureCheck()) {
            Terminate();
            return;
        }
        // Shown through runEntry, so it passes the same checks as a menu click, and only when its
        // action is set.
        if (ShowTipAtStartup && isEntryEnabled(QStringLiteral("TipOfTheDay")))
            runEntry(QStringLiteral("TipOfTheDay"));
    } catch (const db::DbError& e) {
        // Whatever was known before the failure, nothing is granted after it.
        Rights = QStringLiteral("/");
        UserNo = 0;
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
    } catch (const std::exception& e) {
        Rights = QStringLiteral("/");
        UserNo = 0;
        ui::MessageBox::error(QStringLiteral("Błąd przy uruchamianiu programu:\r") + QString::fromLocal8Bit(e.what()),
                              ui::MessageBox::Button::Ok, QString(), this);
    }
}

// m_terminated makes closeEvent accept without asking or saving. Ending the program is left to
// whoever handles terminateRequested.
void TMainForm::Terminate()
{
    m_terminated = true;
    hide();
    emit terminateRequested();
}

// ---- printer ----

bool TMainForm::ChoosePrinter()
{
    // The saved name and index are resolved against the printers now present. A PDF target is
    // offered under the PDF printer name.
    report::PrintService& service = report::ReportSystem::printService();
    const report::PrinterTarget current = report::resolvePrinter(service, Setup->PrinterName, Setup->PrinterIdx);
    QString chosen = current.kind == report::PrinterTarget::PdfFile ? report::pdfPrinterName() : current.name;
    const bool confirmed = PrinterDialog && PrinterDialog(chosen);
    // Written whether the dialog was confirmed or not; a printer gone stays
    // named until another is chosen.
    if (!chosen.isEmpty())
        Setup->PrinterName = chosen;
    // The index is recomputed from the current printer list, so the saved index matches the saved
    // name's position even when no printer was chosen.
    Setup->PrinterIdx = report::printerIndex(service.printerNames(), Setup->PrinterName);
    Setup->SavePrinter();
    report::ReportSystem::setPrinterChoice(Setup->PrinterName, Setup->PrinterIdx);
    return confirmed;
}

// ---- backup, restore, rebuild ----

bool TMainForm::RecordBeingEdited(db::Database& database)
{
    // Only Table datasets are checked for a record in editing.
    for (db::DataSetBase* ds : database.openDataSets())
        if (auto* t = dynamic_cast<db::Table*>(ds); t && t->isEditing())
            return true;
    return false;
}

// Refuses while any table record is being edited. Otherwise it closes every dataset so the files
// can be copied or replaced. It remembers LastBackup before a restore can replace the INI file.
bool TMainForm::BeforeBackUp()
{
    if (RecordBeingEdited(Database()))
        return false;
    Database().closeAll();
    m_lastBackupBefore = Ini().ReadFloat(kGlobal, QStringLiteral("LastBackup"), 0);
    return true;
}

// Any name other than data or prog gives an empty path.
QString TMainForm::BackUpPathName(const QString& name) const
{
    if (name == QLatin1String("data"))
        return WithBackslash(DataPath);
    if (name == QLatin1String("prog"))
        return WithBackslash(QFileInfo(Setup->IniFile->FileName()).absolutePath());
    return QString();
}

void TMainForm::AfterBackUp()
{
    // A restored settings file predates the backups made since it was saved;
    // forgetting them would ask for a backup that was made.
    if (m_lastBackupBefore) {
        const QString key = QStringLiteral("LastBackup");
        // If the remembered day is 45000 and the restored file says 44990, 45000 is written back.
        // A later value in the file is kept.
        if (*m_lastBackupBefore > Ini().ReadFloat(kGlobal, key, 0))
            Ini().WriteFloat(kGlobal, key, *m_lastBackupBefore);
        m_lastBackupBefore.reset();
    }
    // Asked over the backup, restore or rebuild window that is still up.
    if (!OpenDataAgain(nullptr))
        return;
    // Either success flag counts. Both are cleared, so the next run starts from false.
    if (BackUpSucceeded || (BackUp321 && BackUp321->BackUpSucceeded)) {
        Ini().WriteFloat(kGlobal, QStringLiteral("LastBackup"), DayNumber(ui::Clock::today()));
        BackUpSucceeded = false;
        if (BackUp321)
            BackUp321->BackUpSucceeded = false;
    }
}

// Loops until the data opens or the user picks Cancel. On Cancel, EnsureDataOpen tries again when
// a window that needs the data opens.
bool TMainForm::OpenDataAgain(QWidget* asker)
{
    using B = ui::MessageBox::Button;
    db::Database& d = Database();
    for (;;) {
        DataPath = ShortPathName(DataFolder());
        try {
            const QString folder = DataFolder();
            // The same folder is reopened in place. A different folder is opened fresh and
            // reopened is emitted by hand, so OnReopened still opens the operator table.
            if (!d.folder().isEmpty() && QDir(d.folder()) == QDir(folder)) {
                d.reopen();
            } else {
                // A restore may have brought back an INI file naming another folder.
                d.open(folder);
                emit d.reopened();
            }
            HashClearPasswords(d);   // a restored file may hold passwords from older data
            return true;
        } catch (const std::exception& e) {
            // Whatever held the folder may be gone in a moment: the user may
            // try again now, or later by opening a window that needs the data.
            if (ui::MessageBox::error(ReopenFailedText(QString::fromUtf8(e.what())), B::Retry | B::Cancel,
                                      QString(), asker)
                != B::Retry)
                return false;
        }
    }
}

bool TMainForm::EnsureDataOpen(QWidget* asker)
{
    return Database().isOpen() || OpenDataAgain(asker);
}

QString TMainForm::ReopenFailedText(const QString& reason)
{
    return reason + QStringLiteral("\r\rNie można ponownie otworzyć bazy danych. \"Ponów\" próbuje jeszcze raz; "
                                   "\"Anuluj\" zostawia ją zamkniętą do otwarcia okna, które jej potrzebuje.");
}

// Before the first activation the table is left alone; FirstActivation opens it itself.
void TMainForm::OnReopened()
{
    if (m_firstActivationDone && !datblOPERATOR->isOpen())
        datblOPERATOR->open();
}

// ---- closing ----

QString TMainForm::BackupReminderText()
{
    return QStringLiteral(
        "Ostatnia kopia zapasowa była wykonana \rponad dwa dni temu. Regularne wykonywanie \r"
        "kopii jest bardzo ważne dla bezpieczeństwa pracy.\r\rCzy chcesz teraz wykonać kopię zapasową?\r");
}

// NoBackupRem skips the reminder. The question comes only when more than two days have passed:
// last backup 45000 with today 45002 closes quietly, while 45003 asks. A missing LastBackup reads
// as 0, so the question comes every time.
bool TMainForm::CloseQuery()
{
    if (Setup->NoBackupRem)
        return true;
    const double last = Ini().ReadFloat(kGlobal, QStringLiteral("LastBackup"), 0);
    if (DayNumber(ui::Clock::today()) - last <= 2)
        return true;
    using B = ui::MessageBox::Button;
    const B answer = ui::MessageBox::warning(BackupReminderText(), B::Yes | B::No | B::Cancel,
                                             QString(), this);
    // The program closes only if the backup just run succeeded. A restore, a cancelled backup, or
    // an entry that could not run leaves m_lastRunBackedUp false and keeps the program open.
    if (answer == B::Yes) {
        // The program ends once the backup is made.
        m_lastRunBackedUp = false;
        runEntry(QStringLiteral("Backup"));
        return m_lastRunBackedUp;
    }
    // No closes without a backup; Cancel keeps the program open.
    return answer == B::No;
}

// Stores the tip and tooltip switches for the constructor to read at the next start.
void TMainForm::SaveOnClose()
{
    Ini().WriteBool(kGlobal, QStringLiteral("ShowTipAtStartup"), ShowTipAtStartup);
    Ini().WriteBool(kGlobal, QStringLiteral("ShowHint"), ApplicationHints());
    ui::Help::quit();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // After Terminate nothing is asked or saved.
    if (m_terminated) {
        event->accept();
        return;
    }
    // Every other window that asks before closing is asked first, and only
    // when all agree comes the backup reminder: a backup then holds what they
    // kept. One refusing keeps the whole program as it was.
    if (!ui::CloseOthersFor(*this, [this] { return CloseQuery(); })) {
        event->ignore();
        return;
    }
    SaveOnClose();
    event->accept();
    // Sent only after the window has agreed to close and saved its switches.
    emit closed();
}

// ---- account numbers ----

void TMainForm::SplitAccountNumber(const QString& account, QString& checkDigits, QString& bankNumber,
                                   QString& rest)
{
    // An empty string counts as all digits.
    auto allDigits = [](const QString& s) {
        for (QChar c : s)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        return true;
    };

    // Today's 26-digit account, however it is written: 2 check digits,
    // 8 of the bank, 16 of the account.
    QString compact = account;
    // Spaces, hyphens and no-break spaces are dropped, then an optional country prefix of either
    // case. For example, "12 3456 7890 1234 5678 9012 3456" gives check digits "12", bank
    // "34567890" and rest "1234567890123456".
    compact.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QChar(0x00A0));
    if (compact.startsWith(QLatin1String("PL"), Qt::CaseInsensitive))
        compact.remove(0, 2);
    if (compact.size() == 26 && allDigits(compact)) {
        checkDigits = compact.left(2);
        bankNumber = compact.mid(2, 8);
        rest = compact.mid(10);
        return;
    }

    // Older forms: when the third character is not a digit, the first two are the check digits and
    // the separator after them is dropped. For example, "12 34567890-1234" gives "12", "34567890"
    // and "1234".
    checkDigits.clear();
    bankNumber.clear();
    rest.clear();
    QString work = account;
    if (work.size() >= 3 && !(work[2] >= QLatin1Char('0') && work[2] <= QLatin1Char('9'))) {
        checkDigits = work.left(2);
        work.remove(0, 3);
    }
    bankNumber = work.left(8);
    work.remove(0, 8);
    if (work.startsWith(QLatin1Char(' ')) || work.startsWith(QLatin1Char('-')))
        work.remove(0, 1);
    rest = work;
    // When no eight-digit bank number was found, the original text is cut at fixed positions: 2
    // characters, then 8, then the rest.
    if (bankNumber.size() != 8 || !allDigits(bankNumber)) {
        checkDigits = account.left(2);
        bankNumber = account.mid(2, 8);
        rest = account.mid(10);
    }
}
