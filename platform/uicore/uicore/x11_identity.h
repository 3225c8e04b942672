// X11 identity of a top-level window: WM_CLASS (instance and class both set
// to the window's class name) and the title, which Qt publishes as
// _NET_WM_NAME. Another program finds the window by them with XQueryTree.
// Nothing happens on platforms other than xcb (offscreen tests).
#pragma once

#include <QString>
#include <QWidget>

namespace uicore {

void ApplyX11Identity(QWidget* top, const QString& className, const QString& title);

}  // namespace uicore
