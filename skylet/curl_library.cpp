// libcurl is not linked with the viewer but loaded at its first relay
// request: with the libraries it pulls in it takes some 50 ms to load, which
// every viewer would otherwise spend before its window, while most never
// send a request. The relay client (and the shared curl set-up) call the
// functions below by their usual names; the first call loads the library on
// the calling thread, a reboot or screenshot run's.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace {

struct Functions {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

template <typename T>
void Resolve(void* library, const char* name, T& slot) {
  slot = library ? reinterpret_cast<T>(dlsym(library, name)) : nullptr;
}

// All or nothing: without one of them the library counts as missing.
Functions Load() {
  void* library = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_LOCAL);
  Functions f;
  Resolve(library, "curl_global_init", f.global_init);
  Resolve(library, "curl_easy_init", f.easy_init);
  Resolve(library, "curl_easy_setopt", f.easy_setopt);
  Resolve(library, "curl_easy_perform", f.easy_perform);
  Resolve(library, "curl_easy_cleanup", f.easy_cleanup);
  Resolve(library, "curl_slist_append", f.slist_append);
  Resolve(library, "curl_slist_free_all", f.slist_free_all);
  if (f.global_init && f.easy_init && f.easy_setopt && f.easy_perform && f.easy_cleanup && f.slist_append &&
      f.slist_free_all)
    return f;
  return Functions();
}

const Functions& F() {
  static const Functions functions = Load();
  return functions;
}

}  // namespace

// Without the library: set-up fails, no handle is made, and the relay
// client reports a failed transfer as it does for a dead server.
extern "C" {

CURLcode curl_global_init(long flags) { return F().global_init ? F().global_init(flags) : CURLE_FAILED_INIT; }

CURL* curl_easy_init() { return F().easy_init ? F().easy_init() : nullptr; }

// The one argument after the option has the type the option's number range
// gives it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  if (!F().easy_setopt) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT)
    result = F().easy_setopt(handle, option, va_arg(args, long));
  else if (option < CURLOPTTYPE_FUNCTIONPOINT)
    result = F().easy_setopt(handle, option, va_arg(args, void*));
  else if (option < CURLOPTTYPE_OFF_T)
    result = F().easy_setopt(handle, option, va_arg(args, void (*)()));
  else if (option < CURLOPTTYPE_BLOB)
    result = F().easy_setopt(handle, option, va_arg(args, curl_off_t));
  else
    result = F().easy_setopt(handle, option, va_arg(args, void*));
  va_end(args);
  return result;
}

CURLcode curl_easy_perform(CURL* handle) { return F().easy_perform ? F().easy_perform(handle) : CURLE_FAILED_INIT; }

void curl_easy_cleanup(CURL* handle) {
  if (handle && F().easy_cleanup) F().easy_cleanup(handle);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  return F().slist_append ? F().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (list && F().slist_free_all) F().slist_free_all(list);
}

}  // extern "C"
