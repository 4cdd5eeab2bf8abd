#pragma once
// The designer's view of a layout page: draws the page and its objects and
// lets the user select, move, resize, add, delete, restack and align them
// with the mouse. The page itself (TPaper) stays a plain model.
#include "printing/layout/Paper.h"

#include <QPointer>
#include <QWidget>
#include <functional>

#include "printing/designer/TfrmAlign.h"

class TPaperView : public QWidget
{
    Q_OBJECT
public:
    explicit TPaperView(TPaper* page, QWidget* parent = nullptr);
    ~TPaperView() override;

    TPaper* Paper() const { return m_page; }

    // Drag zones of an object w x h pixels at (x, y) inside it: 0 move,
    // 1 top, 2 bottom, 3 left, 4 right, 5..8 the corners.
    static int ZoneAt(int w, int h, int x, int y);
    // The object's rectangle on the view, pixels.
    QRect ObjectRect(const TPrintedObject* object) const;
    // The topmost object under a point, or null.
    TPrintedObject* ObjectAt(const QPoint& pos) const;

    bool InsertMode() const { return m_insertMode; }
    int InsertKind = 0;          // TObjectKind of the next object drawn
    void SetInsertMode(bool on);
    TPrintedObject* AddObject();
    void SelectAll();
    void DeselectAll();
    void DeleteSelected();
    void BringSelectedToFront();
    void SendSelectedToBack();
    void SelectedProperties();
    void AlignSelected(int mode);
    void ShowAlignPalette();
    void HideAlignPalette();
    TfrmAlign* AlignPalette() const { return m_palette; }
    void FillTexts();
    void SetPageActive(bool value);
    // The reference object of the alignment commands; null once deleted.
    TPrintedObject* Reference() const { return m_reference; }
    // The last selected object (highest stacking index), or null.
    TPrintedObject* LastSelected() const;

    bool BandActive() const { return m_bandActive; }
    QRect BandRect() const;

    // Call after the page was loaded or cleared: forgets the selection and
    // resizes the view to the page.
    void PageReloaded();

    // The property dialog of an object; true when it changed the object.
    std::function<bool(TPrintedObject&)> ShowProperties;

signals:
    void PageResized();
    void PageDoubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    void SyncSize();
    void Drag(TPrintedObject* object, const QPoint& local);
    void DrawObject(QPainter& p, TPrintedObject* object);
    void SetHoverCursor(TPrintedObject* object, const QPoint& pos);
    TPrintedObject* NewObjectOfKind(int kind, bool withLabel);

    TPaper* m_page;
    bool m_insertMode = false;
    TPrintedObject* m_reference = nullptr;
    TPrintedObject* m_pressed = nullptr;
    bool m_bandActive = false;
    QPoint m_bandStart;
    QPoint m_bandEnd;
    QPointer<TfrmAlign> m_palette;
};
