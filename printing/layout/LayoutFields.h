#pragma once
// Used only inside printing/layout/.
// Reading and writing the shared groups of fields of a layout row (fonts,
// pens, border flags) and reading numbers that may come from a damaged or
// foreign file: a bad value gives the default, never a crash.
#include "printing/layout/LayoutStyle.h"

#include <QString>

namespace db { class Table; }

namespace layoutrows {

// prefix is "Label" or "Body": name, size, colour and the four style flags.
void WriteFont(db::Table& table, const QString& prefix, const TLayoutFont& font);
// Name, size and colour are taken; each style whose flag is set is added
// and styles already on the font are kept.
void ReadFont(const db::Table& table, const QString& prefix, TLayoutFont& font);

void WritePen(db::Table& table, const TLayoutPen& pen);
void ReadPen(const db::Table& table, TLayoutPen& pen);

// Bits btTop, btBottom, btLeft, btRight (and btRoundRect when withRound).
void WriteBorders(db::Table& table, int borders, bool withRound);
// The stored flags as bits (btRoundRect only when withRound).
int ReadBorders(const db::Table& table, bool withRound);

// What a stored layout may hold: no paper is two metres long, no font a
// thousand points high. A value past these is brought back to them when read,
// so a damaged row cannot throw the drawing far outside any page.
constexpr double kMaxLayoutMM = 2000;
constexpr int kMaxFontSize = 500;
constexpr int kMaxPenWidth = 99;

// An ordinal 0..count-1, else the default.
int ReadOrdinal(const db::Table& table, const QString& field, int count, int fallback);
// A size in mm: a finite value of at least 0 (else the default), at most kMaxLayoutMM.
double ReadSize(const db::Table& table, const QString& field, double fallback);
// A position in mm: a finite value (else the default) within ±kMaxLayoutMM.
double ReadNumber(const db::Table& table, const QString& field, double fallback);
TColor ReadColor(const db::Table& table, const QString& field);
void WriteColor(db::Table& table, const QString& field, TColor color);

} // namespace layoutrows
