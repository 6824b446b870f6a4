/*
 * POSIX forms of the two system steps the copy thread needs: a rename that never replaces an
 * existing target, and the source's permission bits given to the copy with the owner's write bit
 * added.
 */
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "app/CopyFiles.h"
#include "platform/File.h"

namespace copyfiles {

bool RenameKeeping(const std::wstring& from, const std::wstring& to, std::uint32_t& err) {
    const std::string a = platform::ToNativePath(from), b = platform::ToNativePath(to);
    // A second name first: link() refuses an existing target, rename() would replace it.
    if (::link(a.c_str(), b.c_str()) != 0) {
        // Only an existing name maps to the file-exists code; every other link() failure is
        // reported as access denied.
        err = errno == EEXIST ? platform::winerr::kFileExists : platform::winerr::kAccessDenied;
        return false;
    }
    ::unlink(a.c_str());
    return true;
}

void CopyAttributesWritable(const std::wstring& from, const std::wstring& to) {
    struct stat st{};
    // A source whose status cannot be read leaves the copy's mode as it is.
    if (::stat(platform::ToNativePath(from).c_str(), &st) != 0) return;
    ::chmod(platform::ToNativePath(to).c_str(), (st.st_mode & 07777) | S_IWUSR);
}

}  // namespace copyfiles
