/*
 * Asks Qt's application clipboard for its CLIPBOARD-mode data and returns the text as UTF-8 bytes;
 * no clipboard, no data or no text gives nothing.
 */
#include "clipboard_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace skylet {

std::optional<std::string> ClipboardText() {
  QClipboard* board = QGuiApplication::clipboard();
  if (!board) return std::nullopt;
  const QMimeData* data = board->mimeData(QClipboard::Clipboard);
  if (!data || !data->hasText()) return std::nullopt;
  const QByteArray utf8 = data->text().toUtf8();
  return std::string(utf8.constData(), size_t(utf8.size()));
}

}  // namespace skylet
