#pragma once
// Who distributes this copy of the program: the whole program when it is
// started with the parameter "distributors".
#include <QDialog>

class QLabel;

class TInfoDistForm : public QDialog
{
    Q_OBJECT
public:
    explicit TInfoDistForm(QWidget* parent = nullptr);
    ~TInfoDistForm() override;

    QLabel* DistName = nullptr;
    QLabel* DistStreet = nullptr;
    QLabel* DistPost = nullptr;
    QLabel* DistPhone = nullptr;
    QLabel* DistContact = nullptr;

    static constexpr int HelpContextId = 10900;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern TInfoDistForm* InfoDistForm;
