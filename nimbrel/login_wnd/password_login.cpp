/*
 * Runs the password request and hands its outcome back by value.
 */
#include "password_login.h"

RequestOutcome LoginByPassword(const CString& account, const CString& password) {
  RequestOutcome outcome;
  ApiLoginByPassword(account, password, outcome);
  return outcome;
}
