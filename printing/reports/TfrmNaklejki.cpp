/*
 * Runs the address-label dialog: it shows the label margins and size kept in the global setup and
 * asks which sheet column and row to start at. Execute reloads the setup, fills the edits, limits
 * the two spin boxes to the columns and rows of labels that fit on A4, and runs modally.
 * btnPrintClick checks the typed values through Refusal, then writes the four geometry values into
 * the setup and its ini file and closes with 1. Cancel closes with 2. The start column and row are
 * not stored.
 */
#include "printing/reports/TfrmNaklejki.h"

#include "core/startup/TSetup.h"
#include "core/controls/TNumEditAlign.h"
#include "platform/ui/MessageBox.h"
#include "printing/reports/AddressLabels.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the widget, so creation and naming fit in one expression.
template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A numeric edit with the given display format. The bottom margin's format shows one decimal, and
// the other edits show two.
TNumEditAlign* numberEdit(QWidget* parent, const char* name, const char* format)
{
    auto* e = named(new TNumEditAlign(parent), name);
    e->SetDisplayFormat(QString::fromLatin1(format));
    return e;
}

// Two rows of caption, edit and "mm".
QGroupBox* pairBox(QWidget* parent, const QString& title, const QString& c1, QWidget* e1, const QString& c2,
                   QWidget* e2)
{
    // A grid with a caption, an edit and a "mm" label in each of two rows.
    auto* box = new QGroupBox(title, parent);
    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(c1, box), 0, 0);
    g->addWidget(e1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("mm"), box), 0, 2);
    g->addWidget(new QLabel(c2, box), 1, 0);
    g->addWidget(e2, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("mm"), box), 1, 2);
    return box;
}

// The ini section that the label geometry is written to.
const QString kGlobal = QStringLiteral("Global");

} // namespace

