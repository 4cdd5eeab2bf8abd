#pragma once
// The save dialog "Potwierdzenie": how a document is to be saved (three
// answers whose captions depend on the document) and with which numbering
// series. Created once and reused; every Execute sets it up afresh.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class TSQLComboBox;

class TSaveAsForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 10603;
    explicit TSaveAsForm(QWidget* parent = nullptr);
    ~TSaveAsForm() override;

    // The program's save dialog, made by the start-up on first use; null
    // before the start-up has made the main window.
    static TSaveAsForm* Dialog();

    // Runs the dialog for a document of that kind. Returns -1 when it was not
    // closed by "&Zapisz", else 0, 1 or 2 for the answer checked; then
    // numerStylNo receives the key of the series chosen in the list (-1 when
    // none is chosen).
    int Execute(bool isNew, bool isProForma, bool isVAT, bool isUserType, bool isKorekta, int& numerStylNo);

    // Everything Execute does before the window is shown.
    void Prepare(bool isNew, bool isProForma, bool isVAT, bool isUserType, bool isKorekta);
    // The answer checked: 0, 1 or 2.
    int Choice() const;

    // "&Zapisz": closes when the number is kept or a series is chosen, else
    // asks for a series and stays open.
    void btnZapiszClick();
    // The click handlers of the three answers.
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();

    QLabel* lblZapisacJako = nullptr;     // "Zapisać jako:"
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QLabel* lblStylNo = nullptr;          // "Ciąg numeracji"
    TSQLComboBox* cboStylNo = nullptr;
    QPushButton* btnZapisz = nullptr;
    QPushButton* btnAnuluj = nullptr;
    QPushButton* btnPomoc = nullptr;

private:
    void ShowSeries(bool visible);
    void PresetSeries(int numerStylNo);

    bool m_isNewOrProForma = false;
    bool m_isVAT = true;
    bool m_isUserType = false;
};

// The save dialog of the program (null until the start-up creates it).
extern TSaveAsForm* SaveAsForm;
