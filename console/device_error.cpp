// The user's text for an errno value, as every file and device failure shows it.
#include "console/device_error.h"

#include <cerrno>

namespace console {

std::string errnoMessage(int error) {
  switch (error) {
    case ENOENT:
      return "File not found";
    case ENOTDIR:
      return "Path not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      return "Permission denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "Disk full";
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
    case ENXIO:
    case ENODEV:
      return kBadFileName;
    case EMFILE:
    case ENFILE:
      return "Too many files";
    default:
      return "Device I/O error";
  }
}

}  // namespace console
