#pragma once
// The web build's saved folder is a copy of the browser's IndexedDB (web/index.html
// mounts it, web/library_stompede.js does the rest). A file written or moved there is
// copied back to IndexedDB at once; the tab's Web Lock on the saves stands in for
// flock, which is a stub in the page.
#ifdef __EMSCRIPTEN__
extern "C" {
// Copies the folder to IndexedDB (in the background; a later write copies again).
void stompede_sync_storage();
// 1 while this tab may write the saves: it holds their Web Lock (or the browser has
// no Web Locks, and so no second tab to know of).
int stompede_storage_lock_held();
}
#endif
