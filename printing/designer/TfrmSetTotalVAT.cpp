/*
 * Builds the summary properties dialog: five text rows with font buttons, four more font buttons,
 * the VAT table column widths, the table type and the spelling language. It also implements
 * TDocSummary's FillDialog, TakeDialog and Edit. Edit copies the summary into a dialog, runs it,
 * and copies the values back only when the dialog is accepted. FontButtons and Fonts share one
 * index: 0..4 are the text rows and 5..8 are the other fonts.
 */
#include "printing/designer/TfrmSetTotalVAT.h"

#include "core/controls/FormBuild.h"
#include "core/controls/TRadioGroup.h"
#include "printing/designer/DialogParts.h"
#include "printing/layout/DocSummary.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

TfrmSetTotalVAT::TfrmSetTotalVAT(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSetTotalVAT"));
    setWindowTitle(QStringLiteral("Właściwości podsumowania dokumentu"));
    auto* root = new QVBoxLayout(this);

    auto* texts = new QGroupBox(QStringLiteral(" Teksty "), this);
    auto* tg = new QGridLayout(texts);
    struct TextRow { QLineEdit** edit; const char* name; const char* caption; const char* button; };
    const TextRow rows[] = {
        {&txt_RazemBezVATu, "txt_RazemBezVATu", "Suma bez VAT:", "btn_RazemBezVATu"},
        {&txt_RazemDoZapl, "txt_RazemDoZapl", "Razem do zapł.:", "btn_RazemDoZapl"},
        {&txt_Razem, "txt_Razem", "Razem:", "btn_Razem"},
        {&txt_wTym, "txt_wTym", "w tym:", "btn_wTym"},
        {&txt_Slownie, "txt_Slownie", "Słownie:", "btn_Slownie"},
    };
    // r runs on through both loops, so the text rows take FontButtons 0..4 and the other group
    // takes 5..8.
    int r = 0;
    for (const TextRow& row : rows) {
        *row.edit = named(new QLineEdit(texts), row.name);
        (*row.edit)->setMaxLength(TDocSummary::TextLength);
        (*row.edit)->setMinimumWidth(260);
        tg->addWidget(buddyLabel(QString::fromUtf8(row.caption), *row.edit, texts), r, 0);
        tg->addWidget(*row.edit, r, 1);
        FontButtons[r] = named(new QPushButton(QStringLiteral("Czcionka ..."), texts), row.button);
        tg->addWidget(FontButtons[r], r, 2);
        ++r;
    }
    root->addWidget(texts);

    auto* other = new QGroupBox(QStringLiteral(" Czcionki "), this);
    auto* og = new QHBoxLayout(other);
    const std::pair<const char*, const char*> more[] = {{"btn_Total", "Do zapłaty ..."},
                                                        {"btn_TableTotal", "Razem (w tabeli) ..."},
                                                        {"btn_TableDetail", "Rozbicie VAT ..."},
                                                        {"btn_Zaliczka", "Zaliczka ..."}};
    // These four buttons have no text row and set only a font.
    for (const auto& [name, caption] : more) {
        FontButtons[r] = named(new QPushButton(QString::fromUtf8(caption), other), name);
        og->addWidget(FontButtons[r]);
        ++r;
    }
    root->addWidget(other);

    auto* table = new QHBoxLayout;
    auto* widths = new QGroupBox(QStringLiteral(" Szerokości kolumn tabeli VAT (mm) "), this);
    auto* wg = new QGridLayout(widths);
    const std::pair<QSpinBox**, const char*> spins[] = {
        {&edt_NettoWidth, "edt_NettoWidth"}, {&edt_VATWidth, "edt_VATWidth"}, {&edt_BruttoWidth, "edt_BruttoWidth"}};
    const char* captions[] = {"Netto", "VAT", "Brutto"};
    for (int i = 0; i < 3; ++i) {
        *spins[i].first = named(new QSpinBox(widths), spins[i].second);
        (*spins[i].first)->setRange(1, 200);
        wg->addWidget(buddyLabel(QString::fromLatin1(captions[i]), *spins[i].first, widths), 0, 2 * i);
        wg->addWidget(*spins[i].first, 0, 2 * i + 1);
    }
    table->addWidget(widths);
    TableType = named(new TRadioGroup(QStringLiteral(" Typ tabeli "),
                                      {QStringLiteral("z rozbiciem VAT"), QStringLiteral("bez rozbicia VAT")}, this),
                      "TableType");
    SlowniePolskie = named(new TRadioGroup(QStringLiteral(" Słownie "),
                                           {QStringLiteral("po polsku"), QStringLiteral("po angielsku")}, this),
                           "SlowniePolskie");
    table->addWidget(TableType);
    table->addWidget(SlowniePolskie);
    root->addLayout(table);

    root->addLayout(OkCancelHelpRow(this, btnOK, btnCancel, btnHelp));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    OpenHelpOnClick(btnHelp, HelpContextId);

    // There are nine buttons, 5 text rows plus 4 others. Each edits its own entry of Fonts, the
    // dialog's copies, which reach the summary only through TakeDialog.
    for (int i = 0; i < 9; ++i)
        connect(FontButtons[i], &QPushButton::clicked, this, [this, i] { ChooseLayoutFont(Fonts[i], this); });
}

// The summary block's dialog lives with the designer, so that the block itself
// needs no display.
namespace {

// The order matches the text rows built above, and ForEachRow's index picks into it.
std::array<QLineEdit*, 5> TextEdits(const TfrmSetTotalVAT& d)
{
    return {d.txt_RazemBezVATu, d.txt_RazemDoZapl, d.txt_Razem, d.txt_wTym, d.txt_Slownie};
}

} // namespace

void TDocSummary::FillDialog(TfrmSetTotalVAT& d)
{
    const auto edits = TextEdits(d);
    ForEachRow([&](int i, const Row& row) {
        // Rows without text carry only a font, so their index is never used with edits.
        if (row.text)
            edits[i]->setText(*row.text);
        d.Fonts[i] = *row.font;
    });
    // Index 0 of each radio group stands for true, for example TableType true for "z rozbiciem
    // VAT".
    d.TableType->SetItemIndex(TableType ? 0 : 1);
    d.SlowniePolskie->SetItemIndex(SlowniePolskie ? 0 : 1);
    d.edt_NettoWidth->setValue(NettoWidth);
    d.edt_VATWidth->setValue(VATWidth);
    d.edt_BruttoWidth->setValue(BruttoWidth);
}

void TDocSummary::TakeDialog(const TfrmSetTotalVAT& d)
{
    const auto edits = TextEdits(d);
    ForEachRow([&](int i, const Row& row) {
        if (row.text)
            *row.text = edits[i]->text().left(TextLength);
        *row.font = d.Fonts[i];
    });
    TableType = d.TableType->ItemIndex() == 0;
    SlowniePolskie = d.SlowniePolskie->ItemIndex() == 0;
    NettoWidth = d.edt_NettoWidth->value();
    VATWidth = d.edt_VATWidth->value();
    BruttoWidth = d.edt_BruttoWidth->value();
    // Any acceptance marks the summary modified, even when nothing was changed.
    Modified = true;
}

bool TDocSummary::Edit(QWidget* parent)
{
    TfrmSetTotalVAT dialog(parent);
    FillDialog(dialog);
    // When the dialog is not accepted, the summary and its Modified mark stay as they were, and
    // false is returned.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    TakeDialog(dialog);
    return true;
}
