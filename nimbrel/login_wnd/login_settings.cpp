#include "login_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "client_folder.h"
#include "secret_box.h"
#include "utilkit.h"

namespace {

constexpr char16_t kSection[] = u"UserInfo";

// The file holds the remembered account and password: only its owner may
// read it. It is made with that mode, and an older file is tightened.
void KeepPrivate(const CString& file) {
  const std::string path = file.ToUtf8();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    close(fd);
    return;
  }
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) chmod(path.c_str(), 0600);
}

void WriteString(const CString& file, const char16_t* key, const CString& value) {
  UK_SetString(file, kSection, key, value);
}

std::optional<CString> Seal(const CString& password) {
  if (password.IsEmpty()) return CString();
  const std::optional<std::string> sealed = SealSecret(password.ToUtf8());
  if (!sealed) return std::nullopt;
  return CString::FromUtf8(*sealed);
}

// A value sealed by this client is opened; one that does not open is
// dropped. A plain value left by an older client is read as it is and is
// sealed at the next login.
CString Open(const CString& stored) {
  const std::string text = stored.ToUtf8();
  if (!IsSealedSecret(text)) return stored;
  const std::optional<std::string> plain = OpenSecret(text);
  return plain ? CString::FromUtf8(*plain) : CString();
}

}  // namespace

RememberedLogin ReadRememberedLogin() {
  const CString file = ConfigIniPath();
  RememberedLogin stored;
  stored.remember = UK_GetInt(file, kSection, u"Rememb") == 1;
  stored.autoLogin = UK_GetInt(file, kSection, u"AutoLogin") == 1;
  stored.userName = UK_GetString(file, kSection, u"UserName");
  stored.password = Open(UK_GetString(file, kSection, u"Password"));
  return stored;
}

bool SaveLoginChoices(bool remember, bool autoLogin, const CString& userName, const CString& password) {
  const CString file = ConfigIniPath();
  KeepPrivate(file);
  const std::optional<CString> sealed = remember ? Seal(password) : std::optional<CString>(CString());
  if (sealed) {
    WriteString(file, u"UserName", remember ? userName : CString());
    WriteString(file, u"Password", *sealed);
  }
  UK_SetInt(file, kSection, u"Rememb", remember ? 1 : 0);
  UK_SetInt(file, kSection, u"AutoLogin", autoLogin ? 1 : 0);
  return sealed.has_value();
}

void ForgetCredentials() {
  const CString file = ConfigIniPath();
  KeepPrivate(file);
  WriteString(file, u"UserName", CString());
  WriteString(file, u"Password", CString());
}
