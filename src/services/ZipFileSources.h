#pragma once

#include <QString>

#include <zip.h>

namespace tessivane {

// libzip copies an entry in 8 KiB steps. These sources move the bytes between disk and libzip
// in 1 MiB steps instead and start the archive's writeback while it is written, so an archive
// of gigabytes is written at nearly the speed of a plain copy.

// The archive itself: written to `path` (created or truncated when libzip starts writing),
// flushed and synced when libzip commits, removed when it rolls back. Null with `error` set
// when the source cannot be made.
zip_source_t* archiveFileTarget(const QString& path, zip_error_t* error);

// An entry's bytes read from the file at `path`; opening it fails when it cannot be read.
zip_source_t* largeStepFileSource(zip_t* archive, const QString& path);

} // namespace tessivane
