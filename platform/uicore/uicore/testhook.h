// Test hook: drives windows by class and control name as a user would,
// with real mouse and key events delivered offscreen, reads what they show,
// and answers modal windows as they open.
#pragma once

#include <QImage>
#include <QString>
#include <functional>

#include "uicore/element.h"
#include "uicore/window.h"

namespace uicore::testhook {

// The newest live window with the class name (and title, when given).
Window* FindWindow(const QString& className, const QString& title = {});
Element* FindControl(Window* w, const QString& name);

// Mouse events at the element's centre (the window is laid out first).
void Click(Element* e);
void RightClick(Element* e);
void DoubleClick(Element* e);
void Hover(Element* e, bool inside);
// Typed into an edit box at its cursor, as keystrokes would.
void TypeText(Element* e, const QString& text);
void PressKey(Window* w, int virtualKey);
// Enter as the keyboard gives it to the element's edit: what the edit does
// not take passes on to its window.
void PressEnterIn(Element* e);
QString ReadText(Element* e);
// What the window shows, painted offscreen.
QImage Grab(Window* w);
QImage GrabElement(Element* e);

// Runs fn with the window each time a modal loop starts, in queued order;
// each function is used once.
void WhenModal(std::function<void(Window&)> fn);
void ClearModalHandlers();
int PendingModalHandlers();

// Lets the loop run until pred holds or ms pass; returns pred().
bool WaitUntil(const std::function<bool()>& pred, int ms = 5000);

}  // namespace uicore::testhook
