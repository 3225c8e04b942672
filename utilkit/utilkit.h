// Utilkit, the suite's utility library: one header per family.
#pragma once

#include "text/uk_text.h"
