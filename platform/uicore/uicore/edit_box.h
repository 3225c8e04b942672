// EditBox: an element that hosts a real QLineEdit (one line, password) or
// QTextEdit (several lines), so input methods and the clipboard work. The
// element paints background and border; the editor sits inside the text
// padding with a transparent background.
#pragma once

#include <QLineEdit>
#include <QTextEdit>

#include "uicore/element.h"

namespace uicore {

class EditBox : public Element {
  Q_OBJECT

 public:
  explicit EditBox(QWidget* parent = nullptr);

  void SetText(const QString& text) override;
  QString Text() const override;
  void SetMultiLine(bool on);
  bool IsMultiLine() const { return multi_ != nullptr; }
  void SetPassword(bool on);
  bool IsPassword() const { return password_; }
  void SetReadOnly(bool on);
  bool IsReadOnly() const { return readOnly_; }
  void SetHint(const QString& hint);
  void SetMaxChars(int n);
  void SetNumberOnly(bool on);
  void SetWantReturn(bool on) { wantReturn_ = on; }
  void SetContextMenu(bool on);
  // Colours and font follow the element's; call after changing them.
  void SyncLook();
  // Types as a user would: at the cursor, with text-changed notifications.
  void TypeText(const QString& text);
  void SetSel(int start, int end);
  void Focus();
  QWidget* Editor() const;

 protected:
  // Called for every change of the text, typed or set; never re-entered
  // while a handler of the same box runs.
  virtual void OnTextChanged() {}
  virtual void OnReturn() {}
  void resizeEvent(QResizeEvent*) override;
  void PaintText(QPainter&) override {}
  void changeEvent(QEvent* e) override;

 private:
  void Build();
  void Changed();
  QLineEdit* line_ = nullptr;
  QTextEdit* multi_ = nullptr;
  bool password_ = false, readOnly_ = false, wantReturn_ = false, numberOnly_ = false, contextMenu_ = true;
  QString hint_;
  int maxChars_ = 0;
  bool inChange_ = false;
  bool multiLineWanted_ = false;
};

}  // namespace uicore
