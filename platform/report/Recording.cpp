/*
 * Holds the query helpers of a recorded page, the filling in of page macros, and a PageList that
 * can move finished pages into a temporary file. A page going to the file is turned by Writer into
 * a flat binary record in which fonts, pens, brushes and images are replaced by indices into
 * Interned tables kept in memory by the PageStore. Only the record goes to the file, so a record
 * can be read back only through the same store. PageList keeps file slots for its first pages and
 * the rest in memory: spill opens the store, push_back writes the previous page out as a new one
 * begins, and operator[] reads spilled pages back through a small cache.
 */
#include "platform/report/Recording.h"

namespace report {

// The pointers point into the page's ops vector, so they are valid only until that vector is
// changed; adding an op may reallocate it.
template <class T>
static std::vector<const T*> opsOf(const std::vector<Op>& ops)
{
    std::vector<const T*> out;
    for (const Op& o : ops)
        if (const T* p = std::get_if<T>(&o))
            out.push_back(p);
    return out;
}

std::vector<const TextOp*> Page::texts() const { return opsOf<TextOp>(ops); }
std::vector<const LineOp*> Page::lines() const { return opsOf<LineOp>(ops); }
std::vector<const ShapeOp*> Page::shapes() const { return opsOf<ShapeOp>(ops); }
std::vector<const ImageOp*> Page::images() const { return opsOf<ImageOp>(ops); }

QString resolveMacros(const QString& text, int pageNo, int count)
{
    // Text without either marker is returned as it is, with no copy; otherwise both markers are
    // replaced, e.g. page 3 of 10 puts "3" and "10" in their places.
    if (!text.contains(kPageNumberMacro) && !text.contains(kPageCountMacro))
        return text;
    QString s = text;
    s.replace(kPageNumberMacro, QString::number(pageNo));
    s.replace(kPageCountMacro, QString::number(count));
    return s;
}

double resolvedLeft(const TextOp& t, const TextMetrics& m, int pageNo, int count)
{
    if (t.align == Align::Left)
        return t.x;
    // The width is measured on the filled-in text so that a right-aligned "9 z 12" and "10 z 12"
    // both end at x; e.g. x = 200 and a width of 30 give 170 when right-aligned and 185 when
    // centred.
    const double w = m.width(t.font, resolveMacros(t.text, pageNo, count));
    return t.align == Align::Right ? t.x - w : t.x - w / 2;
}

} // namespace report

// ---- pages spilled to a temporary file ----

#include <QDir>
#include <QTemporaryFile>
#include <QtDebug>
#include <cstring>
#include <stdexcept>

namespace report {

namespace {

// One tag byte comes before each op in a record; parse switches on it and throws on any other
// value.
enum Tag : quint8 { TextTag, LineTag, ShapeTag, ImageTag };

// Appends the raw in-memory bytes of each value, with no byte order or version, because only
// Reader in the same store reads them back; a text is its length in QChars followed by its UTF-16
// units.
class Writer
{
public:
    explicit Writer(QByteArray& out) : m_out(out) {}
    template <class T>
    void put(T v) { m_out.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void point(QPointF p) { put(p.x()); put(p.y()); }
    void rect(const QRectF& r) { put(r.x()); put(r.y()); put(r.width()); put(r.height()); }
    void text(const QString& s)
    {
        put(quint32(s.size()));
        m_out.append(reinterpret_cast<const char*>(s.constData()), s.size() * qsizetype(sizeof(QChar)));
    }

private:
    QByteArray& m_out;
};

class Reader
{
public:
    explicit Reader(const QByteArray& in) : m_p(in.constData()), m_end(in.constData() + in.size()) {}
    template <class T>
    T get()
    {
        // memcpy is used rather than a cast because m_p may not be aligned for T.
        T v{};
        need(sizeof v);
        std::memcpy(&v, m_p, sizeof v);
        m_p += sizeof v;
        return v;
    }
    // x is read into a local first so that the two reads are plainly made in the order
    // Writer::point wrote them.
    QPointF point() { const double x = get<double>(); return {x, get<double>()}; }
    QRectF rect()
    {
        const double x = get<double>(), y = get<double>(), w = get<double>();
        return {x, y, w, get<double>()};
    }
    QString text()
    {
        const quint32 n = get<quint32>();
        // The length read from the record is checked against what is left before the QString is
        // built, so a bad length throws instead of reading past the end.
        need(size_t(n) * sizeof(QChar));
        QString s(reinterpret_cast<const QChar*>(m_p), qsizetype(n));
        m_p += size_t(n) * sizeof(QChar);
        return s;
    }

private:
    void need(size_t n)
    {
        if (size_t(m_end - m_p) < n)
            throw std::runtime_error("short page record");
    }
    const char* m_p;
    const char* m_end;
};

// Values that repeat on every page, kept once: each page record holds their index.
template <class T>
class Interned
{
public:
    // m_last holds the previous hit, so a run of ops with the same font costs one comparison;
    // otherwise the table is searched, and a new value is appended. Indices never change once
    // given, so records written earlier stay valid. E.g. fonts A, B, A get 0, 1, 0.
    quint32 index(const T& v)
    {
        if (m_last < m_values.size() && m_values[m_last] == v)
            return m_last;
        for (size_t i = 0; i < m_values.size(); ++i)
            if (m_values[i] == v)
                return m_last = quint32(i);
        m_values.push_back(v);
        return m_last = quint32(m_values.size() - 1);
    }
    const T& at(quint32 i) const
    {
        // An index outside the table is treated like a short record: the exception reaches
        // PageStore::read.
        if (i >= m_values.size())
            throw std::runtime_error("bad index in page record");
        return m_values[i];
    }

private:
    std::vector<T> m_values;
    quint32 m_last = 0;
};

// Images are compared by cacheKey, so copies of one QImage share an entry without comparing
// pixels. The QImage itself stays in the table in memory; only its index goes to the file.
struct SameImage
{
    QImage image;
    bool operator==(const SameImage& o) const { return image.cacheKey() == o.image.cacheKey(); }
};

} // namespace

class PageStore
{
public:
    bool open()
    {
        // QTemporaryFile replaces the Xs to make the name unique.
        m_file.setFileTemplate(QDir(QDir::tempPath()).filePath(QStringLiteral("qwil-pages-XXXXXX")));
        return m_file.open();
    }

