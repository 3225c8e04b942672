/*
 * EditHost embeds either a single-line or a multi-line Qt editor inside an owning Element. It
 * keeps the settings (read-only, hint, password, length limit, digits only, context menu) in its
 * own fields, so rebuilding the editor when the line mode changes carries them over together with
 * the text. SyncLook copies the owner's font, text colour and alignment onto the editor, and
 * Relayout fits it into the owner's rectangle minus text padding. Text changes reach onChanged
 * through a guard that drops nested notifications.
 */
#include "uicore/edit_box.h"

#include <QEvent>
#include <QRegularExpressionValidator>

namespace uicore {

EditHost::EditHost(Element* owner) : owner_(owner) {
  owner_->SetAcceptsMouse(true);
  Build();
}

void EditHost::Build() {
  // The text is read before the old editors are deleted so it survives the rebuild. Both editors
  // are deleted before the wanted one is made.
  QString text = Text();
  delete line_.data();
  delete multi_.data();
  QWidget* editor = nullptr;
  if (multiWanted_) {
    multi_ = new QTextEdit(owner_);
    multi_->setFrameStyle(0);
    multi_->setAcceptRichText(false);
    multi_->setPlainText(text);
    multi_->setReadOnly(readOnly_);
    multi_->setPlaceholderText(hint_);
    // The connection uses the owner as context, so it ends when the owner is destroyed.
    QObject::connect(multi_, &QTextEdit::textChanged, owner_, [this] { Changed(); });
    editor = multi_;
  } else {
    line_ = new QLineEdit(owner_);
    line_->setFrame(false);
    line_->setText(text);
    line_->setReadOnly(readOnly_);
    line_->setPlaceholderText(hint_);
    line_->setEchoMode(password_ ? QLineEdit::Password : QLineEdit::Normal);
    if (maxChars_ > 0) line_->setMaxLength(maxChars_);
    // Digits only: the validator refuses any other character as it is typed.
    if (numberOnly_) line_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line_));
    QObject::connect(line_, &QLineEdit::textChanged, owner_, [this] { Changed(); });
    QObject::connect(line_, &QLineEdit::returnPressed, owner_, [this] {
      if (onReturn) onReturn();
    });
    editor = line_;
  }
  // A transparent editor lets the owner's painted background, images and border show through.
  editor->setAttribute(Qt::WA_TranslucentBackground);
  editor->setAutoFillBackground(false);
  editor->setContextMenuPolicy(contextMenu_ ? Qt::DefaultContextMenu : Qt::NoContextMenu);
  editor->setEnabled(owner_->IsEnabledFlag());
  editor->show();
  SyncLook();
}

QWidget* EditHost::Editor() const {
  if (line_) return line_;
  return multi_;
}

void EditHost::SetText(const QString& text) {
  if (line_) {
    if (line_->text() != text) line_->setText(text);
  } else if (multi_) {
    if (multi_->toPlainText() != text) multi_->setPlainText(text);
  }
}

QString EditHost::Text() const {
  if (line_) return line_->text();
  if (multi_) return multi_->toPlainText();
  return {};
}

void EditHost::SetMultiLine(bool on) {
  if (on == multiWanted_) return;
  multiWanted_ = on;
  Build();
}

void EditHost::SetPassword(bool on) {
  password_ = on;
  if (line_) line_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void EditHost::SetReadOnly(bool on) {
  readOnly_ = on;
  if (line_) line_->setReadOnly(on);
  if (multi_) multi_->setReadOnly(on);
}

void EditHost::SetHint(const QString& hint) {
  hint_ = hint;
  if (line_) line_->setPlaceholderText(hint);
  if (multi_) multi_->setPlaceholderText(hint);
}

void EditHost::SetMaxChars(int n) {
  maxChars_ = n;
  // Zero or less lifts the limit by restoring 32767, QLineEdit's default maximum length.
  if (line_) line_->setMaxLength(n > 0 ? n : 32767);
}

void EditHost::SetNumberOnly(bool on) {
  numberOnly_ = on;
  if (line_) line_->setValidator(on ? new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line_) : nullptr);
}

void EditHost::SetContextMenu(bool on) {
  contextMenu_ = on;
  if (QWidget* e = Editor()) e->setContextMenuPolicy(on ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

void EditHost::SetEnabled(bool on) {
  if (QWidget* e = Editor()) e->setEnabled(on);
}

void EditHost::SyncLook() {
  QWidget* e = Editor();
  if (!e) return;
  e->setFont(owner_->TextFont());
  QPalette pal = e->palette();
  QColor text = owner_->Color(ColorSlot::Text);
  // Without its own Text colour the owner falls back to the skin's default. The hint defaults to
  // that colour at alpha 110 of 255.
  if (!text.isValid()) text = owner_->Context().defaultTextColor;
  pal.setColor(QPalette::Text, text);
  QColor hint = hintColor_;
  if (!hint.isValid()) {
    hint = text;
    hint.setAlpha(110);
  }
  pal.setColor(QPalette::PlaceholderText, hint);
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Window, Qt::transparent);
  e->setPalette(pal);
  // Alignment applies to the single-line editor only, and it is always vertically centred.
  if (line_) {
    Qt::Alignment a = Qt::AlignVCenter;
    switch (owner_->GetTextStyle().halign) {
      case HAlign::Left: a |= Qt::AlignLeft; break;
      case HAlign::Center: a |= Qt::AlignHCenter; break;
      case HAlign::Right: a |= Qt::AlignRight; break;
    }
    line_->setAlignment(a);
  }
  Relayout();
}

void EditHost::Relayout() {
  QWidget* e = Editor();
  if (!e) return;
  const Edges& p = owner_->TextPadding();
  e->setGeometry(owner_->rect().adjusted(p.left, p.top, -p.right, -p.bottom));
}

void EditHost::TypeText(const QString& text) {
  // Inserts at the cursor as if typed, replacing any selection; it does nothing when read-only.
  if (readOnly_) return;
  if (line_) line_->insert(text);
  if (multi_) multi_->insertPlainText(text);
}

void EditHost::SelectAll() {
  if (line_) line_->selectAll();
  if (multi_) multi_->selectAll();
}

void EditHost::SetSel(int start, int end) {
  // Single-line only. (0, -1) selects all, and any other negative value moves the cursor to the
  // end. Otherwise it selects end - start characters from start, so (2, 5) selects three.
  if (!line_) return;
  if (start == 0 && end == -1)
    line_->selectAll();
  else if (end < 0 || start < 0)
    line_->setCursorPosition(static_cast<int>(line_->text().size()));
  else
    line_->setSelection(start, end - start);
}

void EditHost::Focus() {
  if (QWidget* e = Editor()) e->setFocus(Qt::OtherFocusReason);
}

void EditHost::Changed() {
  // A handler that sets the text itself would re-enter here; the flag drops that nested call.
  if (inChange_) return;
  inChange_ = true;
  if (onChanged) onChanged();
  inChange_ = false;
}

EditBox::EditBox(QWidget* parent) : Element(parent), host_(this) {}

}  // namespace uicore
