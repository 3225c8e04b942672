// Starts the test program's application on the offscreen platform unless
// the environment names another one.
#pragma once

namespace uitest {

void StartOffscreenApp();

}  // namespace uitest
