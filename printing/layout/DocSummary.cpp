#include "printing/layout/DocSummary.h"

#include "platform/db/Table.h"
#include "platform/ui/MessageBox.h"
#include "printing/layout/LayoutRows.h"
#include "printing/designer/TfrmSetTotalVAT.h"

#include "core/controls/TRadioGroup.h"

#include <QLineEdit>
#include <QSpinBox>

#include <array>
#include <cmath>

using namespace layoutrows;

namespace {

int wholeMillimetres(const db::Table& table, const QString& field, int fallback)
{
    const double v = ReadSize(table, field, fallback);
    return v <= 1000 ? int(std::lround(v)) : fallback;
}

} // namespace

TDocSummary::TDocSummary()
    : RazemBezVATu(QString::fromUtf8("Suma pozycji nie podlegających VAT:")),
      RazemDoZapl(QString::fromUtf8("Do zapłaty złotych:")),
      Razem(QStringLiteral("RAZEM:")),
      wTym(QStringLiteral("w tym:")),
      Slownie(QString::fromUtf8("Słownie:")),
      RazemBezVATuFont(DefaultLayoutFont()),
      RazemDoZaplFont(DefaultLayoutFont()),
      RazemFont(DefaultLayoutFont()),
      wTymFont(DefaultLayoutFont()),
      SlownieFont(DefaultLayoutFont()),
      TotalFont(DefaultLayoutFont()),
      TableTotalFont(DefaultLayoutFont()),
      TableDetailFont(DefaultLayoutFont()),
      ZaliczkaFont(DefaultLayoutFont())
{
}

template <typename F> void TDocSummary::ForEachRow(F f)
{
    const Row rows[] = {
        {&RazemBezVATu, nullptr, &RazemBezVATuFont},
        {&RazemDoZapl, nullptr, &RazemDoZaplFont},
        {&Razem, nullptr, &RazemFont},
        {&wTym, nullptr, &wTymFont},
        {&Slownie, nullptr, &SlownieFont},
        {nullptr, "Total", &TotalFont},
        {nullptr, "fnt_TableTotal", &TableTotalFont},
        {nullptr, "fnt_TableDetail", &TableDetailFont},
        {nullptr, "fnt_Zaliczka", &ZaliczkaFont},
    };
    for (int i = 0; i < 9; ++i)
        f(i, rows[i]);
}

void TDocSummary::SavePage(int pageNo)
{
    if (!Table)
        return;
    db::Table& table = *Table;
    ReplacePage(table, pageNo, [&] {
        ForEachRow([&](int objectNo, const Row& row) {
            table.append();
            table.setValue(QStringLiteral("PageNo"), pageNo);
            table.setValue(QStringLiteral("ObjectNo"), objectNo);
            table.setValue(QStringLiteral("LabelText"),
                           row.text ? row.text->left(TextLength) : QString::fromLatin1(row.fixedName));
            WriteFont(table, QStringLiteral("Body"), *row.font);
            if (objectNo == 0) {
                table.setValue(QStringLiteral("LineTop"), TableType);
                table.setValue(QStringLiteral("LineBottom"), SlowniePolskie);
                table.setValue(QStringLiteral("MMLeft"), double(NettoWidth));
                table.setValue(QStringLiteral("MMTop"), double(VATWidth));
                table.setValue(QStringLiteral("MMWidth"), double(BruttoWidth));
            }
            table.post();
        });
    });
    Modified = false;
}

void TDocSummary::LoadPage(int pageNo)
{
    if (!Table)
        return;
    db::Table& table = *Table;
    try {
        if (!table.isOpen())
            table.open();
        table.setIndexName(QString());
        table.setRange({pageNo});
        for (table.first(); !table.eof(); table.next()) {
            const int objectNo = table.asInt(QStringLiteral("ObjectNo"));
            ForEachRow([&](int i, const Row& row) {
                if (i != objectNo)
                    return;
                if (row.text)
                    *row.text = table.asString(QStringLiteral("LabelText")).left(TextLength);
                ReadFont(table, QStringLiteral("Body"), *row.font);
                if (i == 0) {
                    TableType = table.asBool(QStringLiteral("LineTop"));
                    SlowniePolskie = table.asBool(QStringLiteral("LineBottom"));
                    NettoWidth = wholeMillimetres(table, QStringLiteral("MMLeft"), NettoWidth);
                    VATWidth = wholeMillimetres(table, QStringLiteral("MMTop"), VATWidth);
                    BruttoWidth = wholeMillimetres(table, QStringLiteral("MMWidth"), BruttoWidth);
                }
            });
        }
        Modified = false;
    } catch (const std::exception&) {
        ui::MessageBox::error(QString::fromUtf8("Błąd odczytu strony !"), ui::MessageBox::Button::Ok);
    }
}

namespace {

std::array<QLineEdit*, 5> TextEdits(const TfrmSetTotalVAT& d)
{
    return {d.txt_RazemBezVATu, d.txt_RazemDoZapl, d.txt_Razem, d.txt_wTym, d.txt_Slownie};
}

} // namespace

void TDocSummary::FillDialog(TfrmSetTotalVAT& d)
{
    const auto edits = TextEdits(d);
    ForEachRow([&](int i, const Row& row) {
        if (row.text)
            edits[i]->setText(*row.text);
        d.Fonts[i] = *row.font;
    });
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
    Modified = true;
}

bool TDocSummary::Edit(QWidget* parent)
{
    TfrmSetTotalVAT dialog(parent);
    FillDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    TakeDialog(dialog);
    return true;
}
