// How long the window takes to appear: starts the real executable on an X display and measures from the
// moment before it is started to the moment its main window is mapped (the X server's MapNotify for a
// top-level window), and on to the window's first paint (the first row of the window's contents that
// differs from its background, looked at every millisecond). Each run ends the program again.
//
//   window_startup [--runs N] PROGRAM [ARG...]
//
// Prints one line per run ("mapped 0.312 s, painted 0.318 s") and the medians. DISPLAY names the display
// (bench/window-startup.sh starts an Xvfb for it).

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Whether the window shows more than one colour: a window not yet painted is all its background.
bool painted(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (geometry == nullptr) {
        return false;
    }
    const std::uint16_t width = geometry->width;
    const std::uint16_t height = geometry->height;
    std::free(geometry);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
        nullptr);
    if (image == nullptr) {
        return false;
    }
    const std::uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    bool differs = false;
    for (int i = 4; i + 4 <= length && !differs; i += 4) {
        differs = std::memcmp(data, data + i, 4) != 0;
    }
    std::free(image);
    return differs;
}

struct Run {
    double mapped = -1;
    double painted = -1;
};

Run runOnce(xcb_connection_t* connection, xcb_window_t root, char** argv) {
    Run run;
    const Clock::time_point start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(argv[0], argv);
        std::perror(argv[0]);
        ::_exit(127);
    }
    xcb_window_t window = XCB_NONE;
    while (window == XCB_NONE) {
        xcb_generic_event_t* event = xcb_wait_for_event(connection);
        if (event == nullptr) {
            break;
        }
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (map->event == root && !map->override_redirect) {
                window = map->window;
                run.mapped = secondsSince(start);
            }
        }
        std::free(event);
    }
    while (window != XCB_NONE && secondsSince(start) < 10) {
        if (painted(connection, window)) {
            run.painted = secondsSince(start);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Whatever the program mapped while it closed is not the next run's window.
    xcb_flush(connection);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        std::free(event);
    }
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

} // namespace

int main(int argc, char** argv) {
    int runs = 10;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--runs") {
        runs = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: window_startup [--runs N] PROGRAM [ARG...]\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "window_startup: no X display (DISPLAY)\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::vector<double> mapped;
    std::vector<double> paintedAt;
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(connection, root, argv + first);
        std::printf("mapped %.3f s, painted %.3f s\n", run.mapped, run.painted);
        std::fflush(stdout);
        mapped.push_back(run.mapped);
        paintedAt.push_back(run.painted);
    }
    std::printf("median of %d: mapped %.3f s, painted %.3f s (min %.3f, max %.3f)\n", runs, median(mapped),
                median(paintedAt), *std::min_element(mapped.begin(), mapped.end()),
                *std::max_element(mapped.begin(), mapped.end()));
    xcb_disconnect(connection);
    return 0;
}
