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

    // Creates the splash (frmSplash), shows it and paints it once it is on
    // the screen (PaintOnScreen).
    static TfrmSplash* ShowSplash();
    // Shows the window, waits (at most kMapWaitMs) until the window system
    // has put it on the screen and paints it there.
    void PaintOnScreen();
    // Painted at least once while on the screen.
    bool PaintedOnScreen() const { return m_paintedOnScreen; }
    static constexpr int kMapWaitMs = 2000;
    // The splash goes away the first time `window` is shown.
    void CloseWhenShown(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_waitFor = nullptr;
    bool m_paintedOnScreen = false;
};

extern TfrmSplash* frmSplash;
