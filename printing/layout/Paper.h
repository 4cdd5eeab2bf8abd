#pragma once
// A page of a layout (the header or the footer of a document): its size in
// millimetres and its printed objects in stacking order, loaded from and
// saved to the layout table. It needs no window: the print job and the
// data-folder maker use it off-screen, the designer shows it.
#include "printing/layout/Barcode.h"
#include "printing/layout/PrintedObject.h"

#include <functional>
#include <memory>
#include <vector>

namespace db { class Table; }
namespace report { class Canvas; }
class TValueList;

class TPaper
{
public:
    TPaper();
    ~TPaper();
    TPaper(const TPaper&) = delete;
    TPaper& operator=(const TPaper&) = delete;

    double PaperWidth() const { return m_paperWidth; }
    double PaperHeight() const { return m_paperHeight; }
    // Setting another size marks the page modified and fires OnPageResize.
    void SetPaperWidth(double mm);
    void SetPaperHeight(double mm);

    int PageMargins = 0;            // TPageMargin bits: the margins drawn on screen
    double PageMarginLeft = 0;
    double PageMarginRight = 0;
    double PageMarginTop = 0;
    double PageMarginBottom = 0;
    bool PageActive = true;
    bool LabeledTextOnly = false;
    QString dlgFillCaption;
    QString dlgAlignCaption;
    bool UseDefaultCharset = false;

    std::function<void()> AfterAdd;
    std::function<void()> AfterActivate;
    std::function<void()> OnPageResize;

    double PixelsPerMM = 96.0 / 25.4;
    db::Table* DataSet = nullptr;
    TValueList* ValueList = nullptr;   // not the page's to free
    bool Modified = false;
    double PrintOffsetY = 0;           // added to every object's top when printed
    TBarcode Barcode;                  // draws the page's bar-code objects

    TBarcodeType BarcodeType() const { return Barcode.Typ; }
    void SetBarcodeType(TBarcodeType type) { Barcode.Typ = type; }

    // The objects, backmost first.
    int ObjectCount() const { return static_cast<int>(m_objects.size()); }
    TPrintedObject* Object(int index) const;
    int IndexOf(const TPrintedObject* object) const;
    // A new object at the front, with the page's PixelsPerMM, value list and
    // UseDefaultCharset.
    TPrintedObject* NewObject();
    void DeleteObject(TPrintedObject* object);
    // Moves an object to another stacking position.
    void MoveObject(int from, int to);

    // Replaces the objects and the page size by the rows of pageNo. Rows of an
    // unknown kind are skipped. A failure of the table goes on to the caller.
    void LoadPage(int pageNo);
    // Replaces the rows of pageNo by the page record and one row per object,
    // all or nothing. A failure throws db::DbError "Błąd zapisu strony !" and
    // leaves the page modified.
    void SavePage(int pageNo);
    // Frees every object, last first.
    void Clear();
    // Prints every object, backmost first.
    void PrintOn(report::Canvas& report);
    // The linked picture files that could not be read, each once, in page order.
    QStringList MissingPictures() const;
    // Set once the print has told the user of the missing pictures.
    bool MissingReported = false;

private:
    double m_paperWidth = 210.0;
    double m_paperHeight = 297.0;
    std::vector<std::unique_ptr<TPrintedObject>> m_objects;
};
