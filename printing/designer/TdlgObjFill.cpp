/*
 * Builds a dialog of label-and-edit rows inside a fixed-width scrolled panel, with OK, Cancel and
 * Help buttons below it. Rows are added one at a time by AddRow, and the panel grows with each row
 * so the scroll area can reach it.
 */
#include "printing/designer/TdlgObjFill.h"

#include "core/controls/FormBuild.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TdlgObjFill::TdlgObjFill(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TdlgObjFill"));
    auto* layout = new QVBoxLayout(this);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    m_box = new QWidget;
    m_box->setMinimumSize(470, 8);
    ScrollBox->setWidget(m_box);
    ScrollBox->setMinimumSize(490, 260);
    layout->addWidget(ScrollBox);
    layout->addWidget(NewOkCancelHelpBox(this, HelpContextId));
}

void TdlgObjFill::AddRow()
{
    // Rows are 32 px apart and top is taken before the count goes up. For example, the third row
    // (m_rows 2) starts at 64, with its label at y 76 and its edit at y 72.
    const int top = 32 * m_rows;
    ++m_rows;
    auto* label = new QLabel(QStringLiteral("Etykieta"), m_box);
    // The names use the count after the increment, so the first row is lbl1/Edt1.
    label->setObjectName(QStringLiteral("lbl%1").arg(m_rows));
    label->setGeometry(6, top + 12, 132, 13);
    auto* edit = new QLineEdit(m_box);
    edit->setObjectName(QStringLiteral("Edt%1").arg(m_rows));
    edit->setGeometry(144, top + 8, 312, 20);
    // The new height is the row's top plus 40, enough to cover its 20 px edit.
    m_box->resize(470, top + 40);
    // Widgets added to a parent that is already visible stay hidden until they are shown
    // explicitly.
    label->show();
    edit->show();
}
