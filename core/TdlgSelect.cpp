/*
 * A modal dialog that lists the backup archives matching a mask in a folder and returns the file
 * name the user picks. Each list line is built from the archive's header, while the file name
 * itself is stored in the item's user data, so the shown text can differ from it. OK stays
 * disabled until a selectable item is selected, and a double-click accepts only under the same
 * condition.
 */
#include "core/TdlgSelect.h"

#include "core/BackUpArchive.h"
#include "core/controls/FormBuild.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TdlgSelect::TdlgSelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSelect"));
    setWindowTitle(QStringLiteral("Wybór kopii do odtworzenia"));
    lstBackUpSelect = named(new QListWidget(this), "lstBackUpSelect");
    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("Anuluj"), this), "CancelBtn");
    OKBtn->setEnabled(false);
    OKBtn->setDefault(true);

    auto* labels = new QHBoxLayout;
    labels->addWidget(new QLabel(QStringLiteral("Dnia:"), this));
    labels->addSpacing(20);
    labels->addWidget(new QLabel(QStringLiteral("o godzinie:"), this));
    labels->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(labels);
    layout->addWidget(lstBackUpSelect);
    layout->addLayout(buttons);

    connect(lstBackUpSelect, &QListWidget::itemSelectionChanged, this, &TdlgSelect::lstBackUpSelectClick);
    connect(lstBackUpSelect, &QListWidget::itemDoubleClicked, this, &TdlgSelect::lstBackUpSelectDblClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, 240);
}

void TdlgSelect::lstBackUpSelectClick()
{
    // Both checks are needed, because a list can keep a current item after its selection has been
    // cleared.
    OKBtn->setEnabled(lstBackUpSelect->currentItem() && lstBackUpSelect->currentItem()->isSelected());
}

void TdlgSelect::lstBackUpSelectDblClick()
{
    // A double-click accepts only when OK is already enabled, so an entry without flags can never
    // be chosen this way.
    if (OKBtn->isEnabled())
        accept();
}

QString TdlgSelect::ArchiveListText(const QString& path, bool* readable)
{
    backup::Header h;
    const bool ok = backup::ReadHeader(path, &h);
    // readable may be null. When it is given, it reports whether the header could be read.
    if (readable)
        *readable = ok;
    return ok ? backup::ListText(h) : QStringLiteral("Kopia uszkodzona");
}

QString TdlgSelect::SelectBackup(const QString& folder, const QString& mask, QWidget* parent)
{
    const QStringList files = backup::MatchingFiles(folder, mask);
    if (files.isEmpty()) {
        // When nothing matches, the user hears a beep and sees an error box with an Abort button.
        // The result is empty, the same as after a cancel.
        QApplication::beep();
        ui::MessageBox::error(QStringLiteral("Nie ma pliku z kopią zapasową."), ui::MessageBox::Button::Abort, QString(),
                              parent);
        return QString();
    }
    TdlgSelect dlg(parent);
    for (const QString& name : files) {
        bool ok = false;
        auto* item = new QListWidgetItem(ArchiveListText(QDir(folder).filePath(name), &ok), dlg.lstBackUpSelect);
        item->setData(Qt::UserRole, name);
        // An archive whose header can't be read stays listed under the damaged label but has no
        // flags, so it can't be selected.
        if (!ok)
            item->setFlags(Qt::NoItemFlags);
    }
    CentreOnScreen(dlg);
    // A cancel, or acceptance with no current item, returns an empty string.
    if (dlg.exec() != QDialog::Accepted || !dlg.lstBackUpSelect->currentItem())
        return QString();
    // The result is the stored file name relative to folder, not the displayed header text.
    return dlg.lstBackUpSelect->currentItem()->data(Qt::UserRole).toString();
}
