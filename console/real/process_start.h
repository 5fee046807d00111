#pragma once
// What the process puts right before anything else runs: descriptors 0, 1 and 2 open, and
// SIGXFSZ ignored.
//
// A program started with one of the standard descriptors closed (`ditdah1 2>&-`) would hand
// that number to the first descriptor it opens: the signal pipe or a file would then be
// taken for stderr, and stderr's log put over it. A closed one is opened on /dev/null.
// A write past the file size limit (`ulimit -f`) fails with EFBIG, shown as "Disk full",
// instead of killing the process in the middle of a file with the terminal left raw.

namespace console {

// Call first thing in main.
void prepareProcess();

}  // namespace console
