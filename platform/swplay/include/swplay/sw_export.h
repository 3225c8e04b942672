// Marks the classes and functions that libswplay_ud.so exports; everything
// else in the library stays hidden.
#pragma once

#define SWPLAY_API __attribute__((visibility("default")))
