#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace quorlin {

// The text of an INI file as QSettings reads it, for changing values without rewriting the rest.
//
// A logical line starts at its first byte that is not white space and ends at a line break or a
// ';' outside double quotes, or at the end of the data; a quoted part, or a backslash before the
// break, carries it over several physical lines. A line that starts with ';' is a comment up to
// the next line break. A line that starts with '[' opens a section; "[General]" (in any case) is
// the root section, as is everything before the first section. A key line is one with an '='
// outside quotes: the key is the text before it, trimmed. A later line of a key wins over an
// earlier one. Nothing else ('#' lines included) means anything to QSettings: such lines are kept.
// A byte order mark at the start is skipped.

// Keys are named as QSettings names them: "key" in the root section, "section/key" in another.
using IniKeyValues = QList<std::pair<QByteArray, QByteArray>>;

// The value of each key as it is written: from the first byte after its '=' that is not a blank
// to the end of its line (a ';' comment after it left out). The bytes Splice replaces.
QHash<QByteArray, QByteArray> RawIniValues(QByteArrayView text);

// The text with the written values of the given keys replaced, and keys it lacks added after the
// last key of their section, or in a new section at the end. Only the value part of a replaced
// line changes; every other byte is kept. Added lines end as the text's first line does, CR LF or
// LF.
QByteArray SpliceIniValues(const QByteArray &text, const IniKeyValues &keyValues);

// Only names like URL7 or LastQuery/Keywords: they are their own spelling in the file.
bool IsPlainIniName(const QString &name);

} // namespace quorlin
