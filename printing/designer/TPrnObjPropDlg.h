#pragma once
// "Właściwości": the properties of one printed object of a layout page. The
// dialog works on copies and writes them into the object only on OK.
#include "printing/layout/PrintedObject.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TRadioGroup;

class TPrnObjPropDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int BaseHelpContext = 12300;

    explicit TPrnObjPropDlg(QWidget* parent = nullptr);

    // Shows the dialog for object; true when the user pressed OK and the
    // object was changed.
    static bool FrameProperty(TPrintedObject& object, QWidget* parent = nullptr);

    // The two halves of FrameProperty: the controls from the object, and
    // the object from the controls.
    void Fill(const TPrintedObject& object);
    void Apply(TPrintedObject& object) const;

    // 12300 plus the chosen object kind.
    int HelpContext() const;
    int ChosenKind() const;

    QComboBox* cboKind;
    QTabWidget* PageControl;
    QWidget* tsFrame;
    QWidget* tsText;
    QWidget* tsPicture;
    QWidget* tsFunction;

    // "Ramka"
    QPushButton* btnLineColor;
    QPushButton* btnFillColor;
    QCheckBox* chkTop;
    QCheckBox* chkBottom;
    QCheckBox* chkLeft;
    QCheckBox* chkRight;
    QCheckBox* chkRoundRect;
    QCheckBox* chkTransparent;
    QCheckBox* chkDesigned;
    QComboBox* cboLineStyle;
    QSpinBox* edtLineWidth;
    QDoubleSpinBox* NEdtLeft;
    QDoubleSpinBox* NEdtTop;
    QDoubleSpinBox* NEdtWidth;
    QDoubleSpinBox* NEdtHeight;

    // "Tekst"
    QLineEdit* edtLabel;
    QPushButton* btnTextFont;
    QPushButton* btnLabelFont;
    QLineEdit* edtText;
    QPlainTextEdit* memoText;
    QCheckBox* chkMultiLine;
    TRadioGroup* rgTextHor;
    TRadioGroup* rgTextVer;
    QCheckBox* chkTextRotate;

    // "Grafika"
    QLabel* imgPicture;
    QLabel* lblPictureName;
    QPushButton* btnLoadPicture;
    QPushButton* btnPastePicture;
    QPushButton* btnClearPicture;
    TRadioGroup* rbStretch;
    TRadioGroup* rbKeepInDB;

    // "Funkcja licząca"
    QLineEdit* edtFunctionName;
    QListWidget* lstbxFunctList;
    QPushButton* btnNameFont;
    QPushButton* btnResultFont;
    TRadioGroup* rgFunctHor;
    TRadioGroup* rgFunctVer;
    QCheckBox* chkFunctRotate;
    QCheckBox* chkBarCode;

    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

    // The working copies.
    TLayoutBrush Brush;
    TLayoutPen Pen;
    int BorderType = 0;
    TLayoutFont LabelFont;
    TLayoutFont BodyFont;
    TMyPicture Picture;

private:
    void ShowKindPages();
    void EdgeClicked(QCheckBox* box, int bit);
    void RoundClicked();
    void SyncEdges();
    void MultiLineClicked();
    void FunctionPicked();
    void LoadPicture();
    void PastePicture();
    void ClearPicture();
    void ShowPicture();

    double m_pixelsPerMM = 96.0 / 25.4;
    QStringList m_valueNames;
};
