#pragma once
// The panel of the layout designer that edits the item table's columns as a
// grid with "Dodaj", "Usuń" and "Właściwości".
#include "printing/layout/ItemTable.h"

#include <QFont>
#include <QFrame>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db { class Table; }
class QPushButton;
class TListBitBtn;
class TVLMStringGrid;

class TDocSpec : public QFrame
{
    Q_OBJECT
public:
    static constexpr int HelpContextId = 12310;   // the column dialog's

    explicit TDocSpec(QWidget* parent = nullptr);
    ~TDocSpec() override;

    // The captions of the column kinds; a caption's index is its kind.
    static QStringList StandardItems();
    // The font a column heading is shown in: the grid's, made smaller until
    // the caption, wrapped at blanks, fits the heading's inner rectangle.
    static QFont HeadingFont(const QFont& base, const QString& caption, const QSize& inner);
    QStringList Items() const { return m_items; }
    void SetItems(const QStringList& items);

    double PixelsPerMM;
    double PageWidth = 190.0;
    db::Table* DataSet = nullptr;
    bool UseDefaultCharset = false;
    bool Modified = false;
    bool Empty = true;
    bool Deleting = false;

    // Asks for a column's properties: the column, the dialog's caption, the
    // page width and the width of the other columns; true on OK. The
    // "Właściwości" button is enabled only when one is set.
    using ColumnDialog = std::function<bool(TColumnProperty& column, const QString& caption, double pageWidth,
                                            double otherWidth)>;
    void SetColumnDialog(ColumnDialog dialog);

    // Replaces the columns by the rows of pageNo.
    void LoadPage(int pageNo);
    // Replaces the rows of pageNo by one row per column, all or nothing; a
    // failure goes on to the caller and the table stays modified.
    void SavePage(int pageNo);
    void Clear();
    // Changed since the last load or save; widths dragged in the grid are
    // taken into the columns here.
    bool IsModified();
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    TColumnProperty* Column(int index) const;
    void ColumnProperties();

    // The add list: captions of the kinds that have no column, in kind order.
    QStringList AddList() const;
    // The remove list: one entry per column, in column order.
    QStringList RemoveList() const;
    // The user's commands: add the column of a caption of the add list,
    // remove the column at a position of the remove list.
    void AddColumn(const QString& caption);
    void RemoveColumn(int position);

    TVLMStringGrid* Grid() const { return m_grid; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        std::unique_ptr<TColumnProperty> column;
        QString removeText;
    };
    void ShowColumns();
    void ColumnMoved();
    void UpdateButtons();
    void SyncWidths(bool* changed);
    int PixelWidth(double mm) const;

    QStringList m_items;
    std::vector<Entry> m_columns;
    TVLMStringGrid* m_grid;
    TListBitBtn* m_add;
    TListBitBtn* m_remove;
    QPushButton* m_properties;
    ColumnDialog m_dialog;
    bool m_showing = false;
};
