#pragma once
// The layout designer: the header page, the item table and the footer page
// of a sales document's layout one under another, a tool bar to place and
// arrange printed objects, and the menu of the stored layouts.
#include "documents/sales/TDocument.h"
#include "printing/designer/DocSpec.h"
#include "printing/layout/DocSummary.h"
#include "printing/layout/Paper.h"
#include "printing/designer/PaperView.h"

#include <QDialog>
#include <memory>

namespace db { class Table; }
class QScrollArea;
class QToolButton;
class TListBitBtn;

class TfrmDocConfig : public QDialog
{
    Q_OBJECT
public:
    // The help page of the layout designer (a topic of our own).
    static constexpr int kHelpContext = 20005;
    // doc lends the layout names and the named values; it outlives the window.
    explicit TfrmDocConfig(TDocument& doc, QWidget* parent = nullptr);
    ~TfrmDocConfig() override;

    TPaper Header;
    TPaper Footer;
    TPaperView* Page1;
    TDocSpec* Page2;
    TPaperView* Page3;
    TDocSummary Summary;
    int PatternBase = 0;
    static QString PatternName;
    TPaperView* ActivePage = nullptr;
    bool ReturnToPointer = true;
    bool InsertedByDoubleClick = false;

    QToolButton* btnSelect;
    QToolButton* btnAddEmptyFrame;
    QToolButton* btnAddTextFrame;
    QToolButton* btnAddLTextFrame;
    QToolButton* btnAddPictureFrame;
    QToolButton* btnAddCalculFrame;
    QToolButton* btnBring2Front;
    QToolButton* btnSend2Back;
    QToolButton* btnFrameProperty;
    QToolButton* btnSelectAll;
    QToolButton* btnDelete;
    QToolButton* btnLoadPage;
    QToolButton* btnSavePage;
    QToolButton* btnSaveAsDefa;
    QToolButton* btnAlignPalette;
    QToolButton* btnFill;
    TListBitBtn* ListBitBtn1;
    QToolButton* BitBtn2;
    QToolButton* BitBtn1;

    bool IsModified();
    // Saves the four parts under base (PageNo base+1 .. base+4) in one
    // transaction; on failure shows the error once, leaves the stored layout
    // and the modified marks as they were and returns false.
    bool SaveLayout(int base);
    void LoadLayout(int base);
    void DeleteDocPattern(int base);
    // The layout menu's handler: runs the entry at ItemIndex.
    void LayoutMenuChanged();
    // Places the item table and the footer under the header.
    void Relayout();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillMenu();
    void ToolClicked(int kind);
    void ToolDoubleClicked(int kind);
    void PressPointer();
    void Activated(TPaperView* page);
    void PageDoubleClicked(TPaperView* page);
    void UpdateCaption();
    void SetAllModified(bool value);
    bool CanClose();
    int ItemObject(int index) const;
    QString ItemText(int index) const;

    TDocument& m_doc;
    std::unique_ptr<db::Table> Table1;
    LayoutNameList m_items;
    QWidget* m_frame;
    QScrollArea* m_scroll;
    int m_tag = 0;
};
