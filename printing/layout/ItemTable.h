#pragma once
// The item table of a layout as it prints: its columns (each one kind of line
// data with caption, fonts, alignment, borders and width), stored as one
// layout row per column. The designer edits them in its panel, TDocSpec.
#include "printing/layout/LayoutStyle.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace db { class Table; }

class TColumnProperty
{
public:
    TColumnProperty();

    int Kind = 0;                  // index of the kind's caption in the item captions
    int Decimals = 0;
    QString Caption;
    TLayoutFont CaptionFont;
    TLayoutFont BodyFont;
    TAlignmentHor AlignmentHor = taLeft;
    int Borders = btTop | btBottom | btLeft | btRight;
    double MMWidth = 20.0;
    TLayoutPen Pen;
    db::Table* DataSet = nullptr;
    bool UseDefaultCharset = false;

    void SaveToTable(db::Table& table, int pageNo, int objectNo) const;
    void LoadFromTable(const db::Table& table);
};

class TItemTable
{
public:
    // The captions of the column kinds; a caption's index is its kind.
    static QStringList StandardItems();
    // The columns of pageNo of the layout rows in dataSet, in their order.
    static std::vector<std::unique_ptr<TColumnProperty>> ReadColumns(db::Table* dataSet, int pageNo,
                                                                     bool useDefaultCharset);

    db::Table* DataSet = nullptr;
    bool UseDefaultCharset = false;

    // Replaces the columns by the rows of pageNo.
    void LoadPage(int pageNo);
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    TColumnProperty* Column(int index) const;

private:
    std::vector<std::unique_ptr<TColumnProperty>> m_columns;
};
