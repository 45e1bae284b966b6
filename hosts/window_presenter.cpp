// The window's picture, through a renderer or the processor's scaler.
#include "hosts/window_presenter.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "display/display.h"
#include "output/colours.h"

namespace {

// Whether OpenGL could draw on a graphics card here: Mesa draws on one through a render node of
// the kernel, NVIDIA's driver through a device of its own. Without either, OpenGL is drawn by the
// processor, and loading it only to learn that takes a tenth of a second at start-up.
bool GraphicsCardPresent() {
#ifdef __linux__
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return std::filesystem::exists("/dev/nvidiactl", error);
#else
  return true;
#endif
}

bool DrawnByProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = getString != nullptr ? getString(GL_RENDERER) : nullptr;
  if (name == nullptr) return false;
  const std::string text = reinterpret_cast<const char*>(name);
  for (const char* rasteriser : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (text.find(rasteriser) != std::string::npos) return true;
  }
  return false;
}

// A box blended into the framebuffer's pixels of four 8-bit channels, cut to the surface.
void BlendBox(const OverlayBox& box, SDL_Surface& surface) {
  const SDL_PixelFormat& format = *surface.format;
  const int shifts[3] = {format.Rshift, format.Gshift, format.Bshift};
  const int left = std::max(box.x, 0);
  const int right = std::min(box.x + box.width, surface.w);
  for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, surface.h); ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface.pixels) +
                                          static_cast<std::ptrdiff_t>(y) * surface.pitch);
    const std::uint32_t* source =
        box.pixels.data() + static_cast<std::ptrdiff_t>(y - box.y) * box.width - box.x;
    for (int x = left; x < right; ++x) {
      const std::uint32_t over = source[x];
      const std::uint32_t alpha = over >> 24;
      Uint32 blended = format.Amask;
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t top = over >> (16 - 8 * c) & 0xFF;
        const std::uint32_t under = row[x] >> shifts[c] & 0xFF;
        blended |= (top * alpha + under * (255 - alpha) + 127) / 255 << shifts[c];
      }
      row[x] = blended;
    }
  }
}

// Where the look puts the picture in an output of width × height.
SDL_Rect PictureIn(ScaleFilter filter, int width, int height) {
  const PictureRect area = PictureArea(filter, width, height);
  return {area.x, area.y, area.width, area.height};
}

}  // namespace

// The graphics card draws the picture where there is one, with vsync. Where OpenGL would be drawn
// by the processor anyway (Mesa's llvmpipe on a machine without a card, as under Xvfb), the
// processor scales the picture itself into the window's framebuffer: the same picture for a
// fraction of the work. SDL_RENDER_DRIVER names a renderer to use in any case.
bool WindowPresenter::Open(SDL_Window* window) {
  window_ = window;
  const bool named = SDL_getenv("SDL_RENDER_DRIVER") != nullptr;
  if (!named && !GraphicsCardPresent() && FramebufferUsable()) return true;
  renderer_ = SDL_CreateRenderer(
      window_, -1,
      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ != nullptr && !named && DrawnByProcessor(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (renderer_ == nullptr && !named && FramebufferUsable()) return true;
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) return false;
  SDL_GetRendererInfo(renderer_, &info_);
  source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              ScreenWidth, ScreenHeight);
  if (source_ == nullptr) return false;
  SDL_SetTextureScaleMode(
      source_, filter_ == ScaleFilter::Smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return true;
}

void WindowPresenter::Close() {
  for (SDL_Texture* box : boxes_) SDL_DestroyTexture(box);
  boxes_.clear();
  if (prescale_ != nullptr) SDL_DestroyTexture(prescale_);
  if (drawn_ != nullptr) SDL_DestroyTexture(drawn_);
  if (source_ != nullptr) SDL_DestroyTexture(source_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  prescale_ = nullptr;
  drawn_ = nullptr;
  source_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void WindowPresenter::Present(const std::uint8_t* pixels, const std::uint8_t* palette,
                              const Overlays& overlays) {
  if (renderer_ != nullptr) {
    PresentThroughRenderer(pixels, palette, overlays);
  } else {
    PresentIntoFramebuffer(pixels, palette, overlays);
  }
}

std::string WindowPresenter::Drawing() const {
  return renderer_ != nullptr ? std::string(info_.name) + " renderer" : "scaled by the processor";
}

// SDL's own renderer claims vsync, but the framebuffer it draws into has none.
bool WindowPresenter::Vsync() const {
  return renderer_ != nullptr && (info_.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
         std::strcmp(info_.name, "software") != 0;
}

void WindowPresenter::PresentThroughRenderer(const std::uint8_t* pixels,
                                             const std::uint8_t* palette,
                                             const Overlays& overlays) {
  Uint32 colours[256];
  PackColours(palette, {16, 8, 0, 0xFF000000u}, colours);  // as ARGB8888
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  width_ = width;
  height_ = height;
  const SDL_Rect rect = PictureIn(filter_, width, height);
  if (filter_ == ScaleFilter::Crt) {
    DrawByProcessor(pixels, colours, rect);
  } else {
    DrawByCard(pixels, colours, rect);
  }
  const std::vector<OverlayBox> boxes =
      DrawOverlay(overlays, width, height, PictureArea(filter_, width, height));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (i == boxes_.size()) boxes_.push_back(nullptr);
    CopyBox(boxes[i], boxes_[i]);
  }
  SDL_RenderPresent(renderer_);
}

// The crt look is drawn by the processor into a texture of the picture's size, which the card
// copies as it is.
void WindowPresenter::DrawByProcessor(const std::uint8_t* pixels, const Uint32* colours,
                                      const SDL_Rect& rect) {
  if (drawn_ == nullptr || drawnWidth_ != rect.w || drawnHeight_ != rect.h) {
    if (drawn_ != nullptr) SDL_DestroyTexture(drawn_);
    drawn_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               rect.w, rect.h);
    if (drawn_ == nullptr) return;
    drawnWidth_ = rect.w;
    drawnHeight_ = rect.h;
    scaler_.emplace(rect.w, rect.h, filter_, 4, ChannelBytes{2, 1, 0});  // ARGB8888's bytes
  }
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(drawn_, nullptr, &texels, &pitch) != 0) return;
  scaler_->Draw(pixels, reinterpret_cast<const std::uint8_t*>(colours),
                static_cast<std::uint8_t*>(texels), pitch);
  SDL_UnlockTexture(drawn_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, drawn_, nullptr, &rect);
}

// The other looks are scaled by the card from a texture of the screen: integer's blocks by its
// nearest texel at a whole-number scale, which repeats every pixel exactly.
void WindowPresenter::DrawByCard(const std::uint8_t* pixels, const Uint32* colours,
                                 const SDL_Rect& rect) {
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(source_, nullptr, &texels, &pitch) != 0) return;
  for (int y = 0; y < ScreenHeight; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(texels) + y * pitch);
    const std::uint8_t* indices = pixels + y * ScreenWidth;
    for (int x = 0; x < ScreenWidth; ++x) row[x] = colours[indices[x]];
  }
  SDL_UnlockTexture(source_);

  SDL_Texture* picture = source_;
  if (filter_ == ScaleFilter::Sharp && Prescale(rect)) {
    SDL_SetRenderTarget(renderer_, prescale_);
    SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    picture = prescale_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, picture, nullptr, &rect);
}

