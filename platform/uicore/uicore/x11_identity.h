// X11 identity of a top-level window: WM_CLASS names the window's own class
// as its instance ("MainWnd", "MainForm"), which lookups by class match, and
// the program as its class ("Nimbrel", "Skylet"), which task bars match
// with a launcher's StartupWMClass; the title Qt publishes as _NET_WM_NAME.
// Another program finds the window by them with XQueryTree. Nothing happens
// on platforms other than xcb (offscreen tests).
#pragma once

#include <QString>
#include <QWidget>

namespace uicore {

void ApplyX11Identity(QWidget* top, const QString& className, const QString& title);

// The name WM_CLASS gives the program: its executable's file name, as the
// application was made with it (EnsureApplication).
QString ProgramName();

}  // namespace uicore
