#pragma once
// What the delivery and the stock-taking dialogs of the goods catalogue share:
// the goods they work on, the help page, and the buttons "&OK", "Anuluj" and
// "Pomoc" under the dialog's own controls.
#include <QDialog>

class QPushButton;
class QVBoxLayout;

class TStockDialog : public QDialog
{
    Q_OBJECT
public:
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    int TowarNo() const { return m_towarNo; }
    // "&OK": asks, writes and closes.
    virtual void OkClicked() = 0;

protected:
    TStockDialog(int towarNo, const char* name, const QString& caption, QWidget* parent);
    // Adds the button row under what the dialog put into Root().
    void AddButtons();
    QVBoxLayout* Root() const { return m_root; }

    int m_towarNo;

private:
    QVBoxLayout* m_root;
};
