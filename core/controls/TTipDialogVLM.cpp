/*
 * Builds and runs a tip-of-the-day window. TTipDialogVLM holds the settings: caption, title, help
 * contexts, the start-up flag and the tip list. Its Execute creates a TTipDialogVLMFm on the
 * stack, copies those settings into the window's public widgets, runs it modally and reads the
 * check box back. The window picks a random tip each time it is shown and again on each
 * "Kolejna..." click. When there are two or more tips it never repeats the one shown last.
 * ProgramTips supplies a fixed list of Polish tips for callers to assign to Tips.
 */
#include "core/controls/TTipDialogVLM.h"

#include "core/controls/FormBuild.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyle>
#include <QVBoxLayout>

// Lays out a white framed panel with the icon, the bold title and the wrapped tip text, a column
// of buttons to its right and the start-up check box beneath. The tip text stays empty until
// showEvent calls ShowTip.
TTipDialogVLMFm::TTipDialogVLMFm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("TTipDialogVLMFm");
    setWindowTitle("Porada dnia");
    // Removes the context-help button from the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* panel = new QFrame(this);
    panel->setObjectName("TipPanel");
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    // Auto-fill with an explicit white Window colour gives the panel a white background whatever
    // the style's palette says, and black WindowText keeps its text readable on it.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(pal);

    auto* picture = new QLabel(panel);
    picture->setObjectName("TipPicture");
    // The current style's standard information icon, rendered at 40×40 pixels.
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    TipTitleLb = new QLabel("Czy wiesz, że...", panel);
    TipTitleLb->setObjectName("TipTitleLb");
    QFont titleFont = TipTitleLb->font();
    titleFont.setBold(true);
    // The title is bold at one and a half times the default point size, e.g. 9 pt becomes 13.5 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    TipTitleLb->setFont(titleFont);

    TipLb = new QLabel(panel);
    TipLb->setObjectName("TipLb");
    TipLb->setWordWrap(true);
    // PlainText keeps tip text from being read as rich text, so characters such as '<' show
    // literally.
    TipLb->setTextFormat(Qt::PlainText);
    TipLb->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The minimum size keeps the panel from shrinking around a short tip; longer tips wrap inside
    // it.
    TipLb->setMinimumSize(300, 110);

    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(picture, 0, Qt::AlignTop);
    auto* textColumn = new QVBoxLayout;
    textColumn->addWidget(TipTitleLb);
    textColumn->addSpacing(6);
    // Stretch 1 gives the tip label all extra vertical space, so the title stays at the top.
    textColumn->addWidget(TipLb, 1);
    panelLayout->addLayout(textColumn, 1);

    CloseBt = new QPushButton("&OK", this);
    CloseBt->setObjectName("CloseBt");
    // As the default button, OK is what Enter triggers.
    CloseBt->setDefault(true);
    NextTipBt = new QPushButton("&Kolejna...", this);
    NextTipBt->setObjectName("NextTipBt");
    MoreTipsBt = new QPushButton("&Więcej...", this);
    MoreTipsBt->setObjectName("MoreTipsBt");
    // MoreTipsBt and HelpBt start hidden; Execute shows each one only when its help context is
    // non-zero.
    MoreTipsBt->hide();
    HelpBt = new QPushButton("&Pomoc", this);
    HelpBt->setObjectName("HelpBt");
    HelpBt->hide();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(CloseBt);
    buttons->addWidget(NextTipBt);
    buttons->addWidget(MoreTipsBt);
    buttons->addWidget(HelpBt);
    // The stretch pushes the buttons to the top of their column.
    buttons->addStretch(1);

    ShowTipsCb = new QCheckBox("Pokaż poradę przy rozpoczęciu pracy", this);
    ShowTipsCb->setObjectName("ShowTipsCb");

    auto* top = new QHBoxLayout;
    top->addWidget(panel, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(ShowTipsCb);

    // Only OK accepts. Closing by the title bar or Escape rejects the dialog, so Execute returns
    // false.
    connect(CloseBt, &QPushButton::clicked, this, &QDialog::accept);
    // Each click replaces the tip with another random one.
    connect(NextTipBt, &QPushButton::clicked, this, &TTipDialogVLMFm::ShowTip);
}

// Picks the index by rejection: it draws uniformly in [0, size) until the draw differs from
// m_lastTip. With three tips and m_lastTip 1, draws of 1 are retried until 0 or 2 comes up. With
// one tip the loop is skipped and index 0 is shown every time.
void TTipDialogVLMFm::ShowTip()
{
    if (m_tips.isEmpty())
        return;
    int index = 0;
    if (m_tips.size() > 1) {
        // The loop can only end because at least two tips exist. Since m_lastTip starts at -1, the
        // first draw after construction is always accepted.
        do
            index = static_cast<int>(QRandomGenerator::global()->bounded(m_tips.size()));
        while (index == m_lastTip);
    }
    // Remembered so the next call skips this tip.
    m_lastTip = index;
    TipLb->setText(m_tips[index]);
}

