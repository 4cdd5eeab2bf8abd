/*
 * Builds the number-picture dialog. A read-only grid lists each token with its meaning, and a
 * double-click on a row or the « button appends that row's token to the picture edit. Every change
 * to the edit's text expands the picture again through ExpandNumberPicture, using the counters and
 * date that Prepare stored, so the example label follows each keystroke. Callers go through
 * Execute, which calls Prepare and runs the dialog modally, and then read Picture().
 */
#include "documents/numbering/TfrmNbrStylFormat.h"
#include "core/controls/FormBuild.h"

#include "core/controls/TVLMStringGrid.h"
#include "documents/numbering/NumberCounters.h"
#include "documents/numbering/Numbering.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Passed both as the dialog's helpContext property and to the Help button's handler, so the two
// lead to the same topic.
constexpr int kFormatHelpTopic = 10602;
// NumeracjaStyl.NumerPicture holds at most 20 characters.
constexpr int kPictureWidth = 20;

} // namespace

const QList<QPair<QString, QString>>& TfrmNbrStylFormat::Tokens()
{
    // Built once on the first call and shared afterwards. Row r of the grid shows entry r, and
    // AppendSymbol indexes this list by grid row, so the grid and the list must stay in the same
    // order.
    static const QList<QPair<QString, QString>> tokens = {
        {QStringLiteral("<NT>"), QStringLiteral("numer ogólnie")},
        {QStringLiteral("<NR>"), QStringLiteral("numer w roku")},
        {QStringLiteral("<NM>"), QStringLiteral("numer w miesiącu")},
        {QStringLiteral("<d>"), QStringLiteral("numer dnia miesiąca")},
        {QStringLiteral("<dd>"), QStringLiteral("numer dnia miesiąca z zerem")},
        {QStringLiteral("<ddd>"), QStringLiteral("słownie krótki dzień tygodnia")},
        {QStringLiteral("<dddd>"), QStringLiteral("słownie dzień tygodnia")},
        {QStringLiteral("<ddddd>"), QStringLiteral("data w krótkim formacie")},
        {QStringLiteral("<dddddd>"), QStringLiteral("data w długim formacie")},
        {QStringLiteral("<m>"), QStringLiteral("numer miesiąca")},
        {QStringLiteral("<mm>"), QStringLiteral("numer miesiąca z zerem")},
        {QStringLiteral("<mmm>"), QStringLiteral("krótka nazwa miesiąca")},
        {QStringLiteral("<mmmm>"), QStringLiteral("długa nazwa miesiąca")},
        {QStringLiteral("<rr>"), QStringLiteral("numer roku")},
        {QStringLiteral("<rrrr>"), QStringLiteral("długi numer roku")},
    };
    return tokens;
}

