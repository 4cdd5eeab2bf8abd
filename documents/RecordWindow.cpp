/*
 * Implements the write that spans a table's beforePost and afterPost, and the closing and picking
 * shared by the record windows. TPendingWrite holds at most one transaction at a time. Begin
 * queues a zero-delay End(false), so any transaction that afterPost has not ended by the next turn
 * of the event loop rolls back. TRecordWindow sends Anuluj and reject through done, which calls
 * FormClose: it posts the edits, resets the buttons and keeps the stored values, and it keeps the
 * window open when a post fails. ExecPick opens any deferred tables, switches to pick buttons and
 * runs the window modally.
 */
#include "documents/RecordWindow.h"

#include "core/controls/FormBuild.h"
#include "platform/db/Database.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>

// ---- TPendingWrite -------------------------------------------------------------

TPendingWrite::~TPendingWrite() = default;

void TPendingWrite::Begin(db::Database& database)
{
    // A transaction left from an earlier Begin is rolled back first, so two never overlap.
    End(false);
    m_tx = std::make_unique<db::Transaction>(database);
    // If afterPost has already committed, m_tx is null when this fires and End does nothing.
    QTimer::singleShot(0, m_context, [this] { End(false); });
}

void TPendingWrite::Run(db::Database& database, const std::function<void()>& work)
{
    Begin(database);
    try {
        work();
    } catch (...) {
        // Rolls back at once instead of waiting for the queued End.
        End(false);
        throw;
    }
}

void TPendingWrite::End(bool commit)
{
    if (!m_tx)
        return;
    // m_tx is cleared before commit, so the queued End finds nothing even when commit throws.
    std::unique_ptr<db::Transaction> tx = std::move(m_tx);
    if (commit)
        tx->commit();
    // A transaction not committed rolls back as it goes.
}

// ---- TRecordWindow -------------------------------------------------------------

TRecordWindow::TRecordWindow(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setSizeGripEnabled(true);
}

void TRecordWindow::AddCloseButtons(QBoxLayout* bottom, const QString& printHint)
{
    btnDrukuj = named(new QPushButton(QStringLiteral("&Drukuj"), this), "btnDrukuj");
    btnDrukuj->setToolTip(printHint);
    btnDrukuj->setEnabled(false);   // the printout comes with the reports
    btnZamknij = named(new QPushButton(QStringLiteral("&Zamknij"), this), "btnZamknij");
    btnUzyj = named(new QPushButton(QStringLiteral("&Użyj"), this), "btnUzyj");
    btnAnuluj = named(new QPushButton(QStringLiteral("Anuluj"), this), "btnAnuluj");
    // With no auto-default button, Enter in an edit field presses none of these.
    for (QPushButton* b : {btnDrukuj, btnZamknij, btnUzyj, btnAnuluj}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        bottom->addWidget(b);
    }
    connect(btnZamknij, &QPushButton::clicked, this, &QDialog::close);
    // Anuluj goes through done, so its edits are still posted and the window can refuse to close.
    connect(btnAnuluj, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

QSplitter* TRecordWindow::SplitListAndRecord(QWidget* list, QWidget* record)
{
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter"));
    split->setChildrenCollapsible(false);
    split->addWidget(list);
    split->addWidget(record);
    // Extra width is split 1:2; for example, 300 spare pixels give the list 100 and the record
    // 200.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    return split;
}

void TRecordWindow::SetPickButtons(bool picking)
{
    btnZamknij->setVisible(!picking);
    btnUzyj->setVisible(picking);
    btnAnuluj->setVisible(picking);
}

void TRecordWindow::OpenTablesWhen(Tables when, std::function<void()> open)
{
    if (when == Tables::OpenNow)
        open();
    else
        m_openTables = std::move(open);
}

void TRecordWindow::EnsureTablesOpen()
{
    if (!m_openTables)
        return;
    // A moved-from std::function is not guaranteed empty, so it is cleared explicitly; a nested
    // call therefore cannot run open twice.
    const auto open = std::move(m_openTables);
    m_openTables = nullptr;
    open();
}

int TRecordWindow::ExecPick(const std::function<void()>& prepare)
{
    EnsureTablesOpen();
    // exec cannot make a window that is already shown without modality modal, so it is hidden
    // first.
    if (isVisible() && !isModal())
        hide();
    SetPickButtons(true);
    m_picking = true;
    if (prepare)
        prepare();
    const int result = exec();
    m_picking = false;
    SetPickButtons(false);
    return result;
}

bool TRecordWindow::FormClose()
{
    if (!PostEdits())
        return false;
    SetPickButtons(false);
    SaveStoredValues();
    return true;
}

void TRecordWindow::done(int result)
{
    // A failed post returns without QDialog::done, which leaves the window open.
    if (!FormClose())
        return;
    QDialog::done(result);
}

void TRecordWindow::reject()
{
    // While picking, Esc or the title-bar close returns mrCancel (2), the same result as Anuluj.
    done(m_picking ? mrCancel : QDialog::Rejected);
}
