// qwil-transfers FOLDER: one transfer order printed on the drawn form and into
// each of the two pre-printed layouts, as PDF files in FOLDER.
#include "payments/TPrzelew.h"
#include "platform/report/Canvas.h"
#include "platform/report/Playback.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qwil-transfers FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const struct { int type; const char* file; } kinds[] = {
        {0, "transfer-drawn.pdf"}, {1, "transfer-template.pdf"}, {2, "transfer-template-new.pdf"}};
    for (const auto& k : kinds) {
        TPrzelew p;
        p.ClientName = QStringLiteral("Hurtownia Papieru „Żuraw” Sp. z o.o.");
        p.ClientName_2 = QStringLiteral("ul. Łąkowa 12 90-553 Łódź");
        p.Lk = QStringLiteral("61");
        p.ClientBankNumber = QStringLiteral("10901014");
        p.ClientAccountNumber = QStringLiteral("0000000012345678");
        p.Currency = QStringLiteral("PLN");
        p.Value = 1234.5;
        p.Date = QDate(2026, 3, 7);
        p.Info = QStringList{QStringLiteral("Zapłata za fakturę nr: FV 17/2026"),
                             QStringLiteral("z dnia 02.03.2026")};
        p.SenderName = QStringLiteral("Biuro Rachunkowe Ścisło");
        p.SenderName_2 = QStringLiteral("ul. Górna 5 31-140 Kraków");
        p.SenderAccountNumber = QStringLiteral("27114020040000300201355387");
        p.Shading = 40;
        p.TypPrzelewu = k.type;
        report::Canvas canvas(report::realMetrics());
        p.BeforePrint(canvas);
        canvas.beginPage();
        p.Print(canvas);
        const QString path = dir.filePath(QString::fromLatin1(k.file));
        if (!report::writePdf(canvas.recording(), path, *report::realMetrics(), nullptr, QStringLiteral("Przelew"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
