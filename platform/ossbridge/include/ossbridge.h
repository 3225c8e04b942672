// Ossbridge: puts local files into object storage. Every call throws nothing
// and may be made from any thread. The wire protocol is described in
// README.md beside this library.
#pragma once

#include <cstdint>

#include "base/cstring.h"

#define OB_API __attribute__((visibility("default")))

// Makes the library ready for puts: 1 when every text is non-empty and the
// HTTP layer started. Puts made before it, or after OB_OSS_Unit, fail. May
// be called again after OB_OSS_Unit.
OB_API int OB_OSS_Init(CString accessKeyId, CString accessKeySecret, CString endpoint,
                       CString bucketName);

// Puts the file `filePath` under `objectKey` in `bucketName`, publicly
// readable, replacing an object of the same key. Blocks until the put has
// ended; nonzero on success. `handle` is set, before anything is sent, to a
// value OB_OSS_GetProgress accepts for this put from any thread; the store
// is atomic, so another thread may read it with std::atomic_ref. `endpoint`
// is "host[:port]", optionally preceded by "http://" or "https://".
OB_API int OB_OSS_PutObjectFile(CString accessKeyId, CString accessKeySecret, CString endpoint,
                                CString bucketName, CString objectKey, CString filePath,
                                int& handle);

// Bytes sent so far and the file's size for a running or recently ended put;
// `state` is 1 while it runs, 2 after success, 3 after failure. 1 when the
// handle is known; otherwise every output is 0 and the result is 0.
OB_API int OB_OSS_GetProgress(int handle, unsigned int& state, int64_t& transferred,
                              int64_t& total);

// Aborts every running put (each then returns 0) and waits for them a
// bounded time, at most a few seconds.
OB_API void OB_OSS_Unit();
