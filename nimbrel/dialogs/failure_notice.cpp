#include "failure_notice.h"

#include <duilib/UIlib.h>

void ShowListFailure(DuiLib::CContainerUI* list, const CString& text) {
  if (!list) return;
  list->RemoveAll();
  auto* line = new DuiLib::CLabelUI;
  line->ApplyAttributeList(u"name=\"Lbl_ListFailure\" font=\"1014\" height=\"60\" align=\"center\" "
                           u"textcolor=\"#FF909090\"");
  line->SetText(text);
  list->Add(line);
}
