#include "platform/report/Recording.h"

namespace report {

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
    const double w = m.width(t.font, resolveMacros(t.text, pageNo, count));
    return t.align == Align::Right ? t.x - w : t.x - w / 2;
}

} // namespace report
