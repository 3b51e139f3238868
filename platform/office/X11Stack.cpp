/*
 * Asks the X server for its window tree, climbing from a window to its ancestor just below the
 * root or listing the root's children in stacking order.
 */
#include "platform/office/X11Stack.h"

#include <QGuiApplication>

#include <cstdlib>

namespace quor::office::x11 {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t stackedWindow(xcb_connection_t* c, xcb_window_t w, xcb_window_t* root)
{
    // Each step is a round trip to the server; the limit of 32 ends the climb in any case.
    for (int depth = 0; depth < 32; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!tree)
            return 0;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t top = tree->root;
        std::free(tree);
        if (parent == top || parent == XCB_NONE) {
            if (root)
                *root = top;
            return w;
        }
        w = parent;
    }
    return 0;
}

std::vector<xcb_window_t> stack(xcb_connection_t* c, xcb_window_t root)
{
    std::vector<xcb_window_t> order;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        order.assign(children, children + xcb_query_tree_children_length(tree));
        // The children pointer points into the reply, so they are copied out before it is freed. A
        // failed query gives an empty list.
        std::free(tree);
    }
    return order;
}

} // namespace quor::office::x11
