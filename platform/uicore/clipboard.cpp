/*
 * Reads and writes clipboard text as UTF-8. It goes through Qt's clipboard when called on the GUI
 * thread of a running GUI application, and through the x11desk functions of the same names
 * otherwise.
 */
#include "uicore/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include "x11desk/clipboard.h"

namespace uicore {
namespace {

// QClipboard is only for the GUI thread of a GUI application.
QClipboard* GuiClipboard() {
  // Null without a QGuiApplication, for example under a plain QCoreApplication, or on any other
  // thread.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return nullptr;
  return QGuiApplication::clipboard();
}

}  // namespace

bool SetClipboardText(const std::string& utf8) {
  if (QClipboard* board = GuiClipboard()) {
    board->setText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), QClipboard::Clipboard);
    return true;
  }
  return x11desk::SetClipboardText(utf8);
}

std::optional<std::string> ClipboardText() {
  if (QClipboard* board = GuiClipboard()) {
    const QMimeData* data = board->mimeData(QClipboard::Clipboard);
    // Clipboard contents without text, such as an image alone, give nullopt rather than an empty
    // string.
    if (!data || !data->hasText()) return std::nullopt;
    const QByteArray utf8 = data->text().toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
  }
  return x11desk::ClipboardText();
}

}  // namespace uicore
