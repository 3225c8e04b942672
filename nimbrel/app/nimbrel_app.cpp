#include "nimbrel_app.h"

#include "startup_steps.h"
#include "uicore/dispatch.h"

BOOL CNimbrelApp::InitInstance() {
  // The window system comes up before anything else, as the common controls do.
  uicore::EnsureApplication();
  RealStartupSteps steps;
  RunClient(steps);
  return 0;
}
