#pragma once
// The shared progress window: shows the process-wide progress source through
// its observer and is driven by nothing else.
#include <QDialog>

class QLabel;
class QPushButton;
class TProgressObserver;
class TWin95Gauge;

class TfrmProgressInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProgressInfo(QWidget* parent = nullptr);
    ~TfrmProgressInfo() override;

    QLabel* lblInfo = nullptr;
    TWin95Gauge* Win95Gauge1 = nullptr;
    QPushButton* btnAbort = nullptr;
    TProgressObserver* ProgressObserver1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnStart();
    void OnDescriptionChange();
    void OnProgressChange();
    void OnFinish();
    void AbortClicked();
};

extern TfrmProgressInfo* frmProgressInfo;
