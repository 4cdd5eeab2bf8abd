/*
 * Keeps a layout object's parts in step with its kind and moves the object to and from one table
 * row. SetKind creates the body, label or picture parts a kind needs and frees the others, so
 * LoadFromTable calls it before the kind-specific reads that use those parts. Saving reuses shared
 * columns per kind: LabelText holds a picture's file name, LabelFontName marks a linked picture,
 * and Stretch carries Rotate180 for text kinds. A picture keeps the bytes it was decoded from, or
 * is encoded as PNG when it was set as an image, and a linked one is read from a regular file of
 * at most kMaxBytes.
 */
#include "printing/layout/PrintedObject.h"

#include "documents/sales/MemoText.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "printing/layout/LayoutFields.h"
#include "printing/layout/LayoutRows.h"
#include "printing/layout/Paper.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>
#include <limits>

using namespace layoutrows;

namespace {

// Returns a null image for empty or oversized input without decoding it; QImageReader picks the
// format from the bytes themselves.
QImage decodeImage(const QByteArray& bytes)
{
    // Capping here holds bytes stored in the table to the same limit as linked files.
    if (bytes.isEmpty() || bytes.size() > TMyPicture::kMaxBytes)
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

// A linked picture prints from the path the user chose. Names that are not
// absolute paths come from old layouts ("logo.bmp", "C:\QWIL\logo.bmp"):
// only their last part is looked up, in the data folder.
QString linkedPicturePath(const QString& storedName, const QString& folder)
{
    QString name = storedName.trimmed();
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    // lastIndexOf gives -1 when neither separator occurs, so cut + 1 is 0 and the whole name is
    // kept: "logo.bmp" stays as it is, while "sub/logo.bmp" has cut 3 and becomes "logo.bmp".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(cut + 1);
    // "." and ".." would name the folder itself or its parent rather than a file in it, and
    // without a folder there is nowhere to look.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || folder.isEmpty())
        return QString();
    return QDir(folder).filePath(name);
}

// Only a regular file is opened (never a device or a pipe that would block),
// and no more of it is read than a picture may hold.
QByteArray readPictureFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > TMyPicture::kMaxBytes)
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // The read is capped again, so a file that grew after the size check still yields at most
    // kMaxBytes.
    return file.read(TMyPicture::kMaxBytes);
}

} // namespace

// Returns the bytes SetData kept when there are any; otherwise a non-null Picture is encoded as
// PNG, and no picture with no bytes gives an empty array.
QByteArray TMyPicture::Data() const
{
    if (!m_data.isEmpty() || Picture.isNull())
        return m_data;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    Picture.save(&buffer, "PNG");
    return png;
}

void TMyPicture::SetData(const QByteArray& bytes)
{
    Picture = decodeImage(bytes);
    // Bytes are kept only when they decoded, so Data never hands back bytes that are not a
    // picture.
    m_data = Picture.isNull() ? QByteArray() : bytes;
}

void TMyPicture::SetImage(const QImage& image)
{
    Picture = image;
    // Clearing the kept bytes makes Data encode the new image instead of returning the file bytes
    // of an earlier picture.
    m_data.clear();
}

// Without a page the scale falls back to 96 pixels per inch: 96 / 25.4 is about 3.78 pixels per
// mm.
TPrintedObject::TPrintedObject(TPaper* page)
    : PixelsPerMM(page ? page->PixelsPerMM : 96.0 / 25.4), m_page(page)
{
}

TPrintedObject::~TPrintedObject() = default;

int TPrintedObject::PixelHeight() const
{
    // For example, 50 mm at 96 / 25.4 gives 188.98, which rounds to 189 pixels.
    return int(std::lround(m_height * PixelsPerMM));
}

