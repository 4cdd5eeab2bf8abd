/*
 * Builds the stock notice of a save: a warning icon and bold heading, a tabbed list of missing
 * lines under a painted column header, the question, and Tak and Nie buttons. The header places
 * its captions at the same percentage stops the list uses for its tabs, reading the list's width
 * on every paint. Each button ends the dialog with its own modal result, and any other close goes
 * through reject to mrClose. Entries are tab-separated strings, appended or replaced, and read
 * back in list order.
 */
#include "documents/sales/TfrmNotInMagInfo.h"

#include "core/controls/TTabListBox.h"
#include "platform/ui/ButtonLetters.h"
#include "platform/ui/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

namespace {

// Column captions over a tabbed list, each starting where the list's tab
// stop puts its column.
class TabListHeader : public QWidget
{
public:
    TabListHeader(TTabListBox* list, const QStringList& captions, const QList<int>& percent, QWidget* parent)
        : QWidget(parent), m_list(list), m_captions(captions), m_percent(percent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {200, fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Width inside the list's frame; each stop is a percentage of this width, offset by the
        // frame width so it lines up with the list's content.
        const int inner = m_list->width() - 2 * m_list->frameWidth();
        int left = 0;
        for (int i = 0; i < m_captions.size(); ++i) {
            // A caption ends at the next caption's stop, and the last caption runs to the header's
            // right edge. Example: a list 604 wide with a 2-pixel frame has inner 600, so the
            // first caption spans 0 to 2 + 600 * 18 / 100 = 110.
            const int right = i + 1 < m_percent.size() ? m_list->frameWidth() + inner * m_percent[i + 1] / 100 : width();
            QStyleOptionHeader opt;
            opt.initFrom(this);
            opt.rect = QRect(left, 0, right - left, height());
            opt.text = m_captions[i];
            opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            opt.section = i;
            // The style draws a section's edges by its place in the header: first, inner or last.
            opt.position = i == 0 ? QStyleOptionHeader::Beginning
                         : i + 1 == m_captions.size() ? QStyleOptionHeader::End
                                                      : QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
            left = right;
        }
    }

private:
    TTabListBox* m_list;
    QStringList m_captions;
    QList<int> m_percent;
};

} // namespace

TfrmNotInMagInfo::TfrmNotInMagInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNotInMagInfo"));
    setWindowTitle(QStringLiteral("Uwaga"));
    setModal(true);
    resize(600, 300);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    lblInfo = new QLabel(QString::fromUtf8("W magazynie nie znaleziono następujących pozycji"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    QFont bold = lblInfo->font();
    bold.setBold(true);
    lblInfo->setFont(bold);
    top->addWidget(icon);
    top->addWidget(lblInfo, 1);
    layout->addLayout(top);

    lbxPozycje = new TTabListBox(this);
    lbxPozycje->setObjectName(QStringLiteral("lbxPozycje"));
    // These stops must equal the header's percentages after the leading 0, or the captions and the
    // columns drift apart.
    lbxPozycje->SetTabPercentages(QStringLiteral("18, 36, 82"));
    // The list only shows entries: nothing in it can be selected or take focus.
    lbxPozycje->setSelectionMode(QAbstractItemView::NoSelection);
    lbxPozycje->setFocusPolicy(Qt::NoFocus);
    hdrPozycje = new TabListHeader(lbxPozycje, {QStringLiteral("Indeks"), QStringLiteral("Symbol"),
                                                QStringLiteral("Nazwa"), QString::fromUtf8("Ilość")},
                                   {0, 18, 36, 82}, this);
    hdrPozycje->setObjectName(QStringLiteral("hdrPozycje"));
    auto* listBox = new QVBoxLayout;
    listBox->setSpacing(0);
    listBox->addWidget(hdrPozycje);
    listBox->addWidget(lbxPozycje, 1);
    layout->addLayout(listBox, 1);

    lblPytanie = new QLabel(QString::fromUtf8("Czy kontynuować zapis dokumentu?"), this);
    lblPytanie->setObjectName(QStringLiteral("lblPytanie"));
    layout->addWidget(lblPytanie);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The letters of a message box's "Tak" and "Nie", pressed as there.
    const QStringList captions = ui::MessageBox::buttonCaptions(ui::MessageBox::Buttons(ui::MessageBox::Button::Yes)
                                                                | ui::MessageBox::Button::No);
    btnTak = new QPushButton(captions.at(0), this);
    btnTak->setObjectName(QStringLiteral("btnTak"));
    btnNie = new QPushButton(captions.at(1), this);
    btnNie->setObjectName(QStringLiteral("btnNie"));
    // Enter answers Tak and lets the save go on.
    btnTak->setDefault(true);
    buttons->addWidget(btnTak);
    buttons->addWidget(btnNie);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(btnTak, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(btnNie, &QPushButton::clicked, this, [this] { done(mrNo); });
    ui::AnswerByLetters(*this);
}

// Escape and the window's close button end here, so the caller can tell them from an explicit Nie.
void TfrmNotInMagInfo::reject()
{
    done(mrClose);
}

void TfrmNotInMagInfo::AddEntry(const QString& entry)
{
    lbxPozycje->addItem(entry);
}

void TfrmNotInMagInfo::SetEntries(const QStringList& entries)
{
    // Replaces the list's contents, where AddEntry appends.
    lbxPozycje->clear();
    lbxPozycje->addItems(entries);
}

QStringList TfrmNotInMagInfo::Entries() const
{
    QStringList out;
    for (int i = 0; i < lbxPozycje->count(); ++i)
        out << lbxPozycje->item(i)->text();
    return out;
}
