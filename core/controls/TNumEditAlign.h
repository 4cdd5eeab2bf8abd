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

    // Reads typed text the way the edit does when the focus leaves: negative
    // when it holds "-" or "(", only digits and the decimal separator count
    // (a comma; a point when the text has no comma), nothing left gives 0.
    // False when what is left is not a number.
    static bool ParseTyped(const QString& text, double* value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double Kept(double value) const;
    void Reformat();

    TNumberEditType m_entryRequired = floatingpointvalue;
    QString m_displayFormat = QStringLiteral(",0.00;-,0.00");
    double m_value = 0;
};
