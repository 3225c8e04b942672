// CRoLabelUI: a label that wraps its text into lines of a fixed width in
// character units and draws them a fixed height apart. Layouts name it
// "RoLabel" with the attributes "linemaxcount" and "lineheight".
#pragma once

#include <vector>

#include <duilib/UIlib.h>

class CRoLabelUI : public DuiLib::CLabelUI {
 public:
  DuiLib::LPCTSTR GetClass() const override { return u"CRoLabelUI"; }
  void SetAttribute(const DuiLib::CDuiString& name, const DuiLib::CDuiString& value) override;
  void PaintText(DuiLib::HDC hDC) override;

  int SplitLines(std::vector<DuiLib::CDuiString>& lines) const;
  void SetLineMaxCount(int count);
  void SetLineHeight(int height);

 private:
  int linemaxcount = 0;
  int lineheight = 22;
};
