#pragma once
// The files ditdah1's options name, looked at while the command line is read, before any
// work: the text --qrm-text reads whole, and the file --chart draws in. Each answer is the
// user's text for what is wrong ("Bad file name", "Path not found", ...), empty when nothing is.

#include <cstddef>
#include <string>

namespace practice {

// Reads the whole of the file `name` into `text`. A folder is said to be one; a FIFO or socket
// is refused rather than waited on; a device is read, but no more than `longest` bytes of
// anything.
std::string readWholeTextFile(const std::string& name, std::size_t longest, std::string& text);

// Whether a file can be written at `name` (through a symlink to its target, made when it
// is dangling): a folder that exists, and no folder, FIFO or device in the file's place.
std::string outputFileProblem(const std::string& name);

}  // namespace practice
