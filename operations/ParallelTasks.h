// Numbered tasks shared out over a few threads: the sort's encoding, sorting and
// merging steps. Needs no Qt.
#pragma once

#include <cstddef>
#include <functional>

// Runs task(0) .. task(count - 1), each once, on up to threads threads (the caller's
// among them), and returns when all have run. Each thread takes the next task not yet
// taken, so uneven tasks even out. A thread that cannot be started leaves its share
// to the others. The first exception a task throws is thrown here, after every
// thread has stopped; the tasks not yet begun then do not run.
void RunTasks(unsigned threads, size_t count, const std::function<void(size_t)>& task);
