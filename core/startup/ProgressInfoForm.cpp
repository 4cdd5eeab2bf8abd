/*
 * Builds a fixed-geometry, always-on-top progress window that is driven only by its own
 * TProgressObserver. OnStart shows and raises it, description and position changes update the
 * label and the gauge, and OnFinish hides it. The abort button asks the source's question and, on
 * yes, sets the source's abort request, which the running operation has to check. The window
 * refuses to close while the source is active and swallows Escape. It also watches the abort
 * button and switches the override cursor to an arrow while the pointer is over it.
 */
#include "core/startup/ProgressInfoForm.h"

#include "core/startup/Progress.h"
#include "core/controls/TWin95Gauge.h"
#include "platform/ui/DisplayText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TfrmProgressInfo* frmProgressInfo = nullptr;

TfrmProgressInfo::TfrmProgressInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmProgressInfo"));
    setWindowTitle(QStringLiteral("Zaawansowanie"));
    setFixedSize(297, 120);

    lblInfo = new QLabel(QStringLiteral("?"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setGeometry(12, 8, 273, 40);
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setWordWrap(true);
    lblInfo->setTextFormat(Qt::PlainText);

    Win95Gauge1 = new TWin95Gauge(this);
    Win95Gauge1->setObjectName(QStringLiteral("Win95Gauge1"));
    Win95Gauge1->setGeometry(12, 54, 273, 12);
    // Hidden until the first position change, so an operation that sets only descriptions shows no
    // gauge.
    Win95Gauge1->hide();

    btnAbort = new QPushButton(QStringLiteral("Przerwij"), this);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    // Centred horizontally: (297 - 90) / 2 = 103.
    btnAbort->setGeometry((297 - 90) / 2, 80, 90, 28);
    connect(btnAbort, &QPushButton::clicked, this, &TfrmProgressInfo::AbortClicked);
    // The filter lets eventFilter see the pointer entering and leaving the button.
    btnAbort->installEventFilter(this);

    ProgressObserver1 = new TProgressObserver(this);
    ProgressObserver1->setObjectName(QStringLiteral("ProgressObserver1"));
    // With accuracy 2 the gauge updates when the position reaches a new even value: 0 to 1 sends
    // nothing, 1 to 2 signals.
    ProgressObserver1->SetAccuracy(2);
    // These two setters write to the shared source, so building this window turns the abort button
    // off for every observer and sets the question for all of them.
    ProgressObserver1->SetAllowAbortButton(false);
    ProgressObserver1->SetAbortQuestion(QStringLiteral("Czy chcesz przerwać wykonanie operacji ?"));
    connect(ProgressObserver1, &TProgressObserver::OnStart, this, &TfrmProgressInfo::OnStart);
    connect(ProgressObserver1, &TProgressObserver::OnDescriptionChange, this,
            &TfrmProgressInfo::OnDescriptionChange);
    connect(ProgressObserver1, &TProgressObserver::OnProgressChange, this, &TfrmProgressInfo::OnProgressChange);
    connect(ProgressObserver1, &TProgressObserver::OnFinish, this, &TfrmProgressInfo::OnFinish);

    ui::Place(*this, ui::Placement::Centred);
}

TfrmProgressInfo::~TfrmProgressInfo()
{
    if (frmProgressInfo == this)
        frmProgressInfo = nullptr;
}

void TfrmProgressInfo::OnStart()
{
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Read from the source at each start and on each position change, so an operation may allow
    // aborting after it has started.
    btnAbort->setEnabled(ProgressObserver1->AllowAbortButton());
    show();
    raise();
}

void TfrmProgressInfo::OnDescriptionChange()
{
    lblInfo->setText(ui::displayText(ProgressObserver1->Description()));
    // The operation runs on this thread: let the window repaint (and "Przerwij" be pressed).
    QApplication::processEvents();
}

void TfrmProgressInfo::OnProgressChange()
{
    if (Win95Gauge1->isHidden())
        Win95Gauge1->show();
    // The gauge takes the source's position as it stands.
    Win95Gauge1->SetProgress(ProgressObserver1->Position());
    btnAbort->setEnabled(ProgressObserver1->AllowAbortButton());
}

void TfrmProgressInfo::OnFinish()
{
    // Resets the shared source, so the next operation has to allow the button again.
    ProgressObserver1->SetAllowAbortButton(false);
    hide();
}

void TfrmProgressInfo::AbortClicked()
{
    // Abort only sets the request flag. The button is then disabled so the question is not asked a
    // second time.
    if (ui::MessageBox::askYesNo(ProgressObserver1->AbortQuestion(), QString(), this)) {
        ProgressObserver1->Abort();
        btnAbort->setEnabled(false);
    }
}

// The busy cursor covers the window; over "Przerwij" the arrow shows that it can be pressed.
bool TfrmProgressInfo::eventFilter(QObject* watched, QEvent* event)
{
    // With no override cursor there is nothing to switch.
    if (watched == btnAbort && QGuiApplication::overrideCursor()) {
        Qt::CursorShape wanted = Qt::ArrowCursor;
        bool change = false;
        if (event->type() == QEvent::Enter) {
            change = true;
        } else if (event->type() == QEvent::Leave) {
            // On leave the busy shape is read from the source, so a busy cursor changed during the
            // operation is used.
            wanted = Progressor().BusyCursor();
            change = true;
        }
        // The current shape is compared first, so the override cursor is replaced only when it
        // would change.
        if (change && QGuiApplication::overrideCursor()->shape() != wanted)
            QGuiApplication::changeOverrideCursor(QCursor(wanted));
    }
    return QDialog::eventFilter(watched, event);
}

// The window has no close box; it goes when the operation finishes.
void TfrmProgressInfo::closeEvent(QCloseEvent* event)
{
    // Closing is refused while any operation is active.
    if (Progressor().Active())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TfrmProgressInfo::keyPressEvent(QKeyEvent* event)
{
    // Escape would reject the dialog, so it is swallowed and the window stays until Finish hides
    // it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
