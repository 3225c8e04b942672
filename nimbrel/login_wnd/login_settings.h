// Section "UserInfo" of Config.ini: the remembered account and password and
// the choices to remember them and to log in automatically. The password is
// stored sealed (secret_box.h); Config.ini is kept at mode 0600. A missing or
// unreadable file reads as nothing remembered; a write that fails is ignored.
#pragma once

#include "base/cstring.h"

struct RememberedLogin {
  bool remember = false;   // "Rememb" = 1
  bool autoLogin = false;  // "AutoLogin" = 1
  CString userName;        // "UserName"
  CString password;        // "Password", opened; empty when it cannot be
};

RememberedLogin ReadRememberedLogin();

// After a successful password login: the account and password are kept only
// when `remember` is set; "AutoLogin" follows `autoLogin` either way. False
// when the password was to be remembered but could not be sealed (no key
// file could be read or written): the account and password stored before
// are then left as they were, so a sealing fault never empties them.
bool SaveLoginChoices(bool remember, bool autoLogin, const CString& userName, const CString& password);

// After the service refused the stored account and password: both are
// emptied, the two choices stay.
void ForgetCredentials();
