// Writing a file whole so that a failure never leaves it damaged.
#pragma once
#include <cstddef>

// Writes the bytes to a new file in the same folder as `path`, flushes and closes it, then
// renames it over `path`. Returns 0 on success; on any failure (the folder cannot be
// written, a full disk, a file size limit, an I/O error) returns 1, removes the new file
// and leaves whatever `path` held untouched.
int writeWholeFile(const char* path, const void* bytes, size_t size);
