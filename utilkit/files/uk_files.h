// Files, folders, shell folders, path parts, opening documents and writing
// shortcuts. Paths accept "\" and "/" as separators; folders that these
// functions return end with "/".
#pragma once

#include <cstdint>
#include <vector>

#include "base/cstring.h"
#include "uk_export.h"

// 1 when the path names a readable regular file.
UK_API int UK_IsFileExist(CString path);
// Creates the folder and every missing folder above it.
UK_API void UK_CreateDir(CString folder);
// Creates the folders before the path's last separator (a file's folders).
UK_API void UK_CreatePath(CString path);
// Renames; 0 when the target exists already (it is never replaced).
UK_API int UK_FolderRename(CString oldPath, CString newPath);
UK_API int UK_FileRename(CString oldPath, CString newPath);
// Deletes a file (not a folder), trying once more after 50 ms.
UK_API int UK_DeleteFile(CString path);
// Deletes the folder and its whole tree; 1 when the folder is gone. Symbolic
// links inside are removed, never followed; empty, relative and root paths
// are refused with 0.
UK_API int UK_DeleteDirectory(CString folder);
// The size of a regular file; 0 when it cannot be opened.
UK_API uint64_t UK_GetFileLength(CString path);
// The total size of the regular files of the tree (saturating).
UK_API uint64_t UK_GetFolderLength(CString folder);
// Lists the tree: each file as its full path, each folder as its path with a
// trailing "/" followed by its own tree, names in byte order. Symbolic links
// are listed as files and never followed. 0 when the folder cannot be read.
UK_API int UK_TravelFolder(CString folder, std::vector<CString>& out);

UK_API CString UK_GetDocumentDir();
UK_API CString UK_GetDesktopDir();
// The roaming application-data folder (XDG config home).
UK_API CString UK_GetQuickLaunchDir();
UK_API CString UK_GetProgramFilesDir();
UK_API CString UK_GetFontsDir();
UK_API CString UK_GetCommonStartMenuDir();
// The local application-data folder followed by "Temp/".
UK_API CString UK_GetTempDir();
// The running program's folder (not this library's).
UK_API CString UK_GetApplicationDir();

// Path parts, split at the last "\" or "/".
UK_API CString UK_GetFileName(CString path);
UK_API CString UK_GetFileDir(CString path);
// Up to and including the next-to-last separator: the parent folder.
UK_API CString UK_GetLastDir(CString path);
// From the last "." of the last component, dot included; empty when none.
UK_API CString UK_GetFileExtensions(CString path);

// Opens a URL, document or folder with the desktop's handler, or starts an
// executable in its own folder. Always 1.
UK_API int UK_ShellExecute(CString path);
// Writes a launcher for `target` at `link` (".lnk" becomes ".desktop"),
// creating the missing folders. `arguments` is a Windows-style command line;
// the working folder is the target's folder. 1 when written.
UK_API int UK_CreateFileLnk(CString target, CString link, CString arguments, CString icon);
