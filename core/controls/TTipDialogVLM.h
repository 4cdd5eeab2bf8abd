#pragma once
// Tip of the day: the component the main window holds, and its window.
#include <QDialog>
#include <QObject>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

class TTipDialogVLMFm : public QDialog
{
    Q_OBJECT
public:
    explicit TTipDialogVLMFm(QWidget* parent = nullptr);

    void SetTips(const QStringList& tips) { m_tips = tips; }
    // Shows a tip: the only one when there is one, otherwise a random one other
    // than the tip shown last; nothing when there are none.
    void ShowTip();
    int LastTipIndex() const { return m_lastTip; }

    QLabel* TipTitleLb = nullptr;
    QLabel* TipLb = nullptr;
    QPushButton* CloseBt = nullptr;
    QPushButton* NextTipBt = nullptr;
    QPushButton* MoreTipsBt = nullptr;
    QPushButton* HelpBt = nullptr;
    QCheckBox* ShowTipsCb = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList m_tips;
    int m_lastTip = -1;
};

class TTipDialogVLM : public QObject
{
    Q_OBJECT
public:
    explicit TTipDialogVLM(QObject* parent = nullptr);

    QString Caption;
    bool Ctl3D = true;
    int HelpContext = 0;
    int MoreTipsContext = 0;
    bool ShowAtStartup = true;
    QString TipTitle;
    QStringList Tips;

    // Runs the window modally; true when it was closed with OK. ShowAtStartup
    // follows the window's check box either way.
    bool Execute(QWidget* parent = nullptr);

    // The fifty tips on the use of this program.
    static QStringList ProgramTips();
};
