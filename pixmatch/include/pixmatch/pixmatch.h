// Pixmatch: image operations from image files to image files. Every export
// returns 1 on success and 0 on any failure (unreadable input, bad geometry,
// a target that cannot be written); none throws, prints or shows anything.
#pragma once

#include <vector>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "pixmatch/export.h"

// Rotates the source 90 degrees counter-clockwise into the target.
PM_API int PM_CV_Landscape(CString source, CString target);

// Resizes the source to exactly size.cx by size.cy pixels (bilinear).
PM_API int PM_CV_Resize(CString source, CString target, tagSIZE size);

// A circle of radius r around centre; thickness must be positive.
PM_API int PM_CV_DrawCircle(CString source, CString target, CPoint centre, int r, COLORREF colour,
                            int thickness);

// The rectangle's outline, or the filled rectangle when thickness is negative.
PM_API int PM_CV_DrawRect(CString source, CString target, CRect rect, COLORREF colour, int thickness);

// The text in the simplex Hershey font, origin at the bottom-left of its first character.
PM_API int PM_CV_DrawText(CString source, CString target, CString text, COLORREF colour, double scale,
                          CPoint origin);

// Blends the overlay onto the background with its top-left corner at position;
// the overlay must lie wholly inside the background. An overlay without an
// alpha channel is drawn opaque.
PM_API int PM_CV_DrawImage(CString background, CString overlay, CString target, CPoint position);

// Captures the screen region and returns rectangles around text-like lines in
// screen coordinates; the marked capture is left in "Temp/Pixwork/FindContours.png".
PM_API int PM_CV_FindContours(CRect region, std::vector<CRect>& regions);

// Where the template occurs in the image (threshold 0.03 of the normalised
// squared difference); `match` is set only when found. The searched image
// with the match outlined is left in "Temp/Pixwork/MatchResult.png".
PM_API int PM_CV_MatchImage(CString image, CString templ, CRect& match);

// The same on a capture of the screen region (null: the whole primary
// screen), clamped to the screen; `match` in screen coordinates. A threshold
// that is not finite or is 1.0 or more finds nothing.
PM_API int PM_CV_FindImage(CString templ, CRect* region, CRect& match, double threshold);

// Every occurrence, best first: each one found is blackened in the capture
// before the next search. `matches` is cleared first; 1 when it holds one.
PM_API int PM_CV_FindImage(CString templ, CRect* region, std::vector<CRect>& matches, double threshold);
