#include "skinpack.h"

#include "embedded_skin.h"
#include "skin_loader.h"

int Skp_Init() {
  const skinpack::ArchiveBytes archive = skinpack::EmbeddedSkinArchive();
  return skinpack::LoadSkinArchive(archive.data, archive.size);
}

void Skp_Unit() { skinpack::UnloadSkin(); }
