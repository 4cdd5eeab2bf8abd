#pragma once
// Room on a page of the registers and summaries.
namespace report { class Canvas; }

// Whole lines of the current font between the current line and the page
// footer's line: a row printed on them never touches the footer.
int LinesAboveFooter(const report::Canvas& c);
