#pragma once
// "Wybór kopii do odtworzenia": the archives of the backup folder by the date
// and time they were made; a damaged one is shown but cannot be chosen.
#include <QDialog>
#include <QStringList>

class QHBoxLayout;
class QListWidget;
class QPushButton;

class TdlgSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgSelect(QWidget* parent = nullptr);

    // Its page: the restore in the backup help.
    static constexpr int kHelpContext = 10702;

    QListWidget* lstBackUpSelect = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The chosen archive's file name without folder, or an empty text.
    static QString SelectBackup(const QString& folder, const QString& mask, QWidget* parent = nullptr);

    void lstBackUpSelectClick();
    void lstBackUpSelectDblClick();

    // The list text of an archive, "Kopia uszkodzona" when its header cannot be read.
    static QString ArchiveListText(const QString& path, bool* readable = nullptr);
    // The labels "Dnia:" and "o godzinie:" over the columns of `list`'s texts.
    static QHBoxLayout* ColumnLabels(QListWidget* list, bool checkable);
    // Room for a few archive lines, none of them cut.
    static void SizeForArchives(QListWidget* list, bool checkable);
};
