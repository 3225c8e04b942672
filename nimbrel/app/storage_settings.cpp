/*
 * Builds the deployment settings on the first call into a heap object that is never deleted, so
 * every thread reads one loaded copy; each Oss function returns one field of it.
 */
#include "storage_settings.h"

const DeploymentSettings& ClientDeploymentSettings() {
  static const auto* settings = new DeploymentSettings(LoadDeploymentSettings());
  return *settings;
}

CString OssAccessKeyId() { return ClientDeploymentSettings().ossAccessKeyId; }
CString OssAccessKeySecret() { return ClientDeploymentSettings().ossAccessKeySecret; }
CString OssEndpoint() { return ClientDeploymentSettings().ossEndpoint; }
CString OssBucketName() { return ClientDeploymentSettings().ossBucketName; }
CString OssBucketHost() { return ClientDeploymentSettings().ossBucketHost; }
