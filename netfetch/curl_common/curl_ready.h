// libcurl set up once per process, and owned handles: shared by every
// library and program of the suite that talks HTTP through libcurl directly.
#pragma once

#include <curl/curl.h>

#include <memory>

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

}  // namespace netfetch