TfrmNbrStylFormat::TfrmNbrStylFormat(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNbrStylFormat"));
    setWindowTitle(QStringLiteral("Definicja formatu numeru"));
    setProperty("helpContext", kFormatHelpTopic);

    grdSymbole = named(new TVLMStringGrid(this), "grdSymbole");
    grdSymbole->setColumnCount(2);
    // One grid row per token, filled from the same list that AppendSymbol reads.
    grdSymbole->setRowCount(Tokens().size());
    grdSymbole->SetHCol({QStringLiteral("symbol"), QStringLiteral("opis")});
    for (int r = 0; r < Tokens().size(); ++r) {
        grdSymbole->SetText(r, 0, Tokens()[r].first);
        grdSymbole->SetText(r, 1, Tokens()[r].second);
    }
    // The grid is read-only, with single selection by row: it only picks a token, and currentRow()
    // is what the « button appends.
    grdSymbole->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSymbole->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSymbole->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSymbole->verticalHeader()->setVisible(false);
    // Row height is the font height plus 6 pixels, which also sets the grid's minimum height
    // below.
    grdSymbole->verticalHeader()->setDefaultSectionSize(grdSymbole->fontMetrics().height() + 6);
    grdSymbole->setColumnWidth(0, 90);
    grdSymbole->horizontalHeader()->setStretchLastSection(true);
    // Starting on row 0 gives the « button a current row before the user clicks anything, so
    // pressing it at once appends <NT>.
    grdSymbole->setCurrentCell(0, 0);
    // Leaves room for eight rows. Example: a 16-pixel font gives 22-pixel rows and a minimum
    // height of 176 pixels.
    grdSymbole->setMinimumHeight(grdSymbole->verticalHeader()->defaultSectionSize() * 8);
    // The column of the double-click is ignored, so a click on either cell of a row appends that
    // row's symbol.
    connect(grdSymbole, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { AppendSymbol(row); });

    auto* pictureLabel = new QLabel(QStringLiteral("Postać numeru:"), this);
    edtFormat = named(new QLineEdit(this), "edtFormat");
    // Typing is capped at the same 20 characters that AppendSymbol checks against.
    edtFormat->setMaxLength(kPictureWidth);
    pictureLabel->setBuddy(edtFormat);
    btnDodaj = named(new QToolButton(this), "btnDodaj");
    btnDodaj->setText(QStringLiteral("«"));
    btnDodaj->setToolTip(QStringLiteral("Dopisuje wskazany symbol do postaci numeru"));
    // Called with no argument, so AppendSymbol falls back to the grid's current row.
    connect(btnDodaj, &QToolButton::clicked, this, [this] { AppendSymbol(); });
    // Also fires on the setText calls in Prepare and AppendSymbol, so every path that changes the
    // picture refreshes the example.
    connect(edtFormat, &QLineEdit::textChanged, this, &TfrmNbrStylFormat::UpdateExample);

    grpPrzyklad = named(new QGroupBox(QStringLiteral(" Przykład "), this), "grpPrzyklad");
    lblPrzyklad = named(new QLabel(grpPrzyklad), "lblPrzyklad");
    QFont bold = lblPrzyklad->font();
    bold.setBold(true);
    lblPrzyklad->setFont(bold);
    lblPrzyklad->setAlignment(Qt::AlignCenter);
    lblPrzyklad->setMinimumHeight(lblPrzyklad->fontMetrics().height() + 8);
    auto* exampleLayout = new QVBoxLayout(grpPrzyklad);
    exampleLayout->addWidget(lblPrzyklad);

    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("Anuluj"), this), "btnCancel");
    btnHelp = named(new QPushButton(QStringLiteral("Pomo&c"), this), "btnHelp");
    // Enter in the edit box accepts the dialog through this default button.
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    OpenHelpOnClick(btnHelp, kFormatHelpTopic);

    auto* edit = new QHBoxLayout;
    edit->addWidget(pictureLabel);
    edit->addWidget(edtFormat, 1);
    edit->addWidget(btnDodaj);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto* main = new QVBoxLayout(this);
    main->addWidget(grdSymbole, 1);
    main->addLayout(edit);
    main->addWidget(grpPrzyklad);
    main->addLayout(buttons);
    resize(400, 470);
}

void TfrmNbrStylFormat::Prepare(const QString& Picture, int Total, int YearNumber, int MonthNumber,
                                const QDate& Date)
{
    // The counters must be stored before setText, because setText can emit textChanged and
    // UpdateExample reads them at once.
    m_total = Total;
    m_year = YearNumber;
    m_month = MonthNumber;
    m_date = Date;
    edtFormat->setText(Picture);
    // Refreshes the example even when the picture equals the current text and setText emits no
    // textChanged.
    UpdateExample();
}

int TfrmNbrStylFormat::Execute(const QString& Picture, int Total, int YearNumber, int MonthNumber,
                               const QDate& Date)
{
    Prepare(Picture, Total, YearNumber, MonthNumber, Date);
    edtFormat->setFocus();
    // Returns QDialog::Accepted after OK and QDialog::Rejected after Anuluj or closing the window.
    return exec();
}

QString TfrmNbrStylFormat::Picture() const { return edtFormat->text(); }

void TfrmNbrStylFormat::AppendSymbol(int row)
{
    // A negative row means no row was given, so the grid's current row is used instead.
    if (row < 0)
        row = grdSymbole->currentRow();
    // Covers a grid with no current row (-1) as well as out-of-range callers; in both cases the
    // picture is left unchanged.
    if (row < 0 || row >= Tokens().size())
        return;
    // Example: a 17-character picture plus <NR> makes 21 characters, which is over the limit, so
    // the code beeps and keeps the picture as it was.
    const QString text = edtFormat->text() + Tokens()[row].first;
    // A token cut by the picture's width would only spoil the picture.
    if (text.size() > kPictureWidth) {
        QApplication::beep();
        return;
    }
    edtFormat->setText(text);
}

void TfrmNbrStylFormat::UpdateExample()
{
    // Until Prepare has run, the counters are 0 and the date is a null QDate, so the example shows
    // whatever ExpandNumberPicture makes of those values.
    lblPrzyklad->setText(ExpandNumberPicture(edtFormat->text(), m_total, m_year, m_month, m_date));
}
