/*
 * Maps the two supported HKEY roots to store hives and forwards each read, write or removal to the
 * yc registry store. Any other root fails without touching the store. The string and DWORD helpers
 * build or check a yc::RegistryValue on top of RegReadValue and RegWriteValue.
 */
#include "registry/registry_core.h"

#include <optional>

namespace uk {
namespace {

// Every root other than these two yields nullopt, which makes each primitive below return false.
std::optional<yc::RegistryHive> HiveOf(HKEY root) {
  if (root == HKEY_LOCAL_MACHINE) return yc::RegistryHive::kLocalMachine;
  if (root == HKEY_CURRENT_USER) return yc::RegistryHive::kCurrentUser;
  return std::nullopt;
}

}  // namespace

bool RegReadValue(HKEY root, const CString& subKey, const CString& valueName, yc::RegistryValue& out) {
  const auto hive = HiveOf(root);
  // The && short-circuits, so the store is never called for an unknown root.
  return hive && yc::RegistryGetValue(*hive, subKey.str(), valueName.str(), out);
}

bool RegWriteValue(HKEY root, const CString& subKey, const CString& valueName, const yc::RegistryValue& value) {
  const auto hive = HiveOf(root);
  return hive && yc::RegistrySetValue(*hive, subKey.str(), valueName.str(), value);
}

bool RegRemoveValue(HKEY root, const CString& subKey, const CString& valueName) {
  const auto hive = HiveOf(root);
  return hive && yc::RegistryDeleteValue(*hive, subKey.str(), valueName.str());
}

bool RegRemoveKey(HKEY root, const CString& subKey) {
  const auto hive = HiveOf(root);
  return hive && yc::RegistryDeleteKey(*hive, subKey.str());
}

CString RegReadString(HKEY root, const CString& subKey, const CString& valueName) {
  yc::RegistryValue value;
  // A text of exactly 512 units is returned and one of 513 gives empty. A REG_DWORD under the name
  // also gives empty, indistinguishable from a missing value.
  if (!RegReadValue(root, subKey, valueName, value) || value.type != yc::kRegSz ||
      value.text.size() > kTextBufferUnits)
    return CString();
  return CString(value.text);
}

bool RegReadDword(HKEY root, const CString& subKey, const CString& valueName, DWORD& out) {
  yc::RegistryValue value;
  if (!RegReadValue(root, subKey, valueName, value) || value.type != yc::kRegDword) return false;
  // On any failure `out` keeps whatever the caller put there.
  out = value.number;
  return true;
}

bool RegWriteString(HKEY root, const CString& subKey, const CString& valueName, const CString& text) {
  // The value is built as {type, text, number}: strings carry number 0 and DWORDs carry empty
  // text.
  return RegWriteValue(root, subKey, valueName, {yc::kRegSz, text.str(), 0});
}

bool RegWriteDword(HKEY root, const CString& subKey, const CString& valueName, DWORD value) {
  return RegWriteValue(root, subKey, valueName, {yc::kRegDword, {}, value});
}

}  // namespace uk
