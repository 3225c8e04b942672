// Puts a file's bytes into the program's read-only data at build time; two
// hidden symbols, <name>_begin and <name>_end, bound them.
#pragma once

#define YC_EMBED_FILE(name, path)                                                                        \
  __asm__(".section .rodata\n.balign 16\n.hidden " #name "_begin\n" #name "_begin:\n.incbin \"" path \
          "\"\n.hidden " #name "_end\n" #name "_end:\n.previous\n");                                    \
  extern "C" const unsigned char name##_begin[];                                                         \
  extern "C" const unsigned char name##_end[]
