#pragma once
// "Wprowadzanie pozycji": one line of a cash document, its description and
// its amount. An empty description and any amount, zero or negative, pass;
// an amount that is no number or beyond what the printouts show keeps the
// dialog open.
#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TKasaSpec;
class TNumEditAlign;

class TfrmKasaSpecEdit : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;
    static constexpr int kHelpContext = 72;

    explicit TfrmKasaSpecEdit(QWidget* parent = nullptr);

    QPlainTextEdit* memNazwa = nullptr;     // "Nazwa:"
    TNumEditAlign* edtKwota = nullptr;      // "Kwota:"
    QPushButton* btnWprowadz = nullptr;     // "&Wprowadź"
    QPushButton* btnAnuluj = nullptr;       // "&Anuluj"

    // The line EditLine corrects; set by the caller, cleared after each use.
    TKasaSpec* Line = nullptr;

    // An empty line: shown modally, the modal result returned (mrOk for "&Wprowadź").
    int NewLine();
    // The line of Line shown modally; 0 and nothing shown without one.
    int EditLine();

    // The sum of the document's other lines: the line may not take the
    // total beyond the limit either. Set by the caller before each use.
    double OtherLines = 0;

    // What the dialog holds: the memo's lines, the amount to the grosz.
    QStringList Opis() const;
    double Kwota() const;
    // True when the amount can be taken; else the user is told and the
    // amount field takes the focus.
    bool AmountAccepted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// True for no refusal; else the refusal is shown and the amount field takes
// the focus with its text selected, to be mended.
bool AmountFieldAccepted(QLineEdit* field, const QString& refusal);
