// Deployment settings of the suite: where the service and the object storage
// are, the credentials they expect, and the addresses the client sends users
// to. They come from Service.ini in the
// application folder; an environment variable overrides each one, and the
// built-in defaults (those of the shipped file) fill what neither gives.
#pragma once

#include <string>
#include <string_view>

#include "base/cstring.h"

struct DeploymentSettings {
  CString serviceBaseUrl;   // [Service] BaseUrl, YC_SERVICE_URL; always ends with "/"
  CString accessToken;      // [Service] AccessToken, YC_ACCESS_TOKEN
  CString ossEndpoint;      // [Storage] Endpoint, YC_OSS_ENDPOINT
  CString ossBucketName;    // [Storage] Bucket, YC_OSS_BUCKET
  CString ossBucketHost;    // [Storage] BucketHost, YC_OSS_BUCKET_HOST
  CString ossAccessKeyId;   // [Storage] AccessKeyId, YC_OSS_KEY_ID
  CString ossAccessKeySecret;  // [Storage] AccessKeySecret, YC_OSS_KEY_SECRET
  CString webSite;          // [Site] WebSite, YC_WEB_SITE: where a new version is offered
  CString agreementUrl;     // [Site] Agreement, YC_AGREEMENT_URL: the user agreement page
  CString customerGroup;    // [Site] CustomerGroup, YC_CUSTOMER_GROUP: the customer chat group; may be empty
};

// The name of the settings file, as it lies in a program's folder.
inline constexpr const char* kDeploymentSettingsFile = "Service.ini";

// Reads the settings file at `iniPath` (a missing file or key gives the
// default), then applies the environment.
DeploymentSettings LoadDeploymentSettings(const std::string& iniPath);

// The settings of the running program: Service.ini in its application folder.
DeploymentSettings LoadDeploymentSettings();

// As LoadDeploymentSettings, from the text of a settings file (the installer
// reads the one it carries).
DeploymentSettings DeploymentSettingsFromText(std::string_view iniText);
