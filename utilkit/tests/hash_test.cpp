#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/md5.h>

#include "temp_dir.h"
#include "utilkit.h"

namespace {

std::string OpenSslMd5Hex(const std::string& bytes) {
  unsigned char d[MD5_DIGEST_LENGTH];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), d, &len, EVP_md5(), nullptr);
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < len; ++i) {
    hex += kDigits[d[i] >> 4];
    hex += kDigits[d[i] & 15];
  }
  return hex;
}

TEST(UtilkitMd5, MatchesTheRfcVectors) {
  struct Case { const char* text; const char* hex; };
  for (const Case& c : {Case{"", "d41d8cd98f00b204e9800998ecf8427e"}, Case{"a", "0cc175b9c0f1b6a831c399e269772661"},
                        Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                        Case{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                        Case{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
                        Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                             "d174ab98d277d9f5a5611c2c9f419d9f"},
                        Case{"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                             "57edf4a22be3c955ac49da2e2107b67a"}}) {
    CString out = u"stale";
    EXPECT_EQ(UK_MD5Hex(c.text, out), 1);
    EXPECT_EQ(out, CString(c.hex)) << c.text;
  }
}

TEST(UtilkitMd5, TextAndFileAgreeAcrossBlockBoundaries) {
  yctest::TempDir dir;
  for (size_t size : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 1 << 20 | 7}) {
    std::string text(size, 'x');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
    const std::string expected = OpenSslMd5Hex(text);
    CString out;
    UK_MD5Hex(CString(text), out);
    EXPECT_EQ(out.ToUtf8(), expected) << size;
    const std::string path = dir.file("f" + std::to_string(size));
    yctest::WriteFile(path, text);
    EXPECT_EQ(UK_FileMD5Hex(CString(path)).ToUtf8(), expected) << size;
  }
}

// ASCII text is hashed 64 units at a time straight from the UTF-16; any
// other unit, a NUL, or a partial block goes the general way. Every mix must
// hash the UTF-8 bytes up to the first NUL.
TEST(UtilkitMd5, TextHashesItsUtf8BytesWhereverTheAsciiRunsEnd) {
  for (size_t size : {63, 64, 65, 128, 200, 4200}) {
    for (size_t at : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size - 1, size / 2}) {
      if (at >= size) continue;
      for (const char* special : {"\xE4\xBA\x91", "\xF0\x9F\x98\x80", "", "\x7F"}) {
        std::string text(size, 'q');
        for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
        CString wide(text.substr(0, at));
        std::string expected = text.substr(0, at);
        if (*special) {
          wide += CString(special);
          wide += CString(text.substr(at));
          expected += special + text.substr(at);
        } else {
          wide += CString(std::u16string(1, u'\0')) + CString(text.substr(at));  // the text ends here
        }
        CString out;
        UK_MD5Hex(wide, out);
        EXPECT_EQ(out.ToUtf8(), OpenSslMd5Hex(expected)) << size << " " << at << " " << special;
      }
    }
  }
}

TEST(UtilkitMd5, HashesTheUtf8BytesOfTheText) {
  CString out;
  UK_MD5Hex(CString(u"\u4E91\u624B\u673A"), out);
  EXPECT_EQ(out.ToUtf8(), OpenSslMd5Hex("\xE4\xBA\x91\xE6\x89\x8B\xE6\x9C\xBA"));
}

TEST(UtilkitMd5, FileDigestIsEmptyForWhatCannotBeRead) {
  yctest::TempDir dir;
  EXPECT_EQ(UK_FileMD5Hex(CString(dir.file("missing"))), u"");
  EXPECT_EQ(UK_FileMD5Hex(CString(dir.dir())), u"");
  EXPECT_EQ(UK_FileMD5Hex(u""), u"");
  // A regular file whose read fails (EIO at offset 0) gives no digest of a part.
  EXPECT_EQ(UK_FileMD5Hex(u"/proc/self/mem"), u"");
  yctest::WriteFile(dir.file("empty"), "");
  EXPECT_EQ(UK_FileMD5Hex(CString(dir.file("empty"))), u"d41d8cd98f00b204e9800998ecf8427e");
  // Backslashes are separators too.
  yctest::WriteFile(dir.file("abc"), "abc");
  CString mixed = CString(dir.dir()) + u"abc";
  mixed.Replace(u'/', u'\\');
  EXPECT_EQ(UK_FileMD5Hex(mixed), u"900150983cd24fb0d6963f7d28e17f72");
}

TEST(UtilkitMd5, RawDigestKeepsEveryByteAsOneUnit) {
  // MD5("abc") = 90 01 50 98 ... holds a zero byte in its second place.
  CString out;
  EXPECT_EQ(UK_MD5(u"abc", out), 1);
  ASSERT_EQ(out.GetLength(), 16);
  const unsigned char expected[] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                    0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  UK_MD5(u"", out);
  EXPECT_EQ(out.GetLength(), 16);
}

TEST(UtilkitBase64, EncodesTheRfcVectors) {
  struct Case { const char* text; const char* b64; };
  for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                        Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"},
                        Case{"\xC3\xA9\xE4\xBA\x91\xF0\x9F\x98\x80", "w6nkupHwn5iA"}}) {
    CString out = u"stale";
    EXPECT_EQ(UK_Base64Encrypt(CString(c.text), out), 1);
    EXPECT_EQ(out, CString(c.b64)) << c.text;
    CString back = u"stale";
    EXPECT_EQ(UK_Base64Decrypt(CString(c.b64), back), 1);
    EXPECT_EQ(back, CString(c.text));
  }
}

