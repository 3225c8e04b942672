// The fuzz targets: each takes one input as bytes, feeds it to a reader of
// outside data and checks what must hold for any input. A fault aborts (a
// sanitizer report, or a broken check); every return is a pass.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ycfuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

struct Target {
  const char* name;  // also the corpus folder under fuzz/corpus/
  Entry run;
};

int FuzzServiceAnswer(const uint8_t* data, size_t size);
int FuzzViewerArgs(const uint8_t* data, size_t size);
int FuzzSwplayWire(const uint8_t* data, size_t size);
int FuzzSkinArchive(const uint8_t* data, size_t size);
int FuzzSkinXml(const uint8_t* data, size_t size);
int FuzzSettingsIni(const uint8_t* data, size_t size);
int FuzzRegistryStore(const uint8_t* data, size_t size);
int FuzzPayloadZip(const uint8_t* data, size_t size);
int FuzzSqlEscape(const uint8_t* data, size_t size);
int FuzzPreviewPicture(const uint8_t* data, size_t size);

inline constexpr Target kTargets[] = {
    {"service_answer", FuzzServiceAnswer}, {"viewer_args", FuzzViewerArgs},   {"swplay_wire", FuzzSwplayWire},
    {"skin_archive", FuzzSkinArchive},     {"skin_xml", FuzzSkinXml},         {"settings_ini", FuzzSettingsIni},
    {"registry_store", FuzzRegistryStore}, {"payload_zip", FuzzPayloadZip},   {"sql_escape", FuzzSqlEscape},
    {"preview_picture", FuzzPreviewPicture},
};

// Stops the run with a message when a property that must hold does not.
void Require(bool holds, const char* what);

}  // namespace ycfuzz
