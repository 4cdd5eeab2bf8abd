#include "platform/ini/Paths.h"
#include "stockedit/TKMForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitStartDir();   // QWIL.INI is looked for here first
    TKMForm form;
    form.show();
    return app.exec();
}