// A box through a texture of its size, blended over the picture.
void WindowPresenter::CopyBox(const OverlayBox& box, SDL_Texture*& texture) {
  int width = 0;
  int height = 0;
  if (texture != nullptr) SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
  if (texture == nullptr || width != box.width || height != box.height) {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                box.width, box.height);
    if (texture == nullptr) return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  }
  SDL_UpdateTexture(texture, nullptr, box.pixels.data(), box.width * 4);
  const SDL_Rect place{box.x, box.y, box.width, box.height};
  SDL_RenderCopy(renderer_, texture, nullptr, &place);
}

void WindowPresenter::PresentIntoFramebuffer(const std::uint8_t* pixels,
                                             const std::uint8_t* palette,
                                             const Overlays& overlays) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made anew after a resize
  if (surface == nullptr) return;
  width_ = surface->w;
  height_ = surface->h;
  const SDL_Rect rect = PictureIn(filter_, surface->w, surface->h);
  const int right = rect.x + rect.w;
  const int bottom = rect.y + rect.h;
  const SDL_Rect bars[4] = {{0, 0, surface->w, rect.y},
                            {0, bottom, surface->w, surface->h - bottom},
                            {0, rect.y, rect.x, rect.h},
                            {right, rect.y, surface->w - right, rect.h}};
  SDL_FillRects(surface, bars, 4, SDL_MapRGB(surface->format, 0, 0, 0));
  // The framebuffer's pixels have 8-bit channels (FramebufferUsable), where SDL_MapRGB puts
  // each component whole at its shift and sets the alpha bits.
  const SDL_PixelFormat& format = *surface->format;
  Uint32 colours[256];
  PackColours(palette, {format.Rshift, format.Gshift, format.Bshift, format.Amask}, colours);
  if (!scaler_ || scaler_->Width() != rect.w || scaler_->Height() != rect.h) {
    scaler_.emplace(
        rect.w, rect.h, filter_, 4,
        ChannelBytes{format.Rshift / 8, format.Gshift / 8, format.Bshift / 8});  // little-endian
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  scaler_->Draw(pixels, reinterpret_cast<const std::uint8_t*>(colours),
                static_cast<std::uint8_t*>(surface->pixels) + rect.y * surface->pitch + rect.x * 4,
                surface->pitch);
  const PictureRect area = PictureArea(filter_, surface->w, surface->h);
  for (const OverlayBox& box : DrawOverlay(overlays, surface->w, surface->h, area)) {
    BlendBox(box, *surface);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window_);
}

// The texture of the sharp filter's whole-number enlargement, made anew when the size changes.
bool WindowPresenter::Prescale(const SDL_Rect& rect) {
  int across = PrescaleFactor(rect.w, ScreenWidth);
  int down = PrescaleFactor(rect.h, ScreenHeight);
  if (info_.max_texture_width > 0) across = std::min(across, info_.max_texture_width / 320);
  if (info_.max_texture_height > 0) down = std::min(down, info_.max_texture_height / 200);
  if (prescale_ != nullptr && across == prescaleAcross_ && down == prescaleDown_) return true;
  if (prescale_ != nullptr) SDL_DestroyTexture(prescale_);
  prescale_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                ScreenWidth * across, ScreenHeight * down);
  if (prescale_ == nullptr) return false;
  SDL_SetTextureScaleMode(prescale_, SDL_ScaleModeLinear);
  prescaleAcross_ = across;
  prescaleDown_ = down;
  return true;
}

// The scaler writes 32-bit pixels of four 8-bit channels.
bool WindowPresenter::FramebufferUsable() const {
  const SDL_Surface* surface = SDL_GetWindowSurface(window_);
  return surface != nullptr && surface->format->BytesPerPixel == 4 &&
         SDL_PIXELLAYOUT(surface->format->format) == SDL_PACKEDLAYOUT_8888;
}
