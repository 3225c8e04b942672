// A spare viewer's rehearsal of its window: the layout built and painted once
// off screen, so that the real window's first showing finds the skin's
// images decoded, the fonts loaded and the accessibility bridge connected.
#pragma once

namespace skylet {

void RehearseMainWindow();

}  // namespace skylet
