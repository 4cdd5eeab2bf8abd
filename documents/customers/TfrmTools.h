#pragma once
// The tools window "Narzędzia": sets the activity and the two roles of every
// customer at once. Opened from the main window's menu (right TOOL) for one
// modal run.
#include <QDialog>

struct CustomerToolsChoice;
class QButtonGroup;
class QGroupBox;
class QPushButton;
class QTabWidget;

class TfrmTools : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTools(QWidget* parent = nullptr);

    // Creates the window, runs it modally and frees it.
    static void Execute(QWidget* parent);

    QTabWidget* PageControl = nullptr;
    QGroupBox* gbFirmy = nullptr;          // " Ustaw dla wszystkich kontrahentów: "
    QGroupBox* rgAktywnosc = nullptr;      // " Aktywność "
    QGroupBox* rgDostawca = nullptr;       // " Dostawca "
    QGroupBox* rgOdbiorca = nullptr;       // " Odbiorca "
    QPushButton* btnUstawFirmy = nullptr;  // "&Ustaw"
    QPushButton* btnZamknij = nullptr;

    // The checked item of each group: 0 "Nie zmieniaj", 1 "Nic", 2 and 3.
    CustomerToolsChoice Choice() const;
    void SetChoice(const CustomerToolsChoice& choice);

    // "&Ustaw": asks, then changes every customer.
    void btnUstawFirmyClick();

private:
    QGroupBox* MakeGroup(const QString& title, const char* name, const QStringList& items, QButtonGroup*& group);
    QButtonGroup* m_aktywnosc = nullptr;
    QButtonGroup* m_dostawca = nullptr;
    QButtonGroup* m_odbiorca = nullptr;
};
