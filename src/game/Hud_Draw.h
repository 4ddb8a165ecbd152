// What obj_gui's draw event shows over a level: the wreck fade, the star,
// clock or hit panel, the objective panel and the frame rate, then the arrows
// at the view's edge towards what the player still has to reach. The code
// runs in the frame of the draw event that calls it.
#pragma once

#include <cstdint>

class CInstance;

void Hud_DrawPanels(CInstance* self, CInstance* other);
void Hud_DrawArrows(CInstance* self, CInstance* other);

// The display's arrow margin and scale (`width`, `scale`) copied into the
// instance an arrow leads to.
void Hud_CopyArrowSize(CInstance* pointed, CInstance* gui);
// One arrow for `pointed`, with the margin and scale it holds: placed at the edge
// of view 0 nearest to it, turned towards it, and drawn with `sprite` unless
// its bounding box shows in the view. Writes its dx, dy and angle.
void Hud_PlaceArrow(CInstance* pointed, int32_t sprite);

// Keycaps and direction markers show while the HUD is on and the ship is
// not wrecked.
bool Hud_ControlsShown(CInstance* self, CInstance* other);
// A push direction mirrored left to right: 0 and 180 swap, 45 and 135,
// 225 and 315; 90, 270 and anything outside 0 to 360 stay.
double Hud_MirrorAngle(double angle);
