// errno to the programs' error numbers, in one place so that every seam agrees.
#include "platform/error.h"

#include <cerrno>

namespace till {

int error_code_from_errno(int errnum) {
  switch (errnum) {
    case ENOENT:
      return err::kFileNotFound;
    // One "path/file access error" stands for a file that may not be opened and for a
    // path that leads nowhere sensible (a file where a folder should be).
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOTDIR:
    case EISDIR:
    case ELOOP:
      return err::kPathFileAccess;
    case ENAMETOOLONG:
    case EINVAL:
      return err::kBadFileName;
    // A full disk is its own number, not a "drive malfunction": the supervisor can
    // fix it by making room, and the report program's hardware message would mislead.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return err::kDiskFull;
    case ENXIO:
    case ENODEV:
      return err::kDeviceUnavailable;
    // Lock conflicts (EAGAIN, EACCES from F_OFD_SETLK) are mapped to 70 by the lock
    // code itself: here EACCES means a permission problem.
    case EEXIST:
      return err::kFileAlreadyExists;
    case ETXTBSY:
    case EBUSY:
      return err::kAccessDenied;
    case EIO:
    default:
      return err::kDeviceIO;
  }
}

}  // namespace till
