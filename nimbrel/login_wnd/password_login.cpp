#include "password_login.h"

LoginOutcome LoginByPassword(const CString& account, const CString& password) {
  LoginOutcome outcome;
  ApiLoginByPassword(account, password, outcome);
  return outcome;
}
