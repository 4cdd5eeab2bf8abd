#pragma once
// A numeric edit: keeps a number in Value and shows it by DisplayFormat, a
// picture such as ",0.00;-,0.00" (sections positive;negative;zero; 0 and #
// digits, "," anywhere in front of the point groups thousands, the point marks
// the decimals, anything else is copied). Shown with a decimal comma and a
// no-break space between thousands.
#include "core/controls/TEditAlign.h"

enum TNumberEditType { integervalue, longintvalue, floatingpointvalue, wordvalue };

class TNumEditAlign : public TEditAlign
{
    Q_OBJECT
public:
    explicit TNumEditAlign(QWidget* parent = nullptr);

    // Switching kind also switches DisplayFormat: ",0.00;-,0.00" for
    // floatingpointvalue, "0;-0" for the integer kinds, which round Value.
    TNumberEditType EntryRequired() const { return m_entryRequired; }
    void SetEntryRequired(TNumberEditType value);

    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& value);

    double Value() const { return m_value; }
    void SetValue(double value);
    // The number as typed, also before the edit is left: the text read by
    // ParseTyped, or Value when the text is not a number.
    double TypedValue() const;

    // The text the edit shows for `value` with `picture`.
    static QString FormatFloat(const QString& picture, double value);

    // Reads typed text the way the edit does when the focus leaves: a number
    // with a decimal comma or point and blanks between thousands, negative
    // with "-" in front or in parentheses; an empty text gives 0. False for
    // anything else ("abc", "1,2,3").
    static bool ParseTyped(const QString& text, double* value);

    // True when the text is a number. Otherwise the user is told, the edit
    // takes the focus back with its text kept, and the answer is false: a
    // window checks its number edits so before it stores their values.
    bool CheckNumber();
    // CheckNumber on every number edit of a window, in creation order; false
    // at the first that refuses.
    static bool CheckNumbers(QWidget* window);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double Kept(double value) const;
    void Reformat();

    TNumberEditType m_entryRequired = floatingpointvalue;
    QString m_displayFormat = QStringLiteral(",0.00;-,0.00");
    double m_value = 0;
    // Text that is no number was left; the user is told once the focus has settled.
    bool m_checkPending = false;
    // The refused text the user was last told about: one message per text.
    QString m_reported;
};
