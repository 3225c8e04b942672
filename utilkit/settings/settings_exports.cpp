/*
 * Exported settings-file calls that convert the file name to a native path and hand section, key
 * and value to the yc profile functions. Every write shares one helper that maps the profile
 * result to 1 or 0.
 */
#include <optional>

#include "base/paths.h"
#include "base/profile.h"
#include "settings/uk_settings.h"

namespace {

// The buffer the original read values into, terminator included.
constexpr size_t kValueBufferUnits = 1024;

// A name that cannot be converted becomes an empty path, which is still passed on to the profile
// call.
std::string NativeFile(const CString& file) {
  std::string native;
  return yc::ToNativePath(file.str(), native) ? native : std::string();
}

int Write(const CString& file, const CString& section, const CString& key, std::optional<std::u16string_view> value) {
  return yc::ProfileWrite(NativeFile(file), section.str(), key.str(), value) ? 1 : 0;
}

}  // namespace

int UK_GetInt(CString file, CString section, CString key) {
  return yc::ProfileGetInt(NativeFile(file), section.str(), key.str(), 0);
}

CString UK_GetString(CString file, CString section, CString key) {
  // The value is read with an empty default and a 1024-unit buffer that includes the terminator.
  return CString(yc::ProfileGetString(NativeFile(file), section.str(), key.str(), u"", kValueBufferUnits));
}

int UK_SetInt(CString file, CString section, CString key, int value) {
  // The number is written as decimal text, for example -5 as "-5".
  return Write(file, section, key, CString::Formatted(u"%d", value).str());
}

int UK_SetString(CString file, CString section, CString key, CString value) {
  return Write(file, section, key, value.str());
}

// Passing no value, rather than an empty one, is what asks the profile writer to drop the key's
// line.
int UK_SetEmptyData(CString file, CString section, CString key) { return Write(file, section, key, std::nullopt); }
