#pragma once
// What the customer file and the goods catalogue share: the list beside the
// record, the buttons of the window and of its modal pick, closing through
// the window's own save, and the transaction that carries a key taken in
// beforePost over to afterPost.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QBoxLayout;
class QPushButton;
class QSplitter;

namespace db {
class Database;
class Transaction;
}

// A write begun in a table's beforePost (or beforeDelete) and finished in its
// afterPost (afterDelete). When the post fails or is aborted in between, it
// rolls back at the next turn of the event loop: nothing stays half-written.
class TPendingWrite
{
public:
    explicit TPendingWrite(QObject* context) : m_context(context) {}
    ~TPendingWrite();
    TPendingWrite(const TPendingWrite&) = delete;
    TPendingWrite& operator=(const TPendingWrite&) = delete;

    // Rolls back what is pending and opens a new transaction.
    void Begin(db::Database& database);
    // Begin, then work; an exception from work rolls back at once.
    void Run(db::Database& database, const std::function<void()>& work);
    // Commits or rolls back what is pending (nothing when none is).
    void End(bool commit);

private:
    QObject* m_context;
    std::unique_ptr<db::Transaction> m_tx;
};

class TRecordWindow : public QDialog
{
    Q_OBJECT
public:
    // Modal results of a pick.
    static constexpr int mrUse = 1;
    static constexpr int mrCancel = 2;

    bool IsPicking() const { return m_picking; }

    // A window built at start-up but hidden opens its tables when first
    // shown or picked from, not while the program starts.
    enum class Tables { OpenNow, OpenOnFirstUse };
    // Opens the tables now when they were left for later.
    void EnsureTablesOpen();

    QPushButton* btnDrukuj = nullptr;
    QPushButton* btnZamknij = nullptr;
    QPushButton* btnUzyj = nullptr;
    QPushButton* btnAnuluj = nullptr;

public slots:
    void done(int result) override;
    void reject() override;

protected:
    explicit TRecordWindow(QWidget* parent);

    // Posts what is being edited; false when a post failed.
    virtual bool PostEdits() = 0;
    // Keeps the window's stored values (at every close).
    virtual void SaveStoredValues() = 0;
    // Posts, ends a pick and keeps the stored values; false keeps the window open.
    bool FormClose();

    // Shows the window modally with "Użyj" and "Anuluj"; prepare runs once
    // the pick has begun, before the window shows.
    int ExecPick(const std::function<void()>& prepare = {});
    void SetPickButtons(bool picking);

    // Adds "Drukuj" (disabled until its printout exists), "Zamknij", "Użyj"
    // and "Anuluj" to bottom; "Zamknij" closes, "Anuluj" ends a pick.
    void AddCloseButtons(QBoxLayout* bottom, const QString& printHint);
    // The list on the left beside the record on the right, the record wider.
    QSplitter* SplitListAndRecord(QWidget* list, QWidget* record);

    // Opens the tables at once, or keeps `open` for the first use.
    void OpenTablesWhen(Tables when, std::function<void()> open);
    bool TablesPending() const { return bool(m_openTables); }

    bool m_picking = false;

private:
    std::function<void()> m_openTables;
};
