// Utilkit, the suite's utility library: one header per family.
#pragma once

#include "files/uk_files.h"
#include "hash/uk_hash.h"
#include "machine/uk_machine.h"
#include "pickers/uk_pickers.h"
#include "registry/uk_registry.h"
#include "settings/uk_settings.h"
#include "system/uk_system.h"
#include "text/uk_text.h"
#include "windows/uk_windows.h"
