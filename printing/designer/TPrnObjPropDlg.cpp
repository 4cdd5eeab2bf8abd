/*
 * Edits one printed layout object in a tabbed dialog. Fill copies the object's frame, fonts,
 * picture and value-list choice into the controls and into working member copies. The user edits
 * them, and Apply writes them back. FrameProperty runs Fill, exec and Apply in that order, so a
 * cancelled dialog leaves the object alone. The kind combo decides which tabs are visible and
 * which branch of Apply runs. Border bits, pen, brush, fonts and picture live in members that the
 * buttons change directly, while everything else is read straight from the controls when Apply
 * runs.
 */
#include "printing/designer/TPrnObjPropDlg.h"

#include "core/controls/FormBuild.h"
#include "core/controls/TRadioGroup.h"
#include "documents/sales/TValueList.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Pickers.h"
#include "printing/designer/DialogParts.h"
#include "printing/layout/Paper.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Serves both as the label text for "no picture" and as the file-name marker that Fill sets and
// Apply compares against, so the surrounding spaces matter.
const QString kNoPicture = QStringLiteral(" Brak ");

// The item order is the index that Fill and Apply convert to and from the stored alignment, for
// the groups on both the text and the calculated tab.
QStringList HorItems()
{
    return {QStringLiteral("do lewej"), QStringLiteral("wyśrodkowane"), QStringLiteral("do prawej")};
}

// Same index rule as HorItems, used for the vertical alignment.
QStringList VerItems()
{
    return {QStringLiteral("od góry"), QStringLiteral("wyśrodkowane"), QStringLiteral("od dołu")};
}

