/*
 * Lists the backup archives of a folder that match a mask, each with an unticked check box, runs
 * the window modally and deletes the ticked files once the user has confirmed. Execute drives the
 * whole run: it fills the list, opens the window, and after an accepted close walks the items and
 * removes the files they name. The Delete button only asks for confirmation and accepts the
 * dialog, so nothing is deleted while the window is open. Cancel, Escape and the title bar reject
 * it, and then no file is touched.
 */
#include "core/backup/TfrmBackUpDelete.h"

#include "core/backup/BackUpArchive.h"
#include "core/backup/TdlgSelect.h"
#include "core/controls/FormBuild.h"
#include "core/controls/TBevelNCaption.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBackUpDelete::TfrmBackUpDelete(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackUpDelete"));
    setWindowTitle(QStringLiteral("Usuwanie kopii zapasowych"));
    Bevel = named(new TBevelNCaption(this), "Bevel1");
    Bevel->SetCaption(QStringLiteral(" Kopia wykonana "));
    RxChkListBox = named(new QListWidget(Bevel), "RxChkListBox");
    // Several rows can be selected, but only the tick decides what is deleted.
    RxChkListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BitBtnDelete = named(new QPushButton(QStringLiteral("&Usuń"), this), "BitBtnDelete");
    BitBtn2 = named(new QPushButton(QStringLiteral("&Anuluj"), this), "BitBtn2");
    btnHelp = named(new QPushButton(QStringLiteral("&Pomoc"), this), "btnHelp");
    // Cancel, not Delete, is the default button, so Enter closes the window without deleting.
    BitBtn2->setDefault(true);
    OpenHelpOnClick(btnHelp, 10701);

    auto* inner = new QVBoxLayout(Bevel);
    inner->setContentsMargins(8, 16, 8, 8);
    TdlgSelect::SizeForArchives(RxChkListBox, true);
    inner->addLayout(TdlgSelect::ColumnLabels(RxChkListBox, true));
    inner->addWidget(RxChkListBox);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BitBtnDelete);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Bevel, 1);
    layout->addLayout(buttons);

    connect(BitBtnDelete, &QPushButton::clicked, this, &TfrmBackUpDelete::BitBtnDeleteClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmBackUpDelete::BitBtnDeleteClick()
{
    // A Yes accepts the dialog and leaves the deletion to Execute. A No keeps the window open with
    // its ticks unchanged.
    if (ui::MessageBox::confirmation(QStringLiteral("Czy usunąć wskazane kopie?"),
                                     ui::MessageBox::Buttons(ui::MessageBox::Button::Yes) | ui::MessageBox::Button::No,
                                     QString(), this)
        == ui::MessageBox::Button::Yes)
        accept();
}

bool TfrmBackUpDelete::Execute(const QString& folder, const QString& mask)
{
    const QStringList files = backup::MatchingFiles(folder, mask);
    // With no matching archive the window is never shown: a beep and an error box, then false.
    if (files.isEmpty()) {
        QApplication::beep();
        ui::MessageBox::error(QStringLiteral("Nie ma plików z kopią zapasową."), ui::MessageBox::Button::Abort, QString(),
                              this);
        return false;
    }
    // Cleared so a second Execute on the same window doesn't keep the rows of an earlier folder.
    RxChkListBox->clear();
    for (const QString& name : files) {
        auto* item = new QListWidgetItem(TdlgSelect::ArchiveListText(QDir(folder).filePath(name)), RxChkListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The bare file name is kept under UserRole because the shown text is a display line, not
        // a path; the full path is rebuilt from folder at deletion.
        item->setData(Qt::UserRole, name);
    }
    CentreOnScreen(*this);
    // Any close but an accepted one returns false with nothing deleted.
    if (exec() != QDialog::Accepted)
        return false;
    QStringList failed;
    for (int i = 0; i < RxChkListBox->count(); ++i) {
        QListWidgetItem* item = RxChkListBox->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        const QString path = QDir(folder).filePath(item->data(Qt::UserRole).toString());
        // A failed remove counts only while the file still exists, so a file that vanished
        // meanwhile isn't reported. Deletion goes on past a failure: with three ticked files and
        // the second one locked, the first and third are removed and the box names the second.
        if (!QFile::remove(path) && QFile::exists(path))
            failed << QDir::toNativeSeparators(path);
    }
    if (!failed.isEmpty()) {
        ui::MessageBox::error(QStringLiteral("Nie udało się usunąć pliku:\r\n") + failed.join(QStringLiteral("\r\n")),
                              ui::MessageBox::Button::Ok, QString(), this);
        // False even though other ticked files may already be gone.
        return false;
    }
    return true;
}
