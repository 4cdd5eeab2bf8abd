#pragma once
// "Ustalenie parametrów wydruku": how a document prints (original, copy,
// both on one copy, original and copies) and whether as a duplicate. The
// choice changes the settings in memory only.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;

class TPrintSetupForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPrintSetupForm(QWidget* parent = nullptr);

    QGroupBox* PrintAS = nullptr;
    QButtonGroup* PrintASItems = nullptr;   // ids 0..3: the copy modes
    QCheckBox* DuplikatCB = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void OKBtnClick();
};
