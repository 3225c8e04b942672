#include "storage_settings.h"

#include "service_settings.h"

namespace {

const ServiceSettings& Loaded() {
  static const auto* settings = new ServiceSettings(LoadServiceSettings());
  return *settings;
}

}  // namespace

CString OssAccessKeyId() { return Loaded().ossAccessKeyId; }
CString OssAccessKeySecret() { return Loaded().ossAccessKeySecret; }
CString OssEndpoint() { return Loaded().ossEndpoint; }
CString OssBucketName() { return Loaded().ossBucketName; }
CString OssBucketHost() { return Loaded().ossBucketHost; }
