#pragma once
// A small modal question for one line of text: a label, the edit under it,
// "Zapisz" (default) and "Anuluj".
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TTextPromptDialog : public QDialog
{
    Q_OBJECT
public:
    struct Names
    {
        const char* label;   // objectName of the label
        const char* edit;    // objectName of the edit
    };

    // True when closed with "Zapisz"; text is then what was typed.
    bool Prompt(QString& text);

    QPushButton* btnZapisz = nullptr;
    QPushButton* btnAnuluj = nullptr;

protected:
    TTextPromptDialog(const QString& caption, const QString& labelText, Names names, int editWidth,
                      QWidget* parent);

    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
};
