/*
 * Lists the saved cash reports for printing, with the opening balance shown apart. The grid reads
 * RaportKasowy rows with RaportNo above 0, highest number first. The rows with RaportNo 0 are
 * summed into the read-only Z Bilansu Otwarcia field. Drukuj or a double-click takes the current
 * row's RaportNo, loads that report through LoadCashReport and runs it through the ReportSystem.
 */
#include "payments/cashdesk/TfrmWyborRaport.h"

#include "core/ReportPages.h"
#include "core/controls/TVLMDBGrid.h"
#include "payments/cashdesk/CashReportPrint.h"
#include "platform/db/Database.h"
#include "platform/db/GridModel.h"
#include "platform/db/Table.h"
#include "platform/db/GuardedRun.h"
#include "platform/db/Query.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PolishFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmWyborRaport::TfrmWyborRaport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWyborRaport"));
    setWindowTitle(QStringLiteral("Wydruk raportów kasowych"));
    setProperty("helpContext", kHelpContext);
    resize(520, 360);
    auto* layout = new QVBoxLayout(this);
    grdRaporty = new TVLMDBGrid(this);
    grdRaporty->setObjectName(QStringLiteral("grdRaporty"));
    grdRaporty->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRaporty->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(grdRaporty, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Z Bilansu Otwarcia"), this));
    edtBO = new QLineEdit(this);
    edtBO->setObjectName(QStringLiteral("edtBO"));
    // The field only shows the opening balance and cannot be edited here.
    edtBO->setEnabled(false);
    edtBO->setAlignment(Qt::AlignRight);
    bottom->addWidget(edtBO);
    bottom->addStretch();
    btnDrukuj = new QPushButton(QStringLiteral("Drukuj"), this);
    btnDrukuj->setObjectName(QStringLiteral("btnDrukuj"));
    btnZamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    btnZamknij->setObjectName(QStringLiteral("btnZamknij"));
    bottom->addWidget(btnDrukuj);
    bottom->addWidget(btnZamknij);
    layout->addLayout(bottom);

    Report = new report::ReportSystem(this);
    m_model = new db::GridModel(db::Database::main(), this);
    m_model->addColumn(QStringLiteral("RaportNo"), QStringLiteral("Numer raportu"));
    m_model->addColumn(QStringLiteral("Data"), QStringLiteral("Data"));
    m_model->addColumn(QStringLiteral("Sporzadzil"), QStringLiteral("Sporządził"));
    m_model->addColumn(QStringLiteral("Suma"), QStringLiteral("Saldo raportu"), db::GridModel::Format::Money);
    GuardedRun(this, [this] {
        // Report number 0 holds the opening balance, so it is left out of the list and summed on
        // its own below.
        m_model->setWindowedQuery(QStringLiteral("select * from RaportKasowy where RaportNo > 0"),
                                  QStringLiteral("RaportNo"), QStringLiteral("RaportNo desc"), {},
                                  {QStringLiteral("RaportNo")});
        grdRaporty->SetDataModel(m_model);
        m_model->select();
        // GridColumn counts the indicator column, so IndicatorOffset is taken off to reach the
        // view column that setColumnWidth expects.
        grdRaporty->setColumnWidth(grdRaporty->GridColumn(QStringLiteral("Sporzadzil")) - grdRaporty->IndicatorOffset(), 162);
        // With rows loaded, the last one starts as current, so Drukuj works without a click. An
        // empty list leaves no current row, and PrintSelected warns.
        if (m_model->rowCount() > 0)
            grdRaporty->setCurrentIndex(grdRaporty->model()->index(m_model->rowCount() - 1, 0));
        db::Query bo;
        bo.add(QStringLiteral("select Sum(Suma) as BO from RaportKasowy where RaportNo = 0 group by RaportNo"));
        bo.open();
        // Without a RaportNo 0 row the field stays empty; otherwise the sum is shown with two
        // decimals.
        if (!bo.isEmpty())
            edtBO->setText(ui::formatFloatN(bo.asDouble(QStringLiteral("BO")), 0, 2));
    });

    connect(btnDrukuj, &QPushButton::clicked, this, [this] { PrintSelected(); });
    connect(grdRaporty, &QAbstractItemView::doubleClicked, this, [this] { PrintSelected(); });
    connect(btnZamknij, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmWyborRaport::~TfrmWyborRaport() = default;

int TfrmWyborRaport::SelectedReport() const
{
    const QModelIndex current = grdRaporty->currentIndex();
    // An invalid index and a row past rowCount both count as no selection. Both give 0, which no
    // listed report has, since the list holds only numbers above 0.
    if (!current.isValid() || current.row() >= m_model->rowCount())
        return 0;
    return m_model->rawValue(current.row(), QStringLiteral("RaportNo")).toInt();
}

void TfrmWyborRaport::PrintSelected()
{
    const int raportNo = SelectedReport();
    // 0 or below means no report: the list is empty or no row is current.
    if (raportNo <= 0) {
        ui::MessageBox::show(ui::MessageBox::Kind::Warning,
                             QStringLiteral("Brak jakiegokolwiek raportu kasowego do wydruku"),
                             ui::MessageBox::Button::Ok, QString(), this, ui::MessageBox::Button::None, 10501);
        return;
    }
    GuardedRun(this, [&] {
        // Every figure is read before the preview can open.
        CashReportPrint print(LoadCashReport(db::Database::main(), raportNo));
        UsePreviewSwitch(*Report);
        Report->documentTitle = QStringLiteral("Raport kasowy nr ") + QString::number(raportNo);
        // Handlers left from an earlier print are dropped before this report binds its own.
        Report->clearEvents();
        print.Bind(*Report);
        UseSettingsPrinter();
        Report->execute(this);
        // Cleared again after the run, so the ReportSystem keeps none of Bind's handlers once
        // print goes out of scope at the end of this lambda.
        Report->clearEvents();
    });
}
