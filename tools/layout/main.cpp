// qwil-layout-doc <QWIL.INI> <doc folder>: on the data folder the INI file
// names (one made by `qwil-mkdata <folder> --ini <QWIL.INI>`), opens the
// layout designer on the first layout ("Faktura VAT"), draws a header of its
// own through the window's page (a coloured band with the title and number,
// a logo, seller and buyer boxes, the number as a bar code), saves it with
// "Zapisz ...", grabs the window to layout-designer.png and then prints the
// sample invoice on the new layout to faktura-wlasny-uklad.pdf.
// Run it with QT_QPA_PLATFORM=offscreen.
#include "core/startup/TMainForm.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TDokumentForm.h"
#include "documents/sales/TValueList.h"
#include "platform/ui/PolishLanguage.h"
#include "printing/InstallPrinting.h"
#include "printing/designer/TfrmDocConfig.h"
#include "tools/invoice/SampleInvoice.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTextStream>
#include <QToolButton>

#include "tools/ToolUsage.h"

namespace {

TLayoutFont Font(int size, bool bold = false, TColor color = clBlack)
{
    TLayoutFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = size;
    f.Bold = bold;
    f.Color = color;
    return f;
}

// The designer adds an object of a kind as its tool does; the tool then
// places it and fills it in as the property dialog would.
class Drawer
{
public:
    Drawer(TfrmDocConfig& form, TPaperView& view) : m_view(view), m_values(*form.Header.ValueList) {}

    TPrintedObject* Add(TObjectKind kind, double left, double top, double width, double height)
    {
        m_view.InsertKind = kind;
        m_view.DeselectAll();
        TPrintedObject* o = m_view.AddObject();
        o->SetMMLeft(left);
        o->SetMMTop(top);
        o->SetMMWidth(width);
        o->SetMMHeight(height);
        o->Frame.Transparent = true;
        o->AlignmentVer = taTop;
        return o;
    }

    TPrintedObject* Text(const QString& line, double left, double top, double width, double height,
                         const TLayoutFont& font, TAlignmentHor align = taLeft)
    {
        TPrintedObject* o = Add(otText, left, top, width, height);
        o->BodyText->Text = QStringList{line};
        o->BodyText->Font = font;
        o->AlignmentHor = align;
        return o;
    }

    // A calculated value by its name in the document's value list.
    TPrintedObject* Value(const QString& name, const QString& label, double left, double top, double width,
                          double height, const TLayoutFont& font = Font(9), TAlignmentHor align = taLeft)
    {
        TPrintedObject* o = Add(otCalculated, left, top, width, height);
        o->FunctionIndex = IndexOf(name);
        o->LabelText->Text = label;
        o->LabelText->Font = Font(8, false, 0x00555555);
        o->BodyText->Font = font;
        o->AlignmentHor = align;
        return o;
    }

    TPrintedObject* Box(double left, double top, double width, double height, TColor fill, TColor line, bool round)
    {
        TPrintedObject* o = Add(otEmpty, left, top, width, height);
        o->Frame.Transparent = fill == clWhite;
        o->Frame.Brush.Color = fill;
        o->Frame.Pen.Color = line;
        o->Frame.BorderType = btTop | btBottom | btLeft | btRight | (round ? btRoundRect : 0);
        return o;
    }

