/*
 * The sales document editor window. It builds its controls in code, loads a stored document or
 * starts a new one in the TDocument it owns, and copies each edit from a control into that
 * document as it happens. Control signals go to handlers that return at once while Loading is set;
 * LoadingScope raises that flag around every fill done by code. Each real change calls
 * SetModified, which turns the main button between saving and printing. Lines are edited through
 * TSpecEditForm, and then the grid, the detail panel and the VAT summary are rebuilt from the
 * document. Saving asks for a save mode, can check and issue stock, and puts the numbering fields
 * back when it fails.
 */
#include "documents/sales/TDokumentForm.h"

#include "core/startup/Startup.h"
#include "core/controls/FormBuild.h"

#include "core/startup/TSetup.h"
#include "core/settings/TConfigForm.h"
#include "documents/sales/SaveModes.h"
#include "platform/report/ReportSystem.h"
#include "core/Util.h"
#include "core/controls/TEditAlign.h"
#include "core/controls/TElideLabel.h"
#include "core/controls/THistoryComboBox.h"
#include "core/controls/TNiceTab.h"
#include "core/controls/TNumEditAlign.h"
#include "core/controls/TSQLComboBox.h"
#include "core/controls/TVLMStringGrid.h"
#include "documents/currencies/Currency.h"
#include "documents/numbering/Numbering.h"
#include "documents/sales/SaveDocument.h"
#include "documents/sales/TDocument.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/sales/TSaveAsForm.h"
#include "documents/sales/TSpecEditForm.h"
#include "documents/goods/TTowaryForm.h"
#include "documents/sales/TfrmNotInMagInfo.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PolishFormat.h"
#include "platform/ui/CloseQuestion.h"
#include "platform/ui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the first editor constructed and cleared by its destructor. Editor() creates the window
// through the start-up code while it is null.
TDokumentForm* DokumentForm = nullptr;
// Empty until the program's start-up sets it. While empty, PrintCommand returns false and the
// "&Drukuj" button stays disabled.
std::function<bool(TDokumentForm&)> TDokumentForm::PrintDocument;
// When unset, SaveCommand simply skips telling the document list about the saved document.
std::function<void(int, int)> TDokumentForm::ShowSavedDocument;

using Btn = ui::MessageBox::Button;

