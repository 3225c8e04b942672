/*
 * Loads every deployment setting by walking one table that binds a struct field to its ini section
 * and key, its environment variable and its default. For each entry the default comes first, a
 * value found in the settings source replaces it, and a valid environment value replaces that, so
 * the environment wins. The source is a callback, so the file on disk and ini text held in memory
 * go through the same loader. Finally the base URL is given a trailing slash.
 */
#include "deployment_settings.h"

#include <cstdlib>
#include <optional>

#include "base/paths.h"
#include "base/profile.h"
#include "base/textconv.h"

namespace {

// A pointer to a member lets one loop assign each setting without naming its field.
struct Setting {
  CString DeploymentSettings::*field;
  const char16_t* section;
  const char16_t* key;
  const char* environment;
  const char* fallback;
};

// The defaults point at the simulator's default ports, as the shipped file does.
const Setting kSettings[] = {
    {&DeploymentSettings::serviceBaseUrl, u"Service", u"BaseUrl", "YC_SERVICE_URL", "http://127.0.0.1:18600/"},
    {&DeploymentSettings::accessToken, u"Service", u"AccessToken", "YC_ACCESS_TOKEN",
     "YcNimbrelSkyletCloudPhoneAccessT"},
    {&DeploymentSettings::ossEndpoint, u"Storage", u"Endpoint", "YC_OSS_ENDPOINT", "127.0.0.1:18602"},
    {&DeploymentSettings::ossBucketName, u"Storage", u"Bucket", "YC_OSS_BUCKET", "yaochuan"},
    {&DeploymentSettings::ossBucketHost, u"Storage", u"BucketHost", "YC_OSS_BUCKET_HOST", "127.0.0.1:18602/yaochuan"},
    {&DeploymentSettings::ossAccessKeyId, u"Storage", u"AccessKeyId", "YC_OSS_KEY_ID", "YCSIMSTORAGEKEYID0000001"},
    {&DeploymentSettings::ossAccessKeySecret, u"Storage", u"AccessKeySecret", "YC_OSS_KEY_SECRET",
     "YcSimStorageSecret000000000001"},
    {&DeploymentSettings::webSite, u"Site", u"WebSite", "YC_WEB_SITE", "http://127.0.0.1:18600/site/"},
    {&DeploymentSettings::agreementUrl, u"Site", u"Agreement", "YC_AGREEMENT_URL",
     "http://127.0.0.1:18600/site/agreement.html"},
    {&DeploymentSettings::customerGroup, u"Site", u"CustomerGroup", "YC_CUSTOMER_GROUP", ""},
};

// An environment value that is not valid UTF-8 is ignored rather than altered.
std::optional<CString> FromEnvironment(const char* name) {
  // An unset variable gives nothing, so the ini or default value stays.
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  std::u16string text;
  if (!yc::Utf8ToUtf16(value, text)) return std::nullopt;
  return CString(std::move(text));
}

// `stored` reads one key of the settings file.
template <class Reader>
DeploymentSettings Load(Reader stored) {
  DeploymentSettings settings;
  for (const Setting& s : kSettings) {
    CString value(s.fallback);
    if (std::optional<std::u16string> found = stored(s.section, s.key)) value = CString(*found);
    if (std::optional<CString> overridden = FromEnvironment(s.environment)) value = *overridden;
    settings.*s.field = value;
  }
  // Every request address is the base followed by "api/...".
  if (!settings.serviceBaseUrl.IsEmpty() && !settings.serviceBaseUrl.str().ends_with(u'/'))
    settings.serviceBaseUrl += u'/';
  return settings;
}

}  // namespace

DeploymentSettings LoadDeploymentSettings(const std::string& iniPath) {
  // The path is captured by reference, which holds because the reader is used only inside Load.
  return Load([&](const char16_t* section, const char16_t* key) { return yc::ProfileRead(iniPath, section, key); });
}

DeploymentSettings LoadDeploymentSettings() {
  return LoadDeploymentSettings(yc::ApplicationDir() + kDeploymentSettingsFile);
}

DeploymentSettings DeploymentSettingsFromText(std::string_view iniText) {
  return Load([&](const char16_t* section, const char16_t* key) { return yc::ProfileReadText(iniText, section, key); });
}
