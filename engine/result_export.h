#pragma once

#include "engine/listed_result.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace quorlin {

// The value on one line: a tab or a line break (CR, LF or CR LF, and Unicode's) becomes a space.
QString OneLine(const QString &value);

// The rows as text for the clipboard: "caption<TAB>address" on a line each, every line ended by
// "\n". Tabs and line breaks inside a field become spaces, so a row stays one line of two columns.
QString ResultsAsText(const QList<ListedResult> &rows);

// The rows as a CSV file (RFC 4180) in UTF-8 without a byte order mark: a header row, then caption,
// address, "yes" or "no" for new, and site. Values are written as they are, quoted where the format
// needs it; one that begins with =, +, -, @, a tab or a carriage return gets a leading ' so that a
// spreadsheet does not run it as a formula.
QByteArray ResultsAsCsv(const QList<ListedResult> &rows);

// The longest run of keywords a suggested file name takes, in UTF-16 units.
inline constexpr qsizetype SuggestedNameKeywordsMax = 60;

// The name a save of the results of a search for the keywords offers on the date, such as
// "quorlin apple pie 2026-12-18.csv". The keywords are trimmed and joined by single blanks; commas,
// whitespace, control and format characters and what some file system refuses (/ \ : * ? " < > |)
// become blanks, and the keywords are cut to SuggestedNameKeywordsMax, never inside a character.
QString SuggestedResultFileName(const QString &keywords, const QDate &date);

// Writes ResultsAsCsv(rows) to `path`, replacing an existing file whole or leaving it untouched.
// On failure returns false with a sentence naming the file and the cause in *error.
bool SaveResultsCsv(const QString &path, const QList<ListedResult> &rows, QString *error);

} // namespace quorlin
