// The HTTP server of the API port. It serves connections through its own
// socket stream so that a route can have raw bytes written ahead of its
// answer (an unsolicited "100 Continue") or have the connection closed with
// no answer at all, which the stock stream does not allow.
#pragma once

#include <httplib.h>

namespace cloudsim {

class ApiHttpServer : public httplib::Server {
 public:
  ApiHttpServer();

  // For the request being handled on the calling thread: write `bytes`
  // before the answer / close the connection instead of answering.
  static void WriteBeforeAnswer(const std::string& bytes);
  static void DropConnection();

 private:
  bool process_and_close_socket(socket_t sock) override;
};

}  // namespace cloudsim
