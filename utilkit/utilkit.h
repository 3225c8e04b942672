// Utilkit, the suite's utility library: one header per family.
#pragma once

#include "files/uk_files.h"
#include "hash/uk_hash.h"
#include "pickers/uk_pickers.h"
#include "registry/uk_registry.h"
#include "settings/uk_settings.h"
#include "text/uk_text.h"
