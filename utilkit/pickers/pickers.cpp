#include "pickers/uk_pickers.h"

#include <optional>

#include "uicore/dialogs.h"
#include "uicore/qtext.h"

namespace {

// A chosen item without a path is no answer a caller could use.
int Answer(const std::optional<QString>& chosen, CString& out, bool folder) {
  if (!chosen || chosen->isEmpty()) return 0;
  QString path = *chosen;
  if (folder && !path.endsWith(u'/')) path += u'/';
  out = uicore::FromQ(path);
  return 1;
}

}  // namespace

int UK_BrowseForFolder(HWND owner, CString title, CString& out) {
  out.Empty();
  return Answer(uicore::ChooseFolder(owner, uicore::ToQ(title)), out, true);
}

int UK_BrowseForFile(HWND owner, CString title, CString& out) {
  out.Empty();
  return Answer(uicore::ChooseFile(owner, uicore::ToQ(title)), out, false);
}
