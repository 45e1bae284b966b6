// The nine scenes of the show; show/ runs them in their order.
#pragma once

#include <cstdint>

// The brightness of each picture colour, (r + g + b) div 5; built by the picture reveal.
extern std::uint8_t Brightness[256];

void PlayTitleScene();
void PlayPictureReveal();
void PlayPictureSlideAndSettle();
void PlayPictureFadeIn();
void PlayRippleScene();
void PlayCurtainScene();
void PlayErosionScene();
void PlayWipeTransitions();
void PlayFinale();
