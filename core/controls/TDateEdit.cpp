/*
 * A line edit for dates in dd.mm.rrrr form with a calendar button. Typed text is read when editing
 * finishes. A date is stored; empty text becomes a null date only when the field allows it.
 * Anything else is refused: the text is reset to the last good date, a warning shows and the focus
 * returns. The stored date changes only through setDate, which signals real changes. m_committing
 * keeps the warning box from starting a second commit, and m_refusals keeps Enter on a refused
 * date from reaching the default button.
 */
#include "core/controls/TDateEdit.h"

#include "platform/ui/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PolishFormat.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidgetAction>

namespace {

// The calendar picture is painted in code, so no image file is needed.
QIcon calendarIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(170, 40, 40));
    p.setPen(QColor(90, 90, 90));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawPoint(3 + c * 3, 8 + r * 2);
    return QIcon(pm);
}

} // namespace

TDateEdit::TDateEdit(QWidget* parent, Empty empty) : QLineEdit(parent), m_empty(empty)
{
    setPlaceholderText(QStringLiteral("dd.mm.rrrr"));
    // Room for any sensible typing; longer text is no date anyway.
    setMaxLength(20);
    QAction* pick = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("Wywołuje kalendarz"));
    connect(pick, &QAction::triggered, this, &TDateEdit::ShowCalendar);
    connect(this, &QLineEdit::editingFinished, this, [this] { CommitText(); });
    // Wide enough for a date plus spare characters, with room for the trailing calendar icon.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 34);
}

void TDateEdit::setDate(const QDate& date)
{
    // Invalid dates become a null date, so dateChanged always carries a valid date or a null one.
    const QDate d = date.isValid() ? date : QDate();
    const QString text = ui::formatDate(d);
    // Text that already shows the date is left alone, so its cursor and selection stay as they
    // are.
    if (this->text() != text)
        setText(text);
    // Committing the same date again emits nothing.
    if (d == m_date)
        return;
    m_date = d;
    emit dateChanged(m_date);
}

QString TDateEdit::Caption() const
{
    if (!m_caption.isEmpty())
        return m_caption;
    // Without a set caption, the first label in the window that has this field as buddy names it:
    // "&Data wystawienia:" gives "Data wystawienia".
    for (const QLabel* l : window()->findChildren<QLabel*>())
        if (l->buddy() == this) {
            QString t = l->text();
            t.remove(QLatin1Char('&'));
            t = t.trimmed();
            while (t.endsWith(QLatin1Char(':')))
                t.chop(1);
            return t.trimmed();
        }
    return QString();
}

bool TDateEdit::CommitText()
{
    // The message box takes the focus, which finishes the editing once more.
    if (m_committing)
        return false;
    const ui::DateReading r = ui::readDate(text());
    const QString field = Caption();
    switch (r.kind) {
    case ui::DateReading::Kind::Date:
        setDate(r.date);
        return true;
    case ui::DateReading::Kind::Empty:
        // An empty field passes only when Empty::Allowed was given at construction; otherwise the
        // refusal names the field when a caption is found.
        if (m_empty == Empty::Allowed) {
            setDate(QDate());
            return true;
        }
        Refuse(field.isEmpty() ? QStringLiteral("To pole wymaga daty.")
                               : QStringLiteral("Pole „%1” wymaga daty.").arg(field));
        return false;
    case ui::DateReading::Kind::NotADate: {
        const QString typed = QStringLiteral("„%1” nie jest poprawną datą.").arg(text().trimmed());
        Refuse(field.isEmpty() ? typed : QStringLiteral("Pole „%1”: ").arg(field) + typed);
        return false;
    }
    }
    return false;
}

void TDateEdit::Refuse(const QString& reason)
{
    // The flag stays set while the modal box runs, so the editingFinished caused by losing focus
    // returns at once instead of warning twice.
    m_committing = true;
    // keyPressEvent compares this counter to see whether its key led to a refusal.
    ++m_refusals;
    // The text is reset before the box appears, so the field shows the last good date, or nothing,
    // while the warning is up.
    setText(ui::formatDate(m_date));
    ui::MessageBox::warning(reason + QStringLiteral("\rWpisz datę w postaci dd.mm.rrrr, np. 14.12.2026."),
                            ui::MessageBox::Button::Ok, QString(), this);
    m_committing = false;
    // Focus and selection are taken back only while the field is shown, since a hidden widget
    // can't hold focus.
    if (isVisible()) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
}

void TDateEdit::ShowCalendar()
{
    // A read-only field keeps its icon, but the icon opens nothing.
    if (isReadOnly())
        return;
    QMenu menu(this);
    auto* calendar = new QCalendarWidget(&menu);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(true);
    calendar->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    // Opens on the stored date, or on today for an empty field.
    calendar->setSelectedDate(m_date.isValid() ? m_date : ui::Clock::today());
    auto* action = new QWidgetAction(&menu);
    action->setDefaultWidget(calendar);
    menu.addAction(action);
    // One click sets the date and closes the menu. The menu is a local whose exec blocks, so
    // capturing it by reference holds while it is open.
    connect(calendar, &QCalendarWidget::clicked, &menu, [this, &menu](const QDate& d) {
        setDate(d);
        menu.close();
    });
    menu.exec(mapToGlobal(QPoint(0, height())));
}

void TDateEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Typing replaces the whole date, also after a click into the field.
    if (event->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, this, [this] {
            if (hasFocus())
                selectAll();
        });
}

void TDateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        ShowCalendar();
        return;
    }
    // Enter finishes editing inside QLineEdit::keyPressEvent. A higher counter afterwards shows
    // that this key caused a refusal.
    const int refusals = m_refusals;
    QLineEdit::keyPressEvent(event);
    // Enter on a refused date must not go on to the window's default button.
    if (m_refusals != refusals)
        event->accept();
}