// Each show, including the one started by exec in Execute, displays a fresh tip. The base handler
// runs first.
void TTipDialogVLMFm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowTip();
}

TTipDialogVLM::TTipDialogVLM(QObject* parent)
    : QObject(parent)
{
}

// The window lives only for this call. Settings are pushed into it before exec, and ShowTipsCb is
// read back afterwards whether the window was accepted or not.
bool TTipDialogVLM::Execute(QWidget* parent)
{
    TTipDialogVLMFm window(parent);
    // An empty Caption or TipTitle keeps the window's built-in title or heading.
    if (!Caption.isEmpty())
        window.setWindowTitle(Caption);
    if (!TipTitle.isEmpty())
        window.TipTitleLb->setText(TipTitle);
    // Either button is hidden again without a help file.
    if (HelpContext != 0) {
        window.HelpBt->show();
        OpenHelpOnClick(window.HelpBt, HelpContext);
    }
    if (MoreTipsContext != 0) {
        window.MoreTipsBt->show();
        OpenHelpOnClick(window.MoreTipsBt, MoreTipsContext);
    }
    window.ShowTipsCb->setChecked(ShowAtStartup);
    // Tips must be set before exec because showEvent draws from them; an empty list leaves the tip
    // label blank.
    window.SetTips(Tips);
    CentreOnScreen(window);
    const int result = window.exec();
    // This is read after exec returns, so ShowAtStartup reflects the box even when the window was
    // cancelled.
    ShowAtStartup = window.ShowTipsCb->isChecked();
    return result == QDialog::Accepted;
}

