#include "cli/commands.h"

#include <array>

namespace morvik::cli {

std::span<const Command> Commands() {
    static constexpr std::array kCommands = {
        Command{"code", "", "read a password from standard input and print its public key code",
                &RunCode},
        Command{"register", "[--force]",
                "register the password's code as the owner's code (OWNER) and print it; the\n"
                "      password has 5 to 20 bytes in CP932; --force replaces a registered code",
                &RunRegister},
        Command{
            "encrypt",
            "(--to CODE | --self) [--compress | --compress-all NAME.LZH] [--out-dir DIR]\n"
            "          FILE...",
            "encrypt each FILE for CODE, or for the owner's code, into DIR (default: the\n"
            "      current directory) as its name with the extension AN (ANGOFILE.n when that\n"
            "      is taken); --compress packs each file into an LHA archive of its own first,\n"
            "      --compress-all packs all files into one archive NAME.LZH (made in $TMPDIR\n"
            "      and removed afterwards); the inputs are never deleted",
            &RunEncrypt},
        Command{"restore", "[--extract] [--out-dir DIR] FILE.AN...",
                "check the password against the owner's code, then restore each file under the\n"
                "      name it was encrypted with into DIR (default: the current directory);\n"
                "      existing files are never overwritten; --extract unpacks a restored LHA\n"
                "      archive into DIR and removes the archive when every member came out",
                &RunRestore},
    };
    return kCommands;
}

}  // namespace morvik::cli
