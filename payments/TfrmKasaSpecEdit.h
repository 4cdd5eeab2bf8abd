#pragma once
// "Wprowadzanie pozycji": one line of a cash document, its description and
// its amount. It checks nothing: an empty description and any amount pass.
#include <QDialog>
#include <QStringList>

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

    // What the dialog holds: the memo's lines, the amount to the grosz.
    QStringList Opis() const;
    double Kwota() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
