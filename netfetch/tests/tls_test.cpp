// https peers are verified: a server whose certificate nobody vouches for is
// not talked to, by requests, probes or downloads.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include "netfetch.h"
#include "support/temp_dir.h"

#include <httplib.h>

#include <thread>

namespace {

struct SelfSigned {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  SelfSigned() {
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSigned() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

TEST(NetfetchTls, UntrustedCertificateIsRefused) {
  SelfSigned identity;
  httplib::SSLServer server(identity.cert, identity.key);
  bool reached = false;
  server.Get("/x", [&](const httplib::Request&, httplib::Response& res) {
    reached = true;
    res.set_content("secret answer", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });
  const CString url("https://127.0.0.1:" + std::to_string(port) + "/x");

  CString response;
  EXPECT_EQ(0, NF_CURL_GetRequest(url, response, {CString("Api-Auth:token")}));
  EXPECT_TRUE(response.IsEmpty());
  EXPECT_EQ(0, NF_CURL_SendRequest(url, CString("{}"), response));
  EXPECT_EQ(0.0, NF_CURL_GetFileLenght(url));
  yctest::TempDir dir;
  EXPECT_EQ(0, NF_CURL_DownloadFile(url, CString(dir.file("x"))));
  EXPECT_FALSE(reached);

  server.stop();
  serving.join();
}

}  // namespace
