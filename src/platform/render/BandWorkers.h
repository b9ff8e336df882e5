#pragma once
// Internal to the platform layer: a few threads that draw the bands of a headless frame side by
// side, and bake sprite recipes and fill long sounds at start-up. Bands are independent (every
// draw only touches the rows of the band it is run for), so the frame comes out the same
// whichever thread draws which band.
//
// One thread only where threads are not to be had (the browser build without pthreads), on a
// one-core machine, or with ZORBLY_RENDER_THREADS=1 in the environment; ZORBLY_RENDER_THREADS=N
// asks for N threads in all (at most 16). The default is the machine's cores, at most 4: more
// threads than that only wait for memory. Frames of fewer than 8 bands (512 rows) are drawn on
// the calling thread: waking the workers would cost more than it saves.
#include <functional>

namespace zorbly::render {

// Calls job(i) for every i in [0, count), on the calling thread and the workers, and returns
// when all calls are done; fewer than 8 calls are made on the calling thread. A call made
// while another thread's call is running does its work alone.
void ForEachBand(int count, const std::function<void(int)>& job);
// The same for a few big pieces of other work (sprite recipes, the parts of a long sound): shared
// out from two pieces on.
void ForEachPart(int count, const std::function<void(int)>& job);

// Threads ForEachBand uses, the calling one included (1 = all on the calling thread).
int BandThreads();

}  // namespace zorbly::render