TfrmNaklejki::TfrmNaklejki(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNaklejki"));
    // The dialog's help topic, kept in a property.
    setProperty("helpContext", kHelpContext);
    setWindowTitle(QStringLiteral("Wydruk naklejek adresowych"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    edtMargTop = numberEdit(this, "edtMargTop", ",0.00;-,0.00");
    edtMargBot = numberEdit(this, "edtMargBot", ",0.0;-,0.0");
    edtDlugosc = numberEdit(this, "edtDlugosc", ",0.00;-,0.00");
    edtSzerokosc = numberEdit(this, "edtSzerokosc", ",0.00;-,0.00");
    edtColStart = named(new QSpinBox(this), "edtColStart");
    edtRowStart = named(new QSpinBox(this), "edtRowStart");
    // Both spin boxes start at 1. Their maximums come from the sheet geometry in Execute.
    for (QSpinBox* s : {edtColStart, edtRowStart}) {
        s->setMinimum(1);
        s->setValue(1);
    }

    auto* start = new QGroupBox(QStringLiteral(" Zacznij od: "), this);
    auto* sl = new QGridLayout(start);
    sl->addWidget(edtColStart, 0, 0);
    sl->addWidget(new QLabel(QStringLiteral("kolumny"), start), 0, 1);
    sl->addWidget(edtRowStart, 1, 0);
    sl->addWidget(new QLabel(QStringLiteral("wiersza"), start), 1, 1);

    btnPrint = named(new QPushButton(QStringLiteral("&Drukuj"), this), "btnPrint");
    btnPrint->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Anuluj"), this), "btnCancel");
    connect(btnPrint, &QPushButton::clicked, this, &TfrmNaklejki::btnPrintClick);
    // Cancel closes with 2, the value Execute reports for a cancelled dialog.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });

    auto* root = new QVBoxLayout(this);
    root->addWidget(pairBox(this, QStringLiteral("Parametry wydruku "), QStringLiteral("Górny:"), edtMargTop,
                            QStringLiteral("Dolny:"), edtMargBot));
    root->addWidget(pairBox(this, QStringLiteral(" Właściwości naklejek "), QStringLiteral("Długość:"), edtDlugosc,
                            QStringLiteral("Szerokość:"), edtSzerokosc));
    root->addWidget(start);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    // The dialog is fixed at the size its layout asks for.
    setFixedSize(sizeHint());
}

int TfrmNaklejki::Execute()
{
    // The global setup is created if it is missing, then reloaded, so the dialog shows the stored
    // values rather than unsaved changes in memory.
    if (!Setup)
        TSetup::CreateGlobal();
    Setup->Load();
    const TSetup& s = *Setup;
    edtMargTop->SetValue(s.NaklejkiTopMargin);
    edtMargBot->SetValue(s.NaklejkiBottomMargin);
    edtDlugosc->SetValue(s.NaklejkiDlug);
    edtSzerokosc->SetValue(s.NaklejkiWys);
    // std::max keeps the maximum at 1 or more, so the spin box range stays valid even when no
    // label fits.
    edtRowStart->setMaximum(std::max(1, LabelRowsOnA4(s.NaklejkiTopMargin, s.NaklejkiBottomMargin, s.NaklejkiWys)));
    edtColStart->setMaximum(std::max(1, LabelColumnsOnA4(s.NaklejkiDlug)));
    // The result starts at 2, the cancel value.
    setResult(2);
    return exec();
}

// The checks run in order: size, margins, fit on the sheet, then start position. For example, with
// 3 columns and 8 rows fitting, starting at column 4 is refused with a message that names all four
// numbers.
QString TfrmNaklejki::Refusal(double top, double bottom, double length, double height, int column, int row)
{
    if (length <= 0 || height <= 0)
        return QStringLiteral("Długość i szerokość naklejki muszą być większe od zera.");
    if (top < 0 || bottom < 0)
        return QStringLiteral("Marginesy nie mogą być ujemne.");
    const int columns = LabelColumnsOnA4(length);
    const int rows = LabelRowsOnA4(top, bottom, height);
    if (columns < 1 || rows < 1)
        return QStringLiteral("Na arkuszu A4 nie mieści się żadna naklejka o tych wymiarach.");
    if (column > columns || row > rows)
        return QStringLiteral("Na arkuszu A4 mieści się %1 kolumn i %2 wierszy naklejek:\r"
                              "nie można zacząć od kolumny %3, wiersza %4.")
            .arg(columns)
            .arg(rows)
            .arg(column)
            .arg(row);
    return QString();
}

void TfrmNaklejki::btnPrintClick()
{
    // An edit whose text does not read as a number stops the print here.
    if (!TNumEditAlign::CheckNumbers(this))
        return;
    const double top = edtMargTop->TypedValue();
    const double bottom = edtMargBot->TypedValue();
    const double length = edtDlugosc->TypedValue();
    const double height = edtSzerokosc->TypedValue();
    // The spin boxes' current values are checked as the start column and row.
    const QString refusal = Refusal(top, bottom, length, height, edtColStart->value(), edtRowStart->value());
    if (!refusal.isEmpty()) {
        ui::MessageBox::warning(refusal, ui::MessageBox::Button::Ok, QString(), this);
        return;
    }
    // With a setup, the four values update the setup in memory and are written as four keys.
    // Without one, the dialog still closes with 1 and stores nothing.
    if (Setup) {
        Setup->NaklejkiTopMargin = top;
        Setup->NaklejkiBottomMargin = bottom;
        Setup->NaklejkiDlug = length;
        Setup->NaklejkiWys = height;
        // Only the label geometry: other settings in memory stay unsaved.
        IniFile& ini = *Setup->IniFile;
        ini.WriteFloat(kGlobal, QStringLiteral("NaklejkiTopMargin"), top);
        ini.WriteFloat(kGlobal, QStringLiteral("NaklejkiBottomMargin"), bottom);
        ini.WriteFloat(kGlobal, QStringLiteral("NaklejkiDlug"), length);
        ini.WriteFloat(kGlobal, QStringLiteral("NaklejkiWys"), height);
    }
    // Closes with 1, the printed result.
    done(1);
}
