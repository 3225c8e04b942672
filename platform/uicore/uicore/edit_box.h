// EditHost: puts a real QLineEdit (one line, password) or QTextEdit (several
// lines) inside an element, so input methods and the clipboard work. The
// element paints background and border; the editor sits inside the text
// padding with a transparent background. Kits own one per edit control and
// call Relayout from the element's resize.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <functional>

#include "uicore/element.h"

namespace uicore {

class EditHost {
 public:
  explicit EditHost(Element* owner);
  EditHost(const EditHost&) = delete;
  EditHost& operator=(const EditHost&) = delete;

  void SetText(const QString& text);
  QString Text() const;
  void SetMultiLine(bool on);
  bool IsMultiLine() const { return multi_ != nullptr; }
  void SetPassword(bool on);
  bool IsPassword() const { return password_; }
  void SetReadOnly(bool on);
  bool IsReadOnly() const { return readOnly_; }
  void SetHint(const QString& hint);
  void SetHintColor(const QColor& c) { hintColor_ = c; SyncLook(); }
  void SetMaxChars(int n);
  void SetNumberOnly(bool on);
  void SetContextMenu(bool on);
  // Font, colours, alignment and padding follow the element; call after
  // changing them.
  void SyncLook();
  void Relayout();
  // Types as a user would: at the cursor, with change notifications.
  void TypeText(const QString& text);
  void SelectAll();
  void SetSel(int start, int end);
  void Focus();
  QWidget* Editor() const;
  void SetEnabled(bool on);

  // Called for every change of the text, typed or set; never re-entered
  // while the previous call runs.
  std::function<void()> onChanged;
  std::function<void()> onReturn;

 private:
  void Build();
  void Changed();
  Element* owner_;
  QPointer<QLineEdit> line_;
  QPointer<QTextEdit> multi_;
  bool multiWanted_ = false, password_ = false, readOnly_ = false, numberOnly_ = false, contextMenu_ = true;
  QString hint_;
  QColor hintColor_;
  int maxChars_ = 0;
  bool inChange_ = false;
};

// The edit element of a kit without its own: an element with an EditHost.
class EditBox : public Element {
  Q_OBJECT

 public:
  explicit EditBox(QWidget* parent = nullptr);
  EditHost& Host() { return host_; }
  void SetText(const QString& text) override { host_.SetText(text); }
  QString Text() const override { return host_.Text(); }

 protected:
  void resizeEvent(QResizeEvent*) override { host_.Relayout(); }
  void PaintText(QPainter&) override {}

 private:
  EditHost host_;
};

}  // namespace uicore
