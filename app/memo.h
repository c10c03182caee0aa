// Memos as lists of lines, the way the window's handlers use them.
#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace trelvane {

/// Appends one line; "\r\n" inside it starts further lines. A memo that
/// holds only an empty line counts as empty, so appending to it replaces it.
void AppendMemoLine(QPlainTextEdit& memo, const QString& text);

/// Replaces the whole text by these lines.
void SetMemoLines(QPlainTextEdit& memo, const QStringList& lines);

/// The memo's lines; none for an empty memo.
QStringList MemoLines(const QPlainTextEdit& memo);

}  // namespace trelvane
