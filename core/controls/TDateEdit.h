#pragma once
// The date field of every window: a date is typed as a whole ("14.12.2026",
// "1.2.2026", "14122026", "2026-12-14") or picked from the calendar. The text
// is taken when Enter is pressed or the field is left; a text that is not a
// date is refused with a message and the field shows its previous date again.
#include <QDate>
#include <QLineEdit>

class TDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    // Whether the user may leave the field empty (no date).
    enum class Empty { Refused, Allowed };
    explicit TDateEdit(QWidget* parent = nullptr, Empty empty = Empty::Refused);

    // Null while the field is empty.
    QDate date() const { return m_date; }
    bool isEmpty() const { return !m_date.isValid(); }
    // Shows the date; a null date empties the field. dateChanged follows a change.
    void setDate(const QDate& date);
    void clearDate() { setDate(QDate()); }

    // The field's name in its messages; without one, the text of the label
    // whose buddy it is.
    void SetCaption(const QString& caption) { m_caption = caption; }
    QString Caption() const;

    // Takes the typed text. When it is not a date (or is empty where a date is
    // needed) the user is told, naming the field, the previous date is shown
    // again and the result is false.
    bool CommitText();

    void ShowCalendar();

signals:
    void dateChanged(const QDate& date);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Refuse(const QString& reason);

    QDate m_date;
    Empty m_empty;
    QString m_caption;
    bool m_committing = false;
    int m_refusals = 0;
};
