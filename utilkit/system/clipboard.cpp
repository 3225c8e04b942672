/*
 * Clipboard text crosses to uicore as UTF-8. The getter empties its output first, so the output is
 * empty whenever the getter returns 0.
 */
#include "uk_system.h"
#include "uicore/clipboard.h"

int UK_SetClipboard(CString text) { return uicore::SetClipboardText(text.ToUtf8()) ? 1 : 0; }

int UK_GetClipboard(CString& out) {
  out.Empty();
  const std::optional<std::string> text = uicore::ClipboardText();
  if (!text) return 0;
  out = CString::FromUtf8(*text);
  return 1;
}
