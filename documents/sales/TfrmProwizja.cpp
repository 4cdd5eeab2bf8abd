/*
 * Builds the commission dialog over a document: a percentage edit starting at 10.00 and a
 * read-only grid of the document's lines. The grid is refilled from the document whenever the
 * window is shown. OK, or a double click on a row, accepts only when the window's number edits
 * pass their check; the caller then reads Percent and ChosenLine.
 */
#include "documents/sales/TfrmProwizja.h"

#include "core/Util.h"
#include "core/controls/FormBuild.h"
#include "core/controls/TNumEditAlign.h"
#include "core/controls/TVLMStringGrid.h"
#include "documents/sales/TDocument.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kProwizjaHelpTopic = 32;
}

TfrmProwizja::TfrmProwizja(const TDocument* doc, QWidget* parent)
    : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("frmProwizja"));
    setWindowTitle(QString::fromUtf8("Prowizja od pozycji faktury"));

    edtProcent = new TNumEditAlign(this);
    edtProcent->setObjectName(QStringLiteral("edtProcent"));
    edtProcent->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    edtProcent->SetValue(10.00);
    edtProcent->setMaximumWidth(90);
    auto* label = new QLabel(QString::fromUtf8("Wielkość prowizji (w %):"), this);
    label->setBuddy(edtProcent);

    grdPozycje = new TVLMStringGrid(this);
    grdPozycje->setObjectName(QStringLiteral("grdPozycje"));
    grdPozycje->setColumnCount(3);
    grdPozycje->SetHCol({QStringLiteral("L.p."), QStringLiteral("Nazwa"), QString::fromUtf8("Wartość")});
    grdPozycje->setColumnWidth(0, 29);
    grdPozycje->setColumnWidth(1, 215);
    grdPozycje->setColumnWidth(2, 78);
    grdPozycje->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPozycje->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPozycje->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPozycje->verticalHeader()->setVisible(false);
    grdPozycje->verticalHeader()->setDefaultSectionSize(grdPozycje->fontMetrics().height() + 6);
    // Right-aligns the value column when the grid asks for alignment; FillGrid also sets that
    // alignment on the items themselves.
    grdPozycje->OnGetAlignment = [](TVLMStringGrid*, int, int aCol, TAlignment& aAlignment) {
        if (aCol == 2)
            aAlignment = taRightJustify;
    };
    // A double click acts as OK, number check included; btnOK is made below and read only when the
    // click comes.
    connect(grdPozycje, &QAbstractItemView::doubleClicked, this, [this] { btnOK->click(); });

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (TNumEditAlign::CheckNumbers(this))
            accept();
    });
    btnAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    btnAnuluj->setObjectName(QStringLiteral("btnAnuluj"));
    btnAnuluj->setAutoDefault(false);
    connect(btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    btnPomoc = new QPushButton(QStringLiteral("Pomoc"), this);
    btnPomoc->setObjectName(QStringLiteral("btnPomoc"));
    btnPomoc->setAutoDefault(false);
    OpenHelpOnClick(btnPomoc, kProwizjaHelpTopic);

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(edtProcent);
    top->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAnuluj);
    buttons->addWidget(btnPomoc);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(grdPozycje, 1);
    main->addLayout(buttons);
    resize(380, 300);
}

double TfrmProwizja::Percent() const
{
    // While the edit has focus the typed text is parsed and used; text that does not parse falls
    // back to the edit's Value.
    if (edtProcent->Focused()) {
        double v = 0;
        if (TNumEditAlign::ParseTyped(edtProcent->text(), &v))
            return v;
    }
    return edtProcent->Value();
}

int TfrmProwizja::ChosenLine() const
{
    const int row = grdPozycje->currentRow();
    if (!m_doc || row < 0 || row >= m_doc->ItemCount())
        return 0;
    return row + 1;
}

void TfrmProwizja::FillGrid()
{
    // Document lines are numbered from 1, so line i goes into row i - 1.
    const int n = m_doc ? m_doc->ItemCount() : 0;
    grdPozycje->setRowCount(n);
    for (int i = 1; i <= n; ++i) {
        const TSpecItem* line = m_doc->GetItem(i);
        grdPozycje->SetText(i - 1, 0, QString::number(i));
        // A line without a name shows an empty name.
        grdPozycje->SetText(i - 1, 1, line->Nazwa.value(0));
        // The line's gross value formatted as money, with surrounding spaces trimmed.
        grdPozycje->SetText(i - 1, 2, FormatMoney(line->GetGross()).trimmed());
        if (QTableWidgetItem* item = grdPozycje->item(i - 1, 2))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // A current row kept from an earlier fill stays; otherwise the first line is chosen, so OK has
    // a line to return.
    if (n > 0 && grdPozycje->currentRow() < 0)
        grdPozycje->setCurrentCell(0, 0);
}

void TfrmProwizja::showEvent(QShowEvent* event)
{
    // Filled before the base show, so the rows are in place when the window appears.
    FillGrid();
    QDialog::showEvent(event);
}
