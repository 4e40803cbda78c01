/*
 * Works out from the kernel's mount table which directories to offer as volumes.
 * ListMountedVolumes reads the table and HOME, ParseMountInfo turns the text into entries, and
 * ListVolumes filters and orders them: root, home, removable media, then the rest. VolumeIndexOf
 * answers with a position in such a list, which means nothing for a list built at another time.
 * Parsing and listing work on their arguments alone, so they can be run on any text.
 */
#include "shell/volumes.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace morvik::shell {

namespace {

// mountinfo writes space, tab, newline and backslash as a backslash and three octal digits.
std::string Unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits after it is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(),
                                                  [](char c) { return c >= '0' && c <= '7'; })) {
                // For "My\040Disk" the digits give 0 * 64 + 4 * 8 + 0 = 32, a space.
                out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 +
                                                (digits[2] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// The fields are views into line and live no longer than its text. Splitting must come before
// Unescape, or a space in a mount point would break it in two.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        if (end > pos) {
            fields.push_back(line.substr(pos, end - pos));
        }
        pos = end;
    }
    return fields;
}

// Matches whole path components: "/media/a" is under "/media", "/media2" is not. A directory is
// under itself. Except for "/", dir must not end in a slash, because the character after it is
// expected to be one.
bool IsUnder(std::string_view path, std::string_view dir) {
    if (dir == "/") {
        return !path.empty() && path.front() == '/';
    }
    return path.size() >= dir.size() && path.substr(0, dir.size()) == dir &&
           (path.size() == dir.size() || path[dir.size()] == '/');
}

bool IsNetworkFileSystem(std::string_view type) {
    constexpr std::array<std::string_view, 7> kTypes = {"nfs",   "nfs4",       "cifs", "smb3",
                                                        "smbfs", "fuse.sshfs", "9p"};
    return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

// The system's own trees: whatever is mounted there is no place for a person's files.
bool IsSystemTree(std::string_view mount_point) {
    // Must come first: "/run" in the list below would otherwise take in the removable media
    // mounted here.
    if (IsUnder(mount_point, "/run/media")) {
        return false;
    }
    constexpr std::array<std::string_view, 5> kTrees = {"/proc", "/sys", "/dev", "/run", "/snap"};
    return std::any_of(kTrees.begin(), kTrees.end(),
                       [&](std::string_view tree) { return IsUnder(mount_point, tree); });
}

// Pseudo file systems usually have a bare name such as "tmpfs" as their source and so drop out.
bool IsRealFileSystem(const MountEntry& mount) {
    return mount.source.starts_with("/dev/") || IsNetworkFileSystem(mount.fs_type);
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        const std::vector<std::string_view> fields = SplitFields(line);
        // id parent major:minor root mount-point options [optional...] - type source options
        const auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
        // The number of optional fields varies, so type and source are counted from the dash. The
        // shortest accepted start is "40 1 8:3 / /data rw -", with the dash at index 6, and two
        // more fields must follow it. Other lines, empty ones included, are skipped.
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 3 ||
            dash - fields.begin() < 6) {
            continue;
        }
        mounts.push_back(MountEntry{Unescape(fields[4]), Unescape(fields[3]),
                                    std::string(*(dash + 1)), Unescape(*(dash + 2))});
    }
    return mounts;
}

std::vector<std::string> ListVolumes(const std::vector<MountEntry>& mounts, std::string_view home) {
    std::vector<std::string> volumes{"/"};
    if (!home.empty() && home != "/" && home.front() == '/') {
        std::string trimmed(home);
        // IsUnder and the search for duplicates compare plain text, so "/home/ann/" has to become
        // "/home/ann".
        while (trimmed.size() > 1 && trimmed.back() == '/') {
            trimmed.pop_back();
        }
        volumes.push_back(trimmed);
    }
    std::vector<std::string> removable;
    std::vector<std::string> others;
    for (const MountEntry& mount : mounts) {
        // A root other than "/" means that only part of a file system is mounted there, as with a
        // bind mount.
        if (mount.root != "/" || !IsRealFileSystem(mount) || IsSystemTree(mount.mount_point) ||
            mount.mount_point.empty() || mount.mount_point.front() != '/') {
            continue;
        }
        if (IsUnder(mount.mount_point, "/media") || IsUnder(mount.mount_point, "/run/media")) {
            removable.push_back(mount.mount_point);
        } else {
            others.push_back(mount.mount_point);
        }
    }
    // Sorting each group by itself keeps removable media ahead and makes the order independent of
    // the mount order. A path already listed, such as a home on its own partition, is not added
    // again.
    for (std::vector<std::string>* group : {&removable, &others}) {
        std::sort(group->begin(), group->end());
        for (std::string& path : *group) {
            if (std::find(volumes.begin(), volumes.end(), path) == volumes.end()) {
                volumes.push_back(std::move(path));
            }
        }
    }
    return volumes;
}

// If the table cannot be read, its text stays empty and the list still holds the root and a usable
// home.
std::vector<std::string> ListMountedVolumes() {
    std::ifstream file("/proc/self/mountinfo");
    std::ostringstream text;
    text << file.rdbuf();
    const char* home = std::getenv("HOME");
    return ListVolumes(ParseMountInfo(text.str()), home != nullptr ? home : "");
}

// The longest match wins: "/home/ann/x" is under both "/" and "/home/ann", and length 9 beats 1.
// Answers -1 if no volume contains the path. The comparison is textual and resolves neither links
// nor "..".
int VolumeIndexOf(const std::vector<std::string>& volumes, std::string_view path) {
    int best = -1;
    std::size_t best_length = 0;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        if (IsUnder(path, volumes[i]) && (best < 0 || volumes[i].size() > best_length)) {
            best = static_cast<int>(i);
            best_length = volumes[i].size();
        }
    }
    return best;
}

// Opening the directory tests the right to list it as well as its existence, for this moment only.
bool IsVolumeReadable(const std::string& root) {
    DIR* dir = ::opendir(root.c_str());
    if (dir == nullptr) {
        return false;
    }
    ::closedir(dir);
    return true;
}

}  // namespace morvik::shell