void TPrintedObject::SetKind(TObjectKind kind)
{
    // Setting the same kind again changes nothing, so existing texts and the picture are kept.
    if (kind == m_kind)
        return;
    m_kind = kind;
    if (kind != otPicture)
        Picture.reset();
    // Body and label survive a change among the three text kinds, so a text turned into a labelled
    // text keeps its lines.
    if (kind != otText && kind != otLabeledText && kind != otCalculated) {
        BodyText.reset();
        LabelText.reset();
        MultiLine = false;
    }
    // The page's object count numbers the default texts; without a page it is 0.
    const int number = m_page ? m_page->ObjectCount() : 0;
    switch (kind) {
    case otText:
        if (!BodyText) {
            BodyText = std::make_unique<TMyText>();
            BodyText->Text << QStringLiteral("Tekst%1").arg(number);
        }
        // Text kinds start with no borders; LoadFromTable then ORs the stored border bits onto
        // this.
        Frame.BorderType = 0;
        break;
    case otLabeledText:
        if (!BodyText) {
            BodyText = std::make_unique<TMyText>();
            BodyText->Text << QStringLiteral("Tekst%1").arg(number);
        }
        if (!LabelText) {
            LabelText = std::make_unique<TMyLText>();
            LabelText->Text = QStringLiteral("Etykieta%1").arg(number);
        }
        Frame.BorderType = 0;
        break;
    case otPicture:
        // A picture object always starts with a fresh, empty picture part.
        Picture = std::make_unique<TMyPicture>();
        break;
    case otCalculated:
        if (!BodyText) {
            BodyText = std::make_unique<TMyText>();
            BodyText->Text << QString();
        }
        if (!LabelText)
            LabelText = std::make_unique<TMyLText>();
        Frame.BorderType = 0;
        break;
    case otEmpty:
    case otPage:
        break;
    }
}

// Writes the geometry, alignment and frame shared by all kinds, then the kind's own fields, and
// posts the row.
void TPrintedObject::SaveToTable(db::Table& table, int pageNo, int objectNo) const
{
    table.append();
    table.setValue(QStringLiteral("PageNo"), pageNo);
    table.setValue(QStringLiteral("ObjectNo"), objectNo);
    table.setValue(QStringLiteral("MMLeft"), m_left);
    table.setValue(QStringLiteral("MMTop"), m_top);
    table.setValue(QStringLiteral("MMWidth"), m_width);
    table.setValue(QStringLiteral("MMHeight"), m_height);
    table.setValue(QStringLiteral("Kind"), int(m_kind));
    table.setValue(QStringLiteral("Designed"), Designed);
    table.setValue(QStringLiteral("AlignmentHor"), int(AlignmentHor));
    table.setValue(QStringLiteral("AlignmentVer"), int(AlignmentVer));
    WriteBorders(table, Frame.BorderType, true);
    table.setValue(QStringLiteral("BrushStyle"), int(Frame.Brush.Style));
    WriteColor(table, QStringLiteral("BrushColor"), Frame.Brush.Color);
    table.setValue(QStringLiteral("Transparent"), Frame.Transparent);
    WritePen(table, Frame.Pen);

    const auto writeBody = [&] {
        if (!BodyText)
            return;
        WriteFont(table, QStringLiteral("Body"), BodyText->Font);
        // An empty body is stored as null rather than as an empty memo.
        table.setValue(QStringLiteral("BodyText"), BodyText->Text.isEmpty() ? QVariant() : MemoText(BodyText->Text));
    };
    const auto writeLabel = [&] {
        if (!LabelText)
            return;
        WriteFont(table, QStringLiteral("Label"), LabelText->Font);
        table.setValue(QStringLiteral("LabelText"), LabelText->Text);
    };
    switch (m_kind) {
    case otText:
        writeBody();
        table.setValue(QStringLiteral("Stretch"), Rotate180);
        break;
    case otCalculated:
        // A bar code is stored as a negative number: index 3 with BarCode becomes -4, and
        // LoadFromTable takes ~(-4) = 3 back.
        table.setValue(QStringLiteral("FunctionIndex"), BarCode ? -1.0 - FunctionIndex : double(FunctionIndex));
        // A calculated value also writes its label, body and Stretch, like a labelled text.
        [[fallthrough]];
    case otLabeledText:
        writeLabel();
        writeBody();
        table.setValue(QStringLiteral("Stretch"), Rotate180);
        break;
    case otPicture:
        if (Picture) {
            // Only whether this column is empty matters when loading, so any text in it marks the
            // picture as linked.
            table.setValue(QStringLiteral("LabelFontName"),
                           Picture->Storage == 1 ? QStringLiteral("InFile") : QString());
            // A linked picture stores no bytes; its name in LabelText is all that is needed to
            // find it again.
            if (Picture->Storage != 1)
                table.setValue(QStringLiteral("Graphic"), Picture->Data());
            table.setValue(QStringLiteral("LabelText"), Picture->FileName);
            table.setValue(QStringLiteral("Stretch"), Picture->Stretch);
        }
        break;
    case otEmpty:
    case otPage:
        break;
    }
    table.post();
}