// The last part of a path, Windows separators included.
QString BareName(const QString& path)
{
    // Whichever separator comes last wins, so "dir\\logo.bmp" gives "logo.bmp". With no separator
    // both searches return -1, and mid(0) returns the whole string unchanged.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace

TPrnObjPropDlg::TPrnObjPropDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPrnObjPropDlg"));
    setWindowTitle(QStringLiteral("Właściwości"));
    // These defaults stay when Fill finds no label or body text object on the object.
    LabelFont = DefaultLayoutFont();
    BodyFont = DefaultLayoutFont();

    auto* root = new QVBoxLayout(this);
    auto* kindRow = new QHBoxLayout;
    // The row number is the object kind. ChosenKind casts the row to TObjectKind and Fill uses the
    // kind number as the row, so the rows must follow the kind values.
    cboKind = named(new QComboBox(this), "cboKind");
    cboKind->addItems({QStringLiteral("Pusta ramka"), QStringLiteral("Tekst"), QStringLiteral("Tekst z etykietą"),
                       QStringLiteral("Grafika"), QStringLiteral("Obliczeniowy")});
    kindRow->addWidget(buddyLabel(QStringLiteral("Typ obiektu"), cboKind, this));
    kindRow->addWidget(cboKind, 1);
    root->addLayout(kindRow);

    PageControl = named(new QTabWidget(this), "PageControl");
    root->addWidget(PageControl, 1);

    // ---- "Ramka" ----
    tsFrame = named(new QWidget, "tsFrame");
    {
        auto* g = new QGridLayout(tsFrame);
        btnLineColor = named(new QPushButton(QStringLiteral("Kolor linii ..."), tsFrame), "btnLineColor");
        btnFillColor = named(new QPushButton(QStringLiteral("Kolor wypełnienia ..."), tsFrame), "btnFillColor");
        g->addWidget(btnLineColor, 0, 0);
        g->addWidget(btnFillColor, 1, 0);
        // EdgeBoxes fills chkTop..chkRight. Round corners joins the same group so that SyncEdges
        // can lock the edges beside it.
        QGroupBox* edges = EdgeBoxes(tsFrame, chkTop, chkBottom, chkLeft, chkRight);
        chkRoundRect = named(new QCheckBox(QStringLiteral("Zaokrąglone rogi"), edges), "chkRoundRect");
        edges->layout()->addWidget(chkRoundRect);
        g->addWidget(edges, 0, 1, 4, 1);
        chkTransparent = named(new QCheckBox(QStringLiteral("Przezroczysta"), tsFrame), "chkTransparent");
        chkDesigned = named(new QCheckBox(QStringLiteral("Zakotwicz"), tsFrame), "chkDesigned");
        g->addWidget(chkTransparent, 2, 0);
        g->addWidget(chkDesigned, 3, 0);
        auto* lineRow = new QHBoxLayout;
        cboLineStyle = named(new QComboBox(tsFrame), "cboLineStyle");
        cboLineStyle->addItems({QStringLiteral("Ciągła"), QStringLiteral("Kropkowana"), QStringLiteral("Kreskowana")});
        edtLineWidth = named(new QSpinBox(tsFrame), "edtLineWidth");
        // Apply copies this width over the width held in the working Pen.
        edtLineWidth->setRange(1, 99);
        lineRow->addWidget(cboLineStyle);
        lineRow->addWidget(buddyLabel(QStringLiteral("Grubość linii:"), edtLineWidth, tsFrame));
        lineRow->addWidget(edtLineWidth);
        lineRow->addWidget(new QLabel(QStringLiteral("pkt."), tsFrame));
        g->addLayout(lineRow, 4, 0, 1, 2);
        auto* place = named(new QGroupBox(QStringLiteral(" Położenie i rozmiar w mm "), tsFrame), "gbPlace");
        auto* pg = new QGridLayout(place);
        NEdtLeft = MillimetreEdit(place, "NEdtLeft", 0.0);
        NEdtTop = MillimetreEdit(place, "NEdtTop", 0.0);
        NEdtWidth = MillimetreEdit(place, "NEdtWidth", 0.01);
        NEdtHeight = MillimetreEdit(place, "NEdtHeight", 0.01);
        pg->addWidget(buddyLabel(QStringLiteral("X"), NEdtLeft, place), 0, 0);
        pg->addWidget(NEdtLeft, 0, 1);
        pg->addWidget(buddyLabel(QStringLiteral("Y"), NEdtTop, place), 0, 2);
        pg->addWidget(NEdtTop, 0, 3);
        pg->addWidget(buddyLabel(QStringLiteral("Szerokość"), NEdtWidth, place), 1, 0);
        pg->addWidget(NEdtWidth, 1, 1);
        pg->addWidget(buddyLabel(QStringLiteral("Wysokość"), NEdtHeight, place), 1, 2);
        pg->addWidget(NEdtHeight, 1, 3);
        g->addWidget(place, 5, 0, 1, 2);
        g->setRowStretch(6, 1);
    }

    // ---- "Tekst" ----
    tsText = named(new QWidget, "tsText");
    {
        auto* g = new QGridLayout(tsText);
        edtLabel = named(new QLineEdit(tsText), "edtLabel");
        g->addWidget(buddyLabel(QStringLiteral("Etykieta"), edtLabel, tsText), 0, 0);
        g->addWidget(edtLabel, 0, 1);
        btnTextFont = named(new QPushButton(QStringLiteral("Czcionka tekstu ..."), tsText), "btnTextFont");
        btnLabelFont = named(new QPushButton(QStringLiteral("Czcionka etykiety ..."), tsText), "btnLabelFont");
        g->addWidget(btnLabelFont, 0, 2);
        g->addWidget(btnTextFont, 1, 2);
        edtText = named(new QLineEdit(tsText), "edtText");
        // Only one of edtText and memoText is visible at a time; MultiLineClicked and Fill switch
        // between them.
        memoText = named(new QPlainTextEdit(tsText), "memoText");
        chkMultiLine = named(new QCheckBox(QStringLiteral("Wiele linii tekstu"), tsText), "chkMultiLine");
        g->addWidget(chkMultiLine, 1, 0, 1, 2);
        g->addWidget(edtText, 2, 0, 1, 3);
        g->addWidget(memoText, 3, 0, 1, 3);
        rgTextHor = named(new TRadioGroup(QStringLiteral(" Wyrównanie w poziomie "), HorItems(), tsText), "rgTextHor");
        rgTextVer = named(new TRadioGroup(QStringLiteral(" Wyrównanie w pionie "), VerItems(), tsText), "rgTextVer");
        auto* row = new QHBoxLayout;
        row->addWidget(rgTextHor);
        row->addWidget(rgTextVer);
        g->addLayout(row, 4, 0, 1, 3);
        chkTextRotate = named(new QCheckBox(QStringLiteral("Odwróć tekst"), tsText), "chkTextRotate");
        g->addWidget(chkTextRotate, 5, 0, 1, 3);
    }

    // ---- "Grafika" ----
    tsPicture = named(new QWidget, "tsPicture");
    {
        auto* g = new QGridLayout(tsPicture);
        imgPicture = named(new QLabel(tsPicture), "imgPicture");
        // ShowPicture scales the preview to this fixed size.
        imgPicture->setFixedSize(200, 150);
        imgPicture->setFrameShape(QFrame::Box);
        imgPicture->setAlignment(Qt::AlignCenter);
        lblPictureName = named(new QLabel(kNoPicture, tsPicture), "lblPictureName");
        g->addWidget(imgPicture, 0, 0, 3, 1);
        g->addWidget(lblPictureName, 3, 0);
        btnLoadPicture = named(new QPushButton(QStringLiteral("Wczytaj ..."), tsPicture), "btnLoadPicture");
        btnPastePicture = named(new QPushButton(QStringLiteral("Wklej ze schowka"), tsPicture), "btnPastePicture");
        btnClearPicture = named(new QPushButton(QStringLiteral("Wyczyść"), tsPicture), "btnClearPicture");
        g->addWidget(btnLoadPicture, 0, 1);
        g->addWidget(btnPastePicture, 1, 1);
        g->addWidget(btnClearPicture, 2, 1);
        // In Apply, index 0 sets Stretch, index 1 resizes the frame to the picture, and index 2
        // does neither. Only 0 and 2 can come back through Fill, because Stretch is a single flag.
        rbStretch = named(new TRadioGroup(QString(),
                                          {QStringLiteral("Dopasuj do ramki"), QStringLiteral("Dopasuj do rysunku"),
                                           QStringLiteral("Zachowaj rozmiary")},
                                          tsPicture),
                          "rbStretch");
        // Index 0 stores the whole image and trims the file name to its last part. Index 1 keeps
        // the full path and sets Storage to 1.
        rbKeepInDB = named(new TRadioGroup(QStringLiteral(" Zapisz w bazie "),
                                           {QStringLiteral("cały obrazek"), QStringLiteral("skrót do pliku")}, tsPicture),
                           "rbKeepInDB");
        g->addWidget(rbStretch, 4, 0);
        g->addWidget(rbKeepInDB, 4, 1);
    }

    // ---- "Funkcja licząca" ----
    tsFunction = named(new QWidget, "tsFunction");
    {
        auto* g = new QGridLayout(tsFunction);
        edtFunctionName = named(new QLineEdit(tsFunction), "edtFunctionName");
        g->addWidget(buddyLabel(QStringLiteral("Nazwa"), edtFunctionName, tsFunction), 0, 0);
        g->addWidget(edtFunctionName, 0, 1);
        lstbxFunctList = named(new QListWidget(tsFunction), "lstbxFunctList");
        g->addWidget(lstbxFunctList, 1, 0, 3, 2);
        btnNameFont = named(new QPushButton(QStringLiteral("Czcionka nazwy ..."), tsFunction), "btnNameFont");
        btnResultFont = named(new QPushButton(QStringLiteral("Czcionka rezultatu ..."), tsFunction), "btnResultFont");
        g->addWidget(btnNameFont, 0, 2);
        g->addWidget(btnResultFont, 1, 2);
        rgFunctHor = named(new TRadioGroup(QStringLiteral(" Wyrównanie w poziomie "), HorItems(), tsFunction), "rgFunctHor");
        rgFunctVer = named(new TRadioGroup(QStringLiteral(" Wyrównanie w pionie "), VerItems(), tsFunction), "rgFunctVer");
        auto* row = new QHBoxLayout;
        row->addWidget(rgFunctHor);
        row->addWidget(rgFunctVer);
        g->addLayout(row, 4, 0, 1, 3);
        chkFunctRotate = named(new QCheckBox(QStringLiteral("Odwróć tekst"), tsFunction), "chkFunctRotate");
        chkBarCode = named(new QCheckBox(QStringLiteral("Kod kreskowy"), tsFunction), "chkBarCode");
        g->addWidget(chkFunctRotate, 5, 0);
        g->addWidget(chkBarCode, 5, 1);
    }

    PageControl->addTab(tsFrame, QStringLiteral("Ramka"));
    PageControl->addTab(tsText, QStringLiteral("Tekst"));
    PageControl->addTab(tsPicture, QStringLiteral("Grafika"));
    PageControl->addTab(tsFunction, QStringLiteral("Funkcja licząca"));

    root->addLayout(OkCancelHelpRow(this, btnOK, btnCancel, btnHelp));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // The help topic follows the kind chosen at the moment of the click.
    connect(btnHelp, &QPushButton::clicked, this, [this] { ui::Help::context(HelpContext()); });
    ui::Help::hideWithoutFile(btnHelp);

    connect(cboKind, &QComboBox::currentIndexChanged, this, [this] { ShowKindPages(); });
    // The colour, font and edge handlers change only the working copies; nothing reaches the
    // object before Apply.
    connect(btnLineColor, &QPushButton::clicked, this, [this] { ChooseLayoutColor(Pen.Color, this); });
    connect(btnFillColor, &QPushButton::clicked, this, [this] { ChooseLayoutColor(Brush.Color, this); });
    // clicked fires only on user action, not on setChecked. This lets SyncEdges and Fill set the
    // boxes without rewriting BorderType.
    const std::pair<QCheckBox*, int> edges[] = {{chkTop, btTop}, {chkBottom, btBottom}, {chkLeft, btLeft}, {chkRight, btRight}};
    for (const auto& [box, bit] : edges)
        connect(box, &QCheckBox::clicked, this, [this, box = box, bit = bit] { EdgeClicked(box, bit); });
    connect(chkRoundRect, &QCheckBox::clicked, this, [this] { RoundClicked(); });
    // toggled does not fire when setChecked leaves the state unchanged, which is why Fill also
    // sets this button's visibility itself.
    connect(chkTransparent, &QCheckBox::toggled, this, [this](bool on) { btnFillColor->setVisible(!on); });
    connect(chkMultiLine, &QCheckBox::clicked, this, [this] { MultiLineClicked(); });
    // The text and calculated tabs edit the same two fonts: the body and result buttons share
    // BodyFont, and the label and name buttons share LabelFont.
    connect(btnTextFont, &QPushButton::clicked, this, [this] { ChooseLayoutFont(BodyFont, this); });
    connect(btnResultFont, &QPushButton::clicked, this, [this] { ChooseLayoutFont(BodyFont, this); });
    connect(btnLabelFont, &QPushButton::clicked, this, [this] { ChooseLayoutFont(LabelFont, this); });
    connect(btnNameFont, &QPushButton::clicked, this, [this] { ChooseLayoutFont(LabelFont, this); });
    connect(btnLoadPicture, &QPushButton::clicked, this, [this] { LoadPicture(); });
    connect(btnPastePicture, &QPushButton::clicked, this, [this] { PastePicture(); });
    connect(btnClearPicture, &QPushButton::clicked, this, [this] { ClearPicture(); });
    // Fill blocks this signal while it selects the stored function, so the saved name is not
    // replaced.
    connect(lstbxFunctList, &QListWidget::currentRowChanged, this, [this] { FunctionPicked(); });

    // addItems already made row 0 current before the connection existed, so this emits nothing and
    // ShowKindPages has to be called by hand.
    cboKind->setCurrentIndex(0);
    ShowKindPages();
    // Start values for an object with no picture; Fill sets both again from the object.
    rbStretch->SetItemIndex(2);
    rbKeepInDB->SetItemIndex(0);
    ShowPicture();
}

