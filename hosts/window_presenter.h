// The window's picture: drawn by the graphics card through an SDL renderer where there is one,
// otherwise scaled by the processor into the window's framebuffer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/window_overlay.h"
#include "output/scaler.h"

class WindowPresenter {
 public:
  explicit WindowPresenter(ScaleFilter filter) : filter_(filter) {}
  ~WindowPresenter() { Close(); }

  // Chooses how to draw into `window`; false when nothing can.
  bool Open(SDL_Window* window);
  // Lets go of the renderer and its textures before the window goes.
  void Close();
  // The page's indices through the DAC's colours, scaled into the window, and the overlays
  // asked for over them.
  void Present(const std::uint8_t* pixels, const std::uint8_t* palette,
               const Overlays& overlays = {});

  // The size in pixels of the output last presented into, which may have more pixels than the
  // window has points.
  int Width() const { return width_; }
  int Height() const { return height_; }

  // For the statistics: what draws the picture, and whether it waits for the display's vsync.
  std::string Drawing() const;
  bool Vsync() const;

 private:
  void PresentThroughRenderer(const std::uint8_t* pixels, const std::uint8_t* palette,
                              const Overlays& overlays);
  void DrawByProcessor(const std::uint8_t* pixels, const Uint32* colours, const SDL_Rect& rect);
  void DrawByCard(const std::uint8_t* pixels, const Uint32* colours, const SDL_Rect& rect);
  void PresentIntoFramebuffer(const std::uint8_t* pixels, const std::uint8_t* palette,
                              const Overlays& overlays);
  void CopyBox(const OverlayBox& box, SDL_Texture*& texture);
  bool Prescale(const SDL_Rect& rect);
  bool FramebufferUsable() const;

  const ScaleFilter filter_;
  SDL_Window* window_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  SDL_Renderer* renderer_ = nullptr;
  SDL_RendererInfo info_{};
  SDL_Texture* source_ = nullptr;
  SDL_Texture* prescale_ = nullptr;
  SDL_Texture* drawn_ = nullptr;  // the crt look as the processor drew it
  int drawnWidth_ = 0;
  int drawnHeight_ = 0;
  int prescaleAcross_ = 0;
  int prescaleDown_ = 0;
  std::vector<SDL_Texture*> boxes_;  // the overlay's boxes, for the renderer
  std::optional<Scaler> scaler_;     // where no renderer draws, and for the crt look
};