namespace {

// The empty date of the document's date fields (day 0 of the date numbers).
const QDate kNoDate(1899, 12, 30);

// Dereferences the global Setup without checking it, so the settings must be loaded before any
// editor method runs.
const TSetup& settings()
{
    return *Setup;
}

// Trims the padding FormatMoney may add, so that the alignment of each grid cell and label places
// the number.
QString money(double value)
{
    return FormatMoney(value).trimmed();
}

// The currency entries read "symbol name" (see the combo's SQL), so the first word is the currency
// symbol. Example: "EUR something" gives "EUR"; an empty text gives an empty string.
QString firstWord(const QString& text)
{
    return text.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

// With a buddy, the '&' mnemonic in the caption text moves the focus to that control.
QLabel* caption(const QString& text, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// A value label of the payer or recipient: selectable, elided by its layout.
QLabel* valueLabel(const char* name, QWidget* parent)
{
    // The Ignored horizontal policy lets the layout shrink the label below its text, down to 40
    // pixels, so a long address cannot widen the window.
    auto* l = named(new QLabel(parent), name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(40);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

// A customer's name: one longer than its label ends in "…", whole in the tip.
QLabel* nameLabel(const char* name, QWidget* parent)
{
    // The bold font sets the customer's name apart from the address lines beneath it.
    auto* l = named(new TElideLabel(parent), name);
    l->setMinimumWidth(40);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    return l;
}

// Columns of the lines grid.
enum SpecColumn { colLp, colNazwa, colCena, colJm, colIlosc, colBrutto, colCount };

// Draws the lines grid: every name line of a line on its own text line, the
// numbers right-aligned and the number and unit centred.
class SpecGridDelegate : public QStyledItemDelegate
{
public:
    // Keeps the form so it can read Doc and LineHeight. The grid is its parent, so the delegate is
    // deleted along with the grid.
    SpecGridDelegate(TDokumentForm* form, TVLMStringGrid* grid)
        : QStyledItemDelegate(grid), m_form(form), m_grid(grid)
    {
    }

    // Paints the whole cell itself: the highlight colour for the selected row, otherwise alternate
    // base colours by row parity, and then the text.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& pal = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        painter->save();
        painter->fillRect(r, selected ? pal.color(QPalette::Highlight)
                                      : (index.row() % 2 ? pal.color(QPalette::AlternateBase) : pal.color(QPalette::Base)));
        // Text is drawn only when the document has lines. The single blank row SetRowHeights keeps
        // for an empty document stays empty even if stale text is left in it.
        if (m_form->Doc && m_form->Doc->ItemCount() > 0) {
            painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
            painter->setFont(option.font);
            painter->setClipRect(r);
            const QFontMetrics fm(option.font);
            const int gridLine = 1;
            // The margin is 4 pixels: two one-pixel grid lines plus 2 pixels of padding.
            const int margin = 2 * gridLine + 2;
            const QString text = index.data(Qt::DisplayRole).toString();
            // The name cell splits the text on '\n' and draws part i at i * LineHeight below the
            // top. Example: with a line spacing of 16, three parts sit at 3, 19 and 35 pixels
            // down. SetRowHeights makes the row tall enough for them.
            if (index.column() == colNazwa) {
                const int h = m_form->LineHeight();
                const QStringList lines = text.split(QLatin1Char('\n'));
                for (int i = 0; i < lines.size(); ++i)
                    painter->drawText(QRect(r.left() + gridLine + 3, r.top() + gridLine + 2 + i * h, r.width() - 6, h),
                                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
            } else {
                // The other cells are one text line high. The row number and unit columns are
                // centred, and the rest are right-aligned.
                const QRect cell(r.left() + margin, r.top() + margin, r.width() - 2 * margin, fm.height());
                const int align = index.column() == colLp || index.column() == colJm ? Qt::AlignHCenter : Qt::AlignRight;
                painter->drawText(cell, align | Qt::AlignTop | Qt::TextSingleLine, text);
            }
        }
        // The focus frame is drawn only while the grid itself holds the focus, so a grid without
        // focus shows just the highlight.
        if (option.state & QStyle::State_HasFocus && m_grid->hasFocus()) {
            QStyleOptionFocusRect fo;
            fo.initFrom(m_grid);
            fo.rect = r.adjusted(1, 1, -1, -1);
            m_grid->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, painter, m_grid);
        }
        painter->restore();
    }

private:
    TDokumentForm* m_form;
    TVLMStringGrid* m_grid;
};

// A framed panel, used for the line detail strip under the grid.
QFrame* panel(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

} // namespace

// ---------------------------------------------------------------------------
// Small controls of the window

TNullableDateEdit::TNullableDateEdit(QWidget* parent, Empty empty) : TDateEdit(parent, empty) {}

// Any date on or before kNoDate, an invalid one included, is shown as empty instead of as a real
// date.
void TNullableDateEdit::SetDate(const QDate& d)
{
    setDate(d > kNoDate ? d : QDate());
}

// clicked is emitted only after the normal release handling and only when the label is enabled.
void TClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (isEnabled())
        emit clicked();
}

// ---------------------------------------------------------------------------

// Sets Loading for the life of the scope and puts back what it was.
class TDokumentForm::LoadingScope
{
public:
    // Keeps the earlier value and puts it back, so scopes nest: an inner scope ending inside an
    // outer one leaves Loading true.
    explicit LoadingScope(TDokumentForm& form) : m_form(form), m_was(form.Loading) { form.Loading = true; }
    ~LoadingScope() { m_form.Loading = m_was; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    TDokumentForm& m_form;
    bool m_was;
};

// Asks the start-up code for the window only when none has been registered yet.
TDokumentForm* TDokumentForm::Editor()
{
    if (!DokumentForm)
        TStartup::EnsureCurrentForm(QStringLiteral("DokumentForm"));
    return DokumentForm;
}

// Only the first instance becomes the global DokumentForm. A later instance keeps it pointing at
// the earlier one.
TDokumentForm::TDokumentForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    if (!DokumentForm)
        DokumentForm = this;
    setObjectName(QStringLiteral("DokumentForm"));
    setProperty("helpContext", kHelpContext);
    setWindowTitle(QStringLiteral("Wprowadzanie dokumentu"));
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);
    // The close question is asked only while the document is modified; an unmodified editor always
    // closes.
    ui::AskBeforeClosing(*this, [this] {
        return !m_modified
               || ui::MessageBox::confirmation(QString::fromUtf8("Dokument nie został zapisany.\rCzy zaniechać edycji ?"),
                                               Btn::Yes | Btn::No, QString(), this)
                      == Btn::Yes;
    });

    // The form owns the document. Doc is a plain pointer to it, which the delegate and other code
    // read.
    m_doc = std::make_unique<TDocument>();
    Doc = m_doc.get();

    ReportPrinter = new report::ReportSystem(this);
    ReportPrinter->setObjectName(QStringLiteral("ReportPrinter"));
    ReportPrinter->setTexts(QStringLiteral("Ustawienia"), QStringLiteral("Status drukowania"),
                            QStringLiteral("Podgląd wydruku"), QStringLiteral("Tworzę stronę %p"),
                            QStringLiteral("Drukuję stronę %p"));
    ReportPrinter->defaultOrientation = report::Orientation::Landscape;
    ReportPrinter->modalPreview = true;

    // BuildWindow must come before HookControls, whose connections need the controls. WatchKeys
    // comes last so that every child built so far gets the key filter.
    BuildWindow();
    HookControls();
    WatchKeys(this);

    {
        // The payment list and currency list are filled under Loading, so filling them neither
        // writes into the document nor marks it modified.
        LoadingScope loading(*this);
        Forma_plat->SetIniSection(QStringLiteral("Platnosc"));
        Forma_plat->SetMaxHistoryLength(20);
        // If the history cannot be loaded, the list is emptied and the default forms below are
        // used. Their order matters: SimpleChange treats index 0 as payment with no days.
        try {
            Forma_plat->LoadHistory();
        } catch (...) {
            Forma_plat->clear();
        }
        if (Forma_plat->count() == 0)
            Forma_plat->addItems({QString::fromUtf8("Gotówka"), QStringLiteral("Przelew"), QStringLiteral("Czek"),
                                  QStringLiteral("Karta"), QStringLiteral("Zal. poczt."), QStringLiteral("Rozl. b.g."),
                                  QStringLiteral("wg umowy")});
        LoadCurrencyList();
    }
    // Sets the buttons to their starting state and, with no lines yet, enables the pricing and
    // currency choices.
    SetModified(false);
    resize(880, 640);
}

TDokumentForm::~TDokumentForm()
{
    if (DokumentForm == this)
        DokumentForm = nullptr;
}

// Created on first use and parented to the form, which deletes it.
TSpecEditForm* TDokumentForm::SpecEditor()
{
    if (!m_specEditor)
        m_specEditor = new TSpecEditForm(this);
    return m_specEditor;
}

// ---------------------------------------------------------------------------
// Building the window

void TDokumentForm::BuildWindow()
{
    // Top to bottom: tool bar, header, the stacked pages and the tab strip that switches them.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 6, 8, 6);
    root->setSpacing(6);

    // Top bar: line commands, the total, print parameters and the two main buttons.
    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    // Tool buttons never take the focus, so clicking one leaves the focus in the grid or the edit
    // being used.
    auto toolButton = [this](const char* name, const QString& text, const QString& tip, QStyle::StandardPixmap icon) {
        auto* b = named(new QToolButton(this), name);
        b->setText(text);
        b->setToolTip(tip);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    AddSpecSB = toolButton("AddSpecSB", QStringLiteral("Dodaj"), QString::fromUtf8("Dodaj pozycję (Ctrl+A)"),
                           QStyle::SP_FileDialogNewFolder);
    KorSpecSB = toolButton("KorSpecSB", QStringLiteral("Popraw"), QStringLiteral("Modyfikuj pozycję"),
                           QStyle::SP_FileDialogDetailedView);
    DelSpecSB = toolButton("DelSpecSB", QString::fromUtf8("Usuń"), QString::fromUtf8("Usuń pozycję"),
                           QStyle::SP_TrashIcon);
    bar->addWidget(AddSpecSB);
    bar->addWidget(KorSpecSB);
    bar->addWidget(DelSpecSB);
    bar->addStretch(1);

    // TotalAmount shows the document's full gross total, lines outside VAT included; RefreshTotals
    // fills it.
    auto* totalCaption = new QLabel(QStringLiteral("Razem brutto:"), this);
    TotalAmount = named(new QLabel(this), "TotalAmount");
    QFont big = TotalAmount->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    TotalAmount->setFont(big);
    TotalAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TotalAmount->setMinimumWidth(150);
    TotalAmount->setStyleSheet(QStringLiteral("QLabel { background: #f3f6fa; border: 1px solid #c5d0dc; "
                                              "border-radius: 3px; padding: 1px 10px; color: #1f3550; }"));
    bar->addWidget(totalCaption);
    bar->addWidget(TotalAmount);
    bar->addSpacing(12);

    spbParamDruk = toolButton("spbParamDruk", QString(), QStringLiteral("Parametry wydruku"),
                              QStyle::SP_FileDialogInfoView);
    // The print parameters come with printing.
    spbParamDruk->setEnabled(false);
    // The text and icons of both main buttons are set by UpdateMainButton from the modified state.
    PrintSaveBitBtn = named(new QPushButton(this), "PrintSaveBitBtn");
    CloseCancelBitBtn = named(new QPushButton(this), "CloseCancelBitBtn");
    PrintSaveBitBtn->setMinimumWidth(100);
    CloseCancelBitBtn->setMinimumWidth(100);
    PrintSaveBitBtn->setAutoDefault(false);
    CloseCancelBitBtn->setAutoDefault(false);
    bar->addWidget(spbParamDruk);
    bar->addWidget(PrintSaveBitBtn);
    bar->addWidget(CloseCancelBitBtn);
    root->addLayout(bar);

    root->addWidget(BuildHeader());

    // The page order, lines then totals then extras, matches the NiceTab1 tabs, the SelectTab
    // indexes 0 to 2 and the Ctrl+1 to Ctrl+3 keys.
    Notebook = named(new QStackedWidget(this), "Notebook");
    Notebook->addWidget(BuildLinesPage());
    Notebook->addWidget(BuildTotalsPage());
    Notebook->addWidget(BuildExtrasPage());
    root->addWidget(Notebook, 1);

    NiceTab1 = named(new TNiceTab(this), "NiceTab1");
    NiceTab1->SetTabs({QStringLiteral("Pozycje"), QStringLiteral("Sumy"), QStringLiteral("Dodatki")});
    NiceTab1->SetTabActiveBold(true);
    root->addWidget(NiceTab1);

    // Never shown. ShowOperator and ClearEditor keep the operator's names in them.
    OperFirstName = named(new QLabel(this), "OperFirstName");
    OperLastName = named(new QLabel(this), "OperLastName");
    OperFirstName->hide();
    OperLastName->hide();
}

QWidget* TDokumentForm::BuildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    // The document: number, kind, dates and payment.
    auto* docBox = new QGroupBox(QStringLiteral("Dokument"), header);
    auto* g = new QGridLayout(docBox);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);

    // The 20-character limit matches NumerStr, and SaveDocument also takes at most the first 20
    // characters.
    FakNumer = named(new TEditAlign(docBox), "FakNumer");
    FakNumer->SetAlignment(taRightJustify);
    FakNumer->setMaxLength(20);
    FakNumer->setMinimumWidth(150);
    QFont numberFont = FakNumer->font();
    numberFont.setBold(true);
    FakNumer->setFont(numberFont);
    // Clicking the kind caption switches between a VAT invoice and a bill (DocTypeLabelClick).
    DocTypeLabel = named(new TClickLabel(docBox), "DocTypeLabel");
    DocTypeLabel->setToolTip(QString::fromUtf8("Kliknij tutaj aby zmienić typ dokumentu"));
    DocTypeLabel->setCursor(Qt::PointingHandCursor);
    QFont kindFont = DocTypeLabel->font();
    kindFont.setPointSizeF(kindFont.pointSizeF() * 1.35);
    kindFont.setBold(true);
    DocTypeLabel->setFont(kindFont);
    DocTypeLabel->setStyleSheet(QStringLiteral("color: #1f4e8c;"));

    g->addWidget(caption(QStringLiteral("Nr:"), docBox, FakNumer), 0, 0);
    g->addWidget(FakNumer, 0, 1, 1, 2);
    g->addWidget(DocTypeLabel, 0, 3, 1, 3);

    // These three dates use the Refused mode, unlike the order, advance and payment dates further
    // on, which keep their default empty mode.
    DataWyst = named(new TNullableDateEdit(docBox, TDateEdit::Empty::Refused), "DataWyst");
    DataSprz = named(new TNullableDateEdit(docBox, TDateEdit::Empty::Refused), "DataSprz");
    g->addWidget(caption(QStringLiteral("Wystawienia:"), docBox, DataWyst), 1, 0);
    g->addWidget(DataWyst, 1, 1, 1, 2);
    g->addWidget(caption(QString::fromUtf8("Sprzedaży:"), docBox, DataSprz), 1, 3);
    g->addWidget(DataSprz, 1, 4, 1, 2);

    // The 0 to 365 range also bounds DataPlatDateChange, which clamps the days worked out from a
    // picked due date.
    IleDni = named(new QSpinBox(docBox), "IleDni");
    IleDni->setRange(0, 365);
    IleDni->setAlignment(Qt::AlignRight);
    DataPlat = named(new TNullableDateEdit(docBox, TDateEdit::Empty::Refused), "DataPlat");
    DataPlat->SetCaption(QString::fromUtf8("Termin płatności"));
    // Not editable, so only listed forms can be chosen. The chosen index is what PlatnoscForma
    // stores.
    Forma_plat = named(new THistoryComboBox(docBox), "Forma_plat");
    Forma_plat->setEditable(false);
    Forma_plat->setMinimumWidth(110);
    g->addWidget(caption(QStringLiteral("Dni:"), docBox, IleDni), 2, 0);
    g->addWidget(IleDni, 2, 1);
    g->addWidget(DataPlat, 2, 2);
    g->addWidget(caption(QStringLiteral("Forma:"), docBox, Forma_plat), 2, 3);
    g->addWidget(Forma_plat, 2, 4, 1, 2);
    g->setColumnStretch(5, 1);
    row->addWidget(docBox, 5);

    // The payer.
    auto* payerBox = new QGroupBox(QString::fromUtf8("Płatnik"), header);
    auto* p = new QGridLayout(payerBox);
    p->setHorizontalSpacing(6);
    p->setVerticalSpacing(2);
    FirmySB = named(new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("&Kartoteka"), payerBox),
                    "FirmySB");
    FirmySB->setAutoDefault(false);
    Platnik = valueLabel("Platnik", payerBox);
    EditPlatAdr_nazwa = nameLabel("EditPlatAdr_nazwa", payerBox);
    EditPlatAdr_ulica = valueLabel("EditPlatAdr_ulica", payerBox);
    EditPlatAdr_adres = valueLabel("EditPlatAdr_adres", payerBox);
    EditPlatNIP = valueLabel("EditPlatNIP", payerBox);
    EditPlatRegon = valueLabel("EditPlatRegon", payerBox);
    // The numbers are never cut, however narrow the window gets.
    EditPlatNIP->setMinimumWidth(EditPlatNIP->fontMetrics().horizontalAdvance(QStringLiteral("PL 000-000-00-00")));
    EditPlatRegon->setMinimumWidth(EditPlatRegon->fontMetrics().horizontalAdvance(QStringLiteral("00000000000000")));
    VAT_upowaz = valueLabel("VAT_upowaz", payerBox);
    // Hidden. It holds the customer's VAT status, which FirmySBClick copies into Doc->VAT when a
    // payer is picked.
    CBPlatVAT = named(new QCheckBox(QStringLiteral("VAT"), payerBox), "CBPlatVAT");
    CBPlatVAT->hide();

    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(FirmySB);
    codeRow->addSpacing(6);
    codeRow->addWidget(caption(QStringLiteral("Kod:"), payerBox));
    codeRow->addSpacing(4);
    codeRow->addWidget(Platnik, 1);
    p->addLayout(codeRow, 0, 0, 1, 4);
    p->addWidget(EditPlatAdr_nazwa, 1, 0, 1, 4);
    p->addWidget(EditPlatAdr_ulica, 2, 0, 1, 4);
    p->addWidget(EditPlatAdr_adres, 3, 0, 1, 4);
    p->addWidget(caption(QStringLiteral("NIP:"), payerBox), 4, 0);
    p->addWidget(EditPlatNIP, 4, 1);
    p->addWidget(caption(QStringLiteral("Regon:"), payerBox), 4, 2);
    p->addWidget(EditPlatRegon, 4, 3);
    p->addWidget(caption(QString::fromUtf8("Upoważniony:"), payerBox), 5, 0);
    p->addWidget(VAT_upowaz, 5, 1, 1, 3);
    p->setColumnStretch(1, 1);
    p->setColumnStretch(3, 1);
    row->addWidget(payerBox, 4);
    return header;
}

