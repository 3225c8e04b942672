#include "service_session.h"

#include <mutex>

namespace {

constexpr char16_t kAuthHeaderName[] = u"Api-Auth:";

struct SessionState {
  std::mutex mutex;
  CString baseUrl;
  CString accessToken;
  std::vector<CString> headers;
  CString authToken;
  bool refused = false;
  bool refusalTold = false;
};

SessionState& State() {
  // Deliberately leaked: detached workers may still copy the headers at exit.
  static SessionState* state = [] {
    auto* s = new SessionState;
    const DeploymentSettings settings = LoadDeploymentSettings();
    s->baseUrl = settings.serviceBaseUrl;
    s->accessToken = settings.accessToken;
    return s;
  }();
  return *state;
}

// Runs `use` on the session's state under its lock and gives back its result.
template <typename Use>
auto WithState(Use&& use) {
  SessionState& s = State();
  std::lock_guard lock(s.mutex);
  return use(s);
}

bool IsAuthLine(const CString& line) {
  return line.str().starts_with(kAuthHeaderName);
}

void RemoveAuthLine(std::vector<CString>& headers) {
  std::erase_if(headers, IsAuthLine);
}

}  // namespace

void ConfigureService(const DeploymentSettings& settings) {
  WithState([&](SessionState& s) {
    s.baseUrl = settings.serviceBaseUrl;
    s.accessToken = settings.accessToken;
  });
}

CString ServiceBaseUrl() {
  return WithState([](SessionState& s) { return s.baseUrl; });
}

CString FixedAccessToken() {
  return WithState([](SessionState& s) { return s.accessToken; });
}

void InitRequestHeaders() {
  WithState([](SessionState& s) {
    s.headers = {CString(u"Content-Type:application/json;charset=utf-8"), CString(u"Access-Token:") + s.accessToken,
                 CString(u"Api-Client:PC")};
    s.authToken.Empty();
    s.refused = false;
    s.refusalTold = false;
  });
}

std::vector<CString> RequestHeaders() {
  return WithState([](SessionState& s) { return s.headers; });
}

CString ApiAuthToken() {
  return WithState([](SessionState& s) { return s.authToken; });
}

void SetApiAuthToken(const CString& token) {
  WithState([&](SessionState& s) {
    RemoveAuthLine(s.headers);
    s.headers.push_back(CString(kAuthHeaderName) + token);
    s.authToken = token;
    s.refused = false;
    s.refusalTold = false;
  });
}

void ClearApiAuthToken() {
  WithState([](SessionState& s) {
    RemoveAuthLine(s.headers);
    s.authToken.Empty();
  });
}

void MarkSessionRefused(const CString& token) {
  WithState([&](SessionState& s) {
    if (!token.IsEmpty() && token == s.authToken) s.refused = true;
  });
}

bool SessionRefused() {
  return WithState([](SessionState& s) { return s.refused; });
}

bool ClaimSessionEndNotice() {
  return WithState([](SessionState& s) {
    if (!s.refused || s.refusalTold) return false;
    s.refusalTold = true;
    return true;
  });
}