void TPrintedObject::LoadFromTable(const db::Table& table)
{
    // A default object supplies the fallback values for missing or invalid columns.
    const TPrintedObject defaults;
    m_left = ReadNumber(table, QStringLiteral("MMLeft"), defaults.m_left);
    m_top = ReadNumber(table, QStringLiteral("MMTop"), defaults.m_top);
    m_width = ReadSize(table, QStringLiteral("MMWidth"), defaults.m_width);
    m_height = ReadSize(table, QStringLiteral("MMHeight"), defaults.m_height);
    // The kind is set before the kind-specific reads below, so that BodyText, LabelText or Picture
    // exists when they are used.
    SetKind(TObjectKind(ReadOrdinal(table, QStringLiteral("Kind"), otPage, otEmpty)));
    Designed = table.asBool(QStringLiteral("Designed"));
    AlignmentHor = TAlignmentHor(ReadOrdinal(table, QStringLiteral("AlignmentHor"), 3, defaults.AlignmentHor));
    AlignmentVer = TAlignmentVer(ReadOrdinal(table, QStringLiteral("AlignmentVer"), 3, defaults.AlignmentVer));
    // The stored bits are merged with whatever SetKind left: nothing for text kinds, the object's
    // current borders for the others.
    Frame.BorderType |= ReadBorders(table, true);
    Frame.Brush.Style = TBrushStyle(ReadOrdinal(table, QStringLiteral("BrushStyle"), 8, defaults.Frame.Brush.Style));
    Frame.Brush.Color = ReadColor(table, QStringLiteral("BrushColor"));
    Frame.Transparent = table.asBool(QStringLiteral("Transparent"));
    ReadPen(table, Frame.Pen);

    const auto readBody = [&] {
        ReadFont(table, QStringLiteral("Body"), BodyText->Font);
        BodyText->Text = MemoLines(table.asString(QStringLiteral("BodyText")));
        Rotate180 = table.asBool(QStringLiteral("Stretch"));
    };
    const auto readLabel = [&] {
        ReadFont(table, QStringLiteral("Label"), LabelText->Font);
        LabelText->Text = table.asString(QStringLiteral("LabelText"));
    };
    switch (m_kind) {
    case otText:
        readBody();
        // The body counts as multi-line once it has two lines or more; a calculated object leaves
        // MultiLine unchanged.
        MultiLine = BodyText->Text.size() > 1;
        break;
    case otLabeledText:
        readLabel();
        readBody();
        MultiLine = BodyText->Text.size() > 1;
        break;
    case otCalculated: {
        const double stored = table.asDouble(QStringLiteral("FunctionIndex"));
        int index = 0;
        // The value is checked for being finite and within int range before the cast, since
        // converting anything else to int is undefined; such values give index 0 and no bar code.
        if (std::isfinite(stored) && stored >= std::numeric_limits<int>::min()
            && stored <= std::numeric_limits<int>::max())
            index = int(stored);
        BarCode = index < 0;
        // ~index equals -index - 1, undoing the save: a stored -1 means a bar code with index 0.
        FunctionIndex = index < 0 ? ~index : index;
        readLabel();
        readBody();
        break;
    }
    case otPicture: {
        const QString name = table.asString(QStringLiteral("LabelText"));
        Picture->Storage = table.asString(QStringLiteral("LabelFontName")).isEmpty() ? 0 : 1;
        if (Picture->Storage == 0) {
            Picture->SetData(table.value(QStringLiteral("Graphic")).toByteArray());
        } else {
            // A relative or bare name is looked up in the folder of the table's own database.
            Picture->SetData(readPictureFile(linkedPicturePath(name, table.database().folder())));
        }
        Picture->FileName = name;
        Picture->Stretch = table.asBool(QStringLiteral("Stretch"));
        // The name is compared exactly, surrounding spaces included.
        Picture->Empty = name == QLatin1String(" Brak ");
        // Only a linked picture can be Missing; a picture kept in the table that fails to decode
        // is just left null.
        Picture->Missing = Picture->Storage == 1 && !Picture->Empty && Picture->Picture.isNull();
        break;
    }
    case otEmpty:
    case otPage:
        break;
    }
}
