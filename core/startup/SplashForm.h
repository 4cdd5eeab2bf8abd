#pragma once
// The window shown while the program starts: the program's name and the licensed user.
#include <QWidget>

class QLabel;

class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;

    QLabel* lblUserName = nullptr;

    // Creates the splash (frmSplash), shows it and paints it at once.
    static TfrmSplash* ShowSplash();
    // The splash goes away the first time `window` is shown.
    void CloseWhenShown(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_waitFor = nullptr;
};

extern TfrmSplash* frmSplash;