// Built afresh from string literals on each call. Execute never reads this list; it shows only
// what has been assigned to Tips.
QStringList TTipDialogVLM::ProgramTips()
{
    return {
        QStringLiteral("Nowy dokument sprzedaży wystawisz przyciskiem „Nowy” i wyborem „Dokument” albo z menu Dokumenty, polecenie „Nowy ...”."),
        QStringLiteral("Przycisk „Przegląd” otwiera listę dokumentów, listę poleceń przelewu albo kasę – wybierz z rozwijanej listy."),
        QStringLiteral("Przycisk „Firmy” otwiera kartotekę kontrahentów od razu z filtrem: tylko odbiorcy, tylko dostawcy albo wszyscy."),
        QStringLiteral("Program zamkniesz skrótem Alt+X (menu Plik, polecenie „Koniec”) albo przyciskiem „Zamknij”."),
        QStringLiteral("Gdy wyłączysz w menu Plik pozycję „Przeglądarka”, wydruki trafiają od razu na drukarkę, bez podglądu na ekranie."),
        QStringLiteral("Pozycja „Zawsze na wierzchu” w menu System utrzymuje okno programu nad oknami innych programów."),
        QStringLiteral("Podpowiedzi do przycisków włączysz i wyłączysz w menu System, pozycja „Podpowiedzi”. Program zapamięta ten wybór."),
        QStringLiteral("Drukarkę, na której program drukuje dokumenty i zestawienia, wybierzesz w menu Plik, polecenie „Ustawienia drukarki...”. Wybór zostaje zapamiętany do następnego uruchomienia."),
        QStringLiteral("Regularnie wykonuj kopię zapasową danych (menu Plik, „Kopia zapasowa...”). Program przypomni o niej przy zamykaniu, gdy ostatnia kopia jest starsza niż dwa dni."),
        QStringLiteral("Niepotrzebne, stare kopie zapasowe usuniesz poleceniem „Usuwanie kopii...” w menu Plik."),
        QStringLiteral("Gdy program zgłasza uszkodzenie danych lub indeksów, użyj polecenia „Indeksowanie baz...” w menu Plik. Przed indeksowaniem wykonaj kopię zapasową."),
        QStringLiteral("Dane własnej firmy, które drukują się na dokumentach (nazwa, adres, NIP, bank), wpiszesz w menu System, „Parametry programu”."),
        QStringLiteral("Wygląd drukowanych dokumentów – teksty, ramki, rysunki, tabelę pozycji – zmienisz w menu System, „Kształt dokumentów ...”."),
        QStringLiteral("Osobne ciągi numeracji, np. dla faktur VAT, rachunków i korekt, ustawisz w menu System, „Ciągi numeracji”."),
        QStringLiteral("Operatorów programu i ich uprawnienia dopiszesz w menu System, „Operatorzy”. Dopóki lista operatorów jest pusta, program nie pyta o hasło."),
        QStringLiteral("Każdy operator ma własne uprawnienia, np. do wystawiania faktur, przeglądania przelewów czy zmiany parametrów programu. Operację bez uprawnienia program odmawia z komunikatem."),
        QStringLiteral("Hasło operatora zmienisz w oknie „Operatorzy” przyciskiem „Hasło”: trzeba podać stare hasło i dwa razy nowe."),
        QStringLiteral("Kartę operatora z listą jego uprawnień wydrukujesz w oknie „Operatorzy” przyciskiem „Drukuj”."),
        QStringLiteral("Program nie pozwala usunąć z listy operatorów samego siebie – usunie Cię inny operator z odpowiednim uprawnieniem."),
        QStringLiteral("Waluty i tabele kursów wpiszesz w menu Kartoteki, „Waluty”."),
        QStringLiteral("Kartotekę towarów i usług otworzysz przyciskiem „Towary” albo z menu Kartoteki."),
        QStringLiteral("Polecenie przelewu wystawisz z menu Dokumenty albo przyciskiem „Nowy” i wyborem „Polecenie przelewu”."),
        QStringLiteral("Polecenia przelewu i wpłaty gotówkowe program drukuje na czystym papierze razem z ramkami formularza albo wypełnia gotowe druki."),
        QStringLiteral("W kasie (przycisk „Przegląd”, „Kasa”) wystawisz dowody wpłaty KP i wypłaty KW oraz wydrukujesz raport kasowy za dzień."),
        QStringLiteral("Zanim zapiszesz pierwszy dokument kasowy, wybierz w parametrach programu ciągi numeracji dla dowodów KP i KW."),
        QStringLiteral("Listę dokumentów możesz zawęzić do okresu, kontrahenta lub ciągu numeracji – służy do tego filtr listy."),
        QStringLiteral("Z listy dokumentów otworzysz okno zestawień: rejestr sprzedaży VAT, zestawienia sprzedaży według towarów i kontrahentów, cennik i listę kontrahentów."),
        QStringLiteral("Rejestr sprzedaży VAT drukuje sumy każdej strony i przenosi je na następną."),
        QStringLiteral("Korektę faktury lub rachunku wystawisz jako osobny dokument; zestawienia liczą ją jako różnicę względem dokumentu korygowanego."),
        QStringLiteral("Kwota do zapłaty drukuje się na dokumencie także słownie."),
        QStringLiteral("Wpisując kwoty, możesz użyć przecinka albo kropki jako znaku dziesiętnego: „12,50” i „12.50” to ta sama kwota."),
        QStringLiteral("Zapisany dokument sprzedaży zdejmuje towary ze stanu magazynu. Kontrolę stanów włączysz lub wyłączysz w parametrach programu."),
        QStringLiteral("Z kartoteki kontrahentów wydrukujesz naklejki adresowe na koperty."),
        QStringLiteral("Numer dokumentu możesz wpisywać ręcznie, gdy w pliku QWIL.INI klucz HandNumber w sekcji [Global] ma wartość 1."),
        QStringLiteral("Sposób drukowania dokumentu (oryginał, kopia, oryginał z kopią) i liczbę egzemplarzy ustawisz w parametrach programu; duplikat wybierzesz przy drukowaniu."),
        QStringLiteral("Na dokumencie możesz umieścić kod kreskowy – dodasz go w oknie kształtu dokumentów."),
        QStringLiteral("Domyślną stawkę VAT nowych pozycji ustawisz w parametrach programu."),
        QStringLiteral("Domyślną formę zapłaty i termin płatności nowych dokumentów ustawisz w parametrach programu."),
        QStringLiteral("Własne banki i numery rachunków wpiszesz w parametrach programu; rachunek domyślny drukuje się na dokumentach i przelewach."),
        QStringLiteral("Numer rachunku bankowego możesz wpisać cyframi razem, ze spacjami co cztery cyfry albo z literami PL na początku – na przelewie wydrukuje się poprawnie."),
        QStringLiteral("Obok faktur VAT i rachunków program wystawia dokumenty ProForma oraz dokument o nazwie, którą sam ustalisz w parametrach programu."),
        QStringLiteral("Ceny w dokumencie możesz liczyć od netto albo od brutto – wybierz sposób w parametrach programu."),
        QStringLiteral("Zakładki w oknie dokumentu przełączysz kliknięciem albo klawiszami strzałek w lewo i w prawo."),
        QStringLiteral("Podpowiedź do przycisku pojawia się po chwili, gdy zatrzymasz nad nim wskaźnik myszy."),
        QStringLiteral("Pomoc do programu otworzysz przyciskiem „Pomoc” albo z menu Pomoc."),
        QStringLiteral("Kolejną poradę zobaczysz przyciskiem „Kolejna...”. Porady są też dostępne w każdej chwili w menu Pomoc, „Porada dnia...”."),
        QStringLiteral("Jeśli porady przy uruchomieniu programu Ci przeszkadzają, wyłącz pole „Pokaż poradę przy rozpoczęciu pracy”."),
        QStringLiteral("Stany magazynowe towarów poprawisz osobnym programem Stockwyn, który pracuje na tych samych danych."),
        QStringLiteral("Folder danych programu wskazuje klucz Data_path w sekcji [Database] pliku QWIL.INI, a folder kopii zapasowych – klucz Backup_path."),
        QStringLiteral("Kopie zapasowe zapisuj na innym dysku niż dane programu – awaria jednego dysku nie zabierze wtedy danych i kopii naraz."),
    };
}
