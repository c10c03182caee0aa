#include "memo.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "qt_platform.h"

namespace trelvane {

void AppendMemoLine(QPlainTextEdit& memo, const QString& text) {
  QTextCursor cursor(memo.document());
  cursor.movePosition(QTextCursor::End);
  if (!memo.document()->isEmpty()) cursor.insertBlock();
  cursor.insertText(WithQtLineBreaks(text));
}

void SetMemoLines(QPlainTextEdit& memo, const QStringList& lines) {
  memo.setPlainText(WithQtLineBreaks(lines.join(QLatin1Char('\n'))));
}

QStringList MemoLines(const QPlainTextEdit& memo) {
  if (memo.document()->isEmpty()) return {};
  QStringList lines;
  for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
    lines << block.text();
  return lines;
}

}  // namespace trelvane
