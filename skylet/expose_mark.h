// The start-up trace's mark of the window's first exposure: the window
// manager has mapped it, and from then on Qt paints it.
#pragma once

class QWidget;

namespace skylet {

// Marks "window.exposed" once, when the window `host` is first exposed.
void MarkFirstExposure(QWidget* host);

}  // namespace skylet