int TPrnObjPropDlg::ChosenKind() const
{
    // currentIndex is -1 when nothing is selected. Clamping turns that into kind 0, so help and
    // Apply never see a negative kind.
    return std::max(0, cboKind->currentIndex());
}

int TPrnObjPropDlg::HelpContext() const
{
    // For example, combo row 3 gives 12303.
    return BaseHelpContext + ChosenKind();
}

void TPrnObjPropDlg::ShowKindPages()
{
    const int kind = ChosenKind();
    // The frame tab is never hidden, so every kind keeps its frame settings; each other tab shows
    // only for its own kinds.
    PageControl->setTabVisible(PageControl->indexOf(tsText), kind == otText || kind == otLabeledText);
    PageControl->setTabVisible(PageControl->indexOf(tsPicture), kind == otPicture);
    PageControl->setTabVisible(PageControl->indexOf(tsFunction), kind == otCalculated);
    QWidget* page = tsFrame;
    if (kind == otText || kind == otLabeledText)
        page = tsText;
    else if (kind == otPicture)
        page = tsPicture;
    else if (kind == otCalculated)
        page = tsFunction;
    PageControl->setCurrentWidget(page);
    // Only a labelled text has a label to edit.
    edtLabel->setEnabled(kind == otLabeledText);
    btnLabelFont->setEnabled(kind == otLabeledText);
}

