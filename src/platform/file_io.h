#pragma once
// Whole-file reads, appends and atomic replacement over POSIX calls. Every
// call returns 0 on success or the errno of the step that failed.
#include <string>
#include <string_view>

namespace platform {

// The whole content of a file, bytes unchanged.
int ReadWholeFile(const std::string& path, std::string& content);

// The whole content of a file a user names (a list or contact file), at most
// `limit` bytes of it. Only a regular file is read: a FIFO would block for
// ever, a device such as /dev/zero never end. Returns 0, an errno, or one of
// these two.
constexpr int kNotARegularFile = -1;
constexpr int kFileTooLarge = -2;
int ReadRegularFile(const std::string& path, size_t limit, std::string& content);

// Appends data on a descriptor opened with O_APPEND under an exclusive lock,
// so two writers never interleave inside one record, and syncs it to disk
// before it returns: a caller may then delete what the data records. An
// append that fails (a full disk) cuts the file back to its old length, so
// no half record is left for the next one to fuse with. Creates the file
// when missing.
int AppendToFile(const std::string& path, std::string_view data);

// Creates one folder; an existing one counts as success, anything else of
// that name fails with ENOTDIR. Never changes the current directory.
int MakeFolder(const std::string& path);

// Writes content to a temporary file in the same folder, flushes it to disk
// and renames it over path: a reader sees the old file or the new one, never
// half of either. An existing file keeps its mode, owner and group; a
// symbolic link stays a link and its target is replaced. Where the folder
// takes no new file from us (EACCES, EPERM) or the owner cannot be kept, an
// existing file is rewritten in place instead, cut to the new length and
// flushed to disk.
int ReplaceFile(const std::string& path, std::string_view content);

// True when the file exists and its mode gives no one write permission
// (such as 0444): a mark that it is meant to stay as it is.
bool IsWriteProtected(const std::string& path);

// The folder part of a path: "." when it has none, "/" for the root.
std::string FolderOf(const std::string& path);

// The system's text for an errno value (or for the two codes above).
std::string ErrorText(int code);

}  // namespace platform
