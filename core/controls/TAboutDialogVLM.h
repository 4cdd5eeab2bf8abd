#pragma once
// The about box: the component the main window holds, and its window.
#include <QDialog>
#include <QObject>

class QLabel;
class QPushButton;

class TAboutDialogVLMFm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutDialogVLMFm(QWidget* parent = nullptr);

    int HelpContext = 0;

    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Comments = nullptr;
    QLabel* Version = nullptr;
    QLabel* RightsNotice = nullptr;
    // Linux has no system information program, so this one never shows.
    QPushButton* SystemBt = nullptr;
    QPushButton* VendorBt = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TAboutDialogVLM : public QObject
{
    Q_OBJECT
public:
    explicit TAboutDialogVLM(QObject* parent = nullptr);

    QString Caption;
    QString Copyright;
    QString Description;
    int FirmHelpCtx = 0;
    QString Product;
    QString RealVersion;
    bool Ctl3D = true;
    int HelpContext = 0;

    // Runs the window modally; true when closed with OK.
    bool Execute(QWidget* parent = nullptr);
    // Fills a window from the component (Execute does it before running it).
    void Prepare(TAboutDialogVLMFm& window) const;
};
