/*
 * Keeps one layout page as a vector of owned objects whose order is the stacking order: index 0 is
 * drawn first and NewObject appends at the back, which is the front. LoadPage and SavePage move
 * the page between that vector and the DataSet table, one page record plus one row per object. The
 * size setters set Modified and fire OnPageResize; LoadPage and SavePage clear Modified once they
 * finish. PrintOn and MissingPictures walk the objects in vector order.
 */
#include "printing/layout/Paper.h"

#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "printing/layout/LayoutFields.h"
#include "printing/layout/LayoutRows.h"

#include <algorithm>

TPaper::TPaper()
{
    // The page's shared bar-code generator starts as Code 39 with its code shown under the bars,
    // the same settings an object builds for itself when it prints without a page.
    Barcode.Typ = bcCode39;
    Barcode.ShowText = bcoCode;
}

TPaper::~TPaper()
{
    Clear();
}

void TPaper::SetPaperWidth(double mm)
{
    // The compare is exact; setting the size a page already has leaves Modified and OnPageResize
    // untouched.
    if (mm == m_paperWidth)
        return;
    m_paperWidth = mm;
    Modified = true;
    if (OnPageResize)
        OnPageResize();
}

void TPaper::SetPaperHeight(double mm)
{
    if (mm == m_paperHeight)
        return;
    m_paperHeight = mm;
    Modified = true;
    if (OnPageResize)
        OnPageResize();
}

TPrintedObject* TPaper::Object(int index) const
{
    // An out-of-range index gives nullptr rather than failing.
    if (index < 0 || index >= ObjectCount())
        return nullptr;
    return m_objects[static_cast<size_t>(index)].get();
}

int TPaper::IndexOf(const TPrintedObject* object) const
{
    // A linear search by address; null or an object of another page gives -1.
    for (int i = 0; i < ObjectCount(); ++i)
        if (m_objects[static_cast<size_t>(i)].get() == object)
            return i;
    return -1;
}

TPrintedObject* TPaper::NewObject()
{
    m_objects.push_back(std::make_unique<TPrintedObject>(this));
    TPrintedObject* object = m_objects.back().get();
    // Appending puts the object in front of all others; it shares the page's value list, which it
    // does not own.
    object->ValueList = ValueList;
    object->UseDefaultCharset = UseDefaultCharset;
    return object;
}

void TPaper::DeleteObject(TPrintedObject* object)
{
    const int index = IndexOf(object);
    // Erasing the unique_ptr frees the object, so the caller's pointer must not be used
    // afterwards; an object not on this page is ignored.
    if (index >= 0)
        m_objects.erase(m_objects.begin() + index);
}

void TPaper::MoveObject(int from, int to)
{
    // Out-of-range or equal positions do nothing. Moving 0 to 2 in [A,B,C] erases A, giving [B,C],
    // then inserts at 2, giving [B,C,A].
    if (from < 0 || from >= ObjectCount() || to < 0 || to >= ObjectCount() || from == to)
        return;
    auto object = std::move(m_objects[static_cast<size_t>(from)]);
    m_objects.erase(m_objects.begin() + from);
    m_objects.insert(m_objects.begin() + to, std::move(object));
}

void TPaper::Clear()
{
    while (!m_objects.empty())
        m_objects.pop_back();
}

void TPaper::LoadPage(int pageNo)
{
    Clear();
    MissingReported = false;
    // DataSet must already point to the layout table; it is dereferenced without a check.
    db::Table& table = *DataSet;
    if (!table.isOpen())
        table.open();
    table.refresh();
    // With no index set, the range {pageNo} limits the loop to that page's rows.
    table.setIndexName(QString());
    table.setRange({pageNo});
    for (table.first(); !table.eof(); table.next()) {
        // The ordinal is bounded by otPage + 1 with -1 as its fallback; negative kinds are
        // skipped, otPage sets the size and every other kind becomes an object.
        const int kind = layoutrows::ReadOrdinal(table, QStringLiteral("Kind"), otPage + 1, -1);
        if (kind == otPage) {
            SetPaperWidth(layoutrows::ReadSize(table, QStringLiteral("MMWidth"), m_paperWidth));
            SetPaperHeight(layoutrows::ReadSize(table, QStringLiteral("MMHeight"), m_paperHeight));
        } else if (kind >= 0) {
            TPrintedObject* object = NewObject();
            object->LoadFromTable(table);
            // Set again after LoadFromTable, so the object ends with the page's list whatever the
            // row loaded.
            object->ValueList = ValueList;
        }
    }
    // The size setters above have set Modified; a freshly loaded page counts as unchanged.
    Modified = false;
}

void TPaper::SavePage(int pageNo)
{
    db::Table& table = *DataSet;
    try {
        // The page record goes first with ObjectNo -1, then each object is saved with its stacking
        // index as its number.
        layoutrows::ReplacePage(table, pageNo, [&] {
            table.append();
            table.setValue(QStringLiteral("PageNo"), pageNo);
            table.setValue(QStringLiteral("ObjectNo"), -1);
            table.setValue(QStringLiteral("MMWidth"), m_paperWidth);
            table.setValue(QStringLiteral("MMHeight"), m_paperHeight);
            table.setValue(QStringLiteral("Kind"), int(otPage));
            table.post();
            for (int i = 0; i < ObjectCount(); ++i)
                m_objects[static_cast<size_t>(i)]->SaveToTable(table, pageNo, i);
        });
    } catch (const db::DbError& e) {
        // Table errors keep their code and message under the page caption; because the throw skips
        // the line below, Modified stays set.
        throw db::DbError(QString::fromUtf8("Błąd zapisu strony !"), e.code(), e.message());
    } catch (const std::exception& e) {
        throw db::DbError(QString::fromUtf8("Błąd zapisu strony !"), 0, QString::fromLocal8Bit(e.what()));
    }
    Modified = false;
}

void TPaper::PrintOn(report::Canvas& report)
{
    for (const auto& object : m_objects)
        object->PrintOn(report);
}

QStringList TPaper::MissingPictures() const
{
    QStringList files;
    for (const auto& object : m_objects)
        if (object->Picture && object->Picture->Missing && !files.contains(object->Picture->FileName))
            files << object->Picture->FileName;
    return files;
}
