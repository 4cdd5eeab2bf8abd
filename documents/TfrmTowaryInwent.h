#pragma once
// "Korekta stanu magazynowego": sets the stock level of the current goods,
// optionally deleting its stock card first; one transaction, no movement.
#include <QDialog>

class QCheckBox;
class QPushButton;
class TNumEditAlign;

class TfrmTowaryInwent : public QDialog
{
    Q_OBJECT
public:
    TfrmTowaryInwent(int towarNo, double currentLevel, QWidget* parent = nullptr);

    TNumEditAlign* edtStan = nullptr;     // "Stan magazynowy:"
    QCheckBox* chkUsun = nullptr;         // "Usuń zapisy z karty magazynowej"
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    int TowarNo() const { return m_towarNo; }
    double Level() const;
    // The question "&OK" asks.
    QString Question() const;
    // "&OK": asks, then sets the level and closes.
    void OkClicked();

private:
    int m_towarNo;
};
