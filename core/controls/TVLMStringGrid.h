#pragma once
// The program's string grid: column and row headers from lists, per-cell
// colour and alignment events, and an optional 3-D look of the cells.
//
// The header row and header column of the grid are the table's horizontal
// and vertical headers; rows and columns below count data cells from 0.
#include "core/controls/TEditAlign.h"

#include <QStringList>
#include <QTableWidget>
#include <functional>

enum TExportType { etLotus123, etExcel };

struct TGridDrawState
{
    bool Selected = false;
    bool Focused = false;
    bool Fixed = false;
};

class TVLMStringGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TVLMStringGrid(QWidget* parent = nullptr);

    // Column headers: column i shows HCol[i], empty beyond the list.
    QStringList HCol() const { return m_hcol; }
    void SetHCol(const QStringList& value);
    // Row headers: data row i shows HRow[i], empty beyond the list; the
    // header column is shown only while the list is not empty.
    QStringList HRow() const { return m_hrow; }
    void SetHRow(const QStringList& value);

    // May change the cell's brush and font before it is drawn; brushColor and
    // fontColor come in as the grid's (highlight colours for a selected cell).
    std::function<void(TVLMStringGrid* sender, int aRow, int aCol, TGridDrawState aState,
                       QColor& brushColor, QFont& font, QColor& fontColor)>
        OnGetCellColor;
    // May change the alignment of one cell (it comes in as Alignment()).
    std::function<void(TVLMStringGrid* sender, int aRow, int aCol, TAlignment& aAlignment)>
        OnGetAlignment;

    bool Grid3D() const { return m_grid3D; }
    void SetGrid3D(bool value);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);

    TExportType ExportType() const { return m_exportType; }
    void SetExportType(TExportType value) { m_exportType = value; }

    // Off: the cells are drawn by the view's own delegate, events not asked.
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool value);

    // Text of a data cell; setting creates the cell when it is missing.
    QString Text(int row, int col) const;
    void SetText(int row, int col, const QString& text);

private:
    void ApplyHeaders();
    void HideEditor();

    QStringList m_hcol;
    QStringList m_hrow;
    bool m_grid3D = false;
    TAlignment m_alignment = taLeftJustify;
    TExportType m_exportType = etExcel;
    bool m_defaultDrawing = true;
    bool m_applying = false;
};
