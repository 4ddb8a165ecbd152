// The full-view overlays of a level (a lost star, the inside of an electric
// field): their sprite kept at the camera zoom and drawn over the whole view.
#pragma once

class CInstance;

// image_xscale and image_yscale follow global.zoom.
void Overlay_FollowZoom(CInstance* self);
// The instance's sprite at the view's top-left corner, scaled by global.zoom,
// with the instance's blend colour and alpha.
void Overlay_Draw(CInstance* self);
