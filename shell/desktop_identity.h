#pragma once

namespace morvik::shell {

// The desktop file's ID, reverse-DNS as freedesktop.org's desktop entry rules ask: the name
// of the desktop entry (desktop/org.morvik.Morvik.desktop), the AppStream component and the
// Wayland app id.
inline constexpr const char* kDesktopFileId = "org.morvik.Morvik";

// Tells Qt the desktop file's ID before QApplication exists, so that the windows' Wayland app
// id and the class of their X11 WM_CLASS (the desktop file's StartupWMClass) both name it and
// desktops find the entry, its name and icon, for the running program.
void PublishDesktopIdentity();

}  // namespace morvik::shell
