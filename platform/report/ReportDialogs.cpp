/*
 * Builds the report's dialogs: a set-up that chooses preview, printer or PDF file, a dialog that
 * asks for a PDF file name, a status window with an abort button, and a page preview. Both dialogs
 * that take a file name complete it with pdfFileName and close only once confirmPdfFile accepts
 * it; browsePdfFile only fills the field and leaves the question of replacing a file to that
 * check. The preview renders one page at a time from the Recording through renderPage with the
 * ReportSystem's metrics, and can hand the whole recording to the ReportSystem's printPages.
 */
#include "platform/report/ReportDialogs.h"

#include "platform/report/Playback.h"
#include "platform/ui/DisplayText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScreen>
#include <QVBoxLayout>

namespace report {

// Gives a control a fixed object name, which findChild can look it up by.
template <class W>
static W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Declared here because both file dialogs connect to it before its definition below.
static void browsePdfFile(QLineEdit* field, QWidget* parent);

// ---- set-up ----

ReportSetupDialog::ReportSetupDialog(const ReportSystem& rs, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportSetupDialog"));
    setWindowTitle(rs.setupTitle);
    auto* box = new QGroupBox(QStringLiteral(" Miejsce wydruku "), this);
    rbPodglad = named(new QRadioButton(QStringLiteral("&Podgląd"), box), "rbPodglad");
    rbDrukarka = named(new QRadioButton(QStringLiteral("&Drukarka"), box), "rbDrukarka");
    rbPlik = named(new QRadioButton(QStringLiteral("P&lik PDF"), box), "rbPlik");
    edtPlik = named(new QLineEdit(rs.proposedPdfFile(), box), "edtPlik");
    btnPlik = named(new QPushButton(QStringLiteral("..."), box), "btnPlik");
    auto* bl = new QVBoxLayout(box);
    bl->addWidget(rbPodglad);
    bl->addWidget(rbDrukarka);
    bl->addWidget(rbPlik);
    auto* fl = new QHBoxLayout;
    fl->addWidget(edtPlik, 1);
    fl->addWidget(btnPlik);
    bl->addLayout(fl);
    rbDrukarka->setEnabled(rs.allowDestPrinter);
    rbPlik->setEnabled(rs.allowDestFile);
    // A default destination that the ReportSystem does not allow falls back to preview, so a
    // disabled button is never the checked one.
    switch (rs.defaultDest) {
    case Destination::Preview: rbPodglad->setChecked(true); break;
    case Destination::Printer: (rs.allowDestPrinter ? rbDrukarka : rbPodglad)->setChecked(true); break;
    case Destination::File: (rs.allowDestFile ? rbPlik : rbPodglad)->setChecked(true); break;
    }
    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnAnuluj = named(new QPushButton(QStringLiteral("Anuluj"), this), "btnAnuluj");
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAnuluj);
    auto* l = new QVBoxLayout(this);
    l->addWidget(box);
    l->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    // toggled fires for the button turned off and for the one turned on, so updateState runs twice
    // per change; it only sets enabled states, so the second run changes nothing.
    for (QRadioButton* r : {rbPodglad, rbDrukarka, rbPlik})
        connect(r, &QRadioButton::toggled, this, [this] { updateState(); });
    connect(btnPlik, &QPushButton::clicked, this, [this] { browsePdfFile(edtPlik, this); });
    // Called once here so that the file field matches the default destination before the dialog is
    // shown.
    updateState();
}

void ReportSetupDialog::updateState()
{
    edtPlik->setEnabled(rbPlik->isChecked());
    btnPlik->setEnabled(rbPlik->isChecked());
}

Destination ReportSetupDialog::destination() const
{
    if (rbDrukarka->isChecked())
        return Destination::Printer;
    if (rbPlik->isChecked())
        return Destination::File;
    return Destination::Preview;
}

QString ReportSetupDialog::fileName() const { return pdfFileName(edtPlik->text()); }

void ReportSetupDialog::accept()
{
    // Only the PDF file destination is checked; preview and printer close at once.
    if (destination() == Destination::File && !confirmPdfFile(fileName(), edtPlik, this))
        return;
    QDialog::accept();
}

// ---- PDF file ----

