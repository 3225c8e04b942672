// CNimbrelApp: the management client's application object. Its start-up
// runs the whole program (client_startup.h) and returns FALSE, so that no
// message loop of its own follows.
#pragma once

#include "base/wintypes.h"

class CNimbrelApp {
 public:
  BOOL InitInstance();
};