QWidget* TDokumentForm::BuildLinesPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pgPozycje"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    // Row heights, texts and the name column's width are all managed by code: SetRowHeights and
    // FitNameColumn.
    SpecGrid = named(new TVLMStringGrid(page), "SpecGrid");
    SpecGrid->setColumnCount(colCount);
    SpecGrid->SetHCol({QStringLiteral("L.p."), QString::fromUtf8("Nazwa towaru/usługi"), QStringLiteral("Cena"),
                       QStringLiteral("j.m."), QString::fromUtf8("Ilość"), QString::fromUtf8("Wartość brutto")});
    SpecGrid->setItemDelegate(new SpecGridDelegate(this, SpecGrid));
    SpecGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SpecGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SpecGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SpecGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SpecGrid->setAlternatingRowColors(true);
    SpecGrid->setWordWrap(false);
    SpecGrid->horizontalHeader()->setSectionsMovable(true);
    SpecGrid->horizontalHeader()->setHighlightSections(false);
    // Fixed resize mode and a one-pixel minimum let SetRowHeights give each row exactly the height
    // its name lines need.
    SpecGrid->verticalHeader()->setMinimumSectionSize(1);
    SpecGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SpecGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Starting widths. FitNameColumn then gives the name column whatever width is left.
    const int widths[colCount] = {30, 200, 80, 40, 65, 100};
    for (int c = 0; c < colCount; ++c)
        SpecGrid->setColumnWidth(c, widths[c]);
    layout->addWidget(SpecGrid, 1);

    DetailPanel = named(panel(page), "DetailPanel");
    auto* d = new QGridLayout(DetailPanel);
    d->setContentsMargins(8, 4, 8, 4);
    d->setHorizontalSpacing(14);
    d->setVerticalSpacing(0);
    // Each entry points at the member to fill, so a single loop creates every value label and
    // stores it in its member.
    struct Detail {
        QLabel** label;
        const char* name;
        const char* caption;
    };
    const Detail details[] = {
        {&CenaBazowa, "CenaBazowa", "Cena bazowa"}, {&Rabat, "Rabat", "Rabat %"},
        {&CenaJedn, "CenaJedn", "Cena netto"},       {&CenaBrutto, "CenaBrutto", "Cena brutto"},
        {&Ilosc, "Ilosc", "Ilość"},                  {&WartoscNetto, "WartoscNetto", "Wartość netto"},
        {&StawkaVAT, "StawkaVAT", "VAT %"},          {&WartoscVAT, "WartoscVAT", "Kwota VAT"},
        {&WartoscBrutto, "WartoscBrutto", "Wartość brutto"},
    };
    // One column per value, with a small grey caption above and the value below it.
    int c = 0;
    for (const Detail& item : details) {
        auto* cap = new QLabel(QString::fromUtf8(item.caption), DetailPanel);
        QFont small = cap->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        cap->setFont(small);
        cap->setStyleSheet(QStringLiteral("color: palette(mid);"));
        cap->setAlignment(Qt::AlignRight);
        *item.label = named(new QLabel(DetailPanel), item.name);
        (*item.label)->setAlignment(Qt::AlignRight);
        (*item.label)->setMinimumWidth(56);
        d->addWidget(cap, 0, c);
        d->addWidget(*item.label, 1, c);
        d->setColumnStretch(c, 1);
        ++c;
    }
    layout->addWidget(DetailPanel);

    SpecPopup = new QMenu(this);
    SpecPopup->setObjectName(QStringLiteral("SpecPopup"));
    miDodajPozycje = SpecPopup->addAction(QString::fromUtf8("Dodaj pozycję"));
    miUsunPozycje = SpecPopup->addAction(QString::fromUtf8("Usuń pozycję"));
    miModyfikujPozycje = SpecPopup->addAction(QString::fromUtf8("Modyfikuj pozycję"));
    SpecPopup->addSeparator();
    EnableSpecDetail = SpecPopup->addAction(QString::fromUtf8("&Szczegóły specyfikacji"));
    EnableSpecDetail->setObjectName(QStringLiteral("EnableSpecDetail"));
    EnableSpecDetail->setCheckable(true);
    // Checked at start. Unchecking it hides the panel, and ShowLineDetail then returns at once.
    EnableSpecDetail->setChecked(true);
    miParametryWydruku = SpecPopup->addAction(QStringLiteral("Parametry wydruku ..."));
    // The print parameters come with printing.
    miParametryWydruku->setEnabled(false);
    return page;
}

QWidget* TDokumentForm::BuildTotalsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pgSumy"));
    auto* cols = new QHBoxLayout(page);
    cols->setContentsMargins(0, 0, 0, 0);
    cols->setSpacing(8);

    auto* left = new QVBoxLayout;
    auto* order = new QGroupBox(QString::fromUtf8("Zamówienie"), page);
    auto* og = new QGridLayout(order);
    EditZamow_znak = named(new QLineEdit(order), "EditZamow_znak");
    EditZamow_znak->setMaxLength(30);
    // The order date may be empty. ClearEditor empties it and the document stores it empty.
    EditZamow_data = named(new TNullableDateEdit(order), "EditZamow_data");
    EditZamow_data->SetCaption(QString::fromUtf8("Zamówienie z dnia"));
    EditOsoba = named(new QLineEdit(order), "EditOsoba");
    og->addWidget(caption(QStringLiteral("Znak:"), order, EditZamow_znak), 0, 0);
    og->addWidget(EditZamow_znak, 0, 1);
    og->addWidget(caption(QStringLiteral("z dnia:"), order, EditZamow_data), 0, 2);
    og->addWidget(EditZamow_data, 0, 3);
    og->addWidget(caption(QString::fromUtf8("Odebrał(a):"), order, EditOsoba), 1, 0);
    og->addWidget(EditOsoba, 1, 1, 1, 3);
    og->setColumnStretch(1, 1);
    left->addWidget(order);

    auto* recipient = new QGroupBox(QStringLiteral("Odbiorca"), page);
    auto* rg = new QGridLayout(recipient);
    rg->setVerticalSpacing(2);
    OdbiorcaSB = named(new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Kar&toteka"), recipient),
                       "OdbiorcaSB");
    OdbiorcaSB->setAutoDefault(false);
    Odbiorca = valueLabel("Odbiorca", recipient);
    EditOdbiorcaAdr_nazwa = nameLabel("EditOdbiorcaAdr_nazwa", recipient);
    EditOdbiorcaAdr_ulica = valueLabel("EditOdbiorcaAdr_ulica", recipient);
    EditOdbiorcaAdr_adres = valueLabel("EditOdbiorcaAdr_adres", recipient);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(OdbiorcaSB);
    codeRow->addSpacing(6);
    codeRow->addWidget(caption(QStringLiteral("Kod:"), recipient));
    codeRow->addSpacing(4);
    codeRow->addWidget(Odbiorca, 1);
    rg->addLayout(codeRow, 0, 0);
    rg->addWidget(EditOdbiorcaAdr_nazwa, 1, 0);
    rg->addWidget(EditOdbiorcaAdr_ulica, 2, 0);
    rg->addWidget(EditOdbiorcaAdr_adres, 3, 0);
    left->addWidget(recipient);

    // Tab leaves the notes instead of typing a tab, so the keyboard can move past them.
    EditInfo = named(new QPlainTextEdit(page), "EditInfo");
    EditInfo->setTabChangesFocus(true);
    left->addWidget(caption(QStringLiteral("Uwagi:"), page, EditInfo));
    left->addWidget(EditInfo, 1);
    cols->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    // Row 0 is the bold total row marked "X". The rows below it list the rates in the order of the
    // GetRate getters (see RefreshTotals).
    VatSumGrid = named(new TVLMStringGrid(page), "VatSumGrid");
    VatSumGrid->setColumnCount(4);
    VatSumGrid->SetHCol({QString(), QStringLiteral("Netto"), QStringLiteral("VAT"), QStringLiteral("Brutto")});
    const int widths[4] = {44, 96, 96, 96};
    for (int c = 0; c < 4; ++c)
        VatSumGrid->setColumnWidth(c, widths[c]);
    VatSumGrid->horizontalHeader()->setStretchLastSection(true);
    VatSumGrid->verticalHeader()->setDefaultSectionSize(VatSumGrid->fontMetrics().height() + 8);
    VatSumGrid->setSelectionMode(QAbstractItemView::NoSelection);
    VatSumGrid->setFocusPolicy(Qt::NoFocus);
    VatSumGrid->OnGetAlignment = [](TVLMStringGrid*, int, int col, TAlignment& a) {
        a = col == 0 ? taCenter : taRightJustify;
    };
    VatSumGrid->OnGetCellColor = [](TVLMStringGrid*, int row, int, TGridDrawState, QColor&, QFont& font, QColor&) {
        if (row == 0)
            font.setBold(true);
    };
    right->addWidget(caption(QStringLiteral("Podsumowanie VAT:"), page, VatSumGrid));
    right->addWidget(VatSumGrid, 1);

    auto* paid = new QGroupBox(QString::fromUtf8("Zapłata"), page);
    auto* pg = new QGridLayout(paid);
    // Both radio buttons sit in one group box, so Qt makes them exclusive.
    NieZaplacCB = named(new QRadioButton(QString::fromUtf8("Niezapłacona"), paid), "NieZaplacCB");
    ZaplaconaCB = named(new QRadioButton(QString::fromUtf8("Zapłacona dnia:"), paid), "ZaplaconaCB");
    edtZaplataData = named(new TNullableDateEdit(paid), "edtZaplataData");
    edtZaplataData->SetCaption(QString::fromUtf8("Zapłacona dnia"));
    edtZaplataKwota = named(new TNumEditAlign(paid), "edtZaplataKwota");
    edtZaplataKwota->SetAlignment(taRightJustify);
    edtZaplataKwota->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    pg->addWidget(NieZaplacCB, 0, 0, 1, 2);
    pg->addWidget(ZaplaconaCB, 1, 0);
    pg->addWidget(edtZaplataData, 1, 1);
    pg->addWidget(caption(QStringLiteral("Kwota:"), paid, edtZaplataKwota), 2, 0, Qt::AlignRight);
    pg->addWidget(edtZaplataKwota, 2, 1);
    right->addWidget(paid);
    cols->addLayout(right, 2);
    return page;
}

