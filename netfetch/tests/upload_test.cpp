// The fixed multipart upload: its form, its header lines, and an honest result.
#include <stdlib.h>

#include <gtest/gtest.h>

#include "local_servers.h"
#include "netfetch.h"
#include "support/temp_dir.h"

namespace {

TEST(NetfetchUpload, SendsTheTestPictureFormAndReportsTheOutcome) {
  nftest::HttpServer server;
  std::vector<httplib::MultipartFormData> parts;
  std::string auth;
  server.routes().Post("/api/Index/upload", [&](const httplib::Request& req, httplib::Response& res) {
    for (const auto& [name, part] : req.files) parts.push_back(part);
    auth = req.get_header_value("Api-Auth");
    res.set_content("{\"code\":1}", "application/json");
  });
  server.Start();
  // The client's one service address, as every other request uses.
  setenv("YC_SERVICE_URL", server.Url("").c_str(), 1);
  const std::string picture = std::string(getenv("YC_SYSROOT")) + "/1.png";
  std::remove(picture.c_str());

  EXPECT_EQ(0, NF_CURL_UploadFile(CString(), {CString("Api-Auth:t")}));

  yctest::WriteFile(picture, "\x89PNG-bytes");
  ASSERT_EQ(1, NF_CURL_UploadFile(CString("ignored"), {CString("Api-Auth:t")}));
  EXPECT_EQ("t", auth);
  ASSERT_EQ(3u, parts.size());
  std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.name + a.filename < b.name + b.filename; });
  EXPECT_EQ("File", parts[0].name);
  EXPECT_EQ("", parts[0].filename);
  EXPECT_EQ("1.png", parts[0].content);
  EXPECT_EQ("File", parts[1].name);
  EXPECT_EQ("1.png", parts[1].filename);
  EXPECT_EQ("\x89PNG-bytes", parts[1].content);
  EXPECT_EQ("submit", parts[2].name);
  EXPECT_EQ("Submit", parts[2].content);

  setenv("YC_SERVICE_URL", ("http://127.0.0.1:" + std::to_string(nftest::ClosedPort())).c_str(), 1);
  EXPECT_EQ(0, NF_CURL_UploadFile(CString(), {}));
  unsetenv("YC_SERVICE_URL");
}

}  // namespace
