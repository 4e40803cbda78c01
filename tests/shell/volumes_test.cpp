/*
 * Checks the path from the kernel's mount table to the list of volumes and on to the volume that
 * holds a given path. ParseMountInfo turns text into entries, ListVolumes filters and orders them,
 * and VolumeIndexOf looks a path up in such a list. All input is made up here, so the results do
 * not depend on the machine's own mounts.
 */
#include "shell/volumes.h"

#include <gtest/gtest.h>

namespace morvik::shell {
namespace {

// A mountinfo line: id parent dev root mount-point options - type source options.
std::string Line(std::string_view root, std::string_view mount_point, std::string_view type,
                 std::string_view source) {
    // The shared:1 before the dash is an optional field, and mountinfo allows any number of those,
    // so type and source can only be found from the dash on.
    return "36 1 8:1 " + std::string(root) + " " + std::string(mount_point) +
           " rw,relatime shared:1 - " + std::string(type) + " " + std::string(source) + " rw\n";
}

TEST(ParseMountInfoTest, ReadsTheFieldsAfterTheOptionalOnesAndUnescapesBlanks) {
    // mountinfo writes a blank as the octal escape \040. The garbage between two good lines must
    // be skipped without ending the parse, hence two entries from three lines.
    const std::string text = Line("/", "/media/user/My\\040Disk", "vfat", "/dev/sdb1") +
                             "garbage line\n" + Line("/", "/", "ext4", "/dev/vda");
    const std::vector<MountEntry> mounts = ParseMountInfo(text);
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].mount_point, "/media/user/My Disk");
    EXPECT_EQ(mounts[0].fs_type, "vfat");
    EXPECT_EQ(mounts[0].source, "/dev/sdb1");
    EXPECT_EQ(mounts[0].root, "/");
    EXPECT_EQ(mounts[1].mount_point, "/");
}

TEST(ListVolumesTest, RootThenHomeThenRemovableThenOtherRealFileSystems) {
    const std::string text =
        Line("/", "/", "ext4", "/dev/vda") + Line("/", "/proc", "proc", "proc") +
        Line("/", "/dev/shm", "tmpfs", "tmpfs") + Line("/", "/srv/data", "xfs", "/dev/sdc1") +
        Line("/", "/media/user/USB", "vfat", "/dev/sdb1") +
        Line("/", "/run/media/user/CARD", "exfat", "/dev/mmcblk0p1") +
        Line("/", "/mnt/share", "nfs4", "server:/share") +
        Line("/", "/run/user/1000", "tmpfs", "tmpfs") +
        Line("/", "/boot/efi", "vfat", "/dev/vda1") +
        // A bind mount of a part of a file system is no volume of its own.
        Line("/containers/x", "/var/lib/x", "ext4", "/dev/vda") +
        Line("/", "/srv/data", "xfs", "/dev/sdc1");
    // The home directory is listed although nothing is mounted there, and loses its trailing
    // slash. /srv/data is mounted twice but appears once, and the last group is sorted by path,
    // not by order of mounting. The vfat at /boot/efi belongs to that group: the type alone does
    // not make a volume removable.
    EXPECT_EQ(
        ListVolumes(ParseMountInfo(text), "/home/user/"),
        (std::vector<std::string>{"/", "/home/user", "/media/user/USB", "/run/media/user/CARD",
                                  "/boot/efi", "/mnt/share", "/srv/data"}));
}

TEST(ListVolumesTest, AHomeThatIsTheRootOrUnknownIsNotListedTwice) {
    const std::vector<MountEntry> mounts = ParseMountInfo(Line("/", "/", "ext4", "/dev/vda"));
    EXPECT_EQ(ListVolumes(mounts, "/"), std::vector<std::string>{"/"});
    EXPECT_EQ(ListVolumes(mounts, ""), std::vector<std::string>{"/"});
    // Even without a single mount the root is listed, and a home that is no absolute path is left
    // out.
    EXPECT_EQ(ListVolumes({}, "relative"), std::vector<std::string>{"/"});
}

TEST(VolumeIndexOfTest, TheLongestRootOnComponentBoundariesHoldsThePath) {
    const std::vector<std::string> volumes = {"/", "/home/user", "/media/user/USB"};
    struct Case {
        const char* path;
        int index;
    };
    // /home/username falls to the root because the match with /home/user ends in the middle of a
    // component. A relative path lies on no volume and gives -1.
    for (const Case& c :
         {Case{"/", 0}, Case{"/tmp", 0}, Case{"/home/user", 1}, Case{"/home/user/docs", 1},
          Case{"/home/username", 0}, Case{"/media/user/USB/x", 2}, Case{"relative", -1}}) {
        EXPECT_EQ(VolumeIndexOf(volumes, c.path), c.index) << c.path;
    }
    // With no root in the list there is nothing to fall back on.
    EXPECT_EQ(VolumeIndexOf({"/home/user"}, "/tmp"), -1);
}

}  // namespace
}  // namespace morvik::shell