    // Appends the page; its place in the file, or -1 when the write failed.
    qint64 write(const Page& page, qint64& length)
    {
        // The buffer is reused from page to page so that its memory is not allocated again for
        // each one.
        m_buffer.clear();
        Writer w(m_buffer);
        w.put(page.size.width());
        w.put(page.size.height());
        w.put(quint8(page.landscape));
        // The op count comes first so that parse can reserve room and knows how many ops to read.
        w.put(quint32(page.ops.size()));
        for (const Op& op : page.ops) {
            if (const auto* t = std::get_if<TextOp>(&op)) {
                w.put(quint8(TextTag));
                w.put(t->x);
                w.put(t->y);
                w.put(quint8(t->align));
                w.put(m_fonts.index(t->font));
                w.text(t->text);
            } else if (const auto* l = std::get_if<LineOp>(&op)) {
                w.put(quint8(LineTag));
                w.point(l->from);
                w.point(l->to);
                w.put(m_pens.index(l->pen));
            } else if (const auto* s = std::get_if<ShapeOp>(&op)) {
                w.put(quint8(ShapeTag));
                w.put(quint8(s->kind));
                w.rect(s->rect);
                w.put(s->rx);
                w.put(s->ry);
                w.put(quint8(s->framed));
                w.put(m_pens.index(s->pen));
                w.put(quint8(s->filled));
                w.put(m_brushes.index(s->brush));
            } else if (const auto* i = std::get_if<ImageOp>(&op)) {
                w.put(quint8(ImageTag));
                w.rect(i->rect);
                w.put(m_images.index(SameImage{i->image}));
            }
        }
        // Each write seeks to m_end because read moves the file position; without the seek a page
        // would be written wherever the last read stopped. length and m_end change only on
        // success.
        const qint64 at = m_end;
        if (!m_file.seek(at) || m_file.write(m_buffer) != m_buffer.size())
            return -1;
        length = m_buffer.size();
        m_end += length;
        return at;
    }

    // The page at `offset`, read back once and kept among the last few read.
    const Page& read(qint64 offset, qint64 length) const
    {
        for (const auto& [at, page] : m_cache)
            if (at == offset)
                return *page;
        auto page = std::make_unique<Page>();
        try {
            if (!m_file.seek(offset))
                throw std::runtime_error("seek");
            const QByteArray bytes = m_file.read(length);
            if (bytes.size() != length)
                throw std::runtime_error("read");
            parse(bytes, *page);
        } catch (const std::exception& e) {
            qWarning() << "report page not read back:" << e.what();
            // The page is played empty and the failed result is cached like any other, so it is
            // not read again while it stays in the cache.
            m_readFailed = true;
            *page = Page{};
        }
        // The oldest entry read is dropped, not the least used one. Pages live on the heap, so
        // erasing an entry leaves references to the other cached pages valid; only the dropped
        // page's reference dies.
        if (m_cache.size() >= kCached)
            m_cache.erase(m_cache.begin());
        m_cache.emplace_back(offset, std::move(page));
        return *m_cache.back().second;
    }

