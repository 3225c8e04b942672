// CString: the suite's UTF-16 text type (char16_t units), with the members of
// the Windows class library's string that the suite's code uses.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Holds its text in one std::u16string, s_, which every member reads or edits directly, so lengths
// and indexes count UTF-16 units: a character outside the Basic Multilingual Plane takes two
// units, and GetLength counts both.
class CString {
 public:
  using XCHAR = char16_t;

  CString() = default;
  CString(const char16_t* text);  // NOLINT: implicit like the original
  CString(const char16_t* text, int length);
  CString(std::u16string text) : s_(std::move(text)) {}  // NOLINT
  CString(std::u16string_view text) : s_(text) {}        // NOLINT
  CString(const char* utf8);                              // NOLINT: UTF-8 literals
  CString(const std::string& utf8);                       // NOLINT
  explicit CString(char16_t ch, int repeat = 1);

  static CString FromUtf8(std::string_view utf8);
  std::string ToUtf8() const;

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  // Goes through std::u16string::at, as SetAt does, so an index at or past the end throws
  // std::out_of_range; a negative index becomes a huge size_t and throws the same way.
  char16_t GetAt(int index) const { return s_.at(static_cast<size_t>(index)); }
  void SetAt(int index, char16_t ch) { s_.at(static_cast<size_t>(index)) = ch; }
  char16_t operator[](int index) const { return GetAt(index); }
  // The pointer holds only until the text is next changed or the object goes, as with any
  // std::u16string::c_str.
  const char16_t* GetString() const { return s_.c_str(); }
  const std::u16string& str() const { return s_; }
  // Lets a caller edit s_ in place; the class keeps no other state that could fall out of step.
  std::u16string& str() { return s_; }
  // The view points into s_, so it must not outlive this object or a change to its text.
  operator std::u16string_view() const { return s_; }  // NOLINT

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;

  int Find(char16_t ch, int start = 0) const;
  int Find(const CString& sub, int start = 0) const;
  int ReverseFind(char16_t ch) const;
  int FindOneOf(const CString& chars) const;

  int Replace(char16_t oldCh, char16_t newCh);
  int Replace(const CString& oldText, const CString& newText);
  int Remove(char16_t ch);
  int Insert(int index, const CString& text);
  int Insert(int index, char16_t ch);
  int Delete(int index, int count = 1);

  CString& MakeLower();
  CString& MakeUpper();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(char16_t target);
  CString& Trim(const CString& targets);
  CString& TrimLeft();
  CString& TrimLeft(char16_t target);
  CString& TrimLeft(const CString& targets);
  CString& TrimRight();
  CString& TrimRight(char16_t target);
  CString& TrimRight(const CString& targets);

  // Splits at any of `tokens`, skipping leading separators; returns the empty
  // text and sets start to -1 when nothing is left.
  CString Tokenize(const CString& tokens, int& start) const;

  int Compare(const CString& other) const;
  int CompareNoCase(const CString& other) const;

  // printf-style formatting with the class library's conversions: %s and %ls
  // take wide text (CString, char16_t*, std::u16string), %hs and %S take UTF-8
  // (char*, std::string); numbers never depend on the C locale.
  using FormatArg = std::variant<long long, unsigned long long, double, const char16_t*,
                                 std::u16string_view, std::string_view, const void*>;
  template <typename... Args>
  void Format(const CString& format, const Args&... args) {
    // The whole result is built before s_ is assigned, so a string may serve as its own format or
    // argument. Each argument is first turned into a FormatArg, then FormatArgs does the work.
    s_ = FormatArgs(format.s_, {ToFormatArg(args)...});
  }
  template <typename... Args>
  void AppendFormat(const CString& format, const Args&... args) {
    // Appends the formatted text to what is already there, rather than replacing it.
    s_ += FormatArgs(format.s_, {ToFormatArg(args)...});
  }
  template <typename... Args>
  static CString Formatted(const CString& format, const Args&... args) {
    return CString(FormatArgs(format.s_, {ToFormatArg(args)...}));
  }

  CString& operator+=(const CString& other) { s_ += other.s_; return *this; }
  CString& operator+=(const char16_t* other) { s_ += other; return *this; }
  CString& operator+=(char16_t ch) { s_ += ch; return *this; }
  // a arrives as a copy, is appended to and returned, so neither operand changes.
  friend CString operator+(CString a, const CString& b) { a += b; return a; }
  friend CString operator+(CString a, const char16_t* b) { a += b; return a; }
  // Builds a CString from a first, so the result starts with a's text up to its first NUL.
  friend CString operator+(const char16_t* a, const CString& b) { return CString(a) + b; }
  friend CString operator+(CString a, char16_t b) { a += b; return a; }

  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  // Compares with the pointed text up to its first NUL.
  friend bool operator==(const CString& a, const char16_t* b) { return a.s_ == b; }
  // Orders by raw code-unit values, unit by unit, with no case folding; CompareNoCase is for that.
  friend auto operator<=>(const CString& a, const CString& b) { return a.s_ <=> b.s_; }

  static std::u16string FormatArgs(std::u16string_view format, const std::vector<FormatArg>& args);

 private:
  // Wide and UTF-8 texts become views into the caller's object, which stays alive for the whole
  // Format call.
  static FormatArg ToFormatArg(const CString& v) { return std::u16string_view(v.s_); }
  static FormatArg ToFormatArg(const std::u16string& v) { return std::u16string_view(v); }
  static FormatArg ToFormatArg(std::u16string_view v) { return v; }
  static FormatArg ToFormatArg(const char16_t* v) { return v; }
  static FormatArg ToFormatArg(const std::string& v) { return std::string_view(v); }
  static FormatArg ToFormatArg(std::string_view v) { return v; }
  // A null pointer becomes an empty text.
  static FormatArg ToFormatArg(const char* v) { return std::string_view(v ? v : ""); }
  // char16_t and bool match these exact overloads ahead of the integral template and become signed
  // numbers, so u'A' passes as 65.
  static FormatArg ToFormatArg(char16_t v) { return static_cast<long long>(v); }
  static FormatArg ToFormatArg(bool v) { return static_cast<long long>(v); }
  static FormatArg ToFormatArg(float v) { return static_cast<double>(v); }
  static FormatArg ToFormatArg(double v) { return v; }
  static FormatArg ToFormatArg(const void* v) { return v; }
  template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
  static FormatArg ToFormatArg(T v) {
    if constexpr (std::is_signed_v<std::conditional_t<std::is_enum_v<T>, int, T>>)
      return static_cast<long long>(v);
    else
      return static_cast<unsigned long long>(v);
  }

  std::u16string s_;
};

template <>
struct std::hash<CString> {
  // Hashes the same s_ that operator== compares, so equal strings hash alike and CString can key
  // unordered containers.
  size_t operator()(const CString& s) const noexcept { return std::hash<std::u16string>{}(s.str()); }
};

// Lets test frameworks and streams print the text readably.
inline std::ostream& operator<<(std::ostream& os, const CString& s) { return os << s.ToUtf8(); }
