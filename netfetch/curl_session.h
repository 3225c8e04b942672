// What every Netfetch call needs before and around a libcurl transfer:
// the process-wide initialisation and owned handles.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

#include "base/cstring.h"

namespace netfetch {

// Initialises libcurl exactly once per process and ignores SIGPIPE, which a
// peer closing its socket would otherwise raise. True when libcurl is usable.
bool EnsureCurlReady();

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// A new transfer handle, or null when libcurl cannot give one.
EasyHandle NewEasyHandle();

// The text as UTF-8 up to its first NUL; empty when it does not convert.
std::string ToUtf8OrEmpty(const CString& text);

}  // namespace netfetch
