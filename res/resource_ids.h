#pragma once

// Numbers of the resources and of the controls, commands and strings they refer to. The numbers
// are part of the program's interface: handlers find their controls by these ids, and radio
// groups rely on consecutive ids (first id + value).

namespace morvik::res {

// Dialog results and the two standard buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDRETRY = 4;
// A control that no handler refers to.
inline constexpr int IDC_STATIC = -1;

// Menu 2, accelerator table 2, toolbar bitmap 2, icon 2 and string 2 of the main frame.
inline constexpr int IDR_MAINFRAME = 2;
// The icon of the About box.
inline constexpr int IDI_ABOUT = 124;

// Dialog templates.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_PASSWORD_REGISTER = 104;
inline constexpr int IDD_ENCRYPT = 105;
inline constexpr int IDD_FILE_BROWSER = 113;
inline constexpr int IDD_DELETE_OPTIONS = 115;
inline constexpr int IDD_COMPRESS_OPTIONS = 116;
inline constexpr int IDD_ARCHIVE_NAME = 117;
inline constexpr int IDD_STARTUP_PASSWORD = 125;

// Controls of the start-up password (125) and registration (104) dialogs.
inline constexpr int IDC_PASSWORD = 109;
inline constexpr int IDC_CODE = 111;
inline constexpr int IDC_HIDE_INPUT = 142;

// Controls of the About box (100).
inline constexpr int IDC_COPY = 112;
inline constexpr int IDC_OWNER_CODE = 114;

// Controls of the recipient dialog (105).
inline constexpr int IDC_FILE_NAME = 104;
inline constexpr int IDC_RECIPIENT_CODE = 105;

// Controls of the delete options dialog (115): two radio groups, id = first + value.
inline constexpr int IDC_KEEP_ORIGINAL = 126;
inline constexpr int IDC_DELETE_ORIGINAL = 127;
inline constexpr int IDC_ASK_ORIGINAL = 128;
inline constexpr int IDC_KEEP_ENCRYPTED = 129;
inline constexpr int IDC_DELETE_ENCRYPTED = 130;
inline constexpr int IDC_ASK_ENCRYPTED = 131;
inline constexpr int IDC_SAVE_DELETE_OPTIONS = 132;

// Controls of the compression options dialog (116): radio group id = 134 + mode; the group
// box and its two notes are consecutive (146, 147, 148).
inline constexpr int IDC_LHA_COMPRESS = 133;
inline constexpr int IDC_EACH_FILE = 134;
inline constexpr int IDC_ALL_FILES = 135;
inline constexpr int IDC_SAVE_COMPRESS_OPTIONS = 137;
inline constexpr int IDC_LHA_EXTRACT = 140;
inline constexpr int IDC_MODE_GROUP = 146;
inline constexpr int IDC_EACH_FILE_NOTE = 147;
inline constexpr int IDC_ALL_FILES_NOTE = 148;

// Control of the archive name dialog (117).
inline constexpr int IDC_ARCHIVE_NAME = 138;

// Controls of the file browser view (113).
inline constexpr int IDC_DIRECTORY_LIST = 123;
inline constexpr int IDC_DRIVE_BOX = 124;
inline constexpr int IDC_PATH_LABEL = 125;
inline constexpr int IDC_DELETE_LABEL = 145;
inline constexpr int IDC_LHA_LABEL = 147;

// Commands of the menu, the toolbar and the accelerators.
inline constexpr int ID_SEPARATOR = 0;
inline constexpr int ID_FILE_RESTORE = 32768;
inline constexpr int ID_FILE_ENCRYPT = 32769;
inline constexpr int ID_FILE_SIMPLE_ENCRYPT = 32770;
inline constexpr int ID_REGISTER_PASSWORD = 32772;
inline constexpr int ID_VIEW_STAY_FRONT = 32773;
inline constexpr int ID_OPTION_DELETE = 32774;
inline constexpr int ID_OPTION_COMPRESS = 32775;
inline constexpr int ID_VIEW_FIXED_SIZE = 32776;
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

// Strings that are not command prompts. The framework's own strings keep the framework's ids.
inline constexpr int IDS_CANNOT_ACCESS_DRIVE = 3;
inline constexpr int IDS_APP_TITLE = 57344;
inline constexpr int IDS_IDLE_MESSAGE = 57345;
inline constexpr int IDS_FAILED_TO_CREATE_DOC = 61700;
inline constexpr int IDS_PARSE_STRING_SIZE = 61716;

// The program's own messages, titles and labels.
inline constexpr int IDS_NO_PASSWORD_REGISTERED = 1000;
inline constexpr int IDS_WRONG_PASSWORD = 1001;
inline constexpr int IDS_PASSWORD_TOO_LONG = 1002;
inline constexpr int IDS_PASSWORD_TOO_SHORT = 1003;
inline constexpr int IDS_OVERWRITE_CODE = 1004;
inline constexpr int IDS_PASSWORD_NOT_CP932 = 1005;
inline constexpr int IDS_DRIVE_CHANGE_FAILED = 1006;
inline constexpr int IDS_ARCHIVE_NAME_PROMPT = 1007;

inline constexpr int IDS_TITLE_RESTORE = 1010;
inline constexpr int IDS_TITLE_ENCRYPT = 1011;
inline constexpr int IDS_TITLE_SIMPLE_ENCRYPT = 1012;

inline constexpr int IDS_LABEL_DELETE_NO = 1020;
inline constexpr int IDS_LABEL_DELETE_YES = 1021;
inline constexpr int IDS_LABEL_DELETE_ASK = 1022;
inline constexpr int IDS_LABEL_EXTRACT_YES = 1023;
inline constexpr int IDS_LABEL_EXTRACT_NO = 1024;
inline constexpr int IDS_LABEL_COMPRESS_NO = 1025;
inline constexpr int IDS_LABEL_COMPRESS_EACH = 1026;
inline constexpr int IDS_LABEL_COMPRESS_ALL = 1027;

inline constexpr int IDS_SELECT_FILE_TO_ENCRYPT = 1030;
inline constexpr int IDS_SELECT_FILE_TO_SIMPLE_ENCRYPT = 1031;
inline constexpr int IDS_SELECT_FILE_TO_RESTORE = 1032;
inline constexpr int IDS_FILTER_ENCRYPT = 1033;
inline constexpr int IDS_FILTER_RESTORE = 1034;

// Messages of the processing commands; %1 is a path or an archive name.
inline constexpr int IDS_NO_CODE_REGISTERED = 1040;
inline constexpr int IDS_ENCRYPTION_CANCELLED = 1041;
inline constexpr int IDS_COMPRESSION_CANCELLED = 1042;
inline constexpr int IDS_STATUS_COMPRESSING = 1043;
inline constexpr int IDS_STATUS_PROCESSING = 1044;
inline constexpr int IDS_STATUS_RESTORING = 1045;
inline constexpr int IDS_STATUS_EXTRACTING = 1046;
inline constexpr int IDS_ASK_DELETE = 1047;
inline constexpr int IDS_WRITE_ERROR = 1048;
inline constexpr int IDS_CANNOT_RESTORE = 1049;
inline constexpr int IDS_RESTORE_TARGET_EXISTS = 1050;
inline constexpr int IDS_EXTRACTION_FAILED = 1051;
inline constexpr int IDS_ADD_TO_ARCHIVE_CONTINUE = 1052;
inline constexpr int IDS_ADD_TO_ARCHIVE = 1053;
inline constexpr int IDS_ARCHIVE_OR_ENCRYPTED_FOUND = 1054;
inline constexpr int IDS_OUTPUT_NAME_TAKEN = 1055;
inline constexpr int IDS_UNUSABLE_CODE = 1056;
inline constexpr int IDS_NAME_CANNOT_BE_STORED = 1057;
inline constexpr int IDS_RESTORE_NOT_VERIFIED = 1058;

// The main window's own texts: a file error that a command does not handle (%1 the file, %2
// the system's reason), and the refusal of a command or drop while work runs.
inline constexpr int IDS_FILE_ERROR = 1060;
inline constexpr int IDS_COMMAND_RUNNING = 1061;

}  // namespace morvik::res
