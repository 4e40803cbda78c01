#include "shell/stay_on_top.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace morvik::shell {

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_query_tree_cookie_t cookie = xcb_query_tree(connection, window);
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return XCB_WINDOW_NONE;
    }
    const xcb_window_t root = reply->root;
    std::free(reply);
    return root;
}

// The window manager owns the state of a mapped window: the client asks it with a
// _NET_WM_STATE message to the root window. False when the request could not be made.
bool AskWindowManager(xcb_connection_t* connection, xcb_window_t window, bool above) {
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t state_above = Atom(connection, "_NET_WM_STATE_ABOVE");
    const xcb_window_t root = RootOf(connection, window);
    if (state == XCB_ATOM_NONE || state_above == XCB_ATOM_NONE || root == XCB_WINDOW_NONE) {
        return false;
    }
    constexpr std::uint32_t kRemove = 0;
    constexpr std::uint32_t kAdd = 1;
    constexpr std::uint32_t kFromApplication = 1;
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = state;
    message.data.data32[0] = above ? kAdd : kRemove;
    message.data.data32[1] = state_above;
    message.data.data32[2] = 0;
    message.data.data32[3] = kFromApplication;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

}  // namespace

void SetStaysOnTop(QWidget& window, bool on) {
    // QWidget::setWindowFlag would destroy and re-create the native window; overriding the
    // recorded flags does not, and a window created later is created with them.
    window.overrideWindowFlags(window.windowFlags().setFlag(Qt::WindowStaysOnTopHint, on));
    QWindow* handle = window.windowHandle();
    if (handle == nullptr) {
        return;
    }
    // Other platforms may offer the X11 interface too (offscreen does, without a connection).
    const auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection != nullptr && window.isVisible() &&
        AskWindowManager(connection, static_cast<xcb_window_t>(window.winId()), on)) {
        return;
    }
    // Elsewhere (and for a window not mapped yet) the platform window takes the new flags in
    // place; on Wayland nothing can make a window stay above.
    handle->setFlags(window.windowFlags());
}

}  // namespace morvik::shell
