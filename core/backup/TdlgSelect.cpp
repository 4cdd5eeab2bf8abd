/*
 * Builds the dialog in which the user picks an archive to restore, along with public static
 * helpers that size a list and label its date and time columns. SelectBackup lists each file
 * matching the mask with its header's text and keeps the bare file name in the item's data. It
 * returns that name when the dialog is accepted with a current item. OK is enabled only while an
 * item is current and selected, and a double click accepts only then. An archive whose header
 * cannot be read gets no item flags, so it is shown but can never be selected.
 */
#include "core/backup/TdlgSelect.h"

#include "core/backup/BackUpArchive.h"
#include "core/controls/FormBuild.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

TdlgSelect::TdlgSelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSelect"));
    setWindowTitle(QStringLiteral("Wybór kopii do odtworzenia"));
    setProperty("helpContext", kHelpContext);
    lstBackUpSelect = named(new QListWidget(this), "lstBackUpSelect");
    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("Anuluj"), this), "CancelBtn");
    // Stays disabled until lstBackUpSelectClick sees a selected item; the double-click handler
    // relies on this same state.
    OKBtn->setEnabled(false);
    OKBtn->setDefault(true);

    SizeForArchives(lstBackUpSelect, false);
    QHBoxLayout* labels = ColumnLabels(lstBackUpSelect, false);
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
}

namespace {

// Where an item's text begins, from the list's left edge.
int TextIndent(QListWidget* list, bool checkable)
{
    const QStyle* style = list->style();
    // The list's frame, the focus margin and one pixel. A checkable list also adds the check box
    // width and the focus margin plus one on both sides of it.
    int indent = list->frameWidth() + style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    if (checkable)
        indent += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list)
                  + 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    return indent;
}

} // namespace

QHBoxLayout* TdlgSelect::ColumnLabels(QListWidget* list, bool checkable)
{
    QWidget* parent = list->parentWidget();
    auto* day = new QLabel(QStringLiteral("Dnia:"), parent);
    // The time column begins after "dd.mm.yy" and four blanks.
    day->setFixedWidth(list->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00    ")));
    auto* labels = new QHBoxLayout;
    // The labels start at the items' text indent and have zero spacing, so "o godzinie:" lands
    // exactly where the time column begins.
    labels->setContentsMargins(TextIndent(list, checkable), 0, 0, 0);
    labels->setSpacing(0);
    labels->addWidget(day);
    labels->addWidget(new QLabel(QStringLiteral("o godzinie:"), parent));
    labels->addStretch();
    return labels;
}

void TdlgSelect::SizeForArchives(QListWidget* list, bool checkable)
{
    const QFontMetrics fm = list->fontMetrics();
    // The widest of a full date-and-time line, the damaged-archive text and the label row, so
    // neither the items nor the labels are cut.
    const int text = std::max({fm.horizontalAdvance(QStringLiteral("00.00.00    00:00")),
                               fm.horizontalAdvance(QStringLiteral("Kopia uszkodzona")),
                               fm.horizontalAdvance(QStringLiteral("o godzinie:"))
                                   + fm.horizontalAdvance(QStringLiteral("00.00.00    "))});
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // A little air beside the longest text.
    list->setMinimumWidth(TextIndent(list, checkable) + text + scrollBar + 2 * list->frameWidth() + 16);
    // Eight rows, each of line height plus four pixels.
    list->setMinimumHeight(8 * (fm.height() + 4) + 2 * list->frameWidth());
}

void TdlgSelect::lstBackUpSelectClick()
{
    // The current item can stay set after its selection is cleared, so both conditions are
    // checked.
    OKBtn->setEnabled(lstBackUpSelect->currentItem() && lstBackUpSelect->currentItem()->isSelected());
}

void TdlgSelect::lstBackUpSelectDblClick()
{
    if (OKBtn->isEnabled())
        accept();
}

QString TdlgSelect::ArchiveListText(const QString& path, bool* readable)
{
    backup::Header h;
    const bool ok = backup::ReadHeader(path, &h);
    // `readable` is optional; when given, it receives whether the header could be read.
    if (readable)
        *readable = ok;
    return ok ? backup::ListText(h) : QStringLiteral("Kopia uszkodzona");
}

QString TdlgSelect::SelectBackup(const QString& folder, const QString& mask, QWidget* parent)
{
    const QStringList files = backup::MatchingFiles(folder, mask);
    // With no matching archive, the user hears a beep and sees an abort box, and the caller gets
    // the same empty name that a cancel gives.
    if (files.isEmpty()) {
        QApplication::beep();
        ui::MessageBox::error(QStringLiteral("Nie ma pliku z kopią zapasową."), ui::MessageBox::Button::Abort, QString(),
                              parent);
        return QString();
    }
    TdlgSelect dlg(parent);
    for (const QString& name : files) {
        bool ok = false;
        // The header is read through the full path, but the item keeps only the bare name, which
        // is what SelectBackup returns.
        auto* item = new QListWidgetItem(ArchiveListText(QDir(folder).filePath(name), &ok), dlg.lstBackUpSelect);
        item->setData(Qt::UserRole, name);
        if (!ok)
            item->setFlags(Qt::NoItemFlags);
    }
    CentreOnScreen(dlg);
    // A cancel, or an accept with no current item, gives an empty name.
    if (dlg.exec() != QDialog::Accepted || !dlg.lstBackUpSelect->currentItem())
        return QString();
    return dlg.lstBackUpSelect->currentItem()->data(Qt::UserRole).toString();
}
