#include "uk_system.h"
#include "x11desk/clipboard.h"

int UK_SetClipboard(CString text) { return x11desk::SetClipboardText(text.ToUtf8()) ? 1 : 0; }

int UK_GetClipboard(CString& out) {
  out.Empty();
  const std::optional<std::string> text = x11desk::ClipboardText();
  if (!text) return 0;
  out = CString::FromUtf8(*text);
  return 1;
}