void TPrnObjPropDlg::SyncEdges()
{
    // Round corners override the edges: all four boxes show as checked and are locked. BorderType
    // keeps its edge bits, so unticking round brings them back.
    const bool round = BorderType & btRoundRect;
    chkRoundRect->setChecked(round);
    const std::pair<QCheckBox*, int> edges[] = {{chkTop, btTop}, {chkBottom, btBottom}, {chkLeft, btLeft}, {chkRight, btRight}};
    for (const auto& [box, bit] : edges) {
        box->setChecked(round || (BorderType & bit));
        box->setEnabled(!round);
    }
}

void TPrnObjPropDlg::EdgeClicked(QCheckBox* box, int bit)
{
    // Only this one bit of the working BorderType changes; the round bit and the other edges are
    // left as they are.
    if (box->isChecked())
        BorderType |= bit;
    else
        BorderType &= ~bit;
}

void TPrnObjPropDlg::RoundClicked()
{
    if (chkRoundRect->isChecked())
        BorderType |= btRoundRect;
    else
        BorderType &= ~btRoundRect;
    // Unlocked, the edges show the bits they will save, not the round look.
    SyncEdges();
}

void TPrnObjPropDlg::MultiLineClicked()
{
    // Going back to a single line keeps only the first memo line. The next switch to many lines
    // overwrites the memo from edtText, so "a\nb" ends as "a".
    const bool many = chkMultiLine->isChecked();
    if (many) {
        memoText->setPlainText(edtText->text());
    } else {
        edtText->setText(memoText->toPlainText().split(QLatin1Char('\n')).value(0));
    }
    memoText->setVisible(many);
    edtText->setVisible(!many);
}

