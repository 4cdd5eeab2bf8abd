// Very long texts on the printouts: a layout text holding one word of
// 200 000 and 1 000 000 characters, and a transfer order whose title is such
// a word. Prints the time to print each on the canvas with the real font
// metrics, beside the bare work on the same text in the same run: measuring
// the whole text once.
//
//   bench_long_text_print [--runs N]
#include "payments/transfers/TPrzelew.h"
#include "platform/report/Canvas.h"
#include "platform/report/Metrics.h"
#include "printing/layout/Paper.h"

#include "BenchRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <functional>
#include <cstdio>
#include <vector>

using namespace report;

namespace {

QString LongWord(int length)
{
    QString word;
    word.reserve(length);
    const QString letters = QStringLiteral("Zażółćgęśląjaźń");
    for (int i = 0; i < length; ++i)
        word += letters[i % letters.size()];
    return word;
}

double Seconds(const std::function<void()>& work, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    return Median(times);
}

void PrintLayoutText(const QString& text)
{
    TPaper page;
    TPrintedObject* o = page.NewObject();
    o->SetKind(otText);
    o->SetMMLeft(20);
    o->SetMMTop(20);
    o->SetMMWidth(90);
    o->SetMMHeight(40);
    o->BodyText->Text = QStringList{text};
    Canvas c(realMetrics());
    c.beginPage();
    page.PrintOn(c);
}

void PrintTransfer(const QString& title)
{
    TPrzelew p;
    p.ClientName = QStringLiteral("Odbiorca");
    p.Value = 1234.5;
    p.Info = QStringList{title};
    Canvas c(realMetrics());
    c.beginPage();
    p.BeforePrint(c);
    p.Print(c);
}

double MeasureOnce(const QString& text, double size)
{
    return realMetrics()->width(FontSpec{QStringLiteral("Arial"), size}, text);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = BenchIntOption(app.arguments(), QStringLiteral("--runs"), 3);
    std::printf("median of %d runs, real font metrics\n", runs);
    MeasureOnce(QStringLiteral("Zażółć"), 10);   // the fonts are loaded before any timing
    for (const int length : {200'000, 1'000'000}) {
        const QString word = LongWord(length);
        const double bare = Seconds([&] { MeasureOnce(word, 10); }, runs);
        const double layout = Seconds([&] { PrintLayoutText(word); }, runs);
        const double transfer = Seconds([&] { PrintTransfer(word); }, runs);
        std::printf("%8d characters: layout text %7.3f s, transfer title %7.3f s; measuring it once %7.3f s\n",
                    length, layout, transfer, bare);
    }
    return 0;
}
