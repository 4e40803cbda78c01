#pragma once

#include <string>

namespace morvik::files {

// The command ids of the three file commands.
inline constexpr unsigned ID_FILE_RESTORE = 32768;
inline constexpr unsigned ID_FILE_ENCRYPT = 32769;
inline constexpr unsigned ID_FILE_SIMPLE_ENCRYPT = 32770;

// The state that the main window shares with the file commands and the drop batches. The
// GUI's main frame owns one; the commands read and change it.
struct MainFrameState {
    // Drag-and-drop mode and its three processing modes: at most one mode flag is set, and
    // only while m_bDragDrop is.
    bool m_bDragDrop = false;
    bool m_bSimpleMode = false;
    bool m_bEncryptMode = false;
    bool m_bRestoreMode = false;
    // The processing mode last selected in drag-and-drop mode.
    unsigned m_nCurrentCommand = ID_FILE_RESTORE;

    // The five options, read from the settings when the main window is created.
    int m_nDeleteOriginal = 2;   // after simple encryption: 0 keep, 1 delete, 2 ask
    int m_nDeleteEncrypted = 2;  // after restoring: 0 keep, 1 delete, 2 ask
    int m_bLhaCompress = 0;      // compress with LHA before encrypting
    int m_bLhaExtract = 0;       // extract a restored LHA archive
    int m_nLhaMode = 1;          // several files: 0 an archive each, 1 one archive for all

    // Set while a temporary archive of the running command waits to be deleted; never set
    // when no command runs.
    bool m_bRemoveTempArchive = false;
    // The working directory, copied from the path label when a command needs it.
    std::string m_szWorkDir;
    // The owner's code, established by the password gate at start-up and never changed.
    std::string m_strOwnerCode;
};

}  // namespace morvik::files
