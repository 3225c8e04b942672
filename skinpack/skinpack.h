// Skinpack: carries the management client's skin archive in its own binary
// and hands it to the window kit.
#pragma once

#define SKP_API __attribute__((visibility("default")))

// Hands the embedded skin archive to the window kit. 1 on success; 0 when the
// archive is missing, cannot be opened, or its id map "Skin.xml" is missing,
// malformed or empty.
SKP_API int Skp_Init();
// Ends the window kit and releases its shared resources; safe after a failed
// or missing Skp_Init.
SKP_API void Skp_Unit();