    int IndexOf(const QString& name) const
    {
        for (int i = 0; i < m_values.Count(); ++i)
            if (m_values.GetName(i) == name)
                return i;
        return 0;
    }

private:
    TPaperView& m_view;
    TValueList& m_values;
};

// A small logo drawn here, so that no picture file is needed.
QImage Logo()
{
    QImage image(160, 160, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawEllipse(4, 4, 152, 152);
    p.setBrush(QColor(0xf2, 0xa9, 0x00));
    for (int i = 0; i < 4; ++i)
        p.drawRect(44, 40 + i * 22, 72, 10);
    p.setBrush(Qt::white);
    p.drawRect(40, 34, 8, 96);
    p.drawRect(112, 34, 8, 96);
    return image;
}

bool DrawLayout(const QString& png)
{
    TDocument& doc = *TDokumentForm::Editor()->Doc;
    TfrmDocConfig form(doc, MainForm);
    ApplyPrintMargins(form);
    form.show();
    QApplication::processEvents();

    // A new header: everything of the standard one goes.
    form.Page1->SelectAll();
    form.Page1->DeleteSelected();
    form.Header.SetPaperHeight(96);
    Drawer d(form, *form.Page1);
    const TColor navy = 0x00794E1F;   // 0x00BBGGRR
    const TColor band = 0x00F7EDE3;

    d.Box(20, 8, 180, 24, band, navy, true);
    TPrintedObject* logo = d.Add(otPicture, 23, 10, 20, 20);
    logo->Picture->SetImage(Logo());
    logo->Picture->FileName = QStringLiteral(" Rysunek ");
    logo->Picture->Empty = false;
    logo->Picture->Stretch = true;
    d.Text(QStringLiteral("FAKTURA VAT"), 47, 11, 80, 10, Font(18, true, navy));
    d.Value(QStringLiteral("Numer dokumentu"), QStringLiteral("nr"), 47, 21, 80, 8, Font(12, true));
    TPrintedObject* code = d.Value(QStringLiteral("Numer dokumentu"), QString(), 130, 12, 66, 14);
    code->BarCode = true;

    d.Value(QStringLiteral("Miejscowość"), QStringLiteral("Miejscowość"), 20, 35, 60, 5);
    d.Value(QStringLiteral("Data wystawienia"), QStringLiteral("Data wystawienia"), 80, 35, 60, 5);
    d.Value(QStringLiteral("Data sprzedaży"), QStringLiteral("Data sprzedaży"), 145, 35, 55, 5);

    // Seller and buyer side by side, each in a thin box.
    for (const double left : {20.0, 112.0})
        d.Box(left, 43, 88, 40, clWhite, navy, false);
    d.Text(QStringLiteral("SPRZEDAWCA"), 23, 45, 82, 5, Font(8, true, navy));
    d.Value(QStringLiteral("Użytkownik nazwa"), QString(), 23, 50, 82, 6, Font(10, true));
    d.Value(QStringLiteral("Użytkownik ulica"), QString(), 23, 56, 82, 5);
    d.Value(QStringLiteral("Użytkownik kod"), QString(), 23, 61, 16, 5);
    d.Value(QStringLiteral("Użytkownik poczta"), QString(), 39, 61, 66, 5);
    d.Value(QStringLiteral("Użytkownik NIP"), QStringLiteral("NIP"), 23, 66, 82, 5);
    d.Value(QStringLiteral("Użytkownik bank"), QStringLiteral("Bank"), 23, 71, 82, 5);
    d.Value(QStringLiteral("Użytkownik konto"), QStringLiteral("Konto"), 23, 76, 82, 5);
    d.Text(QStringLiteral("NABYWCA"), 115, 45, 82, 5, Font(8, true, navy));
    d.Value(QStringLiteral("Nazwa płatnika"), QString(), 115, 50, 82, 6, Font(10, true));
    d.Value(QStringLiteral("Adres płatnika"), QString(), 115, 56, 82, 5);
    d.Value(QStringLiteral("NIP płatnika"), QStringLiteral("NIP"), 115, 61, 82, 5);

    d.Value(QStringLiteral("ORYGINAŁ/KOPIA"), QString(), 20, 86, 180, 6, Font(10, true, navy), taRight);
    form.Header.Modified = true;

    // The title box stays selected in the picture, with its marks.
    form.Page1->DeselectAll();
    form.Header.Object(0)->Edit.Selected = true;
    form.resize(1000, 760);
    QApplication::processEvents();
    if (!form.grab().save(png)) {
        QTextStream(stderr) << "Nie można zapisać " << png << '\n';
        return false;
    }

    form.btnSavePage->click();   // "Zapisz ...": under the layout shown
    if (form.IsModified()) {
        QTextStream(stderr) << "Układ nie został zapisany.\n";
        return false;
    }
    form.accept();
    return true;
}

} // namespace

namespace {
const char* const kUsage =
    "Użycie: qwil-layout-doc <QWIL.INI> <folder dokumentacji>\n"
    "Na folderze danych, który wskazuje plik INI, rysuje w projektancie własny nagłówek\n"
    "faktury, zapisuje go, rysuje okno do layout-designer.png i drukuje na nim\n"
    "przykładową fakturę do faktura-wlasny-uklad.pdf.\n";
}

int main(int argc, char** argv)
{
    if (tool::AskedForHelp(argc, argv))
        return tool::Help(kUsage);
    QApplication app(argc, argv);
    ui::usePolishLanguage(app);
    if (argc != 3 || tool::HasUnknownOption(argc, argv))
        return tool::WrongUse(kUsage);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    const QString png = out.absoluteFilePath(QStringLiteral("layout-designer.png"));
    return RunSampleInvoice(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath(),
                            out.absoluteFilePath(QStringLiteral("faktura-wlasny-uklad.pdf")),
                            [&png] { return DrawLayout(png); });
}
