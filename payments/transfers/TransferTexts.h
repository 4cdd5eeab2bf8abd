#pragma once
// Used only inside payments/transfers/.
// The texts of a transfer order as its forms and windows write them: the
// amount for the boxes, the choice lists, the account and the title.
#include <QString>
#include <QStringList>

// The amount as it goes into the form's twelve boxes, and in words.
struct PrzelewAmount
{
    QString text;
    QString words;
};
PrzelewAmount PrzelewAmountText(double value);

// The choices of TypPrzelewu (0, 1, 2) and of Pojedyncze (0 to 4), as the windows list them.
QStringList PrzelewTypeNames();
QStringList PrzelewCopiesNames();

// An account that reads as 26 digits however it is written prints as its
// digits, so that blanks never push a digit out of the boxes.
QString PrzelewAccountForBoxes(const QString& account);

// The most of a title any form prints: four lines of the drawn form's
// title field. The editor's title box takes no more.
constexpr int kPrzelewTitleLines = 4;
constexpr int kPrzelewTitleLength = 200;
// The title cut to kPrzelewTitleLines lines and kPrzelewTitleLength characters.
QString PrzelewTitleLimited(const QString& title);
