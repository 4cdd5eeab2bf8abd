// The transfer order / cash-deposit form. Millimetres from the sheet's top
// left corner; every position of a part is relative to the part's corner.
#include "payments/transfers/TPrzelew.h"
#include "payments/transfers/TransferTexts.h"

#include "core/ReportPages.h"
#include "core/startup/TMainForm.h"
#include "core/Util.h"
#include "platform/report/ReportSystem.h"
#include "platform/report/TextWrap.h"

#include <algorithm>
#include <cmath>

using report::Canvas;

namespace {

const QString kArial = QStringLiteral("Arial CE");
const QString kCrossedOut = QStringLiteral("XXXXXXXXX,XX");
constexpr double kEps = 1e-9;
// The bottom edge of the title field of the drawn form, above the signature box.
constexpr double kTitleFieldBottom = 75;
// Pen widths in hundredths of an inch: the thin line and one twice as thick.
constexpr int kThin = 1;
constexpr int kThick = 2;

// Names are printed on one line per field, so CR and LF are dropped rather than kept as breaks.
QString withoutBreaks(QString s)
{
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

// The text cut into lines by characters, each the longest start that fits
// `width`, as many as fit `height`; `complete` tells whether all of it fits.
QStringList wrapLines(const Canvas& c, QString rest, double width, double height, bool* complete = nullptr)
{
    QStringList out;
    const double lh = c.lineHeight();
    // kEps lets a field exactly n line heights tall hold n lines despite rounding.
    for (int i = 1; !rest.isEmpty() && i * lh <= height + kEps; ++i) {
        const QString l = c.fitText(rest, width);
        // An empty fit means not even one character fits the width. Stopping here avoids looping
        // on the same text.
        if (l.isEmpty())
            break;
        out << l;
        rest = rest.mid(l.size());
    }
    if (complete)
        *complete = rest.isEmpty();
    return out;
}

void wrapped(Canvas& c, const QString& text, double x, double y, double width, double height)
{
    const QStringList ls = wrapLines(c, text, width, height);
    // Line i is placed (i+1) line heights below y. Lines past the height were already dropped.
    for (int i = 0; i < ls.size(); ++i)
        c.printXY(x, y + (i + 1) * c.lineHeight(), ls[i]);
}

// A text word-wrapped into the field from (x, top), w x h mm, every line
// standing inside it, made smaller when it would not fit. The canvas keeps
// the font it had.

void fittedBlock(Canvas& c, const QString& text, double x, double top, double w, double h)
{
    if (text.isEmpty())
        return;
    const report::FontSpec keep = c.font();
    // FitLines wraps at width w and passes the field height h, with kSmallestFittedSize as its
    // lower bound.
    const QStringList lines = report::FitLines(c, report::kSmallestFittedSize, h, [&] { return c.wrapText(text, w); });
    // Lines hang from the field's top edge: the first one's top at it.
    for (int i = 0; i < lines.size(); ++i)
        c.printXY(x, top + c.fontAscent() + i * c.lineHeight(), lines[i]);
    c.setFontSpec(keep);
}

void boxes(Canvas& c, const QString& text, double x, double y, double h)
{
    // Each character gets its own 4-unit box of height h, stepped by the last argument 1.
    PrintCharsInBoxes(c, text, x, y, 4, h, 1);
}

void fill(Canvas& c, const QColor& colour, double x, double y, double w, double h)
{
    c.setBrush(colour);
    c.fillRect(x, y, x + w, y + h);
}

void cross(Canvas& c, double x, double y)
{
    // The cross is drawn with the thick pen, which is put back to thin afterwards for the strokes
    // that follow.
    c.setPenWidth(kThick);
    c.line(x, y, x + 5, y + 5);
    c.line(x, y + 5, x + 5, y);
    c.setPenWidth(kThin);
}

} // namespace

QStringList PrzelewTypeNames()
{
    return {QStringLiteral("Przelew z ramkami"), QStringLiteral("Na szablonie"),
            QStringLiteral("Na szablonie nowego typu")};
}

QStringList PrzelewCopiesNames()
{
    return {QStringLiteral("Cały"), QStringLiteral("1 blankiet"), QStringLiteral("2 blankiety"),
            QStringLiteral("3 blankiety"), QStringLiteral("4 blankiety")};
}

QString PrzelewAccountForBoxes(const QString& account)
{
    QString lk, bank, rest;
    TMainForm::SplitAccountNumber(account, lk, bank, rest);
    const QString digits = lk + bank + rest;
    // Kept unbroken only when the three parts make exactly 26 digits. Any other value is returned
    // as given.
    if (digits.size() == 26 && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return digits;
    return account;
}

PrzelewAmount PrzelewAmountText(double value)
{
    if (!std::isfinite(value))
        return {kCrossedOut, QStringLiteral("Kwota nie jest liczbą")};
    const double v = RoundMoney(value);
    // An amount that rounds to zero gives the empty default: no boxes and no words.
    if (v == 0)
        return {};
    if (v < 0)
        return {kCrossedOut, QStringLiteral("Podano ujemną kwotę")};
    // 1234.5 gives "1234,50". A 10-digit whole part makes 13 characters and is refused below.
    QString text = QString::asprintf("%9.2f", v).trimmed().replace(QLatin1Char('.'), QLatin1Char(','));
    if (text.size() > 12)
        return {kCrossedOut, QStringLiteral("Podana kwota nie może przekraczać 999999999,99")};
    // Filled with '-' up to the 12 amount boxes: "1234,50" becomes "1234,50-----".
    text = text.leftJustified(12, QLatin1Char('-')).replace(QLatin1Char(' '), QLatin1Char('-'));
    const double whole = std::floor(v);
    // The grosze are taken from the rounded value, so 1234.5 gives 50 and the words end in
    // "50/100".
    const long long hundredths = std::llround(std::nearbyint((v - whole) * 100));
    QString words = NumberToWordsPL(whole).trimmed();
    // NumberToWordsPL gives nothing for a zero whole part, so 0.40 reads "zero 40/100".
    if (words.isEmpty())
        words = QStringLiteral("zero");
    return {text, words + QLatin1Char(' ') + QString::number(hundredths) + QStringLiteral("/100")};
}

QString PrzelewTitleLimited(const QString& title)
{
    // First cut to kPrzelewTitleLength characters, then to kPrzelewTitleLines lines.
    QString cut = title.left(kPrzelewTitleLength);
    qsizetype at = -1;
    // Finds the n-th line break. If fewer exist, the cut text is returned whole; otherwise it is
    // cut at that break, dropping the break and what follows.
    for (int n = 0; n < kPrzelewTitleLines; ++n) {
        at = cut.indexOf(QLatin1Char('\n'), at + 1);
        if (at < 0)
            return cut;
    }
    return cut.left(at);
}

int TPrzelew::resolvedType() const
{
    // -1 means no explicit choice: FullPrint gives the drawn form 0, and otherwise template 1 is
    // used.
    int t = TypPrzelewu == -1 ? (FullPrint ? 0 : 1) : TypPrzelewu;
    // Any value other than 0, 1 or 2 becomes -1, which the checks and Print treat like the drawn
    // form (type <= 0).
    return (t == 0 || t == 1 || t == 2) ? t : -1;
}

bool TPrzelew::Execute(QWidget* parent)
{
    // Without a report system nothing runs and false is returned.
    if (!ReportSystem)
        return false;
    report::ReportSystem& rs = *ReportSystem;
    // The caller's handlers come back however the run ends.
    struct Saved
    {
        report::ReportSystem& rs;
        TPrzelew& self;
        decltype(rs.onBeforePrint) before = rs.onBeforePrint;
        decltype(rs.onPrintPage) page = rs.onPrintPage;
        decltype(rs.onPrint) print = rs.onPrint;
        decltype(rs.onAfterPrint) after = rs.onAfterPrint;
        report::Orientation orientation = rs.defaultOrientation;
        // Runs on every exit from Execute, a throw from rs.execute included, so the caller's
        // handlers and orientation come back and TypPrzelewu is reset.
        ~Saved()
        {
            rs.onBeforePrint = before;
            rs.onPrintPage = page;
            rs.onPrint = print;
            rs.onAfterPrint = after;
            rs.defaultOrientation = orientation;
            self.TypPrzelewu = -1;
        }
    } saved{rs, *this};
    // Clears every handler, so only this form's BeforePrint and Print run. onPrintPage stays empty
    // here.
    rs.clearEvents();
    rs.onBeforePrint = [this](Canvas& c) { BeforePrint(c); };
    rs.onPrint = [this](Canvas& c) { Print(c); };
    rs.defaultOrientation = report::Orientation::Landscape;
    return rs.execute(parent);
}

void TPrzelew::BeforePrint(Canvas& c)
{
    c.setOrientation(report::Orientation::Landscape);
    c.setMargins(0, 0, 0, 0);
    // Shading is clamped to 0..100 and kept that way in the member.
    if (Shading > 100)
        Shading = 100;
    if (Shading < 0)
        Shading = 0;
    const int lighten = 100 - Shading;
    // Shading 0 gives 255 (white) and 100 gives 128. Shading 30 gives 128 + 70 * 127 / 100 = 216,
    // in integer steps.
    const int ch = 128 + lighten * (255 - 128) / 100;
    m_shade = QColor(ch, ch, ch);
    // Runs before anything is printed, so a form that fails a check produces no page at all.
    checkAccountsFit(c);
}

// A digit lost at the edge of the boxes sends the money astray: such a form
// is not printed at all.
void TPrzelew::checkAccountsFit(Canvas& c) const
{
    // A damaged row may hold infinity or no number at all: such an amount is
    // never put on a form.
    if (!std::isfinite(Value))
        throw report::ReportError{QStringLiteral("Kwota przelewu nie jest liczbą: formularz nie zostanie wydrukowany.")};
    const int type = resolvedType();
    const bool drawn = type <= 0;
    auto fits = [&](const report::FontSpec& font, const QString& text, int boxCount, double width,
                    double height) {
        // On a pre-printed template printed box by box, a fit is simply one character per box.
        // Otherwise the text is wrapped in the field's font and must fit completely.
        if (!drawn && !Zageszczanie)
            return text.size() <= boxCount;
        const report::FontSpec keep = c.font();
        c.setFontSpec(font);
        bool complete = true;
        wrapLines(c, text, width, height, &complete);
        c.setFontSpec(keep);
        return complete;
    };
    // The recipient's field is 83 x 5 on the drawn form and 84 x 6 on the templates. On templates
    // it has 24 boxes: 17 in the top row and 7 below.
    const double clientWidth = drawn ? 83 : 84;
    const double clientHeight = drawn ? 5 : 6;
    if (!fits(ClientFont, ClientAccountNumber, 24, clientWidth, clientHeight))
        throw report::ReportError{QStringLiteral("Rachunek odbiorcy nie mieści się w kratkach blankietu.")};
    // A deposit prints the amount in words instead of the sender's account, so only a transfer
    // checks that account.
    if (Przelew) {
        const double senderHeight = drawn ? 7 : 6;
        const double senderWidth = drawn ? 134 : 135;
        if (!fits(SenderFont, SenderAccountNumber, 27, senderWidth, senderHeight))
            throw report::ReportError{
                QStringLiteral("Rachunek zleceniodawcy nie mieści się w kratkach blankietu.")};
    }
}

void TPrzelew::Print(Canvas& c)
{
    const int type = resolvedType();
    // The drawn form's corners are fixed. The templates add Przelew_dX / Przelew_dY so a sheet fed
    // off-position can be matched.
    double x1 = 7, x2 = 148, y1 = 5, y2 = 104;
    if (type == 1) {
        x1 = 7 + Przelew_dX;
        x2 = 157.2 + Przelew_dX;
        y1 = 2 + Przelew_dY;
        y2 = 107.8 + Przelew_dY;
    } else if (type == 2) {
        x1 = 8 + Przelew_dX;
        x2 = 155.3 + Przelew_dX;
        y1 = 5 + Przelew_dY;
        y2 = 110 + Przelew_dY;
    }
    m_type = type;
    // Any value from -5 to -1 counts as 0, the whole sheet. A positive n prints part 1 alone on n
    // pages.
    const int sheets = (Pojedyncze >= -5 && Pojedyncze < 0) ? 0 : Pojedyncze;
    m_wholeSheet = sheets == 0;
    if (sheets == 0) {
        // The four parts in a 2 x 2 grid: parts 1 and 2 on the left, parts 3 and 4 on the right,
        // with the odd parts on top.
        PrintPart(c, 1, x1, y1);
        PrintPart(c, 2, x1, y2);
        PrintPart(c, 3, x2, y1);
        PrintPart(c, 4, x2, y2);
    } else {
        for (int i = 0; i < sheets; ++i) {
            if (i > 0)
                c.newPage();
            PrintPart(c, 1, x1, y1);
        }
    }
    TypPrzelewu = -1;
}

void TPrzelew::PrintPart(Canvas& c, int part, double X, double Y)
{
    // Each part starts from a thin black pen, since drawForm and cross change the width.
    c.setPen(Qt::black, Qt::SolidLine, kThin);
    const int type = m_type;
    if (type <= 0)
        drawForm(c, part, X, Y);
    // Only types 1 and 2 pick a template layout. Every other value, -1 included, prints at the
    // drawn form's positions.
    printData(c, type == 1 ? T1 : type == 2 ? T2 : Drawn, X, Y);
}

void TPrzelew::drawForm(Canvas& c, int part, double X, double Y)
{
    const QColor white(Qt::white);
    // The shaded ground first. The white fields below are cut out of it.
    fill(c, m_shade, X, Y, 136, 85);

    struct Field
    {
        const char16_t* caption;
        double sx, sy, sw, sh;
        double fx, fy, fw, fh;
        double cx, cy;
    };
    // Per field: the white caption strip (s), the white input field (f) and the caption's position
    // (c), relative to the part's corner.
    static const Field fields[] = {
        {u" nazwa odbiorcy", 2, 0, 18, 2, 0, 2, 136, 5, 2, 2},
        {u" nazwa odbiorcy cd.", 2, 8, 22, 2, 0, 10, 136, 5, 2, 10},
        {u" l.k.", 2, 16, 4, 2, 0, 18, 9, 5, 2, 18},
        {u" nr oddziału banku", 11, 16, 21, 2, 10, 18, 39, 5, 11, 18},
        {u" nr rachunku", 52, 16, 15, 2, 50, 18, 85, 5, 52, 18},
        {u" waluta", 57, 24, 9, 2, 55, 26, 14, 5, 57, 26},
        {u" kwota", 75, 24, 8, 2, 73, 26, 61, 5, 75, 26},
        {u" nr rachunku zleceniodawcy (przelew)/ kwota słownie (wpłata)", 2, 32, 67, 2, 0, 34, 136, 6.3, 2, 34},
        {u" nazwa zleceniodawcy", 2, 42, 25, 2, 0, 44, 136, 5, 2, 44},
        {u" nazwa zleceniodawcy cd.", 2, 50, 29, 2, 0, 52, 136, 5, 2, 52},
        {u" tytułem / inne", 2, 59, 16, 2, 0, 61, 136, 14, 2, 61},
    };
    // The font is reset on each pass because the caption is printed inside the loop.
    for (const Field& f : fields) {
        fill(c, white, X + f.sx, Y + f.sy, f.sw, f.sh);
        fill(c, white, X + f.fx, Y + f.fy, f.fw, f.fh);
        c.setFont(kArial, 7);
        c.printXY(X + f.cx, Y + f.cy, QString::fromUtf16(f.caption));
        // The separators between the boxes of a field, over its last millimetre.
        auto sep = [&](double x, double top) { fill(c, m_shade, X + x, Y + top, 1, 1); };
        // Fields are told apart by their position. Moving the l.k., currency or amount field in
        // the table also means changing these tests.
        if (f.fx == 0 && f.fy == 18)
            sep(4, 22);
        else if (f.fx == 55)
            for (double x : {54.0, 59.0, 64.0})
                sep(x, 30);
        else if (f.fx == 73)
            for (int i = 0; i < 11; ++i)
                sep(78 + 5 * i, 30);
    }

    c.setBrush(white);
    // The sender's signature box, below the title field that ends at 75.
    c.rectangle(X, Y + 77, X + 69, Y + 98);
    c.setFont(kArial, 7);
    c.printXY(X + 14, Y + 97, QStringLiteral("data, pieczęć, podpis(y) zleceniodawcy"));
    c.rectangle(X + 101, Y + 77, X + 122, Y + 98);
    c.setBrush(white, Qt::NoBrush);
    // The stamp ring inside the second box is drawn without filling, so the white box shows
    // through.
    c.ellipse(X + 105, Y + 81, X + 118, Y + 94);
    c.printXY(X + 74, Y + 91, QStringLiteral("Opłata:"));
    fill(c, white, X + 126, Y + 76, 10, 7);

    c.frameRect(X, Y, X + 141, Y + 99);
    c.frameRect(X + 136, Y, X + 141, Y + 85);
    c.line(X, Y + 76, X + 136, Y + 76);
    c.line(X + 69, Y + 85, X + 101, Y + 85);
    c.line(X + 122, Y + 85, X + 136, Y + 85);

    c.setBrush(white);
    c.rectangle(X + 39, Y + 26, X + 44, Y + 31);
    c.rectangle(X + 45, Y + 26, X + 50, Y + 31);
    c.setFont(kArial, 12);
    c.printXY(X + 39.4, Y + 30, QStringLiteral("W"));
    c.printXY(X + 46, Y + 30, QStringLiteral("P"));

    // The thick frames mark the amount and the recipient's account rows on parts 1 and 2, or the
    // sender's row on parts 3 and 4.
    c.setPenWidth(kThick);
    c.frameRect(X + 73, Y + 23.8, X + 134, Y + 31.8);
    c.setFont(kArial, 7);
    c.setFontRotation(90);
    if (part <= 2) {
        c.frameRect(X, Y + 15.8, X + 9, Y + 23.8);
        c.frameRect(X + 10, Y + 15.8, X + 49, Y + 23.8);
        c.frameRect(X + 50, Y + 15.8, X + 135, Y + 23.8);
    } else {
        c.frameRect(X, Y + 31.8, X + 136, Y + 40.5);
    }
    QString caption;
    switch (part) {
    // Part 1 is captioned only on a whole sheet. A single-part print leaves it without a caption.
    case 1: caption = m_wholeSheet ? QStringLiteral("odcinek dla banku odbiorcy") : QString(); break;
    case 2: caption = QStringLiteral("odcinek dla odbiorcy"); break;
    case 3: caption = QStringLiteral("odcinek dla banku zleceniodawcy"); break;
    default: caption = QStringLiteral("odcinek dla zleceniodawcy"); break;
    }
    if (!caption.isEmpty())
        c.printXY(X + 139, Y + 65, caption);
    c.setFontRotation(0);
    c.setPenWidth(kThin);
}

void TPrzelew::printData(Canvas& c, Layout l, double X, double Y)
{
    // Box-by-box printing only on a template without Zageszczanie. The drawn form and condensed
    // printing wrap the text instead.
    const bool boxed = l != Drawn && !Zageszczanie;
    // Picks a coordinate by layout. Where a branch serves only the templates, the drawn value 0 is
    // never used.
    auto at = [&](double d, double t1, double t2) { return l == Drawn ? d : l == T1 ? t1 : t2; };

    // a. Recipient.
    c.setFontSpec(ClientFont);
    // The names are stored back without breaks, so the member keeps the cleaned text after
    // printing.
    ClientName = withoutBreaks(ClientName);
    ClientName_2 = withoutBreaks(ClientName_2);
    if (l == Drawn) {
        wrapped(c, ClientName, X + 1, Y + 2, 134, 5);
        wrapped(c, ClientName_2, X + 1, Y + 10, 134, 5);
    } else if (!boxed) {
        const double w = l == T1 ? 135 : 134;
        wrapped(c, ClientName, X, Y + 2, w, 6);
        wrapped(c, ClientName_2, X, Y + 10, w, 6);
    } else {
        // Template boxes hold 27 characters per row; the rest is cut off.
        boxes(c, ClientName.left(27), X, Y + 2, 6);
        boxes(c, ClientName_2.left(27), X, Y + 10, 6);
    }

    // b. Check digits and bank number.
    const double yLk = at(18, 18.6, 18.1);
    // At most 2 check digits and 8 bank digits are printed. Longer parts are cut off.
    boxes(c, Lk.left(2), X, Y + yLk, 6);
    boxes(c, ClientBankNumber.left(8), X + 9.9, Y + yLk, 6);

    // c. Account.
    if (l == Drawn)
        wrapped(c, ClientAccountNumber, X + 52, Y + 18, 83, 5);
    else if (l == T1 && !boxed)
        wrapped(c, ClientAccountNumber, X + 50.2, Y + 18.6, 84, 6);
    else if (l == T1) {
        // The first 17 characters go on the top row and the next 7 on the row below, the 24 that
        // checkAccountsFit counted.
        boxes(c, ClientAccountNumber.left(17), X + 50.3, Y + 18.6, 6);
        boxes(c, ClientAccountNumber.mid(17, 7), X, Y + 27.5, 6);
    } else if (!boxed)
        wrapped(c, ClientAccountNumber, X + 50, Y + 18, 84, 6);
    else {
        boxes(c, ClientAccountNumber.left(17), X + 50.1, Y + 18.1, 6);
        boxes(c, ClientAccountNumber.mid(17, 7), X, Y + 27, 5);
    }

    // d. Transfer or deposit.
    if (Przelew)
        cross(c, X + at(39, 39.2, 38.2), Y + at(26, 27.6, 26.6));
    else
        cross(c, X + at(45, 45.2, 44.2), Y + at(26, 27.6, 26.6));

    // e. Currency.
    if (l == Drawn)
        boxes(c, Currency.left(3), X + 55, Y + 26, 5);

    // f. Amount.
    const PrzelewAmount amount = PrzelewAmountText(Value);
    // The amount is always boxed, with 12 characters or the crossed-out text. The drawn form
    // starts one box further left than the templates.
    boxes(c, amount.text, X + at(74, 75, 75), Y + at(26, 27.5, 27), 5);

    // g. Sender's account, or the amount in words on a deposit.
    if (Przelew) {
        c.setFontSpec(SenderFont);
        if (l == Drawn)
            wrapped(c, SenderAccountNumber, X + 1, Y + 34.5, 134, 7);
        else if (!boxed)
            wrapped(c, SenderAccountNumber, X, Y + at(0, 36, 34), 135, 6);
        else
            boxes(c, SenderAccountNumber.left(27), X, Y + at(0, 36.2, 35), 5);
    } else {
        // Words of a large amount take two lines; both stand inside the
        // field (6.3 mm on the drawn form, 5 mm on the pre-printed ones).
        c.setFontSpec(OtherFont);
        // The words hang from the field's top. On the drawn form the field is 6.3 tall, so two
        // lines can fit.
        fittedBlock(c, amount.words, X + 1, Y + at(34, 36.2, 35), 134, at(6.3, 5, 5));
    }

    // h. Sender.
    c.setFontSpec(SenderFont);
    SenderName = withoutBreaks(SenderName);
    SenderName_2 = withoutBreaks(SenderName_2);
    if (l == Drawn) {
        wrapped(c, SenderName, X + 1, Y + 44, 134, 5);
        wrapped(c, SenderName_2, X + 1, Y + 52, 134, 5);
    } else if (!boxed) {
        const double w = l == T1 ? 135 : 134;
        wrapped(c, SenderName, X + 1, Y + at(0, 44.5, 41.7), w, 5);
        wrapped(c, SenderName_2, X + 1, Y + at(0, 53, 49.5), w, 5);
    } else {
        boxes(c, SenderName.left(27), X, Y + at(0, 44.5, 42.7), 5);
        boxes(c, SenderName_2.left(27), X, Y + at(0, 53, 50.5), 5);
    }

    // i. Title.
    if (l == Drawn) {
        // The title keeps to its field above the signature box: lines past
        // its bottom edge are left off.
        c.setFontSpec(OtherFont);
        // Joined with LF so wrapText keeps the stored line breaks and wraps each line at 69.
        const QString title = Info.join(QLatin1Char('\n'));
        const QStringList lines = title.isEmpty() ? QStringList() : c.wrapText(title, 69);
        const double bottom = Y + kTitleFieldBottom;
        // Lines stop as soon as one's descent would pass the field's bottom. Later lines are
        // dropped rather than printed over the signature box.
        double baseline = Y + 63.8;
        for (const QString& line : lines) {
            if (baseline + c.fontDescent() > bottom + kEps)
                break;
            c.printXY(X + 1, baseline, line);
            baseline += c.lineHeight();
        }
    } else {
        c.setFontSpec(SenderFont);
        // Templates print at most two title lines. value() gives an empty line when Info is
        // shorter.
        const QString line1 = Info.value(0), line2 = Info.value(1);
        const double w = l == T1 ? 135 : 134;
        if (!boxed) {
            wrapped(c, line1, X + at(0, 0, 0), Y + at(0, 61.5, 57.5), w, 5);
            // The second line is skipped entirely when Info has only one line.
            if (Info.size() > 1)
                wrapped(c, line2, X + (l == T1 ? 1 : 0), Y + at(0, 70, 65.4), w, 5);
        } else {
            boxes(c, line1.left(27), X, Y + at(0, 61.5, 58.5), 5);
            if (Info.size() > 1)
                boxes(c, line2.left(27), X, Y + at(0, 70, 66.4), 5);
        }
    }

    // j. Date.
    c.setFontSpec(OtherFont);
    // The date prints as yyyy.MM.dd, or not at all when invalid.
    if (Date.isValid())
        c.printXY(X + 2, Y + at(94, 94, 93), Date.toString(QStringLiteral("yyyy.MM.dd")));
}
