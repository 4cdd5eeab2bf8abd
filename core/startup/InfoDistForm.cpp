/*
 * Builds a fixed-size dialog that shows distributor details from the INI's [Distributor] section,
 * one centred plain-text label per key, with a default where the key gives none. The INI comes
 * from the shared setup when it has one; otherwise a copy is opened from the INI file name and
 * lives only for the constructor. F1 opens help at the dialog's context id, and other keys go to
 * QDialog. The global InfoDistForm is cleared only when the dialog being destroyed is the one it
 * points to.
 */
#include "core/startup/InfoDistForm.h"

#include "core/startup/TSetup.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/Paths.h"
#include "platform/ui/Help.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

TInfoDistForm* InfoDistForm = nullptr;

TInfoDistForm::TInfoDistForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InfoDistForm"));
    setWindowTitle(QStringLiteral("Informacja o dystrybutorze"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Owns the fallback INI. The lambda below reads ini only while this constructor runs, so the
    // file may go when the constructor returns.
    std::unique_ptr<IniFile> own;
    const IniFile* ini = Setup && Setup->IniFile ? Setup->IniFile.get() : nullptr;
    if (!ini) {
        own = std::make_unique<IniFile>(GetIniFileName());
        ini = own.get();
    }
    const QString section = QStringLiteral("Distributor");

    auto* heading = new QLabel(QStringLiteral("Dystrybutorem tego programu jest:"), this);
    heading->setObjectName(QStringLiteral("Heading"));
    heading->setAlignment(Qt::AlignCenter);
    QFont bold = heading->font();
    bold.setBold(true);

    auto line = [&](const char* key, const QString& def) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(key));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        // Plain text, so INI values are shown as written and never read as markup.
        l->setTextFormat(Qt::PlainText);
        l->setText(ini->ReadString(section, QString::fromLatin1(key), def));
        return l;
    };
    DistName = line("DistName", QStringLiteral("Velmora"));
    DistName->setFont(bold);
    // Two text lines of height leave room for a name that wraps.
    DistName->setMinimumHeight(2 * DistName->fontMetrics().height());
    DistStreet = line("DistStreet", QString());
    DistPost = line("DistPost", QString());
    DistPhone = line("DistPhone", QString());
    DistContact = line("DistContact", QStringLiteral("producent tego oprogramowania"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addSpacing(8);
    for (QLabel* l : {DistName, DistStreet, DistPost, DistPhone, DistContact})
        layout->addWidget(l);
    layout->addSpacing(8);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setMinimumWidth(340);
    setSizeGripEnabled(false);
    // The dialog takes its layout's size and cannot be resized, while keeping the 340 minimum
    // width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TInfoDistForm::~TInfoDistForm()
{
    // The global may already point at another instance, so it is cleared only when it holds this
    // one.
    if (InfoDistForm == this)
        InfoDistForm = nullptr;
}

void TInfoDistForm::keyPressEvent(QKeyEvent* event)
{
    // F1 is taken here and never reaches QDialog.
    if (event->key() == Qt::Key_F1) {
        ui::Help::context(HelpContextId);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
