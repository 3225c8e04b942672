// A request made on the UI thread shows the busy cursor until its answer is
// in; one made by a worker leaves the cursor alone.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QByteArray>
#include <QGuiApplication>
#include <atomic>
#include <thread>

#include "canned_service.h"
#include "service/service_transport.h"
#include "uicore/busy_cursor.h"
#include "uicore/dispatch.h"

namespace {

TEST(BusyCursor, ShownWhileARequestOfTheUiThreadWaits) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  uicore::EnsureApplication();
  std::atomic<int> seenBusy{-1};
  httplib::Server server;
  server.Post("/api/Index/listPhones", [&](const httplib::Request&, httplib::Response& res) {
    seenBusy = uicore::BusyCursor::Shown();
    res.set_content("{}", "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  servicetest::PointServiceAt("http://127.0.0.1:" + std::to_string(port) + "/");

  PostService(u"api/Index/listPhones", u"{}");
  EXPECT_EQ(seenBusy.load(), 1);
  EXPECT_FALSE(uicore::BusyCursor::Shown());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  std::thread worker([] { PostService(u"api/Index/listPhones", u"{}"); });
  worker.join();
  EXPECT_EQ(seenBusy.load(), 0);

  server.stop();
  serving.join();
}

}  // namespace
