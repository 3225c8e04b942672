/*
 * Checks that deployment settings come from built-in defaults, then from an INI file, then from
 * YC_ environment variables that override both. It also checks that both shipped INI files hold
 * exactly the defaults, and that the dist copy is readable only by its owner. ScopedEnv sets a
 * variable for one test's scope, and ExpectSame compares every field of two settings. Loading a
 * file with LoadDeploymentSettings and parsing its text with DeploymentSettingsFromText must give
 * the same result, with or without overrides.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "service/deployment_settings.h"
#include "temp_dir.h"

namespace {

// Sets an environment variable for the length of a test.
class ScopedEnv {
 public:
  // Overwrites any existing value, and removes the variable on destruction instead of restoring
  // it. name must outlive the object, which string literals do.
  ScopedEnv(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~ScopedEnv() { unsetenv(name_); }

 private:
  const char* name_;
};

void ExpectSame(const DeploymentSettings& a, const DeploymentSettings& b) {
  EXPECT_EQ(a.serviceBaseUrl, b.serviceBaseUrl);
  EXPECT_EQ(a.accessToken, b.accessToken);
  EXPECT_EQ(a.ossEndpoint, b.ossEndpoint);
  EXPECT_EQ(a.ossBucketName, b.ossBucketName);
  EXPECT_EQ(a.ossBucketHost, b.ossBucketHost);
  EXPECT_EQ(a.ossAccessKeyId, b.ossAccessKeyId);
  EXPECT_EQ(a.ossAccessKeySecret, b.ossAccessKeySecret);
  EXPECT_EQ(a.webSite, b.webSite);
  EXPECT_EQ(a.agreementUrl, b.agreementUrl);
  EXPECT_EQ(a.customerGroup, b.customerGroup);
}

// A file that does not exist loads as the built-in defaults, and both shipped files must match
// them.
TEST(DeploymentSettings, ShippedFileAndBuiltInDefaultsAgree) {
  yctest::TempDir dir;
  const DeploymentSettings defaults = LoadDeploymentSettings(dir.file("missing.ini"));
  ASSERT_TRUE(std::filesystem::exists(SHIPPED_SERVICE_INI));
  ASSERT_TRUE(std::filesystem::exists(DIST_SERVICE_INI));
  ExpectSame(LoadDeploymentSettings(SHIPPED_SERVICE_INI), defaults);
  ExpectSame(LoadDeploymentSettings(DIST_SERVICE_INI), defaults);
  // It holds the storage secret: no one but its owner may read it.
  const auto perms = std::filesystem::status(DIST_SERVICE_INI).permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  EXPECT_EQ(defaults.serviceBaseUrl, CString("http://127.0.0.1:18600/"));
  // Only the lengths of the token and storage keys are checked, not their values.
  EXPECT_EQ(defaults.accessToken.GetLength(), 32);
  EXPECT_EQ(defaults.ossAccessKeyId.GetLength(), 24);
  EXPECT_EQ(defaults.ossAccessKeySecret.GetLength(), 30);
  // The outside addresses are cloudsim's demo pages; no chat group is made up.
  EXPECT_EQ(defaults.webSite, CString("http://127.0.0.1:18600/site/"));
  EXPECT_EQ(defaults.agreementUrl, CString("http://127.0.0.1:18600/site/agreement.html"));
  EXPECT_TRUE(defaults.customerGroup.IsEmpty());
}

TEST(DeploymentSettings, FileValuesThenEnvironmentOverride) {
  yctest::TempDir dir;
  const std::string ini = dir.file("Service.ini");
  // The file mixes CRLF and LF line endings and uses lower-case section and key names, and it
  // still reads.
  yctest::WriteFile(ini,
                    "[Service]\r\nBaseUrl=http://svc.example:9000\r\nAccessToken=FromFile\r\n"
                    "[storage]\nbucket=photos\nAccessKeySecret=s3cr3t\n"
                    "[Site]\nWebSite=https://phones.example/\nCustomerGroup=10086\n");
  DeploymentSettings s = LoadDeploymentSettings(ini);
  ExpectSame(DeploymentSettingsFromText(yctest::ReadFile(ini)), s);
  EXPECT_EQ(s.webSite, CString("https://phones.example/"));
  EXPECT_EQ(s.customerGroup, CString("10086"));
  EXPECT_EQ(s.serviceBaseUrl, CString("http://svc.example:9000/"));  // the missing "/" is added
  EXPECT_EQ(s.accessToken, CString("FromFile"));
  EXPECT_EQ(s.ossBucketName, CString("photos"));
  EXPECT_EQ(s.ossAccessKeySecret, CString("s3cr3t"));
  EXPECT_EQ(s.ossEndpoint, CString("127.0.0.1:18602"));  // not in the file: default

  // An empty YC_CUSTOMER_GROUP overrides the file's 10086 with nothing. AccessToken has no
  // override, so the file's value stays.
  ScopedEnv url("YC_SERVICE_URL", "http://127.0.0.1:1234/");
  ScopedEnv bucket("YC_OSS_BUCKET", "桶");
  ScopedEnv agreement("YC_AGREEMENT_URL", "https://phones.example/协议.html");
  ScopedEnv group("YC_CUSTOMER_GROUP", "");
  s = LoadDeploymentSettings(ini);
  ExpectSame(DeploymentSettingsFromText(yctest::ReadFile(ini)), s);
  EXPECT_EQ(s.agreementUrl, CString("https://phones.example/协议.html"));
  EXPECT_TRUE(s.customerGroup.IsEmpty());
  EXPECT_EQ(s.serviceBaseUrl, CString("http://127.0.0.1:1234/"));
  EXPECT_EQ(s.ossBucketName, CString("桶"));
  EXPECT_EQ(s.accessToken, CString("FromFile"));
}

// A value that is not valid UTF-8 is skipped, so the built-in default token stands.
TEST(DeploymentSettings, MalformedEnvironmentValueIsIgnored) {
  ScopedEnv token("YC_ACCESS_TOKEN", "\xff\xfe");
  yctest::TempDir dir;
  EXPECT_EQ(LoadDeploymentSettings(dir.file("none.ini")).accessToken, CString("YcNimbrelSkyletCloudPhoneAccessT"));
}

}  // namespace
