// Writing a file whole so that a failure never leaves it damaged.
#pragma once
#include <cstddef>

// Writes the bytes to a new file in the same folder as `path`, flushes and closes it, then
// renames it over `path`. Returns 0 on success; on any failure (the folder cannot be
// written, a full disk, a file size limit, an I/O error) returns 1, removes the new file
// and leaves whatever `path` held untouched; `error`, when given, then holds the errno of the
// step that failed (EISDIR for a name that is not a plain file, ENAMETOOLONG for one too long).
// While the new file is written it is locked (flock), so that removeStaleTemporaries can tell
// it from one a save left behind when it was killed.
int writeWholeFile(const char* path, const void* bytes, size_t size, int* error = nullptr);

// Removes the new files writeWholeFile(path) left beside `path` when a save was killed: names
// of `path` followed by "." and six letters or digits, plain files of this user, last changed
// more than `olderThanSeconds` ago and not locked by a save in progress. Nothing else in the
// folder is touched. Returns how many were removed.
int removeStaleTemporaries(const char* path, int olderThanSeconds = 60);
