// Fills the store from a seed file (simulator/seed/demo.json) and, for load
// measurements, adds bulk phones to the first account.
#pragma once

#include "service_store.h"

#include <string>

namespace cloudsim {

// Reads the seed file into `data`. On failure returns false with a reason in `error`.
bool LoadSeedFile(const std::string& path, StoreData& data, std::string& error);

// Adds `phones` phones spread over `groups` new groups of the first account;
// they are listed like the others but run no simulated stream.
void AddBulkPhones(StoreData& data, int phones, int groups);

}  // namespace cloudsim
