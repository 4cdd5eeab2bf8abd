#pragma once
// "Usuwanie kopii zapasowych": the archives of the backup folder with a tick
// each; the ticked ones are deleted after a confirmation.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class TBevelNCaption;

class TfrmBackUpDelete : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBackUpDelete(QWidget* parent = nullptr);

    TBevelNCaption* Bevel = nullptr;
    QListWidget* RxChkListBox = nullptr;
    QPushButton* BitBtnDelete = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* btnHelp = nullptr;

    // True when the user confirmed and every ticked file is gone; a file that
    // could not be deleted is named in an error box.
    bool Execute(const QString& folder, const QString& mask);
    void BitBtnDeleteClick();
};