void TPrnObjPropDlg::FunctionPicked()
{
    const int row = lstbxFunctList->currentRow();
    // Rejects -1 and the single placeholder row shown when there is no value list, because
    // m_valueNames is empty then.
    if (row < 0 || row >= m_valueNames.size())
        return;
    const QString name = edtFunctionName->text();
    // A name the user typed stays; a name from the list follows the choice.
    if (name.isEmpty() || m_valueNames.contains(name))
        edtFunctionName->setText(m_valueNames[row]);
}

void TPrnObjPropDlg::ShowPicture()
{
    // The image is scaled with its aspect ratio kept: a 400 by 100 image shows as 200 by 50 in the
    // 200 by 150 preview.
    if (Picture.Picture.isNull())
        imgPicture->clear();
    else
        imgPicture->setPixmap(QPixmap::fromImage(
            Picture.Picture.scaled(imgPicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // An empty picture shows the placeholder whatever FileName holds.
    lblPictureName->setText(Picture.Empty ? kNoPicture : Picture.FileName);
}

void TPrnObjPropDlg::LoadPicture()
{
    const QString path = ui::Pickers::openFile(this, QStringLiteral("Wczytaj rysunek"),
                                               QStringLiteral("Windows bitmap (*.bmp);;Obrazy (*.bmp *.png *.jpg *.jpeg)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // Decoding into a separate object leaves the current Picture untouched when the error below is
    // shown. An unopened file skips SetData and goes through the same null check.
    TMyPicture loaded;
    if (file.open(QIODevice::ReadOnly))
        loaded.SetData(file.readAll());
    if (loaded.Picture.isNull()) {
        ui::MessageBox::error(QStringLiteral("Nie można odczytać rysunku z pliku ") + QFileInfo(path).fileName(),
                              ui::MessageBox::Button::Ok, QString(), this);
        return;
    }
    Picture.SetData(loaded.Data());
    // The full path is kept here; Apply trims it to the last part unless the link option is
    // chosen.
    Picture.FileName = path;
    Picture.Empty = false;
    // A file-based picture may be stored as a link again, which undoes the lock that PastePicture
    // sets.
    rbKeepInDB->setEnabled(true);
    ShowPicture();
    // The label shows only the file name, padded like the placeholder, while FileName keeps the
    // full path.
    lblPictureName->setText(QStringLiteral(" ") + QFileInfo(path).fileName() + QStringLiteral(" "));
}

void TPrnObjPropDlg::PastePicture()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // No clipboard data and data without an image both give a null image, which leads to the
    // message below.
    const QImage image = data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
    if (image.isNull()) {
        ui::MessageBox::information(QStringLiteral("Schowek nie zawiera grafiki bitowej !"),
                                    ui::MessageBox::Button::Ok, QString(), this);
        return;
    }
    Picture.SetImage(image);
    // The name has no separators, so Apply's trimming leaves it as it is.
    Picture.FileName = QStringLiteral(" Rysunek ");
    Picture.Empty = false;
    // A pasted image has no file to link to, so storage is forced to the whole image and the
    // choice is locked.
    rbKeepInDB->SetItemIndex(0);
    rbKeepInDB->setEnabled(false);
    ShowPicture();
}

void TPrnObjPropDlg::ClearPicture()
{
    // The storage and stretch choices are left as they were.
    Picture.SetImage(QImage());
    Picture.FileName = kNoPicture;
    Picture.Empty = true;
    ShowPicture();
}

void TPrnObjPropDlg::Fill(const TPrintedObject& o)
{
    // Used only by Apply's fit-to-picture sizing. An object on a page takes the page's scale;
    // otherwise it uses its own.
    m_pixelsPerMM = o.Page() ? o.Page()->PixelsPerMM : o.PixelsPerMM;
    // Kinds past otCalculated have no combo row and show as row 0.
    cboKind->setCurrentIndex(int(o.Kind()) <= int(otCalculated) ? int(o.Kind()) : 0);
    // setCurrentIndex emits nothing when the row does not change, so the tabs are refreshed
    // explicitly.
    ShowKindPages();

    Brush = o.Frame.Brush;
    Pen = o.Frame.Pen;
    BorderType = o.Frame.BorderType;
    // Must follow the BorderType copy. The edge boxes are never read back; Apply writes BorderType
    // itself.
    SyncEdges();
    NEdtLeft->setValue(o.MMLeft());
    NEdtTop->setValue(o.MMTop());
    NEdtWidth->setValue(o.MMWidth());
    NEdtHeight->setValue(o.MMHeight());
    chkDesigned->setChecked(o.Designed);
    edtLineWidth->setValue(o.Frame.Pen.Width);
    switch (o.Frame.Pen.Style) {
    case psSolid: cboLineStyle->setCurrentIndex(0); break;
    case psDot: cboLineStyle->setCurrentIndex(1); break;
    case psDash: cboLineStyle->setCurrentIndex(2); break;
    default: cboLineStyle->setCurrentIndex(-1); break;   // kept as it is
    }
    chkTransparent->setChecked(o.Frame.Transparent);
    btnFillColor->setVisible(!o.Frame.Transparent);

    // Both tabs share one stored alignment, so the text and calculated groups start equal, and
    // Apply reads the pair that matches the kind.
    for (TRadioGroup* g : {rgTextHor, rgFunctHor})
        g->SetItemIndex(int(o.AlignmentHor));
    for (TRadioGroup* g : {rgTextVer, rgFunctVer})
        g->SetItemIndex(int(o.AlignmentVer));
    // The object's own value list wins over its page's. With neither, the list shows one
    // placeholder row and m_valueNames stays empty.
    const TValueList* values = o.ValueList ? o.ValueList : (o.Page() ? o.Page()->ValueList : nullptr);
    m_valueNames.clear();
    lstbxFunctList->clear();
    if (values) {
        for (int i = 0; i < values->Count(); ++i)
            m_valueNames << values->GetName(i);
        lstbxFunctList->addItems(m_valueNames);
    } else {
        lstbxFunctList->addItem(QStringLiteral("brak"));
    }

    // Without a body or label text object, the fonts keep their current values, which on a fresh
    // dialog are the layout defaults.
    if (o.BodyText)
        BodyFont = o.BodyText->Font;
    if (o.LabelText)
        LabelFont = o.LabelText->Font;
    // Only a labelled text loads its label here; for a calculated object, LabelText holds the
    // function name instead.
    if (o.LabelText && o.Kind() == otLabeledText)
        edtLabel->setText(o.LabelText->Text);
    const bool textKind = o.Kind() == otText || o.Kind() == otLabeledText;
    // Non-text kinds always start as single-line.
    chkMultiLine->setChecked(textKind && o.MultiLine);
    chkTextRotate->setChecked(o.Rotate180);
    chkFunctRotate->setChecked(o.Rotate180);
    if (textKind && o.BodyText) {
        if (o.MultiLine)
            memoText->setPlainText(o.BodyText->Text.join(QLatin1Char('\n')));
        else
            edtText->setText(o.BodyText->Text.value(0));
    }
    // Set directly because setChecked does not emit clicked, so MultiLineClicked never runs here.
    memoText->setVisible(chkMultiLine->isChecked());
    edtText->setVisible(!chkMultiLine->isChecked());

    if (o.Picture) {
        // Picture is a working copy; the object's own picture changes only in Apply.
        Picture = *o.Picture;
        if (Picture.Empty)
            Picture.FileName = kNoPicture;
        // The link option is enabled only for a picture already stored as a link; loading a file
        // enables it later.
        rbKeepInDB->SetItemIndex(o.Picture->Storage == 1 ? 1 : 0);
        rbKeepInDB->setEnabled(o.Picture->Storage == 1);
        // A false Stretch reopens as index 2, including a frame that was resized to its picture
        // with index 1.
        rbStretch->SetItemIndex(o.Picture->Stretch ? 0 : 2);
    } else {
        Picture = TMyPicture();
        Picture.FileName = kNoPicture;
        rbKeepInDB->SetItemIndex(0);
        rbKeepInDB->setEnabled(false);
        rbStretch->SetItemIndex(2);
    }
    ShowPicture();

    if (o.Kind() == otCalculated) {
        // Blocked so that FunctionPicked does not replace the name with the list entry.
        lstbxFunctList->blockSignals(true);
        if (values)
            lstbxFunctList->setCurrentRow(o.FunctionIndex);
        lstbxFunctList->blockSignals(false);
        edtFunctionName->setText(o.LabelText ? o.LabelText->Text : QString());
        chkBarCode->setChecked(o.BarCode);
    }
}

void TPrnObjPropDlg::Apply(TPrintedObject& o) const
{
    // Position and size are set before SetKind; the picture branch below may overwrite width and
    // height again.
    o.SetMMTop(NEdtTop->value());
    o.SetMMLeft(NEdtLeft->value());
    o.SetMMWidth(NEdtWidth->value());
    o.SetMMHeight(NEdtHeight->value());
    const auto kind = TObjectKind(ChosenKind());
    o.SetKind(kind);
    // Pen is copied whole, and then its style and width are replaced from the controls. A line
    // style of -1 keeps Pen's own style.
    o.Frame.Brush = Brush;
    o.Frame.Pen = Pen;
    o.Frame.BorderType = BorderType;
    o.Frame.Transparent = chkTransparent->isChecked();
    o.Designed = chkDesigned->isChecked();
    switch (cboLineStyle->currentIndex()) {
    case 0: o.Frame.Pen.Style = psSolid; break;
    case 1: o.Frame.Pen.Style = psDot; break;
    case 2: o.Frame.Pen.Style = psDash; break;
    default: break;
    }
    o.Frame.Pen.Width = edtLineWidth->value();

    // Only the chosen kind's controls are read; the controls on hidden tabs are ignored.
    switch (kind) {
    case otText:
    case otLabeledText:
        // A radio index of -1 (nothing selected) falls back to the first alignment.
        o.AlignmentHor = TAlignmentHor(std::max(0, rgTextHor->ItemIndex()));
        o.AlignmentVer = TAlignmentVer(std::max(0, rgTextVer->ItemIndex()));
        o.MultiLine = chkMultiLine->isChecked();
        o.Rotate180 = chkTextRotate->isChecked();
        o.BodyText->Font = BodyFont;
        // A single line is stored as a one-element list. The memo is split at every newline, so a
        // trailing newline adds an empty last line.
        o.BodyText->Text = o.MultiLine ? memoText->toPlainText().split(QLatin1Char('\n')) : QStringList{edtText->text()};
        if (kind == otLabeledText) {
            o.LabelText->Font = LabelFont;
            o.LabelText->Text = edtLabel->text();
        }
        break;
    case otPicture: {
        TMyPicture& p = *o.Picture;
        p = Picture;
        // Storing the whole image keeps only the last part of the path, a link keeps the full
        // path, and the placeholder name is left unchanged.
        if (p.FileName != kNoPicture && rbKeepInDB->ItemIndex() == 0)
            p.FileName = BareName(p.FileName);
        p.Storage = rbKeepInDB->ItemIndex() == 1 ? 1 : 0;
        p.Stretch = rbStretch->ItemIndex() == 0;
        // Fit to picture sets the frame size to (pen width + picture pixels) / pixels per mm. For
        // example, a 200-pixel-wide picture with pen width 1 at 96/25.4 pixels per mm gives 201 /
        // 3.78 ≈ 53.2 mm.
        if (rbStretch->ItemIndex() == 1 && !p.Picture.isNull()) {
            o.SetMMWidth((o.Frame.Pen.Width + p.Picture.width()) / m_pixelsPerMM);
            o.SetMMHeight((o.Frame.Pen.Width + p.Picture.height()) / m_pixelsPerMM);
        }
        break;
    }
    case otCalculated:
        o.LabelText->Font = LabelFont;
        o.BodyText->Font = BodyFont;
        o.AlignmentHor = TAlignmentHor(std::max(0, rgFunctHor->ItemIndex()));
        o.AlignmentVer = TAlignmentVer(std::max(0, rgFunctVer->ItemIndex()));
        // Without value names the list holds only its placeholder, so the stored FunctionIndex is
        // kept.
        if (!m_valueNames.isEmpty() && lstbxFunctList->currentRow() >= 0)
            o.FunctionIndex = lstbxFunctList->currentRow();
        // The function name is stored in the label text, which Fill reads back into
        // edtFunctionName.
        o.LabelText->Text = edtFunctionName->text();
        o.BarCode = chkBarCode->isChecked();
        o.Rotate180 = chkFunctRotate->isChecked();
        break;
    default:
        break;
    }
}

bool TPrnObjPropDlg::FrameProperty(TPrintedObject& object, QWidget* parent)
{
    // The dialog lives on the stack. Fill runs before exec and Apply only on OK, so cancelling or
    // closing leaves the object untouched.
    TPrnObjPropDlg dlg(parent);
    dlg.Fill(object);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.Apply(object);
    return true;
}
