#pragma once
// "Definicja formatu numeru": helps to write a number picture. Lists the
// tokens with their meaning, appends the chosen one to the picture and shows
// what the picture gives for the numbers and date it was opened with.
#include <QDate>
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TVLMStringGrid;

class TfrmNbrStylFormat : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNbrStylFormat(QWidget* parent = nullptr);

    // ---- controls (objectName = member name) ----
    TVLMStringGrid* grdSymbole = nullptr;   // "symbol", "opis"
    QLineEdit* edtFormat = nullptr;         // the picture
    QToolButton* btnDodaj = nullptr;        // appends the row's symbol
    QGroupBox* grpPrzyklad = nullptr;       // " Przykład "
    QLabel* lblPrzyklad = nullptr;          // the example
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    // The fifteen tokens: symbol and meaning.
    static const QList<QPair<QString, QString>>& Tokens();

    // Fills the dialog and shows it modally; on OK the caller reads Picture().
    int Execute(const QString& Picture, int Total, int YearNumber, int MonthNumber, const QDate& Date);
    // Fills the dialog without showing it.
    void Prepare(const QString& Picture, int Total, int YearNumber, int MonthNumber, const QDate& Date);
    QString Picture() const;
    // Appends the symbol of a row (the current one when row < 0) to the picture.
    void AppendSymbol(int row = -1);
    // The example for the picture in the edit box.
    void UpdateExample();

private:
    int m_total = 0;
    int m_year = 0;
    int m_month = 0;
    QDate m_date;
};
