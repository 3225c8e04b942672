/*
 * Selects Qt's offscreen platform unless QT_QPA_PLATFORM is already set, then makes sure the
 * application exists.
 */
#include "offscreen_app.h"

#include <QByteArray>
#include <QtGlobal>

#include "uicore/dispatch.h"

namespace uitest {

void StartOffscreenApp() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  uicore::EnsureApplication();
}

}  // namespace uitest
