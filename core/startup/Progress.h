#pragma once
// One process-wide progress source: a long operation reports how far it has got,
// observers (the progress window) show it. Operations nest; finishing an inner one
// gives back the outer one's position, description and cursor.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <Qt>
#include <memory>

class TProgressObserver;

class TProgressor
{
public:
    TProgressor();
    ~TProgressor();
    TProgressor(const TProgressor&) = delete;
    TProgressor& operator=(const TProgressor&) = delete;

    void Start() { StartAt(0, QString()); }
    void StartAt(int position, const QString& description);
    void Finish();
    void SetPosition(int value);
    void SetDescription(const QString& value);
    void Abort() { m_abortRequested = true; }

    int Position() const { return m_position; }
    QString Description() const { return m_description; }
    bool Active() const { return m_active; }
    bool AbortRequested() const { return m_abortRequested; }
    int Depth() const;

    Qt::CursorShape BusyCursor() const { return m_busyCursor; }
    void SetBusyCursor(Qt::CursorShape cursor);
    bool AllowAbortButton() const { return m_allowAbortButton; }
    void SetAllowAbortButton(bool allow) { m_allowAbortButton = allow; }
    QString AbortQuestion() const { return m_abortQuestion; }
    void SetAbortQuestion(const QString& question) { m_abortQuestion = question; }

    void AddObserver(TProgressObserver* observer);
    void RemoveObserver(TProgressObserver* observer);
    int ObserverCount() const { return static_cast<int>(m_observers.size()); }

private:
    class CursorScope;
    QList<QPointer<TProgressObserver>> enabledObservers() const;

    int m_position = 0;
    QString m_description;
    Qt::CursorShape m_busyCursor = Qt::WaitCursor;
    bool m_active = false;
    bool m_abortRequested = false;
    bool m_allowAbortButton = false;
    QString m_abortQuestion;
    QList<TProgressObserver*> m_observers;
    QList<int> m_positionStack;
    QStringList m_descriptionStack;
    QList<Qt::CursorShape> m_cursorStack;
    // Held from the outermost start to its finish, so the cursor stack stays balanced
    // whatever the nesting does in between.
    std::unique_ptr<CursorScope> m_cursor;
};

// The process-wide source, created on first use and freed at program exit.
TProgressor& Progressor();

class TProgressObserver : public QObject
{
    Q_OBJECT
public:
    explicit TProgressObserver(QObject* parent = nullptr);
    ~TProgressObserver() override;

    int Accuracy() const { return m_accuracy; }
    void SetAccuracy(int value);
    Qt::CursorShape BusyCursor() const { return Progressor().BusyCursor(); }
    void SetBusyCursor(Qt::CursorShape cursor) { Progressor().SetBusyCursor(cursor); }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool AllowAbortButton() const { return Progressor().AllowAbortButton(); }
    void SetAllowAbortButton(bool allow) { Progressor().SetAllowAbortButton(allow); }
    QString AbortQuestion() const { return Progressor().AbortQuestion(); }
    void SetAbortQuestion(const QString& question) { Progressor().SetAbortQuestion(question); }

    int Position() const { return Progressor().Position(); }
    QString Description() const { return Progressor().Description(); }
    void Abort() { Progressor().Abort(); }

signals:
    void OnStart();
    void OnProgressChange();
    void OnDescriptionChange();
    void OnFinish();

private:
    friend class TProgressor;
    int m_accuracy = 5;
    bool m_enabled = true;
    int m_lastPosition = 0;
};