QString pdfFileName(const QString& typed)
{
    // E.g. " raport " becomes "raport.pdf", while "raport.txt" keeps its suffix; an empty or blank
    // name stays empty, which confirmPdfFile then refuses.
    QString f = typed.trimmed();
    if (!f.isEmpty() && QFileInfo(f).suffix().isEmpty())
        f += QStringLiteral(".pdf");
    return f;
}

bool confirmPdfFile(const QString& path, QLineEdit* field, QWidget* parent)
{
    using Btn = ui::MessageBox::Button;
    // The checks run in order: no name, a folder, then a file that exists. Each refusal puts the
    // focus back in the field so the name can be corrected.
    if (path.isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("Podaj nazwę pliku PDF."), Btn::Ok, QString(), parent);
        field->setFocus();
        return false;
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        ui::MessageBox::warning(QStringLiteral("„%1” jest folderem.\rPodaj nazwę pliku PDF.").arg(path), Btn::Ok,
                                QString(), parent);
        field->setFocus();
        return false;
    }
    if (info.exists()
        && ui::MessageBox::show(ui::MessageBox::Kind::Confirmation,
                                QStringLiteral("Plik „%1” już istnieje.\rCzy zastąpić go nowym wydrukiem?")
                                    .arg(QDir::toNativeSeparators(path)),
                                ui::MessageBox::Buttons(Btn::Yes) | Btn::No, QString(), parent, Btn::No)
               != Btn::Yes) {
        field->setFocus();
        return false;
    }
    return true;
}

// The system's file dialog, which leaves the question of replacing a file
// to confirmPdfFile.
static void browsePdfFile(QLineEdit* field, QWidget* parent)
{
    // The dialog starts at the field's current name; DontConfirmOverwrite keeps the replace
    // question from being asked twice.
    const QString f = QFileDialog::getSaveFileName(parent, QStringLiteral("Zapisz wydruk jako"), field->text(),
                                                   QStringLiteral("Pliki PDF (*.pdf)"), nullptr,
                                                   QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog returns an empty name, which leaves the field as it was.
    if (!f.isEmpty())
        field->setText(f);
}

PdfFileDialog::PdfFileDialog(const QString& proposed, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PdfFileDialog"));
    setWindowTitle(pdfPrinterName());
    auto* label = new QLabel(QStringLiteral("&Nazwa pliku PDF:"), this);
    edtPlik = named(new QLineEdit(proposed, this), "edtPlik");
    // The field is made about 60 'x' characters wide so that a long path fits.
    edtPlik->setMinimumWidth(edtPlik->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);
    label->setBuddy(edtPlik);
    btnPlik = named(new QPushButton(QStringLiteral("..."), this), "btnPlik");
    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnAnuluj = named(new QPushButton(QStringLiteral("Anuluj"), this), "btnAnuluj");
    btnOK->setDefault(true);
    auto* fl = new QHBoxLayout;
    fl->addWidget(edtPlik, 1);
    fl->addWidget(btnPlik);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAnuluj);
    auto* l = new QVBoxLayout(this);
    l->addWidget(label);
    l->addLayout(fl);
    l->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPlik, &QPushButton::clicked, this, [this] { browsePdfFile(edtPlik, this); });
}

QString PdfFileDialog::fileName() const { return pdfFileName(edtPlik->text()); }

void PdfFileDialog::accept()
{
    if (confirmPdfFile(fileName(), edtPlik, this))
        QDialog::accept();
}

// ---- status ----

ReportStatusWindow::ReportStatusWindow(const QString& title, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportStatusWindow"));
    setWindowTitle(title);
    lblStatus = named(new QLabel(this), "lblStatus");
    lblStatus->setMinimumWidth(240);
    btnPrzerwij = named(new QPushButton(QStringLiteral("&Przerwij"), this), "btnPrzerwij");
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblStatus);
    l->addWidget(btnPrzerwij, 0, Qt::AlignHCenter);
    // The button goes to the overridden reject, which only sets m_aborted; so does Escape, and
    // neither closes the window.
    connect(btnPrzerwij, &QPushButton::clicked, this, &ReportStatusWindow::reject);
}

void ReportStatusWindow::setStatus(const QString& text)
{
    lblStatus->setText(ui::displayText(text));
    // Keeps the window painting and lets the abort button be pressed.
    QApplication::processEvents();
}

void ReportStatusWindow::reject()
{
    m_aborted = true;
}