    bool readFailed() const { return m_readFailed; }

private:
    // Reads the fields in exactly the order write puts them; a change to one must be made in the
    // other.
    void parse(const QByteArray& bytes, Page& page) const
    {
        Reader r(bytes);
        const double w = r.get<double>();
        page.size = QSizeF(w, r.get<double>());
        page.landscape = r.get<quint8>() != 0;
        const quint32 n = r.get<quint32>();
        page.ops.reserve(n);
        for (quint32 k = 0; k < n; ++k) {
            switch (r.get<quint8>()) {
            case TextTag: {
                TextOp t;
                t.x = r.get<double>();
                t.y = r.get<double>();
                t.align = Align(r.get<quint8>());
                t.font = m_fonts.at(r.get<quint32>());
                t.text = r.text();
                page.ops.emplace_back(std::move(t));
                break;
            }
            case LineTag: {
                LineOp l;
                l.from = r.point();
                l.to = r.point();
                l.pen = m_pens.at(r.get<quint32>());
                page.ops.emplace_back(std::move(l));
                break;
            }
            case ShapeTag: {
                ShapeOp s;
                s.kind = ShapeOp::Kind(r.get<quint8>());
                s.rect = r.rect();
                s.rx = r.get<double>();
                s.ry = r.get<double>();
                s.framed = r.get<quint8>() != 0;
                s.pen = m_pens.at(r.get<quint32>());
                s.filled = r.get<quint8>() != 0;
                s.brush = m_brushes.at(r.get<quint32>());
                page.ops.emplace_back(std::move(s));
                break;
            }
            case ImageTag: {
                ImageOp i;
                i.rect = r.rect();
                i.image = m_images.at(r.get<quint32>()).image;
                page.ops.emplace_back(std::move(i));
                break;
            }
            default:
                throw std::runtime_error("bad op in page record");
            }
        }
    }

    static constexpr size_t kCached = 4;
    mutable QTemporaryFile m_file;
    qint64 m_end = 0;
    QByteArray m_buffer;
    Interned<FontSpec> m_fonts;
    Interned<PenSpec> m_pens;
    Interned<BrushSpec> m_brushes;
    Interned<SameImage> m_images;
    // mutable because read is const yet fills the cache, moves the file position and sets the
    // flag.
    mutable std::vector<std::pair<qint64, std::unique_ptr<Page>>> m_cache;
    mutable bool m_readFailed = false;
};

PageList::PageList() = default;
PageList::~PageList() = default;
// A copy shares m_store, including its file, intern tables and cache, and copies the slots. Both
// lists then append at the shared m_end, so their records never overlap.
PageList::PageList(const PageList&) = default;
PageList& PageList::operator=(const PageList&) = default;
PageList::PageList(PageList&&) noexcept = default;
PageList& PageList::operator=(PageList&&) noexcept = default;

// No bounds check: indices below m_slots.size() are read from the file, the rest come from m_mem;
// at does the check.
const Page& PageList::operator[](size_t i) const
{
    if (i < m_slots.size())
        return m_store->read(m_slots[i].offset, m_slots[i].length);
    return m_mem[i - m_slots.size()];
}

const Page& PageList::at(size_t i) const
{
    if (i >= size())
        throw std::out_of_range("report::PageList::at");
    return (*this)[i];
}

// A failed write sets m_storeFailed, which push_back and spill check before they store another
// page.
bool PageList::store(const Page& page)
{
    qint64 length = 0;
    const qint64 at = m_store->write(page, length);
    if (at < 0) {
        qWarning() << "report pages kept in memory: the temporary file cannot be written";
        m_storeFailed = true;
        return false;
    }
    m_slots.push_back({at, length});
    return true;
}

void PageList::push_back(Page page)
{
    // Only the page being recorded stays in memory; pages after a failed
    // write stay there all (the pages keep their order either way).
    if (m_store && !m_storeFailed && m_mem.size() == 1 && store(m_mem.front()))
        m_mem.clear();
    // E.g. after spill m_mem holds page 5; push_back(page 6) writes page 5 to the file, leaving
    // m_mem holding only page 6.
    m_mem.push_back(std::move(page));
}

bool PageList::spill()
{
    // A second call changes nothing and only reports whether a write has failed since.
    if (m_store)
        return !m_storeFailed;
    auto s = std::make_shared<PageStore>();
    if (!s->open())
        return false;
    m_store = std::move(s);
    // The last page is kept because it is the one being recorded, which back() hands out for
    // changes.
    const size_t keep = m_mem.empty() ? 0 : 1;
    size_t stored = 0;
    // Stops at the first failed write and erases only the pages written, so the file slots
    // followed by m_mem keep the order. E.g. 4 pages: pages 1 to 3 go to the file, page 4 stays.
    while (stored + keep < m_mem.size() && store(m_mem[stored]))
        ++stored;
    m_mem.erase(m_mem.begin(), m_mem.begin() + qsizetype(stored));
    return !m_storeFailed;
}

bool PageList::readFailed() const { return m_store && m_store->readFailed(); }

} // namespace report
