// The remembered login in Config.ini: the password is sealed under a key of
// the user's own, the file is private, and a refusal is told apart from an
// unreachable service.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "blocked_key_folder.h"
#include "cloudsim_harness.h"
#include "client_folder.h"
#include "login_settings.h"
#include "password_login.h"
#include "secret_box.h"
#include "service/service_session.h"
#include "simulated_service.h"
#include "temp_dir.h"
#include "utilkit.h"

namespace {

class LoginSettingsTest : public ::testing::Test {
 protected:
  // Every test points the client folder at its own temporary directory, so Config.ini starts
  // absent. TearDown resets the folder to empty.
  void SetUp() override { SetClientFolder(CString::FromUtf8(folder_.dir())); }
  void TearDown() override { SetClientFolder(CString()); }
  std::string ConfigText() { return yctest::ReadFile(ConfigIniPath().ToUtf8()); }
  CString Stored(const char16_t* key) { return UK_GetString(ConfigIniPath(), u"UserInfo", key); }

  yctest::TempDir folder_;
};

TEST_F(LoginSettingsTest, RememberedPasswordIsSealedAndReadBack) {
  SaveLoginChoices(true, true, u"demo", u"密码demo123");
  // The plain password must appear nowhere in the file, not just under Password.
  EXPECT_EQ(ConfigText().find("demo123"), std::string::npos);
  EXPECT_TRUE(IsSealedSecret(Stored(u"Password").ToUtf8()));
  EXPECT_EQ(Stored(u"UserName"), CString(u"demo"));

  const RememberedLogin read = ReadRememberedLogin();
  EXPECT_TRUE(read.remember);
  EXPECT_TRUE(read.autoLogin);
  EXPECT_EQ(read.userName, CString(u"demo"));
  EXPECT_EQ(read.password, CString(u"密码demo123"));

  // Both the settings file and the key file must be readable only by their owner.
  EXPECT_EQ(yctest::ModeOf(ConfigIniPath().ToUtf8()), 0600u);
  EXPECT_EQ(yctest::ModeOf(SecretKeyPath()), 0600u);
}

// A password that cannot be sealed (no key can be written) never empties
// what was remembered before: the stored account and password stay as they
// were, the choices are written, and the caller is told.
TEST_F(LoginSettingsTest, PasswordThatCannotBeSealedKeepsTheStoredOne) {
  ASSERT_TRUE(SaveLoginChoices(true, false, u"demo", u"demo123"));
  const CString sealed = Stored(u"Password");
  {
    BlockedKeyFolder blocked;
    // While the folder is blocked, sealing fails: the save returns false and keeps UserName and
    // the old seal, yet writes AutoLogin as 1.
    EXPECT_FALSE(SaveLoginChoices(true, true, u"other", u"new-password"));
    EXPECT_EQ(Stored(u"UserName"), CString(u"demo"));
    EXPECT_EQ(Stored(u"Password"), sealed);
    EXPECT_EQ(UK_GetInt(ConfigIniPath(), u"UserInfo", u"AutoLogin"), 1);
    // Without remember there is nothing to seal, so the blocked key folder does not matter and
    // Password is emptied.
    EXPECT_TRUE(SaveLoginChoices(false, true, u"other", u"new-password")) << "nothing to seal";
    EXPECT_TRUE(Stored(u"Password").IsEmpty());
  }
  ASSERT_TRUE(SaveLoginChoices(true, false, u"demo", u"demo123"));
  {
    BlockedKeyFolder blocked;
    // A second failed seal, of a different password. Once the folder is back, the earlier seal
    // still opens to demo123.
    EXPECT_FALSE(SaveLoginChoices(true, false, u"demo", u"demo124"));
  }
  EXPECT_EQ(ReadRememberedLogin().password, CString(u"demo123"));
}

TEST_F(LoginSettingsTest, ChoicesTable) {
  struct Case {
    bool remember, autoLogin;
    const char16_t* user;
    int rememb, auto_;
  } cases[] = {
      {true, true, u"demo", 1, 1},
      {true, false, u"demo", 1, 0},
      {false, true, u"", 0, 1},
      {false, false, u"", 0, 0},
  };
  for (const Case& c : cases) {
    // Each row overwrites the previous one in the same file. UserName and Password are empty
    // exactly when remember is off.
    SaveLoginChoices(c.remember, c.autoLogin, u"demo", u"demo123");
    EXPECT_EQ(Stored(u"UserName"), CString(c.user));
    EXPECT_EQ(Stored(u"Password").IsEmpty(), !c.remember);
    EXPECT_EQ(UK_GetInt(ConfigIniPath(), u"UserInfo", u"Rememb"), c.rememb);
    EXPECT_EQ(UK_GetInt(ConfigIniPath(), u"UserInfo", u"AutoLogin"), c.auto_);
  }
}

TEST_F(LoginSettingsTest, ForgettingKeepsTheChoices) {
  SaveLoginChoices(true, true, u"demo", u"demo123");
  ForgetCredentials();
  const RememberedLogin read = ReadRememberedLogin();
  EXPECT_TRUE(read.remember);
  EXPECT_TRUE(read.autoLogin);
  EXPECT_TRUE(read.userName.IsEmpty());
  EXPECT_TRUE(read.password.IsEmpty());
}

TEST_F(LoginSettingsTest, MissingOrDamagedSettingsReadAsNothingRemembered) {
  EXPECT_FALSE(ReadRememberedLogin().remember);

  // A non-numeric Rememb reads as not remembered, and a seal that is not valid base64 gives an
  // empty password, even with stray bytes at the end.
  yctest::WriteFile(ConfigIniPath().ToUtf8(), "[UserInfo]\nRememb=x\nPassword=aesgcm:@@@@\n\x01\xff");
  const RememberedLogin read = ReadRememberedLogin();
  EXPECT_FALSE(read.remember);
  EXPECT_TRUE(read.password.IsEmpty());
}

TEST_F(LoginSettingsTest, AlteredOrForeignSealsDoNotOpen) {
  SaveLoginChoices(true, false, u"demo", u"demo123");
  std::string sealed = Stored(u"Password").ToUtf8();
  std::string altered = sealed;
  // Index 10 is the fourth base64 character after the seven-character prefix and encodes part of
  // the nonce, so the tag check fails.
  altered[10] = altered[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(OpenSecret(altered).has_value());
  // For demo123 the seal is 35 bytes, 48 characters. Dropping 4 characters leaves 33 bytes, so a
  // 5-byte cipher text is checked against the wrong tag bytes.
  EXPECT_FALSE(OpenSecret(sealed.substr(0, sealed.size() - 4)).has_value());

  // A new key (another user's, or a lost key file) cannot open the old seal.
  ASSERT_EQ(unlink(SecretKeyPath().c_str()), 0);
  // OpenSecret never makes a key, so with the file gone it fails, and the remembered password
  // reads as empty.
  EXPECT_FALSE(OpenSecret(sealed).has_value());
  EXPECT_TRUE(ReadRememberedLogin().password.IsEmpty());
}

TEST_F(LoginSettingsTest, PlainPasswordOfAnOlderClientIsReadAndSealedAtTheNextLogin) {
  yctest::WriteFile(ConfigIniPath().ToUtf8(), "[UserInfo]\nUserName=demo\nPassword=demo123\nRememb=1\n");
  // The file starts readable by others. The save below must seal the password and set the mode
  // back to 0600.
  chmod(ConfigIniPath().ToUtf8().c_str(), 0644);
  EXPECT_EQ(ReadRememberedLogin().password, CString(u"demo123"));
  SaveLoginChoices(true, false, u"demo", u"demo123");
  EXPECT_EQ(ConfigText().find("demo123"), std::string::npos);
  EXPECT_EQ(yctest::ModeOf(ConfigIniPath().ToUtf8()), 0600u);
}

TEST(PasswordLogin, OutcomesAgainstCloudsim) {
  cloudsim::testing::LocalCloudSim sim;
  ASSERT_TRUE(sim.ok()) << sim.error();
  PointClientAt(sim);

  // A refused login leaves no token.
  EXPECT_EQ(LoginByPassword(u"demo", u"wrong").failure, RequestFailure::kRefused);
  EXPECT_TRUE(ApiAuthToken().IsEmpty());
  // A success whose token is no text is no verdict on the password.
  ASSERT_TRUE(sim.admin().ArmFault("wrong_types", "api/Login/index"));
  EXPECT_EQ(LoginByPassword(u"demo", u"demo123").failure, RequestFailure::kBadAnswer);
  EXPECT_TRUE(ApiAuthToken().IsEmpty());
  // The next login of the same account succeeds and stores a token.
  EXPECT_TRUE(LoginByPassword(u"demo", u"demo123").ok());
  EXPECT_FALSE(ApiAuthToken().IsEmpty());

  Json::Value fault;
  fault["kind"] = "non_json";
  fault["count"] = 1;
  ASSERT_TRUE(sim.admin().ArmFault(fault));
  EXPECT_EQ(LoginByPassword(u"demo", u"demo123").failure, RequestFailure::kBadAnswer);
  fault["kind"] = "drop";
  ASSERT_TRUE(sim.admin().ArmFault(fault));
  // A dropped request is reported as kNoAnswer, apart from an answer the client could not read.
  EXPECT_EQ(LoginByPassword(u"demo", u"demo123").failure, RequestFailure::kNoAnswer);
}

}  // namespace
