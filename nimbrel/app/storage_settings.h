// The object-storage settings of the client: credentials, endpoint, bucket and
// the bucket's public host come from Service.ini (its built-in defaults fill
// what the file and the environment leave out); the object-key prefix is fixed.
// Loaded once, never destroyed, so workers still running at exit read nothing
// freed. Any thread.
#pragma once

#include "base/cstring.h"
#include "service/deployment_settings.h"

CString OssAccessKeyId();
CString OssAccessKeySecret();
CString OssEndpoint();
CString OssBucketName();
CString OssBucketHost();

// All the loaded deployment settings, for the upload workers.
const DeploymentSettings& ClientDeploymentSettings();