// ---- preview ----

ReportPreview::ReportPreview(ReportSystem& rs, const Recording& rec, QWidget* parent)
    : QDialog(parent), m_rs(rs), m_rec(rec)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(rs.previewTitle);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    btnPierwsza = named(new QPushButton(QStringLiteral("|<"), this), "btnPierwsza");
    btnPoprzednia = named(new QPushButton(QStringLiteral("<"), this), "btnPoprzednia");
    btnNastepna = named(new QPushButton(QStringLiteral(">"), this), "btnNastepna");
    btnOstatnia = named(new QPushButton(QStringLiteral(">|"), this), "btnOstatnia");
    btnPierwsza->setToolTip(QStringLiteral("Pierwsza strona"));
    btnPoprzednia->setToolTip(QStringLiteral("Poprzednia strona"));
    btnNastepna->setToolTip(QStringLiteral("Następna strona"));
    btnOstatnia->setToolTip(QStringLiteral("Ostatnia strona"));
    lblStrona = named(new QLabel(this), "lblStrona");
    cboZoom = named(new QComboBox(this), "cboZoom");
    // Each entry keeps its factor as item data: 50% becomes 0.5. Index 2 is 100%, and it is set
    // before the signal is connected, so the only render at construction is the one from
    // showPage(1).
    for (int pct : {50, 75, 100, 150, 200})
        cboZoom->addItem(QStringLiteral("%1%").arg(pct), pct / 100.0);
    cboZoom->setCurrentIndex(2);
    btnDrukuj = named(new QPushButton(QStringLiteral("&Drukuj"), this), "btnDrukuj");
    // The print button is only hidden when not allowed, and its handler stays connected.
    btnDrukuj->setVisible(rs.allowPrintFromPreview);
    btnZamknij = named(new QPushButton(QStringLiteral("&Zamknij"), this), "btnZamknij");
    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btnPierwsza, btnPoprzednia, lblStrona, btnNastepna,
                                                      btnOstatnia, cboZoom})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(btnDrukuj);
    bar->addWidget(btnZamknij);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = named(new QLabel, "lblPage");
    m_scroll->setWidget(m_view);
    auto* l = new QVBoxLayout(this);
    l->addLayout(bar);
    l->addWidget(m_scroll, 1);
    resize(900, 1000);
    // A page is taller than many screens: the preview is made to fit.
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);

    connect(btnPierwsza, &QPushButton::clicked, this, [this] { showPage(1); });
    connect(btnPoprzednia, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(btnNastepna, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(btnOstatnia, &QPushButton::clicked, this, [this] { showPage(m_rec.pageCount()); });
    connect(cboZoom, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(cboZoom->itemData(i).toDouble()); });
    connect(btnZamknij, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnDrukuj, &QPushButton::clicked, this, [this] { m_rs.printPages(m_rec, this); });
    showPage(1);
}

void ReportPreview::showPage(int page)
{
    // The page is clamped to 1 through the count, and is 1 when there are no pages; e.g. with 12
    // pages, showPage(13) shows 12, and "<" on page 1 stays on page 1.
    m_page = std::clamp(page, 1, std::max(1, m_rec.pageCount()));
    lblStrona->setText(QStringLiteral("Strona %1 z %2").arg(m_page).arg(m_rec.pageCount()));
    btnPierwsza->setEnabled(m_page > 1);
    btnPoprzednia->setEnabled(m_page > 1);
    btnNastepna->setEnabled(m_page < m_rec.pageCount());
    btnOstatnia->setEnabled(m_page < m_rec.pageCount());
    render();
}

void ReportPreview::setZoom(double z)
{
    m_zoom = z;
    render();
}

// Renders again on every page or zoom change. E.g. 96 logical dpi at 150% gives 144 dpi, so a page
// 210 mm wide becomes about 1191 pixels across.
void ReportPreview::render()
{
    // A millimetre on screen is the screen's pixels per inch / 25.4.
    const double dpi = logicalDpiX() * m_zoom;
    m_image = renderPage(m_rec, m_page - 1, *m_rs.metrics(), dpi);
    m_view->setPixmap(QPixmap::fromImage(m_image));
    // The label takes the image's size so that the scroll area can scroll over the whole page.
    m_view->resize(m_image.size());
}

} // namespace report
