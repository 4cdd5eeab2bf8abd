/*
 * Keeps one current progress source that nested operations drive through StartAt and Finish, and
 * that tells registered observers of changes by signals. A nested StartAt saves the outer
 * position, description and cursor shape on three parallel stacks, and its Finish pops them back.
 * Only the outermost Finish clears the active flag, drops the cursor scope and signals OnFinish.
 * Observers register on construction through Progressor() and unregister in their destructor, but
 * only while a source exists. Position signals are thinned for each observer by its accuracy.
 */
#include "core/startup/Progress.h"

#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>

namespace {
// Owns only the source that Progressor() creates, but each new TProgressor makes itself current.
std::unique_ptr<TProgressor> g_progressor;
TProgressor* g_current = nullptr;
} // namespace

// The one cursor scope of an operation: pushed at the outermost start, popped at its
// finish; shape changes in between replace the top of the stack, never add to it.
class TProgressor::CursorScope
{
public:
    explicit CursorScope(Qt::CursorShape shape)
    {
        change(shape);
    }
    void change(Qt::CursorShape shape)
    {
        // Only replaces an override cursor that is already set, so with no application or no
        // override nothing happens.
        if (qGuiApp && QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(QCursor(shape));
    }
    static Qt::CursorShape current()
    {
        const QCursor* c = qGuiApp ? QGuiApplication::overrideCursor() : nullptr;
        // With no override the arrow is reported, so a nested start saves the arrow and its Finish
        // gives the arrow back.
        return c ? c->shape() : Qt::ArrowCursor;
    }

private:
    ui::WaitCursor m_wait;
};

TProgressor::TProgressor()
{
    g_current = this;
}

TProgressor::~TProgressor()
{
    m_cursor.reset();
    if (g_current == this)
        g_current = nullptr;
}

TProgressor& Progressor()
{
    if (!g_current) {
        g_progressor = std::make_unique<TProgressor>();
        g_current = g_progressor.get();
    }
    return *g_current;
}

static TProgressor* ExistingProgressor()
{
    return g_current;
}

int TProgressor::Depth() const
{
    // One for the outermost operation plus one per saved outer level: two nested StartAt calls
    // give 1 + 1 = 2, and an inactive source gives 0.
    return m_active ? static_cast<int>(m_positionStack.size()) + 1 : 0;
}

QList<QPointer<TProgressObserver>> TProgressor::enabledObservers() const
{
    // A handler may let window messages through and so delete an observer:
    // the guarded copy keeps the loop safe.
    QList<QPointer<TProgressObserver>> list;
    for (TProgressObserver* o : m_observers)
        if (o->Enabled())
            list.append(o);
    return list;
}

void TProgressor::StartAt(int position, const QString& description)
{
    const bool wasActive = m_active;
    m_active = true;
    // Only a nested start saves the outer state; the outermost start has nothing to give back.
    if (wasActive) {
        m_positionStack.append(m_position);
        m_descriptionStack.append(m_description);
        m_cursorStack.append(CursorScope::current());
    }
    // Position and description are set before OnStart, so observers already see them when the
    // start signal arrives.
    SetPosition(position);
    SetDescription(description);
    if (!wasActive) {
        // The abort request is cleared only at the outermost start, so an abort asked for during a
        // nested operation still shows to the outer one.
        m_abortRequested = false;
        m_cursor = std::make_unique<CursorScope>(m_busyCursor);
        for (const auto& o : enabledObservers())
            if (o && o->Enabled())
                emit o->OnStart();
    }
}

void TProgressor::Finish()
{
    // A saved level means a nested operation ends: the outer values come back and the source stays
    // active.
    if (!m_positionStack.isEmpty()) {
        SetPosition(m_positionStack.takeLast());
        if (!m_descriptionStack.isEmpty())
            SetDescription(m_descriptionStack.takeLast());
        if (!m_cursorStack.isEmpty()) {
            const Qt::CursorShape shape = m_cursorStack.takeLast();
            if (m_cursor)
                m_cursor->change(shape);
        }
        return;
    }
    m_active = false;
    m_cursor.reset();
    for (const auto& o : enabledObservers())
        if (o && o->Enabled())
            emit o->OnFinish();
}

void TProgressor::SetPosition(int value)
{
    // An unchanged value notifies no one.
    if (value == m_position)
        return;
    m_position = value;
    for (const auto& o : enabledObservers()) {
        if (!o || !o->Enabled())
            continue;
        // Integer division groups positions by accuracy. With accuracy 2, going from 4 to 5 stays
        // in group 2 and sends nothing, and going from 5 to 6 enters group 3 and signals.
        // m_lastPosition moves only when a signal is sent.
        if (o->m_lastPosition / o->m_accuracy != value / o->m_accuracy) {
            o->m_lastPosition = value;
            emit o->OnProgressChange();
        }
    }
}

void TProgressor::SetDescription(const QString& value)
{
    if (value == m_description)
        return;
    m_description = value;
    for (const auto& o : enabledObservers())
        if (o && o->Enabled())
            emit o->OnDescriptionChange();
}

void TProgressor::SetBusyCursor(Qt::CursorShape cursor)
{
    m_busyCursor = cursor;
    // While inactive the shape is only stored, and the next outermost start uses it.
    if (m_active && m_cursor)
        m_cursor->change(cursor);
}

void TProgressor::AddObserver(TProgressObserver* observer)
{
    // Null and duplicate observers are ignored.
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void TProgressor::RemoveObserver(TProgressObserver* observer)
{
    m_observers.removeAll(observer);
}

TProgressObserver::TProgressObserver(QObject* parent)
    : QObject(parent)
{
    Progressor().AddObserver(this);
}

TProgressObserver::~TProgressObserver()
{
    // Uses the current source without creating one, so an observer destroyed after the source is
    // gone does not build a new source.
    if (TProgressor* p = ExistingProgressor())
        p->RemoveObserver(this);
}

void TProgressObserver::SetAccuracy(int value)
{
    // Limited to 1..50. The lower bound keeps the divisions in SetPosition off zero.
    m_accuracy = std::clamp(value, 1, 50);
}