TEST(UtilkitBase64, HighBytesMatchOpenSsl) {
  std::string bytes;
  for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  unsigned char encoded[512];
  const int n = EVP_EncodeBlock(encoded, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  // Those bytes are not UTF-8 text, so the text export cannot carry them; the
  // encoding of a text whose bytes span the range must still match.
  const std::string text = "\xC2\x80\xC3\xBF\xE9\xBE\x8D\xF4\x8F\xBF\xBF";
  CString out;
  UK_Base64Encrypt(CString(text), out);
  unsigned char expect[64];
  const int m = EVP_EncodeBlock(expect, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  EXPECT_EQ(out.ToUtf8(), std::string(reinterpret_cast<char*>(expect), m));
  // Decoding the raw high bytes gives invalid UTF-8, read as U+FFFD.
  CString decoded;
  UK_Base64Decrypt(CString(std::string(reinterpret_cast<char*>(encoded), n)), decoded);
  EXPECT_EQ(decoded.GetLength(), 128);
  EXPECT_EQ(decoded[0], 0xFFFD);
}

// Long texts take the fast paths (whole blocks of ASCII); each case moves the
// place where they must hand over to the general one.
TEST(UtilkitBase64, LongTextsRoundTripWhereverTheirAsciiEnds) {
  for (size_t at : {0, 1, 11, 12, 13, 15, 16, 17, 47, 48, 3071, 3072, 3073, 4095, 4096, 4097, 5000}) {
    for (const char* special : {"\xE4\xBA\x91", "\xF0\x9F\x98\x80", "\xC3\xA9"}) {
      std::string text(5001, 'x');
      for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(' ' + i % 95);
      text.insert(at, special);
      unsigned char expected[8192];
      const int n = EVP_EncodeBlock(expected, reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<int>(text.size()));
      CString encoded;
      UK_Base64Encrypt(CString(text), encoded);
      ASSERT_EQ(encoded.ToUtf8(), std::string(reinterpret_cast<char*>(expected), n)) << at << special;
      CString decoded;
      UK_Base64Decrypt(encoded, decoded);
      EXPECT_EQ(decoded, CString(text)) << at << special;
    }
  }
}

// The decoded bytes are text up to their first zero byte, and decoding ends
// at the first character outside the alphabet, wherever they fall.
TEST(UtilkitBase64, LongDecodingStopsWhereShortDecodingDoes) {
  std::string text(300, 'x');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  unsigned char encodedBytes[512];
  const int n = EVP_EncodeBlock(encodedBytes, reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  const std::string encoded(reinterpret_cast<char*>(encodedBytes), n);
  for (size_t at : {0, 5, 15, 16, 17, 31, 32, 100, 399}) {
    // A foreign character: the whole groups before it decode.
    for (const char16_t foreign : {u' ', u'=', u'-', u'\u4E91', u'\0'}) {
      std::u16string units(encoded.begin(), encoded.end());
      units[at] = foreign;
      CString decoded;
      UK_Base64Decrypt(CString(units), decoded);
      const size_t groups = at / 4, rest = at % 4;
      const size_t bytes = groups * 3 + (rest == 2 ? 1 : rest == 3 ? 2 : 0);
      EXPECT_EQ(decoded, CString(text.substr(0, bytes))) << at << " " << int(foreign);
    }
    // A zero byte in the decoded text ends the text.
    std::string withZero = text;
    withZero[at % text.size()] = '\0';
    unsigned char zeroEncoded[512];
    const int m = EVP_EncodeBlock(zeroEncoded, reinterpret_cast<const unsigned char*>(withZero.data()),
                                  static_cast<int>(withZero.size()));
    CString decoded;
    UK_Base64Decrypt(CString(std::string(reinterpret_cast<char*>(zeroEncoded), m)), decoded);
    EXPECT_EQ(decoded, CString(text.substr(0, at % text.size()))) << at;
  }
}

TEST(UtilkitBase64, DecodingStopsAtTheFirstForeignCharacter) {
  struct Case { const char* b64; const char* text; };
  for (const Case& c : {Case{"Zm9v\nYmFy", "foo"}, Case{"Zm9v YmFy", "foo"}, Case{"Zm9v-_", "foo"},
                        Case{"Zm9vYg==Zm9v", "foob"}, Case{"Zm", "f"}, Case{"Zm9", "fo"}, Case{"Z", ""},
                        Case{"=Zm9v", ""}, Case{"YQBi", "a"}}) {
    CString out = u"stale";
    EXPECT_EQ(UK_Base64Decrypt(CString(c.b64), out), 1);
    EXPECT_EQ(out, CString(c.text)) << c.b64;
  }
}

}  // namespace