QWidget* TDokumentForm::BuildExtrasPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pgDodatki"));
    auto* cols = new QHBoxLayout(page);
    cols->setContentsMargins(0, 0, 0, 0);
    cols->setSpacing(8);

    auto* left = new QVBoxLayout;
    auto* advance = new QGroupBox(QStringLiteral("Zaliczka"), page);
    auto* ag = new QGridLayout(advance);
    edtZaliczkaData = named(new TNullableDateEdit(advance), "edtZaliczkaData");
    edtZaliczkaKwota = named(new TNumEditAlign(advance), "edtZaliczkaKwota");
    edtZaliczkaKwota->SetAlignment(taRightJustify);
    edtZaliczkaKwota->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    ag->addWidget(caption(QStringLiteral("Data pobrania:"), advance, edtZaliczkaData), 0, 0);
    ag->addWidget(edtZaliczkaData, 0, 1);
    ag->addWidget(caption(QStringLiteral("Kwota:"), advance, edtZaliczkaKwota), 0, 2);
    ag->addWidget(edtZaliczkaKwota, 0, 3);
    ag->setColumnStretch(3, 1);
    left->addWidget(advance);

    auto* extra = new QGroupBox(QStringLiteral("Pola dodatkowe"), page);
    auto* eg = new QGridLayout(extra);
    // Pointers to the members, so the loop can create each edit and label and store it in the
    // right member.
    QLineEdit** edits[] = {&edtUser_1, &edtUser_2, &edtUser_3, &edtUser_4, &edtUser_5};
    QLabel** labels[] = {&lblUser_1, &lblUser_2, &lblUser_3, &lblUser_4, &lblUser_5};
    // The labels get no text here. FormActivate sets their captions from the settings each time
    // the window is shown.
    for (int i = 0; i < 5; ++i) {
        *edits[i] = new QLineEdit(extra);
        (*edits[i])->setObjectName(QStringLiteral("edtUser_%1").arg(i + 1));
        (*edits[i])->setMaxLength(99);
        *labels[i] = new QLabel(extra);
        (*labels[i])->setObjectName(QStringLiteral("lblUser_%1").arg(i + 1));
        (*labels[i])->setBuddy(*edits[i]);
        eg->addWidget(*labels[i], i, 0);
        eg->addWidget(*edits[i], i, 1);
    }
    eg->setColumnStretch(1, 1);
    left->addWidget(extra);
    left->addStretch(1);
    cols->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    auto* bank = new QGroupBox(QStringLiteral("Rachunek wystawcy"), page);
    auto* bg = new QGridLayout(bank);
    // Editable, with NoInsert, so typed text never enters the list. The length limits match the
    // document's 50- and 99-character bank fields.
    cboNazwaBanku = named(new QComboBox(bank), "cboNazwaBanku");
    cboNazwaBanku->setEditable(true);
    cboNazwaBanku->setInsertPolicy(QComboBox::NoInsert);
    cboNazwaBanku->lineEdit()->setMaxLength(50);
    cboRachunek = named(new QComboBox(bank), "cboRachunek");
    cboRachunek->setEditable(true);
    cboRachunek->setInsertPolicy(QComboBox::NoInsert);
    cboRachunek->lineEdit()->setMaxLength(99);
    for (QComboBox* c : {cboNazwaBanku, cboRachunek}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(20);
    }
    bg->addWidget(caption(QStringLiteral("Bank:"), bank, cboNazwaBanku), 0, 0);
    bg->addWidget(cboNazwaBanku, 0, 1);
    bg->addWidget(caption(QStringLiteral("Nr r-ku:"), bank, cboRachunek), 1, 0);
    bg->addWidget(cboRachunek, 1, 1);
    bg->setColumnStretch(1, 1);
    right->addWidget(bank);

    auto* currencyRow = new QHBoxLayout;
    cboWalutaDokumentu = named(new TSQLComboBox(page), "cboWalutaDokumentu");
    // Each entry shows "symbol table-name" and carries WalutaTabelaNo as its key. firstWord takes
    // the symbol back out of the shown text.
    cboWalutaDokumentu->SetSQL({QStringLiteral("select Waluta.Symbol || ' ' || WalutaTabela.Nazwa as Nazwa, "
                                               "WalutaTabela.WalutaTabelaNo"),
                                QStringLiteral("from Waluta, WalutaTabela"),
                                QStringLiteral("where Waluta.WalutaNo=WalutaTabela.WalutaNo"),
                                QStringLiteral("order by Nazwa")});
    cboWalutaDokumentu->SetNameFieldView(QStringLiteral("Nazwa"));
    cboWalutaDokumentu->SetNameKeyField(QStringLiteral("WalutaTabelaNo"));
    currencyRow->addWidget(caption(QStringLiteral("Waluta dokumentu:"), page, cboWalutaDokumentu));
    currencyRow->addWidget(cboWalutaDokumentu, 1);
    right->addLayout(currencyRow);

    auto* choices = new QHBoxLayout;
    // Item 0 means net prices and item 1 gross prices. In the discount group item 0 is a discount
    // on the price.
    rdgCenyNetto = named(new TRadioGroup(QStringLiteral(" Stosuj ... "),
                                         {QStringLiteral("Ceny netto"), QStringLiteral("Ceny brutto")}, page),
                         "rdgCenyNetto");
    rdgRabatOdCeny = named(new TRadioGroup(QStringLiteral(" Rabat ... "),
                                           {QStringLiteral("Od ceny pozycji"), QString::fromUtf8("Od wartości pozycji")},
                                           page),
                           "rdgRabatOdCeny");
    choices->addWidget(rdgCenyNetto);
    choices->addWidget(rdgRabatOdCeny);
    right->addLayout(choices);
    right->addStretch(1);
    cols->addLayout(right, 2);
    return page;
}

// Each handler checks Loading first, so code that fills controls under a LoadingScope neither
// writes into the document nor marks it modified.
void TDokumentForm::HookControls()
{
    connect(AddSpecSB, &QToolButton::clicked, this, [this] { AddLine(); });
    connect(KorSpecSB, &QToolButton::clicked, this, [this] { ChangeLine(); });
    connect(DelSpecSB, &QToolButton::clicked, this, [this] { DeleteLine(); });
    connect(miDodajPozycje, &QAction::triggered, this, [this] { AddLine(); });
    connect(miUsunPozycje, &QAction::triggered, this, [this] { DeleteLine(); });
    connect(miModyfikujPozycje, &QAction::triggered, this, [this] { ChangeLine(); });
    connect(EnableSpecDetail, &QAction::toggled, this, [this](bool on) {
        DetailPanel->setVisible(on);
        ShowLineDetail(CurrentLine());
    });
    connect(SpecGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { SpecPopup->popup(SpecGrid->viewport()->mapToGlobal(pos)); });
    connect(SpecGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { ChangeLine(); });
    connect(SpecGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        ShowLineDetail(row + 1);
    });

    connect(PrintSaveBitBtn, &QPushButton::clicked, this, [this] { PrintSaveBitBtnClick(); });
    connect(CloseCancelBitBtn, &QPushButton::clicked, this, [this] { CloseCancelBitBtnClick(); });

    connect(NiceTab1, &TNiceTab::tabIndexChanged, this, [this](int i) { Notebook->setCurrentIndex(i); });
    connect(DocTypeLabel, &TClickLabel::clicked, this, [this] { DocTypeLabelClick(); });
    connect(FirmySB, &QPushButton::clicked, this, [this] { FirmySBClick(); });
    connect(OdbiorcaSB, &QPushButton::clicked, this, [this] { OdbiorcaSBClick(); });

    // A change of issue date or of days goes to RecalcDates, which also resets the sale date to
    // the issue date.
    connect(DataWyst, &TDateEdit::dateChanged, this, [this] { RecalcDates(); });
    connect(IleDni, &QSpinBox::valueChanged, this, [this] { RecalcDates(); });
    connect(DataPlat, &TDateEdit::dateChanged, this, [this] { DataPlatDateChange(); });

    connect(Forma_plat, &QComboBox::activated, this, [this] { SimpleChange(Forma_plat); });
    connect(DataSprz, &TDateEdit::dateChanged, this, [this] { SimpleChange(DataSprz); });
    connect(FakNumer, &QLineEdit::textEdited, this, [this] { SimpleChange(FakNumer); });
    connect(EditInfo, &QPlainTextEdit::textChanged, this, [this] { SimpleChange(EditInfo); });
    connect(EditOsoba, &QLineEdit::textEdited, this, [this] { SimpleChange(EditOsoba); });
    connect(EditZamow_data, &TDateEdit::dateChanged, this, [this] { SimpleChange(EditZamow_data); });
    connect(EditZamow_znak, &QLineEdit::textEdited, this, [this] { SimpleChange(EditZamow_znak); });
    for (QLineEdit* e : {edtUser_1, edtUser_2, edtUser_3, edtUser_4, edtUser_5})
        connect(e, &QLineEdit::textEdited, this, [this, e] { SimpleChange(e); });
    connect(edtZaliczkaData, &TDateEdit::dateChanged, this, [this] { SimpleChange(edtZaliczkaData); });
    // The amount edits report only when the focus leaves them, not on each keystroke.
    edtZaliczkaKwota->OnExit = [this](TEditAlign*) { SimpleChange(edtZaliczkaKwota); };

    connect(ZaplaconaCB, &QRadioButton::clicked, this, [this] { ZaplacChange(); });
    connect(NieZaplacCB, &QRadioButton::clicked, this, [this] { ZaplacChange(); });
    connect(edtZaplataData, &TDateEdit::dateChanged, this, [this] { ZaplacChange(); });
    edtZaplataKwota->OnExit = [this](TEditAlign*) { ZaplacChange(); };

    connect(rdgCenyNetto, &TRadioGroup::clicked, this, [this] { rdgCenyNettoClick(); });
    connect(rdgRabatOdCeny, &TRadioGroup::clicked, this, [this] { rdgRabatOdCenyClick(); });
    // Only a pick in the list changes the currency. Setting the key from code elsewhere goes
    // through TakeCurrencyRate directly.
    cboWalutaDokumentu->OnClick = [this](TSQLComboBox*) { cboWalutaDokumentuListPick(); };
    connect(cboNazwaBanku, &QComboBox::activated, this, [this] { cboNazwaBankuChange(); });
    // Typing the bank or account only marks the document modified. SaveCommand copies both texts
    // into the document.
    connect(cboNazwaBanku->lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!Loading)
            SetModified(true);
    });
    connect(cboRachunek, &QComboBox::activated, this, [this] {
        if (!Loading)
            SetModified(true);
    });
    connect(cboRachunek->lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!Loading)
            SetModified(true);
    });
}

// The form sees its keys first: the shortcuts work wherever the focus is.
void TDokumentForm::WatchKeys(QWidget* root)
{
    // Only widgets that exist at the time of the call are watched; widgets created later, such as
    // the lazily made line editor, are not.
    for (QWidget* w : root->findChildren<QWidget*>())
        w->installEventFilter(this);
}

