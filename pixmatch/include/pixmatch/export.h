/*
 * PM_API exports a symbol only while Pixmatch itself is built; elsewhere it expands to nothing.
 */
#pragma once

#if defined(PIXMATCH_BUILD)
#define PM_API __attribute__((visibility("default")))
#else
#define PM_API
#endif
