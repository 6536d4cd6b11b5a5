#pragma once
// The GL driver is the largest part of opening a window: with Mesa, the one driver
// file and the shader compiler it links take tens of milliseconds to load and
// relocate. PreloadGlDriver() starts that loading on a thread of its own, so the
// program can build its scene meanwhile; the window waits for it before it starts
// the video system (the dynamic loader takes one lock, so the two never overlap).
//
// The driver is the file the build found (Mesa's driver folder); a machine whose GL
// is someone else's only loads it for nothing. Nothing is preloaded when the user
// points Mesa at other drivers (LIBGL_DRIVERS_PATH).
namespace eng {

// Starts the loading, once; does nothing where there is no driver file to preload.
void PreloadGlDriver();
// Waits until a started preload has finished. True when the driver was loaded.
bool WaitForGlDriverPreload();

}  // namespace eng
