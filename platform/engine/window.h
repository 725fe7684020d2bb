#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/image.h"

union SDL_Event;

namespace bw {

class Engine;
class InputSource;

/// The window around one engine: a portrait window (540 × 960 by default,
/// resizable, high-DPI aware) with an OpenGL ES 3.0 context through EGL, the
/// device, the GL renderer, and touch and mouse as the pointer. Opening the
/// window and attaching an engine are separate steps, so the engine can be
/// built on another thread while the driver loads.
class Window {
public:
    /// Opens the window titled `title` and its GL context, or nullptr with the
    /// reason in `error`; `width` by `height` screen points, or the default
    /// portrait size when either is 0. The sound device opens meanwhile on its
    /// own thread, and the GL renderer is made at once (`attach` reports its failure).
    static std::unique_ptr<Window> open(const std::string& title, std::string& error, int width = 0,
                                        int height = 0);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Gives `engine` this window's device, renderer, sound and input: the
    /// pointer, or `bot` when one is given (`--autoplay`). `appName` names the app's
    /// cache folder. False with the reason in `error` when the renderer cannot
    /// start. The engine must be destroyed before the window, or not at all.
    bool attach(Engine& engine, const std::string& appName, std::unique_ptr<InputSource> bot,
                std::string& error);
    /// Makes now, on the calling thread, what the first frames of `engine`'s
    /// open scene would otherwise make on first use on the window's thread:
    /// the pixels of its textures and the samples of its sounds. Called on the
    /// engine's own thread while the window opens, before it is attached.
    static void prepare(Engine& engine);
    /// Hands one window event to the pointer and the keyboard. True when it
    /// asks to quit (Escape, the back button).
    bool handle(const SDL_Event& event);
    /// Reads the frame presented next, before it is shown (`--screenshot`).
    void captureNextFrame() { capture_ = true; }
    /// The frame read by `captureNextFrame`, once presented, as PNG bytes
    /// (empty when no frame was read or it could not be encoded).
    std::vector<uint8_t> takeCapturePng();
    /// Waits until the GPU has drawn everything sent to it.
    void finish();

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    bool capture_ = false;
};

}  // namespace bw
