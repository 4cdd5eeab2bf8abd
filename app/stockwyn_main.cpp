#include "platform/db/GuardedApplication.h"
#include "platform/ini/Paths.h"
#include "stockedit/TKMForm.h"

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    InitStartDir();   // QWIL.INI is looked for here first
    TKMForm form;
    form.show();
    return app.exec();
}
