#pragma once

namespace tessivane {

class Registry;

// Starts what the window runs whatever page is shown, on the catalogue opened: the publish
// queue (it sends what the catalogue holds) and the sales watcher (the stores' sales at start
// and every few minutes). Again after the catalogue was opened anew.
void startBackgroundWork(Registry& registry);

} // namespace tessivane
