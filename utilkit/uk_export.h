// Marks the functions that libUtilkit.so exports; everything else in the
// library is built hidden.
#pragma once

#define UK_API __attribute__((visibility("default")))
