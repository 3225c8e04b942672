/*
 * Loads the deployment settings once, on the first call to any accessor, and returns copies of the
 * storage fields.
 */
#include "storage_settings.h"

#include "service/deployment_settings.h"

namespace {

// The function-local static is initialized once even with concurrent callers, and the object is
// never deleted, so the reference stays valid until exit.
const DeploymentSettings& Loaded() {
  static const auto* settings = new DeploymentSettings(LoadDeploymentSettings());
  return *settings;
}

}  // namespace

CString OssAccessKeyId() { return Loaded().ossAccessKeyId; }
CString OssAccessKeySecret() { return Loaded().ossAccessKeySecret; }
CString OssEndpoint() { return Loaded().ossEndpoint; }
CString OssBucketName() { return Loaded().ossBucketName; }
CString OssBucketHost() { return Loaded().ossBucketHost; }
