#pragma once

#include <QString>

namespace tessivane {

// The folder the catalogue's photos and videos live under ("photos", "videos"): this computer's
// data folder, or the shared folder the desks of one shop server keep their media in. The
// catalogue stores a file under it by its path relative to it, so every desk finds it under
// its own mount of the folder; a file elsewhere (one older versions stored) keeps its path.
QString mediaRoot();
// From now on media go under `folder`; an empty one is the data folder again.
void setMediaRoot(const QString& folder);
// Whether the media folder (or `folder`) exists and takes new files.
bool mediaRootReachable();
bool mediaFolderReachable(const QString& folder);

// A file's path as the catalogue stores it, and the path a stored one names here.
QString storedMediaPath(const QString& path);
QString resolvedMediaPath(const QString& stored);

} // namespace tessivane
