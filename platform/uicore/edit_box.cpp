#include "uicore/edit_box.h"

#include <QEvent>
#include <QRegularExpressionValidator>

namespace uicore {

EditBox::EditBox(QWidget* parent) : Element(parent) {
  SetAcceptsMouse(true);
  Build();
}

void EditBox::Build() {
  QString text = Text();
  delete line_;
  delete multi_;
  line_ = nullptr;
  multi_ = nullptr;
  QWidget* editor = nullptr;
  if (multiLineWanted_) {
    multi_ = new QTextEdit(this);
    multi_->setFrameStyle(0);
    multi_->setAcceptRichText(false);
    multi_->setPlainText(text);
    multi_->setReadOnly(readOnly_);
    multi_->setPlaceholderText(hint_);
    connect(multi_, &QTextEdit::textChanged, this, &EditBox::Changed);
    editor = multi_;
  } else {
    line_ = new QLineEdit(this);
    line_->setFrame(false);
    line_->setText(text);
    line_->setReadOnly(readOnly_);
    line_->setPlaceholderText(hint_);
    line_->setEchoMode(password_ ? QLineEdit::Password : QLineEdit::Normal);
    if (maxChars_ > 0) line_->setMaxLength(maxChars_);
    if (numberOnly_) line_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line_));
    connect(line_, &QLineEdit::textChanged, this, &EditBox::Changed);
    connect(line_, &QLineEdit::returnPressed, this, [this] { OnReturn(); });
    editor = line_;
  }
  editor->setAttribute(Qt::WA_TranslucentBackground);
  editor->setAutoFillBackground(false);
  editor->setContextMenuPolicy(contextMenu_ ? Qt::DefaultContextMenu : Qt::NoContextMenu);
  editor->show();
  SyncLook();
  resizeEvent(nullptr);
}

QWidget* EditBox::Editor() const { return line_ ? static_cast<QWidget*>(line_) : multi_; }

void EditBox::SetText(const QString& text) {
  if (line_) {
    if (line_->text() != text) line_->setText(text);
  } else if (multi_) {
    if (multi_->toPlainText() != text) multi_->setPlainText(text);
  }
}

QString EditBox::Text() const {
  if (line_) return line_->text();
  if (multi_) return multi_->toPlainText();
  return {};
}

void EditBox::SetMultiLine(bool on) {
  if (on == (multi_ != nullptr)) return;
  multiLineWanted_ = on;
  Build();
}

void EditBox::SetPassword(bool on) {
  password_ = on;
  if (line_) line_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void EditBox::SetReadOnly(bool on) {
  readOnly_ = on;
  if (line_) line_->setReadOnly(on);
  if (multi_) multi_->setReadOnly(on);
}

void EditBox::SetHint(const QString& hint) {
  hint_ = hint;
  if (line_) line_->setPlaceholderText(hint);
  if (multi_) multi_->setPlaceholderText(hint);
}

void EditBox::SetMaxChars(int n) {
  maxChars_ = n;
  if (line_ && n > 0) line_->setMaxLength(n);
}

void EditBox::SetNumberOnly(bool on) {
  numberOnly_ = on;
  if (line_) line_->setValidator(on ? new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line_) : nullptr);
}

void EditBox::SetContextMenu(bool on) {
  contextMenu_ = on;
  if (QWidget* e = Editor()) e->setContextMenuPolicy(on ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

void EditBox::SyncLook() {
  QWidget* e = Editor();
  if (!e) return;
  e->setFont(TextFont());
  QPalette pal = e->palette();
  QColor text = Color(ColorSlot::Text);
  if (!text.isValid()) text = Context().defaultTextColor;
  pal.setColor(QPalette::Text, text);
  QColor hintColor = text;
  hintColor.setAlpha(110);
  pal.setColor(QPalette::PlaceholderText, hintColor);
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Window, Qt::transparent);
  e->setPalette(pal);
  if (line_) {
    Qt::Alignment a = Qt::AlignVCenter;
    switch (GetTextStyle().halign) {
      case HAlign::Left: a |= Qt::AlignLeft; break;
      case HAlign::Center: a |= Qt::AlignHCenter; break;
      case HAlign::Right: a |= Qt::AlignRight; break;
    }
    line_->setAlignment(a);
  }
  resizeEvent(nullptr);
}

void EditBox::TypeText(const QString& text) {
  if (readOnly_) return;
  if (line_) line_->insert(text);
  if (multi_) multi_->insertPlainText(text);
}

void EditBox::SetSel(int start, int end) {
  if (line_) {
    if (start == 0 && end == -1)
      line_->selectAll();
    else if (end < 0)
      line_->setCursorPosition(line_->text().size());
    else
      line_->setSelection(start, end - start);
  }
}

void EditBox::Focus() {
  if (QWidget* e = Editor()) e->setFocus(Qt::OtherFocusReason);
}

void EditBox::Changed() {
  if (inChange_) return;
  inChange_ = true;
  OnTextChanged();
  inChange_ = false;
}

void EditBox::resizeEvent(QResizeEvent*) {
  QWidget* e = Editor();
  if (!e) return;
  const Edges& p = TextPadding();
  e->setGeometry(rect().adjusted(p.left, p.top, -p.right, -p.bottom));
}

void EditBox::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange)
    if (QWidget* ed = Editor()) ed->setEnabled(isEnabled());
  Element::changeEvent(e);
}

}  // namespace uicore
