#pragma once

#include <string>
#include <string_view>
#include <vector>

// The volumes that the file browser's volume box lists. There are no drive letters here: a
// volume is shown by its root path. No Qt, so that the rules can be tested alone.

namespace morvik::shell {

// One line of /proc/self/mountinfo, as far as the listing needs it.
struct MountEntry {
    std::string mount_point;  // unescaped
    std::string root;         // the part of the file system mounted there ("/" for all of it)
    std::string fs_type;
    std::string source;
};

// Parses the text of /proc/self/mountinfo; malformed lines are left out.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The volumes to offer, in the box's order: "/" first, then the user's home (when it is not
// "/"), then mounted removable media (under /media and /run/media), then the other real file
// systems (block devices and network file systems), each group sorted by path. Pseudo file
// systems, the system's own trees (/proc, /sys, /dev, /run) and bind mounts of a part of a file
// system are left out, and every path appears once.
std::vector<std::string> ListVolumes(const std::vector<MountEntry>& mounts, std::string_view home);

// The volumes of this machine now: /proc/self/mountinfo and $HOME.
std::vector<std::string> ListMountedVolumes();

// The index of the volume that holds path: the listed root that is the longest leading part of
// it, on component boundaries. -1 when none does (a list without "/").
int VolumeIndexOf(const std::vector<std::string>& volumes, std::string_view path);

// Whether a volume's root can be listed now; an unreadable volume is the old unreadable drive.
bool IsVolumeReadable(const std::string& root);

}  // namespace morvik::shell