namespace {

bool isFormShortcut(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    // Ctrl is required and Alt refused. Shift makes no difference.
    if (!(m & Qt::ControlModifier) || (m & Qt::AltModifier))
        return false;
    switch (e->key()) {
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_A:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TDokumentForm::HandleFormKey(QKeyEvent* e)
{
    if (!isFormShortcut(e))
        return false;
    // Qt's key codes for 1 to 3 follow each other, so Ctrl+1, Ctrl+2 and Ctrl+3 give tabs 0, 1 and
    // 2.
    if (e->key() == Qt::Key_A)
        AddLine();
    else
        SelectTab(e->key() - Qt::Key_1);
    return true;
}

bool TDokumentForm::eventFilter(QObject* watched, QEvent* event)
{
    // Accepting the ShortcutOverride stops the focused widget from using the key itself, for
    // example a line edit's Ctrl+A select-all. The key then comes back as a KeyPress that this
    // filter handles.
    if (event->type() == QEvent::ShortcutOverride) {
        if (isFormShortcut(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (HandleFormKey(ke))
            return true;
        // Enter in the grid edits the current line instead of moving to the next row.
        if (watched == SpecGrid && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            ChangeLine();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDokumentForm::keyPressEvent(QKeyEvent* event)
{
    if (HandleFormKey(event))
        return;
    // A bare Escape acts like the Close/Cancel button, so an unsaved document still gets the close
    // question.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CloseCancelBitBtn->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The name column is refitted on every resize, so the grid fills the window's width.
void TDokumentForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitNameColumn();
}

void TDokumentForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The extra-field captions are re-read from the settings each time the window is shown.
    FormActivate();
    FitNameColumn();
}

void TDokumentForm::FormActivate()
{
    const TSetup& s = settings();
    const QString captions[] = {s.DocUser1, s.DocUser2, s.DocUser3, s.DocUser4, s.DocUser5};
    QLabel* labels[] = {lblUser_1, lblUser_2, lblUser_3, lblUser_4, lblUser_5};
    for (int i = 0; i < 5; ++i)
        labels[i]->setText(captions[i] + QLatin1Char(':'));
}

// The name column takes what the other columns and the scroll bar leave.
void TDokumentForm::FitNameColumn()
{
    int others = 0;
    for (int c = 0; c < colCount; ++c)
        if (c != colNazwa)
            others += SpecGrid->columnWidth(c);
    const int scroll = SpecGrid->verticalScrollBar()->sizeHint().width();
    // Example: the other columns 30+80+40+65+100 = 315, a grid 900 wide with a 1-pixel frame and a
    // 17-pixel scroll bar give 900-2-315-17-6 = 560. A result below 120 is raised to 120.
    const int width = SpecGrid->width() - 2 * SpecGrid->frameWidth() - others - scroll - 6;
    SpecGrid->setColumnWidth(colNazwa, std::max(120, width));
}

void TDokumentForm::SelectTab(int index)
{
    // Any index other than 0 to 2 is ignored.
    if (index < 0 || index > 2)
        return;
    NiceTab1->SetTabIndex(index);
    Notebook->setCurrentIndex(index);
}

// ---------------------------------------------------------------------------
// Entry points

void TDokumentForm::NewDocument()
{
    // Declining the question keeps the current document exactly as it is.
    if (!ConfirmDiscard())
        return;
    ClearEditor();
    PrepareEditor();
    setWindowTitle(QStringLiteral("Nowy dokument"));
    SelectTab(0);
    show();
    raise();
    activateWindow();
    SpecGrid->setFocus();
}

bool TDokumentForm::LoadForCommand(int documentNo)
{
    if (!ConfirmDiscard())
        return false;
    // A failed load resets the editor to a new document, so it never shows a half-loaded one; the
    // caller then gets false.
    try {
        LoadDocument(documentNo);
    } catch (...) {
        ShowError(std::current_exception());
        ClearEditor();
        PrepareEditor();
        setWindowTitle(QStringLiteral("Nowy dokument"));
        return false;
    }
    PrepareEditor();
    return true;
}

void TDokumentForm::EditCurrentDocument(int documentNo)
{
    if (!LoadForCommand(documentNo))
        return;
    // A pro forma document opens marked modified, so the main button shows "&Zapisz" at once.
    SetModified(Doc->ProForma);
    setWindowTitle(QStringLiteral("Poprawianie dokumentu"));
    SelectTab(0);
    show();
    raise();
    activateWindow();
    SpecGrid->setFocus();
}

void TDokumentForm::PrintCurrentDocument(int documentNo)
{
    // LastPrintDone stays false unless the load succeeded and the print returned true. The
    // document list reads it after calling this method.
    LastPrintDone = false;
    if (!LoadForCommand(documentNo))
        return;
    SetModified(false);
    UpdateMainButton();
    setWindowTitle(QStringLiteral("Poprawianie dokumentu"));
    LastPrintDone = PrintCommand();
}

// ---------------------------------------------------------------------------
// The editor's state

void TDokumentForm::SetModified(bool modified)
{
    // The pricing choices and the currency can be changed only while the document has no lines.
    const bool noLines = Doc->ItemCount() == 0;
    rdgCenyNetto->setEnabled(noLines);
    rdgRabatOdCeny->setEnabled(noLines);
    // Prices already entered are in the document's currency.
    cboWalutaDokumentu->setEnabled(noLines);
    // The buttons follow the state on every call: a document loaded over an
    // unchanged new one is unmodified too, yet must show "&Drukuj".
    const bool changed = modified != m_modified;
    m_modified = modified;
    UpdateMainButton();
    if (changed)
        ShowLineDetail(CurrentLine());
}

void TDokumentForm::UpdateMainButton()
{
    if (m_modified) {
        PrintSaveBitBtn->setText(QStringLiteral("&Zapisz"));
        PrintSaveBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
        PrintSaveBitBtn->setEnabled(true);
        CloseCancelBitBtn->setText(QStringLiteral("&Anuluj"));
        CloseCancelBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    } else {
        PrintSaveBitBtn->setText(QStringLiteral("&Drukuj"));
        PrintSaveBitBtn->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
        // Printing from the editor comes with the report dispatcher; a new
        // document has nothing to print until it changes.
        PrintSaveBitBtn->setEnabled(static_cast<bool>(PrintDocument) && !Doc->IsNew);
        CloseCancelBitBtn->setText(QStringLiteral("&Zamknij"));
        CloseCancelBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    }
}

bool TDokumentForm::ConfirmDiscard()
{
    if (!m_modified)
        return true;
    return ui::MessageBox::confirmation(
               QString::fromUtf8("Dotychczas opracowywany dokument nie został\rzapisany. Czy kontynuować?"),
               Btn::Yes | Btn::No, QString(), this) == Btn::Yes;
}

void TDokumentForm::ClearEditor()
{
    // Everything happens under one LoadingScope, so the controls' change signals neither write
    // back into the document nor mark it modified.
    LoadingScope loading(*this);
    const TSetup& s = settings();
    Doc->Clear();
    // What the screen shows empty is stored empty.
    Doc->ZamowienieData = QDate();
    Doc->ZaplataData = QDate();

    m_payerCode = 0;
    m_recipientCode = 0;
    Platnik->clear();
    // "?" marks payer fields with no payer chosen, and "jak wyżej" marks a recipient that is the
    // payer.
    for (QLabel* l : {EditPlatAdr_nazwa, EditPlatAdr_adres, EditPlatAdr_ulica, EditPlatNIP})
        l->setText(QStringLiteral("?"));
    EditPlatRegon->clear();
    VAT_upowaz->clear();
    Odbiorca->clear();
    EditOdbiorcaAdr_nazwa->setText(QString::fromUtf8("jak wyżej"));
    EditOdbiorcaAdr_adres->clear();
    EditOdbiorcaAdr_ulica->clear();
    EditOsoba->clear();
    CBPlatVAT->setChecked(true);
    ShowKindCaption();
    OperFirstName->setText(s.Imie);
    OperLastName->setText(s.Nazwisko);

    DataWyst->SetDate(ui::Clock::today());
    DataSprz->SetDate(DataWyst->Date());
    // The default payment index is used only if the list is long enough. Otherwise no form is
    // selected, though the document still stores the default index.
    Forma_plat->setCurrentIndex(s.DefaultPayment < Forma_plat->count() ? s.DefaultPayment : -1);
    Doc->PlatnoscForma = s.DefaultPayment;
    IleDni->setValue(s.DefaultPayDays);
    LoadCurrencyList();
    // The default currency is chosen by its symbol. With no match the combo keeps its earlier
    // selection.
    SelectCurrencyBySymbol(cboWalutaDokumentu, s.DefWalutaStr);
    // The date rule.
    DataPlat->SetDate(DataWyst->Date().addDays(IleDni->value()));
    DataSprz->SetDate(DataWyst->Date());
    // Copies the dates now in the controls into the document, since the control signals were
    // silenced.
    StoreDates();

    // The number field shows "ProForma" until a save gives the document its number.
    FakNumer->setText(QStringLiteral("ProForma"));
    NieZaplacCB->setChecked(true);
    edtZaplataData->SetDate(QDate());
    edtZaplataKwota->SetValue(0);
    EditZamow_znak->clear();
    EditZamow_data->SetDate(QDate());
    for (QLineEdit* e : {edtUser_1, edtUser_2, edtUser_3, edtUser_4, edtUser_5})
        e->clear();
    EditInfo->clear();
    edtZaliczkaKwota->SetValue(Doc->ZaliczkaKwota);
    edtZaliczkaData->SetDate(Doc->ZaliczkaData);
    rdgCenyNetto->SetItemIndex(Doc->CenyNetto ? 0 : 1);
    rdgRabatOdCeny->SetItemIndex(Doc->RabatOdCeny ? 0 : 1);
    // Runs under Loading, so it puts the selected currency, rate table and today's rate into the
    // document without marking it modified.
    cboWalutaDokumentuListPick();
    LoadBanks();
    FormActivate();
    RefreshTotals();
    // With no lines this leaves one blank row in the grid.
    SetRowHeights();
    ShowLineDetail(CurrentLine());
}

void TDokumentForm::LoadDocument(int documentNo)
{
    // LoadFromTable runs before any control changes, so when it throws the controls are untouched
    // and LoadForCommand resets the editor.
    LoadingScope loading(*this);
    Doc->LoadFromTable(documentNo);

    FakNumer->setText(Doc->NumerStr);
    m_payerCode = Doc->PlatnikNo;
    m_recipientCode = Doc->OdbiorcaNo;
    DataWyst->SetDate(Doc->DataWyst);
    DataSprz->SetDate(Doc->DataSprz);
    IleDni->setValue(Doc->PlatnoscDni);
    DataPlat->SetDate(Doc->PlatnoscData);
    EditZamow_znak->setText(Doc->ZamowienieZnak);
    EditZamow_data->SetDate(Doc->ZamowienieData);
    // A stored payment index outside the list selects no form.
    Forma_plat->setCurrentIndex(Doc->PlatnoscForma >= 0 && Doc->PlatnoscForma < Forma_plat->count() ? Doc->PlatnoscForma
                                                                                                     : -1);
    ShowPaidState();
    EditInfo->setPlainText(Doc->Info.join(QLatin1Char('\n')));
    ShowKindCaption();
    const QString users[] = {Doc->User_1, Doc->User_2, Doc->User_3, Doc->User_4, Doc->User_5};
    QLineEdit* edits[] = {edtUser_1, edtUser_2, edtUser_3, edtUser_4, edtUser_5};
    for (int i = 0; i < 5; ++i)
        edits[i]->setText(users[i]);
    edtZaplataData->SetDate(Doc->ZaplataData);
    edtZaplataKwota->SetValue(Doc->ZaplataKwota);
    edtZaliczkaKwota->SetValue(Doc->ZaliczkaKwota);
    edtZaliczkaData->SetDate(Doc->ZaliczkaData);
    rdgCenyNetto->SetItemIndex(Doc->CenyNetto ? 0 : 1);
    rdgRabatOdCeny->SetItemIndex(Doc->RabatOdCeny ? 0 : 1);

    ShowOperator(Doc->OperatorNo);
    // The payer must come before the recipient: ShowPayer resets the recipient fields to "jak
    // wyżej", and ShowRecipient then fills them from the stored recipient. ShowPayer also warns
    // about a blocked customer and refills the contact person.
    ShowPayer(Doc->PlatnikNo);
    ShowRecipient(Doc->OdbiorcaNo);

    LoadCurrencyList();
    cboWalutaDokumentu->SetKeyFieldValue(Doc->WalutaTabelaNo);
    // The rate is taken for the stored rate table on its stored date, not for today.
    TakeCurrencyRate(Doc->WalutaTabelaNo, Doc->WalutaTabelaData);

    LoadBanks();
    FormActivate();
    RefreshTotals();
    SetRowHeights();
    ShowLineDetail(CurrentLine());
}

// Runs after a load or a clear: the lines tab, the first line current, unmodified, and the number
// field enabled as numbering allows.
void TDokumentForm::PrepareEditor()
{
    SelectTab(0);
    SetCurrentLine(1);
    SetModified(false);
    UpdateNumberField();
}

void TDokumentForm::ShowPaidState()
{
    if (Doc->ZaplataCalosc)
        ZaplaconaCB->setChecked(true);
    else
        NieZaplacCB->setChecked(true);
}

void TDokumentForm::ShowKindCaption()
{
    DocTypeLabel->setText(Doc->GetKindName());
}

void TDokumentForm::ShowOperator(int operatorNo)
{
    // Starts from the logged-in operator's names, which stay when the operator number is not found
    // or the query fails.
    QString first = settings().Imie, last = settings().Nazwisko;
    try {
        db::Query q;
        q.add("select Imie, Nazwisko from Operator where UserNo = :UserNo");
        q.setParam("UserNo", operatorNo);
        q.open();
        if (!q.isEmpty()) {
            first = q.asString("Imie");
            last = q.asString("Nazwisko");
        }
    } catch (const db::DbError&) {
        // The logged-in operator's names stand in.
    }
    OperFirstName->setText(first);
    OperLastName->setText(last);
}

void TDokumentForm::UpdateNumberField()
{
    const TSetup& s = settings();
    // The number may be typed when the settings allow hand numbering. Otherwise it may be typed
    // only when NextNumberInPeriod returns 1 for the current number text, issue date and kind. Any
    // exception disables the field.
    bool typeable = s.HandNumber;
    if (!typeable) {
        try {
            typeable = NextNumberInPeriod(db::Database::main(), s.VATUPRStyle, s.NumberingStyle, FakNumer->text().left(20),
                                          DataWyst->Date(), Doc->VAT, false, false) == 1;
        } catch (const std::exception&) {
            typeable = false;
        }
    }
    FakNumer->setEnabled(typeable);
}

// ---------------------------------------------------------------------------
// Payer and recipient

namespace {

struct CustomerRow
{
    bool found = false;
    QString nazwa, adres, ulica, nip, regon, upowaz, osoba, odbiorca, aktywny;
    bool vat = false, blokada = false;
};

CustomerRow readCustomer(int kodFi)
{
    CustomerRow c;
    // A code of 0 or below gives a row with found false, without any query.
    if (kodFi <= 0)
        return c;
    db::Query q;
    q.add("select Adr_nazwa, Adr_kod, Adr_poczta, Adr_prefix, Adr_ulica, VAT_NIP, VAT_Regon, VAT_status,");
    q.add("  VAT_upowaz, Kontakt_osoba, Blokada, Aktywny, Odbiorca from FIRMY where Kod_fi = :Kod_fi");
    q.setParam("Kod_fi", kodFi);
    q.open();
    if (q.isEmpty())
        return c;
    c.found = true;
    c.nazwa = q.asString("Adr_nazwa");
    // The address line is the post code and town joined by one blank, and the street line the
    // prefix and street joined the same way.
    c.adres = q.asString("Adr_kod") + QLatin1Char(' ') + q.asString("Adr_poczta");
    c.ulica = q.asString("Adr_prefix") + QLatin1Char(' ') + q.asString("Adr_ulica");
    c.nip = q.asString("VAT_NIP");
    c.regon = q.asString("VAT_Regon");
    c.vat = q.asBool("VAT_status");
    c.upowaz = q.asString("VAT_upowaz");
    c.osoba = q.asString("Kontakt_osoba");
    c.blokada = q.asBool("Blokada");
    c.aktywny = q.asString("Aktywny");
    c.odbiorca = q.asString("Odbiorca");
    return c;
}

} // namespace

void TDokumentForm::ShowPayer(int kodFi)
{
    const CustomerRow c = readCustomer(kodFi);
    if (c.found) {
        // A blocked customer only brings a warning; it is still shown and kept as payer.
        if (c.blokada)
            ui::MessageBox::warning(QStringLiteral("Uwaga ! Kontrahent jest zablokowany."), Btn::Ok, QString(), this);
        EditPlatAdr_nazwa->setText(c.nazwa);
        EditPlatAdr_adres->setText(c.adres);
        EditPlatAdr_ulica->setText(c.ulica);
        EditPlatNIP->setText(c.nip);
        EditPlatRegon->setText(c.regon);
        CBPlatVAT->setChecked(c.vat);
        VAT_upowaz->setText(c.upowaz);
        EditOsoba->setText(c.osoba);
        Platnik->setText(QString::number(kodFi));
    } else {
        for (QLabel* l : {EditPlatAdr_nazwa, EditPlatAdr_adres, EditPlatAdr_ulica, EditPlatNIP})
            l->setText(QStringLiteral("?"));
        EditPlatRegon->clear();
        VAT_upowaz->clear();
        Platnik->clear();
    }
    // The payer code is kept only for a customer that exists; otherwise it becomes 0.
    m_payerCode = c.found ? kodFi : 0;
    // Every payer change resets the recipient display to "same as above". Doc->OdbiorcaNo is left
    // alone here; FirmySBClick sets it.
    Odbiorca->clear();
    EditOdbiorcaAdr_nazwa->setText(QString::fromUtf8("jak wyżej"));
    EditOdbiorcaAdr_adres->clear();
    EditOdbiorcaAdr_ulica->clear();
}

void TDokumentForm::ShowRecipient(int kodFi)
{
    const CustomerRow c = readCustomer(kodFi);
    // An unknown recipient code leaves m_recipientCode at 0 and the display at "same as above".
    m_recipientCode = c.found ? kodFi : 0;
    if (!c.found) {
        Odbiorca->clear();
        EditOdbiorcaAdr_nazwa->setText(QString::fromUtf8("jak wyżej"));
        EditOdbiorcaAdr_adres->clear();
        EditOdbiorcaAdr_ulica->clear();
        return;
    }
    Odbiorca->setText(QString::number(kodFi));
    EditOdbiorcaAdr_nazwa->setText(c.nazwa);
    EditOdbiorcaAdr_adres->setText(c.adres);
    EditOdbiorcaAdr_ulica->setText(c.ulica);
}

void TDokumentForm::FirmySBClick()
{
    TFirmyForm* const firmy = TFirmyForm::Window();
    if (!firmy)
        return;
    bool retickInactive = false;
    // The whole pick runs inside GuardedRun. The filter state it may change is put back after it,
    // whatever the outcome.
    const bool ok = GuardedRun(this, [&] {
        const int shown = m_payerCode;
        if (shown <= 0) {
            // With no payer yet, the customer list opens with filter 1. Otherwise the filter
            // follows the current payer's Odbiorca flag: "T" gives 1, anything else 0.
            firmy->cboFiltr->setCurrentIndex(1);
        } else {
            const CustomerRow c = readCustomer(shown);
            firmy->cboFiltr->setCurrentIndex(c.odbiorca == QLatin1String("T") ? 1 : 0);
            // An inactive current payer could not be found while inactive customers are hidden, so
            // hiding is turned off for this pick and turned back on afterwards.
            if (c.found && c.aktywny != QLatin1String("T") && firmy->chkAktywny->isChecked()) {
                ui::MessageBox::warning(QString::fromUtf8("Uwaga ! Kontrahent jest nieaktywny.\r\n"
                                                          "Wyłączona zostanie opcja ukrywania\r\n"
                                                          "nieaktywnych kontrahentów"),
                                        Btn::Ok, QString(), this);
                firmy->chkAktywny->setChecked(false);
                retickInactive = true;
            }
        }
        firmy->ApplyFilter();
        if (firmy->PickCustomer(shown > 0 ? shown : 0) != TFirmyForm::mrUse)
            return;
        const int picked = firmy->FirmyDB->asInt(QStringLiteral("Kod_fi"));
        // The picked customer becomes both payer and recipient, and the document's kind follows
        // the customer's VAT status through CBPlatVAT.
        ShowPayer(picked);
        UpdateNumberField();
        Doc->PlatnikNo = picked;
        Doc->OdbiorcaNo = picked;
        Doc->VAT = CBPlatVAT->isChecked();
        ShowKindCaption();
        SetModified(true);
    });
    // Ticks the hiding again and re-applies the filter, even when the pick was cancelled or
    // failed.
    if (retickInactive) {
        firmy->chkAktywny->setChecked(true);
        GuardedRun(this, [firmy] { firmy->ApplyFilter(); });
    }
    Q_UNUSED(ok);
}

void TDokumentForm::OdbiorcaSBClick()
{
    TFirmyForm* const firmy = TFirmyForm::Window();
    if (!firmy)
        return;
    // The pick starts at the current recipient, or with no preset code when there is none.
    GuardedRun(this, [this, firmy] {
        if (firmy->PickCustomer(m_recipientCode > 0 ? m_recipientCode : 0) != TFirmyForm::mrUse)
            return;
        const int picked = firmy->FirmyDB->asInt(QStringLiteral("Kod_fi"));
        Doc->OdbiorcaNo = picked;
        ShowRecipient(picked);
        SetModified(true);
    });
}

void TDokumentForm::DocTypeLabelClick()
{
    if (Loading)
        return;
    // Switches between the VAT invoice and the bill and rechecks the number field, since the check
    // is made per kind.
    Doc->VAT = !Doc->VAT;
    ShowKindCaption();
    SetModified(true);
    UpdateNumberField();
}

// ---------------------------------------------------------------------------
// Dates, payment and the simple fields

void TDokumentForm::StoreDates()
{
    // The due date is computed from issue date + days, not read from DataPlat. DataPlatDateChange
    // keeps the two in step.
    Doc->DataWyst = DataWyst->Date();
    Doc->DataSprz = DataSprz->Date();
    Doc->PlatnoscData = DataWyst->Date().addDays(IleDni->value());
    Doc->PlatnoscDni = IleDni->value();
}

void TDokumentForm::RecalcDates()
{
    if (Loading)
        return;
    {
        LoadingScope loading(*this);
        // Set under Loading so that these changes do not come back through DataPlatDateChange or
        // SimpleChange. Example: issue date moved with 14 days gives a due date 14 days after the
        // new issue date and a sale date equal to it.
        DataPlat->SetDate(DataWyst->Date().addDays(IleDni->value()));
        DataSprz->SetDate(DataWyst->Date());
    }
    SetModified(true);
    UpdateNumberField();
    StoreDates();
}

void TDokumentForm::DataPlatDateChange()
{
    if (Loading)
        return;
    const QDate issued = DataWyst->Date();
    const QDate due = DataPlat->Date();
    // Days from the issue date to the picked due date, or 0 when either date is empty, clamped to
    // the spin box range. Example: a due date 3 days before the issue date gives -3, so 0, and the
    // due date shown is reset to the issue date; 400 days becomes 365.
    qint64 days = issued.isValid() && due.isValid() ? issued.daysTo(due) : 0;
    days = std::clamp<qint64>(days, IleDni->minimum(), IleDni->maximum());
    {
        LoadingScope loading(*this);
        IleDni->setValue(static_cast<int>(days));
        const QDate shown = issued.addDays(days);
        if (DataPlat->Date() != shown)
            DataPlat->SetDate(shown);
    }
    SetModified(true);
    StoreDates();
}

void TDokumentForm::SimpleChange(QObject* sender)
{
    if (Loading)
        return;
    SetModified(true);
    // Picking the first payment form (index 0) also sets 0 days and a due date equal to the issue
    // date.
    if (sender == Forma_plat) {
        Doc->PlatnoscForma = Forma_plat->currentIndex();
        if (Forma_plat->currentIndex() == 0) {
            LoadingScope loading(*this);
            IleDni->setValue(0);
            DataPlat->SetDate(DataWyst->Date());
        }
    }
    // The dates are stored on every simple change, whichever control sent it.
    StoreDates();
    if (sender == EditZamow_znak)
        Doc->ZamowienieZnak = EditZamow_znak->text();
    else if (sender == EditZamow_data)
        Doc->ZamowienieData = EditZamow_data->Date();
    else if (sender == edtUser_1)
        Doc->User_1 = edtUser_1->text();
    else if (sender == edtUser_2)
        Doc->User_2 = edtUser_2->text();
    else if (sender == edtUser_3)
        Doc->User_3 = edtUser_3->text();
    else if (sender == edtUser_4)
        Doc->User_4 = edtUser_4->text();
    else if (sender == edtUser_5)
        Doc->User_5 = edtUser_5->text();
    else if (sender == edtZaliczkaKwota)
        Doc->ZaliczkaKwota = edtZaliczkaKwota->Value();
    else if (sender == edtZaliczkaData)
        Doc->ZaliczkaData = edtZaliczkaData->Date();
    else if (sender == EditInfo) {
        const QString text = EditInfo->toPlainText();
        // Empty notes store an empty list rather than one empty line. Otherwise each line becomes
        // one entry.
        Doc->Info = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
}

void TDokumentForm::ZaplacChange()
{
    if (Loading)
        return;
    SetModified(true);
    // All three payment values are read from the controls on each change, so they always match the
    // screen.
    Doc->ZaplataCalosc = ZaplaconaCB->isChecked();
    Doc->ZaplataData = edtZaplataData->Date();
    Doc->ZaplataKwota = edtZaplataKwota->Value();
}

void TDokumentForm::rdgCenyNettoClick()
{
    if (Loading)
        return;
    // Index 0 means net prices. This can only change while the document has no lines
    // (SetModified).
    Doc->CenyNetto = rdgCenyNetto->ItemIndex() == 0;
    SetModified(true);
}

void TDokumentForm::rdgRabatOdCenyClick()
{
    if (Loading)
        return;
    Doc->RabatOdCeny = rdgRabatOdCeny->ItemIndex() == 0;
    SetModified(true);
}

// ---------------------------------------------------------------------------
// Currency and banks

void TDokumentForm::LoadCurrencyList()
{
    // Keeps the selected key across the reload. A failed load leaves the list empty, and a key
    // below 0 means nothing was selected.
    const int key = cboWalutaDokumentu->KeyFieldValue();
    try {
        cboWalutaDokumentu->LoadItems();
    } catch (const std::exception&) {
        cboWalutaDokumentu->clear();
    }
    if (key >= 0)
        cboWalutaDokumentu->SetKeyFieldValue(key);
}

void TDokumentForm::SelectCurrencyBySymbol(QComboBox* combo, const QString& symbol)
{
    // Selects the first entry whose symbol matches; with no match the selection is left unchanged.
    for (int i = 0; i < combo->count(); ++i)
        if (firstWord(combo->itemText(i)) == symbol) {
            combo->setCurrentIndex(i);
            return;
        }
}

void TDokumentForm::TakeCurrencyRate(int walutaTabelaNo, const QDate& date)
{
    if (walutaTabelaNo <= 0) {
        // A document stored without a rate table is in the home currency.
        Doc->RateFactor = 1.0;
        return;
    }
    try {
        QString symbol, name;
        const double rate = GetCurrencyRate(walutaTabelaNo, symbol, name, date, this);
        // The factor is the inverse of the rate, so a rate of 4.00 gives 0.25. A rate of 0 gives
        // 1.0 instead of a division by zero.
        Doc->RateFactor = rate != 0 ? 1.0 / rate : 1.0;
    } catch (...) {
        // After any error the document is priced in the home currency ratio 1.0, and the error is
        // shown.
        Doc->RateFactor = 1.0;
        ShowError(std::current_exception());
    }
}

void TDokumentForm::cboWalutaDokumentuListPick()
{
    const int key = cboWalutaDokumentu->KeyFieldValue();
    // Ignored when no entry is selected or its key is not positive, so a bad pick leaves the
    // document's currency as it was.
    if (key <= 0 || cboWalutaDokumentu->currentIndex() < 0)
        return;
    Doc->WalutaTabelaNo = key;
    // The symbol is cut to 4 characters, the length the document's currency field holds.
    Doc->Waluta = firstWord(cboWalutaDokumentu->currentText()).left(4);
    // A currency picked here is always rated on today's date. LoadDocument uses the stored date
    // instead.
    Doc->WalutaTabelaData = ui::Clock::today();
    TakeCurrencyRate(key, Doc->WalutaTabelaData);
    if (!Loading)
        SetModified(true);
}

void TDokumentForm::LoadBanks()
{
    // Fills both bank lists, with the document's own bank and account, under Loading so nothing is
    // marked modified.
    LoadingScope loading(*this);
    TConfigForm::FillOwnBankLists(cboNazwaBanku, cboRachunek, Doc->WystBankNazwa, Doc->WystRachunek);
}

void TDokumentForm::cboNazwaBankuChange()
{
    if (Loading || cboNazwaBanku->currentIndex() < 0)
        return;
    bool another = false;
    {
        LoadingScope loading(*this);
        // Refills the account list for the chosen bank. The document is marked modified only when
        // FillOwnAccounts reports a different account.
        another = TConfigForm::FillOwnAccounts(cboRachunek, cboNazwaBanku->currentText());
    }
    if (another)
        SetModified(true);
}

// ---------------------------------------------------------------------------
// Lines

int TDokumentForm::LineHeight() const
{
    return SpecGrid->fontMetrics().lineSpacing();
}

int TDokumentForm::DefaultRowHeight() const
{
    // One line of text plus 7 pixels: the height of a row whose name has at most one line.
    return SpecGrid->fontMetrics().height() + 1 + 6;
}

int TDokumentForm::CurrentLine() const
{
    // Gives 0 when there are no lines, and also when the grid's current row is the blank row or no
    // row is current.
    if (Doc->ItemCount() == 0)
        return 0;
    const int row = SpecGrid->currentRow();
    return row >= 0 && row < Doc->ItemCount() ? row + 1 : 0;
}

void TDokumentForm::SetCurrentLine(int row)
{
    if (SpecGrid->rowCount() == 0)
        return;
    // Clamped into the grid's rows: 0 becomes the first row and anything too large the last.
    const int r = std::clamp(row, 1, SpecGrid->rowCount()) - 1;
    SpecGrid->setCurrentCell(r, colNazwa);
}

void TDokumentForm::SetRowHeights()
{
    const int n = Doc->ItemCount();
    const int current = SpecGrid->currentRow();
    // The grid always keeps at least one row, blank when the document has no lines.
    SpecGrid->setRowCount(std::max(1, n));
    const int h = LineHeight();
    const int base = DefaultRowHeight();
    if (n == 0) {
        for (int c = 0; c < colCount; ++c)
            SpecGrid->SetText(0, c, QString());
        SpecGrid->setRowHeight(0, base);
    }
    for (int i = 0; i < n; ++i) {
        const TSpecItem* line = Doc->GetItem(i + 1);
        const int names = static_cast<int>(line->Nazwa.size());
        // Extra name lines add a line spacing each. Example: font height 15 and spacing 16 give a
        // base of 22, and a 3-line name gets 2*16+22 = 54 pixels.
        SpecGrid->setRowHeight(i, names > 1 ? (names - 1) * h + base : base);
        SpecGrid->SetText(i, colLp, QStringLiteral("%1.").arg(i + 1));
        SpecGrid->SetText(i, colNazwa, line->Nazwa.join(QLatin1Char('\n')));
        SpecGrid->SetText(i, colCena, money(line->Cena));
        SpecGrid->SetText(i, colJm, line->jm);
        SpecGrid->SetText(i, colIlosc, GeneralNumber(line->Ilosc, 8));
        // A line whose gross cannot be computed shows an empty value cell instead of stopping the
        // fill.
        QString gross;
        try {
            gross = money(line->GetGross());
        } catch (const std::exception&) {
        }
        SpecGrid->SetText(i, colBrutto, gross);
    }
    // When rows were removed and the current row is now past the end, the last row becomes
    // current.
    if (current >= SpecGrid->rowCount())
        SetCurrentLine(SpecGrid->rowCount());
    SpecGrid->viewport()->update();
}

void TDokumentForm::ShowLineDetail(int row)
{
    if (DetailPanel->isHidden())
        return;
    QLabel* labels[] = {CenaBazowa, Rabat, CenaJedn, CenaBrutto, Ilosc, WartoscNetto, StawkaVAT, WartoscVAT, WartoscBrutto};
    const TSpecItem* line = row >= 1 && row <= Doc->ItemCount() ? Doc->GetItem(row) : nullptr;
    if (!line) {
        for (QLabel* l : labels)
            l->clear();
    } else {
        // If any value throws, every detail label is cleared, so the panel never shows values from
        // two different lines.
        try {
            CenaBazowa->setText(money(line->Cena));
            Rabat->setText(ui::format(QStringLiteral("%4.2f"), {line->Rabat}).trimmed());
            CenaJedn->setText(money(line->GetUnitNet()));
            CenaBrutto->setText(money(line->GetUnitGross()));
            Ilosc->setText(GeneralNumber(line->Ilosc, 8));
            WartoscNetto->setText(money(line->GetNet()));
            StawkaVAT->setText(line->VATst);
            WartoscVAT->setText(money(line->GetVAT()));
            WartoscBrutto->setText(money(line->GetGross()));
        } catch (const std::exception&) {
            for (QLabel* l : labels)
                l->clear();
        }
    }
    SpecGrid->viewport()->update();
}

void TDokumentForm::RefreshTotals()
{
    // A failed rebuild is shown, yet the grid is still filled from whatever summary the document
    // now holds.
    try {
        Doc->RebuildVATSummary();
    } catch (...) {
        ShowError(std::current_exception());
    }
    const int rates = Doc->RateCount();
    VatSumGrid->setRowCount(rates + 1);
    VatSumGrid->SetText(0, 0, QStringLiteral("X"));
    VatSumGrid->SetText(0, 1, money(Doc->TotalNet()));
    VatSumGrid->SetText(0, 2, money(Doc->TotalVAT()));
    VatSumGrid->SetText(0, 3, money(Doc->TotalGross()));
    // Grid row i shows bucket i as the getters count them, from the end of the key order, so the
    // "----" bucket, when present, comes first under the total row.
    for (int i = 1; i <= rates; ++i) {
        VatSumGrid->SetText(i, 0, Doc->GetRateText(i));
        VatSumGrid->SetText(i, 1, money(Doc->GetRateNet(i)));
        VatSumGrid->SetText(i, 2, money(Doc->GetRateVAT(i)));
        VatSumGrid->SetText(i, 3, money(Doc->GetRateGross(i)));
    }
    // The large total adds back the gross of the lines outside VAT, so it covers every line.
    TotalAmount->setText(money(Doc->TotalGross() + Doc->NonVATGross()));
}

void TDokumentForm::AddLine()
{
    SelectTab(0);
    // A new line takes the document's pricing choices. If the editor is cancelled, the unique_ptr
    // drops it.
    auto line = std::make_unique<TSpecItem>();
    line->CenyNetto = Doc->CenyNetto;
    line->VATFromNet = Doc->VATFromNet;
    line->RabatOdCeny = Doc->RabatOdCeny;
    if (SpecEditor()->EditItem(line.get(), Doc, Doc->Waluta, Doc->RateFactor) != TSpecEditForm::mrOk)
        return;
    try {
        // If AddItem throws, the error is shown and the grid is left as it was.
        Doc->AddItem(std::move(line));
    } catch (...) {
        ShowError(std::current_exception());
        return;
    }
    SetRowHeights();
    SetCurrentLine(Doc->ItemCount());
    ShowLineDetail(CurrentLine());
    RefreshTotals();
    SetModified(true);
}

void TDokumentForm::ChangeLine()
{
    SelectTab(0);
    // With no lines, changing a line means adding one.
    if (Doc->ItemCount() == 0) {
        AddLine();
        return;
    }
    // With no current line the first line is edited.
    const int row = std::max(1, CurrentLine());
    TSpecItem* line = Doc->GetItem(row);
    // The editor works on a copy, so a cancel or a failed recalculation leaves the stored line
    // untouched.
    TSpecItem copy;
    copy.Assign(*line);
    if (SpecEditor()->EditItem(&copy, Doc, Doc->Waluta, Doc->RateFactor) != TSpecEditForm::mrOk)
        return;
    try {
        // A line whose values cannot be computed never reaches the document.
        copy.Recalculate();
    } catch (...) {
        ShowError(std::current_exception());
        return;
    }
    line->Assign(copy);
    SetRowHeights();
    RefreshTotals();
    ShowLineDetail(row);
    SetModified(true);
}

void TDokumentForm::DeleteLine()
{
    SelectTab(0);
    if (Doc->ItemCount() == 0)
        return;
    const int row = std::max(1, CurrentLine());
    if (ui::MessageBox::confirmation(QString::fromUtf8("Czy usunąć pozycję?"), Btn::Yes | Btn::No, QString(), this) ==
        Btn::No)
        return;
    // After a delete the selection stays at the same position, or moves to the new last line.
    Doc->DeleteItem(row);
    SetRowHeights();
    if (Doc->ItemCount() > 0)
        SetCurrentLine(std::min(row, Doc->ItemCount()));
    RefreshTotals();
    SetModified(true);
    ShowLineDetail(CurrentLine());
}

// ---------------------------------------------------------------------------
// Main button, saving, printing, closing

void TDokumentForm::PrintSaveBitBtnClick()
{
    // The same button saves a changed document and prints an unchanged one.
    if (m_modified)
        SaveCommand();
    else
        LastPrintDone = PrintCommand();
}

void TDokumentForm::CloseCancelBitBtnClick()
{
    close();
}

bool TDokumentForm::PrintCommand()
{
    // Printing needs the "FAWY" right and a print hook; without either nothing prints and the
    // result is false.
    if (!CheckRight(QStringLiteral("FAWY")))
        return false;
    if (!PrintDocument)
        return false;
    try {
        return PrintDocument(*this);
    } catch (...) {
        ShowError(std::current_exception());
        return false;
    }
}

bool TDokumentForm::SaveCommand()
{
    // An edit that still holds the focus hands over what was typed.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        PrintSaveBitBtn->setFocus();

    if (!CheckRight(QStringLiteral("FAWY")))
        return false;
    // A payer is required before anything is written.
    if (Doc->PlatnikNo < 1) {
        ui::MessageBox::error(QString::fromUtf8("Nie wypełniono pozycji \"Płatnik\"."), Btn::Ok, QString(), this);
        return false;
    }
    // An issue date before today asks for confirmation, and anything but Yes stops the save.
    if (ui::Clock::today() > Doc->DataWyst &&
        ui::MessageBox::warning(QString::fromUtf8("Data wystawienia dokumentu jest wsteczna.\r\n\r\nCzy mimo to zapisać?"),
                                Btn::Yes | Btn::No, QString(), this) != Btn::Yes)
        return false;
    // The bank and account are taken from the combos only here, at save time.
    Doc->WystBankNazwa = cboNazwaBanku->currentText();
    Doc->WystRachunek = cboRachunek->currentText();
    if (!SaveDocument())
        return false;
    if (ShowSavedDocument) {
        try {
            // A failure to show the saved document is reported, but the save still counts as done.
            ShowSavedDocument(Doc->DocumentNo, SavedDocumentTab(*Doc));
        } catch (...) {
            ShowError(std::current_exception());
        }
    }
    return true;
}

bool TDokumentForm::SaveDocument()
{
    // Uses the shared save dialog when one exists, otherwise one owned by this form.
    TSaveAsForm* dialog = TSaveAsForm::Dialog();
    if (!dialog)
        dialog = new TSaveAsForm(this);
    int series = Doc->NumerStylNo;
    int choice = -1;
    try {
        // series starts as the document's series. It is stored in the document only once a valid
        // mode has been chosen.
        choice = dialog->Execute(Doc->IsNew, Doc->ProForma, Doc->VAT, Doc->UserType, Doc->Korekta, series);
    } catch (...) {
        ShowError(std::current_exception());
        return false;
    }
    // A negative mode means the choice was cancelled or is not allowed, and nothing is saved.
    const int mode = SaveModeFor(*Doc, choice);
    if (mode < 0)
        return false;

    // Stock is checked and issued only when the chosen mode issues stock and CheckMagazyn is on.
    const bool issueStock = SaveModeIssuesStock(mode) && settings().CheckMagazyn;
    if (issueStock) {
        QStringList missing;
        try {
            missing = LinesMissingFromCatalogue(*Doc);
        } catch (...) {
            ShowError(std::current_exception());
            return false;
        }
        // Lines missing from the catalogue are listed, and answering No cancels the save.
        if (!missing.isEmpty()) {
            TfrmNotInMagInfo notice(this);
            notice.SetEntries(missing);
            if (notice.exec() == TfrmNotInMagInfo::mrNo)
                return false;
        }
    }

    // What the save changes before it starts, put back when it fails.
    const int oldSeries = Doc->NumerStylNo;
    const int oldMode = Doc->SaveMode;
    const int oldOperator = Doc->OperatorNo;
    const QString oldNumber = Doc->NumerStr;
    // These four fields are set before the save and put back if it throws.
    Doc->NumerStylNo = series;
    Doc->SaveMode = mode;
    Doc->OperatorNo = settings().UserNo;
    Doc->NumerStr = FakNumer->text().left(20);
    try {
        std::function<void(const TDocument&)> issue;
        if (issueStock)
            issue = [this](const TDocument&) { IssueStock(); };
        SaveDocumentWithStock(*Doc, issue);
    } catch (...) {
        Doc->NumerStylNo = oldSeries;
        Doc->SaveMode = oldMode;
        Doc->OperatorNo = oldOperator;
        Doc->NumerStr = oldNumber;
        ShowError(std::current_exception());
        if (issueStock && TowaryForm)
            TowaryForm->RefreshGoods();
        return false;
    }
    // Shows the number the save assigned to the document.
    FakNumer->setText(Doc->NumerStr);
    if (issueStock && TowaryForm)
        TowaryForm->RefreshGoods();
    SetModified(false);
    setWindowTitle(QStringLiteral("Poprawianie dokumentu"));
    UpdateNumberField();
    return true;
}

void TDokumentForm::IssueStock()
{
    // Checks CheckMagazyn once more, so the issue callback never issues stock while stock checking
    // is off.
    if (settings().CheckMagazyn)
        IssueDocumentStock(*Doc);
}

void TDokumentForm::ShowError(const std::exception_ptr& error)
{
    QString text;
    try {
        // The exception is rethrown so its type chooses the text. A db::Abort is dropped silently,
        // and an unknown type gets a generic message.
        std::rethrow_exception(error);
    } catch (const db::Abort&) {
        return;
    } catch (const DocumentError& e) {
        text = e.message();
    } catch (const db::DbError& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QString::fromUtf8("Nieznany błąd.");
    }
    ui::MessageBox::error(text, Btn::Ok, QString(), this);
}

void TDokumentForm::closeEvent(QCloseEvent* event)
{
    // When MayClose allows the close the editor is marked unmodified; otherwise it stays marked
    // modified.
    const bool closing = ui::MayClose(*this);
    SetModified(!closing);
    if (closing)
        event->accept();
    else
        event->ignore();
}
