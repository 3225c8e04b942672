#include "service_fetch.h"

#include "service_transport.h"

bool FetchJson(const CString& pathAndQuery, const char16_t* successText, Json::Value& root) {
  const CString answer = GetService(pathAndQuery);
  if (IsSessionRefusal(answer)) return false;
  if (successText && !Contains(answer, successText)) return false;
  return ParseServiceJson(answer, root);
}
